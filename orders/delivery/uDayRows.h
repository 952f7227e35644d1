#pragma once
// Small pieces the delivery, cancelled-order and repair screens share: the
// fourteen order slots, a locked edit of the current record, the history
// row of one order slot and the line amounts of an order.
#include <QDate>
#include <QString>
#include <array>
#include <utility>

#include "orderlib/uLibDQPrt.h"
#include "tables/uLibKV.h"


// Seeks the live history row of an order's slot on tag DQH1Q (key
// DQH1Q + DQH03); true when it is current. A blank order number finds none.
bool xSeekHistorySlot(xDataSet& history, const QString& orderNo, char slot);

// One slot of the current order row, as stored.
struct TDaySlot {
  QString code, name, kind;  // kind: four blanks stored read back as ""
  qint64 price = 0, quantity = 0;
  qint64 amount = 0;  // the line amount after the order discount
};

// The slots of the day table's current row with their line
// amounts: blank kind quantity x price, "무료" and "실적" 0, "쿠폰"
// -(quantity x price), any other kind at the order's rate DQD09 rounded
// half to even; then DQD1A taken from the named "적용" lines first and
// from every named line next.
std::array<TDaySlot, kMenuLines> xDaySlots(const xDataSet& day);

// Writes a history row's order fields from a slot (DQH01 date text,
// DQH02 customer, DQH04-DQH11) on the current record of `history`.
void xWriteHistoryLine(xDataSet& history, const QString& dateText, const QString& customerNo, const QString& orderTime,
                       const TDaySlot& slot, int rate);

// Forces what a walk wrote at the normal commit level to the disk (the
// table and its index): one flush at the end instead of one per write.
void xFlushDataSet(xDataSet& ds);
