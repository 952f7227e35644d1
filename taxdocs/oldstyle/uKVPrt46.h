#pragma once
// TKVPrt46: an old-style transaction statement on the shop's own A4 sheet
// (SGS_GFORM "0" or "2", "KVPRT#46"): 15 rows a page, as many pages as
// the document needs ("p / P" when there are two or more), two copies a
// page. Every total is the sum of the rows it stands under: a page the
// document runs on from shows the sum of its rows and "다음 장에 계속";
// each page after the first begins with the row "전장 이월", the sums of
// the pages before it, followed by 14 lines; the last page shows the
// document's totals.
#include "oldstyle/SGFormPrinter.h"

class TKVPrt46 : public TSGFormPrinter {
 public:
  static constexpr int kLinesPerPage = 15;
  // The words of the row carried from the page before, and of a page the
  // document runs on from.
  static QString CarriedWords();
  static QString GoesOnWords();
  TKVPrt46();
  static const TTaxFormLayout& Form();

 protected:
  const TTaxFormLayout& Layout() const override { return Form(); }
  void PrintRecord() override;
  void HeadValues(TFormValues& v) const override;
  void RowValues(int k, const TTaxLine& l, TFormValues& r) const override;
};
