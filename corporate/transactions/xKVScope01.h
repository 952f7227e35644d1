#pragma once
// TFormKVScope01 (" 범위설정"): the range of a ledger print: one day, one
// month, a period or everything, a transaction content (exact, or blank for
// all) and a remark fragment.
#include <QDialog>

#include "transactions/uKVPrtR0.h"
#include "widgets/xDateRangeBox.h"

class QLabel;
class QPushButton;
class TxEdit;

class TFormKVScope01 : public TxRangeDialog {
  Q_OBJECT
 public:
  explicit TFormKVScope01(QWidget* parent = nullptr);

  // Kind 0 unless "설정[F12]" closed the dialog.
  TLedgerScope Result() const { return m_result; }

  TxEdit* EditContent = nullptr;
  TxEdit* EditRemark = nullptr;
  QPushButton* ButtonTable = nullptr;  // "테이블"
  QPushButton* ButtonBlank = nullptr;  // "공 백"

  void Confirm() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void pickContent();

  TLedgerScope m_result;
};
