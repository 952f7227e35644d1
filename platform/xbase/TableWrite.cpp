// The write path of a table: edits, commits, appends and batches, through the
// redo log or around it (DESIGN.md, "Commits step by step", "The redo log").
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "ActionJournals.h"
#include "Checkpoint.h"
#include "FileIo.h"
#include "Invariant.h"
#include "Lock.h"
#include "TableImpl.h"

namespace xbase {

namespace {

bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Bytes of `s` that fit `width` without splitting a two-byte character.
size_t fitWidth(std::string_view s, size_t width) {
  size_t i = 0;
  while (i < s.size()) {
    size_t w = (isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    if (i + w > width) break;
    i += w;
  }
  return i;
}

// L2: the entry's last piece is the table header, and the header's mark is
// the end of this very entry (at `at` in the log).
[[maybe_unused]] bool endsWithItsHeader(const LogEntry& entry, const unsigned char* head, uint32_t at) {
  const std::string& e = entry.bytes();
  if (e.size() < LogEntry::kPieceHead + kDbfHeadSize) return false;
  const size_t last = e.size() - LogEntry::kPieceHead - kDbfHeadSize;
  return static_cast<uint8_t>(e[last]) == LogEntry::kTable &&
         std::memcmp(e.data() + last + LogEntry::kPieceHead, head, kDbfHeadSize) == 0 &&
         dbfLogEnd(head) == at + e.size();
}

}  // namespace

void Table::Impl::writePlain(uint32_t r, const std::string& plain, bool last) {
  wroteAny = true;
  const size_t len = static_cast<size_t>(recLen());
  const char* stored = plain.data();
  if (cipher) {
    scratchWrite = plain;
    cipher->encrypt(r, scratchWrite.data() + 1, scratchWrite.size() - 1);
    stored = scratchWrite.data();
  }
  if (!last || !countLags || !writeMapped(r, stored)) {
    if (!cipher) scratchWrite = plain;
    if (last) scratchWrite.push_back('\x1A');
    writeFully(fd, scratchWrite.data(), scratchWrite.size(), offsetOf(r), "table " + path);
    stored = scratchWrite.data();
  }
  if (r > knownPhys) knownPhys = r;
  if (r >= cacheFirst && r < cacheFirst + cacheN)
    std::memcpy(cache.data() + static_cast<size_t>(r - cacheFirst) * len, stored, len);
}

bool Table::Impl::writeMapped(uint32_t r, const char* stored) {
  const size_t len = static_cast<size_t>(recLen());
  const uint64_t at = offsetOf(r), end = at + len + 1;
  if ((!tail || at < tailFrom || end > tailTo) && !mapTail(at, end)) return false;
  char* p = tail + (at - tailFrom);
  // The record's last byte, then its end mark, each after everything
  // before it: a writer killed on the way leaves the record without its
  // mark, and either cut short or whole up to its last byte (the opener
  // sets a cut one aside, DESIGN.md).
  std::memcpy(p, stored, len - 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  p[len - 1] = stored[len - 1];
  std::atomic_signal_fence(std::memory_order_seq_cst);
  p[len] = '\x1A';
  return true;
}

bool Table::Impl::mapTail(uint64_t at, uint64_t end) {
  unmapTail();
  if (tailRefused) return false;
  // Another PC's view of a mapping on a network share is not the file's.
  if (!HeadMap::localDisk(fd)) {
    tailRefused = true;
    return false;
  }
  constexpr uint64_t kSpan = 1u << 20;
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  const uint64_t from = at / page * page, to = (std::max(end, from + kSpan) + page - 1) / page * page;
  // The header already marks the count as lagging (it went with the first
  // append): zeros past the end mark are the opener's to drop. The span's
  // blocks are taken now, not at the first store into each page: a disk
  // that has no room left then fails this (the records go through plain
  // writes, which say the disk is full) instead of killing the program with
  // SIGBUS in the middle of a store.
  if (::posix_fallocate(fd, static_cast<off_t>(from), static_cast<off_t>(to - from)) != 0) {
    tailRefused = true;
    (void)!::ftruncate(fd, static_cast<off_t>(at + 1));
    return false;
  }
  void* m = ::mmap(nullptr, to - from, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(from));
  if (m == MAP_FAILED) {
    tailRefused = true;
    // The file ends after the end mark at `at` again. Unchecked: the
    // zeros after it are dropped by the next opener anyway.
    (void)!::ftruncate(fd, static_cast<off_t>(at + 1));
    return false;
  }
  tail = static_cast<char*>(m);
  tailFrom = from;
  tailTo = to;
  return true;
}

void Table::Impl::unmapTail() {
  if (!tail) return;
  ::munmap(tail, tailTo - tailFrom);
  tail = nullptr;
  tailFrom = tailTo = 0;
}

void Table::Impl::gather(uint32_t r, const std::string& plain) {
  const size_t len = static_cast<size_t>(recLen());
  if (bulkRecords == 0) bulkFirst = r;
  bulk.append(plain);
  if (cipher) cipher->encrypt(r, bulk.data() + bulk.size() - len + 1, len - 1);
  if (++bulkRecords >= bulkLimit) writeBulk();
}

void Table::Impl::writeBulk() {
  if (bulkRecords == 0) return;
  writeHeader();
  XB_INVARIANT(countWritten >= bulkFirst + bulkRecords - 1 && counterWritten == counter,
               "the count and the counter are written before the records");
  bulk.push_back('\x1A');
  try {
    writeFully(fd, bulk.data(), bulk.size(), offsetOf(bulkFirst), "table " + path);
  } catch (...) {
    bulk.pop_back();  // the batch stays gathered, as it was, for another try
    throw;
  }
  const uint32_t last = bulkFirst + bulkRecords - 1;
  if (last > knownPhys) knownPhys = last;
  bulk.clear();
  bulkRecords = 0;
  bulkFirst = 0;
  dropCache();
}

bool Table::Impl::headerWaits(bool appending) {
  if (!appending || !exclusive || level != CommitLevel::Normal) return false;
  if (countLags) return true;
  // The first: its header goes now, marked, before any record past it.
  setDbfCountLags(head, true);
  countLags = true;
  return false;
}

void Table::Impl::settleCount() {
  if (!countLags) return;
  if (tail) {
    unmapTail();
    // The file ends after the last record's end mark again, before the
    // header says the count is whole.
    if (::ftruncate(fd, static_cast<off_t>(offsetOf(knownPhys + 1) + 1)) != 0) writeFailed("table " + path, errno);
  }
  setDbfCountLags(head, false);
  writeHeader();
  countLags = false;
}

void Table::beginAppendBatch(uint32_t records) {
  d->ensureWritable();
  d->bulkLimit = std::max<uint32_t>(1, records);
}

void Table::endAppendBatch() {
  if (d->fd < 0) return;
  d->settle();
  d->writeBulk();
  d->bulkLimit = 0;
}

void Table::Impl::syncIfFull(bool memoChanged) {
  if (level != CommitLevel::Full) return;
  if (memoChanged && memo.isOpen()) memo.sync();
  flushFile(fd, path);
}

void Table::Impl::changeFailed(bool told, bool written, uint32_t oldCounter, uint32_t oldQuiet) {
  if (told) {
    try {
      listener->changeFailed();
    } catch (...) {
    }
  }
  if (!written) {
    counter = oldCounter;
    put32(head + kDbfQuietChangesAt, oldQuiet);
  }
}

bool Table::Impl::usesLog() {
  if (exclusive || readOnly || level != CommitLevel::Full) return false;
  logIndex.clear();
  if (!listener) return true;
  std::string file;
  if (!listener->logsWrites(file)) return false;
  logIndex = log.nameFor(file);
  return true;
}

void Table::Impl::prepareLog() {
  if (!logLive()) {
    setDbfLogLive(head, true);
    setLogMark(log.generation(), RedoLog::kFirst);
    writeHeader();
    log.syncFiles(fd, logIndex);
  } else if (logEnd() > redoLogLimit()) {
    // The header names the new generation on the disk before any entry
    // of it is written over the old ones: a replay after a power loss
    // goes by the header's generation.
    setLogMark(log.checkpoint(fd, logGeneration(), false, [this] { noteVoidedWrites(); }), RedoLog::kFirst);
    writeHeader();
    flushFile(fd, path);
  }
}

void Table::Impl::noteVoidedWrites() {
  noteCheckpointedWrites(path, [this] { return RedoLog::tagsIn(log.path(), logGeneration()); });
}

void Table::Impl::emptyLog(bool shrink) {
  if (!logLive()) return;
  log.checkpoint(fd, logGeneration(), shrink, [this] { noteVoidedWrites(); });
  setDbfLogLive(head, false);
  writeHeader();
}

void Table::Impl::writeLogged(uint32_t r, const std::string& plain, bool last, bool sync,
                              const std::vector<MemoPiece>* memoPieces) {
  entry.clear(logIndex);
  // A commit of an action names the action's write it makes (also one
  // flushed at once, a memo's): after a power loss the log says that it
  // reached the disk, and it is not made again over a later writer's.
  if (!FlushLater::tag().empty()) entry.addTag(FlushLater::tag());
  // The memo's blocks first: the record points into them.
  if (memoPieces)
    for (const MemoPiece& p : *memoPieces) entry.add(LogEntry::kMemo, p.first, p.second.data(), p.second.size());
  const size_t len = static_cast<size_t>(recLen());
  scratchWrite = plain;
  if (cipher) cipher->encrypt(r, scratchWrite.data() + 1, scratchWrite.size() - 1);
  if (last) scratchWrite.push_back('\x1A');
  entry.add(LogEntry::kTable, offsetOf(r), scratchWrite.data(), scratchWrite.size());
  if (listener) listener->collectWrites(entry);
  // The header last, saying where the next entry goes: it moves past
  // this entry only once the rest of it is written.
  const uint32_t at = logEnd();
  XB_INVARIANT(logLive() && at >= RedoLog::kFirst, "L4 (the log is live before its first entry)");
  setLogMark(logGeneration(), at + static_cast<uint32_t>(entry.size() + LogEntry::kPieceHead + kDbfHeadSize));
  stampHeader(head, count, counter);
  entry.add(LogEntry::kTable, 0, reinterpret_cast<const char*>(head), kDbfHeadSize);
  XB_INVARIANT(endsWithItsHeader(entry, head, at), "L2 (the header is the entry's last piece and marks its end)");
  log.write(entry, fd, logGeneration(), at, sync);
  if (r > knownPhys) knownPhys = r;
  if (r >= cacheFirst && r < cacheFirst + cacheN)
    std::memcpy(cache.data() + static_cast<size_t>(r - cacheFirst) * len, scratchWrite.data(), len);
}

bool Table::Impl::recoverLogAtOpen(const std::function<bool()>& alone) {
  // `head` was read under the open gate just now.
  unsigned char h[kDbfHeadSize];
  std::memcpy(h, head, kDbfHeadSize);
  if (!dbfLogLive(h) || !alone()) return false;
  const uint32_t gen = dbfLogGeneration(h);
  log.forget();
  // The actions' writes whose entries came back are on the disk once the
  // log is emptied: their finishers are told so first.
  const std::vector<std::string> tags = RedoLog::tagsIn(log.path(), gen);
  noteLoggedWrites(path, tags);
  log.replay(fd, gen, RedoLog::kFirst);
  // A writer killed in this boot left its entries unflushed: they are on
  // the disk once the checkpoint flushed the files, and are noted then for
  // the journals still there, as a checkpoint of a live log notes them.
  log.checkpoint(fd, gen, true, [&] { noteCheckpointedWrites(path, [&] { return tags; }); });
  if (readFully(fd, h, kDbfHeadSize, 0) != static_cast<size_t>(kDbfHeadSize)) return true;
  setDbfLogLive(h, false);
  writeFully(fd, h + kDbfLogStateAt, 1, kDbfLogStateAt, "table " + path);
  return true;
}

uint32_t Table::claimAppendedRecNo() {
  d->ensureOpen();
  if (d->deferred) appendShared();
  return d->recno;
}

void Table::appendBlank() {
  d->ensureWritable();
  if (!d->exclusive) settleJournalsOf(d->actionRoot, d->path);
  d->settle();
  if (d->autoLock && !d->exclusive) {
    lock::unlock(d->fd, lock::recordOffset(d->autoLock));
    d->locks.erase(d->autoLock);
  }
  d->autoLock = 0;
  d->rec = d->blank;
  d->orig = d->blank;
  d->atEof = d->atBof = false;
  d->isDirty = true;
  d->pendingMemo.clear();
  if (d->exclusive) {
    // Nobody else sees the table: the record is written by its commit,
    // with its index entries, in one go.
    uint32_t n = d->count + 1;
    if (n == 0) throw Error("Table " + d->path + " is full");
    d->pendingAppend = n;
    d->count = n;
    d->recno = n;
    return;
  }
  // Shared: the record is written whole by its first commit, which takes
  // its number, its lock and its index entries in one bracket (other
  // processes never see it blank, and a writer killed before it leaves
  // nothing). Whoever asks for the number first has it taken at once.
  d->recno = 0;
  d->deferred = true;
}

// The blank record of a shared appendBlank written in a bracket of its own
// (its number was asked for before its commit). Edits made since stay
// pending for the commit.
void Table::appendShared() {
  HeaderLock header(*this);  // a time-out here leaves the append pending
  d->deferred = false;
  uint32_t n = 0;
  bool told = false, written = false;
  const uint32_t oldCount = d->count, oldCounter = d->counter;
  try {
    const bool logged = d->usesLog();
    if (logged)
      d->prepareLog();
    else
      d->emptyLog();
    n = d->takeNumber();
    if (d->listener) {
      told = true;
      d->listener->recordAppended(n, d->blank);
      if (!logged) d->listener->prepareWrite(CommitLevel::Normal);
    }
    // The header first: a crash before the record leaves a count one
    // ahead of the records, which every reader bounds and the next append
    // fills; never a record past the count.
    written = true;
    d->counter += 1;
    if (logged) {
      // Into the log unflushed: the commit that fills the slot flushes it.
      d->writeLogged(n, d->blank, true, false, nullptr);
    } else {
      XB_INVARIANT(!d->logLive(), "L1 (nothing is written around a live log)");
      d->writeHeader();
      XB_INVARIANT(d->countWritten >= n && d->counterWritten == d->counter,
                   "the count and the counter are written before the record");
      d->writePlain(n, d->blank, true);
    }
    d->noteOwnEnd();
    // No write-through here: the blank slot holds nothing yet, and the
    // commit that fills it writes everything through.
    if (d->listener) d->listener->flushed(CommitLevel::Normal);
    d->orig = d->blank;
    d->isDirty = d->rec != d->blank || !d->pendingMemo.empty();
  } catch (...) {
    d->ownEndCounter = 0;  // what a failed write left is looked at again
    d->changeFailed(told, written, oldCounter, d->quietChanges());
    if (!written) d->appendNotMade(oldCount, n);
    throw;
  }
}

void Table::replaceRaw(int i, std::string_view bytes) {
  d->ensureWritable();
  const Field& f = d->field(i);
  d->requireLocked();
  d->beginEdit();
  std::string v(bytes.substr(0, static_cast<size_t>(f.width)));
  v.resize(static_cast<size_t>(f.width), ' ');
  if (f.type == 'M') d->pendingMemo.erase(i);
  std::memcpy(d->rec.data() + 1 + f.offset, v.data(), v.size());
  d->isDirty = true;
}

void Table::replace(int i, std::string_view value) {
  d->ensureWritable();
  const Field& f = d->field(i);
  d->requireLocked();
  d->beginEdit();
  if (f.type == 'M') {
    d->pendingMemo[i] = std::string(value);
    d->isDirty = true;
    return;
  }
  encodeField(f, value, d->rec.data() + 1 + f.offset, d->path);
  d->isDirty = true;
}

void Table::replace(std::string_view name, std::string_view value) { replace(d->fieldByName(name), value); }

void Table::replace(int i, double value) {
  d->ensureWritable();
  const Field& f = d->field(i);
  d->requireLocked();
  d->beginEdit();
  encodeNumber(f, value, d->rec.data() + 1 + f.offset, d->path);
  d->isDirty = true;
}

void Table::replace(std::string_view name, double value) { replace(d->fieldByName(name), value); }

void Table::deleteRecord() {
  d->ensureWritable();
  d->requireLocked();
  d->beginEdit();
  if (d->rec[0] != '*') {
    d->rec[0] = '*';
    d->isDirty = true;
  }
}

void Table::recall() {
  d->ensureWritable();
  d->requireLocked();
  d->beginEdit();
  if (d->rec[0] != ' ') {
    d->rec[0] = ' ';
    d->isDirty = true;
  }
}

bool Table::deleted() const { return !d->atEof && d->rec[0] == '*'; }

bool Table::unwritten() const {
  if (d->atEof) return false;
  if (d->rec[0] != ' ' && d->rec[0] != '*') return true;
  return !d->wholeOnDisk(d->offsetOf(d->recno), d->rec.size());
}

void Table::blankRecord() {
  d->ensureWritable();
  d->requireLocked();
  d->beginEdit();
  d->rec = d->blank;
  d->pendingMemo.clear();
  d->isDirty = true;
}

bool Table::dirty() const { return d->isDirty; }

void Table::commit() {
  d->ensureOpen();
  if (!d->isDirty) return;
  d->ensureWritable();
  d->requireLocked();
  HeaderLock header(*this);
  const bool deferred = d->deferred;
  const bool appending = deferred || (d->pendingAppend != 0 && d->recno == d->pendingAppend);
  const bool endWasOwn = d->endIsOwn();
  const uint32_t oldCounter = d->counter, oldQuiet = d->quietChanges(), oldCount = d->count;
  uint32_t taken = 0;
  bool told = false, written = false;
  const bool memoChanged = !d->pendingMemo.empty();
  bool pointerMoved = false;  // a memo field points elsewhere (or at no memo) now
  std::vector<Impl::MemoPiece>& memoPieces = d->memoPieces;
  std::string recBefore;
  std::map<int, std::string> memoBefore;
  try {
    const bool logged = d->usesLog();
    if (logged)
      d->prepareLog();
    else
      d->emptyLog();
    // A shared append takes its number here, in the bracket that writes it.
    if (deferred) {
      d->deferred = false;
      taken = d->takeNumber();
    }
    // Through the log the memo's blocks ride in the commit's entry (one
    // flush for both); around it they go to the memo file now (M1).
    memoPieces.clear();
    if (memoChanged) {
      recBefore = d->rec;
      memoBefore = d->pendingMemo;
      d->memo.beginPlacing();
    }
    for (auto& [i, text] : d->pendingMemo) {
      const Field& f = d->field(i);
      const std::string_view was = std::string_view(d->orig).substr(static_cast<size_t>(1 + f.offset), 10);
      std::string ptr = logged ? d->memo.place(was, text,
                                               [&](uint64_t at, const char* bytes, size_t n) {
                                                 memoPieces.emplace_back(at, std::string(bytes, n));
                                               })
                               : d->memo.write(was, text);
      if (ptr != was) pointerMoved = true;
      std::memcpy(d->rec.data() + 1 + f.offset, ptr.data(), 10);
    }
    d->pendingMemo.clear();
    // The index works the change out (and makes it safe with its journal)
    // before the table writes a byte: a failure there leaves the table as
    // it was.
    // A change that moves no key of the listener is not told to it; the
    // header counts it apart, so the listener's files stay right untouched.
    const bool quiet = d->listener && !appending && !d->listener->keysMoved(d->orig, d->rec);
    if (d->listener && !quiet) {
      told = true;
      if (appending) {
        d->listener->recordWritten(d->recno, d->blank, d->rec);
      } else {
        d->listener->recordChanged(d->recno, d->orig, d->rec);
      }
      if (!logged) d->listener->prepareWrite(d->level);
    }
    // The header (count and change counter) goes to the file before the
    // record: a crash between the two leaves a changed counter (an index
    // never trusts a record that changed behind it) and a count no reader
    // trusts past the records.
    written = true;
    d->counter += appending ? 2 : 1;  // the append and its first commit
    if (quiet) put32(d->head + kDbfQuietChangesAt, oldQuiet + 1);
    if (logged) {
      // Under an action's journal the log's flush waits for the checkpoint,
      // but not a commit that moves a memo's pointer: the record and the
      // memo's new blocks lie in two files, and the kernel may write the
      // record's page back before the blocks, or the pointer torn between
      // two sectors, so that after a power cut the record points at blocks
      // that neither the memo file nor the log holds: a text no journal can
      // tell from another writer's. Flushed, the log gives both back whole.
      const bool later = FlushLater::active() && !pointerMoved;
      d->writeLogged(d->recno, d->rec, appending, !later, memoPieces.empty() ? nullptr : &memoPieces);
      if (later) oweFlush(d->log.path());
    } else if (d->gathers(appending)) {
      d->gather(d->recno, d->rec);
    } else {
      XB_INVARIANT(!d->logLive(), "L1 (nothing is written around a live log)");
      d->writeBulk();
      if (!d->headerWaits(appending)) d->writeHeader();
      XB_INVARIANT(d->countLags || (d->countWritten >= d->recno && d->counterWritten == d->counter),
                   "the count and the counter are written before the record");
      d->writePlain(d->recno, d->rec, appending);
    }
    if (appending) d->pendingAppend = 0;
    // A shared append, or a change with the file still ending where this
    // object left it: the file ends right after the records counted.
    if (!d->exclusive && (appending || endWasOwn)) d->noteOwnEnd();
    if (!logged) d->syncIfFull(memoChanged);
    if (d->listener) d->listener->flushed(d->level);
  } catch (...) {
    d->ownEndCounter = 0;  // what a failed write left is looked at again
    d->changeFailed(told, written, oldCounter, oldQuiet);
    if (deferred && !written) d->appendNotMade(oldCount, taken);
    // Memo blocks that rode in an entry that failed were never written:
    // the edits wait for the next commit as they were.
    if (!memoPieces.empty()) {
      d->rec = recBefore;
      d->pendingMemo = memoBefore;
    }
    throw;
  }
  d->orig = d->rec;
  d->isDirty = false;
}

bool Table::appendPending() const { return d->deferred; }

void Table::dropPendingAppend() {
  if (!d->deferred) return;
  d->deferred = false;
  d->setEof();
}

// ---- field encoding (shared by replace and batch edits) ----------------------

namespace {

// A value the field cannot hold, named by its table and field.
Error valueError(const std::string& what, const Field& f, const std::string& table) {
  return Error(what, ErrorKind::FieldValue, table, f.name);
}

}  // namespace

void encodeNumber(const Field& f, double value, char* dst, const std::string& table) {
  if (f.type != 'N' && f.type != 'F')
    throw Error("Data type mismatch: field " + f.name + " of " + table + " is not numeric");
  if (!std::isfinite(value)) throw valueError("Numeric overflow in field " + f.name + " of " + table, f, table);
  if (f.decimals == 0 && std::fabs(value) < 1e15 && value == std::floor(value)) {
    // Whole numbers (every table of the system): no floating-point formatting.
    long long v = static_cast<long long>(value);
    char digits[24];
    int n = 0;
    unsigned long long u = v < 0 ? static_cast<unsigned long long>(-v) : static_cast<unsigned long long>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (v < 0) digits[n++] = '-';
    if (n > f.width) throw valueError("Numeric overflow in field " + f.name + " of " + table, f, table);
    std::memset(dst, ' ', static_cast<size_t>(f.width - n));
    for (int k = 0; k < n; ++k) dst[f.width - 1 - k] = digits[k];
    return;
  }
  // Half away from zero on the decimal digits (12.675 -> 12.68), which the
  // binary value alone would round down.
  double scale = std::pow(10.0, f.decimals);
  double x = value * scale;
  x = std::round(x + std::copysign(std::fabs(x) * 1e-12, x)) / scale;
  if (x == 0) x = 0;  // no "-0"
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%*.*f", f.width, f.decimals, x);
  if (n < 0 || n > f.width) throw valueError("Numeric overflow in field " + f.name + " of " + table, f, table);
  std::memcpy(dst, buf, static_cast<size_t>(n));
  std::memset(dst + n, ' ', static_cast<size_t>(f.width - n));
}

void encodeField(const Field& f, std::string_view value, char* dst, const std::string& table) {
  switch (f.type) {
    case 'M':
      throw Error("Field " + f.name + " of " + table + " is a memo field");
    case 'N':
    case 'F': {
      std::string t = trimmedField(value);
      if (t.empty()) {
        std::memset(dst, ' ', static_cast<size_t>(f.width));
        return;
      }
      char* end = nullptr;
      double v = std::strtod(t.c_str(), &end);
      if (end == t.c_str() || *end != '\0')
        throw valueError("Data type mismatch: [" + t + "] for field " + f.name + " of " + table, f, table);
      encodeNumber(f, v, dst, table);
      return;
    }
    default: {
      const size_t n = fitWidth(value, static_cast<size_t>(f.width));
      std::memcpy(dst, value.data(), n);
      std::memset(dst + n, ' ', static_cast<size_t>(f.width) - n);
      return;
    }
  }
}

// ---- batch writes (RecordBatch) -----------------------------------------------

bool Table::batchable() {
  d->ensureWritable();
  if (d->exclusive) return false;
  std::string file;
  return !d->listener || d->listener->logsWrites(file);
}

void Table::writeRange(uint32_t from, uint32_t to, const std::string& before, const std::string& after,
                       const std::vector<uint32_t>& changed, CommitLevel level) {
  d->ensureWritable();
  if (changed.empty()) return;
  const size_t len = static_cast<size_t>(d->recLen());
  auto at = [&](const std::string& range, uint32_t r) { return range.data() + static_cast<size_t>(r - from) * len; };
  HeaderLock header(*this);
  const uint32_t oldCounter = d->counter, oldQuiet = d->quietChanges();
  bool told = false, written = false;
  try {
    std::string file;
    d->logIndex.clear();
    if (d->listener && d->listener->logsWrites(file)) d->logIndex = d->log.nameFor(file);
    d->prepareLog();
    // The index works the changes out before a byte is written; changes
    // that move no key are counted apart, as a commit counts them.
    uint32_t quiet = 0;
    for (uint32_t r : changed) {
      const std::string_view was(at(before, r), len), now(at(after, r), len);
      if (d->listener && !d->listener->keysMoved(was, now)) {
        ++quiet;
        continue;
      }
      if (d->listener) {
        told = true;
        d->listener->recordChanged(r, was, now);
      }
    }
    written = true;
    d->counter += static_cast<uint32_t>(changed.size());
    if (quiet) put32(d->head + kDbfQuietChangesAt, oldQuiet + quiet);
    // The entry holds the bytes of each record that changed; the records
    // themselves go into the table in runs (one write per run).
    LogEntry& e = d->entry;
    e.clear(d->logIndex);
    std::string& was = d->scratch;
    std::string& now = d->scratchWrite;
    if (d->cipher) {
      for (uint32_t r : changed) {
        was.assign(at(before, r), len);
        now.assign(at(after, r), len);
        d->cipher->encrypt(r, was.data() + 1, len - 1);
        d->cipher->encrypt(r, now.data() + 1, len - 1);
        e.addChanged(LogEntry::kTable, d->offsetOf(r), was.data(), now.data(), len);
      }
    } else {
      // A record alone: the stretches of it that changed; records next to
      // each other: one piece with the bytes where any of them changed.
      for (size_t i = 0; i < changed.size();) {
        size_t j = i + 1, lo = len, hi = 0, a = 0, b = 0;
        while (j < changed.size() && changed[j] == changed[j - 1] + 1) ++j;
        if (j - i == 1) {
          e.addDiffs(LogEntry::kTable, d->offsetOf(changed[i]), at(before, changed[i]), at(after, changed[i]), len);
          i = j;
          continue;
        }
        for (size_t k = i; k < j; ++k)
          if (changedSpan(at(before, changed[k]), at(after, changed[k]), len, a, b)) {
            lo = std::min(lo, a);
            hi = std::max(hi, b);
          }
        if (lo < hi)
          e.addRun(d->offsetOf(changed[i]) + lo, static_cast<uint32_t>(len), static_cast<uint32_t>(hi - lo),
                   static_cast<uint32_t>(j - i), at(after, changed[i]) + lo);
        i = j;
      }
    }
    const size_t own = e.size();
    if (d->listener) d->listener->collectWrites(e);
    const uint32_t mark = d->logEnd();
    d->setLogMark(d->logGeneration(), mark + static_cast<uint32_t>(e.size() + LogEntry::kPieceHead + kDbfHeadSize));
    stampHeader(d->head, d->count, d->counter);
    e.add(LogEntry::kTable, 0, reinterpret_cast<const char*>(d->head), kDbfHeadSize);
    XB_INVARIANT(d->logLive() && endsWithItsHeader(e, d->head, mark),
                 "L2, L4 (the header of a live log is the entry's last piece and marks its end)");
    // Records a few apart go in one run with the (unchanged, locked)
    // records between them.
    const uint32_t gap = std::max<uint32_t>(1, static_cast<uint32_t>(8192 / len));
    auto writeRuns = [&] {
      d->wroteAny = true;
      for (size_t i = 0; i < changed.size();) {
        size_t j = i + 1;
        while (j < changed.size() && changed[j] - changed[j - 1] <= gap) ++j;
        const uint32_t a = changed[i], b = changed[j - 1];
        const size_t n = static_cast<size_t>(b - a + 1) * len;
        const char* bytes = at(after, a);
        if (d->cipher) {
          now.assign(bytes, n);
          for (uint32_t r = a; r <= b; ++r)
            d->cipher->encrypt(r, now.data() + static_cast<size_t>(r - a) * len + 1, len - 1);
          bytes = now.data();
        }
        writeFully(d->fd, bytes, n, d->offsetOf(a), "table " + d->path);
        i = j;
      }
    };
    d->log.write(e, d->fd, d->logGeneration(), mark, level == CommitLevel::Full, writeRuns, own);
    d->dropCache();
    if (d->recno >= from && d->recno <= to && !d->atEof && !d->isDirty) {
      d->rec.assign(at(after, d->recno), len);
      d->orig = d->rec;
    }
    if (d->listener) d->listener->flushed(level);
  } catch (...) {
    d->changeFailed(told, written, oldCounter, oldQuiet);
    throw;
  }
}

}  // namespace xbase
