#pragma once
// TKVPrt53: tax documents with their lines (see lists/uKVPrt51.h).
#include "lists/TaxIssueList.h"

// The placeholders of a KVTAXB.DBF line (all empty for nullptr).
TFillList xTaxLineFill(const xDataSet* lines);

class TKVPrt53 : public TIssueListFrame {
 public:
  TKVPrt53();
  ~TKVPrt53() override;
  void PrintTaxListWithItems(const QString& title);

 protected:
  void StartCopy() override { m_total = TIssueSums(); }
  void PrintDetail() override;
  void PrintFooter() override;
  void OpenMore() override;
  void CloseMore() override;

 private:
  TIssueSums m_total;
  xDataSet m_lines;
};
