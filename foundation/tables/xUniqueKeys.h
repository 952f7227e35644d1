#pragma once
// Numbers and keys that must stay unique when several PCs save at once
// (customer and company numbers, creation keys, one row per owner).
//
// The rule: the test "is this number free?", the draw of a key and the
// append of the new row all run while the table's append lock is held, so
// no other PC can take the same number in between. A question to the user
// is never asked with the lock held: the writer lets go and answers with the
// question; the screen asks it, and a yes saves again with the new number
// agreed, the test starting afresh under the lock (xClaimNumber).
//
//   xAppendLock lock(dqm.table());
//   switch (xClaimNumber(lock, dqm, "KVM05", number, 10, newNumberAgreed)) {
//     case xNumberClaim::Ask: return question;        // the lock is let go
//     case xNumberClaim::Exhausted: return refusal;   // likewise
//     case xNumberClaim::Free: break;                 // `number` may be a new one
//   }
//   xLockedWrite(dqm.table(), xWriteTo::NewRecord, [&] { ... });
//   // the lock goes with `lock`
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "tables/uLibKV.h"

// The append lock of a table for the lifetime of the object (taken in the
// constructor; waits up to the engine's lock time-out, then raises its
// error). release() lets go early, take() takes it again.
class xAppendLock {
 public:
  explicit xAppendLock(xbase::Table& table);
  ~xAppendLock();
  xAppendLock(const xAppendLock&) = delete;
  xAppendLock& operator=(const xAppendLock&) = delete;
  void release();
  void take();
  bool held() const { return m_held; }
  // Whether it is `table`'s append lock, held now.
  bool holds(const xbase::Table& table) const { return m_held && &m_table == &table; }

 private:
  xbase::Table& m_table;
  bool m_held = false;
};

// The lock of one existing record for the lifetime of the object: taken in
// the constructor (the engine reads the record again when it is current;
// waits up to the lock time-out, then raises its error), given up when the
// object goes. An action on a record a screen read earlier takes it, checks
// the record as it is now against what the screen showed and writes only
// then, so another PC cannot slip in between the check and the write.
class xRecordLock {
 public:
  xRecordLock(xbase::Table& table, uint32_t recno);
  ~xRecordLock();
  xRecordLock(const xRecordLock&) = delete;
  xRecordLock& operator=(const xRecordLock&) = delete;
  void release();
  bool held() const { return m_held; }

 private:
  xbase::Table& m_table;
  uint32_t m_recno;
  bool m_held = false;
};

// The locks of the records an action edits, taken one after another as it
// goes to each (the engine edits only a locked record; the record is read
// again) and given up together when the object goes. A record the caller
// holds already stays as it is.
class xRecordLocks {
 public:
  xRecordLocks() = default;
  xRecordLocks(const xRecordLocks&) = delete;
  xRecordLocks& operator=(const xRecordLocks&) = delete;
  // Goes to `recno` of `table`, locked.
  void edit(xbase::Table& table, uint32_t recno);

 private:
  std::vector<std::unique_ptr<xRecordLock>> m_locks;
};

// Locks the data set's current record and reads it again: true, with the
// lock held, when the record is live and `fields` hold the texts they held
// in the record as read before (what the screen showed); false, with the
// lock given up, when another PC deleted or changed it meanwhile.
bool xLockIfUnchanged(xDataSet& ds, const QStringList& fields);

// Keeps a data set's order, record, filter and deleted-record switch while
// it is used for a look-up; everything comes back when it goes (also when
// an error leaves early). The filter is lifted meanwhile.
class xDataSetState {
 public:
  explicit xDataSetState(xDataSet& ds);
  ~xDataSetState();
  xDataSetState(const xDataSetState&) = delete;
  xDataSetState& operator=(const xDataSetState&) = delete;

 private:
  xDataSet& m_ds;
  int m_order = 0;
  uint32_t m_recno = 0;
  bool m_eof = false;
  bool m_showDeleted = false;
  std::function<bool(const xbase::RecordView&)> m_filter;
};

// True when a live record holds exactly `key` in tag `tag` (the key given
// with its full width, as stored). The data set's order, record and filter
// stay as they were.
bool xLiveKeyExists(xDataSet& ds, const QString& tag, const QString& key);

// The text of `field` in the last record of tag `tag`, deleted records
// included (a number held once by a deleted record is never handed out
// again); empty when the table has no record at all. The data set's order,
// record and filter stay as they were.
QString xHighestKeyText(xDataSet& ds, const QString& tag, const QString& field);

// The number after the highest (deleted records included): xNextCode of
// that number trimmed, padded on the left with blanks to `width`. An empty
// table gives "1" so padded.
QString xNextNumberAfterHighest(xDataSet& ds, const QString& tag, const QString& field, int width);

// The number a new row takes, the one way every program that creates a
// numbered row (a customer, a company) takes it: `wanted` (padded on the
// left with blanks to `width`) when no live record holds it; else, and for
// a blank `wanted`, the number after the highest of any record at this
// moment (deleted records included), moved on while a live record holds
// it. The caller holds the table's append lock in `held` from this call to
// the commit of the new row, so no other PC takes the same number in
// between; a lock not held (or of another table) raises an error.
// Empty when no free number is found in a bounded walk (a table whose
// numbers are not numbers).
QString xTakeNewNumber(const xAppendLock& held, xDataSet& ds, const QString& tag, const QString& field,
                       const QString& wanted, int width);

// Goes to the live row whose key in the data set's current tag is exactly
// `key`, locks it, runs `fill(false)` and commits; when there is none,
// appends a blank row under the append lock after a second look, runs
// `fill(true)` (the caller fills the key fields too) and commits before the
// lock goes, so two PCs never append the same owner's row twice. The row's
// lock is given up afterwards, also when `fill` or the commit fails.
// Returns whether the row was appended.
bool xSeekOrAppend(xDataSet& ds, const QString& key, const std::function<void(bool appended)>& fill);

// The number step of a new numbered row, with the table's append lock held
// in `lock` and `tag` a tag on the number field itself: Free when no live
// record holds `number` (padded as stored), which stays. When one does: Ask,
// the lock let go, without `newNumberAgreed` (the caller answers with its
// question); with it, `number` becomes what xTakeNewNumber gives after the
// highest at this moment (Free), or Exhausted, the lock let go, when none
// is found.
enum class xNumberClaim { Free, Ask, Exhausted };
xNumberClaim xClaimNumber(xAppendLock& lock, xDataSet& ds, const QString& tag, QString& number, int width,
                          bool newNumberAgreed);
