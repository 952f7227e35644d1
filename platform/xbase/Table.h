#pragma once
// The dBASE table: records in <NAME>.DBF, memos in <NAME>.SMT, shared between
// processes (and PCs on a network file system) through OFD byte-range locks.
// Formats, locks, commit levels and crash rules: DESIGN.md beside this file.
//
// Writing a record (the write bracket):
//   t.appendBlank();            // new blank record, current and locked
//                               // (shared: its number and lock are taken by
//                               // the commit, recNo() is 0 until then;
//                               // claimAppendedRecNo() takes them at once)
//   t.lockRecord(t.recNo());    // existing record: waits, then re-reads it
//   t.replace("KVM01", "...");  // edit the buffer
//   t.commit();                 // record + header written while locked
//   t.unlockRecord(t.recNo());  // (commits first when something is pending)
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Record.h"

namespace xbase {

class Expression;

// Engine texts.
inline constexpr const char* kErrClosed = "Cannot perform this operation on a closed table";
inline constexpr const char* kErrExclusive = "Table must be opened in Exclusive mode to perform this operation";

enum class CommitLevel { Normal, Full };

struct OpenOptions {
  bool exclusive = false;
  std::string password{};  // table password of an enciphered table
  bool readOnly = false;   // never writes; no locks beyond the shared usage lock
};

struct CreateOptions {
  std::string password{};  // non-empty: records are enciphered with it
  int memoBlockSize = 32;  // .SMT block size (multiple of 8, 8..65528)
};

// Returns the existing file's real spelling, looking each component up
// without regard to letter case; a component that does not exist keeps the
// given spelling (so a new file is created as spelled).
std::string resolvePath(const std::string& path);

// The files that belong to a table (or, for the journal, to its index),
// named by one rule: the file's name without its extension (what follows
// the last dot of the name, whatever its length; a name without a dot
// keeps all of it), then the side file's extension, in lower case when the
// file's extension begins with a small letter. The pack's side files keep
// the table's whole name ("NAME.DBF.pack"). Not resolved: callers look the
// name up without regard to letter case (resolvePath) where they need to.
enum class SideFile {
  Memo,            // .SMT
  Index,           // .NSX
  Journal,         // .NSJ, beside the index it belongs to
  RedoLog,         // .NSW
  Pack,            // .pack, while a pack runs
  PackInProgress,  // .pack-new, before the pack's side file is complete
};
std::string sideFilePath(const std::string& file, SideFile kind);

// True when some handle (this process's or another's) has the table open,
// so that an exclusive open would fail for that reason; false when it is
// free or the file cannot be opened at all.
bool tableInUse(const std::string& path);

class Table;
class LogEntry;

// A repair the engine made to a table or its index (a header count that
// did not match the records, a record cut short, an index update that a
// crash cut short, an index rebuilt). `keptIn` names the side file that
// holds the bytes the repair cut off; empty when nothing was cut.
enum class RepairKind {
  CountMended,      // the header's record count did not match the records
  RecordCut,        // a record cut short was moved into a side file
  IndexRolledBack,  // an index update cut short was rolled back and redone
  IndexRebuilt,     // a damaged or stale index was built anew
  PackUndone,       // a pack cut short was undone (the table as before it)
};
struct Repair {
  std::string table;  // the .DBF
  std::string file;   // the file that was repaired (.DBF or .NSX)
  std::string what;   // what was found and done
  std::string keptIn;
  RepairKind kind = RepairKind::CountMended;
};
using RepairHandler = std::function<void(const Repair&)>;
// Process-wide receiver of repair reports (the program shows them and
// writes them to its change log). Called on the thread that made the
// repair, while the table's locks are held: it must not use the table.
void setRepairHandler(RepairHandler handler);
// Hands a report to the handler (and to nobody when none is set).
void reportRepair(const Repair& repair);

// The order in which goTop/goBottom/skip walk the table. The default is the
// physical order; the index layer plugs in a tag. Numbers are 1-based record
// numbers; 0 means "none". The table skips records that are not visible
// itself, so an order may return any record.
class RecordOrder {
 public:
  virtual ~RecordOrder() = default;
  virtual uint32_t first() = 0;
  virtual uint32_t last() = 0;
  virtual uint32_t next(uint32_t recno) = 0;
  virtual uint32_t prev(uint32_t recno) = 0;
  // Up to `max` record numbers that come after `recno` (before it when not
  // `forward`) in this order, nearest first, for reading them ahead in one
  // go; does not move the order. Returning fewer, or none, is always right:
  // the walk still takes every step through next()/prev().
  virtual size_t upcoming(uint32_t /*recno*/, bool /*forward*/, uint32_t* /*out*/, size_t /*max*/) { return 0; }
};

// Told of every change this table object makes. All calls happen while the
// table holds its header lock (so an index file can be updated consistently
// with the DBF by every process). Record bytes are the plain (deciphered)
// record: deletion mark + fields.
class ChangeListener {
 public:
  virtual ~ChangeListener() = default;
  // A new record was appended (blank at that moment).
  virtual void recordAppended(uint32_t /*recno*/, std::string_view /*record*/) {}
  // A new record written whole by one commit (its blank state was never
  // written): by default its append and the change from blank.
  virtual void recordWritten(uint32_t recno, std::string_view blank, std::string_view record) {
    recordAppended(recno, blank);
    if (record != blank) recordChanged(recno, blank, record);
  }
  // A record was written: replace, delete or recall (the mark differs).
  // `before` is the record as last read from the file (at the lock).
  virtual void recordChanged(uint32_t /*recno*/, std::string_view /*before*/, std::string_view /*after*/) {}
  virtual void tableZapped() {}
  // Record numbers changed: rebuild.
  virtual void tablePacked() {}
  // The change is complete in the listener's memory; the table writes
  // nothing before this returns (an index makes its change safe against a
  // crash here, with its journal).
  virtual void prepareWrite(CommitLevel /*level*/) {}
  // End of a commit, append, zap or pack, after the table wrote (and, at
  // the full level, flushed) its bytes: write through when level is Full.
  virtual void flushed(CommitLevel /*level*/) {}
  // The table could not write a change the listener was told of.
  virtual void changeFailed() {}
  // The table is about to close (after its last commit): write what is
  // pending and let go of the table.
  virtual void tableClosing() {}
  // False when changing a record from `before` to `after` changes nothing
  // the listener keeps: the table then tells it nothing of that change
  // and counts it as one that moves no key (see Table::keyCounter).
  virtual bool keysMoved(std::string_view /*before*/, std::string_view /*after*/) { return true; }
  // Full-level changes of a shared table go through the table's redo log
  // when the listener can hand over its writes: true, with `file` the path
  // of the file it writes. Then collectWrites() is called instead of
  // prepareWrite(): the listener adds the bytes it would write (in order)
  // to `entry` and writes nothing itself; flushed() follows once the table
  // has written them.
  virtual bool logsWrites(std::string& /*file*/) { return false; }
  virtual void collectWrites(LogEntry& /*entry*/) {}
};

class Table {
 public:
  class HeaderLock;
  class RecordLock;
  Table();
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Creates a new table (fails when the file exists). Field names are
  // upper-cased; M fields get width 10; N width 1..20.
  static void create(const std::string& path, const std::vector<Field>& fields, const CreateOptions& options = {});
  // Creates the table unless it exists; false when it existed (or another
  // process created it at the same moment).
  static bool createIfMissing(const std::string& path, const std::vector<Field>& fields,
                              const CreateOptions& options = {});

  void open(const std::string& path, const OpenOptions& options = {});
  void close();
  bool isOpen() const;
  bool isExclusive() const;
  bool isReadOnly() const;
  bool isEnciphered() const;
  const std::string& path() const;      // real spelling of the .DBF
  const std::string& memoPath() const;  // empty without memo fields

  const std::vector<Field>& fields() const;
  int fieldIndex(std::string_view name) const;  // -1 when missing
  int recordLength() const;                     // with the deletion mark
  int headerLength() const;

  // Physical record count, re-read from the header in shared mode. A new
  // record of a shared table that waits for its commit is counted: it
  // takes its number first (claimAppendedRecNo).
  uint32_t recCount();
  // The records counted now without making anything: a new record of a
  // shared table that waits for its number is not among them (the index's
  // roll-back counts so, whoever's table it runs on).
  uint32_t recCountWithoutPending();
  // Counter bumped by every append, commit of a record, zap and pack (by
  // any process); stored in bytes dBASE leaves unused (DESIGN.md, "The
  // table header").
  uint32_t changeCounter();
  // A byte of the header that every zap and every pack that moves a record
  // changes, and that a table made anew gets at random: a record number
  // noted with it names the same record while it stays (an action journal
  // tells by it whether the table it names is still the one it wrote).
  uint8_t layoutStamp();
  // The change counter less the changes that moved no key of the change
  // listener (kept beside it): an index made at one value is right for the
  // table as long as the value stays.
  uint32_t keyCounter();
  // Under the header lock: not 0 while the table's changes go through its
  // redo log, one number for as long as nothing is written around the log
  // (a change written around it ends that span, and the next one that
  // goes through the log begins a span with another number). A listener
  // that keeps a roll-back journal of its own needs to look for a journal
  // left by a dead writer once per span: such journals are written only
  // around the log.
  uint32_t redoSpan() const;

  // Navigation through the order, skipping invisible records.
  // recCount()+1 at eof; 0 while a new record of a shared table waits for
  // the commit that takes its number (appendBlank). Never writes.
  uint32_t recNo() const;
  void goTop();
  void goBottom();
  void skip(long n = 1);
  void goTo(uint32_t recno);  // any record, visible or not; out of range -> eof
  bool eof() const;
  bool bof() const;
  // Re-reads the current record from the file (drops uncommitted edits).
  void refresh();

  void setOrder(std::shared_ptr<RecordOrder> order);  // nullptr: physical
  RecordOrder* order() const;
  void setFilter(std::function<bool(const RecordView&)> visible);  // empty: all
  // The same, made from a query condition: an index order then starts its
  // walks where the keys the condition lets through begin (a date range on
  // a date tag does not pass over the years before it).
  void setFilter(std::function<bool(const RecordView&)> visible, std::shared_ptr<const Expression> condition);
  // The condition of the filter in force (null: none, or a predicate), and
  // a number that changes with every setFilter.
  const Expression* filterCondition() const;
  uint32_t filterSerial() const;
  bool hasFilter() const;
  // The restriction in force (empty: none), so that a caller can narrow it
  // for a while and put it back afterwards.
  const std::function<bool(const RecordView&)>& filter() const;
  void setShowDeleted(bool show);  // default false: deleted records hidden
  bool showDeleted() const;
  bool isVisible(const RecordView& r) const;

  // The current record (plain bytes). Empty view (recno 0) at eof.
  RecordView current() const;
  std::string rawField(int field) const;  // padded bytes
  std::string text(int field) const;      // right-trimmed bytes
  std::string text(std::string_view field) const;
  double number(int field) const;  // blank -> 0
  double number(std::string_view field) const;
  std::string memo(int field);  // memo text (bytes)
  std::string memo(std::string_view field);

  // Edits of the current record; written by commit().
  // appendBlank on a shared table takes no lock and writes nothing: the
  // new record gets its number, its record lock and its index entries in
  // the bracket of its first commit (other processes never see it blank).
  // Until then recNo() is 0 and current() the record being made (with
  // record number 0); lockRecord(0) and unlockRecord(0) name the new
  // record: the first waits for the commit, the second commits it and lets
  // its lock go. At any other time record 0 raises an error (a number kept
  // from before the commit that took the real one).
  void appendBlank();
  // True while a shared appendBlank waits for its commit to take its number.
  bool appendPending() const;
  // The number of the current record; a new record of a shared table that
  // waits for its commit takes its number now: under the header lock the
  // number past the records is locked and a blank record written in a
  // bracket of its own (edits made since stay pending for the commit).
  // Waits for the header lock and may raise its time-out.
  uint32_t claimAppendedRecNo();
  // Drops a shared appendBlank whose first commit failed or never came:
  // nothing of it reaches the file (neither the next appendBlank nor close
  // writes it), and the table stands at its end. Nothing otherwise.
  void dropPendingAppend();
  void replace(int field, std::string_view value);  // text; M: memo text
  void replace(std::string_view field, std::string_view value);
  void replace(int field, double value);  // N fields
  void replace(std::string_view field, double value);
  void replace(int field, const char* value) { replace(field, std::string_view(value)); }
  void replace(std::string_view field, const char* value) { replace(field, std::string_view(value)); }
  void replace(int field, int value) { replace(field, static_cast<double>(value)); }
  void replace(std::string_view field, int value) { replace(field, static_cast<double>(value)); }
  void replace(int field, long value) { replace(field, static_cast<double>(value)); }
  void replace(std::string_view field, long value) { replace(field, static_cast<double>(value)); }
  void replaceRaw(int field, std::string_view bytes);  // exact padded bytes
  void deleteRecord();
  void recall();
  bool deleted() const;
  // Whether the current record's bytes never reached the disk whole: its
  // mark byte is no mark, or a sector of the file that holds a part of it
  // holds only zeros (a power cut that kept the table's header, or a later
  // page of appends, without the page of this record). Reads the file.
  bool unwritten() const;
  // Makes the current record (locked) blank and live, as appendBlank
  // makes a new one; written by the next commit.
  void blankRecord();
  bool dirty() const;
  // Writes the pending edits (memos first, then the change counter, then
  // the record) while the record lock is held. In a shared table edits need
  // the record's lock (appendBlank takes it for the new record).
  void commit();

  // Locks (OFD byte-range locks, retried until the lock time-out).
  void lockRecord(uint32_t recno);    // re-reads the record when it is current
  void unlockRecord(uint32_t recno);  // commits pending edits first
  // Lets the lock of `recno` go without a commit: edits of it still pending
  // are dropped (RecordLock's way out). Never throws.
  void releaseRecord(uint32_t recno) noexcept;
  void unlockAll();
  // Whether this object holds the record's lock (a new record of a shared
  // table holds none before the commit that takes its number).
  bool isLocked(uint32_t recno) const;
  void lockAppend();
  void unlockAppend();
  // The header lock (held briefly by appends, commits, memo allocation and
  // the index layer's page updates). Counted: nested calls are fine.
  void lockHeader();
  void unlockHeader();

  void zap();  // exclusive only
  // Exclusive only. Removes the records marked deleted for good. Safe
  // against a crash: the bytes it moves are kept in a side file until the
  // packed table is on the disk, and the next open after a crash puts them
  // back (PackGuard.h), so the table is found as before the pack or packed.
  void pack();

  // Full (the default): every commit is written through (fdatasync) before
  // it returns. Normal: written to the file without waiting for the disk
  // (a killed program loses nothing committed; a power loss may take the
  // last commits). A table open exclusively writes an appended record
  // with its first commit.
  void setCommitLevel(CommitLevel level);
  CommitLevel commitLevel() const;
  // Bulk appends (an import, a first fill) on a table open exclusively at
  // the normal level: from beginAppendBatch() on, committed appends gather
  // in memory and go to the file together, up to `records` at a time (one
  // write of the header, one of the records). A gathered record is not in
  // the file until its batch is written: a killed program loses the batch
  // being gathered, never a record written before (DESIGN.md, "Bulk
  // appends"). endAppendBatch() writes what is gathered and ends it; any
  // read, other change, level change or close writes it first. On a shared
  // table, or at the full level, appends are written one by one as ever.
  void beginAppendBatch(uint32_t records = 4096);
  void endAppendBatch();
  void setLockTimeoutMs(int ms);  // default 60,000
  int lockTimeoutMs() const;
  // Default for tables opened afterwards in this process.
  static void setDefaultLockTimeoutMs(int ms);

  void setChangeListener(ChangeListener* listener);  // not owned
  ChangeListener* changeListener() const;

  // Reads record `recno` (plain bytes) without moving; false when out of range.
  bool readRecord(uint32_t recno, std::string& out);
  // Hands records `from` to `to` (1-based; from > to goes backwards; bounds
  // past the last record are cut to it) to `visit` as the file holds them
  // (plain bytes; pending edits of the current record are not seen), read
  // in large pieces without copying a record and without moving the table.
  // Deleted records are handed over too. Stops when `visit` returns false.
  // The view is valid only during the call.
  void scanRecords(uint32_t from, uint32_t to, const std::function<bool(const RecordView&)>& visit);

  // Repairs this table object made since it was opened (also handed to
  // the process's repair handler).
  const std::vector<Repair>& repairs() const;

  struct Impl;  // internal

 private:
  void appendShared();

  // ---- batch writes, for RecordBatch (RecordBatch.h) ----
  friend class RecordBatch;
  // Whether many records can be written as one commit: a shared, writable
  // table whose change listener (if any) hands its writes to the redo log.
  bool batchable();
  // Locks records from..to (existing records) for writing: one range lock,
  // one attempt (false when another handle holds a lock on one of them);
  // `wait` (a single record): retried until the lock time-out, which
  // raises the lock-failure error. Pending edits are committed first.
  bool lockRange(uint32_t from, uint32_t to, bool wait);
  // Lets the range go again, keeping records this object locked one by one.
  void unlockRange(uint32_t from, uint32_t to);
  // Records from..to (plain bytes).
  void readRange(uint32_t from, uint32_t to, std::string& plain);
  // The same into `plain`, which holds (to - from + 1) * recordLength()
  // bytes (for Index's build as well).
  friend class Index;
  void readRange(uint32_t from, uint32_t to, char* plain);
  // One commit of the locked range: records `changed` (ascending) go from
  // `before` to `after` (plain bytes of the whole range). Through the redo
  // log, so a crash leaves the table and its index before or after the
  // whole batch.
  void writeRange(uint32_t from, uint32_t to, const std::string& before, const std::string& after,
                  const std::vector<uint32_t>& changed, CommitLevel level);

  std::unique_ptr<Impl> d;
};

// Holds a record's lock for a scope (lockRecord .. releaseRecord): on every
// way out the lock goes, and edits the scope left uncommitted (a commit
// that failed) are dropped, never tried again behind the caller's back.
class Table::RecordLock {
 public:
  RecordLock(Table& table, uint32_t recno) : m_table(table), m_recno(recno) { m_table.lockRecord(recno); }
  ~RecordLock() { m_table.releaseRecord(m_recno); }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

 private:
  Table& m_table;
  uint32_t m_recno;
};

// Holds a table's header lock for a scope (lockHeader .. unlockHeader).
class Table::HeaderLock {
 public:
  explicit HeaderLock(Table& table) : m_table(table) { m_table.lockHeader(); }
  ~HeaderLock() { m_table.unlockHeader(); }
  HeaderLock(const HeaderLock&) = delete;
  HeaderLock& operator=(const HeaderLock&) = delete;

 private:
  Table& m_table;
};

}  // namespace xbase
