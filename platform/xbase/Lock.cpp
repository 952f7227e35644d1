#include "Lock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>

#include "Record.h"

namespace xbase::lock {

namespace {
// An open-file-description lock request over `count` bytes from `start`.
struct flock request(short type, off_t start, off_t count) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = count;
  return fl;
}

bool setLock(int fd, off_t start, short type, const std::string& file, off_t count = 1) {
  struct flock fl = request(type, start, count);
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    throw Error("Lock error on " + file + ": " + std::strerror(errno));
  }
}
}  // namespace

std::string failureText(const std::string& what) { return "Unable to lock " + what + ": lock time-out"; }

bool tryLock(int fd, off_t start, bool write, const std::string& file) {
  return setLock(fd, start, write ? F_WRLCK : F_RDLCK, file);
}

void waitLock(int fd, off_t start, bool write, int timeoutMs, const std::string& what, const std::string& file) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  int pauseUs = 200;
  for (;;) {
    if (tryLock(fd, start, write, what)) return;
    auto now = clock::now();
    if (now >= deadline) throw Error(failureText(what), ErrorKind::LockTimeout, file);
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
    std::this_thread::sleep_for(std::chrono::microseconds(std::min<long long>(pauseUs, left)));
    pauseUs = std::min(pauseUs * 2, 20000);
  }
}

void unlock(int fd, off_t start) { unlockRange(fd, start, 1); }

bool tryLockRange(int fd, off_t start, off_t count, const std::string& file) {
  return setLock(fd, start, F_WRLCK, file, count);
}

void unlockRange(int fd, off_t start, off_t count) {
  struct flock fl = request(F_UNLCK, start, count);
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
  }
}

bool heldByOthers(int fd, off_t start, bool write, const std::string& file) {
  struct flock fl = request(write ? F_WRLCK : F_RDLCK, start, 1);
  while (fcntl(fd, F_OFD_GETLK, &fl) != 0) {
    if (errno != EINTR) throw Error("Lock error on " + file + ": " + std::strerror(errno));
  }
  return fl.l_type != F_UNLCK;
}

}  // namespace xbase::lock
