#include "TableCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "DbfHeader.h"
#include "FileIo.h"
#include "Table.h"

namespace xbase {

namespace {

std::string memoBeside(const std::string& dbf, const std::string& memoOfSource) {
  size_t dot = dbf.find_last_of('.');
  size_t slash = dbf.find_last_of('/');
  std::string base =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? dbf.substr(0, dot) : dbf;
  size_t mdot = memoOfSource.find_last_of('.');
  return base + (mdot == std::string::npos ? std::string(".SMT") : memoOfSource.substr(mdot));
}

constexpr size_t kChunk = 1 << 20;

void clearLogMark(std::string& firstChunk, size_t got) {
  if (got > static_cast<size_t>(kDbfLogStateAt))
    setDbfLogLive(reinterpret_cast<unsigned char*>(firstChunk.data()), false);
}

// The first pass, taken without the locks: the whole file, copied in the
// kernel where it can be; `clearLog` clears the redo-log bit of a table
// header in the copy.
void copyFile(const std::string& from, const std::string& to, bool clearLog) {
  FileGuard in(openNoAtime(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) throw Error("Cannot read " + from + ": " + std::strerror(errno));
  FileGuard out(::open(to.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) throw Error("Cannot write " + to + ": " + std::strerror(errno));
  UnlinkGuard unfinished(to);
  {
    bool inKernel = true;
    loff_t at = 0;
    std::string buf;
    for (;;) {
      if (inKernel) {
        loff_t src = at, dst = at;
        const ssize_t n = ::copy_file_range(in.get(), &src, out.get(), &dst, 64 * kChunk, 0);
        if (n > 0) {
          at += n;
          continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
          throw Error("Cannot write " + to + ": " + std::strerror(errno));
        inKernel = false;  // another file system: through this process
        buf.resize(kChunk);
      }
      const size_t got = readFully(in.get(), buf.data(), kChunk, static_cast<uint64_t>(at));
      if (got == 0) break;
      writeFully(out.get(), buf.data(), got, static_cast<uint64_t>(at), to);
      at += static_cast<loff_t>(got);
    }
    if (clearLog) {
      unsigned char h[kDbfHeadSize];
      if (readFully(out.get(), h, sizeof h, 0) == sizeof h && dbfLogLive(h)) {
        setDbfLogLive(h, false);
        writeFully(out.get(), h + kDbfLogStateAt, 1, kDbfLogStateAt, to);
      }
    }
  }
  unfinished.keep();
}

// The second pass, under the locks: the copy made equal to the file as it
// is now, writing only the chunks that changed since the first pass.
void bringUpToDate(const std::string& from, const std::string& to, bool clearLog) {
  FileGuard in(openNoAtime(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) throw Error("Cannot read " + from + ": " + std::strerror(errno));
  FileGuard out(::open(to.c_str(), O_RDWR | O_CLOEXEC));
  if (out.get() < 0) throw Error("Cannot write " + to + ": " + std::strerror(errno));
  std::string now(kChunk, '\0'), copied(kChunk, '\0');
  uint64_t at = 0;
  for (;;) {
    const size_t got = readFully(in.get(), now.data(), kChunk, at);
    if (got == 0) break;
    if (clearLog && at == 0) clearLogMark(now, got);
    const size_t had = readFully(out.get(), copied.data(), got, at);
    if (had != got || std::memcmp(now.data(), copied.data(), got) != 0) writeFully(out.get(), now.data(), got, at, to);
    at += got;
  }
  if (::ftruncate(out.get(), static_cast<off_t>(at)) != 0)
    throw Error("Cannot write " + to + ": " + std::strerror(errno));
}

}  // namespace

void copyTablesConsistently(const std::vector<TableCopySpec>& specs, int lockWaitMs) {
  struct Open {
    const TableCopySpec* spec;
    std::unique_ptr<Table> table;
  };
  std::vector<Open> open;
  open.reserve(specs.size());
  for (const TableCopySpec& s : specs) {
    auto t = std::make_unique<Table>();
    OpenOptions o;
    o.password = s.password;
    t->open(s.source, o);
    t->setLockTimeoutMs(lockWaitMs);
    open.push_back({&s, std::move(t)});
  }
  // One fixed order for the header locks.
  std::sort(open.begin(), open.end(), [](const Open& a, const Open& b) { return a.table->path() < b.table->path(); });
  // Most of the bytes are copied before any lock is taken; under the locks
  // only what changed meanwhile is written again, so writers wait for a
  // read of the tables, not for a copy of them.
  for (const Open& o : open) {
    copyFile(o.table->path(), o.spec->target, true);
    if (!o.table->memoPath().empty())
      copyFile(o.table->memoPath(), memoBeside(o.spec->target, o.table->memoPath()), false);
  }
  {
    // Taken in that order; let go on every way out.
    std::vector<std::unique_ptr<Table::HeaderLock>> locks;
    locks.reserve(open.size());
    for (const Open& o : open) locks.push_back(std::make_unique<Table::HeaderLock>(*o.table));
    for (const Open& o : open) {
      bringUpToDate(o.table->path(), o.spec->target, true);
      if (!o.table->memoPath().empty())
        bringUpToDate(o.table->memoPath(), memoBeside(o.spec->target, o.table->memoPath()), false);
    }
  }
  for (Open& o : open) o.table->close();
}

}  // namespace xbase
