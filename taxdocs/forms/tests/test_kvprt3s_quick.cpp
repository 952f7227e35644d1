// The A4 tax invoice: the page model of a document under the settings, the
// four-row rule, and marked documents drawn into a PDF with both copies.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "FormsTestSupport.h"
#include "testsupport/TestHome.h"
#include "testsupport/RequiredTools.h"
#include "forms/uKVPrt3SQuick.h"
#include "forms/uTaxFormScreens.h"
#include "receivers/xTaxReceivers.h"

using namespace formtest;

namespace {

// The tests fill the page model through page() and read it as cell name to text, so most of them
// need no printer. Only the last steps of the PDF test go through the registered receiver and a
// real file.
class QuickInvoice : public PrintFixture {
 protected:
  // The page model of the document `number` (made current) under the settings.
  bool page(const QString& number, const TSGSet& s, TA4Values& out, TFormKVPrt3SQuick* keep = nullptr) {
    // A new form for each call keeps lines and passed-over numbers of an earlier document out of
    // this one. FillQuickPage takes no document number: it works on the record that the seek below
    // makes current, so the seek has to come first.
    TFormKVPrt3SQuick form;
    form.Head = &t.head;
    form.Lines = &t.lines;
    form.Settings = s;
    // EXPECT rather than ASSERT, because the fatal gtest macros return without a value and cannot
    // stand in a function returning bool.
    EXPECT_TRUE(t.head.seek(xTaxNumberKey(number)));
    form.ClearQuickLines();
    const bool drawn = form.FillQuickPage(out);
    // Copied out before the local form goes away, so that a test can still ask it for
    // PassedOver().
    if (keep) *keep = form;
    return drawn;
  }
  // Both copies hold the same value under their two names.
  static void expectBoth(const TA4Values& v, const QString& name, const QString& want) {
    EXPECT_EQ(v.value(name), want) << name.toStdString();
    // mid(7) cuts the seven characters of "QRLabel": "QRLabelGon01" becomes "QRLabel_Gon01". Names
    // passed in must therefore start with that prefix and have no underscore after it.
    const QString lower = QStringLiteral("QRLabel_") + name.mid(7);
    EXPECT_EQ(v.value(lower), want) << lower.toStdString();
  }
};

// Reads the cells first to last, both included, with two-digit numbers: 1 gives "01", 10 gives
// "10". Only the names without underscore are read, so this covers one copy.
QStringList cells(const TA4Values& v, const char* family, int first, int last) {
  QStringList out;
  for (int k = first; k <= last; ++k)
    out << v.value(QString::fromLatin1(family) + QString::number(k).rightJustified(2, '0'));
  return out;
}

}  // namespace

TEST_F(QuickInvoice, SupplyCellsBlankCountAndTaxCells) {
  addHead(t.head, "1000-00001", 560000, 56000);
  addLine(t.lines, "1000-00001", {"1", "사과", 560000, 1, 560000, 56000});
  TA4Values v;
  ASSERT_TRUE(page("1000-00001", printSettings(), v));
  // 560000 has six digits, so right-aligned in ten cells it leaves four blank, and the count cell
  // says 4.
  expectBoth(v, "QRLabelCntGong", "4");
  EXPECT_EQ(cells(v, "QRLabelGong", 1, 10), QStringList({" ", " ", " ", " ", "5", "6", "0", "0", "0", "0"}));
  // Tax cells 2..10 of "     56000".
  EXPECT_EQ(cells(v, "QRLabelSaes", 2, 10), QStringList({" ", " ", " ", " ", "5", "6", "0", "0", "0"}));
  expectBoth(v, "QRLabelSumTotal", "616,000");
  expectBoth(v, "QRLabelGon01", "560,000");
  expectBoth(v, "QRLabelSae01", "56,000");
  expectBoth(v, "QRLabelDoc01", "1000-00001");
  // Registration numbers are spread out with a blank after every character, the last one included,
  // hence the trailing blank in the expected text.
  expectBoth(v, "QRLabelDoc12", "1 2 3 - 4 5 - 6 7 8 9 0 ");
  expectBoth(v, "QRLabelFrNo", "2 2 0 - 8 1 - 1 2 3 4 5 ");
  expectBoth(v, "QRLabelTax02Y", "2024");
  expectBoth(v, "QRLabelTax02M", "11");
  expectBoth(v, "QRLabelTax02D", "27");
  // The row carries its line's own date. It differs from the document's 11 and 27 above, so a row
  // filled from the header date would fail here.
  expectBoth(v, "QRLabelMon01", "03");
  expectBoth(v, "QRLabelDay01", "05");
  expectBoth(v, "QRLabelTax21", "청구");
}

TEST_F(QuickInvoice, SettingsTable) {
  addHead(t.head, "1000-00002", 30000, 3000);
  addLine(t.lines, "1000-00002", {"1", "배", 30000, 1, 30000, 3000});
  addHead(t.head, "1000-00003", 0, 0);
  addLine(t.lines, "1000-00003", {"1", "견본", 0, 1, 0, 0});
  struct Case {
    const char* name;
    const char* number;
    // An initializer_list only refers to its elements. They live as long as the table because the
    // table is brace-initialised in place; a Case copied to somewhere that outlives the table
    // would be left with dangling keys.
    std::initializer_list<std::pair<const char*, const char*>> keys;
    std::vector<std::pair<const char*, const char*>> want;
  };
  // Each case lists only the settings it changes and the cells it is about. The blank counts
  // follow from the digits: 30000 leaves 5 of ten cells blank, and 0 is printed as one digit,
  // leaving 9. A hidden zero total empties the amounts but keeps the item name. Note that
  // SGS_SEQOK set to "Y" is what turns the serial number off.
  const Case cases[] = {
      // The total holds the lines' VAT, so the VAT is printed beside it
      // whatever the setting says.
      {"vat off, but the lines hold VAT: tax cells and line tax with the total",
       "1000-00002",
       {{"SGS_BUGAOK", "N"}},
       {{"QRLabelSaes10", "0"},
        {"QRLabelSaes06", " "},
        {"QRLabelSae01", "3,000"},
        {"QRLabelGon01", "30,000"},
        {"QRLabelSumTotal", "33,000"},
        {"QRLabelCntGong", "5"}}},
      {"zero total hidden",
       "1000-00003",
       {{"SGS_ZEROBUGA", "Y"}},
       {{"QRLabelCntGong", ""},
        {"QRLabelGong10", ""},
        {"QRLabelSaes10", ""},
        {"QRLabelSumTotal", ""},
        {"QRLabelGon01", ""},
        {"QRLabelPum01", "견본"}}},
      {"zero total shown without the setting",
       "1000-00003",
       {},
       {{"QRLabelCntGong", "9"}, {"QRLabelGong10", "0"}, {"QRLabelSumTotal", "0"}}},
      {"serial number off", "1000-00002", {{"SGS_SEQOK", "Y"}}, {{"QRLabelDoc01", ""}, {"QRLabelPage", ""}}},
      {"signature line off", "1000-00002", {{"SGS_SLINEOK", "N"}}, {{"QRLabelSLine", ""}}},
      {"signature line on",
       "1000-00002",
       {{"SGS_SLINEOK", "Y"}, {"SGS_SLINE", "서명란"}},
       {{"QRLabelSLine", "서명란"}}},
      {"marker after one line",
       "1000-00002",
       {{"SGS_SSPCOK", "Y"}},
       {{"QRLabelPum02", "       --- 이하여백 ---"}, {"QRLabelMon02", ""}}},
  };
  for (const Case& c : cases) {
    // Failures are reported inside expectBoth, at the same place for each case, so the trace is
    // what tells which case failed.
    SCOPED_TRACE(c.name);
    TA4Values v;
    ASSERT_TRUE(page(QString::fromLatin1(c.number), printSettings(c.keys), v));
    for (const auto& [name, text] : c.want) expectBoth(v, QString::fromLatin1(name), QString::fromUtf8(text));
  }
}

TEST_F(QuickInvoice, FiveOrMoreItemisedLinesGetNoPageFourDo) {
  addHead(t.head, "1000-00010", 21000, 2100);
  addLines(t.lines, "1000-00010", 6);
  addHead(t.head, "1000-00011", 10000, 1000);
  addLines(t.lines, "1000-00011", 4);
  TA4Values v;
  TFormKVPrt3SQuick form;
  // Six lines do not fit four rows: the call returns false, leaves the model empty and records the
  // number in the form, which is why the form is kept.
  EXPECT_FALSE(page("1000-00010", printSettings(), v, &form));
  EXPECT_TRUE(v.isEmpty());
  EXPECT_EQ(form.PassedOver(), QStringList({"1000-00010"}));

  // Four lines, marker on: every row an item, totals of the four.
  ASSERT_TRUE(page("1000-00011", printSettings({{"SGS_SSPCOK", "Y"}}), v));
  // For r = 3 this compares QRLabelPum03 with item and specification 3 joined by one blank; a
  // single arg() fills both %1 places. With the fourth row taken by an item there is no room for
  // the marker, although it is switched on.
  for (int r = 1; r <= 4; ++r)
    expectBoth(v, QStringLiteral("QRLabelPum%1").arg(r, 2, 10, QLatin1Char('0')),
               QStringLiteral("품목%1 규격%1").arg(r));
  expectBoth(v, "QRLabelSumTotal", "11,000");
  expectBoth(v, "QRLabelCntGong", "5");

  // Summary mode: the six-line document on one row with the header amounts.
  ASSERT_TRUE(page("1000-00010", printSettings({{"SGS_DETOK", "N"}}), v));
  // The first item's name, then the number of the others: 6 - 1 = 5. One row is enough here, so
  // the four-row limit that refused this document above does not apply.
  expectBoth(v, "QRLabelPum01", "품목1 외5건");
  expectBoth(v, "QRLabelGon01", "21,000");
  expectBoth(v, "QRLabelSae01", "2,100");
  expectBoth(v, "QRLabelEas01", "");  // a row standing for several lines has no quantity
  expectBoth(v, "QRLabelPum02", "");
  expectBoth(v, "QRLabelSumTotal", "23,100");
}

TEST_F(QuickInvoice, SummaryOfDocumentWithoutLinesShowsOnlyMonthAndDay) {
  addHead(t.head, "1000-00020", 5000, 500);
  TA4Values v;
  ASSERT_TRUE(page("1000-00020", printSettings({{"SGS_DETOK", "N"}}), v));
  // With no line to take a date from, the row falls back on the document's date, while the total
  // still comes from the header: 5,000 + 500.
  expectBoth(v, "QRLabelMon01", "11");
  expectBoth(v, "QRLabelDay01", "27");
  for (const char* f : {"QRLabelPum01", "QRLabelEas01", "QRLabelDan01", "QRLabelGon01", "QRLabelSae01"})
    expectBoth(v, QString::fromLatin1(f), "");
  expectBoth(v, "QRLabelSumTotal", "5,500");
}

TEST_F(QuickInvoice, SumsBeyondTheCellsLeaveThemEmptyAndPrintTheTotalWhole) {
  // The supply has twelve digits for ten cells and the VAT eleven for nine. Cells stay empty
  // rather than show part of a number; the total and the row amount are single texts, so they are
  // printed in full.
  addHead(t.head, "1000-00030", 123456789012LL, 12345678901LL);
  addLine(t.lines, "1000-00030", {"1", "대형공사", 123456789012LL, 1, 123456789012LL, 12345678901LL});
  TA4Values v;
  ASSERT_TRUE(page("1000-00030", printSettings(), v));
  expectBoth(v, "QRLabelCntGong", "");
  EXPECT_EQ(cells(v, "QRLabelGong", 1, 10), QStringList(10, QString()));
  EXPECT_EQ(cells(v, "QRLabelSaes", 2, 10), QStringList(9, QString()));
  expectBoth(v, "QRLabelSumTotal", "135,802,467,913");
  expectBoth(v, "QRLabelGon01", "123,456,789,012");
}

TEST_F(QuickInvoice, EmptyTableGivesOneEmptyInvoice) {
  TFormKVPrt3SQuick form;
  form.Head = &t.head;
  form.Lines = &t.lines;
  form.Settings = printSettings();
  form.Selection = true;
  // Asking for three pages does not multiply the empty invoice: the result is still a single model
  // without values.
  form.Pages = 3;
  const QVector<TA4Values> pages = form.CollectPages();
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].isEmpty());
}

TEST_F(QuickInvoice, MarkedDocumentsDrawnIntoPdfWithBothCopies) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext is not installed");
  // The receiver registry is shared by the whole process, so it is emptied before registering and
  // again after the job, leaving nothing behind for other tests.
  xClearTaxReceivers();
  RegisterTaxFormPrinters();
  for (int i = 1; i <= 3; ++i) {
    const QString n = QStringLiteral("1000-0010%1").arg(i);
    addHead(t.head, n, 1000 * i, 100 * i);
    addLines(t.lines, n, i);
  }
  // Another one with six lines is passed over and named.
  addHead(t.head, "1000-00109", 21000, 2100);
  addLines(t.lines, "1000-00109", 6);
  const QString pdf = QString::fromStdString(odtest::artefactDir()) + "/quick_invoice.pdf";
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.pdfFile = pdf;
  // The pushed choice answers the page setup of the job, so it has to be in place before
  // quick(job) runs.
  xPushPageSetupChoice(c);
  TTaxQuickJob job;
  job.Head = &t.head;
  job.Lines = &t.lines;
  job.Selection = true;
  // Four documents are asked for, but the six-line one is passed over, so the PDF has three pages.
  job.Pages = 4;
  job.Settings = printSettings();
  const TTaxQuickReceiver quick = xTaxQuick("TFormKVPrt3SQuick");
  ASSERT_TRUE(bool(quick));
  quick(job);
  xClearTaxReceivers();
  ASSERT_TRUE(QFile::exists(pdf));
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].contains("1000-00109"));

  QProcess p;
  p.start("pdftotext", {"-bbox", pdf, "-"});
  p.waitForFinished(30000);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  // The piece before the first "<page " is the document's preamble; mid(1) drops it and leaves one
  // piece per page.
  const QStringList pages = html.split("<page ", Qt::SkipEmptyParts).mid(1);
  ASSERT_EQ(pages.size(), 3);
  static const QRegularExpression word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    QVector<double> numberY;
    QStringList words;
    for (auto it = word.globalMatch(pages[i]); it.hasNext();) {
      const auto m = it.next();
      // Blanks inside a drawn text come back as control characters.
      words << QString(m.captured(3)).remove(QRegularExpression("[\\x00-\\x1f ]"));
      // Page i has to carry number i + 1, which also checks that the pages come in document order.
      // The vertical position is kept for measuring the distance between the copies.
      if (m.captured(3) == QStringLiteral("1000-0010%1").arg(i + 1)) numberY << m.captured(2).toDouble();
    }
    const QString joined = words.join(' ');
    EXPECT_TRUE(joined.contains("공급받는자"));
    EXPECT_TRUE(words.contains("공급자")) << joined.toStdString();  // "공  급  자"
    // The number is drawn once per copy. The check is fatal because both positions are indexed
    // next; they should lie 522 * 0.75 = 391.5 points apart.
    ASSERT_EQ(numberY.size(), 2);
    // 522 design pixels at 0.75 pt each.
    EXPECT_NEAR(numberY[1] - numberY[0], 522 * 0.75, 2.0);
  }
  // A picture of page 1 for looking at; no expectation depends on it.
  QProcess png;
  png.start("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", pdf,
                         QString::fromStdString(odtest::artefactDir()) + "/quick_invoice"});
  png.waitForFinished(30000);
}

TEST_F(QuickInvoice, SubWorkplaceNumberShowsOnlyWhenEntered) {
  // "  -  -" is an entry mask with nothing filled in. It is not an empty string, yet it has to
  // print as one.
  for (const auto& [number, stored, shown] :
       {std::tuple{"1000-00040", "  -  -", ""}, std::tuple{"1000-00041", "0001", "0001"}}) {
    taxtest::addDocument(t.head, number, "2024.11.27", "1", "123-45-67890", "받는상사", false,
                         {{"KVTAX13", "1000"}, {"KVTAX14", "100"}, {"KVTAX34", stored}});
    TA4Values v;
    ASSERT_TRUE(page(number, printSettings({{"SGS_DETOK", "N"}}), v));
    expectBoth(v, "QRLabelDOC34", shown);
  }
}
