#pragma once
// TKVPrt45: an old-style tax invoice on the shop's own A4 sheet
// (SGS_SFORM "0", "KVPRT#45"), two copies a sheet, four rows.
#include "oldstyle/SGFormPrinter.h"

class TKVPrt45 : public TSGFormPrinter {
 public:
  TKVPrt45();
  static const TTaxFormLayout& Form();

 protected:
  const TTaxFormLayout& Layout() const override { return Form(); }
  void RowValues(int k, const TTaxLine& l, TFormValues& r) const override;
};
