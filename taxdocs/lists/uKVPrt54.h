#pragma once
// The issue lists of cash receipts over KVECASH.DBF:
//   TKVPrt54 ("KVPRT#54.txt") one line per receipt, in the list's order;
//   TKVPrt55 ("KVPRT#55.txt") grouped by identity number (tag KVEC04; a
//     blank number is a group of its own) with a subtotal after each.
// Totals of supply, VAT and total; the service charge has none.
#include "lists/TaxIssueList.h"

// The placeholders of the current KVECASH.DBF row; ".SEQ" as given.
TFillList xECashRecordFill(const xDataSet& cash, const QString& seq, bool showIdentity = true);
// ".Tot06", ".Tot07", ".Tot09" and ".TotSeq".
TFillList xECashTotalFill(const TIssueSums& total);
// KVEC06, KVEC07, KVEC09 with ".Sum06", ".Sum07", ".Sum09".
const TIssueAmounts& xECashAmounts();

class TKVPrt54 : public TPlainIssueList {
 public:
  TKVPrt54();
  void PrintECashPeriodReport(const QString& title);

 protected:
  TFillList RecordFill(const QString& seq) const override { return xECashRecordFill(m_main, seq); }
  TFillList TotalFill(const TIssueSums& total) const override { return xECashTotalFill(total); }
};
