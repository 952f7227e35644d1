#pragma once
// The row a list screen's action works on: the one its grid highlights,
// as the clerk sees it.
//
// The grid model (xTableModel) keeps what is highlighted and what the table
// holds together: a record the rows read so far miss (one another PC added,
// found by a search or a seek) makes it read the rows again and highlight
// that record; a current record no row shows (another PC deleted it, it left
// the view) leaves no row highlighted. An action then takes the highlighted
// row (xShownRowOf: its record number and the texts of its cells) and,
// before it writes, locks the record and checks that it is still live,
// still in the view and still shows those texts (xShownRowLock); otherwise
// it refuses with a message saying what another PC did and writes nothing.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "tables/xUniqueKeys.h"

class QTableView;
class xTableModel;
namespace xbase {
class Table;
}

struct xShownRow {
  QTableView* grid = nullptr;
  uint32_t recNo = 0;
  QStringList texts;  // the text of every column of the row, as shown
};

// The highlighted row of a grid over an xTableModel; its table moves to the
// row's record. False when no row is highlighted.
bool xShownRowOf(QTableView* grid, xShownRow& out);

// The lock an action on a shown row works under: locks the row's record,
// puts the table on it, reads it again and reads the grid's rows again;
// ok() when the record is live, still in the view and every cell shows
// what it showed. Otherwise the lock is given up and message() says what
// another PC did. The lock goes with the object (or release()); a write
// bracket run meanwhile (xLockedWrite, xCommitLocked) gives it up earlier.
// Engine errors (a lock time-out) go to the caller.
class xShownRowLock {
 public:
  enum class State { Same, Deleted, Changed };
  xShownRowLock(xbase::Table& table, const xShownRow& row);
  xShownRowLock(const xShownRowLock&) = delete;
  xShownRowLock& operator=(const xShownRowLock&) = delete;
  bool ok() const { return m_state == State::Same; }
  State state() const { return m_state; }
  // The titles of the columns whose text changed.
  const QStringList& changed() const { return m_changed; }
  // "다른 컴퓨터에서 삭제된 자료입니다. ..." or "다른 컴퓨터에서 바뀐
  // 자료입니다 (columns). ..."; empty when ok().
  QString message() const;
  void release();

 private:
  xbase::Table& m_table;
  uint32_t m_recNo;
  // Held from before the grid is read again, so that an error of that read
  // lets it go as the constructor leaves.
  std::optional<xRecordLock> m_lock;
  State m_state = State::Same;
  QStringList m_changed;
};

// The lock an action on one row of a list writes under, for both ways the
// row reaches it: with `shown` (the row the grid highlighted) the row is
// checked under an xShownRowLock; without (a caller with no grid: the peer
// programs, a test) the table's current record is locked as it is. ok()
// with the lock held; otherwise nothing is held and message() says what
// another PC did. The lock goes with the object or release(). Engine errors
// (a lock time-out) go to the caller.
class xRowActionLock {
 public:
  xRowActionLock(xbase::Table& table, const xShownRow* shown);
  xRowActionLock(const xRowActionLock&) = delete;
  xRowActionLock& operator=(const xRowActionLock&) = delete;
  bool ok() const { return !m_checked || m_checked->ok(); }
  QString message() const { return m_checked ? m_checked->message() : QString(); }
  void release();

 private:
  std::optional<xShownRowLock> m_checked;
  std::optional<xRecordLock> m_held;
};

// The highlighted row of `grid` for an action; the table moves to it. With
// `check` it is also checked under its lock (given up again before the
// return): false, with the message shown, when another PC deleted or
// changed it or the lock could not be had (row.recNo is then set). False
// without a message when no row is highlighted (row.recNo 0).
bool xTakeShownRow(QTableView* grid, xShownRow& row, bool check);

// The delete of the row `grid` highlights, as the list screens do it: when
// the grid highlights none, "삭제할 자료가 없습니다. ..." and false; then the
// question `question()` (asked with the table on that row), false on a no;
// then `remove()` under the lock of the shown row, or instead the message
// of what another PC did to it. An engine error is shown. True once the
// clerk agreed, whether the row went or not: the screen shows its rows anew.
bool xDeleteShownRow(QTableView* grid, const std::function<QString()>& question, const std::function<void()>& remove);
