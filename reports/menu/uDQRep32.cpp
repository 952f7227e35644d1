/*
 * Reuses the registration window unchanged, supplying its own key, caption, order tag and printer.
 */
#include "menu/uDQRep32.h"

#include "menuprints/uDQPrt32.h"

TFormDQRep32::TFormDQRep32(QWidget* parent)
    : TFormDQRepRegister(QStringLiteral("DQRep32"), QStringLiteral(" 보고서 (지역별 고객등록현황)"),
                         QStringLiteral("KVM32"), parent) {}

void TFormDQRep32::BitBtnOKClick() { printWith<TDQPrt32>(QStringLiteral("지역별 고객등록현황")); }

#include "moc_uDQRep32.cpp"
