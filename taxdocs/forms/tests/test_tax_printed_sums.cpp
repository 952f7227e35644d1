// The tax invoices on their four pre-printed forms and the statements on
// the shop's two forms, read back from the page: whatever the lines hold
// (quantity 0, a negative amount, a tax-free line, the widest amounts a
// line takes) and however many there are, the rows a buyer sees add up to
// the totals printed beside them and to the lines stored, under every zero
// rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "FormsTestSupport.h"
#include "PrintedForm.h"
#include "PreviewPdfCheck.h"
#include "forms/uKVPrt3SQuick.h"
#include "forms/uTaxFormScreens.h"
#include "receivers/xTaxReceivers.h"
#include "forms/uKVPrt3S.h"
#include "forms/uKVPrt3T.h"
#include "testsupport/PrintedAmount.h"
#include "testsupport/TestHome.h"
#include "testsupport/TestPaths.h"
#include "text/xCodePage.h"

using namespace formtest;

namespace {

// Each test stores a document in t.head and t.lines, prints it through the real printer class and
// reads the amounts back from what was drawn or written. The sums returned by document() are the
// expected values, so they come from the stored lines and not from the page.
class TaxPrintedSums : public PrintFixture {
 protected:
  struct SumsLine {
    const char* item;
    // Amount and VAT are given, never computed from price and quantity, so a line can hold a price
    // of 3000 with an amount of 0.
    qint64 price, quantity, amount, vat;
  };
  // Document `number` with its lines; the header holds their sums.
  std::pair<qint64, qint64> document(const QString& number, const std::vector<SumsLine>& lines) {
    qint64 supply = 0, vat = 0;
    int n = 0;
    for (const SumsLine& l : lines) {
      // The key counter goes up before use, so the first line of each document gets key 1.
      addLine(t.lines, number, {xTaxLineKey(++n), QString::fromUtf8(l.item), l.price, l.quantity, l.amount, l.vat});
      supply += l.amount;
      vat += l.vat;
    }
    // The head is written last because its sums are only known after every line has been added.
    addHead(t.head, number, supply, vat);
    return {supply, vat};
  }
  // Prints document `number` alone (the page set-up's "현재위치").
  template <typename P>
  PrintedForm print(const QString& number, const TSGSet& s, const TTaxFormLayout& form, bool invoice) {
    // Choices left from an earlier print are dropped first, so that they cannot stand in for the
    // one set up for this canvas.
    xClearPageSetupChoices();
    TxRecordingCanvas canvas;
    toCanvas(canvas, QStringLiteral("현재위치"));
    // The range "현재위치" prints the record the cursor is on, so the head table must stand on this
    // document first. EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(t.head.seek(number));
    Probe<P> p(s);
    p.Head = &t.head;
    p.Lines = &t.lines;
    // Only the branch for P is compiled, since the two printers have different print methods. The
    // invoice flag must agree with P: with the wrong one nothing is printed and the form is read
    // back from an empty canvas.
    if constexpr (std::is_same_v<P, TKVPrt3S>) {
      if (invoice) p.PrintTaxInvoices("세금계산서 인쇄");
    } else {
      if (!invoice) p.PrintTaxStatements("거래명세서 인쇄");
    }
    return readForm(drawnOf(canvas, p.geometry), p.geometry, form);
  }
};

TEST_F(TaxPrintedSums, EveryFormPrintsEachLineItsTotalsCount) {
  // The odd lines add up to a supply of 10000 + 0 + 5000 - 5000 = 10000 and a VAT of 1000 - 500 =
  // 500. The widest line totals 2,354,000,000 with its VAT, more than a signed 32-bit integer
  // holds, so an amount narrowed on its way to the page would show up here.
  const struct {
    const char* name;
    std::vector<SumsLine> lines;
  } documents[] = {
      {"odd lines",
       {{"AAA", 10000, 1, 10000, 1000},
        {"CCC", 3000, 0, 0, 0},
        {"면세품", 5000, 1, 5000, 0},
        {"반품", -5000, 1, -5000, -500}}},
      {"widest amounts", {{"가나다라마바사아자차", 2140000000, 1, 2140000000, 214000000}}},
  };
  // Exactly one of sform and gform is filled in each entry, and that decides between the invoice
  // and the statement printer.
  const struct {
    const char* name;
    const char* sform;
    const char* gform;
  } forms[] = {{"invoice form 1", "1", ""}, {"invoice form 2", "2", ""},   {"invoice form 3", "3", ""},
               {"invoice form 4", "4", ""}, {"statement form 1", "", "1"}, {"statement form 2", "", "2"}};
  int number = 0;
  for (const auto& d : documents) {
    // The counter is padded to five digits, so 1 becomes "2026-00001".
    const QString no = QStringLiteral("2026-%1").arg(++number, 5, 10, QLatin1Char('0'));
    // Each document is stored once and then printed 6 x 2 x 2 = 24 times. The earlier document
    // stays in the tables, so a print that ignored the cursor would bring in its lines.
    const auto [supply, vat] = document(no, d.lines);
    for (const auto& f : forms)
      for (const char* zero : {"N", "Y"})
        for (const char* vatOn : {"Y", "N"}) {
          SCOPED_TRACE(std::string(f.name) + ", " + d.name + ", zero rules " + zero + ", VAT shown " + vatOn);
          // One value drives both zero settings, so they are tested both off and both on, not
          // mixed.
          const TSGSet s = printSettings({{"SGS_SFORM", f.sform},
                                          {"SGS_GFORM", f.gform},
                                          {"SGS_ZEROHIDE", zero},
                                          {"SGS_ZEROBUGA", zero},
                                          {"SGS_BUGAOK", vatOn}});
          // An empty sform starts with its terminating zero, which marks a statement form.
          const bool invoice = *f.sform != 0;
          const TTaxFormLayout* layout = invoice ? xTaxInvoiceForm(f.sform) : xTaxStatementForm(f.gform);
          // This has to stop the test, because the layout is dereferenced in the next statement.
          ASSERT_NE(layout, nullptr);
          const PrintedForm p =
              invoice ? print<TKVPrt3S>(no, s, *layout, true) : print<TKVPrt3T>(no, s, *layout, false);
          expectSumsHold(p, supply, vat);
          // A form may show only one of the two totals, so either is enough, but a page that gives
          // back neither fails.
          EXPECT_TRUE(p.grand || p.supply) << "no total read back";
        }
  }
}

// The A4 invoice (form "5") printed to PDF and read back in both copies:
// its rows, its supply and VAT cells and its total, under every zero rule
// and VAT setting.
TEST_F(TaxPrintedSums, TheA4InvoicePrintsEachLineItsTotalsCountInBothCopies) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext is not installed");
  // The receivers are emptied before registering, so the lookup by name below can only find what
  // this test registered.
  xClearTaxReceivers();
  RegisterTaxFormPrinters();
  const TTaxQuickReceiver quick = xTaxQuick("TFormKVPrt3SQuick");
  ASSERT_TRUE(bool(quick));
  const struct {
    const char* number;
    std::vector<SumsLine> lines;
  } documents[] = {
      {"2026-00011",
       {{"AAA", 10000, 1, 10000, 1000},
        {"CCC", 3000, 0, 0, 0},
        {"면세품", 5000, 1, 5000, 0},
        {"반품", -5000, 1, -5000, -500}}},
      {"2026-00012", {{"가나다라마바사아자차", 2140000000, 1, 2140000000, 214000000}}},
  };
  const TA4Form& form = TFormKVPrt3SQuick::Layout();
  // Builds the names of a numbered run of labels: prefix "QRLabel", family "Gong", 1 to 10 gives
  // "QRLabelGong01" up to "QRLabelGong10".
  const auto run = [](const char* prefix, const char* family, int first, int last) {
    QStringList names;
    for (int k = first; k <= last; ++k)
      names << QString::fromLatin1(prefix) + QString::fromLatin1(family) + QString::number(k).rightJustified(2, '0');
    return names;
  };
  for (const auto& d : documents) {
    const auto [supply, vat] = document(QString::fromLatin1(d.number), d.lines);
    for (const char* zero : {"N", "Y"})
      for (const char* vatOn : {"Y", "N"}) {
        SCOPED_TRACE(std::string(d.number) + ", zero rules " + zero + ", VAT shown " + vatOn);
        xClearPageSetupChoices();
        // The name carries the document and both settings, as in "a4_2026-00011NY.pdf", so a run
        // that writes no file cannot be passed by the PDF of another run.
        const QString pdf = QString::fromStdString(odtest::home()) + "/a4_" + d.number + zero + vatOn + ".pdf";
        TxPageSetupChoice c;
        c.mode = "PRT";
        c.pdfFile = pdf;
        xPushPageSetupChoice(c);
        ASSERT_TRUE(t.head.seek(xTaxNumberKey(QString::fromLatin1(d.number))));
        TTaxQuickJob job;
        job.Head = &t.head;
        job.Lines = &t.lines;
        job.Settings =
            printSettings({{"SGS_SFORM", "5"}, {"SGS_ZEROHIDE", zero}, {"SGS_ZEROBUGA", zero}, {"SGS_BUGAOK", vatOn}});
        quick(job);
        const QVector<PdfWord> words = pdfWords(pdf);
        ASSERT_FALSE(words.isEmpty());
        // The two copies have the same labels and differ only in the prefix: "QRLabelGon01" on one
        // is "QRLabel_Gon01" on the other.
        for (const char* copy : {"QRLabel", "QRLabel_"}) {
          SCOPED_TRACE(copy);
          PrintedForm p;
          for (int r = 1; r <= 4; ++r) {
            const QString two = QString::number(r).rightJustified(2, '0');
            const QString rowSupply = labelOnPage(words, form, QString::fromLatin1(copy) + "Gon" + two);
            const QString rowVat = labelOnPage(words, form, QString::fromLatin1(copy) + "Sae" + two);
            p.rowTexts << rowSupply + "/" + rowVat;
            // A row is there when its item is (a zero amount may print blank).
            if (!labelOnPage(words, form, QString::fromLatin1(copy) + "Pum" + two).isEmpty()) ++p.rows;
            // A blank amount counts as 0, so a zero hidden by the zero rules leaves the sum of the
            // rows unchanged.
            p.rowSupply += odtest::printedAmount(rowSupply, odtest::BlankAmount::IsZero);
            p.rowVat += odtest::printedAmount(rowVat, odtest::BlankAmount::IsZero);
          }
          // The supply total is spread over ten labels, which are read together as one amount; the
          // VAT total below works the same way.
          p.supply = amountOnPage(words, form, run(copy, "Gong", 1, 10));
          p.vat = amountOnPage(words, form, run(copy, "Saes", 1, 10));
          p.grand = amountOnPage(words, form, QString::fromLatin1(copy) + "SumTotal");
          expectSumsHold(p, supply, vat);
          EXPECT_TRUE(p.grand.has_value()) << "no total read back";
          EXPECT_TRUE(p.supply.has_value()) << "no supply cells read back";
          // Both documents have at most four lines, as many as the rows read above, so the counts
          // must be equal.
          EXPECT_EQ(p.rows, int(d.lines.size())) << "a line without its row";
        }
      }
  }
  // Registered receivers outlive the test body, so they are removed before other tests look one
  // up.
  xClearTaxReceivers();
}

// The template statements ("3", "4") as the text they print: every row
// that holds a line is on some page, no row's token is left on the paper,
// and each page's totals are the document's, the sum of all its rows.
TEST_F(TaxPrintedSums, TheTemplateStatementsPrintEveryLineAndNoToken) {
  // QFile::copy neither creates folders nor overwrites a file, so the folder must exist first and
  // the templates must not be there yet.
  QDir().mkpath(xServerPath() + "/sys");
  for (const char* f : {"KVPRT#T4.TXT", "KVPRT#T5.TXT"})
    ASSERT_TRUE(QFile::copy(QString(TAXDOCS_TEMPLATES) + "/" + f, xServerPath() + "/sys/" + f));
  // The counts lie around a page of 15 rows: a single line, a full page, one line over, and a
  // second page partly filled.
  const struct {
    const char* number;
    int lines;
  } documents[] = {{"2026-00001", 1}, {"2026-00002", 15}, {"2026-00003", 16}, {"2026-00004", 20}};
  for (const auto& d : documents) {
    std::vector<SumsLine> lines;
    for (int n = 1; n <= d.lines; ++n)
      lines.push_back(
          {n == 2 ? "" : "품목", 1000LL * n, n == 3 ? 0 : 1, n == 3 ? 0 : 1000LL * n, n == 3 ? 0 : 100LL * n});
    const auto [supply, vat] = document(QString::fromLatin1(d.number), lines);
    for (const char* gform : {"3", "4"}) {
      SCOPED_TRACE(std::string(d.number) + " layout " + gform);
      xClearPageSetupChoices();
      const QString out = QString::fromStdString(odtest::home()) + "/sums_" + d.number + "_" + gform + ".txt";
      TxPageSetupChoice c;
      c.mode = "TXT";
      c.textFile = out;
      c.range = QStringLiteral("현재위치");
      xPushPageSetupChoice(c);
      ASSERT_TRUE(t.head.seek(QString::fromLatin1(d.number)));
      TKVPrt3T p(printSettings({{"SGS_GFORM", gform}}));
      p.Head = &t.head;
      p.Lines = &t.lines;
      p.PrintTaxStatements("거래명세서 인쇄");
      const QString text = xFromCP949(ftest::readFile(out));
      ASSERT_FALSE(text.isEmpty());
      // A token left behind is a dot, a letter B to H and one more digit or letter up to K, such
      // as ".B0". The decimals of a number do not match, since a letter must follow the dot.
      EXPECT_FALSE(text.contains(QRegularExpression("\\.[B-H][0-9A-K]\\b"))) << text.toStdString();
      // Layout "3" holds two copies a page: count the first copy's rows.
      const int copies = QByteArray(gform) == "3" ? 2 : 1;
      qint64 rowSupply = 0, rowVat = 0;
      for (const QString& line : text.split("\r\n")) {
        const QStringList cells = line.split('|');
        // A row with borders on both sides splits into nine cells, the first and last being the
        // text outside the borders. The heading row has the same shape and is told apart by "월일".
        if (cells.size() != 9 || cells[1].contains(QStringLiteral("월일"))) continue;
        rowSupply += odtest::printedAmount(cells[6], odtest::BlankAmount::IsZero);
        rowVat += odtest::printedAmount(cells[7], odtest::BlankAmount::IsZero);
      }
      // The rows of every copy are added up, so layout "3" must give twice the stored supply:
      // 234000 for the document of 15 lines.
      EXPECT_EQ(rowSupply, copies * supply);
      EXPECT_EQ(rowVat, copies * vat);
      static const QRegularExpression totals(QStringLiteral("공급가액 합계:\\s*(\\S+)\\s+세액 합계:\\s*(\\S+)"));
      int pagesTotals = 0;
      for (auto it = totals.globalMatch(text); it.hasNext(); ++pagesTotals) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_EQ(odtest::printedAmount(m.captured(1)), supply);
        EXPECT_EQ(odtest::printedAmount(m.captured(2)), vat);
      }
      // The loop above would pass without any totals line, so at least one for each copy is
      // required.
      EXPECT_GE(pagesTotals, copies);
    }
  }
}

}  // namespace
