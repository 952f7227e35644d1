#pragma once
// TFormKVECashCancel (" 현금영수증 승인취소"): asks for the reason of an
// interactive cancel. The reason is accepted when it holds more than 3
// bytes (two Korean characters).
#include "widgets/xOrderDialog.h"

class QLabel;
class QPushButton;
class TxEdit;

class TFormKVECashCancel : public TxOrderDialog {
  Q_OBJECT
 public:
  explicit TFormKVECashCancel(QWidget* parent = nullptr);

  // The trimmed reason after an OK close.
  QString reason() const;
  // "확인[F12]": accepts, or shows the hint in the label and selects the edit.
  void Confirm();

  TxEdit* EditReason = nullptr;
  QPushButton* BitBtnTrade = nullptr;  // "거래취소"
  QPushButton* BitBtnError = nullptr;  // "오류발급취소"
  QLabel* LabelMsg = nullptr;
  QPushButton* BitBtnOk = nullptr;     // "확인[F12]"
  QPushButton* BitBtnClose = nullptr;  // "닫기[Esc]"

 protected:
  void firstShow() override;
};

// The reason is long enough: more than 3 bytes once trimmed.
bool ECashReasonAccepted(const QString& reason);
// "취소사유를 한글로 2글자 이상 입력하세요"
QString ECashReasonRefusal();
