/*
 * Replaces the C library's positioned and plain writes and its pread with versions that can fail
 * on demand. Each wrapper asks fitting() or unreadable() what the simulated disk allows, then
 * hands the permitted part to the real function. DiskFull and ReadErrors hold almost nothing
 * themselves: they set process-wide variables that the wrappers consult, so they affect every
 * thread and file descriptor. With no such object alive, calls pass through unchanged.
 */
#include "FaultyDisk.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A count rather than a flag, so the disk stays full until the last of several overlapping
// DiskFull objects is gone.
std::atomic<int> gFull{0};
std::atomic<int> gRefused{0};
std::atomic<int> gGrowing{0};  // growing writes still let through

template <class F>
F machine(const char* name) {
  // RTLD_NEXT skips this binary's own definition and finds the following one; an ordinary call by
  // name would come back to the wrapper and recurse.
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
using PWrite = ssize_t (*)(int, const void*, size_t, off_t);
using PWriteV = ssize_t (*)(int, const struct iovec*, int, off_t);
using Write = ssize_t (*)(int, const void*, size_t);

PWrite realPWrite() {
  static const PWrite f = machine<PWrite>("pwrite");
  return f;
}

// How many of `n` bytes at `at` of `fd` fit while the disk is full: all of
// them when the disk has room or `fd` is no regular file.
size_t fitting(int fd, off_t at, size_t n) {
  if (gFull.load(std::memory_order_relaxed) == 0 || n == 0) return n;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return n;
  if (at + static_cast<off_t>(n) <= st.st_size) return n;
  // fetch_sub returns the value before the subtraction: with 2 allowed, two growing writes see 2
  // and 1 and pass, and the third sees 0 and is cut.
  if (gGrowing.fetch_sub(1) > 0) return n;
  gGrowing = 0;
  // For a file of 100 bytes, 20 bytes at offset 90 leave 10 that fit; at offset 100 or beyond
  // nothing does.
  return at >= st.st_size ? 0 : static_cast<size_t>(st.st_size - at);
}

ssize_t refuse() {
  ++gRefused;
  errno = ENOSPC;
  return -1;
}

// The file whose reads fail (empty: none), and the reads failed.
std::mutex gReadMutex;
std::string gUnreadable;
std::atomic<bool> gReadErrors{false};
std::atomic<int> gReadsFailed{0};
std::atomic<int> gReadsToFail{-1};  // negative: every one
int gReadsToPass = 0;

using PRead = ssize_t (*)(int, void*, size_t, off_t);

bool unreadable(int fd) {
  // Checked before anything else so that ordinary reads avoid the readlink call and the mutex.
  if (!gReadErrors.load(std::memory_order_relaxed)) return false;
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  // readlink adds no terminating zero, so the string is built from the returned length.
  const std::string named(path, static_cast<size_t>(n));
  std::lock_guard<std::mutex> g(gReadMutex);
  if (gUnreadable.empty() || named.size() < gUnreadable.size() ||
      named.compare(named.size() - gUnreadable.size(), gUnreadable.size(), gUnreadable) != 0)
    return false;
  // Reads to let through are used up before failures are counted. With after 1 and count 2, the
  // first matching read passes, the second and third fail, and later ones pass again.
  if (gReadsToPass > 0) {
    --gReadsToPass;
    return false;
  }
  if (gReadsToFail == 0) return false;
  // A negative count is left untouched and so never runs out.
  if (gReadsToFail > 0) --gReadsToFail;
  return true;
}

}  // namespace

namespace odtest {

ReadErrors::ReadErrors(std::string file, int count, int after) {
  std::lock_guard<std::mutex> g(gReadMutex);
  gUnreadable = std::move(file);
  gReadsToFail = count;
  gReadsToPass = after;
  gReadErrors = true;
}
ReadErrors::~ReadErrors() {
  std::lock_guard<std::mutex> g(gReadMutex);
  gUnreadable.clear();
  gReadErrors = false;
}
int ReadErrors::failed() { return gReadsFailed.load(); }

DiskFull::DiskFull(int growing) : m_growing(growing) {
  gGrowing = growing;
  ++gFull;
}
// The counter can dip below zero for a moment in fitting(), hence the clamp. Starting from 3 with
// 1 left gives 2.
int DiskFull::grown() const { return m_growing - std::max(gGrowing.load(), 0); }
DiskFull::~DiskFull() { --gFull; }
int DiskFull::refused() { return gRefused.load(); }

}  // namespace odtest

extern "C" ssize_t pwrite(int fd, const void* data, size_t n, off_t at) {
  const size_t fits = fitting(fd, at, n);
  if (fits == 0 && n > 0) return refuse();
  return realPWrite()(fd, data, fits, at);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t n, off_t at) { return pwrite(fd, data, n, at); }

extern "C" ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t at) {
  static const PWriteV real = machine<PWriteV>("pwritev");
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += iov[i].iov_len;
  const size_t fits = fitting(fd, at, total);
  if (fits == total) return real(fd, iov, count, at);
  if (fits == 0) return refuse();
  // A partial vector write is flattened into one buffer holding just the bytes that fit. It goes
  // to the real pwrite, so fitting() is not consulted twice for one call.
  std::vector<char> bytes;
  bytes.reserve(fits);
  for (int i = 0; i < count && bytes.size() < fits; ++i) {
    const char* p = static_cast<const char*>(iov[i].iov_base);
    bytes.insert(bytes.end(), p, p + std::min(iov[i].iov_len, fits - bytes.size()));
  }
  return realPWrite()(fd, bytes.data(), bytes.size(), at);
}

extern "C" ssize_t pwritev64(int fd, const struct iovec* iov, int count, off_t at) {
  return pwritev(fd, iov, count, at);
}

extern "C" ssize_t write(int fd, const void* data, size_t n) {
  static const Write real = machine<Write>("write");
  if (gFull.load(std::memory_order_relaxed) != 0) {
    // Pipes and sockets have no position, so lseek fails and they are written without a check.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 0) {
      struct stat st {};
      const bool append = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (::fcntl(fd, F_GETFL) & O_APPEND);
      // With O_APPEND the kernel writes at the end whatever the current position, so the file size
      // is the offset to test.
      const size_t fits = fitting(fd, append ? st.st_size : at, n);
      if (fits == 0 && n > 0) return refuse();
      n = fits;
    }
  }
  return real(fd, data, n);
}

extern "C" ssize_t pread(int fd, void* data, size_t n, off_t at) {
  static const PRead real = machine<PRead>("pread");
  if (unreadable(fd)) {
    ++gReadsFailed;
    errno = EIO;
    return -1;
  }
  return real(fd, data, n, at);
}

extern "C" ssize_t pread64(int fd, void* data, size_t n, off_t at) { return pread(fd, data, n, at); }
