/*
 * Copies a report's preset row into the spec its print frame is built from, and supplies the steps
 * the reports share. Each page header sets First, which the detail lines then read and clear.
 * Field reads go through Table and give blank or 0 while it is null.
 */
#include "menuprints/uDQRepPrint.h"

#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xText.h"

namespace {
TDQPrtSpec specOf(const TDQRepPrtRow& row) {
  TDQPrtSpec s;
  s.File = row.File;
  s.Lines = row.Lines;
  s.FormName = row.FormName;
  s.FooterLines = row.FooterLines;
  s.HeaderLines = 6;
  s.TitleLine = row.TitleLine;
  s.TitleToken = row.TitleToken;
  s.TitleTrim = row.TitleMargin;
  s.Landscape = row.Landscape;
  s.FontSize = row.FontSize;
  s.NextPass = row.NextPass;
  return s;
}
}  // namespace

void xScanVisible(xDataSet& ds, const std::function<void(const xbase::RecordView&)>& visit) {
  xbase::Table& t = ds.table();
  t.scanRecords(1, t.recCount(), [&](const xbase::RecordView& r) {
    if (t.isVisible(r)) visit(r);
    return true;
  });
}

// Stops at the decimal point or at a blank after a digit, so "  -12.50" gives -12. A negative
// field index gives 0.
qint64 xRawNumber(const xbase::RecordView& r, int field) {
  if (field < 0) return 0;
  const std::string_view raw = r.raw(size_t(field));
  qint64 v = 0;
  bool negative = false, digits = false;
  for (char c : raw) {
    if (c == '-' && !digits)
      negative = true;
    else if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      digits = true;
    } else if (c == '.' || (c == ' ' && digits)) {
      break;
    }
  }
  return negative ? -v : v;
}

TDQRepPrint::TDQRepPrint(const TDQRepPrtRow& row) : TDQPrtFrame(specOf(row)) {}

void TDQRepPrint::PrintHeader() {
  PrintHeaderLines(1, 6);
  First = true;
}

void TDQRepPrint::PrintSeparated(int sep, int k, const TFillList& fill) {
  if (!First) PrintNext(sep, fill);
  PrintNext(k, fill);
  First = false;
}

QString TDQRepPrint::Text(const char* field) const { return Table ? xTrimRight(xDQAsRead(*Table, field)) : QString(); }

qint64 TDQRepPrint::Num(const char* field) const { return Table ? xDQNum(*Table, field) : 0; }
