/*
 * Prints a year's call counts by replacing the tokens of a text template. Print loads the template
 * into Lines and starts the report runner, whose record callback sends out FilledLines, which in
 * turn takes its values from FillList. Counts must be set before Print is called.
 */
#include "uKVPrt32.h"

#include "print/xDBReport.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "text/xMaskWide.h"

namespace {
constexpr int kTemplateLines = 99;
constexpr int kPrintedLines = 75;
}  // namespace

TFillList TKVPrt32::FillList() const {
  TFillList fill;
  fill.reserve(12 * 32 + 2);
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 32; ++d)
      fill.push_back({QStringLiteral("CELL") + xPrt32Code(m) + xPrt32Code(d),
                      xFormatIntMaskWide(Counts.counts[size_t(m - 1)][size_t(d - 1)], QStringLiteral("999,999")),
                      QString()});
  fill.push_back({QStringLiteral(".HEAD"), Title, QString()});
  fill.push_back(
      {QStringLiteral(".SUM"), xFormatIntMaskWide(Counts.total(), QStringLiteral("999,999,999")).trimmed(), QString()});
  return fill;
}

QStringList TKVPrt32::FilledLines() const {
  const TFillList fill = FillList();
  QStringList out;
  // Starts at 1 because slot 0 is not printed; a shorter template just ends the page earlier.
  for (int i = 1; i <= kPrintedLines && i < Lines.size(); ++i) out << xFillTemplate(Lines.at(i), fill);
  return out;
}

bool TKVPrt32::Print(const QString& title) {
  Title = title;
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("KVPRT#32")), Lines, kTemplateLines)) return false;
  // The page is made from the counts alone, whatever the logs hold: the
  // runner prints the "current record" once, also on an empty table.
  xDataSet log;
  OpenKVCID(xServerPath(), log, false);
  TxDBReport2 runner;
  runner.Title = Title;
  runner.FormName = QStringLiteral("KVPRT#32");
  runner.Table = &log.table();
  runner.RangeFree = RangeFree;
  runner.OnRecord = [this, &runner] {
    const QStringList lines = FilledLines();
    for (int i = 0; i < lines.size(); ++i) runner.PrtOn->PrintLine(i + 1, 1, lines.at(i));
  };
  runner.Execute();
  // True means that the template was loaded; the outcome of Execute is not looked at.
  return true;
}
