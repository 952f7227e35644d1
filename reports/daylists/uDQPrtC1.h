#pragma once
// The day's delivery list on A4 (layout "0" of DQS_CFORM): four lines per
// order with its content and customer, the totals per delivery person one
// per line at the end of the list.
//   lines 1-8    page header (".TITLE" on line 1)
//   lines 9-12   one order
//   line 15      before the totals; 16 first delivery person, 17 the others
//                (only when no delivery person was chosen); 18; 19 the totals
//   lines 20-21  every page foot
// At the end of the list, when the totals would not fit on the page, lines
// 20-21 close it and the totals go on a new page.
#include "reports/uDQPrtFrame.h"

class TDQPrtC1 : public TDQPrtFrame {
 public:
  TDQPrtC1();

 protected:
  void BeforeRun() override;
  void AfterRun() override;
  void StartCopy() override;
  void PrintDetail() override;
  bool CheckRoom() override;
  void PrintFooter() override;

 private:
  TSumTable m_men;
  TDQTableSpot m_guestSpot;
};
