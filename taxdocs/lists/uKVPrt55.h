#pragma once
// TKVPrt55: cash receipts grouped by identity number (see lists/uKVPrt54.h).
#include "lists/TaxIssueList.h"

class TKVPrt55 : public TTaxIssueList {
 public:
  TKVPrt55();
  void PrintECashCustomerReport(const QString& title);

 protected:
  void StartCopy() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  TFillList sums() const;
  TIssueSums m_total;
  TIssueGroup m_customer;
};
