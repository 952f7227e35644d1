// Transaction statements: the two paper layouts on the recording canvas
// (pages, copies, totals, balances, 18 rows), the two A4 templates as text
// files against golden files, and the missing template.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "FormsTestSupport.h"
#include "testsupport/TestHome.h"
#include "reports/uDQPrtFrame.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

using namespace formtest;

namespace {

QString golden(const QString& name) { return QString(TAXDOCS_SOURCE) + "/forms/tests/golden/" + name; }

// Both ways of printing go through print(): run() returns what was drawn on a canvas, text() the
// bytes of the written file. Each queues its page set-up choice before printing.
class Statements : public PrintFixture {
 protected:
  // Needed by the tests that print layout "3" or "4", which are read from these files. It can run
  // only once for a server path, because QFile::copy fails on a file that is already there.
  void installTemplates() {
    QDir().mkpath(xServerPath() + "/sys");
    for (const char* f : {"KVPRT#T4.TXT", "KVPRT#T5.TXT"})
      ASSERT_TRUE(QFile::copy(QString(TAXDOCS_TEMPLATES) + "/" + f, xServerPath() + "/sys/" + f));
  }
  void print(const TSGSet& s) {
    Probe<TKVPrt3T> p(s);
    p.Head = &t.head;
    p.Lines = &t.lines;
    // The run starts at the first head record and not at the cursor, so every document a test has
    // added so far is printed.
    p.FromStart = true;
    p.PrintTaxStatements("거래명세서 인쇄");
    // The probe ends with this method, while run() still needs its geometry to place the drawn
    // texts.
    geometry = p.geometry;
  }
  QVector<Drawn> run(const TSGSet& s, TxRecordingCanvas& canvas) {
    toCanvas(canvas);
    print(s);
    return drawnOf(canvas, geometry);
  }
  // The statement as a text file.
  QByteArray text(const TSGSet& s, const QString& name) {
    const QString out = QString::fromStdString(odtest::home()) + "/" + name;
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.textFile = out;
    c.range = QStringLiteral("처음부터");
    xPushPageSetupChoice(c);
    print(s);
    const QByteArray bytes = ftest::readFile(out);
    // The copy is saved before any comparison, so the actual output is at hand when a golden check
    // fails.
    ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/" + name, bytes);
    return bytes;
  }
  void expectGolden(const QByteArray& actual, const QString& name) {
    const QByteArray expected = ftest::readFile(golden(name));
    // Without this check, a missing golden file and an empty output would compare as equal.
    EXPECT_FALSE(expected.isEmpty()) << name.toStdString();
    EXPECT_EQ(actual, expected) << name.toStdString() << "\n" << xFromCP949(actual).toStdString();
  }
};

}  // namespace

// The lines add up to 1000 x (1 + ... + 20) = 210000, which is the supply given to the head. At 14
// rows a page, 20 lines need two sheets, and with two copies on each sheet most texts are expected
// twice.
TEST_F(Statements, LayoutOneTwentyLinesTwoPagesOfTwoCopies) {
  addHead(t.head, "1000-00001", 210000, 21000);
  addLines(t.lines, "1000-00001", 20);
  TxRecordingCanvas canvas;
  const auto v =
      run(printSettings({{"SGS_GFORM", "1"}, {"SGS_GMISMODE", "1"}, {"SGS_GLINEOK", "Y"}, {"SGS_GLINE", "감사합니다"}}),
          canvas);
  ASSERT_FALSE(v.isEmpty());
  EXPECT_EQ(canvas.sheets(), 2);
  EXPECT_EQ(countText(v, "1 / 2", 0), 2);
  EXPECT_EQ(countText(v, "2 / 2", 1), 2);
  EXPECT_EQ(countText(v, "2 / 2", 0), 0);
  for (int sheet : {0, 1}) {
    SCOPED_TRACE(sheet);
    // The three totals of every line on both pages, on both copies.
    EXPECT_EQ(countText(v, xDQMask(210000, "99,999,999,999"), sheet), 2);
    EXPECT_EQ(countText(v, xDQMask(21000, "99,999,999,999"), sheet), 2);
    EXPECT_EQ(countText(v, xDQMask(231000, "99,999,999,999"), sheet), 2);
  }
  // Balances and footer on the last page only.
  EXPECT_EQ(countText(v, "이전미수", 0), 0);
  EXPECT_EQ(countText(v, "이전미수", 1), 2);
  EXPECT_EQ(countText(v, "결제잔액", 1), 2);
  // 70000 is the customer's balance and not a sum of the lines, which come to 231000 with VAT.
  EXPECT_EQ(countText(v, xDQMask(70000, "99,999,999,999"), 1), 2);
  EXPECT_EQ(countText(v, "감사합니다", 0), 0);
  EXPECT_EQ(countText(v, "감사합니다", 1), 2);
  // Rows: 14 on page 1, 6 on page 2; row k of the first copy at
  // S+14+k with 0.46 k + 0.3 on the copy's -0.3 (S = 2).
  EXPECT_EQ(textsAt(v, 2 + 14 + 0.0, 6, 0), QStringList{"품목1"});
  // Rows are 1.46 lines apart, so the 14th, with k = 13, stands at 16 + 18.98 = 34.98.
  EXPECT_EQ(textsAt(v, 2 + 14 + 13 + 0.46 * 13, 6, 0), QStringList{"품목14"});
  EXPECT_EQ(textsAt(v, 2 + 14 + 0.0, 6, 1), QStringList{"품목15"});
  EXPECT_EQ(countText(v, "품목20", 1), 2);
  // The page text at S (+0.5 line): copy 2 starts 5 lines below S+39.
  EXPECT_EQ(textsAt(v, 2 - 0.3 + 0.5, 74, 0), QStringList{"1 / 2"});
  EXPECT_EQ(textsAt(v, 46 + 0.44 + 0.5, 74, 0), QStringList{"1 / 2"});
}

TEST_F(Statements, LayoutOneOnePageHasNoPageTextAndModeTwoShowsTheBalanceAsTotal) {
  addHead(t.head, "1000-00001", 3000, 300);
  addLines(t.lines, "1000-00001", 2);
  TxRecordingCanvas canvas;
  const auto v = run(printSettings({{"SGS_GFORM", "1"}, {"SGS_GMISMODE", "2"}}), canvas);
  EXPECT_EQ(canvas.sheets(), 1);
  EXPECT_EQ(countText(v, "1 / 1"), 0);
  EXPECT_EQ(countText(v, xDQMask(70000, "99,999,999,999")), 2);  // the balance in the total cell
  // 3300 is the document's own total, 3000 + 300. It must be nowhere on the page, because the
  // balance takes its cell.
  EXPECT_EQ(countText(v, xDQMask(3300, "99,999,999,999")), 0);
  EXPECT_EQ(countText(v, "이전미수"), 2);
  EXPECT_EQ(countText(v, "결제잔액"), 0);
}

TEST_F(Statements, LayoutTwoEighteenRowsAndWholeTotals) {
  // The head is stored with zero sums on purpose: the totals checked below can then only come from
  // the lines.
  addHead(t.head, "1000-00001", 0, 0, "영수");
  addLine(t.lines, "1000-00001", {"1", "큰품목", 1234567, 1, 1234567, 123456});
  for (int i = 2; i <= 20; ++i)
    addLine(t.lines, "1000-00001", {xTaxLineKey(i), QString("품목%1").arg(i), 1000, 1, 1000, 100});
  TxRecordingCanvas canvas;
  const auto v = run(printSettings({{"SGS_GFORM", "2"}}), canvas);
  ASSERT_FALSE(v.isEmpty());
  EXPECT_EQ(textsAt(v, 17, 46), QStringList{"1,234,567"});  // the mask widens; no digit lost
  EXPECT_EQ(textsAt(v, 17 + 17, 7), QStringList{"품목18"});
  EXPECT_EQ(countText(v, "품목19"), 0);
  EXPECT_EQ(countText(v, "품목20"), 0);
  // Totals over all 20 lines.
  EXPECT_EQ(textsAt(v, 37, 54), QStringList{xDQMask(1234567 + 19000, "99,999,999,999")});
  EXPECT_EQ(textsAt(v, 37, 67), QStringList{xDQMask(123456 + 1900, "9,999,999,999")});
  EXPECT_EQ(textsAt(v, 12, 74), QStringList{xDQMask(1234567 + 19000 + 123456 + 1900, "99,999,999,999")});
  EXPECT_EQ(textsAt(v, 9, 75), QStringList{"   ==="});
}

TEST_F(Statements, LayoutThreeSixteenLinesGolden) {
  installTemplates();
  addHead(t.head, "1000-00001", 136000, 13600);
  // One line more than the 15 rows of a page, so the last line alone makes the second page.
  addLines(t.lines, "1000-00001", 16);
  const QByteArray out = text(printSettings({{"SGS_GFORM", "3"}}), "statement_t4_16.txt");
  expectGolden(out, "statement_t4_16.txt");
  const QString s = xFromCP949(out);
  // Page 1 holds lines 1-15, page 2 line 16; the sums on page 2 only.
  const int page2 = s.indexOf("2 / 2");
  // indexOf gives -1 when the page text is absent, and left(-1) would return the whole text, so
  // the test stops here before cutting it in two.
  ASSERT_GT(page2, 0);
  EXPECT_LT(s.indexOf("품목15"), page2);
  EXPECT_GT(s.indexOf("품목16"), page2);
  EXPECT_EQ(s.left(page2).count(xDQMask(136000, "9999,999,999")), 0);
  EXPECT_EQ(s.mid(page2).count(xDQMask(136000, "9999,999,999")), 2);  // two copies a sheet
}

TEST_F(Statements, LayoutFourFifteenLinesWithMarkerIsOnePage) {
  installTemplates();
  addHead(t.head, "1000-00001", 120000, 12000);
  addLines(t.lines, "1000-00001", 15);
  const QByteArray out =
      text(printSettings({{"SGS_GFORM", "4"}, {"SGS_GSPCOK", "Y"}, {"SGS_FRNAME", "공급대표"}}), "statement_t5_15.txt");
  expectGolden(out, "statement_t5_15.txt");
  const QString s = xFromCP949(out);
  EXPECT_EQ(s.count("거 래 명 세 서"), 1);
  // All 15 rows are taken, so the marker that closes off the unused rows has no row to print in,
  // even with SGS_GSPCOK on.
  EXPECT_FALSE(s.contains("이하여백"));
  EXPECT_FALSE(s.contains(" / "));
  // ".FRNAME" takes the supplier's representative, ".NAME" the buyer.
  EXPECT_TRUE(s.contains("성명: 공급대표"));
  EXPECT_TRUE(s.contains("공급받는자: 받는상사"));
  EXPECT_FALSE(s.contains(".NAME"));
}

TEST_F(Statements, MissingTemplateShowsTheLoadersMessageAndPrintsNothing) {
  addHead(t.head, "1000-00001", 1000, 100);
  addLines(t.lines, "1000-00001", 1);
  const QString out = QString::fromStdString(odtest::home()) + "/none.txt";
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  xPushPageSetupChoice(c);
  print(printSettings({{"SGS_GFORM", "3"}}));
  // The count is asserted before the first message is read, as indexing an empty list is not
  // allowed.
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].startsWith("출력양식이 존재하지않습니다: "));
  EXPECT_TRUE(messages.messages[0].contains("KVPRT#T4.TXT"));
  EXPECT_FALSE(QFileInfo::exists(out));
  EXPECT_EQ(xPageSetupChoicesLeft(), 1);  // no page set-up, no page
}

TEST_F(Statements, DocumentWithoutLines) {
  installTemplates();
  // Only the second document gets lines, so each layout shows what it does with a head that has
  // none.
  addHead(t.head, "1000-00001", 0, 0);
  addHead(t.head, "1000-00002", 1000, 100);
  addLines(t.lines, "1000-00002", 1);
  // Layouts "1" and "4": only the document with lines has a page.
  for (const char* form : {"1", "4"}) {
    SCOPED_TRACE(form);
    TxRecordingCanvas canvas;
    const auto v = run(printSettings({{"SGS_GFORM", form}}), canvas);
    EXPECT_EQ(canvas.sheets(), 1);
    int found = 0;
    // Counts the texts that contain the item rather than equal it, so it also finds an item drawn
    // as part of a longer line.
    for (const Drawn& d : v) found += d.text.contains("품목1");
    EXPECT_GT(found, 0);
  }
  // Layout "2": the buyer block and zero totals.
  TxRecordingCanvas canvas;
  const auto v = run(printSettings({{"SGS_GFORM", "2"}}), canvas);
  // This layout prints the document without lines too, and as the first record it is on sheet 0.
  EXPECT_EQ(canvas.sheets(), 2);
  EXPECT_EQ(textsAt(v, 6, 46, 0), QStringList{"받는상사"});
  EXPECT_EQ(textsAt(v, 37, 54, 0), QStringList{xDQMask(0, "99,999,999,999")});
}

TEST_F(Statements, LayoutOneAddressCases) {
  struct Case {
    const char* supplier2;
    const char* buyer2;
    // A second address line moves the first one up from 8 to 7.7. A buyer without one, opposite a
    // supplier with one, stands at 8.7.
    double supplierLine, buyerLine;  // of the first line, from S
  };
  int n = 0;
  for (const Case& c : {Case{"", "", 8, 8}, Case{"2동", "", 7.7, 8.7}, Case{"", "2층", 7.7, 7.7}}) {
    SCOPED_TRACE(n);
    const QString number = QString("1000-0000%1").arg(++n);
    addHead(t.head, number, 1000, 100, "청구", c.buyer2);
    addLines(t.lines, number, 1);
    TxRecordingCanvas canvas;
    // Documents of earlier rounds stay in the table and are printed again, so round n gives n
    // documents and the new one is on sheet n - 1.
    auto v = run(printSettings({{"SGS_GFORM", "1"}, {"SGS_FRADDR2", c.supplier2}}), canvas);
    const double s = 2 - 0.3;
    EXPECT_EQ(textsAt(v, s + c.supplierLine, 16, n - 1), QStringList{"부산시 해운대구"});
    EXPECT_EQ(textsAt(v, s + c.buyerLine, 55, n - 1), QStringList{"서울시 중구 세종대로 1"});
  }
}
