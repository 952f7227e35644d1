/*
 * Declares the tax document list grouped by company.
 */
#pragma once
// TKVPrt52: tax documents grouped by company (see lists/uKVPrt51.h).
#include "lists/uKVPrt51.h"

class TKVPrt52 : public TGroupedIssueList {
 public:
  TKVPrt52();
  void PrintTaxListByCorp(const QString& title);

 protected:
  // Passing first as showBizNo leaves the number out of a group's later rows.
  TFillList RecordFill(const QString& seq, bool first) const override { return xTaxRecordFill(m_main, seq, first); }
  TFillList TotalFill(const TIssueSums& total) const override { return xTaxTotalFill(total); }
};
