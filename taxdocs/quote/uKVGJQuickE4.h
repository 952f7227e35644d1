#pragma once
// TFormKVGJQuickE4: the report form made for one customer (layout "4"): the
// frame, title, date, customer, amount and total rows and remarks box of
// layout "3", a table of 12 rows in its own column order with "대" as the
// size, and empty frames where that customer's fixed supplier block,
// remark lines and footer stand.
#include "quote/QuoteReportForm.h"

class TFormKVGJQuickE4 : public TQuoteReportForm {
 public:
  QString Name() const override { return QStringLiteral("TFormKVGJQuickE4"); }
  const TA4Form& Form() const override;
  int Rows() const override { return 12; }
};
