#pragma once
// TFormKVECashPri (" 개별 발행이력"): the cash receipts of one customer, in
// the order of their issue dates, with an Excel export. The main window
// makes it at start; the list screen hands it the current row's customer.
#include <QVector>
#include <QWidget>

#include "excel/uDBF2Excel.h"
#include "tables/uLibKV.h"

class QLabel;
class QMenu;
class QPushButton;
class xSearchGrid;

// The fields and titles of the history's Excel export, in their order.
QVector<TxExcelField> ECashHistoryExcelFields();

class TFormKVECashPri : public QWidget {
  Q_OBJECT
 public:
  explicit TFormKVECashPri(QWidget* parent = nullptr);
  ~TFormKVECashPri() override;

  // Shows the window (not modal) and the history of the customer.
  void OpenHistory(const QString& customerNo, const QString& name);
  // The rows of one customer number (KVEC14), with the caption
  // " 개별발행이력 : " + the trimmed name and the count in the label.
  void GetCustomerHistory(const QString& customerNo, const QString& name);
  // Pop-up "&1. 엑셀로 저장하기": the export window over the rows shown.
  void SaveToExcel();

  xDataSet& table() { return m_ds; }

  xSearchGrid* DBGrid1 = nullptr;
  QLabel* LabelCount = nullptr;
  QPushButton* BitBtnClose = nullptr;  // "확인[Esc]"
  QMenu* PopupMenu1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void openTable();
  void closeTable();

  xDataSet m_ds;
};
