#include "TableCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "FileIo.h"
#include "Table.h"

namespace xbase {

namespace {

std::string memoBeside(const std::string& dbf, const std::string& memoOfSource) {
  size_t dot = dbf.find_last_of('.');
  size_t slash = dbf.find_last_of('/');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? dbf.substr(0, dot) : dbf;
  size_t mdot = memoOfSource.find_last_of('.');
  return base + (mdot == std::string::npos ? std::string(".SMT") : memoOfSource.substr(mdot));
}

// Copies the whole file; `clearLogMark` clears the redo-log bit of a table
// header in the copy.
void copyFile(const std::string& from, const std::string& to, bool clearLogMark) {
  int in = openNoAtime(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw Error("Cannot read " + from + ": " + std::strerror(errno));
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    throw Error("Cannot write " + to + ": " + std::strerror(errno));
  }
  std::string buf(1 << 20, '\0');
  uint64_t at = 0;
  bool ok = true;
  for (;;) {
    size_t got = readFully(in, buf.data(), buf.size(), at);
    if (got == 0) break;
    if (clearLogMark && at == 0 && got > 24) buf[24] = static_cast<char>(buf[24] & ~1);
    size_t done = 0;
    while (done < got) {
      ssize_t w = ::write(out, buf.data() + done, got - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += static_cast<size_t>(w);
    }
    if (!ok) break;
    at += got;
  }
  const int err = errno;
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) {
    ::unlink(to.c_str());
    throw Error("Cannot write " + to + ": " + std::strerror(err));
  }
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
  size_t locked = 0;
  try {
    for (; locked < open.size(); ++locked) open[locked].table->lockHeader();
    for (const Open& o : open) {
      copyFile(o.table->path(), o.spec->target, true);
      if (!o.table->memoPath().empty())
        copyFile(o.table->memoPath(), memoBeside(o.spec->target, o.table->memoPath()), false);
    }
  } catch (...) {
    for (size_t i = 0; i < locked; ++i) open[i].table->unlockHeader();
    throw;
  }
  for (size_t i = 0; i < locked; ++i) open[i].table->unlockHeader();
  for (Open& o : open) o.table->close();
}

}  // namespace xbase
