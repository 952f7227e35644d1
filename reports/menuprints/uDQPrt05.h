#pragma once
// Report 4 without a product (TDQPrt05, "DQPrt#05.txt"): every product of
// DQG.DBF in code order with the quantity and amount of its rows in the
// filtered sales history (every row whose DQH04 is the product's code,
// summed in one pass over the filtered history before the print), products
// without sales included; the totals so far on every page foot (9-12).
#include <string>
#include <unordered_map>
#include <utility>

#include "tables/uLibKV.h"
#include "menuprints/uDQRepPrint.h"

class TDQPrt05 : public TDQRepPrint {
 public:
  TDQPrt05();

 protected:
  // The walked table is the product table this class opens for the run.
  xDataSet* ReportTable() const override;
  void BeforeRun() override;
  void AfterRun() override;
  void StartCopy() override { m_qty = m_amount = 0; }
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  mutable xDataSet m_dqg;
  qint64 m_qty = 0, m_amount = 0;
  // Quantity and amount per DQH04 (its stored bytes) of the filtered history.
  std::unordered_map<std::string, std::pair<qint64, qint64>> m_sums;
};
