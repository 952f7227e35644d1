#pragma once
// TKVPrt32: the print of the yearly call statistics through the template
// KVPRT#32 of the data root's sys folder. Tokens: "CELL" + month code +
// day code (codes 1-9, A-Z; day "W" is the month total), ".HEAD" (the
// title) and ".SUM" (the year's total).
#include <QStringList>

#include "CallLogViews.h"
#include "print/xPrintForm.h"

class TKVPrt32 {
 public:
  QString Title;
  CallYearCounts Counts;
  bool RangeFree = false;
  QStringList Lines;  // the template, slots 0..99

  // Loads the template and prints one page with the counts (the page
  // set-up decides where). False when the template is missing (the loader
  // has said so).
  bool Print(const QString& title);

  // The tokens of the page.
  TFillList FillList() const;
  // The first 75 template lines, filled, as they are printed.
  QStringList FilledLines() const;
};
