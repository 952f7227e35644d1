#pragma once
// The day's lists as plain text with printer codes, written straight to the
// port "LPT1" (through the port map): the delivery list TDQPrtC4
// (DQS_CFORM "3") and the order list TDQPrtD4 (DQS_DFORM "4").
// Whatever output the page set-up chooses, the text goes to LPT1; the range
// is fixed to the whole list and there is no preview.
//   C4: lines 1-2 heading, 3-6 per order (with SPCOK only orders without a
//       remark), 7-8 the sales total (with SUMOK), then the cut.
//   D4: lines 1-2 heading, 3 per order, 4-6 the sales total, then the cut.
#include "reports/uDQPrtFrame.h"

class TDQPrtTextList : public TDQPrtFrame {
 protected:
  TDQPrtTextList(const QString& file, const QString& formName);
  void StartCopy() override { m_sum = 0; }
  void PrintHeader() override { TextHeader(1, 2); }
  TFillList SumFill() const;
  qint64 m_sum = 0;
};

class TDQPrtC4 : public TDQPrtTextList {
 public:
  TDQPrtC4();

 protected:
  void PrintDetail() override;
  void PrintFooter() override;
};

class TDQPrtD4 : public TDQPrtTextList {
 public:
  TDQPrtD4();

 protected:
  void PrintDetail() override;
  void PrintFooter() override;
};
