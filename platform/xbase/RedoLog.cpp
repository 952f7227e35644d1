#include "RedoLog.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "FileIo.h"
#include "Lock.h"
#include "Nsx.h"
#include "Record.h"

namespace xbase {

namespace {

constexpr char kMagic[8] = {'O', 'D', 'N', 'S', 'W', '0', '1', '\n'};
constexpr uint32_t kEntryMagic = 0x57534E4Fu;  // "ONSW"
constexpr uint32_t kHeadSize = 512;
constexpr size_t kMaxName = 480;
constexpr size_t kEntryHead = 20;
// The byte of the .NSX file that index writers lock (as the index does).
constexpr off_t kIndexLock = lock::kHeader;

std::mutex gSeamMutex;
std::function<void(const std::string&)> gObserver;
std::atomic<uint64_t> gLimit{4u << 20};

void writeAll(int fd, const char* data, size_t n, uint64_t at, const std::string& file) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::pwrite(fd, data + done, n - done, static_cast<off_t>(at + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw Error("Cannot write " + file + ": " + std::strerror(errno));
    done += static_cast<size_t>(w);
  }
}

uint32_t sumWithHole(std::string& bytes, size_t field) {
  char keep[4];
  std::memcpy(keep, bytes.data() + field, 4);
  std::memset(bytes.data() + field, 0, 4);
  uint32_t sum = nsx::checksum(bytes.data(), bytes.size());
  std::memcpy(bytes.data() + field, keep, 4);
  return sum;
}

uint32_t freshSalt() {
  uint32_t s = 0;
  if (::getrandom(&s, sizeof s, 0) != sizeof s) s = static_cast<uint32_t>(::getpid()) * 2654435761u;
  return s;
}

}  // namespace

void setFlushObserver(std::function<void(const std::string&)> observer) {
  std::lock_guard<std::mutex> g(gSeamMutex);
  gObserver = std::move(observer);
}
void setRedoLogLimit(uint64_t bytes) { gLimit = bytes; }
uint64_t redoLogLimit() { return gLimit; }

void flushFile(int fd, const std::string& file) {
  if (::fdatasync(fd) != 0) throw Error("Cannot write " + file + ": " + std::strerror(errno));
  std::function<void(const std::string&)> o;
  {
    std::lock_guard<std::mutex> g(gSeamMutex);
    o = gObserver;
  }
  if (o) o(file);
}

// ---- LogEntry ----------------------------------------------------------------

void LogEntry::clear(const std::string& indexFile) {
  const std::string name = indexFile.substr(0, kMaxName);
  bytes_.assign(kEntryHead, '\0');
  char n[2];
  nsx::set16(n, static_cast<uint16_t>(name.size()));
  bytes_.append(n, 2);
  bytes_ += name;
  head_ = bytes_.size();
}

void LogEntry::add(uint8_t file, uint64_t at, const char* data, size_t n) {
  char h[13];
  h[0] = static_cast<char>(file);
  nsx::set32(h + 1, static_cast<uint32_t>(n));
  nsx::set32(h + 5, static_cast<uint32_t>(at & 0xFFFFFFFFu));
  nsx::set32(h + 9, static_cast<uint32_t>(at >> 32));
  bytes_.append(h, sizeof h);
  bytes_.append(data, n);
}

bool LogEntry::empty() const { return bytes_.size() <= head_; }

// ---- RedoLog ------------------------------------------------------------------

RedoLog::~RedoLog() { close(); }

void RedoLog::attach(const std::string& tablePath) {
  close();
  size_t slash = tablePath.find_last_of('/');
  size_t dot = tablePath.find_last_of('.');
  std::string base = tablePath;
  bool lower = false;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    base = tablePath.substr(0, dot);
    lower = dot + 1 < tablePath.size() && std::islower(static_cast<unsigned char>(tablePath[dot + 1]));
  }
  path_ = base + (lower ? ".nsw" : ".NSW");
  table_ = tablePath;
  dir_ = slash == std::string::npos ? std::string() : tablePath.substr(0, slash + 1);
}

void RedoLog::close() {
  if (fd_ >= 0) ::close(fd_);
  if (ixFd_ >= 0) ::close(ixFd_);
  fd_ = ixFd_ = -1;
  ixName_.clear();
  known_ = false;
}

bool RedoLog::open(bool create) {
  if (fd_ >= 0) return true;
  fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (fd_ < 0 && create) throw Error("Cannot open the log " + path_ + ": " + std::strerror(errno));
  return fd_ >= 0;
}

void RedoLog::readHead() {
  if (known_) return;
  known_ = true;
  std::string h(kHeadSize, '\0');
  bool ok = readFully(fd_, h.data(), h.size(), 0) == h.size() && std::memcmp(h.data(), kMagic, 8) == 0 &&
            sumWithHole(h, 20) == nsx::get32(h.data() + 20);
  if (!ok) {
    // A new log (or one whose header was cut while it was written, which
    // happens only while it is emptied: nothing in it counts).
    head_ = Head{};
    head_.salt = freshSalt();
    head_.end = kHeadSize;
    return;
  }
  head_.salt = nsx::get32(h.data() + 8);
  head_.end = std::max<uint32_t>(nsx::get32(h.data() + 12), kHeadSize);
  head_.applied = nsx::get32(h.data() + 16);
  size_t n = std::min<size_t>(nsx::get16(h.data() + 24), kMaxName);
  head_.indexFile.assign(h.data() + 26, n);
}

void RedoLog::writeHead() {
  std::string h(kHeadSize, '\0');
  std::memcpy(h.data(), kMagic, 8);
  nsx::set32(h.data() + 8, head_.salt);
  nsx::set32(h.data() + 12, head_.end);
  nsx::set32(h.data() + 16, head_.applied);
  std::string name = head_.indexFile.substr(0, kMaxName);
  nsx::set16(h.data() + 24, static_cast<uint16_t>(name.size()));
  std::memcpy(h.data() + 26, name.data(), name.size());
  nsx::set32(h.data() + 20, sumWithHole(h, 20));
  writeAll(fd_, h.data(), h.size(), 0, path_);
}

std::string RedoLog::nameFor(const std::string& indexPath) const {
  if (!dir_.empty() && indexPath.size() > dir_.size() && indexPath.compare(0, dir_.size(), dir_) == 0 &&
      indexPath.find('/', dir_.size()) == std::string::npos)
    return indexPath.substr(dir_.size());
  return indexPath;
}

std::string RedoLog::indexPath(const std::string& name) const {
  if (name.empty() || name[0] == '/') return name;
  return dir_ + name;
}

int RedoLog::indexFd(const std::string& name) {
  if (name.empty()) return -1;
  if (ixFd_ >= 0 && name == ixName_) return ixFd_;
  if (ixFd_ >= 0) ::close(ixFd_);
  ixName_ = name;
  const std::string p = indexPath(name);
  ixFd_ = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
  if (ixFd_ < 0) throw Error("Cannot open index file " + p + " named by the log " + path_ + ": " + std::strerror(errno));
  return ixFd_;
}

bool RedoLog::readEntry(uint32_t at, uint32_t seq, std::string& out) {
  char h[kEntryHead];
  if (readFully(fd_, h, sizeof h, at) != sizeof h) return false;
  const uint32_t total = nsx::get32(h + 4);
  if (nsx::get32(h) != kEntryMagic || nsx::get32(h + 8) != head_.salt || nsx::get32(h + 12) != seq ||
      total < kEntryHead + 2 || total > (256u << 20))
    return false;
  out.resize(total);
  if (readFully(fd_, out.data(), total, at) != total) return false;
  return sumWithHole(out, 16) == nsx::get32(out.data() + 16);
}

void RedoLog::apply(const std::string& e, int tableFd) {
  size_t at = kEntryHead;
  const size_t nameLen = nsx::get16(e.data() + at);
  const std::string name = e.substr(at + 2, nameLen);
  at += 2 + nameLen;
  while (at + 13 <= e.size()) {
    const uint8_t file = static_cast<uint8_t>(e[at]);
    const uint32_t n = nsx::get32(e.data() + at + 1);
    const uint64_t off = nsx::get32(e.data() + at + 5) | (static_cast<uint64_t>(nsx::get32(e.data() + at + 9)) << 32);
    at += 13;
    if (at + n > e.size()) throw Error("The log " + path_ + " holds an entry that does not add up");
    if (file == LogEntry::kTable)
      writeAll(tableFd, e.data() + at, n, off, table_);
    else
      writeAll(indexFd(name), e.data() + at, n, off, indexPath(name));
    at += n;
  }
}

bool RedoLog::replay(int tableFd, bool all) {
  if (!open(false)) return false;
  readHead();
  uint32_t at = all ? kHeadSize : head_.end;
  uint32_t seq = all ? 1 : head_.applied + 1;
  std::string e;
  bool any = false;
  bool locked = false;
  int ix = -1;
  try {
    while (readEntry(at, seq, e)) {
      const size_t nameLen = nsx::get16(e.data() + kEntryHead);
      const std::string name = e.substr(kEntryHead + 2, nameLen);
      if (!name.empty() && (!locked || indexFd(name) != ix)) {
        if (locked) lock::unlock(ix, kIndexLock);
        locked = false;
        ix = indexFd(name);
        lock::waitLock(ix, kIndexLock, true, 60000, "the index " + indexPath(name));
        locked = true;
      }
      apply(e, tableFd);
      if (!name.empty()) head_.indexFile = name;
      at += static_cast<uint32_t>(e.size());
      head_.end = at;
      head_.applied = seq++;
      any = true;
    }
  } catch (...) {
    if (locked) lock::unlock(ix, kIndexLock);
    throw;
  }
  if (locked) lock::unlock(ix, kIndexLock);
  if (any) writeHead();
  return any;
}

void RedoLog::syncFiles(int tableFd, const std::string& indexFile) {
  flushFile(tableFd, table_);
  std::string name = indexFile;
  if (name.empty() && open(false)) {
    readHead();
    name = head_.indexFile;
  }
  if (!name.empty()) flushFile(indexFd(name), indexPath(name));
}

void RedoLog::checkpoint(int tableFd) {
  syncFiles(tableFd);
  if (!open(false)) return;
  readHead();
  head_.salt += 1;
  head_.end = kHeadSize;
  head_.applied = 0;
  head_.indexFile.clear();
  writeHead();
  flushFile(fd_, path_);
}

uint64_t RedoLog::size() {
  if (!open(false)) return 0;
  readHead();
  return head_.end;
}

void RedoLog::write(LogEntry& entry, int tableFd, bool sync) {
  open(true);
  readHead();
  std::string& e = entry.bytes();
  nsx::set32(e.data(), kEntryMagic);
  nsx::set32(e.data() + 4, static_cast<uint32_t>(e.size()));
  nsx::set32(e.data() + 8, head_.salt);
  nsx::set32(e.data() + 12, head_.applied + 1);
  nsx::set32(e.data() + 16, sumWithHole(e, 16));
  if (static_cast<uint64_t>(head_.end) + e.size() > 0xF0000000u)
    throw Error("The log " + path_ + " is full");
  if (head_.end == kHeadSize) writeHead();  // a new log: its header before its first entry
  try {
    writeAll(fd_, e.data(), e.size(), head_.end, path_);
    if (sync) flushFile(fd_, path_);
  } catch (...) {
    // An entry that did not reach the disk must never be replayed: the
    // commit it belongs to fails.
    static const char zero[4] = {};
    ::pwrite(fd_, zero, sizeof zero, head_.end);
    throw;
  }
  apply(e, tableFd);
  const size_t nameLen = nsx::get16(e.data() + kEntryHead);
  if (nameLen) head_.indexFile = e.substr(kEntryHead + 2, nameLen);
  head_.end += static_cast<uint32_t>(e.size());
  head_.applied += 1;
  writeHead();
}

}  // namespace xbase
