#pragma once
// TKVPrt53: tax documents with their lines (see lists/uKVPrt51.h). A
// document whose lines do not add up to its supply and VAT (or that has no
// line) gets a row for the rest, "금액 차이" (or "(품목 없음)"), so that its
// rows add up to the document's total below them.
#include "lists/TaxIssueList.h"

// The placeholders of a KVTAXB.DBF line (all empty for nullptr).
TFillList xTaxLineFill(const xDataSet* lines);
// The line placeholders of that row: its words and amounts only.
TFillList xTaxRestFill(const QString& words, qint64 supply, qint64 vat);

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
