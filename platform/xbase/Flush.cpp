/*
 * Puts each flush between two hooks: the fault hook can end it with an error number before the
 * system call, and the observer hears of it only once it has succeeded. The try functions return
 * the error number, while flushFile and syncFolderOf pass it to writeFailed, which throws. Both
 * hooks are process-wide, under one mutex.
 */
#include "Flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "FileIo.h"
#include "Record.h"

namespace xbase {

namespace {

std::mutex gSeamMutex;
std::function<void(const std::string&)> gObserver;
std::function<int(const std::string&)> gFault;

// The error the fault seam makes the flush of `path` end with (0: none).
int injectedFault(const std::string& path) {
  // Copied under the lock but called after its release, so a hook may itself replace the hooks
  // without deadlocking.
  std::function<int(const std::string&)> f;
  {
    std::lock_guard<std::mutex> g(gSeamMutex);
    f = gFault;
  }
  return f ? f(path) : 0;
}

void flushed(const std::string& path) {
  std::function<void(const std::string&)> o;
  {
    std::lock_guard<std::mutex> g(gSeamMutex);
    o = gObserver;
  }
  if (o) o(path);
}

// Flushes the open folder `fd` named `folder`: 0 or the error number.
int flushFolder(int fd, const std::string& folder) {
  if (int e = injectedFault(folder)) return e;
  // EINVAL passes as success, so the observer is told of that folder too.
  if (::fsync(fd) != 0 && errno != EINVAL) return errno;
  flushed(folder);
  return 0;
}

}  // namespace

void setFlushObserver(std::function<void(const std::string&)> observer) {
  std::lock_guard<std::mutex> g(gSeamMutex);
  gObserver = std::move(observer);
}

void setFlushFault(std::function<int(const std::string&)> fault) {
  std::lock_guard<std::mutex> g(gSeamMutex);
  gFault = std::move(fault);
}

int tryFlushFile(int fd, const std::string& file) {
  if (int e = injectedFault(file)) return e;
  if (::fdatasync(fd) != 0) return errno;
  flushed(file);
  return 0;
}

void flushFile(int fd, const std::string& file) {
  if (int e = tryFlushFile(fd, file)) writeFailed(file, e);
}

void syncFolderOf(const std::string& path, const std::string& what) {
  // For "/data/KVM.DBF" the hooks see "/data", while an error names `what`.
  const std::string dir = folderOf(path);
  FileGuard fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Without an open folder neither hook runs; trySyncFolder returns errno here instead.
  if (fd.get() < 0) return;
  if (int e = flushFolder(fd.get(), dir)) writeFailed(what, e);
}

int trySyncFolder(const std::string& folder) {
  FileGuard fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  return flushFolder(fd.get(), folder);
}

}  // namespace xbase
