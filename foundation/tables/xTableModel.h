#pragma once
// The grid model of every list screen: the rows of an open table in its
// current order (selected tag or physical) and filter, with the column list
// of one grid.
//
// Rows are fetched lazily, a chunk at a time, as the view scrolls
// (canFetchMore/fetchMore); a row holds only its record number, and the
// records of the rows on screen are read on demand and cached. Reading never
// moves the table's current record.
//
// The rows are a window on the table's order. They start at its first
// record until the grid is asked for a record far beyond what was read (the
// last row of a large table, a seek): then the window starts a page before
// that record instead of walking every record up to it, and the rows before
// it are read when the view scrolls up to row 0 (canFetchBefore /
// fetchBefore). A row number is therefore a place in the window;
// rowPositionText() counts the rows before it when it is asked. The model follows the table's current
// record (currentRow / syncCurrent) and moves it when the grid's current
// row changes (setCurrentRow, or followView for a QTableView); refresh()
// re-reads the table, as the board's 3-second timer asks.
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/xbase/Table.h"

class QTableView;

struct xGridColumn {
  QString field;  // table field shown; empty for a calculated column
  QString title;  // column heading
  // Calculated column ("_N" columns of a grid): the text of a record.
  std::function<QString(const xbase::RecordView&)> calc{};
  // Optional alignment (Qt::Alignment); 0: numbers right, text left.
  int alignment = 0;
};

class xTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit xTableModel(QObject* parent = nullptr);
  ~xTableModel() override;

  // Shows `table` (not owned; may be nullptr) with the given columns. An
  // empty column list shows every field under its own name.
  void setTable(xbase::Table* table, const QList<xGridColumn>& columns = {});
  xbase::Table* table() const { return m_table; }
  const QList<xGridColumn>& columns() const { return m_columns; }

  // Rows read per fetch (default 256).
  void setFetchSize(int rows);
  int fetchSize() const { return m_fetchSize; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
  void fetchMore(const QModelIndex& parent = QModelIndex()) override;

  // Rows before the first one held (the window starts past the order's
  // first record); fetchBefore inserts up to a chunk of them at row 0.
  bool canFetchBefore() const { return !m_headDone; }
  void fetchBefore();

  // Reads every remaining row, before and after the window (for a walk
  // that needs the full count).
  void fetchAll();
  bool allFetched() const { return m_done; }

  // Record number of a row (0 for a row outside the model).
  uint32_t recNoAt(int row) const;
  // Row of a record number, fetching further rows as needed (or moving the
  // window to it when it lies far ahead); -1 when the record is not visible
  // in the current order and filter.
  int rowOfRecNo(uint32_t recno);

  // Row of the table's current record (-1 at eof or when not visible).
  int currentRow();
  // Place of a row in the current order and filter, counted from 1 (the
  // rows before the window included); 0 for row -1. What a screen shows as
  // "place / count".
  long positionOfRow(int row);
  long currentPosition() { return positionOfRow(currentRow()); }
  // Moves the table to the record of a row and tells listeners
  // (currentRowChanged); false for a row outside.
  bool setCurrentRow(int row);
  // Tells listeners (currentRowChanged) where the table's current record is;
  // call after moving the table in code (seek, go top, append). refresh()
  // tells them too when the current record's row changed.
  void syncCurrent();

  // Record position as screens show it: record number "/" record count
  // ("0/0" without a table).
  QString positionText() const;
  // The same with the position of the current record in the current order
  // and filter (row + 1) instead of its record number ("0/count" at eof).
  QString rowPositionText();

  // Re-reads the table: the record count (other PCs' appends), the rows
  // already shown and their contents. Returns true when the record count
  // changed since the previous refresh or setTable.
  bool refresh();

  // Keeps a grid's current row and the table's current record together:
  // selecting a row moves the table; syncCurrent() selects the row.
  void followView(QTableView* view);

 protected:
  // Ctrl+Home in a followed view goes to the order's first row, also when
  // the window starts past it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void currentRowChanged(int row);

 private:
  // Appends up to `rows` further visible record numbers; false at the end.
  // With no rows held the walk starts at `from` (the order's first record
  // when 0).
  bool walk(int rows, uint32_t from = 0);
  // Up to `rows` visible record numbers before `recno` in the order, nearest
  // first; true when the walk reached the order's first record.
  bool walkBack(uint32_t recno, size_t rows, std::vector<uint32_t>& out) const;
  bool visible(uint32_t recno) const;
  // The window restarted a page before `recno` (a visible record).
  void centreOn(uint32_t recno);
  // Visible rows before the window's first row (counted when unknown).
  long rowsBefore();
  const std::string* recordOf(int row) const;
  QString cellText(int row, int column) const;
  int alignmentOf(int column) const;
  void resetRows();
  // Emits currentRowChanged when the current record or its row differs
  // from what was last told.
  void announce(int row);

  xbase::Table* m_table = nullptr;
  QList<xGridColumn> m_columns;
  std::vector<int> m_fieldOf;    // field index per column (-1: calculated)
  QHash<int, int> m_alignment;   // set through setHeaderData
  std::vector<uint32_t> m_rows;  // record numbers in order
  bool m_done = true;
  bool m_headDone = true;  // m_rows starts at the order's first visible record
  long m_before = 0;       // visible rows before m_rows[0]; -1 until counted
  int m_fetchSize = 256;
  uint32_t m_lastCount = 0;
  mutable QHash<int, std::string> m_cache;  // row -> record bytes
  QList<QMetaObject::Connection> m_follow;
  QTableView* m_followed = nullptr;
  uint32_t m_announcedRecNo = ~uint32_t(0);
  int m_announcedRow = -2;
};
