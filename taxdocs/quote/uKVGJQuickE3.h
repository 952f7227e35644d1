#pragma once
// TFormKVGJQuickE3: the shop's own A4 report form of a quote (layout "3"):
// title, date, customer, the supplier block from the quote settings, the
// amount in words and figures with the VAT mode, 11 rows, the total and six
// remark lines. The footer (the supplier's web address and logo) stays
// empty.
#include "quote/QuoteReportForm.h"

class TFormKVGJQuickE3 : public TQuoteReportForm {
 public:
  QString Name() const override { return QStringLiteral("TFormKVGJQuickE3"); }
  const TA4Form& Form() const override;
  int Rows() const override { return 11; }
};
