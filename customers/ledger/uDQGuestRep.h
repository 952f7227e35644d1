#pragma once
// TFormDQGuestRep (" 고객관리대장"): the whole customer master as a list
// for work on many customers at once: selecting by conditions (F11) or by
// hand (Space), renumbering (F2 one, F3 from here on), deleting, the
// ledger print and customer cards, DM labels, SMS, Excel export and
// import, and queueing the shown customers for the app server. A
// long-lived tool window that stays on top; each show draws a new
// selection mark.
#include "ledger/LedgerListKit.h"

class TFormDQGuestRep : public TxLedgerList {
  Q_OBJECT
 public:
  explicit TFormDQGuestRep(QWidget* owner = nullptr);

  // The 25 columns of the grid (KVM99_N, KVM39_N, KVM49_N calculated).
  QList<xGridColumn> Columns() override;

  const QString& cell() const { return m_cell; }
  xDataSet& guests() { return m_rows; }

  void ReadLedgerSettings();
  void ApplyRights();

  // The operations of the buttons.
  void MultiSelect();            // F11
  void DeleteCurrent();          // F4
  void ChangeNumbers(bool all);  // F2 / F3
  void PrintCards();             // F8
  void PrintLedger();            // F9
  void ExportExcel();
  void ImportExcel();
  void SendSMS();
  void PrintDM();
  void QueueForApp();   // pop-up item 2
  void ShowCustomer();  // F7

  QPushButton* BitBtnScopeClear = nullptr;  // F12
  QPushButton* BitBtnExport = nullptr;
  QPushButton* BitBtnImport = nullptr;

 protected:
  void openRows() override;
  void gridShown() override;
  void shown() override;

 private:
  void seekClick();
  void sortClick();
  void settingsClick();
  void memoSearch();

  QString m_cell = QStringLiteral("1");
  QString m_syncMode = QStringLiteral("N");
};
