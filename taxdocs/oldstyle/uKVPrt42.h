#pragma once
// TKVPrt42: an old-style transaction statement on the shop's own
// continuous two-part form (SGS_GFORM "1", "KVPRT#42"), 44 lines a form,
// 18 rows.
#include "oldstyle/SGFormPrinter.h"

class TKVPrt42 : public TSGFormPrinter {
 public:
  TKVPrt42();
  static const TTaxFormLayout& Form();

 protected:
  const TTaxFormLayout& Layout() const override { return Form(); }
};
