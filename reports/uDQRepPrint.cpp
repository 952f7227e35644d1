/*
 * Turns one row of report settings into the specification of a print frame and adds helpers for
 * header, separators and field values. PrintHeader and PrintSeparated share the flag First, so the
 * header has to come before the separated lines.
 */
#include "uDQRepPrint.h"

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
  // Must agree with the six lines that PrintHeader prints.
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

TDQRepPrint::TDQRepPrint(const TDQRepPrtRow& row) : TDQPrtFrame(specOf(row)) {}

void TDQRepPrint::PrintHeader() {
  PrintHeaderLines(1, 6);
  First = true;
}

void TDQRepPrint::PrintSeparated(int sep, int k, const TFillList& fill) {
  // Three calls after a header print k, sep, k, sep, k: no separator directly under the header.
  if (!First) PrintNext(sep, fill);
  PrintNext(k, fill);
  First = false;
}

QString TDQRepPrint::Text(const char* field) const {
  return Table ? xTrimRight(xDQAsRead(*Table, field)) : QString();
}

qint64 TDQRepPrint::Num(const char* field) const { return Table ? xDQNum(*Table, field) : 0; }
