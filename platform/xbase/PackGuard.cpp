#include "PackGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "DbfHeader.h"
#include "FileIo.h"
#include "Lock.h"
#include "Table.h"

namespace xbase::packguard {

namespace {

constexpr char kMagic[8] = {'O', 'D', 'P', 'A', 'C', 'K', '0', '1'};
constexpr size_t kHead = 8 + 8 + 8 + 32;  // magic, size, from, table header

void putLe64(unsigned char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint64_t getLe64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void writeAll(int fd, const void* data, size_t n, uint64_t at, const std::string& file) {
  auto* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::pwrite(fd, p + done, n - done, static_cast<off_t>(at + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw Error("Cannot write " + file + ": " + std::strerror(errno));
    done += static_cast<size_t>(w);
  }
}

void syncFolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

}  // namespace

std::string sideFile(const std::string& dbf) { return dbf + ".pack"; }
std::string sideFileInProgress(const std::string& dbf) { return dbf + ".pack-new"; }

void save(int fd, const std::string& dbf, uint64_t from, uint64_t size) {
  const std::string tmp = sideFileInProgress(dbf);
  ::unlink(tmp.c_str());
  int out = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) throw Error("Cannot pack table " + dbf + ": cannot write " + tmp + ": " + std::strerror(errno));
  try {
    unsigned char head[kHead];
    std::memcpy(head, kMagic, 8);
    putLe64(head + 8, size);
    putLe64(head + 16, from);
    if (readFully(fd, head + 24, 32, 0) != 32) throw Error("Cannot pack table " + dbf + ": the header is too short");
    writeAll(out, head, kHead, 0, tmp);
    std::vector<char> buf(1 << 20);
    uint64_t at = from;
    while (at < size) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - at));
      size_t got = readFully(fd, buf.data(), n, at);
      if (got != n) throw Error("Cannot pack table " + dbf + ": cannot read it");
      writeAll(out, buf.data(), n, kHead + (at - from), tmp);
      at += n;
    }
    if (::fsync(out) != 0) throw Error("Cannot write " + tmp + ": " + std::strerror(errno));
  } catch (...) {
    ::close(out);
    ::unlink(tmp.c_str());
    throw;
  }
  ::close(out);
  if (::rename(tmp.c_str(), sideFile(dbf).c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw Error("Cannot pack table " + dbf + ": " + std::strerror(errno));
  }
  syncFolderOf(dbf);
}

void finish(const std::string& dbf) {
  ::unlink(sideFile(dbf).c_str());
  syncFolderOf(dbf);
}

bool recover(const std::string& dbf) {
  const std::string side = sideFile(dbf);
  if (!exists(side)) return false;
  int fd = openNoAtime(dbf.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool gate = false, usage = false, done = false;
  try {
    lock::waitLock(fd, lock::kOpenGate, true, 60000, "table " + dbf, dbf);
    gate = true;
    usage = lock::tryLock(fd, lock::kUsage, true, dbf);
    // Looked at again under the locks: another opener may have undone it.
    if (usage && exists(side)) {
      int in = ::open(side.c_str(), O_RDONLY | O_CLOEXEC);
      if (in < 0) throw Error("Cannot read " + side + ": " + std::strerror(errno));
      struct stat st;
      unsigned char head[kHead];
      bool good = ::fstat(in, &st) == 0 && readFully(in, head, kHead, 0) == kHead &&
                  std::memcmp(head, kMagic, 8) == 0;
      const uint64_t size = good ? getLe64(head + 8) : 0, from = good ? getLe64(head + 16) : 0;
      good = good && from <= size && static_cast<uint64_t>(st.st_size) == kHead + (size - from);
      if (!good) {
        // Never complete (the rename makes it whole): the pack had not
        // touched the table yet.
        ::close(in);
        ::unlink(side.c_str());
      } else {
        std::vector<char> buf(1 << 20);
        uint64_t at = from;
        while (at < size) {
          size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - at));
          if (readFully(in, buf.data(), n, kHead + (at - from)) != n) {
            ::close(in);
            throw Error("Cannot read " + side);
          }
          writeAll(fd, buf.data(), n, at, dbf);
          at += n;
        }
        ::close(in);
        if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
          throw Error("Cannot write table " + dbf + ": " + std::strerror(errno));
        // The header as before, with the change counter moved on past the
        // value the cut pack gave it, so that any index written since is stale.
        unsigned char* h = head + 24;
        const uint32_t count = static_cast<uint32_t>(h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<uint32_t>(h[7]) << 24));
        const uint32_t counter = static_cast<uint32_t>(h[16] | (h[17] << 8) | (h[18] << 16) | (static_cast<uint32_t>(h[19]) << 24));
        stampHeader(h, count, counter + 2);
        writeAll(fd, h, 32, 0, dbf);
        if (::fdatasync(fd) != 0) throw Error("Cannot write table " + dbf + ": " + std::strerror(errno));
        ::unlink(side.c_str());
        syncFolderOf(dbf);
        done = true;
        reportRepair({dbf, dbf, "Table " + dbf + ": a pack cut short was undone", {}, RepairKind::PackUndone});
      }
    }
  } catch (...) {
    if (usage) lock::unlock(fd, lock::kUsage);
    if (gate) lock::unlock(fd, lock::kOpenGate);
    ::close(fd);
    throw;
  }
  if (usage) lock::unlock(fd, lock::kUsage);
  if (gate) lock::unlock(fd, lock::kOpenGate);
  ::close(fd);
  return done;
}

}  // namespace xbase::packguard
