#pragma once
// The day's product summary (DQS_DFORM "0"): quantity and amount per
// product over every order of the day table, and the day's totals, on a
// receipt-width template through the printer driver. One form per copy
// (the range is fixed to the current position); the day table is walked
// whole and left on the record where it was found.
//   lines 1-2    heading;  line 3 one per product;  lines 4-15 the totals
// The receipt cut "#FCUT" the loader moves below a ".FCUT" marker is a
// printer code: it is never drawn nor written to a text file.
#include <QVector>

#include "reports/uDQPrtFrame.h"

// One product of the summary: the name as stored (16 bytes with its
// blanks), the summed quantity and amount.
struct TPrtD0Rec {
  QString Name;
  qint64 Quantity = 0;
  qint64 Amount = 0;
};

// The summary of a table's rows: products in the order of first appearance
// (no fixed capacity), the sums of DQD08 and DQD10 and of every slot's
// quantity.
struct TDQDaySummary {
  QVector<TPrtD0Rec> Products;
  qint64 Gross = 0;     // DQD08
  qint64 Net = 0;       // DQD10
  qint64 Quantity = 0;  // of the slots with a name (the rows)
  qint64 ListSum = 0;   // the rows' amounts: quantity times price
  // Adds the current order of `day`.
  void AddOrder(const xDataSet& day);
  // The entry of a name (appended with zeros when new).
  TPrtD0Rec& FindProduct(const QString& name);
};

class TDQPrtD0 : public TDQPrtFrame {
 public:
  TDQPrtD0();

 protected:
  void PrintRecord() override;

 private:
  void PrintSummary();
};
