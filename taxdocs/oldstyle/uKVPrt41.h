#pragma once
// TKVPrt41: an old-style tax invoice on the shop's own continuous
// two-part form (SGS_SFORM "1", "KVPRT#41"), 44 lines a form, four rows;
// the totals in plain digits, the receipt kind marked "===".
#include "oldstyle/SGFormPrinter.h"

class TKVPrt41 : public TSGFormPrinter {
 public:
  TKVPrt41();
  static const TTaxFormLayout& Form();

 protected:
  const TTaxFormLayout& Layout() const override { return Form(); }
};
