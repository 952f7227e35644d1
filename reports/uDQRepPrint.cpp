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
  s.HeaderLines = 6;
  s.TitleLine = row.TitleLine;
  s.Landscape = row.Landscape;
  s.FontSize = row.FontSize;
  return s;
}
}  // namespace

TDQRepPrint::TDQRepPrint(const TDQRepPrtRow& row) : TDQPrtFrame(specOf(row)), m_row(row) {}

void TDQRepPrint::PrintHeader() {
  const int width = xStrLength(Line(m_row.TitleLine)) - m_row.TitleMargin;
  const TFillList fill{{m_row.TitleToken, xCenterStr(Title(), width), QString()},
                       {QStringLiteral(".DATE"), xDateToStr(xToday()), QString()},
                       {QStringLiteral(".PG"), xIntPadLeft(Page, 3), QString()}};
  for (int k = 1; k <= 6; ++k) PrintAt(k, k, fill);
  ++Page;
  First = true;
}

void TDQRepPrint::PrintSeparated(int sep, int k, const TFillList& fill) {
  if (!First) PrintNext(sep, fill);
  PrintNext(k, fill);
  First = false;
}

QString TDQRepPrint::Text(const char* field) const {
  return Table ? xTrimRight(xDQAsRead(*Table, field)) : QString();
}

qint64 TDQRepPrint::Num(const char* field) const { return Table ? xDQNum(*Table, field) : 0; }
