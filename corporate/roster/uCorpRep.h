#pragma once
// TFormCorpRep (" 업체자료 관리대장"): every company of KVC.DBF as a list
// for work on many at once: selecting by conditions (F11) or by hand
// (Space), renumbering (F2 one, F3 from here on) with every row and file
// that carries the number, deleting, cards, the roster, DM labels, SMS,
// e-mail, Excel export and import, and the memo search. A long-lived tool
// window that stays on top; each show draws a new selection mark.
#include <QPointer>

#include "corporate/uKVMemoScan.h"
#include "customers/ledger/LedgerListKit.h"

class TFormCorpRep : public TxLedgerList {
  Q_OBJECT
 public:
  explicit TFormCorpRep(QWidget* owner = nullptr);

  QList<xGridColumn> Columns() override;
  xDataSet& companies() { return m_rows; }

  void ApplyCorpRepRights();

  void MultiSelect();               // F11
  void DeleteCurrent();             // F4
  void ChangeCorpNumber(bool all);  // F2 / F3
  void PrintCards();                // F8
  void PrintRoster();               // F9
  void ExportExcel();
  void ImportExcel();
  void SendSMS();
  void SendMail();
  void PrintDM();
  void ShowOnMaster();  // F7
  void MemoSearch();
  TFormKVMemoScan* memoScan() const { return m_memoScan.data(); }

  // Captions: BitBtnSeq "관리번호변경[F2]", BitBtnAuto "관리번호자동[F3]",
  // BitBtnCard "업체카드[F8]", BitBtnRep "관리대장[F9]".
  QPushButton* BitBtnAll = nullptr;   // "전체자료[F12]"
  QPushButton* BitBtnMail = nullptr;  // " e-메일전송"

 protected:
  void openRows() override;
  void shown() override { ApplyCorpRepRights(); }

 private:
  void seekClick();
  void sortClick();
  void settingsClick();

  QPointer<TFormKVMemoScan> m_memoScan;
};
