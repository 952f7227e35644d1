#pragma once
// TFormKVTel (" 수신내역"): the incoming calls of one customer or company as
// the caller-ID program logged them, first from the older log KVCID.DBF,
// then from the current log KVCIDT.DBF, at most 3000 rows, with an Excel
// export. Created by the caller, shown modally and freed.
#include <QDialog>
#include <QList>
#include <QString>

class QStandardItemModel;
class QPushButton;
class QTableView;

// One listed call.
struct TKVTelCall {
  QString when;         // CIDDATE + " " + CIDTIME
  QString tel;          // CIDTELE
  QString line;         // CIDLINE
  QString name;         // CIDNAME
  QString address;      // CIDADDR
  bool missed = false;  // CIDBUFF "B"
};

// The calls of a number (CIDSERI, compared as the stored 10-character
// number) and kind (CIDMODE: "P" customer, "C" company) in the data root,
// oldest first: the older log by date, then the current log by date, at
// most `limit` in all. A missing log adds nothing.
QList<TKVTelCall> xLoadCustomerCalls(const QString& dataRoot, const QString& customerNo, const QString& kind,
                                     int limit = 3000);

// The export file: <program folder>/DOC/TOLVEN-수신내역-<number trimmed>.XLS.
QString xCallHistoryExportPath(const QString& customerNo);

class TFormKVTel : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVTel(QWidget* parent = nullptr);

  // ---- set by the caller before the show
  QString CustomerKind;  // "P" or "C"
  QString CustomerNo;

  void SetupGrid();
  void LoadCalls();
  // F5: the Excel export of the grid; the file it wrote (empty: none).
  QString ExportToExcel();

  QTableView* Grid = nullptr;
  QStandardItemModel* Model = nullptr;
  QPushButton* BitBtnExcel = nullptr;
  QPushButton* BitBtnClose = nullptr;

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool m_closed = false;
};
