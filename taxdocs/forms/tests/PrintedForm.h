#pragma once
// A pre-printed form read back from what its printer drew on the recording
// canvas: the supply and VAT figure of every row and the totals of the head
// of one copy, each looked up at the place the form's own table gives it. A
// row the printer left out reads as absent, so a test can add up what a
// buyer sees and compare it with the totals printed beside it.
#include <gtest/gtest.h>

#include <QStringList>
#include <optional>

#include "forms/TaxFormPlacer.h"
#include "forms/tests/FormsTestSupport.h"
#include "testsupport/PrintedAmount.h"
#include "text/xText.h"

namespace formtest {

struct PrintedForm {
  int rows = 0;  // rows that show a supply figure
  qint64 rowSupply = 0, rowVat = 0;
  // The head's totals where the form prints them: as an amount ("SUPTOT",
  // "SUPPLY"), as plain digits ("SUPDIGITS") or one digit a cell ("SUP1"..).
  std::optional<qint64> supply, vat, grand;
  QStringList rowTexts;  // every row figure as drawn, for the failure text
};

// Where place `p` of a copy starting at line `s` prints, on row `k` (-1: the head).
inline std::pair<double, double> placeOf(const TTaxFormLayout& f, const Geometry& g, int s, const TFormPlace& p,
                                         int k) {
  const TFormCopy& copy = f.Copies.value(0);
  double line = s + p.Line, col = p.Col;
  if (k >= 0) line += f.RowLines[k];
  if (p.Dots) {
    line += g.lines(p.DotsDown + (k >= 0 ? f.RowDots.value(k) : 0));
    col += g.cols(p.DotsRight);
  } else {
    line += copy.LineShift + p.DLine + (k >= 0 ? f.RowShift.value(k) : 0.0);
    col += f.ColShift + p.DCol;
  }
  return {line, col};
}

// The texts drawn within a small distance of a place on a sheet.
inline QStringList drawnNear(const QVector<Drawn>& v, int sheet, std::pair<double, double> at) {
  QStringList out;
  for (const Drawn& d : v)
    if (d.sheet == sheet && std::abs(d.line - at.first) < 0.05 && std::abs(d.col - at.second) < 0.05) out << d.text;
  return out;
}

// The first copy of form `f` on `sheet`. A blank row figure counts as 0
// (the zero rules print nothing for a zero); any other text that is not a
// whole number fails the test.
inline PrintedForm readForm(const QVector<Drawn>& v, const Geometry& g, const TTaxFormLayout& f, int sheet = 0) {
  PrintedForm out;
  const int s = f.Copies.value(0).Advance;
  for (int k = 0; k < f.RowLines.size(); ++k) {
    for (const TFormPlace& p : f.Row) {
      if (p.Value != QLatin1String("SUPPLY") && p.Value != QLatin1String("VAT")) continue;
      for (const QString& t : drawnNear(v, sheet, placeOf(f, g, s, p, k))) {
        const qint64 a = odtest::printedAmount(t, odtest::BlankAmount::IsZero);
        out.rowTexts << p.Value + QLatin1Char('=') + t;
        if (p.Value == QLatin1String("SUPPLY")) {
          out.rowSupply += a;
          ++out.rows;
        } else {
          out.rowVat += a;
        }
      }
    }
  }
  QString supCells, vatCells;
  bool anySup = false, anyVat = false;
  for (const TFormPlace& p : f.Head) {
    const QStringList texts = drawnNear(v, sheet, placeOf(f, g, s, p, -1));
    if (texts.isEmpty()) continue;
    const QString& t = texts.first();
    static const QRegularExpression supCell(QStringLiteral("^SUP\\d+$")), vatCell(QStringLiteral("^VAT\\d+$"));
    if (p.Value == QLatin1String("GRAND"))
      out.grand = odtest::printedAmount(t);
    else if (p.Value == QLatin1String("SUPTOT") || p.Value == QLatin1String("SUPDIGITS") ||
             p.Value == QLatin1String("SUPPLY"))
      out.supply = odtest::printedAmount(t);
    else if (p.Value == QLatin1String("VATTOT") || p.Value == QLatin1String("VATDIGITS") ||
             p.Value == QLatin1String("VAT"))
      out.vat = odtest::printedAmount(t);
    else if (supCell.match(p.Value).hasMatch())
      supCells += t, anySup = true;
    else if (vatCell.match(p.Value).hasMatch())
      vatCells += t, anyVat = true;
  }
  if (anySup) out.supply = odtest::printedAmount(supCells);
  if (anyVat) out.vat = odtest::printedAmount(vatCells);
  return out;
}

// What every printed document must hold: its rows add up to the stored
// lines, each printed total is the sum of the rows it stands over, and a
// grand total that holds VAT has the VAT and the supply beside it.
inline void expectSumsHold(const PrintedForm& p, qint64 storedSupply, qint64 storedVat) {
  SCOPED_TRACE(p.rowTexts.join(QStringLiteral(" | ")).toStdString());
  EXPECT_EQ(p.rowSupply, storedSupply);
  EXPECT_EQ(p.rowVat, storedVat);
  EXPECT_EQ(p.supply.value_or(p.rowSupply), p.rowSupply) << "the supply total";
  EXPECT_EQ(p.vat.value_or(p.rowVat), p.rowVat) << "the VAT total";
  if (p.grand) {
    EXPECT_EQ(*p.grand, p.rowSupply + p.rowVat);
    if (p.rowVat != 0) {
      EXPECT_TRUE(p.vat.has_value()) << "a grand total that holds VAT without the VAT";
      EXPECT_TRUE(p.supply.has_value()) << "a grand total that holds VAT without the sum before it";
    }
  }
}

}  // namespace formtest
