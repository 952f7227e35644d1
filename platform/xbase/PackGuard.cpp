#include "PackGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "DbfHeader.h"
#include "FileIo.h"
#include "Lock.h"
#include "Table.h"
#include "RedoLog.h"
#include "Table.h"

namespace xbase::packguard {

namespace {

constexpr char kMagic[8] = {'O', 'D', 'P', 'A', 'C', 'K', '0', '1'};
// The side file: magic, the table's size before the pack (u64), where the
// saved bytes begin (u64), the table header, then the saved bytes.
constexpr int kSideSizeAt = 8;
constexpr int kSideFromAt = 16;
constexpr int kSideTableHeadAt = 24;
constexpr size_t kHead = kSideTableHeadAt + kDbfHeadSize;
constexpr size_t kChunk = 1 << 20;

void putLe64(unsigned char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint64_t getLe64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

std::string sideFile(const std::string& dbf) { return sideFilePath(dbf, SideFile::Pack); }
std::string sideFileInProgress(const std::string& dbf) { return sideFilePath(dbf, SideFile::PackInProgress); }

void save(int fd, const std::string& dbf, uint64_t from, uint64_t size) {
  const std::string tmp = sideFileInProgress(dbf);
  ::unlink(tmp.c_str());
  {
    FileGuard out(::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0) throw Error("Cannot pack table " + dbf + ": cannot write " + tmp + ": " + std::strerror(errno));
    UnlinkGuard unfinished(tmp);
    unsigned char head[kHead];
    std::memcpy(head, kMagic, 8);
    putLe64(head + kSideSizeAt, size);
    putLe64(head + kSideFromAt, from);
    if (readFully(fd, head + kSideTableHeadAt, kDbfHeadSize, 0) != static_cast<size_t>(kDbfHeadSize))
      throw Error("Cannot pack table " + dbf + ": the header is too short");
    writeFully(out.get(), head, kHead, 0, tmp);
    // A buffer no larger than the bytes to save (a small table packs often).
    std::vector<char> buf(static_cast<size_t>(std::min<uint64_t>(kChunk, size > from ? size - from : 1)));
    uint64_t at = from;
    while (at < size) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - at));
      size_t got = readFully(fd, buf.data(), n, at);
      if (got != n) throw Error("Cannot pack table " + dbf + ": cannot read it");
      writeFully(out.get(), buf.data(), n, kHead + (at - from), tmp);
      at += n;
    }
    flushFile(out.get(), tmp);
    if (::rename(tmp.c_str(), sideFile(dbf).c_str()) != 0)
      throw Error("Cannot pack table " + dbf + ": " + std::strerror(errno));
    unfinished.keep();
  }
  syncFolderOf(dbf, sideFile(dbf));
}

void finish(const std::string& dbf) {
  ::unlink(sideFile(dbf).c_str());
  syncFolderOf(dbf, sideFile(dbf));
}

bool recover(const std::string& dbf) {
  const std::string side = sideFile(dbf);
  if (!pathExists(side)) return false;
  FileGuard fd(openNoAtime(dbf.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) return false;
  // Let go before the descriptor closes (guards end in reverse order).
  lock::waitLock(fd.get(), lock::kOpenGate, true, 60000, "table " + dbf, dbf);
  lock::Held gate(fd.get(), lock::kOpenGate);
  lock::Held usage;
  if (!lock::tryLock(fd.get(), lock::kUsage, true, dbf)) return false;
  usage.hold(fd.get(), lock::kUsage);
  // Looked at again under the locks: another opener may have undone it.
  if (!pathExists(side)) return false;
  FileGuard in(::open(side.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) throw Error("Cannot read " + side + ": " + std::strerror(errno));
  struct stat st;
  unsigned char head[kHead];
  bool good =
      ::fstat(in.get(), &st) == 0 && readFully(in.get(), head, kHead, 0) == kHead && std::memcmp(head, kMagic, 8) == 0;
  const uint64_t size = good ? getLe64(head + kSideSizeAt) : 0, from = good ? getLe64(head + kSideFromAt) : 0;
  good = good && from <= size && static_cast<uint64_t>(st.st_size) == kHead + (size - from);
  if (!good) {
    // Never complete (the rename makes it whole): the pack had not
    // touched the table yet.
    ::unlink(side.c_str());
    return false;
  }
  std::vector<char> buf(kChunk);
  for (uint64_t at = from; at < size;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - at));
    if (readFully(in.get(), buf.data(), n, kHead + (at - from)) != n) throw Error("Cannot read " + side);
    writeFully(fd.get(), buf.data(), n, at, dbf);
    at += n;
  }
  if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0)
    throw Error("Cannot write table " + dbf + ": " + std::strerror(errno));
  // The header as before, with the change counter moved on past the value
  // the cut pack gave it, so that any index written since is stale.
  unsigned char* h = head + kSideTableHeadAt;
  stampHeader(h, le32(h + kDbfCountAt), le32(h + kDbfChangeCounterAt) + 2);
  writeFully(fd.get(), h, kDbfHeadSize, 0, dbf);
  flushFile(fd.get(), dbf);
  ::unlink(side.c_str());
  syncFolderOf(dbf, side);
  reportRepair({dbf, dbf, "Table " + dbf + ": a pack cut short was undone", {}, RepairKind::PackUndone});
  return true;
}

}  // namespace xbase::packguard
