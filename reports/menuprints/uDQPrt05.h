#pragma once
// Report 4 without a product (TDQPrt05, "DQPrt#05.txt"): every product of
// DQG.DBF in code order with the quantity and amount of its rows in the
// filtered sales history (every row whose DQH04 is the product's code,
// summed in one pass over the filtered history before the print), products
// without sales included; the totals so far on every page foot (9-12).
// Rows whose code the product table lacks (a product deleted or renamed
// since, a blank code) print after the products, one line per code with the
// name of its first row, so that the total is the sum of every stored row
// of the selection and of the lines above it; a code two products share
// counts on the first of them.
#include <string>
#include <unordered_map>
#include <unordered_set>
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
  void StartCopy() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  mutable xDataSet m_dqg;
  qint64 m_qty = 0, m_amount = 0;
  // Quantity and amount per DQH04 (its stored bytes) of the filtered history.
  std::unordered_map<std::string, std::pair<qint64, qint64>> m_sums;
  // The first DQH05 of each code, for a code the product table lacks.
  std::unordered_map<std::string, std::string> m_names;
  // The codes whose sums a product line has printed in this copy.
  std::unordered_set<std::string> m_taken;
  bool m_leftoverPrinted = false;
  void PrintLeftoverCodes();
};
