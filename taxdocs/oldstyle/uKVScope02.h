#pragma once
// TFormKVScope02 and TFormKVScope03 (" 범위설정"): the range of the two
// old-style issue lists: a day, a month or a period of line dates and an
// optional company name; TFormKVScope02 also asks whether subtotals per
// document are printed ([KVScope02] DocuMode).
#include "oldstyle/uKVPrt44.h"
#include "widgets/xOrderDialog.h"

class QRadioButton;
class TxEdit;

class TFormKVScope02 : public TxOrderDialog {
  Q_OBJECT
 public:
  // withSubtotals: TFormKVScope02; without: TFormKVScope03.
  explicit TFormKVScope02(bool withSubtotals, QWidget* parent = nullptr);

  TxEdit* EditCompany = nullptr;
  QRadioButton* RadioDay = nullptr;     // "일  별"
  QRadioButton* RadioMonth = nullptr;   // "월  별"
  QRadioButton* RadioPeriod = nullptr;  // "기간별"
  TxEdit* EditDay = nullptr;
  TxEdit* EditMonth = nullptr;
  TxEdit* EditFrom = nullptr;
  TxEdit* EditTo = nullptr;
  QRadioButton* RadioSubtotal = nullptr;    // "문서번호별로 소계를 출력합니다."
  QRadioButton* RadioNoSubtotal = nullptr;  // "문서번호별로 소계를 출력하지 않습니다."
  QPushButton* ButtonOK = nullptr;          // "설정[F12]"
  QPushButton* ButtonCancel = nullptr;      // "취소[Esc]"

  // Kind 0 until "설정[F12]".
  TSGListRange Result() const { return m_result; }

 protected:
  void firstShow() override;
  void lastClose() override;

 private:
  void showKind();
  bool m_subtotals;
  TSGListRange m_result;
};

class TFormKVScope03 : public TFormKVScope02 {
  Q_OBJECT
 public:
  explicit TFormKVScope03(QWidget* parent = nullptr) : TFormKVScope02(false, parent) {
    setObjectName(QStringLiteral("FormKVScope03"));
  }
};
