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

class TKVPrt54 : public TTaxIssueList {
 public:
  TKVPrt54();
  void PrintECashPeriodReport(const QString& title);

 protected:
  void StartCopy() override { m_total = TIssueSums(); }
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  TIssueSums m_total;
};
