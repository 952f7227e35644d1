/*
 * Prints a list as a template report and deletes the current row of a list. Execute hands a
 * TxDBReport four callbacks that share the page number, the row number and a first-row flag by
 * reference, so those locals must live until r.Execute() returns. The header callback sets the
 * flag, which the detail callback reads and then clears. The delete works apart from the report
 * and shows its own messages.
 */
#include "LineReport.h"

#include "tables/xUniqueKeys.h"

#include "platform/xbase/Filter.h"
#include "print/xDBReport.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

void TLineReport::Execute() {
  if (!Table || !Table->active()) return;
  // A line number outside the template, such as 0, gives an empty text instead of failing, because
  // value() checks the range.
  auto line = [this](int k) { return Lines.value(k - 1); };
  const QString centred = xCenterStr(Title, TitleWidth);
  int page = 1, seq = 0;
  bool firstRow = true;
  TxDBReport r;
  r.Title = Title;
  r.FormName = FormName;
  r.FooterLines = 10;
  r.Table = &Table->table();
  r.RangeFree = RangeFree;
  r.FromStart = FromStart;
  r.OnStart = [&] {
    page = 1;
    seq = 0;
  };
  r.OnPageHeader = [&] {
    const TFillList fill = {{QStringLiteral(".TITLE"), centred, QString()},
                            {QStringLiteral(".DATE"), xDateToStr(xToday()), QString()},
                            {QStringLiteral(".PG"), QStringLiteral("%1").arg(page, 3), QString()}};
    for (int k = 1; k <= HeaderEnd; ++k) r.PrtOn->PrintLine(k, 1, xFillTemplate(line(k), fill));
    ++page;
    firstRow = true;
  };
  r.OnDetail = [&] {
    const TFillList fill = RowFill(++seq);
    auto next = [&](const QString& text) { r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, text); };
    if (!firstRow) next(FillSeparator ? xFillTemplate(line(Separator), fill) : line(Separator));
    for (int k = BlockFrom; k <= BlockTo; ++k) next(xFillTemplate(line(k), fill));
    r.PrtOn->ExcelRow(fill.mid(1));
    if (AfterRow) AfterRow(*r.PrtOn, fill);
    firstRow = false;
  };
  r.OnPageFooter = [&] {
    r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, line(Footer1));
    r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, line(Footer2));
  };
  r.Execute();
}

bool xDeleteCurrentRow(xDataSet& ds, const QString& question) {
  if (!ds.active()) return false;
  xbase::Table& t = ds.table();
  if (xbase::visibleCount(t) == 0 || t.eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return false;
  }
  if (!xMessageYN(question)) return false;
  try {
    if (!xLockIfUnchanged(ds, {})) {  // deleted by another PC meanwhile
      xMessage(QStringLiteral("다른 컴퓨터에서 이미 삭제된 자료입니다."));
      t.refresh();
      return false;
    }
    xCommitLocked(t, [&] { t.deleteRecord(); });
    // The cursor has to leave the deleted record; when that was the last row, skipping reaches the
    // end and the new last row is taken.
    t.skip(1);
    if (t.eof()) t.goBottom();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    return false;
  }
  return true;
}
