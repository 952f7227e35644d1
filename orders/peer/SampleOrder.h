#pragma once
// The order the order peers and the order-save benchmark type: one dish
// ("A1" 짜장면 at 6,000 won) ordered 1 + n % 3 times, every other line empty.
#include <QString>

#include "orders/entry/OrderDraft.h"

inline void fillSampleOrder(OrderDraft& d, int n) {
  for (int l = 1; l <= 14; ++l) d.Lines.Quantities[l] = 0;
  d.Lines.Codes[1] = QStringLiteral("A1");
  d.Lines.Names[1] = QStringLiteral("짜장면");
  d.Lines.Kinds[1] = QStringLiteral("    ");
  d.Lines.Prices[1] = 6000;
  d.Lines.Quantities[1] = 1 + n % 3;
}
