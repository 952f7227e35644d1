#pragma once
// The scope of the day's delivery list (" 범위설정"): one delivery person or
// all, and the two choices of the text printers (sales total, orders
// without a remark only). The two check boxes are kept per PC in
// KVSTRING.INI [DQScope31] "SUMOK" / "SPCOK" ("Y"/"N") and written at every
// close, a cancel included; the window's place under "DQScope31".
#include <QString>

#include "widgets/xOrderDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TxEdit;

class TFormDQScope31 : public TxOrderDialog {
  Q_OBJECT
 public:
  explicit TFormDQScope31(QWidget* parent = nullptr);

  QGroupBox* GroupBoxMan = nullptr;       // "배달자"
  QLabel* Label1 = nullptr;               // "배달자명을 지정하지 않으면"
  QLabel* Label2 = nullptr;               // "전체배달자현황을 인쇄합니다."
  QLabel* Label3 = nullptr;               // "배달자명"
  TxEdit* xEditMan = nullptr;             // the delivery person's name
  QPushButton* ButtonMan = nullptr;       // "?"
  QToolButton* SpeedButtonCls = nullptr;  // "지정안함(&Z)"
  QCheckBox* CheckBoxSumOK = nullptr;     // " 판매총액을 인쇄합니다"
  QCheckBox* CheckBoxSpcOK = nullptr;     // " 비고가 공백인 자료만 인쇄합니다"
  QPushButton* BitBtnOK = nullptr;        // "진행[F12]"
  QPushButton* BitBtnCancel = nullptr;    // "취소[Esc]"

  // "?": the delivery-person picker; on OK its name, trimmed, goes into the
  // edit. The focus goes to "진행[F12]" in every case.
  void ButtonManClick();
  // "지정안함(&Z)": the name emptied.
  void SpeedButtonClsClick();

 protected:
  void firstShow() override;
  void lastClose() override;
  bool eventFilter(QObject* o, QEvent* e) override;
};

// The dialog for one call: true on "진행[F12]" with the three fields set;
// false on cancel, the fields unchanged.
class TxDQScope31 {
 public:
  QString ManName;
  bool SumOK = false;
  bool SpcOK = false;
  bool Execute(QWidget* owner = nullptr);
};
