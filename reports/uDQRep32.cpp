/*
 * On OK, takes a title from the chosen scope, applies the filter and prints the customer table.
 */
#include "uDQRep32.h"

#include "uDQPrt32.h"
#include "widgets/xDialogSupport.h"

TFormDQRep32::TFormDQRep32(QWidget* parent)
    : TFormDQRepRegister(QStringLiteral("DQRep32"), QStringLiteral(" 보고서 (지역별 고객등록현황)"),
                         QStringLiteral("KVM32"), parent) {}

void TFormDQRep32::BitBtnOKClick() {
  QString title;
  {
    // The block ends the wait cursor before printing starts.
    xWaitCursor wait;
    title = xRegisterTitle(QStringLiteral("지역별 고객등록현황"), scope());
    applyFilter();
  }
  TDQPrt32 prt;
  prt.Table = &m_dqm;
  prt.Execute(title);
}
