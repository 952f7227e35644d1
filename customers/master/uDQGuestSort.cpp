/*
 * Offers the thirteen customer sort orders in a dialog and gives the name of an order from its
 * tag, both from one shared list.
 */
#include "master/uDQGuestSort.h"


const QStringList& xGuestSortItems() {
  static const QStringList items = {"1.관리번호순", "2.고객성명순", "3.배달장소순", "4.등록일자순", "5.최근방문순",
                                    "6.카드번호순", "7.실적금액순", "8.실적횟수순", "9.누적금액순", "a.우편번호순",
                                    "b.행정구역순", "c.전화번호순", "d.주문잔여순"};
  return items;
}

QString xGuestSortName(int tag) {
  if (tag < 1 || tag > xGuestSortItems().size()) return QString();
  // Tags count from 1 and the list from 0; mid(2) drops the key and dot, so tag 10 gives "우편번호순"
  // from "a.우편번호순".
  return xGuestSortItems().at(tag - 1).mid(2);
}

TFormDQGuestSort::TFormDQGuestSort(QWidget* parent)
    : TxTagSortDialog(
          xGuestSortItems(),
          {.rows = (int(xGuestSortItems().size()) + 2) / 3, .letters = true, .marksClose = true, .returnCloses = true},
          QStringLiteral("DQGuestSort"), 290, 360, parent) {
  setObjectName(QStringLiteral("FormDQGuestSort"));
}

#include "moc_uDQGuestSort.cpp"
