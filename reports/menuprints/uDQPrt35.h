#pragma once
// Report 5 (TDQPrt35, "dqprt#35.txt"): every sales line of the range with its
// customer's name, delivery place (28 bytes, never splitting a character)
// and telephone; the amount and quantity totals on every page foot (lines
// 11-12) and after the last line (lines 9-10). An Excel row per line.
#include "menuprints/uDQRepPrint.h"

class TDQPrt35 : public TDQRepPrint {
 public:
  TDQPrt35();
  xDataSet* Guests = nullptr;  // the customer master, tag KVM05 (not owned)

 protected:
  void StartCopy() override { m_amount = m_qty = 0; }
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  qint64 m_amount = 0, m_qty = 0;
};
