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

class TFormKVScope01 : public QDialog, public TxDateRangeBox {
  Q_OBJECT
 public:
  explicit TFormKVScope01(QWidget* parent = nullptr);

  // Kind 0 unless "설정[F12]" closed the dialog.
  TLedgerScope Result() const { return m_result; }

  TxEdit* EditContent = nullptr;
  TxEdit* EditRemark = nullptr;
  QPushButton* ButtonTable = nullptr;  // "테이블"
  QPushButton* ButtonBlank = nullptr;  // "공 백"
  QPushButton* BitBtnOK = nullptr;     // "설정[F12]"
  QPushButton* BitBtnCancel = nullptr; // "취소[Esc]"

  void Confirm();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 public slots:
  void done(int r) override;

 private:
  void pickContent();

  TLedgerScope m_result;
};
