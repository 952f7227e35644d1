#pragma once
// TKVPrt55: cash receipts grouped by identity number (see lists/uKVPrt54.h).
#include "lists/uKVPrt54.h"

class TKVPrt55 : public TGroupedIssueList {
 public:
  TKVPrt55();
  void PrintECashCustomerReport(const QString& title);

 protected:
  TFillList RecordFill(const QString& seq, bool first) const override { return xECashRecordFill(m_main, seq, first); }
  TFillList TotalFill(const TIssueSums& total) const override { return xECashTotalFill(total); }
};
