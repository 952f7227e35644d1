// The line reader behind every tax-document printout: keys, unit-price
// rules, totals, the summary line, the marker and the hiding rules.
#include <gtest/gtest.h>

#include "FormsTestSupport.h"
#include "testsupport/TestHome.h"
#include "forms/TaxDocLines.h"

using formtest::addLine;
using formtest::addLines;
using formtest::LineRow;
using formtest::settings;

// Every case is read as a document of its own, with the two price settings under test given to a
// new reader.
TEST(TaxDocLines, UnitPriceRules) {
  struct Case {
    const char* name;
    LineRow row;
    const char* orgdan;
    const char* newdan;
    qint64 supply, price;
  };
  // The row holds price, quantity, amount, VAT and whether the amount includes the VAT; if so,
  // supply is 11000 - 1000 = 10000. SGS_ORGDAN divides supply by quantity, rounding half to even:
  // 10000 / 3 gives 3333, and 10010 / 4 = 2502.5 gives 2502. SGS_NEWDAN divides the gross and cuts
  // toward zero: 11000 / 3 gives 3666, and -3666 when negative. With both on, SGS_NEWDAN wins:
  // (9000 + 900) / 3 = 3300. Quantity 0 cannot be divided by, so the stored price stays.
  const Case cases[] = {
      {"inclusive line, stored price", {"1", "a", 3667, 3, 11000, 1000, true}, "N", "N", 10000, 3667},
      {"inclusive line, supply over quantity", {"1", "a", 3667, 3, 11000, 1000, true}, "Y", "N", 10000, 3333},
      {"half to even", {"1", "a", 0, 4, 11010, 1000, true}, "Y", "N", 10010, 2502},
      {"gross over quantity, cut", {"1", "a", 3667, 3, 11000, 1000, true}, "N", "Y", 10000, 3666},
      {"exclusive line", {"1", "a", 3000, 3, 9000, 900, false}, "Y", "Y", 9000, 3300},
      {"quantity 0 keeps its price", {"1", "a", 5000, 0, 11000, 1000, true}, "Y", "Y", 10000, 5000},
      {"negative line", {"1", "a", -3667, 3, -11000, -1000, true}, "N", "Y", -10000, -3666},
  };
  taxtest::TaxTables t;
  int n = 0;
  for (const Case& c : cases) {
    // Earlier cases stay in the same table, so each gets its own number, C1, C2 and so on, and
    // Count() stays 1.
    const QString number = QString("C%1").arg(++n);
    addLine(t.lines, number, c.row);
    TaxDocLines d(settings({{"SGS_ORGDAN", c.orgdan}, {"SGS_NEWDAN", c.newdan}}));
    d.ReadDetail(t.lines, number);
    ASSERT_EQ(d.Count(), 1) << c.name;
    EXPECT_EQ(d.Lines()[0].Supply, c.supply) << c.name;
    EXPECT_EQ(d.Lines()[0].Price, c.price) << c.name;
    EXPECT_EQ(d.SupplyTotal(), c.supply) << c.name;
    // For an inclusive line this leads back to the gross: 10000 + 1000 = 11000.
    EXPECT_EQ(d.GrandTotal(), c.supply + c.row.vat) << c.name;
  }
}

TEST(TaxDocLines, KeysGapsNumbersAndDeletedRows) {
  taxtest::TaxTables t;
  // "1", "2", "4" of document "1"; lines of "10" and a deleted "3".
  addLine(t.lines, "1", {"1", "하나", 1000, 2, 2000, 200, false, "S1", "box", "2024.03.05"});
  addLine(t.lines, "1", {"2", "둘", 500, 1, 500, 50});
  addLine(t.lines, "1", {"3", "지운것", 9000, 1, 9000, 900}, true);
  addLine(t.lines, "1", {"4", "넷", 300, 1, 300, 30});
  // "10" begins with "1", so a reader that matched document numbers by prefix would pick up these
  // lines for document "1" as well.
  addLine(t.lines, "10", {"1", "다른문서", 7000, 1, 7000, 700});
  addLine(t.lines, "10", {"5", "다른문서5", 7000, 1, 7000, 700});

  TaxDocLines d(settings());
  d.ReadDetail(t.lines, "1");
  ASSERT_EQ(d.Count(), 3);
  EXPECT_EQ(xTrim(d.Lines()[0].Item), "하나");
  EXPECT_EQ(xTrim(d.Lines()[1].Item), "둘");
  EXPECT_EQ(xTrim(d.Lines()[2].Item), "넷");
  EXPECT_EQ(d.SupplyTotal(), 2800);
  EXPECT_EQ(d.VatTotal(), 280);
  EXPECT_EQ(d.GrandTotal(), 3080);
  const TTaxLine& l = d.Lines()[0];
  EXPECT_EQ(l.Month, "03");
  EXPECT_EQ(l.Day, "05");
  // Three bytes are left over, one goes on each side and the third is dropped, so the text is five
  // bytes long, not six.
  EXPECT_EQ(l.Unit, " box ");  // centred in 6 bytes, an odd remainder dropped
  EXPECT_EQ(xTrim(l.Spec), "S1");
  EXPECT_EQ(l.Quantity, 2);

  // The same reader is used again: each read replaces lines and totals, and a number without lines
  // leaves them at zero instead of keeping the previous document's.
  d.ReadDetail(t.lines, "10");
  EXPECT_EQ(d.Count(), 2);
  d.ReadDetail(t.lines, "2");
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.GrandTotal(), 0);
}

TEST(TaxDocLines, TwentyLinesAtTheLimitIn64Bits) {
  taxtest::TaxTables t;
  // One amount of 2,140,000,000 still fits a signed 32-bit integer, but the twenty together make
  // 42,800,000,000, so the sums need 64 bits.
  for (int i = 1; i <= kTaxLines; ++i)
    addLine(t.lines, "1000-00001", {xTaxLineKey(i), QString("L%1").arg(i), 2140000000, 1, 2140000000, 214000000});
  TaxDocLines d(settings());
  d.ReadDetail(t.lines, "1000-00001");
  ASSERT_EQ(d.Count(), 20);
  EXPECT_EQ(xTrim(d.Lines().back().Item), "L20");
  EXPECT_EQ(d.SupplyTotal(), 42800000000LL);
  EXPECT_EQ(d.VatTotal(), 4280000000LL);
  EXPECT_EQ(d.GrandTotal(), 47080000000LL);
  // Callers take as many slots as their form has; the count stays whole.
  const auto four = d.Slots(4);
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(xTrim(four[3].Item), "L4");
  // More slots than lines are filled up with blank ones: index 19 is the last line, index 20 the
  // first filler.
  const auto many = d.Slots(24);
  EXPECT_EQ(xTrim(many[19].Item), "L20");
  EXPECT_TRUE(many[20].Blank());
}

TEST(TaxDocLines, SummaryLine) {
  taxtest::TaxTables t;
  addLines(t.lines, "A4", 4);
  addLines(t.lines, "A1", 1);
  TaxDocLines d(settings({{"SGS_DETOK", "N"}}));

  // The amounts come from the arguments, not from the lines: 123456 + 12345 = 135801. Count()
  // still gives the four lines read while Lines() holds the one row standing for them, so the two
  // must not be used for each other.
  d.ReadSummary(t.lines, "A4", "2024.11.27", 123456, 12345);
  EXPECT_EQ(d.Count(), 4);
  ASSERT_EQ(d.Lines().size(), 1u);
  TTaxLine s = d.Lines()[0];
  EXPECT_EQ(s.Item, "품목1 외3건");
  EXPECT_EQ(s.Spec, "");
  EXPECT_EQ(s.Month, "11");
  EXPECT_EQ(s.Day, "27");
  EXPECT_EQ(s.Quantity, 1);
  EXPECT_EQ(s.Price, 123456);
  EXPECT_EQ(s.Supply, 123456);
  EXPECT_EQ(s.Vat, 12345);
  EXPECT_EQ(d.GrandTotal(), 135801);
  // Several lines behind one row: no quantity or price.
  EXPECT_FALSE(d.ShowQuantityOrPrice(s, s.Quantity));

  // A single line keeps its plain name and its specification, and its quantity may be shown, since
  // the row stands for nothing else.
  d.ReadSummary(t.lines, "A1", "2024.11.27", 1000, 100);
  s = d.Lines()[0];
  EXPECT_EQ(s.Item, "품목1");
  EXPECT_EQ(xTrim(s.Spec), "규격1");
  EXPECT_TRUE(d.ShowQuantityOrPrice(s, s.Quantity));

  // No lines: one row holding month and day only.
  d.ReadSummary(t.lines, "NONE", "2024.11.27", 0, 0);
  EXPECT_EQ(d.Count(), 0);
  ASSERT_EQ(d.Lines().size(), 1u);
  // Blank() disregards the date: the row counts as blank although its day is set.
  EXPECT_TRUE(d.Lines()[0].Blank());
  EXPECT_EQ(d.Lines()[0].Day, "27");
}

TEST(TaxDocLines, BlankBelowMarker) {
  taxtest::TaxTables t;
  for (int n : {1, 2, 4, 13, 14, 15}) addLines(t.lines, QString("N%1").arg(n), n);
  // Gives the first marker's slot counted from 1, or 0 when there is none.
  auto markerAt = [](const std::vector<TTaxLine>& v) {
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].Marker) return int(i) + 1;
    return 0;
  };
  TaxDocLines on(settings({{"SGS_SSPCOK", "Y"}, {"SGS_GSPCOK", "Y"}}));
  TaxDocLines off(settings({{"SGS_SSPCOK", "N"}, {"SGS_GSPCOK", "N"}}));
  struct Case {
    int lines;
    int invoiceRow, statement14, statement15;
  };
  // The marker follows the last line if a row is free: 2 lines put it in row 3, while 4 lines fill
  // the invoice and leave none. Statements run on past one sheet: with 14 slots, 15 lines put it
  // at 16, whereas exactly 14 lines get no marker.
  for (const Case& c : {Case{1, 2, 2, 2}, Case{2, 3, 3, 3}, Case{4, 0, 5, 5}, Case{13, 0, 14, 14}, Case{14, 0, 0, 15},
                        Case{15, 0, 16, 0}}) {
    const QString n = QString("N%1").arg(c.lines);
    on.ReadDetail(t.lines, n);
    off.ReadDetail(t.lines, n);
    EXPECT_EQ(markerAt(on.InvoiceRows(4)), c.invoiceRow) << c.lines;
    EXPECT_EQ(markerAt(on.StatementSlots(14)), c.statement14) << c.lines;
    EXPECT_EQ(markerAt(on.StatementSlots(15)), c.statement15) << c.lines;
    EXPECT_EQ(markerAt(off.InvoiceRows(4)), 0);
    EXPECT_EQ(markerAt(off.StatementSlots(14)), 0);
  }
  // The loop left the reader holding its last document, so the two-line one is read again before
  // its rows are looked at.
  on.ReadDetail(t.lines, "N2");
  const auto rows = on.InvoiceRows(4);
  EXPECT_EQ(rows[2].Item, "       --- 이하여백 ---");
  EXPECT_TRUE(rows[3].Blank());
  // The summary always puts it in slot 2, whatever the count.
  on.ReadSummary(t.lines, "N15", "2024.01.02", 1, 1);
  EXPECT_EQ(markerAt(on.InvoiceRows(4)), 2);
  // A document without lines gets no marker.
  on.ReadDetail(t.lines, "NONE");
  EXPECT_EQ(markerAt(on.InvoiceRows(4)), 0);
  EXPECT_EQ(markerAt(on.StatementSlots(15)), 0);
}

TEST(TaxDocLines, HidingRules) {
  TTaxLine plain;
  plain.Item = "품목";
  plain.Supply = 1000;
  plain.Vat = 0;
  struct Case {
    const char* zerohide;
    const char* zerobuga;
    const char* bugaok;
    qint64 value;
    bool qty, amounts, vat;
  };
  // The value is what SGS_ZEROHIDE looks at: 0 is hidden, 5 is shown. SGS_ZEROBUGA changes nothing
  // here because the supply is 1000. SGS_BUGAOK "N" hides the VAT of this line, whose VAT is 0.
  for (const Case& c : {Case{"N", "N", "Y", 0, true, true, true}, Case{"Y", "N", "Y", 0, false, true, true},
                        // A tax-free line's supply counts in the totals: shown.
                        Case{"Y", "N", "Y", 5, true, true, true}, Case{"N", "Y", "Y", 5, true, true, true},
                        Case{"N", "N", "N", 5, true, true, false}}) {
    TaxDocLines d(settings({{"SGS_ZEROHIDE", c.zerohide}, {"SGS_ZEROBUGA", c.zerobuga}, {"SGS_BUGAOK", c.bugaok}}));
    EXPECT_EQ(d.ShowQuantityOrPrice(plain, c.value), c.qty) << c.zerohide << c.value;
    EXPECT_EQ(d.ShowAmounts(plain), c.amounts) << c.zerobuga;
    EXPECT_EQ(d.ShowVat(plain), c.vat) << c.zerobuga << c.bugaok;
  }
  // A row whose amounts are both 0 hides them under SGS_ZEROBUGA.
  TTaxLine zero = plain;
  zero.Supply = 0;
  EXPECT_FALSE(TaxDocLines(settings({{"SGS_ZEROBUGA", "Y"}})).ShowAmounts(zero));
  EXPECT_TRUE(TaxDocLines(settings({{"SGS_ZEROBUGA", "N"}})).ShowAmounts(zero));
  // " 외" in an item of detail mode is just text.
  TTaxLine other = plain;
  // The text looks like a summary row's, but the quantity stays visible: what counts is the mode
  // the reader is in, not the wording.
  other.Item = "사과 외1건";
  EXPECT_TRUE(TaxDocLines(settings()).ShowQuantityOrPrice(other, 1));
  EXPECT_TRUE(TaxDocLines(settings({{"SGS_NODANS", "Y"}})).NoUnitPrices());
  // Only a capital "Y" switches the setting on.
  EXPECT_FALSE(TaxDocLines(settings({{"SGS_NODANS", "y"}})).NoUnitPrices());
  EXPECT_TRUE(TaxDocLines(settings({{"SGS_ZEROBUGA", "Y"}})).HideZeroTotals());
}
