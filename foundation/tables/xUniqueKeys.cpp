/*
 * Hands out numbers and keys that stay unique across PCs, by looking and writing under the
 * engine's append and record locks. A new number goes from xClaimNumber to xTakeNewNumber, which
 * tests candidates with xLiveKeyExists and starts from the highest key in the tag. Those look-ups
 * move the caller's data set, so each runs inside an xDataSetState that puts it back. The append
 * lock must stay held from the test until the new row is committed.
 */
#include "tables/xUniqueKeys.h"

#include <QStringList>

#include "text/xText.h"

xAppendLock::xAppendLock(xbase::Table& table) : m_table(table) { take(); }

xAppendLock::~xAppendLock() {
  try {
    release();
  } catch (...) {
  }
}

void xAppendLock::release() {
  if (!m_held) return;
  // Cleared before the unlock, so an unlock that throws is not tried again by the destructor.
  m_held = false;
  m_table.unlockAppend();
}

void xAppendLock::take() {
  if (m_held) return;
  m_table.lockAppend();
  // Set only once the lock is had: after a time-out error there is nothing to release.
  m_held = true;
}

xRecordLock::xRecordLock(xbase::Table& table, uint32_t recno) : m_table(table), m_recno(recno) {
  m_table.lockRecord(m_recno);
  m_held = true;
}

xRecordLock::~xRecordLock() {
  try {
    release();
  } catch (...) {
  }
}

void xRecordLock::release() {
  if (!m_held) return;
  m_held = false;
  m_table.unlockRecord(m_recno);
}

void xRecordLocks::edit(xbase::Table& table, uint32_t recno) {
  table.goTo(recno);
  // A record locked already gets no entry here, so its lock is not given up with this object;
  // going to the same record twice adds one lock at most.
  if (!table.isLocked(recno)) m_locks.push_back(std::make_unique<xRecordLock>(table, recno));
}

bool xLockIfUnchanged(xDataSet& ds, const QStringList& fields) {
  xbase::Table& t = ds.table();
  if (t.eof()) return false;
  QStringList shown;
  // Read before the lock is taken, since locking reads the record again and the shown texts would
  // be lost.
  for (const QString& f : fields) shown << ds.fieldText(f);
  const uint32_t recno = t.recNo();
  t.lockRecord(recno);
  bool same = !t.deleted();
  for (int i = 0; same && i < fields.size(); ++i) same = ds.fieldText(fields.at(i)) == shown.at(i);
  if (!same) t.unlockRecord(recno);
  return same;
}

xDataSetState::xDataSetState(xDataSet& ds) : m_ds(ds) {
  xbase::Table& t = ds.table();
  m_order = ds.order();
  m_recno = t.recNo();
  m_eof = t.eof();
  m_showDeleted = t.showDeleted();
  m_filter = t.filter();
  if (m_filter) t.setFilter({});
}

xDataSetState::~xDataSetState() {
  try {
    xbase::Table& t = m_ds.table();
    if (t.showDeleted() != m_showDeleted) t.setShowDeleted(m_showDeleted);
    if (m_filter || t.hasFilter()) t.setFilter(m_filter);
    if (m_ds.order() != m_order) m_ds.setOrder(m_order);
    // The position comes last, so that restoring the filter or order cannot move it; one past the
    // last record gives end of file again.
    if (m_eof)
      t.goTo(t.recCount() + 1);
    else
      t.goTo(m_recno);
  } catch (...) {
  }
}

bool xLiveKeyExists(xDataSet& ds, const QString& tag, const QString& key) {
  xDataSetState keep(ds);
  ds.setOrderByName(tag);
  return ds.seek(key) && !ds.table().eof();
}

QString xHighestKeyText(xDataSet& ds, const QString& tag, const QString& field) {
  xDataSetState keep(ds);
  ds.setOrderByName(tag);
  xbase::Table& t = ds.table();
  t.setShowDeleted(true);
  t.goBottom();
  if (t.eof()) return QString();
  return ds.fieldText(field);
}

QString xNextNumberAfterHighest(xDataSet& ds, const QString& tag, const QString& field, int width) {
  QString last = xTrim(xHighestKeyText(ds, tag, field));
  if (last.isEmpty()) last = QStringLiteral("0");
  return xPadLeft(xTrim(xNextCode(last)), width);
}

QString xTakeNewNumber(const xAppendLock& held, xDataSet& ds, const QString& tag, const QString& field,
                       const QString& wanted, int width) {
  // The same Table object is required; a lock taken through another object on the same file does
  // not count.
  if (!held.holds(ds.table()))
    throw xbase::Error("A new number of " + ds.table().path() + " is taken only under its append lock");
  if (!xIsBlank(wanted)) {
    const QString n = xPadLeft(xTrim(wanted), width);
    if (!xLiveKeyExists(ds, tag, n)) return n;
  }
  // After the highest, a number no record has held yet; a table with
  // numbers that are not numbers may sort a grown code before the highest,
  // so the walk goes on past live ones.
  constexpr int kWalk = 1000;
  QString n = xNextNumberAfterHighest(ds, tag, field, width);
  for (int i = 0; i < kWalk; ++i) {
    // With width 4, a code grown to five characters ends the walk, and the caller gets an empty
    // text.
    if (xStrLength(xTrim(n)) > width) break;
    if (!xLiveKeyExists(ds, tag, n)) return n;
    n = xPadLeft(xTrim(xNextCode(xTrim(n))), width);
  }
  return QString();
}

xNumberClaim xClaimNumber(xAppendLock& lock, xDataSet& ds, const QString& tag, QString& number, int width,
                          bool newNumberAgreed) {
  if (!xLiveKeyExists(ds, tag, number)) return xNumberClaim::Free;
  if (newNumberAgreed) {
    // The tag's name serves as the field name too, and the blank wanted number goes straight to
    // the one after the highest.
    const QString taken = xTakeNewNumber(lock, ds, tag, tag, QString(), width);
    if (!taken.isEmpty()) {
      number = taken;
      return xNumberClaim::Free;
    }
  }
  lock.release();
  return newNumberAgreed ? xNumberClaim::Exhausted : xNumberClaim::Ask;
}

bool xSeekOrAppend(xDataSet& ds, const QString& key, const std::function<void(bool appended)>& fill) {
  xbase::Table& t = ds.table();
  if (ds.seek(key) && !t.eof()) {
    xLockedWrite(t, [&] { fill(false); });
    return false;
  }
  xAppendLock lock(t);
  // When two PCs both miss the key, the second waits for the append lock, then finds the first
  // one's row here and fills that instead.
  const bool found = ds.seek(key) && !t.eof();
  xLockedWrite(t, found ? xWriteTo::Current : xWriteTo::NewRecord, [&] { fill(!found); });
  return !found;
}
