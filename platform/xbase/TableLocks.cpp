// The locks of a table: records, appends, the header, a new record's number
// (DESIGN.md, "Locks").
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ActionJournals.h"
#include "FileIo.h"
#include "Invariant.h"
#include "Lock.h"
#include "TableImpl.h"

namespace xbase {

uint32_t Table::Impl::takeNumber() {
  if (!endIsOwn()) mend(le32(head + kDbfCountAt));
  const uint32_t n = count + 1;
  // The one record lock waited for under the header lock: nobody else can
  // hold a number past the records.
  XB_INVARIANT(exclusive || headerDepth > 0, "lock order: a new record's number is locked under the header lock");
  if (n == 0) throw Error("Table " + path + " is full");
  lock::waitLock(fd, lock::recordOffset(n), true, timeoutMs, "record " + std::to_string(n) + " of " + path, path);
  locks.insert(n);
  autoLock = n;
  recno = n;
  count = n;
  return n;
}

void Table::Impl::appendNotMade(uint32_t oldCount, uint32_t n) {
  count = oldCount;
  deferred = true;
  if (!n || autoLock != n) return;
  lock::unlock(fd, lock::recordOffset(n));
  locks.erase(n);
  autoLock = 0;
  recno = 0;
}

namespace {
// Record 0 names only a shared append that waits for its number; anything
// else asking for it holds a number taken before the commit gave one.
[[noreturn]] void noRecordZero(const std::string& path, const char* what) {
  throw Error(std::string("Cannot ") + what + " record 0 of " + path +
              ": no new record waits for its number (a new record takes its number with its first commit; use "
              "recNo() after that commit, or claimAppendedRecNo() before it)");
}
}  // namespace

void Table::Impl::waitRecordLock(uint32_t r) {
  const off_t at = lock::recordOffset(r);
  if (lock::tryLock(fd, at, true, path)) return;
  lock::waitLock(fd, at, true, timeoutMs, "record " + std::to_string(r) + " of " + path, path);
  // Its holder may have been killed while this waited, in the middle of an
  // action whose journal names the record (the record settled before the
  // wait, the journal still alive then): that action is finished through
  // this table, which holds the record now, before the record is read and
  // written here. A table with edits or a new record pending cannot be
  // written through; its write goes on as before.
  if (actionRoot.empty() || isDirty || deferred || pendingAppend) return;
  lock::Held held(fd, at);
  const bool tracked = locks.insert(r).second;
  try {
    settleJournalsOnHeldRecord(actionRoot, self, r);
  } catch (...) {
    if (tracked) locks.erase(r);
    throw;
  }
  if (tracked) locks.erase(r);  // the caller notes the lock its own way
  held.keep();
}

void Table::lockRecord(uint32_t r) {
  d->ensureOpen();
  // The new record of a shared append (number 0 until its commit) is
  // locked by the commit that takes its number.
  if (d->deferred && r == 0) return;
  if (r == 0) noRecordZero(d->path, "lock");
  if (!d->exclusive && !d->locks.count(r)) {
    XB_INVARIANT(d->headerDepth == 0, "lock order: no record lock is waited for under the header lock");
    settleJournalsOf(d->actionRoot, d->path);
    d->waitRecordLock(r);
  }
  d->locks.insert(r);
  if (r == d->autoLock) d->autoLock = 0;  // now held on purpose
  // Read again: another user may have changed the record before the lock
  // was had. The change counter cannot tell that it did not: a commit moves
  // the counter before it writes the record, so a record read between the
  // two writes is old under the counter as it now stands.
  if (r == d->recno && !d->atEof && !d->isDirty) {
    d->dropCache();
    d->readPlain(r, d->rec);
  }
}

void Table::unlockRecord(uint32_t r) {
  d->ensureOpen();
  if (r == 0 && !d->deferred) noRecordZero(d->path, "unlock");
  if (r == d->recno && d->isDirty) {
    const bool numbered = d->deferred && r == 0;
    commit();
    if (numbered) r = d->recno;  // the number the commit took
  }
  if (d->locks.erase(r) && !d->exclusive) lock::unlock(d->fd, lock::recordOffset(r));
  if (r == d->autoLock) d->autoLock = 0;
}

void Table::releaseRecord(uint32_t r) noexcept {
  if (d->fd < 0) return;
  if (r == d->recno && d->isDirty && !d->deferred) {
    d->rec = d->orig;
    d->isDirty = false;
    d->pendingMemo.clear();
  }
  if (d->locks.erase(r) && !d->exclusive) lock::unlock(d->fd, lock::recordOffset(r));
  if (r == d->autoLock) d->autoLock = 0;
}

void Table::unlockAll() {
  d->ensureOpen();
  if (d->isDirty) commit();
  if (!d->exclusive)
    for (uint32_t r : d->locks) lock::unlock(d->fd, lock::recordOffset(r));
  d->locks.clear();
  d->autoLock = 0;
}

bool Table::isLocked(uint32_t r) const { return d->locks.count(r) != 0; }

void Table::lockAppend() {
  d->ensureOpen();
  if (d->appendLocked) return;
  XB_INVARIANT(d->exclusive || d->headerDepth == 0, "lock order: the append lock comes before the header lock");
  if (!d->exclusive) lock::waitLock(d->fd, lock::kAppend, true, d->timeoutMs, "table " + d->path, d->path);
  d->appendLocked = true;
}

void Table::unlockAppend() {
  d->ensureOpen();
  if (!d->appendLocked) return;
  if (!d->exclusive) lock::unlock(d->fd, lock::kAppend);
  d->appendLocked = false;
}

void Table::lockHeader() {
  d->ensureOpen();
  if (d->headerDepth++ > 0) return;
  if (d->exclusive) return;
  struct Depth {  // a lockHeader that throws leaves no depth behind
    int& depth;
    bool done = false;
    ~Depth() {
      if (!done) depth = 0;
    }
  } depth{d->headerDepth};
  lock::waitLock(d->fd, lock::kHeader, true, d->timeoutMs, "the header of " + d->path, d->path);
  lock::Held held(d->fd, lock::kHeader);
  d->headerKnown = false;
  d->reloadHeader();
  if (d->logLive())
    d->log.keepIf(d->logGeneration());
  else
    d->log.forget();
  // A writer killed after its log entry reached the disk left the rest of
  // its change to whoever comes next (DESIGN.md, "Commits step by step").
  if (!d->readOnly && d->logLive() && d->log.replay(d->fd, d->logGeneration(), d->logEnd())) {
    d->dropCache();
    d->reloadHeader();
  }
  d->headerKnown = true;
  held.keep();
  depth.done = true;
}

void Table::unlockHeader() {
  if (d->fd < 0 || d->headerDepth == 0) return;
  if (--d->headerDepth > 0) return;
  d->headerKnown = false;
  if (!d->exclusive) lock::unlock(d->fd, lock::kHeader);
}

bool Table::lockRange(uint32_t from, uint32_t to, bool wait) {
  settleJournalsOf(d->actionRoot, d->path);
  d->ensureWritable();
  d->settle();
  if (d->exclusive) return true;
  if (wait && from == to) {
    if (!d->locks.count(from)) d->waitRecordLock(from);
    return true;
  }
  return lock::tryLockRange(d->fd, lock::recordOffset(from), static_cast<off_t>(to - from) + 1, d->path);
}

void Table::unlockRange(uint32_t from, uint32_t to) {
  if (d->fd < 0 || d->exclusive) return;
  // Records this object holds one by one stay locked.
  uint32_t at = from;
  for (auto it = d->locks.lower_bound(from); it != d->locks.end() && *it <= to; ++it) {
    if (*it > at) lock::unlockRange(d->fd, lock::recordOffset(at), static_cast<off_t>(*it - at));
    at = *it + 1;
  }
  if (at <= to) lock::unlockRange(d->fd, lock::recordOffset(at), static_cast<off_t>(to - at) + 1);
}

}  // namespace xbase
