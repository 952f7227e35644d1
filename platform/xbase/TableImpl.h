#pragma once
// The state behind a Table, internal to the engine. Its members are
// declared here together, by mechanism (DESIGN.md names each one); the
// code of each part lives in its own source:
//
//   the file and its header ............ Table.cpp       open, create, close, zap, pack, mend
//   the read path ...................... TableRead.cpp   navigation, read-ahead in both orders,
//                                                         the hidden-record set, filters
//   the write path and the redo log .... TableWrite.cpp  edits, commits, appends, batches
//   locks .............................. TableLocks.cpp  record, append and header locks,
//                                                         a new record's number
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BatchRead.h"
#include "DbfCipher.h"
#include "DbfHeader.h"
#include "HeadMap.h"
#include "MemoFile.h"
#include "RedoLog.h"
#include "Table.h"

namespace xbase {

// Text with the blanks (and NULs) at both ends taken off.
inline std::string trimmedField(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\0')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\0')) --b;
  return std::string(s.substr(a, b - a));
}

// A new table or memo file before it gets its name: `.xbtmpXXXXXX` in the
// table's folder (DESIGN.md, "Creating a table").
inline constexpr char kCreationTempPrefix[] = ".xbtmp";
// Removes the temporary files of creators that died in `folder`: files
// named so that hold bytes and whose creator's lock (kCreating) is free. A
// live creator (this PC or another) holds its lock, and an empty file may
// be one that is not locked yet: both stay.
void clearCreationLeftovers(const std::string& folder);

struct Table::Impl {
  Table* self = nullptr;

  // ---- the file and its header (Table.cpp; DESIGN.md "The table header") ----
  int fd = -1;
  std::string path, memoPath;
  // The data root whose action journals a write settles first (empty: the
  // table lies in none); found at the open (ActionJournals.h).
  std::string actionRoot;
  bool exclusive = false, readOnly = false;
  DbfLayout layout;
  // The field numbers by name in capitals (the first field of a name, as
  // RecordView::find answers), made with the layout: a save looks fields
  // up by name some hundred times, in tables of a hundred fields.
  std::unordered_map<std::string, int> fieldNumbers;
  void numberFields();
  int findField(std::string_view name) const;
  unsigned char head[kDbfHeadSize] = {};
  uint32_t count = 0;    // records known to exist (header count, bounded by the file)
  uint32_t counter = 0;  // change counter
  // The count and counter of the header this object wrote last (checked
  // before a record is written: Invariant.h).
  uint32_t countWritten = 0, counterWritten = 0;
  uint32_t seenCounter = 0;
  uint32_t knownPhys = 0;    // complete records the file was last seen to hold
  bool headerKnown = false;  // the header lock is held and the header read
  HeadMap headMap;           // the header page, for shared tables
  bool wroteAny = false;     // this object wrote to the table since it was opened
  MemoFile memo;
  std::unique_ptr<RecordCipher> cipher;
  CommitLevel level = CommitLevel::Full;
  int timeoutMs = 60000;
  ChangeListener* listener = nullptr;
  std::vector<Repair> repairs;

  int recLen() const { return layout.recordLength; }
  uint64_t offsetOf(uint32_t r) const {
    return static_cast<uint64_t>(layout.headerLength) + static_cast<uint64_t>(r - 1) * recLen();
  }
  void ensureOpen() const {
    if (fd < 0) throw Error(kErrClosed);
  }
  void ensureWritable() const {
    ensureOpen();
    if (readOnly) throw Error("Table " + path + " is opened read-only");
  }
  uint64_t fileSize() const;
  uint32_t physicalCount() const {
    const uint64_t size = fileSize();
    return physicalCount(dbfCountLags(head) ? dataEnd(size) : size);
  }
  // Past a lagging count the file may end in zeros: the rest of the span
  // an exclusive writer mapped for its appends (DESIGN.md, "Appends of an
  // exclusive table"). The size up to the last byte that is not zero, for a
  // file of `size` bytes that ends in zeros; `size` for any other.
  uint64_t dataEnd(uint64_t size) const;
  uint32_t physicalCount(uint64_t size) const {
    if (size <= static_cast<uint64_t>(layout.headerLength)) return 0;
    uint64_t n = (size - layout.headerLength) / static_cast<uint64_t>(recLen());
    return n > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<uint32_t>(n);
  }
  // Re-reads count and change counter from the file (shared tables): from
  // the mapped header page, with no system call while the count stays
  // within the records the file was last seen to hold. Under the header
  // lock nobody else changes them: what this object holds is current.
  void reloadHeader();
  void writeHeader();
  void report(const std::string& what, const std::string& keptIn = {});
  // Brings the header's record count in line with the records in the file
  // (by an exclusive open, and by an append under the header lock): complete
  // records past the count are kept, a record cut short is moved into a side
  // file, and every such repair is reported. `headerCount` is the count the
  // header holds.
  void mend(uint32_t headerCount);
  // The last record up to `phys` past the `counted` ones before which every
  // record was written whole on the disk: its mark byte a mark, no sector
  // of it zeros.
  uint32_t writtenThrough(uint32_t counted, uint32_t phys) const;
  // Whether every sector of the file that holds a part of the `len` bytes
  // from `at` holds something besides zeros (was ever written).
  bool wholeOnDisk(uint64_t at, size_t len) const;
  void closeFiles();
  const Field& field(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= layout.fields.size())
      throw Error("Field number " + std::to_string(i) + " does not exist in " + path);
    return layout.fields[static_cast<size_t>(i)];
  }
  int fieldByName(std::string_view name) const;

  // ---- the current record -----------------------------------------------------
  uint32_t recno = 0;
  bool atEof = true, atBof = true;
  std::string rec, orig, blank, scratch, scratchWrite;
  bool isDirty = false;
  std::map<int, std::string> pendingMemo;
  // An exclusive table writes an appended record with its first commit:
  // its number until then (0: none).
  uint32_t pendingAppend = 0;
  // Bulk appends (beginAppendBatch): committed appends not yet in the file,
  // as stored, from record bulkFirst on; bulkLimit 0: no batch.
  std::string bulk;
  uint32_t bulkFirst = 0, bulkRecords = 0, bulkLimit = 0;
  bool gathers(bool appending) const { return bulkLimit && appending && exclusive && level == CommitLevel::Normal; }
  // Single appends of an exclusive table at the normal level write their
  // record alone: the header, marked "count lags" (kDbfCountLags), is
  // written with the first of them and again, unmarked, by settleCount()
  // when the table is let go or changes level (DESIGN.md, "Appends of an
  // exclusive table"). True: this append's header may wait.
  bool countLags = false;
  // Those records (and the end mark after each) are stored through a
  // mapping of the file's end, [tailFrom, tailTo) of the file, which the
  // file is grown to: no system call per append. settleCount() unmaps it
  // and cuts the file after the last record's end mark.
  char* tail = nullptr;
  uint64_t tailFrom = 0, tailTo = 0;
  bool tailRefused = false;  // the file cannot be mapped: appends are written
  bool writeMapped(uint32_t r, const char* stored);
  bool mapTail(uint64_t at, uint64_t end);
  void unmapTail();
  bool headerWaits(bool appending);
  void settleCount();
  void gather(uint32_t r, const std::string& plain);
  // Writes the gathered appends: the header first (a count ahead of the
  // records shows nothing), then the records and the end mark.
  void writeBulk();
  // A shared appendBlank whose number is not taken yet: recno is 0 and rec
  // the record being made; the commit takes the number (see appendBlank).
  bool deferred = false;

  RecordView viewOf(const std::string& bytes, uint32_t r) const {
    RecordView v;
    v.fields = &layout.fields;
    v.data = bytes.data();
    v.recno = r;
    return v;
  }
  // Before the first edit of a clean record: what it was, for the index
  // and the memo pointers (only edits need it, so a walk copies nothing).
  void beginEdit() {
    if (!isDirty) orig = rec;
  }
  void setEof() {
    recno = count + 1;
    rec = blank;
    orig = blank;
    atEof = true;
    isDirty = false;
    pendingMemo.clear();
  }
  void land(uint32_t r) {
    recno = r;
    atEof = false;
    isDirty = false;
    pendingMemo.clear();
  }
  // Writes pending edits before the table moves off the record.
  void settle() {
    if (isDirty) self->commit();
  }

  // ---- locks (TableLocks.cpp; DESIGN.md "Locks") --------------------------------
  // Takes the lock of record `r` (not held by this object), waiting for
  // it; one that had to wait first has a journal of the record's dead
  // holder finished through this table (DESIGN.md, "Action journals").
  void waitRecordLock(uint32_t r);
  std::set<uint32_t> locks;
  uint32_t autoLock = 0;  // a new record's lock, taken with its number
  bool appendLocked = false;
  int headerDepth = 0;

  // Under the header lock: the number of a new record of a shared table
  // (after the records the file holds, whatever the header says), locked
  // for this object and made current; the count includes it.
  uint32_t takeNumber();
  // The count and change counter of the header this object wrote last
  // while the file ended right after the records it counted (an append of
  // a shared table, or a later commit of its own; 0: none since the open).
  // Found again under the header lock they say that nobody wrote since:
  // every writer moves the counter before or with its record, so the file
  // still ends there and takeNumber needs no look at its end.
  uint32_t ownEndCount = 0, ownEndCounter = 0;
  bool endIsOwn() const {
    return ownEndCounter != 0 && le32(head + kDbfCountAt) == ownEndCount && counter == ownEndCounter;
  }
  void noteOwnEnd() {
    ownEndCount = count;
    ownEndCounter = counter;
  }
  // A shared append whose bracket threw before it wrote a byte: the count
  // goes back, the number takeNumber() gave (0: none) and its lock go, and
  // the append is still to be made.
  void appendNotMade(uint32_t oldCount, uint32_t n);
  void requireLocked() const {
    if (deferred) return;  // locked by the commit that takes its number
    if (atEof || recno == 0) throw Error("No current record in " + path);
    if (!exclusive && !locks.count(recno))
      throw Error("Record " + std::to_string(recno) + " of " + path + " is not locked");
  }

  // ---- the read path (TableRead.cpp; DESIGN.md "Reading") -----------------------
  std::shared_ptr<RecordOrder> order;
  std::shared_ptr<RecordOrder> physical;
  std::function<bool(const RecordView&)> filter;
  std::shared_ptr<const Expression> condition;  // what `filter` was made from, if a condition
  uint32_t filterSerial = 0;
  bool showDeleted = false;

  // Read-ahead of stored (enciphered) bytes: records cacheFirst..+cacheN-1.
  std::string cache;
  uint32_t cacheFirst = 0, cacheN = 0;  // cacheN == 0: empty
  uint32_t cacheRun = 0;                // read-ahead blocks read in a row in one direction
  uint32_t justRead = 0;                // record read alone by readRecord, not yet looked at again
  std::string scanBuf;                  // pieces of scanRecords

  // A walk in an index order under a filter that passes few records would
  // read one record for every key. Once a walk has passed over kSetAfter
  // records, the table is read through once in large pieces instead and
  // every record the filter turns away is marked, so the rest of the walk
  // reads only the records it shows. A new walk, a change of the filter or
  // the deleted-record rule, and any change of the table (its change
  // counter) drop the marks.
  static constexpr uint32_t kSetAfter = 1000;
  struct HiddenSet {
    bool built = false;
    uint32_t counter = 0, count = 0;
    std::vector<uint8_t> hidden;  // per record number; kept allocated for the next walk
  } vis;
  uint32_t passedOver = 0;  // records the current walk passed over

  // Reading ahead in an index order: the records of the next keys, taken
  // from the order in a batch, are read in ascending record order (records
  // next to each other in one piece, the pieces in few system calls) and
  // handed out as the walk comes to them. The walk itself still takes every
  // step through the order and judges every record, so this changes only
  // where the bytes come from. The first record of a walk is read alone (a
  // seek or a goBottom often wants only that one); batches grow from 8 to
  // 64 records while the walk goes on. The batch is held while the change
  // counter stays (a commit of this object moves it, another process's is
  // seen at the next batch, as with the read-ahead in record order) and is
  // dropped with the read-ahead.
  static constexpr uint32_t kAheadMax = 64;
  struct Ahead {
    std::vector<uint32_t> recs;  // ascending
    std::string bytes;           // stored bytes, recs.size() records
    uint32_t counter = 0;
  } ahead;
  uint32_t aheadRun = 0;  // steps of the current walk that needed a read
  bool aheadForward = true;
  std::vector<uint32_t> aheadIds;
  std::vector<ReadPiece> aheadPieces;

  void dropCache() {
    cacheFirst = cacheN = 0;
    justRead = 0;
    ahead.recs.clear();
  }
  // Stored bytes of record r, in the read-ahead (valid until the next
  // read); nullptr when r does not exist.
  const char* peekStored(uint32_t r);
  bool readStored(uint32_t r, std::string& out) {
    const char* p = peekStored(r);
    if (!p) return false;
    out.assign(p, static_cast<size_t>(recLen()));
    return true;
  }
  bool readPlain(uint32_t r, std::string& out) {
    if (!readStored(r, out)) return false;
    if (cipher) cipher->decrypt(r, out.data() + 1, out.size() - 1);
    return true;
  }
  // Plain bytes of record r without a copy where the table is not
  // enciphered (valid until the next read); nullptr when r does not exist.
  const char* peekPlain(uint32_t r);
  bool visibleAt(const char* bytes, uint32_t r) const {
    if (!showDeleted && bytes[0] == '*') return false;
    if (filter) {
      RecordView v;
      v.fields = &layout.fields;
      v.data = bytes;
      v.recno = r;
      if (!filter(v)) return false;
    }
    return true;
  }
  void dropSet() { vis.built = false; }
  void newWalk() {
    passedOver = 0;
    aheadRun = 0;
    dropSet();
  }
  void buildSet();
  const char* fromAhead(uint32_t r) const {
    if (ahead.recs.empty() || ahead.counter != counter) return nullptr;
    auto it = std::lower_bound(ahead.recs.begin(), ahead.recs.end(), r);
    if (it == ahead.recs.end() || *it != r) return nullptr;
    return ahead.bytes.data() + static_cast<size_t>(it - ahead.recs.begin()) * static_cast<size_t>(recLen());
  }
  bool hiddenByMarks(uint32_t r) const {
    return vis.built && vis.counter == counter && r <= vis.count && vis.hidden[r];
  }
  void prefetch(RecordOrder* o, uint32_t r, bool forward);
  // A new walk keeps what was read ahead while the change counter says
  // nothing changed: an exclusive table changes only through this object,
  // and a shared one on a disk of this machine shows every commit's
  // counter in its mapped header before the record is written. On a
  // network share the read-ahead is dropped: a read there is what sees
  // another PC's writes.
  void freshWalk();
  // Walks from r in one direction until a visible record; false when none.
  // The record is copied once, into the current record, and only when it
  // is visible (the filter looks at the read-ahead's bytes in place).
  bool walk(uint32_t r, bool forward);
  RecordOrder* ord() { return order ? order.get() : physical.get(); }

  // ---- the write path and the redo log (TableWrite.cpp; DESIGN.md "Commits
  // step by step", "The redo log") ----
  RedoLog log;
  LogEntry entry;
  std::string logIndex;  // how the entry names the listener's file

  bool logLive() const { return dbfLogLive(head); }
  uint32_t logGeneration() const { return dbfLogGeneration(head); }
  // Where the next entry goes (DESIGN.md, "The table header").
  uint32_t logEnd() const { return dbfLogEnd(head); }
  void setLogMark(uint32_t gen, uint32_t end) { setDbfLogMark(head, gen, end); }
  uint32_t quietChanges() const { return le32(head + kDbfQuietChangesAt); }

  // Writes record r; `last` adds the end-of-file mark after it (one write).
  void writePlain(uint32_t r, const std::string& plain, bool last = false);
  void syncIfFull(bool memoChanged);
  // A commit that threw: the listener that was told of it hears that it
  // failed, and the change counters go back when none of its bytes were
  // written.
  void changeFailed(bool told, bool written, uint32_t oldCounter, uint32_t oldQuiet);
  // Whether this change goes through the log: a shared table written at
  // the full level, without a listener or with one that can hand over its
  // writes. (The log's place on the disk is used again after each
  // checkpoint, so its flush carries no change of the file's size, which a
  // growing table's own flush does.)
  bool usesLog();
  // Before the first entry after a checkpoint: table and index reach the
  // disk, then the header says that the log may hold entries (so no write
  // of those files that the log does not know of can be lost under an
  // entry). A log past its size is emptied first.
  void prepareLog();
  // Before a checkpoint voids the log: the actions' writes in it are on the
  // disk (noteCheckpointedWrites).
  void noteVoidedWrites();
  // Before a write that does not go through the log: what the log holds
  // is flushed into the files and the log emptied.
  void emptyLog(bool shrink = false);
  // The header and record r go through the log with the listener's bytes
  // and the blocks of the memos that changed (flushed once when `sync`).
  using MemoPiece = std::pair<uint64_t, std::string>;
  void writeLogged(uint32_t r, const std::string& plain, bool last, bool sync,
                   const std::vector<MemoPiece>* memoPieces);
  std::vector<MemoPiece> memoPieces;  // a commit's memo blocks, for its entry
  // A writable open that finds the log possibly holding entries while no
  // other writer has the table open (after a crash or a power loss, or
  // when the last writer was killed): every entry is applied again, then
  // the log is emptied. The caller holds the open gate and has checked the
  // header. True when the files were written.
  bool recoverLogAtOpen(const std::function<bool()>& alone);
};

}  // namespace xbase
