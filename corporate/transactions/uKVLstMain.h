#pragma once
// TFormKVLstMain (" 거래내역"): the transaction ledger of one company in
// KVLST.DBF (sales, payments, the running receivable balance) with two list
// tabs over every company: the receivable balance of each company and the
// entries of a period, both exportable to Excel. The ledger print and its
// settings are TKVPrtR0, TFormKVScope01 and TFormKVLstSet.
//
// The opener sets CompanyNo (KVM05), CompanyName (KVM01) and OwnerKind "C",
// shows the screen modally and frees it. The mode is the entry panel's
// caption: "자료조회", "신규입력" or "자료수정". Logic: LedgerBook,
// LedgerLists.
#include <QDialog>
#include <QHash>
#include <functional>

#include "transactions/LedgerLists.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TxEdit;
class xSearchGrid;

class TFormKVLstMain : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVLstMain(QWidget* parent = nullptr);
  ~TFormKVLstMain() override;

  QString CompanyNo;
  QString CompanyName;
  QString OwnerKind = QStringLiteral("C");

  // Tests and scripted runs: the file of an Excel export instead of the
  // save dialog (empty: cancelled).
  std::function<QString(const QString& proposed)> AskSaveFile;

  QString modeCaption() const;
  QString ownerKey() const;
  xDataSet& ledger() { return m_lst; }
  TxEdit* edit(const QString& field) const { return m_edits.value(field); }

  void ShowLedgerEntry();
  void NewLedgerEntry();
  void ChangeLedgerEntry();
  bool SaveLedgerEntry();
  void DeleteLedgerEntry();
  void RecalcAll();
  void ComputeLedgerAmount();
  void ApplyVatRule();
  void ApplyReceivableRule();
  void FillReceivablesGrid();
  void FillPeriodGrid();
  // " 엑셀로 저장[F5] " of the list tab shown; the file written or empty.
  QString ExportCurrentList();
  // The proposed export file of a list tab (1 receivables, 2 period).
  static QString ProposedExportPath(int tab);
  void PrintLedger();
  void OpenSettings();

  QTabWidget* PageControl = nullptr;
  QLabel* LabelName = nullptr;
  QLabel* LabelCount = nullptr;
  xSearchGrid* DBGrid1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QGroupBox* GroupBoxEntry = nullptr;
  QCheckBox* CheckLst02 = nullptr;  // the last date again
  QCheckBox* CheckLst12 = nullptr;  // 10 % VAT
  QCheckBox* CheckLst06 = nullptr;  // amount paid at once
  QPlainTextEdit* MemoNote = nullptr;
  QPushButton* NavFirst = nullptr;
  QPushButton* NavPrior = nullptr;
  QPushButton* NavNext = nullptr;
  QPushButton* NavLast = nullptr;
  QPushButton* NavRefresh = nullptr;
  QPushButton* BitBtnNew = nullptr;     // "신규입력[F2]"
  QPushButton* BitBtnRep = nullptr;     // "자료수정[F3]"
  QPushButton* BitBtnDel = nullptr;     // "자료삭제[F4]"
  QPushButton* BitBtnCalc = nullptr;    // "잔액계산[F7]"
  QPushButton* BitBtnPrint = nullptr;   // "보 고 서[F9]"
  QPushButton* BitBtnSet = nullptr;     // "환경설정"
  QPushButton* BitBtnSave = nullptr;    // "자료저장[F12]"
  QPushButton* BitBtnCancel = nullptr;  // "취소[Esc]"
  QPushButton* BitBtnExit = nullptr;    // "완료[Esc]"
  QTableView* GridMisu = nullptr;
  QTableView* GridPeriod = nullptr;
  CorpRowsModel* MisuModel = nullptr;
  CorpRowsModel* PeriodModel = nullptr;
  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  QPushButton* ButtonFrom = nullptr;  // "부터"
  QPushButton* ButtonTo = nullptr;    // "까지"

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  QWidget* buildEntryTab();
  QWidget* buildListTab(bool period);
  TxEdit* makeEdit(const QString& field, int maxBytes, const QString& format = QString());
  void EnterBrowseMode();
  void EnterEditMode(const QString& caption);
  // Notes the current row as a change starts from it.
  void LoadLedgerEntry();
  bool browsing() const;
  void navigate(int how);
  void tabChanged(int index);
  void pick(const QString& field);
  void pickPeriodDate(TxEdit* e);
  void ClearEntryFields();

  xDataSet m_lst;
  // The row a "자료수정" entry loaded (its entry fields count; the
  // balance moves with other rows' saves).
  xLoadedRecord m_loaded;
  QHash<QString, TxEdit*> m_edits;
  bool m_opened = false;
};
