#pragma once
// TFormDQGuestRep (" 고객관리대장"): the whole customer master as a list
// for work on many customers at once: selecting by conditions (F11) or by
// hand (Space), renumbering (F2 one, F3 from here on), deleting, the
// ledger print and customer cards, DM labels, SMS, Excel export and
// import, and queueing the shown customers for the app server. A
// long-lived tool window that stays on top; each show draws a new
// selection mark.
#include <QWidget>
#include <functional>

#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "tables/xTableModel.h"

class QLabel;
class QPushButton;
class TListGrid;

class TFormDQGuestRep : public QWidget, public IxTakesHandOffs {
  Q_OBJECT
 public:
  explicit TFormDQGuestRep(QWidget* owner = nullptr);
  ~TFormDQGuestRep() override;

  void takeHandOffs(const xMainHandOffs& handOffs) override { m_handOffs = handOffs; }

  // The 25 columns of the grid (KVM99_N, KVM39_N, KVM49_N calculated).
  QList<xGridColumn> Columns();

  // State of the selection.
  const QString& mark() const { return m_mark; }
  int markedCount() const { return m_count; }
  const QString& condition() const { return m_condition; }
  int conditionCount() const { return m_count2; }
  const QString& cell() const { return m_cell; }
  xDataSet& guests() { return m_dqm; }

  void ReadLedgerSettings();
  void ColourColumns();
  void ApplyRights();
  void ShowPosition();

  // Runs `work` over the marked rows (or the rows shown when none is
  // marked), then shows what was shown before.
  void OnMarkedRows(const std::function<void()>& work);

  // The operations of the buttons.
  void MultiSelect();    // F11
  void AllRows();        // F12
  void ToggleMark();     // Space
  void DeleteCurrent();  // F4
  void ChangeNumbers(bool all);  // F2 / F3
  void PrintCards();     // F8
  void PrintLedger();    // F9
  void ExportExcel();
  void ImportExcel();
  void SendSMS();
  void PrintDM();
  void QueueForApp();    // pop-up item 2
  void ShowCustomer();   // F7

  TListGrid* Grid = nullptr;
  QLabel* LabelPosition = nullptr;
  QPushButton* BitBtnSeq = nullptr;
  QPushButton* BitBtnAuto = nullptr;
  QPushButton* BitBtnDel = nullptr;
  QPushButton* BitBtnSeek = nullptr;
  QPushButton* BitBtnSort = nullptr;
  QPushButton* BitBtnInfo = nullptr;
  QPushButton* BitBtnCard = nullptr;
  QPushButton* BitBtnRep = nullptr;
  QPushButton* BitBtnMulty = nullptr;
  QPushButton* BitBtnScopeClear = nullptr;
  QPushButton* BitBtnExport = nullptr;
  QPushButton* BitBtnImport = nullptr;
  QPushButton* BitBtnPrtDM = nullptr;
  QPushButton* BitBtnSMS = nullptr;
  QPushButton* BitBtnSet = nullptr;
  QPushButton* BitBtnClose = nullptr;
  QPushButton* NavButtons[5] = {};

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildUi();
  void openTables();
  void closeTables();
  void refresh();
  void seekClick();
  void sortClick();
  void settingsClick();
  void memoSearch();
  void move(int how);
  void fail(const std::exception& error);

  xDataSet m_dqm;
  xDataSet m_events;
  QString m_root;
  QString m_mark;
  int m_count = 0;
  QString m_condition;
  int m_count2 = 0;
  QString m_cell = QStringLiteral("1");
  QString m_syncMode = QStringLiteral("N");
  xMainHandOffs m_handOffs;
};
