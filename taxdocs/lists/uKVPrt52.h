#pragma once
// TKVPrt52: tax documents grouped by company (see lists/uKVPrt51.h).
#include "lists/TaxIssueList.h"

class TKVPrt52 : public TTaxIssueList {
 public:
  TKVPrt52();
  void PrintTaxListByCorp(const QString& title);

 protected:
  void StartCopy() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  TFillList sums() const;
  TIssueSums m_total;
  TIssueGroup m_company;
};
