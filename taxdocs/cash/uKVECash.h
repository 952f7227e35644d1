#pragma once
// TFormKVECash (" 현금영수증 관리"): the working screen of cash receipts, a
// grid over KVECASH.DBF from which receipts are entered and changed,
// found, sorted, marked, printed, sent for approval, cancelled and
// deleted, issue lists are printed and one customer's history is shown.
// The main window makes it at start, hands it SeekPartner before every
// show (IxTakesHandOffs) and shows it, not modal.
#include <optional>

#include "grids/xMarkedList.h"
#include "platform/xbase/Expression.h"
#include "cash/ECashListOps.h"
#include "cash/ECashPrint.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"

class QPushButton;
struct xShownRow;

class TFormKVECash : public xMarkedListScreen, public IxTakesHandOffs {
  Q_OBJECT
 public:
  explicit TFormKVECash(QWidget* parent = nullptr);
  ~TFormKVECash() override;

  void takeHandOffs(const xMainHandOffs& handOffs) override { m_seekPartner = handOffs.seekPartner; }

  void AddReceipt();      // "신규입력[F2]"
  void ChangeReceipt();   // "자료수정[F3]", double click
  void SortOrder();       // "정렬[F6]"
  void SeekReceipt();     // "검색[F5]"
  void PrintReceipts();   // "현금영수증 인쇄[F7]"
  void OpenQN();          // "QN 현금영수증"
  void OpenSettings();    // "환경설정"
  void ShowHistory();     // "개인이력"
  void CancelApproval();  // pop-up "&1. 승인취소"
  void DeleteCurrent();   // pop-up "&2. 자료삭제"
  // Pop-up "&3." (period) and "&4." (customer): the range dialog, then the
  // issue list's receiver.
  void PrintIssueList(ECashIssueRange::List list);
  void ToggleMark() override;  // Space
  void ApplyRights();
  void MarkSortColumn() override;
  void ShowRecordPosition() override;

  xDataSet& table() { return m_ds; }
  const TECashSet& printSettings() const { return m_printSet; }

  QPushButton* SpeedButtonSet = nullptr;
  QPushButton* SpeedButtonAdd = nullptr;
  QPushButton* SpeedButtonRep = nullptr;
  QPushButton* SpeedButtonSrt = nullptr;
  QPushButton* SpeedButtonSek = nullptr;
  QPushButton* SpeedButtonPrt = nullptr;
  QPushButton* SpeedButtonQNCash = nullptr;
  QPushButton* SpeedButtonPri = nullptr;
  QPushButton* SpeedButtonExt = nullptr;
  QAction* PopUpCancel = nullptr;
  QAction* PopUpDele = nullptr;
  QAction* PopUpPeriod = nullptr;
  QAction* PopUpCustomer = nullptr;

 protected:
  xDataSet& listSet() override { return m_ds; }
  QList<xGridColumn> gridColumns() const override;
  void openTables() override;
  void shown() override;
  void closeTables() override { closeListTables({&m_ds}); }

 private:
  xDataSet m_ds;
  // The extra filter of the authorisation window; no command sets it.
  std::optional<xbase::Condition> m_extra;
  bool m_extraOn = false;
  TECashSet m_printSet;
  TSeekPartnerEvent m_seekPartner;
};
