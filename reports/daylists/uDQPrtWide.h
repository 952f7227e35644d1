#pragma once
// The landscape lists with every order field and every product slot: the
// delivery lists TDQPrtC2 and TDQPrtC3 (DQS_CFORM "1" and "2") and the
// order lists TDQPrtD2 and TDQPrtD3 (DQS_DFORM "2" and "3"). The "3"
// variants add the customer's visits and mobile and print at font size 7.
//   lines 1-6    page header (".TITLE" on line 3)
//   line 7       separator before every order but the first of a page
//   lines 8-9    the order; lines 10-12 its product slots, each printed
//                only when it holds more than 10 non-blank characters
// Delivery lists: line 13 at the end, the delivery persons four to a row
// (first row line 14, later rows line 15, only when none was chosen), 16,
// 17 with the totals; lines 18-19 on every page foot.
// Order lists: lines 13-14 with the list sum at the end; lines 15-16 on
// every page foot.
#include "reports/uDQPrtFrame.h"

class TDQPrtWide : public TDQPrtFrame {
 protected:
  // delivery: a delivery list (C2, C3), else an order list (D2, D3);
  // withVisits: the "3" variant.
  TDQPrtWide(const QString& file, const QString& formName, bool delivery, bool withVisits);

  void BeforeRun() override;
  void AfterRun() override;
  void StartCopy() override;
  void PrintHeader() override;
  void PrintDetail() override;
  void PrintFooter() override;

  // The triples of the current order (public for the tests through the classes).
  TFillList OrderFill(const TDQGuestRow& g) const;

 private:
  void printMen();

  bool m_delivery;
  bool m_visits;
  bool m_firstOnPage = true;
  qint64 m_count = 0;
  qint64 m_sum = 0;
  TSumTable m_men;
  TDQTableSpot m_guestSpot;
};

// "dqprt#C2.txt" / "DQPRT#C2", landscape.
class TDQPrtC2 : public TDQPrtWide {
 public:
  TDQPrtC2();
};

// "dqprt#C3.txt" / "DQPRT#C3", landscape, font size 7.
class TDQPrtC3 : public TDQPrtWide {
 public:
  TDQPrtC3();
};

// "dqprt#D2.txt" / "DQPRT#D2", landscape.
class TDQPrtD2 : public TDQPrtWide {
 public:
  TDQPrtD2();
};

// "dqprt#D3.txt" / "DQPRT#D3", landscape, font size 7.
class TDQPrtD3 : public TDQPrtWide {
 public:
  TDQPrtD3();
};
