// Every quote layout read back from the page, in every VAT mode: the
// templates ("0" to "2") as the text file they print, the report forms
// ("3", "4") from their PDF. The rows add up to the lines stored, the
// column's sum is theirs, the total is the supply and VAT printed with it,
// and "별도" never stands beside a total that holds the VAT.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <numeric>
#include <optional>

#include "QuoteTestSupport.h"
#include "forms/tests/PreviewPdfCheck.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "quote/QuoteReportForm.h"
#include "quote/uKVGJQuickE3.h"
#include "quote/uKVGJQuickE4.h"
#include "quote/uKVPrtE0.h"
#include "settings/xIniFile.h"
#include "testsupport/PrintedAmount.h"
#include "testsupport/RequiredTools.h"
#include "testsupport/TestHome.h"
#include "testsupport/TestPaths.h"
#include "text/xCodePage.h"
#include "text/xText.h"

using qtest::no;

namespace {

// What a printed quote shows: its rows' amounts, the amounts column's sum
// (where the layout prints one), supply, VAT and total.
struct PrintedQuote {
  std::vector<qint64> rows;
  std::optional<qint64> columnSum, supply, vat, total;
  QString page;  // the whole page, for the words beside the total
};

// A template layout's text file read back line by line against its
// template (each template line prints one line). A row's amount is the
// last figure of its printed line. A total is found by the words before
// its token on the template line: the fill widens a line where a value is
// longer than its token, so columns do not hold, but the words do.
PrintedQuote readTemplateText(const QByteArray& templateBytes, const QByteArray& printedBytes) {
  PrintedQuote q;
  q.page = xFromCP949(printedBytes);
  const QStringList tmpl = xFromCP949(templateBytes).split(QLatin1Char('\n'));
  const QStringList printed = q.page.split(QLatin1Char('\n'));
  static const QRegularExpression token(QStringLiteral("\\.[A-Za-z][A-Za-z0-9_]*"));
  static const QRegularExpression number(QStringLiteral("^\\s*(-?[0-9][0-9,]*)"));
  static const QRegularExpression lastNumber(QStringLiteral("(-?[0-9][0-9,]*)\\s*$"));
  for (int i = 0; i < tmpl.size(); ++i) {
    const QString& t = tmpl[i];
    if (t.contains(QLatin1String(".EOF"), Qt::CaseInsensitive)) break;
    const QString p = printed.value(i);
    if (t.contains(QLatin1String(".COST_"))) {
      const QRegularExpressionMatch m = lastNumber.match(p);
      if (m.hasMatch() && !xIsBlank(p)) q.rows.push_back(odtest::printedAmount(m.captured(1)));
      continue;
    }
    int from = 0, at = 0;
    for (auto it = token.globalMatch(t); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      const QString words = t.mid(from, m.capturedStart() - from).trimmed();
      from = int(m.capturedEnd());
      if (!words.isEmpty()) {
        const int found = p.indexOf(words, at);
        if (found < 0) break;
        at = found + int(words.size());
      }
      const QRegularExpressionMatch n = number.match(p.mid(at));
      if (!n.hasMatch()) continue;
      at += int(n.capturedEnd());
      const qint64 a = odtest::printedAmount(n.captured(1));
      const QString name = m.captured();
      if (name == QLatin1String(".TotCOST")) q.columnSum = a;
      if (name == QLatin1String(".KVGJ07")) q.supply = a;
      if (name == QLatin1String(".KVGJ10")) q.vat = a;
      if (name == QLatin1String(".KVGJ11")) q.total = a;
    }
  }
  return q;
}

using formtest::amountOnPage;
using formtest::labelOnPage;

class QuotePrintedSums : public ::testing::Test {
 protected:
  qtest::QuoteTables t;
  ftest::RecordingMessages messages;
  QStringList noPrinters;

  void SetUp() override {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
      OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
    xSetInstalledPrintersForTest(&noPrinters);
    t.quotes.setOrderByName(QStringLiteral("KVGJ01"));
    QDir().mkpath(xServerPath() + "/sys");
    for (const char* f : {"KVPRT#E0.TXT", "KVPRT#E1.TXT", "KVPRT#E2.TXT", "KVPRT#E4.TXT"}) {
      QFile::remove(xServerPath() + "/sys/" + f);
      ASSERT_TRUE(QFile::copy(QString(TAXDOCS_TEMPLATES) + "/" + f, xServerPath() + "/sys/" + f));
    }
  }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }
  // Saves quote n as the entry window does, from the slots typed.
  void save(int n, const QString& vatMode, const TQuoteSlots& typedSlots) {
    QuoteStore store(t.quotes, t.lines);
    TQuoteHeader h;
    h.Number = no(n);
    h.Date = "2026.12.15";
    h.Customer = "좋은상회";
    h.VatMode = vatMode;
    const TQuoteTotals shown = RecalcQuoteTotals(typedSlots, vatMode);
    h.Supply = shown.Supply;
    h.Vat = shown.Vat;
    h.Total = shown.Total;
    QuoteMode mode = QuoteMode::New;
    ASSERT_EQ(store.SaveQuote(mode, h, typedSlots), QuoteStore::SaveResult::Saved);
  }
  qint64 storedSum(int n) {
    qint64 sum = 0;
    xbase::Table& l = t.lines.table();
    for (l.goTop(); !l.eof(); l.skip(1))
      if (!l.deleted() && t.lines.fieldText("KVGJS01") == no(n)) sum += qint64(std::llround(l.number("KVGJS06")));
    return sum;
  }
  // Prints quote n on layout `gform`; the file it printed to without its
  // extension (".txt" for the templates, ".pdf" for the report forms).
  QString printFile(int n, const char* gform) {
    EXPECT_TRUE(xIniWrite(xQuoteSettingsPath(), "KVGJ", "SGS_GFORM", QString::fromLatin1(gform)));
    EXPECT_TRUE(t.quotes.seek(no(n)));
    const QString name = QStringLiteral("quote_sums_%1_%2").arg(n).arg(QString::fromLatin1(gform));
    const QString out = QString::fromStdString(odtest::home()) + "/" + name;
    TxPageSetupChoice c;
    const bool report = QByteArray(gform) == "3" || QByteArray(gform) == "4";
    c.mode = report ? "PRT" : "TXT";
    c.textFile = out + ".txt";
    c.pdfFile = out + ".pdf";
    xPushPageSetupChoice(c);
    TKVPrtE0(t.quotes, t.lines).PrintQuote(QStringLiteral("견적서출력"));
    return out;
  }
  PrintedQuote print(int n, const char* gform) {
    const bool report = QByteArray(gform) == "3" || QByteArray(gform) == "4";
    const QString name = QStringLiteral("quote_sums_%1_%2").arg(n).arg(QString::fromLatin1(gform));
    const QString out = printFile(n, gform);
    if (!report) {
      const QByteArray printed = ftest::readFile(out + ".txt");
      ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/" + name + ".txt", printed);
      return readTemplateText(
          ftest::readFile(xServerPath() + "/sys/" + TKVPrtE0::TemplateFileOf(QString::fromLatin1(gform))), printed);
    }
    const QVector<formtest::PdfWord> words = formtest::pdfWords(out + ".pdf");
    const TA4Form& f = QByteArray(gform) == "3" ? TFormKVGJQuickE3().Form() : TFormKVGJQuickE4().Form();
    PrintedQuote q;
    for (const formtest::PdfWord& w : words) q.page += w.text + QLatin1Char(' ');
    for (int r = 1; r <= kQuoteLines; ++r)
      if (const auto a = amountOnPage(words, f, xQuoteRowLabel("COST", r))) q.rows.push_back(*a);
    q.supply = amountOnPage(words, f, QStringLiteral("SUPPLY"));
    q.vat = amountOnPage(words, f, QStringLiteral("VATSUM"));
    q.total = amountOnPage(words, f, QStringLiteral("TOTAL"));
    const auto figure = amountOnPage(words, f, QStringLiteral("FIGURE"));
    EXPECT_EQ(figure, q.total) << "the amount in words' figure";
    if (f.FindLabel(QStringLiteral("VAT"))) q.page += QStringLiteral(" [") + labelOnPage(words, f, "VAT") + "]";
    return q;
  }
};

TEST_F(QuotePrintedSums, EveryLayoutInEveryVatModeAddsUp) {
  // As typed: a line whose name was cleared and one of quantity 0 (neither
  // is stored), a return, a name of the field's full width, and the three
  // lines of 1,000 + 3,000 + 5,000.
  TQuoteSlots typedSlots;
  const struct {
    const char* name;
    qint64 price, quantity;
  } typed[] = {{"볼펜", 1000, 1}, {"", 20000, 1},    {"자", 3000, 0},
               {"공책", 3000, 1}, {"반품", -700, 2}, {"가나다라마바사아자차카", 12345678, 3},
               {"가위", 5000, 1}};
  int s = 0;
  for (const auto& l : typed) {
    TGJSRec& r = typedSlots[size_t(s++)];
    r.Name = QString::fromUtf8(l.name);
    r.Price = l.price;
    r.Quantity = l.quantity;
    r.Amount = l.price * l.quantity;
  }
  const char* modes[] = {"포함", "별도", "없음"};
  for (int m = 0; m < 3; ++m) save(m + 1, QString::fromUtf8(modes[m]), typedSlots);
  for (int m = 0; m < 3; ++m) {
    const QString mode = QString::fromUtf8(modes[m]);
    const qint64 stored = storedSum(m + 1);
    EXPECT_EQ(stored, 1000 + 3000 - 1400 + 37037034 + 5000);
    for (const char* gform : {"0", "1", "2", "3", "4"}) {
      SCOPED_TRACE(std::string("layout ") + gform + " VAT " + modes[m]);
      const PrintedQuote q = print(m + 1, gform);
      SCOPED_TRACE(q.page.toStdString());
      EXPECT_EQ(q.rows.size(), 5u);
      EXPECT_EQ(std::accumulate(q.rows.begin(), q.rows.end(), qint64(0)), stored);
      if (q.columnSum) {
        EXPECT_EQ(*q.columnSum, stored);
      }
      ASSERT_TRUE(q.total.has_value());
      ASSERT_TRUE(q.supply.has_value()) << "no sum before VAT beside the total";
      ASSERT_TRUE(q.vat.has_value()) << "no VAT beside the total";
      EXPECT_EQ(*q.supply + *q.vat, *q.total);
      // Lines with VAT on top are the supply; otherwise they are the total.
      EXPECT_EQ(mode == QStringLiteral("별도") ? *q.supply : *q.total, stored);
      if (xQuoteCarriesVat(mode)) {
        EXPECT_GT(*q.vat, 0);
      } else {
        EXPECT_EQ(*q.vat, 0);
      }
      EXPECT_FALSE(q.page.contains(QStringLiteral("별도")));
    }
  }
}

// A quote of more lines than a report form has rows: every line the totals
// count is on the paper. Layout "3" runs on to more pages, each ending in
// its own sum ("소계") or, the last, in the quote's totals, each after the
// first beginning with the sum carried from the pages before; layout "4"
// folds the rest into its last row. Read back from the PDF, page by page.
TEST_F(QuotePrintedSums, LongQuotesPrintEveryLineTheirTotalsCount) {
  static const QRegularExpression rest(QStringLiteral("외(\\d+)건$"));
  const char* modes[] = {"포함", "별도", "없음"};
  int number = 0;
  for (const int count : {1, 11, 12, 13, 30}) {
    // Line i: "품목i", 1,000 i + 7 times (i mod 3) + 1; line 5 a return.
    TQuoteSlots typedSlots;
    qint64 linesSum = 0;
    for (int i = 1; i <= count; ++i) {
      TGJSRec& r = typedSlots[size_t(i - 1)];
      r.Name = QStringLiteral("품목%1").arg(i);
      r.Price = i == 5 ? -700 : 1000 * i + 7;
      r.Quantity = i % 3 + 1;
      r.Amount = r.Price * r.Quantity;
      linesSum += r.Amount;
    }
    for (const char* vatMode : modes) {
      ++number;
      const QString mode = QString::fromUtf8(vatMode);
      save(number, mode, typedSlots);
      for (const char* gform : {"3", "4"}) {
        SCOPED_TRACE(QStringLiteral("%1 lines, layout %2, VAT %3").arg(count).arg(gform, mode).toStdString());
        const QVector<formtest::PdfWord> words = formtest::pdfWords(printFile(number, gform) + ".pdf");
        const TA4Form& f = QByteArray(gform) == "3" ? TFormKVGJQuickE3().Form() : TFormKVGJQuickE4().Form();
        const int formRows = QByteArray(gform) == "3" ? 11 : 12;
        int pages = 0;
        for (const formtest::PdfWord& w : words) pages = std::max(pages, w.page);
        const int wantPages = QByteArray(gform) == "4" ? 1 : count <= 11 ? 1 : count <= 21 ? 2 : 3;
        ASSERT_EQ(pages, wantPages);
        int shownLines = 0;
        std::optional<qint64> carried;
        const auto figure = amountOnPage(words, f, QStringLiteral("FIGURE"), 1);
        for (int p = 1; p <= pages; ++p) {
          SCOPED_TRACE("page " + std::to_string(p));
          const bool last = p == pages;
          qint64 rows = 0;
          for (int r = 1; r <= formRows; ++r) {
            const auto a = amountOnPage(words, f, xQuoteRowLabel("COST", r), p);
            const QString name = labelOnPage(words, f, xQuoteRowLabel("NAME", r), p);
            if (!a) {
              EXPECT_TRUE(name.isEmpty()) << name.toStdString();
              continue;
            }
            rows += *a;
            if (name == QStringLiteral("전장이월")) {
              EXPECT_EQ(r, 1);
              EXPECT_EQ(std::optional<qint64>(*a), carried) << "the sum carried from the page before";
            } else if (const QRegularExpressionMatch m = rest.match(name); m.hasMatch()) {
              EXPECT_EQ(r, formRows) << "the rest stands in the last row";
              shownLines += 1 + m.captured(1).toInt();
            } else {
              EXPECT_EQ(name, QStringLiteral("품목%1").arg(shownLines + 1));
              ++shownLines;
            }
          }
          const auto total = amountOnPage(words, f, QStringLiteral("TOTAL"), p);
          ASSERT_TRUE(total.has_value());
          EXPECT_EQ(amountOnPage(words, f, QStringLiteral("FIGURE"), p), figure) << "the same head on every page";
          if (!last) {
            EXPECT_EQ(*total, rows) << "the page's own sum";
            EXPECT_FALSE(amountOnPage(words, f, QStringLiteral("SUPPLY"), p).has_value());
            EXPECT_EQ(labelOnPage(words, f, QStringLiteral("SUPPLYWORD"), p), QStringLiteral("다음장에계속"));
            carried = *total;
            continue;
          }
          const auto supply = amountOnPage(words, f, QStringLiteral("SUPPLY"), p);
          const auto vat = amountOnPage(words, f, QStringLiteral("VATSUM"), p);
          ASSERT_TRUE(supply.has_value());
          ASSERT_TRUE(vat.has_value());
          EXPECT_EQ(*supply + *vat, *total);
          EXPECT_EQ(mode == QStringLiteral("별도") ? *supply : *total, rows) << "the rows add up to the total";
          EXPECT_EQ(rows, linesSum);
          EXPECT_EQ(figure, total);
        }
        EXPECT_EQ(shownLines, count) << "every line is on the paper, in a row or in the rest";
      }
    }
  }
}

// The supplier block never prints a sample word: neither with nothing
// saved, nor with the settings dialog's words saved as they stood (the box
// names: "전화번호", "견적담당", ...); what the shop typed prints.
TEST_F(QuotePrintedSums, TheSupplierBlockPrintsNoSampleWord) {
  TQuoteSlots typedSlots;
  typedSlots[0].Name = QStringLiteral("볼펜");
  typedSlots[0].Price = 1000;
  typedSlots[0].Quantity = 1;
  typedSlots[0].Amount = 1000;
  save(1, QStringLiteral("없음"), typedSlots);
  const QStringList keys = {"SGS_FRNO", "SGS_FRCOMP", "SGS_FRNAME", "SGS_FRADDR1", "SGS_FRADDR2",
                            "SGS_FRUP", "SGS_FRJONG", "SGS_FRTEL",  "SGS_FRFAX",   "SGS_FRDAM"};
  QStringList samples;
  for (const QString& k : keys)
    for (QuoteDefaults d : {QuoteDefaults::Dialog, QuoteDefaults::Printer})
      if (const QString w = xQuoteSettingDefault(k, d); !w.isEmpty() && !samples.contains(w)) samples << w;
  samples << QStringLiteral("좋은회사(주)") << QStringLiteral("전화번호") << QStringLiteral("견적담당");
  samples.removeDuplicates();
  const TQuoteSettings shop = [] {
    TQuoteSettings s;
    const char* values[] = {"0",      "220-81-12345", "우리상회",     "김대표",       "부산시 해운대구", "2층",
                            "도소매", "문구",         "051-123-4567", "051-123-4568", "박담당"};
    for (int i = 0; i < kQuoteSettingCount; ++i) s.Values[size_t(i)] = QString::fromUtf8(values[i]);
    return s;
  }();
  const struct {
    const char* name;
    std::optional<TQuoteSettings> saved;
  } cases[] = {{"nothing saved", std::nullopt},
               {"the dialog's words saved", xReadQuoteSettings(QuoteDefaults::Dialog)},
               {"the shop's values saved", shop}};
  for (const auto& c : cases) {
    QFile::remove(xQuoteSettingsPath());
    if (c.saved) {
      ASSERT_TRUE(xWriteQuoteSettings(*c.saved));
    }
    for (const char* gform : {"0", "1", "2", "3", "4"}) {
      SCOPED_TRACE(std::string(c.name) + ", layout " + gform);
      const PrintedQuote q = print(1, gform);
      SCOPED_TRACE(q.page.toStdString());
      const bool report = QByteArray(gform) == "3" || QByteArray(gform) == "4";
      QString fixed;  // the layout's own words (a caption may be a sample word too)
      if (!report) {
        fixed =
            xFromCP949(ftest::readFile(xServerPath() + "/sys/" + TKVPrtE0::TemplateFileOf(QString::fromLatin1(gform))));
        fixed = fixed.left(fixed.indexOf(QLatin1String(".EOF"), 0, Qt::CaseInsensitive));
        fixed.remove(QRegularExpression(QStringLiteral("\\.[A-Za-z][A-Za-z0-9_]*")));
      } else {
        fixed = QString::fromUtf8(QByteArray(gform) == "3" ? "전화번호 팩스번호" : "");
      }
      for (const QString& w : samples)
        if (!c.saved || c.saved->Values != shop.Values) {
          EXPECT_EQ(q.page.count(w), fixed.count(w)) << w.toStdString();
        }
      if (c.saved && c.saved->Values == shop.Values) {
        // Layout "4" prints no supplier block; the others print the shop's.
        if (QByteArray(gform) != "4") {
          EXPECT_TRUE(q.page.contains(QStringLiteral("우리상회")));
          EXPECT_TRUE(q.page.contains(QStringLiteral("051-123-4567")));
        }
        if (!report) {
          EXPECT_TRUE(q.page.contains(QStringLiteral("박담당")));
        }
      }
    }
  }
}

}  // namespace
