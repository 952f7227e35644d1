/*
 * Sets up the shared menu board with 172 cells on six panels, without product codes.
 */
#include "entry/uDQDayList2.h"

TFormDQDayList2::TFormDQDayList2(QWidget* parent)
    : TMenuBoardView(kCells, 6, false, QStringLiteral("DQDayList2"), QStringLiteral("주문[F12]"),
                     QStringLiteral("취소[Esc]"), parent) {
  setObjectName(QStringLiteral("FormDQDayList2"));
}

#include "moc_uDQDayList2.cpp"
