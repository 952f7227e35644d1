/*
 * Sets up the shared menu board with 107 cells on four panels, product codes included.
 */
#include "entry/uDQDayList.h"

TFormDQDayList::TFormDQDayList(QWidget* parent)
    : TMenuBoardView(kCells, 4, true, QStringLiteral("DQDayList"), QStringLiteral("선택된 제품으로 주문처리[F12]"),
                     QStringLiteral("선택작업을 취소합니다[Esc]"), parent) {
  setObjectName(QStringLiteral("FormDQDayList"));
}

#include "moc_uDQDayList.cpp"
