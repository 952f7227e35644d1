#pragma once
// OFD byte-range locks (F_OFD_SETLK): owned by the open file description, so
// two Table objects of one process exclude each other just as two PCs do.
// The locked bytes lie far beyond any real table size and are never read.
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace xbase::lock {

inline constexpr off_t kCreating = 0x3FFFFFF0LL;    // on a new memo file: its table is being created
inline constexpr off_t kOpenGate = 0x3FFFFFFBLL;    // brief: a writable open looking for a redo log to replay
inline constexpr off_t kWriters = 0x3FFFFFFCLL;     // read: held by every writable shared open
inline constexpr off_t kUsage = 0x3FFFFFFDLL;       // read: shared open; write: exclusive
inline constexpr off_t kHeader = 0x3FFFFFFELL;      // brief: appends, commits, memo and index pages
inline constexpr off_t kAppend = 0x3FFFFFFFLL;      // the table-level append lock
inline constexpr off_t kRecordBase = 0x40000000LL;  // + record number
inline off_t recordOffset(uint32_t recno) { return kRecordBase + static_cast<off_t>(recno); }

// One attempt; false when another open file description holds a conflicting
// lock. Other failures throw xbase::Error naming `file`.
bool tryLock(int fd, off_t start, bool write, const std::string& file);
// Waits in turn behind those already waiting for a table-level byte, and
// looks again for a record's (DESIGN.md, "Waiting in turn"), until
// timeoutMs has passed; then throws the lock-failure error
// (ErrorKind::LockTimeout) with `what` ("record 12 of /data/KVM.DBF") and
// `file`, the file that holds the lock.
void waitLock(int fd, off_t start, bool write, int timeoutMs, const std::string& what, const std::string& file);
void unlock(int fd, off_t start);

std::string failureText(const std::string& what);

// Write locks over `count` bytes from `start` in one call (the record locks
// of a run of records): one attempt, false when another open file
// description holds a lock on any of them; and letting them go.
bool tryLockRange(int fd, off_t start, off_t count, const std::string& file);
void unlockRange(int fd, off_t start, off_t count);

// Holds one lock byte taken by the caller until it goes out of scope: every
// path out of a bracket lets it go (DESIGN.md, "Locks").
class Held {
 public:
  Held() = default;
  Held(int fd, off_t start) : m_fd(fd), m_start(start) {}
  ~Held() {
    if (m_fd >= 0) unlock(m_fd, m_start);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Now held: `fd`'s byte `start`.
  void hold(int fd, off_t start) {
    m_fd = fd;
    m_start = start;
  }
  // The lock stays taken after the guard (its owner lets it go later).
  void keep() { m_fd = -1; }

 private:
  int m_fd = -1;
  off_t m_start = 0;
};

// True when another open file description holds a lock on byte `start`
// that a lock of this kind would conflict with (this one's locks never do).
bool heldByOthers(int fd, off_t start, bool write, const std::string& file);

}  // namespace xbase::lock
