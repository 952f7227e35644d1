#pragma once
// The call grid of the call-log window: its rows read from KVCIDT.DBF, the
// 14-column model, the loader of the newest calls and the follower that
// finds the rows other PCs append.
#include <QAbstractTableModel>
#include <QSet>
#include <vector>

#include "CallNotice.h"

class xDataSet;

struct CallGridRow {
  CallRow row;
  uint32_t recno = 0;
};

// The row of the log's current record.
CallGridRow xReadCallRow(xDataSet& log);

class CallGridModel : public QAbstractTableModel {
 public:
  enum Column {
    ColNo,
    ColDateTime,
    ColShown,
    ColLine,
    ColName,
    ColAddr,
    ColCustNo,
    ColKey,
    ColNumber,
    ColKind,
    ColBuff,
    ColStat,
    ColMemo,
    ColRecno,
    ColumnCount
  };
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

  void setRows(std::vector<CallGridRow> rows);
  void append(const CallGridRow& row);
  const CallGridRow& at(int row) const { return m_rows.at(size_t(row)); }
  // Replaces what a refresh reads again (customer, name, address, kind,
  // memo, Buff) of a row.
  void refresh(int row, const CallGridRow& from);
  void setBuff(int row, const QString& buff);
  // The grid row of a record among the last `within` rows; -1 when none.
  int findRecno(uint32_t recno, int within = 100) const;
  // The text of a cell as the grid shows it.
  QString text(int row, int column) const;

 private:
  std::vector<CallGridRow> m_rows;
};

// Loads the newest calls and then follows the log by record number: every
// record above the highest one already seen is new, in record order, so a
// row that sorts earlier (a copy with its old date, a stored call, a PC with
// a slow clock) is shown once. A record count below that mark means the
// table was packed: the grid reloads.
class CallLogFollower {
 public:
  static constexpr int kMaxRows = 9000;

  // The newest `max` rows, oldest first (tag CIDDATE).
  std::vector<CallGridRow> load(xDataSet& log, int max = kMaxRows);

  struct Tick {
    bool reload = false;
    std::vector<CallGridRow> added;
  };
  // Re-reads the table and takes the records above the mark, skipping the
  // rows this program appended itself.
  Tick tick(xDataSet& log);
  // A row this program appended (the recorder, the copy button).
  void noteOwn(uint32_t recno) { m_own.insert(recno); }
  uint32_t mark() const { return m_mark; }

 private:
  uint32_t m_mark = 0;
  QSet<uint32_t> m_own;
};
