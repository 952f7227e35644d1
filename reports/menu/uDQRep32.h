#pragma once
// " 보고서 (지역별 고객등록현황)": the registration report grouped by
// province and district (DQM.DBF in KVM32 order), printed by TDQPrt32.
#include "menu/uDQRep31.h"

class TFormDQRep32 : public TFormDQRepRegister {
  Q_OBJECT
 public:
  explicit TFormDQRep32(QWidget* parent = nullptr);

 protected:
  void BitBtnOKClick() override;
};
