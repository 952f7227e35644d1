#include "oldstyle/uKVPrt43.h"

#include "forms/uKVPrt3S.h"
#include "text/xText.h"

TKVPrt43::TKVPrt43() : TSGFormPrinter(xSGPrintSpec("KVPRT#43", "15", 6), 4, 11, 10) {}

const TTaxFormLayout& TKVPrt43::Form() {
  // The same paper as the current-style form "3": one place table for both.
  return *xTaxInvoiceForm(QStringLiteral("3"));
}

void TKVPrt43::HeadValues(TFormValues& v) const {
  TSGFormPrinter::HeadValues(v);
  // This form always shows its cells and grand total.
  v.SetFlag("CELLS", true);
  v.SetFlag("CELLSVAT", true);
}

void TKVPrt43::RowValues(int k, const TTaxLine& l, TFormValues& r) const {
  TSGFormPrinter::RowValues(k, l, r);
  SheetZeroRules(k, l, r);
  r.SetFlag("RVAT", r.Holds("AMT"));
}
