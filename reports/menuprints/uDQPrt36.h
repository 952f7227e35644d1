#pragma once
// Report 6 (TDQPrt36, "dqprt#36.txt"): the sales lines four to a printed line
// (date, amount, weekday), the slots kept from line to line; at the end the
// partly filled last line and the totals per weekday (lines 8-12); lines
// 13-14 close every page. An Excel row per sales line.
#include "menuprints/uDQRepPrint.h"
#include "menu/xReportKinds.h"

class TDQPrt36 : public TDQRepPrint {
 public:
  TDQPrt36();

 protected:
  void StartCopy() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  int m_column = 0;
  TWeekdaySums m_days;
  TFillList m_line;  // .DATE1-4, .SUM1-4, .D1-4
};
