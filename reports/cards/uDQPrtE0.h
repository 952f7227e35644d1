#pragma once
// Customer cards, one page per customer of the customer table (the current
// one, the listed ones or the marked ones, as the caller's range flags say).
//   TDQPrtE0 "DQPRT#E0.txt" (35 lines): lines 1-26 at page lines 1-26 with
//            every field, family and receivable; the memo file
//            MEMO/DQM-<number>.TXT as line 28 and one line 29 per memo line
//            (".MEMO", the first 76 bytes, never half a character),
//            continuing on the next page by itself; then lines 30-31.
//   TDQPrtE1 "DQPRT#E1.txt" (26 lines): lines 1-26, the number with its
//            leading blanks, no family, receivable or memo.
#include "reports/uDQPrtFrame.h"

class TDQPrtE0 : public TDQPrtFrame {
 public:
  TDQPrtE0();

 protected:
  xDataSet* ReportTable() const override { return GuestTable; }
  void PrintRecord() override { PrintCard(); }
  void PrintCard();
};

class TDQPrtE1 : public TDQPrtFrame {
 public:
  TDQPrtE1();

 protected:
  xDataSet* ReportTable() const override { return GuestTable; }
  void PrintRecord() override { PrintCard(); }
  void PrintCard();
};

// The card triples of the customer table's current record; `full` adds the
// family members and the receivable and trims the number (TDQPrtE0).
TFillList xGuestCardFill(const xDataSet& guests, bool full);
