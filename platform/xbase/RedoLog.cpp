#include "RedoLog.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "FileIo.h"
#include "HeadMap.h"
#include "Invariant.h"
#include "Lock.h"
#include "Nsx.h"
#include "Record.h"
#include "Table.h"

namespace xbase {

namespace {

constexpr char kMagic[8] = {'O', 'D', 'N', 'S', 'W', '0', '1', '\n'};
// The log's header (kFirst bytes).
constexpr int kHeadGenerationAt = 8;   // u32 (24 bits used)
constexpr int kHeadSumAt = 12;         // u32 checksum (counted as zero)
constexpr int kHeadNameLengthAt = 16;  // u16, then the index file's name
constexpr int kHeadNameAt = 18;
constexpr uint32_t kEntryMagic = 0x57534E4Fu;  // "ONSW"
constexpr size_t kMaxName = 480;
// An entry's head (DESIGN.md, "The redo log").
constexpr int kEntryLengthAt = 4;      // u32 length of the whole entry
constexpr int kEntryGenerationAt = 8;  // u32 generation it belongs to
constexpr int kEntryOffsetAt = 12;     // u32 its own offset in the log
constexpr int kEntrySumAt = 16;        // u32 checksum (counted as zero)
constexpr size_t kEntryHead = 20;      // then the index file's name (u16 length, bytes)
// A piece: file u8, length u32, offset u64 (two u32, low first), bytes; a
// run of records (kTableRun) starts its bytes with stride u32, width u32.
constexpr int kPieceLengthAt = 1;
constexpr int kPieceOffsetLowAt = 5;
constexpr int kPieceOffsetHighAt = 9;
constexpr size_t kPieceHead = LogEntry::kPieceHead;
constexpr size_t kRunHead = 8;
// The byte of the .NSX file that index writers lock (as the index does).
constexpr off_t kRedoLogIndexLock = lock::kHeader;

std::mutex gIndexStepMutex;
std::function<void(IndexStep, const std::string&)> gIndexStep;
std::atomic<uint64_t> gLimit{4u << 20};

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

void setRedoLogLimit(uint64_t bytes) { gLimit = bytes; }
uint64_t redoLogLimit() { return gLimit; }

void setIndexStepObserver(std::function<void(IndexStep, const std::string&)> observer) {
  std::lock_guard<std::mutex> g(gIndexStepMutex);
  gIndexStep = std::move(observer);
}

void indexStep(IndexStep step, const std::string& indexFile) {
  std::function<void(IndexStep, const std::string&)> o;
  {
    std::lock_guard<std::mutex> g(gIndexStepMutex);
    o = gIndexStep;
  }
  if (o) o(step, indexFile);
}

// ---- LogEntry ----------------------------------------------------------------

void LogEntry::clear(const std::string& indexFile) {
  const std::string name = indexFile.substr(0, kMaxName);
  m_bytes.assign(kEntryHead, '\0');
  char n[2];
  nsx::set16(n, static_cast<uint16_t>(name.size()));
  m_bytes.append(n, 2);
  m_bytes += name;
  m_head = m_bytes.size();
  m_puts.clear();
}

void LogEntry::addTag(const std::string& tag) {
  add(kTag, 0, tag.data(), tag.size());
  m_puts.pop_back();  // nothing goes into the files
}

void LogEntry::add(uint8_t file, uint64_t at, const char* data, size_t n) {
  char h[kPieceHead];
  h[0] = static_cast<char>(file);
  nsx::set32(h + kPieceLengthAt, static_cast<uint32_t>(n));
  nsx::set32(h + kPieceOffsetLowAt, static_cast<uint32_t>(at & 0xFFFFFFFFu));
  nsx::set32(h + kPieceOffsetHighAt, static_cast<uint32_t>(at >> 32));
  m_puts.push_back(Put{file, at, nullptr, m_bytes.size() + sizeof h, n, m_bytes.size()});
  m_bytes.append(h, sizeof h);
  m_bytes.append(data, n);
}

namespace {
bool alike8(const char* a, const char* b) {
  uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  return x == y;
}
}  // namespace

bool changedSpan(const char* before, const char* after, size_t n, size_t& first, size_t& last) {
  first = 0;
  last = n;
  // Eight bytes at a time over the long alike stretches, then byte by byte.
  while (first + 8 <= n && alike8(before + first, after + first)) first += 8;
  while (first < n && before[first] == after[first]) ++first;
  while (last >= first + 8 && alike8(before + last - 8, after + last - 8)) last -= 8;
  while (last > first && before[last - 1] == after[last - 1]) --last;
  return first < last;
}

void LogEntry::addDiffs(uint8_t file, uint64_t at, const char* before, const char* after, size_t n) {
  constexpr size_t kJoin = 16;  // alike bytes cheaper to repeat than a new piece
  size_t i = 0;
  while (i < n) {
    while (i + 8 <= n && alike8(before + i, after + i)) i += 8;
    while (i < n && before[i] == after[i]) ++i;
    if (i >= n) return;
    size_t end = i + 1;
    for (size_t k = end; k < n && k - end < kJoin; ++k)
      if (before[k] != after[k]) end = k + 1;
    add(file, at + i, after + i, end - i);
    i = end;
  }
}

void LogEntry::addWhole(uint8_t file, uint64_t at, const char* before, const char* after, size_t n, size_t keep) {
  const size_t mark = m_puts.size(), piece = m_bytes.size();
  add(file, at, after, std::min(n, keep));
  if (n > keep) addChanged(file, at + keep, before + keep, after + keep, n - keep);
  m_puts.resize(mark);
  m_puts.push_back(Put{file, at, after, 0, n, piece});
}

void LogEntry::addChanged(uint8_t file, uint64_t at, const char* before, const char* after, size_t n, size_t keepFrom,
                          size_t keep) {
  size_t first = 0, last = 0;
  changedSpan(before, after, n, first, last);
  if (keep) {
    first = std::min(first, keepFrom);
    last = std::max(last, std::min(n, keepFrom + keep));
  }
  if (first < last) add(file, at + first, after + first, last - first);
}

void LogEntry::addRun(uint64_t at, uint32_t stride, uint32_t width, uint32_t count, const char* data) {
  char h[kPieceHead + kRunHead];
  h[0] = static_cast<char>(kTableRun);
  nsx::set32(h + kPieceLengthAt, static_cast<uint32_t>(kRunHead) + width * count);
  nsx::set32(h + kPieceOffsetLowAt, static_cast<uint32_t>(at & 0xFFFFFFFFu));
  nsx::set32(h + kPieceOffsetHighAt, static_cast<uint32_t>(at >> 32));
  nsx::set32(h + kPieceHead, stride);
  nsx::set32(h + kPieceHead + 4, width);
  m_bytes.append(h, sizeof h);
  for (uint32_t k = 0; k < count; ++k) m_bytes.append(data + static_cast<size_t>(k) * stride, width);
}

bool LogEntry::empty() const { return m_bytes.size() <= m_head; }

// ---- RedoLog ------------------------------------------------------------------

RedoLog::~RedoLog() { close(); }

void RedoLog::attach(const std::string& tablePath) {
  close();
  const size_t slash = tablePath.find_last_of('/');
  m_path = sideFilePath(tablePath, SideFile::RedoLog);
  m_table = tablePath;
  m_dir = slash == std::string::npos ? std::string() : tablePath.substr(0, slash + 1);
}

void RedoLog::mapTo(uint64_t size) {
  if (size <= m_mapped || m_fd < 0) return;
  if (m_mapLocal < 0) m_mapLocal = HeadMap::localDisk(m_fd) ? 1 : 0;
  if (!m_mapLocal) return;
  unmap();
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, m_fd, 0);
  if (p == MAP_FAILED) return;  // looked at with a read, as before
  m_map = static_cast<const char*>(p);
  m_mapped = size;
}

void RedoLog::unmap() {
  if (m_map) ::munmap(const_cast<char*>(m_map), m_mapped);
  m_map = nullptr;
  m_mapped = 0;
}

void RedoLog::close() {
  unmap();
  m_mapLocal = -1;
  if (m_fd >= 0) ::close(m_fd);
  if (m_ixFd >= 0) ::close(m_ixFd);
  if (m_memoFd >= 0) ::close(m_memoFd);
  m_fd = m_ixFd = m_memoFd = -1;
  m_memoPath.clear();
  m_ixName.clear();
  m_known = false;
  m_size = 0;
}

std::string RedoLog::nameFor(const std::string& indexPath) const {
  if (!m_dir.empty() && indexPath.size() > m_dir.size() && indexPath.compare(0, m_dir.size(), m_dir) == 0 &&
      indexPath.find('/', m_dir.size()) == std::string::npos)
    return indexPath.substr(m_dir.size());
  return indexPath;
}

bool RedoLog::open(bool create) {
  if (m_fd >= 0) return true;
  m_fd = openNoAtime(m_path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (m_fd < 0 && create) {
    if (errno == ENOSPC || errno == EDQUOT)
      throw Error("Cannot open the log " + m_path + ": " + std::strerror(errno), ErrorKind::DiskFull, m_path);
    throw Error("Cannot open the log " + m_path + ": " + std::strerror(errno));
  }
  return m_fd >= 0;
}

bool RedoLog::readHead() {
  if (m_known) return m_valid;
  m_known = true;
  m_valid = false;
  m_headIndex.clear();
  if (!open(false)) return false;
  std::string h(kFirst, '\0');
  m_valid = readFully(m_fd, h.data(), h.size(), 0) == h.size() && std::memcmp(h.data(), kMagic, 8) == 0 &&
            sumWithHole(h, kHeadSumAt) == nsx::get32(h.data() + kHeadSumAt);
  if (!m_valid) return false;
  m_gen = nsx::get32(h.data() + kHeadGenerationAt) & 0xFFFFFFu;
  size_t n = std::min<size_t>(nsx::get16(h.data() + kHeadNameLengthAt), kMaxName);
  m_headIndex.assign(h.data() + kHeadNameAt, n);
  return true;
}

void RedoLog::writeHead(uint32_t gen, const std::string& indexFile, bool voidFirst) {
  open(true);
  std::string h(kFirst + (voidFirst ? kEntryHead : 0), '\0');
  std::memcpy(h.data(), kMagic, 8);
  nsx::set32(h.data() + kHeadGenerationAt, gen & 0xFFFFFFu);
  std::string name = indexFile.substr(0, kMaxName);
  nsx::set16(h.data() + kHeadNameLengthAt, static_cast<uint16_t>(name.size()));
  std::memcpy(h.data() + kHeadNameAt, name.data(), name.size());
  std::string sumOf = h.substr(0, kFirst);
  nsx::set32(h.data() + kHeadSumAt, sumWithHole(sumOf, kHeadSumAt));
  writeFully(m_fd, h.data(), h.size(), 0, m_path);
  m_known = m_valid = true;
  m_gen = gen & 0xFFFFFFu;
  m_headIndex = name;
}

uint32_t RedoLog::generation() {
  if (!readHead()) {
    m_gen = freshSalt() & 0xFFFFFFu;
    return m_gen;
  }
  return m_gen;
}

std::string RedoLog::indexPath(const std::string& name) const {
  if (name.empty() || name[0] == '/') return name;
  return m_dir + name;
}

int RedoLog::indexFd(const std::string& name) {
  if (name.empty()) return -1;
  if (m_ixFd >= 0 && name == m_ixName) return m_ixFd;
  if (m_ixFd >= 0) ::close(m_ixFd);
  m_ixFd = -1;
  m_ixName = name;
  const std::string p = indexPath(name);
  m_ixFd = openNoAtime(p.c_str(), O_RDWR | O_CLOEXEC);
  if (m_ixFd < 0)
    throw Error("Cannot open index file " + p + " named by the log " + m_path + ": " + std::strerror(errno));
  return m_ixFd;
}

int RedoLog::memoFd() {
  if (m_memoFd >= 0) return m_memoFd;
  if (m_memoPath.empty()) throw Error("The log " + m_path + " holds memo blocks of a table without a memo file");
  m_memoFd = openNoAtime(m_memoPath.c_str(), O_RDWR | O_CLOEXEC);
  if (m_memoFd < 0) throw Error("Cannot open memo file " + m_memoPath + ": " + std::strerror(errno));
  return m_memoFd;
}

namespace {

// The whole entry of generation `gen` at `at` of the log `fd`: false when
// it is not there whole. A read the disk fails throws (readOrFail): the
// log's end decides which entries a replay makes and the log is emptied
// after it.
bool readEntryAt(int fd, uint32_t at, uint32_t gen, std::string& out, const std::string& path) {
  char h[kEntryHead];
  if (readOrFail(fd, h, sizeof h, at, "the log " + path) != sizeof h) return false;
  const uint32_t total = nsx::get32(h + kEntryLengthAt);
  if (nsx::get32(h) != kEntryMagic || nsx::get32(h + kEntryGenerationAt) != gen ||
      nsx::get32(h + kEntryOffsetAt) != at || total < kEntryHead + 2 || total > (256u << 20))
    return false;
  out.resize(total);
  if (readOrFail(fd, out.data(), total, at, "the log " + path) != total) return false;
  return sumWithHole(out, kEntrySumAt) == nsx::get32(out.data() + kEntrySumAt);
}

}  // namespace

bool RedoLog::readEntry(uint32_t at, uint32_t gen, std::string& out) { return readEntryAt(m_fd, at, gen, out, m_path); }

namespace {

// Where one piece of an entry goes: an open file (or -1: nowhere) and its
// name for errors.
struct PieceTarget {
  int fd;
  const std::string* name;
};

// Writes the pieces of the whole entry `e` from byte `from` on, each into
// the file `target` names for it (file, the entry's index file); `log`
// names the log in errors.
template <class Target>
void putPieces(const std::string& e, size_t from, const std::string& log, Target target) {
  size_t at = kEntryHead;
  const size_t nameLen = nsx::get16(e.data() + at);
  const std::string name = e.substr(at + 2, nameLen);
  at = std::max(at + 2 + nameLen, from);
  while (at + kPieceHead <= e.size()) {
    const uint8_t file = static_cast<uint8_t>(e[at]);
    const uint32_t n = nsx::get32(e.data() + at + kPieceLengthAt);
    const uint64_t off = nsx::get32(e.data() + at + kPieceOffsetLowAt) |
                         (static_cast<uint64_t>(nsx::get32(e.data() + at + kPieceOffsetHighAt)) << 32);
    at += kPieceHead;
    if (at + n > e.size()) throw Error("The log " + log + " holds an entry that does not add up");
    const PieceTarget to = target(file, name);
    if (file == LogEntry::kTableRun) {
      const uint32_t stride = n >= kRunHead ? nsx::get32(e.data() + at) : 0,
                     width = n >= kRunHead ? nsx::get32(e.data() + at + 4) : 0;
      if (width == 0 || (n - kRunHead) % width != 0)
        throw Error("The log " + log + " holds an entry that does not add up");
      if (to.fd >= 0)
        for (uint32_t k = 0; k < (n - kRunHead) / width; ++k)
          writeFully(to.fd, e.data() + at + kRunHead + static_cast<size_t>(k) * width, width,
                     off + static_cast<uint64_t>(k) * stride, *to.name);
    } else if (to.fd >= 0) {
      writeFully(to.fd, e.data() + at, n, off, *to.name);
    }
    at += n;
  }
}

}  // namespace

void RedoLog::apply(const std::string& e, int tableFd, size_t from) {
  if constexpr (kInvariantsChecked) {
    std::string whole = e;
    XB_INVARIANT(e.size() >= kEntryHead && nsx::get32(e.data()) == kEntryMagic &&
                     nsx::get32(e.data() + kEntryLengthAt) == e.size() &&
                     sumWithHole(whole, kEntrySumAt) == nsx::get32(e.data() + kEntrySumAt),
                 "L3 (an entry is applied only when whole)");
  }
  std::string index;
  putPieces(e, from, m_path, [&](uint8_t file, const std::string& name) -> PieceTarget {
    if (file == LogEntry::kTableRun || file == LogEntry::kTable) return {tableFd, &m_table};
    if (file == LogEntry::kMemo) return {memoFd(), &m_memoPath};
    if (file == LogEntry::kTag) return {-1, nullptr};
    const int fd = indexFd(name);
    index = indexPath(name);
    return {fd, &index};
  });
}

bool RedoLog::copyEntries(const std::string& logPath, uint32_t gen, uint32_t from, uint32_t to, int tableCopy,
                          int memoCopy) {
  if (from < kFirst || to < from) return false;
  if (from == to) return true;
  FileGuard fd(openNoAtime(logPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  std::string bytes(to - from, '\0');
  if (readFully(fd.get(), bytes.data(), bytes.size(), from) != bytes.size()) return false;
  // Every entry whole, of the generation, where it says it is and one
  // after another up to `to`, before anything is written.
  std::vector<std::string> entries;
  bool memo = false;
  for (size_t at = 0; at < bytes.size();) {
    const char* h = bytes.data() + at;
    if (bytes.size() - at < kEntryHead + 2) return false;
    const uint32_t total = nsx::get32(h + kEntryLengthAt);
    if (nsx::get32(h) != kEntryMagic || nsx::get32(h + kEntryGenerationAt) != (gen & 0xFFFFFFu) ||
        nsx::get32(h + kEntryOffsetAt) != from + at || total < kEntryHead + 2 || total > bytes.size() - at)
      return false;
    std::string e = bytes.substr(at, total);
    if (sumWithHole(e, kEntrySumAt) != nsx::get32(e.data() + kEntrySumAt)) return false;
    entries.push_back(std::move(e));
    at += total;
  }
  const std::string tableName = "a copy of the table of " + logPath, memoName = "a copy of the memo file of " + logPath;
  for (const std::string& e : entries)
    putPieces(e, 0, logPath, [&](uint8_t file, const std::string&) -> PieceTarget {
      if (file == LogEntry::kTableRun || file == LogEntry::kTable) return {tableCopy, &tableName};
      if (file == LogEntry::kMemo) {
        memo = true;
        return {memoCopy, &memoName};
      }
      return {-1, nullptr};  // the index is not copied
    });
  // Memo blocks without a copy of the memo file to take them: the copies
  // cannot be brought up to the moment this way.
  return !memo || memoCopy >= 0;
}

std::vector<std::string> RedoLog::tagsIn(const std::string& logPath, uint32_t gen) {
  std::vector<std::string> tags;
  FileGuard fd(openNoAtime(logPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return tags;
  std::string e;
  for (uint32_t at = kFirst; readEntryAt(fd.get(), at, gen & 0xFFFFFFu, e, logPath);
       at += static_cast<uint32_t>(e.size())) {
    size_t p = kEntryHead + 2 + nsx::get16(e.data() + kEntryHead);
    while (p + kPieceHead <= e.size()) {
      const uint32_t n = nsx::get32(e.data() + p + kPieceLengthAt);
      if (n > e.size() - p - kPieceHead) break;
      if (static_cast<uint8_t>(e[p]) == LogEntry::kTag) tags.push_back(e.substr(p + kPieceHead, n));
      p += kPieceHead + n;
    }
  }
  return tags;
}

// The writer's own puts: runs of pieces that follow each other in one file
// go in one system call.
void RedoLog::put(const LogEntry& entry, int tableFd, size_t from) {
  std::vector<LogEntry::Put>& puts = m_puts;
  puts.clear();
  for (const LogEntry::Put& p : entry.puts())
    if (p.piece >= from) puts.push_back(p);
  const std::string& bytes = entry.bytes();
  const size_t nameLen = nsx::get16(bytes.data() + kEntryHead);
  const std::string name = bytes.substr(kEntryHead + 2, nameLen);
  iovec iov[64];
  for (size_t i = 0; i < puts.size();) {
    const LogEntry::Put& first = puts[i];
    const bool table = first.file == LogEntry::kTable;
    uint64_t end = first.at;
    size_t k = 0;
    while (i < puts.size() && k < 64 && puts[i].file == first.file && puts[i].at == end) {
      const LogEntry::Put& p = puts[i++];
      iov[k].iov_base = const_cast<char*>(p.from ? p.from : bytes.data() + p.offset);
      iov[k].iov_len = p.n;
      ++k;
      end += p.n;
    }
    if (first.file == LogEntry::kMemo) {
      writeRun(memoFd(), iov, static_cast<int>(k), first.at, m_memoPath);
      continue;
    }
    const int fd = table ? tableFd : indexFd(name);
    writeRun(fd, iov, static_cast<int>(k), first.at, table ? m_table : indexPath(m_ixName));
    if (!table) indexStep(IndexStep::PagesWritten, indexPath(m_ixName));
  }
}

void writeRun(int fd, const struct iovec* iov, int n, uint64_t at, const std::string& file) {
  size_t total = 0;
  for (int j = 0; j < n; ++j) total += iov[j].iov_len;
  ssize_t w;
  do {
    w = ::pwritev(fd, iov, n, static_cast<off_t>(at));
  } while (w < 0 && errno == EINTR);
  if (w < 0) writeFailed(file, errno);
  // A short write: the rest piece by piece.
  size_t done = static_cast<size_t>(w);
  for (size_t j = 0, from = 0; j < static_cast<size_t>(n) && done < total; from += iov[j].iov_len, ++j) {
    if (from + iov[j].iov_len <= done) continue;
    const size_t skip = done > from ? done - from : 0;
    writeFully(fd, static_cast<const char*>(iov[j].iov_base) + skip, iov[j].iov_len - skip, at + from + skip, file);
    done = from + iov[j].iov_len;
  }
}

bool RedoLog::replay(int tableFd, uint32_t gen, uint32_t at) {
  if (!open(false)) return false;
  // Mostly nothing is there: seen in the mapping, without a read.
  if (m_map && at >= kFirst && at + kEntryHead <= m_mapped) {
    const char* h = m_map + at;
    if (nsx::get32(h) != kEntryMagic || nsx::get32(h + kEntryGenerationAt) != (gen & 0xFFFFFFu) ||
        nsx::get32(h + kEntryOffsetAt) != at)
      return false;
  }
  std::string e;
  bool any = false;
  lock::Held indexLock;
  bool locked = false;
  while (at >= kFirst && readEntry(at, gen & 0xFFFFFFu, e)) {
    // Index pages are written under the index's write lock, as a
    // writer does.
    const size_t nameLen = nsx::get16(e.data() + kEntryHead);
    if (nameLen && !locked) {
      const int ix = indexFd(e.substr(kEntryHead + 2, nameLen));
      lock::waitLock(ix, kRedoLogIndexLock, true, 60000, "the index " + indexPath(m_ixName), indexPath(m_ixName));
      indexLock.hold(ix, kRedoLogIndexLock);
      locked = true;
    }
    apply(e, tableFd);
    at += static_cast<uint32_t>(e.size());
    any = true;
  }
  return any;
}

void RedoLog::syncFiles(int tableFd, const std::string& indexFile) {
  // The memo file first: the table's records point into it.
  if (!m_memoPath.empty()) flushFile(memoFd(), m_memoPath);
  flushFile(tableFd, m_table);
  std::string name = indexFile;
  if (name.empty() && readHead()) name = m_headIndex;
  if (!name.empty()) flushFile(indexFd(name), indexPath(name));
}

uint32_t RedoLog::checkpoint(int tableFd, uint32_t gen, bool shrink, const std::function<void()>& filesFlushed) {
  syncFiles(tableFd);
  if (filesFlushed) filesFlushed();
  readHead();
  if (shrink && m_fd >= 0) {
    unmap();
    if (::ftruncate(m_fd, 0) != 0) throw Error("Cannot empty the log " + m_path + ": " + std::strerror(errno));
    flushFile(m_fd, m_path);
    m_known = false;
    m_size = 0;
    return 0;
  }
  // A generation no entry in the file can carry (a copy of the table put
  // back from a backup may carry an old one).
  uint32_t next = freshSalt() & 0xFFFFFFu;
  while (next == (gen & 0xFFFFFFu) || (m_valid && next == m_gen)) next = (next + 1) & 0xFFFFFFu;
  // The entries of the generation before stay in the file until the new
  // ones cover them, and the table's header may name that generation on
  // the disk until it is flushed again: the first of them is made unusable
  // with the new header, so that a replay after a power loss never applies
  // them over writes made since (around the log, or through the new one).
  writeHead(next, m_headIndex, true);
  flushFile(m_fd, m_path);
  return next;
}

// A flush that changes the file's size also writes the file's inode (a
// second write to the disk, waited for). So the log grows in steps of
// zeros past the entry about to be written, flushed with it, and the entries of
// the next step overwrite bytes the file already has. Zeros past the last
// entry are never taken for an entry (no magic).
void RedoLog::growPast(uint64_t end) {
  if (end <= m_size) return;
  const int64_t size = fileEnd(m_fd);
  if (size < 0) throw Error("Cannot read the log " + m_path + ": " + std::strerror(errno));
  m_size = static_cast<uint64_t>(size);
  mapTo(m_size);
  if (end <= m_size) return;
  const uint64_t step = std::clamp<uint64_t>(redoLogLimit() / 4, 64u << 10, 1u << 20);
  const uint64_t target = (end + step - 1) / step * step;
  static const char zeros[64 << 10] = {};
  for (uint64_t at = end; at < target;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof zeros, target - at));
    writeFully(m_fd, zeros, n, at, m_path);
    at += n;
  }
  m_size = target;
  mapTo(m_size);
}

void RedoLog::write(LogEntry& entry, int tableFd, uint32_t gen, uint32_t at, bool sync,
                    const std::function<void()>& own, size_t ownEnd) {
  std::string& e = entry.bytes();
  const size_t nameLen = nsx::get16(e.data() + kEntryHead);
  const std::string name = e.substr(kEntryHead + 2, nameLen);
  // A new log, or another index: the header first (flushed with the entry).
  if (!readHead() || m_gen != (gen & 0xFFFFFFu) || (nameLen && name != m_headIndex))
    writeHead(gen, nameLen ? name : m_headIndex);
  nsx::set32(e.data(), kEntryMagic);
  nsx::set32(e.data() + kEntryLengthAt, static_cast<uint32_t>(e.size()));
  nsx::set32(e.data() + kEntryGenerationAt, gen & 0xFFFFFFu);
  nsx::set32(e.data() + kEntryOffsetAt, at);
  nsx::set32(e.data() + kEntrySumAt, sumWithHole(e, kEntrySumAt));
  if (static_cast<uint64_t>(at) + e.size() > 0xF0000000u) throw Error("The log " + m_path + " is full");
  try {
    growPast(at + e.size());
    writeFully(m_fd, e.data(), e.size(), at, m_path);
    if (sync) flushFile(m_fd, m_path);
  } catch (...) {
    // An entry that did not reach the disk must never be applied: the
    // change it belongs to fails. Unchecked: the header never moved past
    // this entry, so only a killed writer's successor looks at it, and an
    // entry cut short fails its checksum there anyway.
    static const char zero[4] = {};
    (void)!::pwrite(m_fd, zero, sizeof zero, at);
    throw;
  }
  if (nameLen) indexStep(IndexStep::RecordWritten, indexPath(name));
  if (own) own();
  put(entry, tableFd, own ? ownEnd : 0);
  if (nameLen) indexStep(IndexStep::AllWritten, indexPath(name));
}

}  // namespace xbase
