#pragma once
// The issue lists of tax documents over KVTAX.DBF:
//   TKVPrt51 ("KVPRT#51.txt") one line per document, in the list's order;
//   TKVPrt52 ("KVPRT#52.txt") grouped by registration number (tag KVTAX04)
//     with a subtotal after every company, the last one included;
//   TKVPrt53 ("KVPRT#53.txt") every document followed by its lines from
//     KVTAXB.DBF, found by seeking the whole number on tag KVTAXB01.
// Template lines (from 0): 0-5 header, 6 separator, 7 record; then as the
// class says. The record placeholders and their Excel titles are shared.
#include "lists/TaxIssueList.h"

// The placeholders of the current KVTAX.DBF row; ".SEQ" as given.
TFillList xTaxRecordFill(const xDataSet& head, const QString& seq, bool showBizNo = true);
// ".Tot13"-".Tot15" and ".TotSeq" of the list's sums.
TFillList xTaxTotalFill(const TIssueSums& total);
// KVTAX13-KVTAX15 with ".Sum13"-".Sum15".
const TIssueAmounts& xTaxAmounts();

class TKVPrt51 : public TPlainIssueList {
 public:
  TKVPrt51();
  void PrintTaxListByPeriod(const QString& title);

 protected:
  TFillList RecordFill(const QString& seq) const override { return xTaxRecordFill(m_main, seq); }
  TFillList TotalFill(const TIssueSums& total) const override { return xTaxTotalFill(total); }
};
