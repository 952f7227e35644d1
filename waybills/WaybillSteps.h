#pragma once
// The coded waybill layouts: each courier form is a list of steps that one
// interpreter prints. A step moves down `advance` lines from the current
// line (0: the same line) and prints its text at a column, shifted on the
// printer by fractions of a character width and a line height. A step
// whose condition is off prints nothing but still moves the line, so the
// rest of the form keeps its place on the paper.
#include <QDate>
#include <QString>
#include <vector>

#include "orderlib/uLibDQPrt.h"

class TxPrtOn;
struct TWaybillPrintSettings;

struct TStepCtx {
  const aSongRecord& r;
  const TWaybillPrintSettings& s;
  QDate today;
};

using TStepText = QString (*)(const TStepCtx&);
using TStepWhen = bool (*)(const TStepCtx&);

struct TWaybillStep {
  int advance = 0;
  int col = 1;
  double dCol = 0;
  double dLine = 0;
  TStepText text = nullptr;  // nullptr: an advance that prints nothing
  TStepWhen when = nullptr;  // nullptr: always
  // Pay-mark steps: the column by pay mode. Family 'A' tests "현불",
  // "착불", other; family 'B' tests "현불", "신용", other.
  char payFamily = 0;
  int payCols[3] = {0, 0, 0};
  double payDCols[3] = {0, 0, 0};  // column offsets by pay mode
};

// The steps of a coded layout ("RWPRT#D9", ...); empty for any other code.
const std::vector<TWaybillStep>& xWaybillSteps(const QString& code);

// Prints one form of a coded layout through the job, from its current line.
void xDrawWaybillLayout(const QString& code, TxPrtOn& prt, const aSongRecord& r, const TWaybillPrintSettings& s,
                        const QDate& today);
