#pragma once
// Report 8 (TDQPrt39, "DQPrt#39.txt"): the work table in postcode and code
// order, one line per product of a postcode, with subtotals per postcode
// (lines 16-18), per first three digits (13-14) and per first digit (9-10);
// the group names are shown once per group. After the last row the open
// subtotals and the grand total (lines 16, 17, 18, 13, 14, 9, 19, 20);
// lines 21-22 close every page. An Excel row per product line.
#include "menuprints/uDQRepPrint.h"

class TDQPrt39 : public TDQRepPrint {
 public:
  TDQPrt39();

 protected:
  void StartCopy() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  struct Sum {
    qint64 qty = 0, amount = 0;
  };
  TFillList sums() const;
  // Field k of DQP01..DQP08 (0-based) of the record.
  QString text(const xbase::RecordView& r, int k, bool trimmed = true) const;
  int m_f[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  QString m_first, m_three, m_post;
  Sum m_d, m_g, m_s, m_t;  // postcode, three digits, first digit, report
};
