#pragma once
// The two list tabs of the company ledger screen, without a window:
//  - receivables: the last ledger row of every company (its date and
//    balance), companies whose balance is 0 or who have no rows left out;
//  - period: every ledger row of owner kind "C" from a start date to an end
//    date, with the company's columns from KVC.DBF.
// Both stop at 1,000 rows. CorpRowsModel shows such rows in a grid.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "excel/xXlsWriter.h"

inline constexpr int kLedgerListMaxRows = 1000;

struct CorpRows {
  QStringList titles;
  QVector<QStringList> rows;
  // The sheet as shown: the titles, then the rows.
  TxXlsRows sheet() const;
};

// Opens its own KVC.DBF (tag KVM05) and KVLST.DBF (tag KVLST01) of the data
// root; each company's last row is found through a key range on the tag.
CorpRows FillReceivablesRows(const QString& dataRoot);
// Opens its own KVC.DBF (tag KVM05) and KVLST.DBF (tag KVLST02); from the
// start date on, while the date is not after `to`.
CorpRows FillPeriodRows(const QString& dataRoot, const QString& from, const QString& to);

// The rows of a CorpRows in a read-only grid; numbers right-aligned.
class CorpRowsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setRows(const CorpRows& rows, const QList<int>& rightAligned = {});
  const CorpRows& rows() const { return m_rows; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  CorpRows m_rows;
  QList<int> m_right;
};

// Writes a sheet to an .XLS chosen by the user, as the list screens do:
// proposal `proposedPath` (its folder is made), the save dialog (or
// `askFile` when set: tests), the overwrite question, then the success
// question that opens the file, or the failure message. Returns the path
// written, empty when nothing was.
QString xSaveRowsAsXls(QWidget* parent, const TxXlsRows& sheet, const QString& proposedPath,
                       const std::function<QString(const QString&)>& askFile = {});
