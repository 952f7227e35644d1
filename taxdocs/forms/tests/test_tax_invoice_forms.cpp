// Tax invoices on the four pre-printed forms: digit cells, number cells,
// registration numbers, the zero rules, the marker, the four-row rule and
// the summary mode, read back from the recording canvas.
#include <gtest/gtest.h>

#include "FormsTestSupport.h"
#include "testsupport/TestHome.h"
#include "forms/TaxFormCells.h"
#include "reports/uDQPrtFrame.h"

using namespace formtest;

namespace {

class InvoiceForms : public PrintFixture {
 protected:
  QVector<Drawn> run(const TSGSet& s, TxRecordingCanvas* keep = nullptr) {
    TxRecordingCanvas own;
    TxRecordingCanvas& canvas = keep ? *keep : own;
    toCanvas(canvas);
    Probe<TKVPrt3S> p(s);
    p.Head = &t.head;
    p.Lines = &t.lines;
    p.FromStart = true;
    p.PrintTaxInvoices("세금계산서 인쇄");
    geometry = p.geometry;
    return drawnOf(canvas, geometry);
  }
  // One document of one line: supply and VAT as given.
  void oneLine(const QString& number, qint64 supply, qint64 vat, const QString& issue = "청구") {
    addHead(t.head, number, supply, vat, issue);
    addLine(t.lines, number, {"1", "사과", supply, 1, supply, vat});
  }
  QStringList cells(const QVector<Drawn>& v, double line, const QVector<double>& cols) {
    QStringList out;
    for (double c : cols) {
      const QStringList at = textsAt(v, line, c);
      out << (at.size() == 1 ? at[0] : QStringLiteral("<%1>").arg(at.join("|")));
    }
    return out;
  }
};

QVector<double> every2(double first, int n) {
  QVector<double> v;
  for (int i = 0; i < n; ++i) v << first + 2 * i;
  return v;
}

}  // namespace

TEST(TaxFormCells, DigitNumberAndRegistrationCells) {
  TDigitCells c = xDigitCells(1234567, 10);
  EXPECT_EQ(c.Cells.join(""), "   1234567");
  EXPECT_EQ(c.Cells.size(), 10);
  EXPECT_EQ(c.BlankCount, "3");
  c = xDigitCells(123456, 10, 2);  // characters 2..10: nine cells
  EXPECT_EQ(c.Cells.join(""), "   123456");
  // Wider than the cells: no cell and no count, never a part of the number.
  c = xDigitCells(12345678901LL, 10);
  EXPECT_FALSE(c.Fits);
  EXPECT_EQ(c.Cells.join(""), "");
  EXPECT_EQ(c.Cells.size(), 10);
  EXPECT_EQ(c.BlankCount, "");
  EXPECT_FALSE(xDigitCells(1234567890, 10, 2).Fits);
  EXPECT_EQ(xDigitCells(-5000, 11).Cells.join(""), "      -5000");
  EXPECT_EQ(xDocNumberCells("1000-00001").join(""), "100-00");
  EXPECT_EQ(xDocNumberCells("12").join(""), "12    ");
  EXPECT_EQ(xRegNoCells("123-45-67890").join(""), "1234567890");
}

TEST_F(InvoiceForms, FormOneDigitCellsAndCopies) {
  oneLine("1000-00001", 1234567, 123456);
  const auto v = run(printSettings({{"SGS_SFORM", "1"}}));
  ASSERT_FALSE(v.isEmpty());
  // Copy 1 starts at line 2 with 0.5 line; copy 2 six lines below its end
  // (2 + 27 + 6) with 0.4; every value 0.9 column to the right.
  for (const auto& [s, shift] : {std::pair{2, 0.5}, std::pair{35, 0.4}}) {
    SCOPED_TRACE(s);
    const double l = s + 13 + shift;
    EXPECT_EQ(cells(v, l, every2(25.9, 10)).join(""), "   1234567");
    EXPECT_EQ(textsAt(v, l, 22.9), QStringList{"3"});
    EXPECT_EQ(cells(v, l, every2(45.9, 9)).join(""), "   123456");
    EXPECT_EQ(textsAt(v, s + 25 + shift + 0.2, 8.9), QStringList{xDQMask(1358023, "99,999,999,999")});
    EXPECT_EQ(textsAt(v, s + 1 + shift + 0.3, 68.9), QStringList{"1000-00001"});
    EXPECT_EQ(textsAt(v, s + 3 + shift, 54.9), QStringList{"1 2 3 - 4 5 - 6 7 8 9 0 "});
    EXPECT_EQ(textsAt(v, s + 3 + shift, 18.9), QStringList{"2 2 0 - 8 1 - 1 2 3 4 5 "});
    // The row: month, day, item, amounts.
    EXPECT_EQ(textsAt(v, s + 16 + shift, 8.9 + 0.7), QStringList{"03"});
    EXPECT_EQ(textsAt(v, s + 16 + shift, 14.9), QStringList{"사과"});
    EXPECT_EQ(textsAt(v, s + 16 + shift, 61.9), QStringList{xDQMask(1234567, "9,999,999,999")});
  }
  // Business type in the size-9 markup: the text itself is drawn.
  EXPECT_EQ(countText(v, "소프트웨어개발"), 2);
}

TEST_F(InvoiceForms, FormsThreeAndFourCells) {
  oneLine("1000-00001", 1234567, 123456, "영수");
  // Form "3": eleven cells with their dot shifts, the count with 40 dots.
  auto v = run(printSettings({{"SGS_SFORM", "3"}}));
  ASSERT_FALSE(v.isEmpty());
  const int s = 2;
  const int cols3[] = {22, 24, 27, 29, 32, 34, 37, 39, 42, 44, 46};
  const int right3[] = {10, 0, 0, 20, 0, 20, -10, 4, -10, 0, 10};
  QString got;
  for (int i = 0; i < 11; ++i) {
    const QStringList at = textsAt(v, s + 12, cols3[i] + geometry.cols(right3[i]));
    got += at.size() == 1 ? at[0] : "?";
  }
  EXPECT_EQ(got, "    1234567");
  EXPECT_EQ(textsAt(v, s + 12, 17 + geometry.cols(40)), QStringList{"4"});
  // The number's cells 1, 2, 4-7, 30 dots down.
  EXPECT_EQ(textsAt(v, s + geometry.lines(30), 72), QStringList{"1"});
  EXPECT_EQ(textsAt(v, s + geometry.lines(30), 82 + geometry.cols(20)), QStringList{"0"});
  // Rows shifted 20, 0, -20, -40 dots: row 1 holds the line.
  EXPECT_EQ(textsAt(v, s + 15 + geometry.lines(20), 12), QStringList{"사과"});

  // Form "4": eleven cells every two columns, the count at 17.2, the
  // buyer's ten digits, the receipt mark.
  v = run(printSettings({{"SGS_SFORM", "4"}}));
  ASSERT_FALSE(v.isEmpty());
  const double sh = 0.3;  // the first copy's shift, at the current line
  EXPECT_EQ(cells(v, 12 + sh, every2(20, 11)).join(""), "    1234567");
  EXPECT_EQ(textsAt(v, 12 + sh, 17.2), QStringList{"4"});
  EXPECT_EQ(cells(v, 2 + sh, {51, 53, 55, 61, 63, 70, 72, 74, 76, 78}).join(""), "1234567890");
  EXPECT_EQ(textsAt(v, 23 + sh - 0.4, 73), QStringList{"○"});
  EXPECT_EQ(textsAt(v, 24 + sh, 73), QStringList{"  "});
  EXPECT_EQ(textsAt(v, 24 + sh - 0.4, 7), QStringList{xDQMask(1358023, "99,999,999,999")});
}

TEST_F(InvoiceForms, FormFourClaimMark) {
  oneLine("1000-00002", 1000, 100, "청구");
  const auto v = run(printSettings({{"SGS_SFORM", "4"}}));
  EXPECT_EQ(textsAt(v, 23 - 0.1, 73), QStringList{"  "});
  EXPECT_EQ(textsAt(v, 24.3, 73), QStringList{"○"});
}

TEST_F(InvoiceForms, ZeroTotalsHideCellsExceptOnFormThree) {
  oneLine("1000-00001", 0, 0);
  const QString zeroGrand = xDQMask(0, "99,999,999,999");
  struct Case {
    const char* form;
    double line, col;   // the blank count of the first copy
    const char* count;  // its text when printed
    double grandLine, grandCol;
  };
  for (const Case& c : {Case{"1", 15.5, 22.9, "9", 27.7, 8.9}, Case{"2", 14.5, 22.9, "9", 26.7, 8.9},
                        Case{"3", 14, 17, "10", 25, 5}, Case{"4", 12.3, 17.2, "10", 23.9, 7}}) {
    SCOPED_TRACE(c.form);
    const bool three = QString(c.form) == "3";
    auto v = run(printSettings({{"SGS_SFORM", c.form}, {"SGS_ZEROBUGA", "N"}}));
    const double col = three ? c.col + geometry.cols(40) : c.col;
    EXPECT_EQ(textsAt(v, c.line, col), QStringList{c.count});
    const double grandLine = three ? c.grandLine + geometry.lines(40) : c.grandLine;
    EXPECT_EQ(textsAt(v, grandLine, c.grandCol), QStringList{zeroGrand});
    v = run(printSettings({{"SGS_SFORM", c.form}, {"SGS_ZEROBUGA", "Y"}}));
    ASSERT_FALSE(v.isEmpty());
    EXPECT_EQ(textsAt(v, c.line, col), three ? QStringList{c.count} : QStringList{});
    EXPECT_EQ(textsAt(v, grandLine, c.grandCol), three ? QStringList{zeroGrand} : QStringList{});
  }
}

TEST_F(InvoiceForms, TotalWiderThanTheCellsPrintsNoCellsButTheWholeGrandTotal) {
  oneLine("1000-00001", 12345678901LL, 0);
  const auto v = run(printSettings({{"SGS_SFORM", "1"}, {"SGS_BUGAOK", "N"}}));
  EXPECT_EQ(cells(v, 15.5, every2(25.9, 10)).join(""), "");
  EXPECT_EQ(textsAt(v, 15.5, 22.9), QStringList{""});
  EXPECT_EQ(textsAt(v, 27.7, 8.9), QStringList{"12,345,678,901"});
}

TEST_F(InvoiceForms, BlankBelowMarker) {
  addHead(t.head, "A2", 3000, 300);
  addLines(t.lines, "A2", 2);
  addHead(t.head, "A4", 10000, 1000);
  addLines(t.lines, "A4", 4);
  const auto v = run(printSettings({{"SGS_SFORM", "1"}, {"SGS_SSPCOK", "Y"}}));
  // Two lines: row 3 (S+20) holds the marker at column 8, on both copies;
  // four lines: no marker.
  EXPECT_EQ(textsAt(v, 2 + 20 + 0.5, 8.9, 0), QStringList{TaxDocLines::MarkerText()});
  EXPECT_EQ(countText(v, TaxDocLines::MarkerText(), 0), 2);
  EXPECT_EQ(countText(v, TaxDocLines::MarkerText(), 1), 0);
}

TEST_F(InvoiceForms, DetailModeKeepsFourRowsAndSummaryPrintsAll) {
  addHead(t.head, "D2", 3000, 300);
  addLines(t.lines, "D2", 2);
  addHead(t.head, "D6", 21000, 2100);
  addLines(t.lines, "D6", 6);
  addHead(t.head, "D4", 10000, 1000);
  addLines(t.lines, "D4", 4);

  TxRecordingCanvas detail;
  auto v = run(printSettings({{"SGS_SFORM", "1"}, {"SGS_DETOK", "Y"}}), &detail);
  EXPECT_EQ(detail.sheets(), 2);
  EXPECT_EQ(countText(v, "D2"), 2);
  EXPECT_EQ(countText(v, "D4"), 2);
  EXPECT_EQ(countText(v, "D6"), 0);
  EXPECT_EQ(countText(v, "품목5"), 0);
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(messages.messages[0], TKVPrt3S::PassedOverMessage({"D6"}));
  EXPECT_TRUE(messages.messages[0].contains("D6"));
  EXPECT_TRUE(messages.messages[0].contains("..외 몇건으로 인쇄"));

  messages.messages.clear();
  TxRecordingCanvas summary;
  v = run(printSettings({{"SGS_SFORM", "1"}, {"SGS_DETOK", "N"}}), &summary);
  EXPECT_EQ(summary.sheets(), 3);
  EXPECT_TRUE(messages.messages.isEmpty());
  // Sheets in number order: D2, D4, D6.
  EXPECT_EQ(countText(v, "품목1 외5건", 2), 2);
  EXPECT_EQ(countText(v, xDQMask(23100, "99,999,999,999"), 2), 2);
  // One row standing for several: no quantity or unit price.
  EXPECT_EQ(textsAt(v, 2 + 16 + 0.5, 44.9, 2), QStringList{});
  EXPECT_EQ(textsAt(v, 2 + 16 + 0.5, 61.9, 2), QStringList{xDQMask(21000, "9,999,999,999")});
}

TEST(TaxInvoiceMessages, PassedOverListStopsAtTen) {
  QStringList numbers;
  for (int i = 1; i <= 12; ++i) numbers << QString("N%1").arg(i);
  const QString m = TKVPrt3S::PassedOverMessage(numbers);
  EXPECT_TRUE(m.contains("N10 외 2건"));
  EXPECT_FALSE(m.contains("N11"));
  EXPECT_TRUE(m.startsWith("세금계산서 양식에는 품목을 4줄까지만 인쇄할 수 있어 다음 문서는 인쇄하지 않았습니다:\r"));
}

TEST_F(InvoiceForms, FormFiveAndUnknownFormsPrintNoValues) {
  oneLine("1000-00001", 1000, 100);
  for (const char* form : {"5", "9", ""}) {
    SCOPED_TRACE(form);
    TxRecordingCanvas canvas;
    toCanvas(canvas);
    TKVPrt3S p(printSettings({{"SGS_SFORM", form}}));
    p.Head = &t.head;
    p.Lines = &t.lines;
    p.PrintTaxInvoices("세금계산서 인쇄");
    EXPECT_TRUE(canvas.items().isEmpty());
  }
  EXPECT_EQ(TKVPrt3S::FormNameOf("5"), "KVPRT#S6.TXT");
  EXPECT_EQ(TKVPrt3S::FormNameOf("1"), "KVPRT#S2.TXT");
  EXPECT_EQ(TKVPrt3S::FormNameOf("6"), "");
}

TEST_F(InvoiceForms, DocumentWithoutLinesPrintsItsHeader) {
  addHead(t.head, "1000-00001", 0, 0);
  TxRecordingCanvas canvas;
  auto v = run(printSettings({{"SGS_SFORM", "1"}, {"SGS_DETOK", "Y"}}), &canvas);
  EXPECT_EQ(canvas.sheets(), 1);
  EXPECT_EQ(countText(v, "받는상사"), 2);
  EXPECT_EQ(textsAt(v, 2 + 16 + 0.5, 9.6), QStringList{""});  // an empty row 1
  // Summary mode: one row holding month and day only.
  v = run(printSettings({{"SGS_SFORM", "1"}, {"SGS_DETOK", "N"}}));
  EXPECT_EQ(textsAt(v, 2 + 16 + 0.5, 9.6), QStringList{"11"});
  EXPECT_EQ(textsAt(v, 2 + 16 + 0.5, 14.9), QStringList{});
}

TEST_F(InvoiceForms, AddressesAndLongNames) {
  addHead(t.head, "1000-00001", 1000, 100, "청구", "2층 201호");
  addLine(t.lines, "1000-00001", {"1", "사과", 1000, 1, 1000, 100});
  // Form "1": the buyer's two lines at -0.3 and +0.5, the supplier's one line plain.
  auto v = run(printSettings({{"SGS_SFORM", "1"}}));
  EXPECT_EQ(textsAt(v, 2 + 7 + 0.5 - 0.3, 51.9), QStringList{xPadRight("서울시 중구 세종대로 1", 40)});
  EXPECT_EQ(textsAt(v, 2 + 7 + 0.5 + 0.5, 51.9), QStringList{xPadRight("2층 201호", 40)});
  EXPECT_EQ(textsAt(v, 2 + 7 + 0.5, 15.9), QStringList{"부산시 해운대구"});
  // Form "3": a name over 14 bytes in two parts (50 and 40 dots down), the
  // two-line address at S+5 and S+6, both 50 dots down.
  v = run(printSettings({{"SGS_SFORM", "3"}, {"SGS_FRCOMP", "아주긴이름의우리상회"}}));
  EXPECT_EQ(textsAt(v, 2 + 3 + geometry.lines(50), 18), QStringList{"아주긴이름의우"});
  EXPECT_EQ(textsAt(v, 2 + 4 + geometry.lines(40), 18), QStringList{"리상회"});
  EXPECT_EQ(textsAt(v, 2 + 4, 62), QStringList{xPadRight("받는상사", 26)});
  EXPECT_EQ(textsAt(v, 2 + 6 + geometry.lines(50), 62), QStringList{xPadRight("2층 201호", 40)});
}

TEST_F(InvoiceForms, TwoCopiesNameAPassedOverDocumentOnce) {
  addHead(t.head, "D6", 21000, 2100);
  addLines(t.lines, "D6", 6);
  addHead(t.head, "D1", 1000, 100);
  addLines(t.lines, "D1", 1);
  TxRecordingCanvas canvas;
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.canvas = &canvas;
  c.printerName = "TEST";
  c.range = QStringLiteral("처음부터");
  c.copies = 2;
  xPushPageSetupChoice(c);
  TKVPrt3S p(printSettings({{"SGS_SFORM", "1"}}));
  p.Head = &t.head;
  p.Lines = &t.lines;
  p.FromStart = true;
  p.PrintTaxInvoices("세금계산서 인쇄");
  EXPECT_EQ(canvas.sheets(), 2);  // D1 twice, D6 passed over in both copies
  EXPECT_EQ(p.PassedOver(), QStringList{"D6"});
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(messages.messages[0], TKVPrt3S::PassedOverMessage({"D6"}));
}
