#pragma once
// The day's order list on A4 (DQS_DFORM "1"): four lines per order with its
// content, the delivered and undelivered totals.
//   lines 1-8    page header (".TITLE" on line 1)
//   lines 9-12   one order (also the Excel row, with captions)
//   end of list: line 13, line 14 down to 8 lines above the page's last
//                line, lines 15-16 with the totals
//   lines 17-18  every page foot, with the totals so far
#include "reports/uDQPrtFrame.h"

class TDQPrtD1 : public TDQPrtFrame {
 public:
  TDQPrtD1();

 protected:
  void BeforeRun() override;
  void AfterRun() override;
  void StartCopy() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  struct Total {
    qint64 count = 0;
    qint64 sum = 0;
  };
  Total m_all, m_yes, m_no;
  TDQTableSpot m_guestSpot;
};
