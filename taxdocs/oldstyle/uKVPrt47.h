#pragma once
// TKVPrt47: an old-style tax invoice on another supplier's A4 sheet of
// 182 mm x 128 mm (SGS_SFORM "3", "KVPRT#47"), two copies a sheet, four
// rows, the receipt kind marked "○".
#include "oldstyle/SGFormPrinter.h"

class TKVPrt47 : public TSGFormPrinter {
 public:
  TKVPrt47();
  static const TTaxFormLayout& Form();

 protected:
  const TTaxFormLayout& Layout() const override { return Form(); }
  // The number's cells take the number padded on the left to 7 characters.
  void HeadValues(TFormValues& v) const override;
  void RowValues(int k, const TTaxLine& l, TFormValues& r) const override;
};
