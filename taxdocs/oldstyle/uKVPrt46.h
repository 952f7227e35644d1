#pragma once
// TKVPrt46: an old-style transaction statement on the shop's own A4 sheet
// (SGS_GFORM "0" or "2", "KVPRT#46"): 15 lines a page, as many pages as
// the document needs ("p / P" when there are two or more), two copies a
// page, the document's totals on every page.
#include "oldstyle/SGFormPrinter.h"

class TKVPrt46 : public TSGFormPrinter {
 public:
  static constexpr int kLinesPerPage = 15;
  TKVPrt46();
  static const TTaxFormLayout& Form();

 protected:
  const TTaxFormLayout& Layout() const override { return Form(); }
  void PrintRecord() override;
  void HeadValues(TFormValues& v) const override;
  void RowValues(int k, const TTaxLine& l, TFormValues& r) const override;
};
