/*
 * Sets up a list report from a print spec and runs it, and supplies the fill list for page
 * headers. The template is loaded first, so a failed load returns before a runner exists.
 */
#include "xListPrint.h"

#include "text/xClock.h"
#include "text/xText.h"
#include "text/xMaskWide.h"

bool xRunListPrint(const TxListPrintSpec& spec, xbase::Table* table, bool rangeFree, const QString& title,
                   QStringList& form, const std::function<void(TxDBReport&)>& hooks) {
  if (!table) return false;
  if (!xLoadPrintForm(xPrintFormPath(spec.File), form, spec.LastSlot)) return false;
  TxDBReport runner;
  runner.Title = title;
  runner.FormName = spec.FormName;
  runner.FooterLines = spec.FooterLines;
  runner.FontSize = spec.FontSize;
  runner.LPI = spec.LPI;
  runner.BottomMargin = spec.BottomMargin;
  runner.Table = table;
  runner.RangeFree = rangeFree;
  // The hooks run after the spec's values are in place and before Execute, so a callback set here
  // sees a configured runner and may still override a setting.
  hooks(runner);
  runner.Execute();
  return true;
}

TFillList xPageHeaderFill(const QString& titleToken, const QString& title, int width, int page) {
  return {{titleToken, xCenterStr(title, width), QString()},
          {QStringLiteral(".DATE"), xDateToStr(xToday()), QString()},
          {QStringLiteral(".PG"), xNumberPadLeft(page, 3), QString()}};
}
