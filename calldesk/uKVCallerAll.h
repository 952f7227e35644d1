#pragma once
// TFormKVCallerAll: the full call log " CID 수신내역", every row of the
// older log KVCID.DBF and then of KVCIDT.DBF, at most 200,000 together, on
// a model that reads a row only when it is shown.
#include <QAbstractTableModel>
#include <QCache>
#include <QDialog>
#include <QSet>
#include <functional>
#include <vector>

#include "CallLogViews.h"
#include "excel/xXlsWriter.h"
#include "tables/uLibKV.h"

class QPushButton;
class QTableView;

class FullLogModel : public QAbstractTableModel {
 public:
  enum Column {
    ColNo,
    ColDateTime,
    ColShown,
    ColLine,
    ColCustNo,
    ColName,
    ColAddr,
    ColNumber,
    ColKey,
    ColKind,
    ColBuff,
    ColStat,
    ColTable,
    ColRecno,
    ColumnCount
  };
  static constexpr int kMaxRows = 200000;
  struct Ref {
    uint32_t recno = 0;
    bool older = false;  // a row of KVCID.DBF ("D")
  };

  FullLogModel(xDataSet& older, xDataSet& current, QObject* parent = nullptr);
  // Both logs in date order, the older first, at most `max` rows together.
  void load(int max = kMaxRows);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

  const Ref& ref(int row) const { return m_refs.at(size_t(row)); }
  // The row's cells as the grid shows them (read when first asked).
  QString text(int row, int column) const;
  xDataSet& tableOf(int row) { return m_refs.at(size_t(row)).older ? m_older : m_current; }
  // A deleted row stays, its number cells painted red.
  void markDeleted(int row);
  bool isMarkedDeleted(int row) const { return m_deleted.contains(row); }
  // The row is read again when next shown.
  void reread(int row);

 private:
  const QStringList& cells(int row) const;
  xDataSet& m_older;
  xDataSet& m_current;
  std::vector<Ref> m_refs;
  QSet<int> m_deleted;
  mutable QCache<int, QStringList> m_cache{4096};
};

class TFormKVCallerAll : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVCallerAll(QWidget* parent = nullptr);
  ~TFormKVCallerAll() override;

  // ---- from the opener
  QString AddNo = QStringLiteral("N");
  std::function<int(const QString& date, const QString& number, const QString& custNo, const QString& kind,
                    const QString& line, const QString& key)>
      OnOpenOrder;
  CallerLookupFn OnLookupCaller;
  // The file of "엑셀로 저장[F7]" (a save dialog by default); empty: cancelled.
  std::function<QString(const QString& proposed)> AskSaveFile;

  int LastRow = -1;
  FullLogModel* Model = nullptr;
  QTableView* Grid = nullptr;
  QPushButton* ButtonInfo = nullptr;     // 고객정보[F3]
  QPushButton* ButtonDelete = nullptr;   // 자료삭제[F4]
  QPushButton* ButtonRange = nullptr;    // 일괄삭제[F5]
  QPushButton* ButtonRematch = nullptr;  // 고객정보재확인[F6]
  QPushButton* ButtonExcel = nullptr;    // 엑셀로 저장[F7]
  QPushButton* ButtonClose = nullptr;    // 창닫기[Esc]

  void ApplyLogRights();
  void LoadFullLog();
  void CustomerInfo();
  void DeleteRow();
  void RangeDelete();
  void Rematch();
  void SaveExcel();
  int currentRow() const;
  // The grid as sheet rows (titles first).
  TxXlsRows sheetRows() const;

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  xDataSet m_older, m_current;
  bool m_shown = false;
};
