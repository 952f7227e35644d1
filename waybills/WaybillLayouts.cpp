/*
 * Holds the fixed table of courier forms and searches it from either end, by layout number or by
 * form code. Both look-ups hand back the text they were asked for even on a miss, with the other
 * half empty and the kind Unknown. The two text helpers lay a telephone number and a postcode out
 * at fixed positions, so that a form can take each part by its place.
 */
#include "WaybillLayouts.h"

#include "text/xText.h"

namespace {

struct Entry {
  const char* number;
  const char* code;
  TWaybillKind kind;
};

constexpr TWaybillKind T = TWaybillKind::Template;
constexpr TWaybillKind C = TWaybillKind::Coded;
constexpr TWaybillKind N = TWaybillKind::None;

// A row marked C needs a step list under the same code in xWaybillSteps(); without one that layout
// draws nothing.
const Entry kLayouts[] = {
    {"03", "RWPRT#D5", T}, {"05", "RWPRT#D7", T}, {"06", "RWPRT#D9", C}, {"07", "RWPRT#DC", T}, {"08", "RWPRT#DD", T},
    {"09", "RWPRT#DE", T}, {"10", "RWPRT#DF", T}, {"11", "RWPRT#DG", T}, {"12", "RWPRT#DH", T}, {"13", "RWPRT#Di", T},
    {"14", "RWPRT#Dj", T}, {"15", "RWPRT#Dk", N}, {"16", "RWPRT#DL", C}, {"17", "RWPRT#DM", N}, {"18", "RWPRT#DN", N},
    {"19", "RWPRT#DO", C}, {"20", "RWPRT#DP", C}, {"21", "RWPRT#DQ", C}, {"22", "RWPRT#DR", N}, {"23", "RWPRT#DS", C},
    {"24", "RWPRT#DT", N}, {"25", "RWPRT#DU", C}, {"26", "RWPRT#DV", C}, {"27", "RWPRT#DW", C}, {"28", "RWPRT#DX", C},
    {"29", "RWPRT#DY", C},
};

}  // namespace

TWaybillLayout xWaybillLayout(const QString& number) {
  for (const Entry& e : kLayouts)
    if (number == QLatin1String(e.number)) return {number, QString::fromLatin1(e.code), e.kind};
  return {number, QString(), TWaybillKind::Unknown};
}

TWaybillLayout xWaybillLayoutOfCode(const QString& code) {
  for (const Entry& e : kLayouts)
    if (code == QLatin1String(e.code)) return {QString::fromLatin1(e.number), code, e.kind};
  return {QString(), code, TWaybillKind::Unknown};
}

QString FormatPhoneParts(const QString& number) {
  const QString laid = xFormatTelNo(number);
  QString area, exchange, line;
  const int first = laid.indexOf(QLatin1Char('-'));
  // With no hyphen the whole text becomes the line part; with a single one the exchange stays
  // blank.
  if (first < 0) {
    line = laid;
  } else {
    const int second = laid.indexOf(QLatin1Char('-'), first + 1);
    area = laid.left(first);
    if (second < 0) {
      line = laid.mid(first + 1);
    } else {
      exchange = laid.mid(first + 1, second - first - 1);
      line = laid.mid(second + 1);
    }
  }
  return xPadLeft(xTrim(area), 3) + xPadLeft(xTrim(exchange), 4) + xPadLeft(xTrim(line), 5);
}

QString SpreadPostcode(const QString& postcode) {
  // Positions past the end read as a blank, so a short postcode still fills all 26 characters.
  // ch(3), the hyphen, is skipped below.
  const auto ch = [&](int i) { return i < postcode.size() ? QString(postcode[i]) : QStringLiteral(" "); };
  const QString b3 = QStringLiteral("   ");
  return ch(0) + b3 + ch(1) + b3 + ch(2) + b3 + QStringLiteral("     ") + ch(4) + b3 + ch(5) + b3 + ch(6);
}
