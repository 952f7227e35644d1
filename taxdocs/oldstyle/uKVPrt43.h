#pragma once
// TKVPrt43: an old-style tax invoice on another supplier's A4 sheet of
// 183 mm x 133 mm (SGS_SFORM "2", "KVPRT#43"), two copies a sheet, four
// rows, cells shifted in whole printer dots; the
// same paper as the current-style form "3", whose place table it prints.
#include "oldstyle/SGFormPrinter.h"

class TKVPrt43 : public TSGFormPrinter {
 public:
  TKVPrt43();
  static const TTaxFormLayout& Form();

 protected:
  const TTaxFormLayout& Layout() const override { return Form(); }
  void HeadValues(TFormValues& v) const override;
  void RowValues(int k, const TTaxLine& l, TFormValues& r) const override;
};
