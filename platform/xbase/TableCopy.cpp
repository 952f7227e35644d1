#include "TableCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <numeric>

#include "DbfHeader.h"
#include "FileIo.h"
#include "RedoLog.h"
#include "Table.h"

namespace xbase {

namespace {

// The whole file as it is now. The buffer is sized from the file and
// filled by the read; a file that grew meanwhile is read on to its end.
FileImage readWhole(const std::string& path) {
  FileGuard in(openNoAtime(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) throw Error("Cannot read " + path + ": " + std::strerror(errno));
  FileImage img;
  for (;;) {
    struct stat st;
    if (::fstat(in.get(), &st) != 0) throw Error("Cannot read " + path + ": " + std::strerror(errno));
    const size_t want = static_cast<size_t>(st.st_size) + 1;  // one more: a file that grew shows it
    img.data = std::shared_ptr<char[]>(new char[want]);
    img.size = readFully(in.get(), img.data.get(), want, 0);
    if (img.size < want) return img;
  }
}

// The change counter in the file's own header.
uint32_t counterOnDisk(const std::string& path) {
  FileGuard in(openNoAtime(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) throw Error("Cannot read " + path + ": " + std::strerror(errno));
  unsigned char h[kDbfHeadSize];
  if (readFully(in.get(), h, sizeof h, 0) != sizeof h) throw Error("Cannot read " + path + ": short header");
  return le32(h + kDbfChangeCounterAt);
}

void readTableBytes(Table& t, TableImage* img) {
  img->dbf = readWhole(t.path());
  if (img->dbf.size > static_cast<size_t>(kDbfLogStateAt))
    setDbfLogLive(reinterpret_cast<unsigned char*>(img->dbf.data.get()), false);
  if (!t.memoPath().empty()) img->memo = readWhole(t.memoPath());
}

void writeImage(const FileImage& img, const std::string& to) {
  FileGuard out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) throw Error("Cannot write " + to + ": " + std::strerror(errno));
  UnlinkGuard unfinished(to);
  writeFully(out.get(), img.data.get(), img.size, 0, to);
  unfinished.keep();
}

}  // namespace

std::vector<TableImage> readTablesConsistently(const std::vector<TableCopySpec>& specs, int lockWaitMs,
                                               TableReadStats* stats) {
  std::vector<std::unique_ptr<Table>> tables;
  tables.reserve(specs.size());
  for (const TableCopySpec& s : specs) {
    auto t = std::make_unique<Table>();
    OpenOptions o;
    o.password = s.password;
    t->open(s.source, o);
    t->setLockTimeoutMs(lockWaitMs);
    tables.push_back(std::move(t));
  }
  std::vector<TableImage> images(specs.size());
  std::vector<uint32_t> counters(specs.size());
  // First without the locks: each table's counter noted while no commit of
  // it is under way, then its bytes. A commit that writes any of them
  // afterwards moves the counter on before its record.
  for (size_t i = 0; i < tables.size(); ++i) {
    Table& t = *tables[i];
    images[i].path = t.path();
    images[i].memoPath = t.memoPath();
    {
      Table::HeaderLock hold(t);
      counters[i] = counterOnDisk(t.path());
    }
    readTableBytes(t, &images[i]);
  }
  // One fixed order for the header locks.
  std::vector<size_t> order(tables.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return tables[a]->path() < tables[b]->path(); });
  {
    // Taken in that order; let go on every way out.
    std::vector<std::unique_ptr<Table::HeaderLock>> locks;
    locks.reserve(order.size());
    for (size_t i : order) locks.push_back(std::make_unique<Table::HeaderLock>(*tables[i]));
    const auto held = std::chrono::steady_clock::now();
    int again = 0;
    for (size_t i : order) {
      if (counterOnDisk(tables[i]->path()) == counters[i]) continue;
      readTableBytes(*tables[i], &images[i]);
      ++again;
    }
    if (stats) {
      stats->lockedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - held).count();
      stats->readAgain = again;
    }
  }
  for (auto& t : tables) t->close();
  return images;
}

void copyTablesConsistently(const std::vector<TableCopySpec>& specs, int lockWaitMs) {
  const std::vector<TableImage> images = readTablesConsistently(specs, lockWaitMs);
  for (size_t i = 0; i < specs.size(); ++i) {
    writeImage(images[i].dbf, specs[i].target);
    if (!images[i].memoPath.empty()) writeImage(images[i].memo, sideFilePath(specs[i].target, SideFile::Memo));
  }
}

LogMark logMarkOf(const std::string& tablePath) {
  FileGuard fd(openNoAtime(tablePath.c_str(), O_RDONLY | O_CLOEXEC));
  unsigned char h[kDbfHeadSize];
  if (fd.get() < 0 || readFully(fd.get(), h, sizeof h, 0) != sizeof h)
    throw Error("Cannot read the header of " + tablePath + ": " + std::strerror(errno));
  return {dbfLogLive(h), dbfLogGeneration(h), dbfLogEnd(h)};
}

bool catchUpCopy(const std::string& tablePath, const LogMark& from, const LogMark& to, int tableCopy, int memoCopy) {
  if (!from.live || !to.live || from.generation != to.generation || to.end < from.end) return false;
  return RedoLog::copyEntries(resolvePath(sideFilePath(tablePath, SideFile::RedoLog)), to.generation, from.end, to.end,
                              tableCopy, memoCopy);
}

}  // namespace xbase
