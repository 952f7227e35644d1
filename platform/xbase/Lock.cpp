#include "Lock.h"

#include <algorithm>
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

namespace {
using Clock = std::chrono::steady_clock;

// The queue of a table-level lock byte (DESIGN.md, "Waiting in turn"): a
// waiter holds one byte of it, its ticket, while it waits; tickets go up
// in the order waiters came, and a waiter's turn comes when no ticket below
// its own is held.
constexpr off_t kQueueBase = 0x3F000000LL;
constexpr off_t kQueueLength = 0x80000LL;  // tickets per lock byte
constexpr off_t kQueuedFrom = 0x3FFFFFF0LL;
// How often a waiter looks: the first in line at the lock itself, the
// others at the tickets ahead of them; a long wait (a holder at work for
// seconds) looks less often, at a hundredth of the time waited so far, so
// that its looks cost a share of the wait (on a network share each is a
// round trip) and add at most that share to it.
constexpr auto kFirstLooks = std::chrono::microseconds(100);
constexpr auto kOthersLook = std::chrono::microseconds(500);
constexpr auto kLongestPause = std::chrono::microseconds(2000);
std::chrono::microseconds pauseAfter(Clock::duration waited, std::chrono::microseconds least) {
  const auto share = std::chrono::duration_cast<std::chrono::microseconds>(waited / 100);
  return std::clamp(share, least, std::max(least, kLongestPause));
}
// Record locks have no queue: they are held while a clerk edits and waited
// for seldom, so a waiter looks again at a pace that grows to this.
constexpr int kRecordPauseMaxUs = 5000;

// The first ticket of `start`'s queue, or -1: only the table-level bytes
// (kCreating .. kAppend, and the index lock) have one.
off_t queueOf(off_t start) {
  if (start < kQueuedFrom || start >= kRecordBase) return -1;
  return kQueueBase + (start - kQueuedFrom) * kQueueLength;
}

// A lock another open file description holds on [from, to) that a write
// lock would conflict with: its end, or -1 when there is none.
off_t heldEnd(int fd, off_t from, off_t to, const std::string& file) {
  if (from >= to) return -1;
  struct flock fl = request(F_WRLCK, from, to - from);
  while (fcntl(fd, F_OFD_GETLK, &fl) != 0) {
    if (errno != EINTR) throw Error("Lock error on " + file + ": " + std::strerror(errno));
  }
  if (fl.l_type == F_UNLCK) return -1;
  return fl.l_len == 0 ? to : fl.l_start + fl.l_len;
}

[[noreturn]] void timedOut(const std::string& what, const std::string& file) {
  throw Error(failureText(what), ErrorKind::LockTimeout, file);
}

void pauseUntil(Clock::time_point deadline, std::chrono::microseconds pause) {
  const auto now = Clock::now();
  if (now >= deadline) return;
  std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
}

// Takes a ticket past every one held: -1 when the queue is full (then the
// waiter looks at the lock without one).
off_t takeTicket(int fd, off_t queue, const std::string& file) {
  const off_t end = queue + kQueueLength;
  for (int tries = 0; tries < 64; ++tries) {
    off_t next = queue;
    for (off_t held; (held = heldEnd(fd, next, end, file)) >= 0;) next = held;
    if (next >= end) return -1;
    // Two who found the same place: one has it, the other looks again.
    if (setLock(fd, next, F_WRLCK, file)) return next;
  }
  return -1;
}
}  // namespace

void waitLock(int fd, off_t start, bool write, int timeoutMs, const std::string& what, const std::string& file) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  const short type = write ? F_WRLCK : F_RDLCK;
  const off_t queue = queueOf(start);
  if (queue < 0) {
    int pauseUs = 200;
    for (;;) {
      if (setLock(fd, start, type, what)) return;
      if (Clock::now() >= deadline) timedOut(what, file);
      pauseUntil(deadline, std::chrono::microseconds(pauseUs));
      pauseUs = std::min(pauseUs * 2, kRecordPauseMaxUs);
    }
  }
  // Nobody waiting: the lock is taken at once when it is free. Otherwise
  // the waiter goes to the end of the line, never past those in it.
  if (heldEnd(fd, queue, queue + kQueueLength, file) < 0 && setLock(fd, start, type, what)) return;
  const auto began = Clock::now();
  const off_t ticket = takeTicket(fd, queue, file);
  Held mine;
  if (ticket >= 0) mine.hold(fd, ticket);
  for (;;) {
    const bool first = ticket < 0 || heldEnd(fd, queue, ticket, file) < 0;
    if (first && setLock(fd, start, type, what)) return;  // the ticket goes with `mine`
    if (Clock::now() >= deadline) timedOut(what, file);
    pauseUntil(deadline, pauseAfter(Clock::now() - began, first ? kFirstLooks : kOthersLook));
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
