// Quote printing: the template placeholders of a quote, layout "0" as a
// text file against a golden file, the missing templates and layouts, the
// line table's limit, and the quote settings with their two sets of
// defaults.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

#include "QuoteTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "quote/QuoteReportForm.h"
#include "quote/QuoteSettings.h"
#include "quote/uKVPrtE0.h"
#include "reports/uDQPrtFrame.h"
#include "settings/xIniFile.h"
#include "tables/xScope.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "testsupport/TestPaths.h"

using qtest::no;

namespace {

struct Line {
  int n;  // line character number 1..30
  QString name;
  qint64 price = 0, quantity = 1;
  QString spec = QString();
  bool deleted = false;
  qint64 amount = -1;  // -1: price x quantity
};

class QuotePrint : public ::testing::Test {
 protected:
  qtest::QuoteTables t;
  ftest::RecordingMessages messages;
  QStringList noPrinters;
  int previews = 0;

  void SetUp() override {
    xSetInstalledPrintersForTest(&noPrinters);
    t.quotes.setOrderByName(QStringLiteral("KVGJ01"));
    xSetQuotePreview([this](TQuoteReportForm&, QWidget*) { ++previews; });
  }
  void TearDown() override {
    xSetQuotePreview({});
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }

  void addQuote(int number, qint64 total, const QVector<Line>& lines, const QString& remarks = QString(),
                qint64 vatRate = 10, const QString& vatMode = QStringLiteral("별도")) {
    ftest::appendRow(t.quotes, {{"KVGJ01", no(number)},
                                {"KVGJ02", "2026.12.01"},
                                {"KVGJ04", "좋은상회"},
                                {"KVGJ05", "김담당"},
                                {"KVGJ07", QString::number(total)},
                                {"KVGJ09", QString::number(vatRate)},
                                {"KVGJ10", "0"},
                                {"KVGJ11", QString::number(total)},
                                {"KVGJ12", vatMode},
                                {"KVGJ88", remarks}});
    for (const Line& l : lines)
      ftest::appendRow(t.lines,
                       {{"KVGJS01", no(number)},
                        {"KVGJS02", l.name},
                        {"KVGJS03", l.spec},
                        {"KVGJS04", QString::number(l.price)},
                        {"KVGJS05", QString::number(l.quantity)},
                        {"KVGJS06", QString::number(l.amount >= 0 ? l.amount : l.price * l.quantity)},
                        {"KVGJS07", QString(xQuoteLineChar(l.n))}},
                       l.deleted);
  }
  void goQuote(int number) { ASSERT_TRUE(t.quotes.seek(no(number))); }
  void setLayout(const char* gform) {
    ASSERT_TRUE(xIniWrite(xQuoteSettingsPath(), "KVGJ", "SGS_GFORM", QString::fromLatin1(gform)));
  }
  void installTemplates() {
    QDir().mkpath(xServerPath() + "/sys");
    for (const char* f : {"KVPRT#E0.TXT", "KVPRT#E1.TXT", "KVPRT#E2.TXT", "KVPRT#E4.TXT"}) {
      QFile::remove(xServerPath() + "/sys/" + f);
      ASSERT_TRUE(QFile::copy(QString(TAXDOCS_TEMPLATES) + "/" + f, xServerPath() + "/sys/" + f));
    }
  }
  // The value of a token in a fill list ("<none>" when it is not there).
  static QString valueOf(const TFillList& fill, const QString& token) {
    for (const TFillItem& i : fill)
      if (i.token == token) return i.value;
    return QStringLiteral("<none>");
  }
  // The current quote printed as a text file; its bytes ("" when nothing
  // was written).
  QByteArray printText(const QString& name) {
    const QString out = QString::fromStdString(odtest::home()) + "/" + name;
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.textFile = out;
    xPushPageSetupChoice(c);
    TKVPrtE0 p(t.quotes, t.lines);
    p.PrintQuote(QStringLiteral("견적서출력"));
    return QFileInfo::exists(out) ? ftest::readFile(out) : QByteArray();
  }
};

TEST_F(QuotePrint, TokensOfAQuote) {
  addQuote(1, 1500000,
           {{1, "볼펜", 1000, 10, "흑색"},
            {2, "공책", 2000, 5},
            {3, "", 0, 100},  // a row with a blank name is not printed
            {4, "지우개", 500, 3},
            {5, "연필", 300, 7, "", true}},  // deleted
           "첫째 줄\r\n둘째 줄");
  addQuote(2, 1000, {{1, "다른견적", 1000, 999}});
  goQuote(1);
  TKVPrtE0 p(t.quotes, t.lines);
  p.Settings = xReadQuoteSettings(QuoteDefaults::Printer);
  const TFillList fill = p.TemplateFill();
  const struct {
    const char* token;
    QString value;
  } cases[] = {
      {".KVGJ01", no(1)},
      {".KVGJ02", "2026.12.01"},
      {".KVGJ04", xPadRight(QStringLiteral("좋은상회"), 24)},  // as stored
      // The printed lines' sum (10,000 + 10,000 + 1,500), VAT on top; the
      // header's stored 1,500,000 is not what the lines add up to.
      {".KVGJ07", "21,500 원"},
      {".KVGJ09", "10 % "},
      {".KVGJ10", "2,150 원"},
      {".KVGJ11", "23,650 원"},
      // The total printed beside it holds the VAT added on top.
      {".KVGJ12", "부가세 포함"},
      // Nothing saved: the supplier prints blank, never a sample.
      {".FRCOMP", ""},
      {".FRDAM", ""},
      {".NAME_01", xPadRight(QStringLiteral("볼펜"), 22)},
      {".SPEC_01", xPadRight(QStringLiteral("흑색"), 22)},
      {".DANS_01", "          1,000"},
      {".SUEA_01", "             10"},
      {".COST_01", "         10,000"},
      {".NAME_02", xPadRight(QStringLiteral("공책"), 22)},
      // The third stored line has no name: the fourth prints as line 03.
      {".NAME_03", xPadRight(QStringLiteral("지우개"), 22)},
      {".SUEA_03", "              3"},
      {".NAME_04", ""},
      {".COST_04", ""},
      {".NAME_30", ""},
      {".MEMO_01", "첫째 줄"},
      {".MEMO_02", "둘째 줄"},
      {".MEMO_03", ""},
      {".MEMO_10", ""},
      // Only the printed lines: 10 + 5 + 3.
      {".TotSUEA", "             18"},
      // The amounts column's own sum: the total stands with its VAT above.
      {".TotCOST", "         21,500"},
  };
  for (const auto& c : cases) EXPECT_EQ(valueOf(fill, c.token), c.value) << c.token;
  EXPECT_EQ(p.QuantityTotal, 18);
  // Every line token once, in the printed order of lines 01..30.
  int lineTokens = 0;
  for (const TFillItem& i : fill) lineTokens += i.token.startsWith(".NAME_");
  EXPECT_EQ(lineTokens, 30);
  EXPECT_EQ(valueOf(fill, ".MEMO_11"), "<none>");
  EXPECT_EQ(fill.last().token, ".TotCOST");
}

TEST_F(QuotePrint, WideAmountsKeepEveryDigitAndTheQuantityTotalIs64Bit) {
  QStringList remark;
  for (int i = 1; i <= 12; ++i) remark << QStringLiteral("참고%1").arg(i);
  addQuote(1, 999999999999LL,
           {{1, "대형장비", 123456789012LL, 3000000000LL, "", false, 999999999999LL},
            {2, "소모품", -1234567, 2000000000LL, "", false, 0}},
           remark.join("\n"), 0, QStringLiteral("없음"));
  goQuote(1);
  TKVPrtE0 p(t.quotes, t.lines);
  const TFillList fill = p.TemplateFill();
  EXPECT_EQ(valueOf(fill, ".KVGJ11"), "999,999,999,999 원");
  EXPECT_EQ(valueOf(fill, ".DANS_01"), "123,456,789,012");
  EXPECT_EQ(valueOf(fill, ".DANS_02"), "     -1,234,567");
  EXPECT_EQ(valueOf(fill, ".TotSUEA"), "  5,000,000,000");
  EXPECT_EQ(p.QuantityTotal, 5000000000LL);
  // A remark of twelve lines prints its first ten.
  EXPECT_EQ(valueOf(fill, ".MEMO_10"), "참고10");
  // The report forms' narrow masks widen instead of dropping digits.
  const TQuoteRowTexts rows = p.RowTexts(false);
  EXPECT_EQ(rows[0].Price, "123,456,789,012");
  EXPECT_EQ(rows[0].Quantity, "3,000,000,000");
  EXPECT_EQ(rows[1].Price, "-1,234,567");
  const auto form = p.ReportForm("3");
  EXPECT_EQ(form->Labels.value("FIGURE"), "999,999,999,999");
  EXPECT_EQ(form->Labels.value("MEMO6"), "참고6");
}

TEST_F(QuotePrint, LayoutZeroAsTextMatchesTheGoldenFile) {
  installTemplates();
  setLayout("0");
  addQuote(7, 1650000,
           {{1, "사무용 책상", 250000, 4, "1200x600"}, {2, "의자", 80000, 4}, {3, "서랍장", 330000, 1, "3단"}},
           "납품은 주문 후 7일 이내\r\n설치비 포함");
  goQuote(7);
  const QByteArray out = printText("quote_e0.txt");
  ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/quote_e0.txt", out);
  const QByteArray expected = ftest::readFile(QString(TAXDOCS_SOURCE) + "/quote/tests/golden/quote_e0.txt");
  EXPECT_FALSE(expected.isEmpty());
  EXPECT_EQ(out, expected) << xFromCP949(out).toStdString();
  const QString text = xFromCP949(out);
  EXPECT_TRUE(text.contains("\r\n"));
  EXPECT_FALSE(text.contains(".EOF"));
  EXPECT_FALSE(text.contains("인쇄되지 않습니다"));  // the lines after ".EOF"
  EXPECT_FALSE(text.contains(".NAME_"));
}

TEST_F(QuotePrint, TheOtherTemplatesFillEveryToken) {
  installTemplates();
  addQuote(7, 1650000, {{1, "사무용 책상", 250000, 4}}, "설치비 포함");
  for (const char* gform : {"1", "2"}) {
    SCOPED_TRACE(gform);
    setLayout(gform);
    goQuote(7);
    const QString text = xFromCP949(printText(QStringLiteral("quote_e%1.txt").arg(gform)));
    EXPECT_TRUE(text.contains("사무용 책상"));
    EXPECT_TRUE(text.contains("1,100,000 원"));  // 1,000,000 and VAT on top
    EXPECT_TRUE(text.contains("설치비 포함"));
    // The settings' sample supplier is never printed.
    EXPECT_FALSE(text.contains("좋은회사(주)"));
    EXPECT_FALSE(text.contains("000-00-00000"));
    // No placeholder is left over.
    EXPECT_FALSE(text.contains(QRegularExpression("\\.[A-Za-z]{2,}")));
  }
}

TEST_F(QuotePrint, MissingTemplateOrUnknownLayoutPrintsNothing) {
  addQuote(1, 1000, {{1, "볼펜", 1000, 1}});
  for (const char* gform : {"0", "1", "2", "4"}) {
    SCOPED_TRACE(gform);
    messages.messages.clear();
    setLayout(gform);
    goQuote(1);
    EXPECT_TRUE(printText("none.txt").isEmpty());
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].startsWith("출력양식이 존재하지않습니다: "));
    EXPECT_TRUE(messages.messages[0].contains(QStringLiteral("KVPRT#E%1.TXT").arg(gform)));
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(xPageSetupChoicesLeft(), 1);  // no page set-up was shown
    xClearPageSetupChoices();
    EXPECT_FALSE(xScoped(t.lines));
  }
  // Layout "3" needs no template.
  setLayout("3");
  messages.messages.clear();
  TKVPrtE0(t.quotes, t.lines).PrintQuote("견적서출력");
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(messages.messages.isEmpty());
  // A layout outside "0" to "4": nothing, and no message.
  for (const char* gform : {"5", "", "x"}) {
    setLayout(gform);
    EXPECT_TRUE(printText("none.txt").isEmpty());
    xClearPageSetupChoices();
  }
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(QuotePrint, LineTableIsLimitedWhilePrintingAndFreedAfterAnError) {
  addQuote(1, 1000, {{1, "볼펜", 1000, 1}});
  addQuote(2, 2000, {{1, "공책", 2000, 1}, {2, "자", 500, 1}});
  setLayout("3");
  goQuote(2);
  int seen = -1;
  xSetQuotePreview([&](TQuoteReportForm& form, QWidget*) {
    // While the form shows, the line table holds the quote's lines only.
    seen = int(xVisibleCountInOrder(t.lines));
    EXPECT_EQ(form.Labels.value("NAME02"), "자");
    throw std::runtime_error("preview failed");
  });
  EXPECT_THROW(TKVPrtE0(t.quotes, t.lines).PrintQuote("견적서출력"), std::runtime_error);
  EXPECT_EQ(seen, 2);
  EXPECT_FALSE(xScoped(t.lines));
  EXPECT_EQ(xVisibleCountInOrder(t.lines), 3u);
}

TEST_F(QuotePrint, QuoteWithoutLinesPrintsItsHeaderWithEmptyRows) {
  installTemplates();
  setLayout("0");
  addQuote(3, 0, {});
  goQuote(3);
  const QString text = xFromCP949(printText("empty.txt"));
  EXPECT_TRUE(text.contains("좋은상회"));
  EXPECT_TRUE(text.contains("2026.12.01"));
  EXPECT_FALSE(text.contains(".NAME_"));
  TKVPrtE0 p(t.quotes, t.lines);
  const auto form = p.ReportForm("3");
  EXPECT_EQ(form->Labels.value("NAME01"), "");
  EXPECT_EQ(form->Labels.value("CUSTOMER").trimmed(), "좋은상회");
}

// A five-line quote changed as a shop does it (a name blanked, a quantity set
// to 0, both), saved through the store as the entry dialog saves it: the
// header and every print layout show the sum of the lines stored.
TEST_F(QuotePrint, HeaderAndEveryLayoutAreTheSumOfTheStoredLines) {
  enum Change { BlankName = 1, ZeroQuantity = 2 };
  const struct {
    int change;
    const char* mode;
    qint64 supply, vat, total;
    const char* rate;
  } cases[] = {
      {BlankName, "포함", 10909, 1091, 12000, "10 % "},
      {BlankName, "별도", 12000, 1200, 13200, "10 % "},
      {BlankName, "없음", 12000, 0, 12000, ""},
      {ZeroQuantity, "포함", 10000, 1000, 11000, "10 % "},
      {ZeroQuantity, "별도", 11000, 1100, 12100, "10 % "},
      {ZeroQuantity, "없음", 11000, 0, 11000, ""},
      {BlankName | ZeroQuantity, "포함", 8182, 818, 9000, "10 % "},
      {BlankName | ZeroQuantity, "별도", 9000, 900, 9900, "10 % "},
      {BlankName | ZeroQuantity, "없음", 9000, 0, 9000, ""},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.change) + " " + c.mode);
    ++number;
    QuoteStore store(t.quotes, t.lines);
    TQuoteSlots quoteSlots;
    const struct {
      const char* name;
      qint64 price, quantity;
    } five[] = {{"볼펜", 1000, 2}, {"공책", 2000, 1}, {"자", 3000, 1}, {"풀", 1500, 2}, {"가위", 4000, 1}};
    for (int i = 0; i < 5; ++i) {
      quoteSlots[size_t(i)].Name = QString::fromUtf8(five[i].name);
      quoteSlots[size_t(i)].Price = five[i].price;
      quoteSlots[size_t(i)].Quantity = five[i].quantity;
      quoteSlots[size_t(i)].Amount = five[i].price * five[i].quantity;
    }
    TQuoteHeader h;
    h.Number = no(number);
    h.Date = "2026.12.15";
    h.Customer = "좋은상회";
    h.VatMode = QString::fromUtf8(c.mode);
    QuoteMode mode = QuoteMode::New;
    ASSERT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::Saved);

    // "수정": the lines as loaded, then the change; the edits' totals as
    // the dialog shows them after the change.
    quoteSlots = store.LoadQuoteLines(no(number));
    if (c.change & BlankName) quoteSlots[1].Name.clear();
    if (c.change & ZeroQuantity) quoteSlots[3].Quantity = 0;
    const TQuoteTotals shown = RecalcQuoteTotals(quoteSlots, h.VatMode);
    EXPECT_EQ(shown.Supply, c.supply);
    EXPECT_EQ(shown.Total, c.total);
    h.Supply = shown.Supply;
    h.Vat = shown.Vat;
    h.Total = shown.Total;
    ASSERT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::Saved);

    // The stored lines and their sum.
    qint64 stored = 0;
    int storedLines = 0;
    xbase::Table& l = t.lines.table();
    for (l.goTop(); !l.eof(); l.skip(1)) {
      if (l.deleted() || t.lines.fieldText("KVGJS01") != no(number)) continue;
      stored += qint64(std::llround(l.number("KVGJS06")));
      ++storedLines;
    }
    EXPECT_EQ(storedLines, 5 - ((c.change & BlankName) ? 1 : 0) - ((c.change & ZeroQuantity) ? 1 : 0));
    EXPECT_EQ(c.mode == std::string("별도") ? c.supply : c.total, stored);

    // The header row.
    goQuote(number);
    EXPECT_EQ(xDQNum(t.quotes, "KVGJ07"), c.supply);
    EXPECT_EQ(xDQNum(t.quotes, "KVGJ10"), c.vat);
    EXPECT_EQ(xDQNum(t.quotes, "KVGJ11"), c.total);

    // The templates (layouts "0" to "2").
    TKVPrtE0 p(t.quotes, t.lines);
    p.Settings = xReadQuoteSettings(QuoteDefaults::Printer);
    const TFillList fill = p.TemplateFill();
    const QString won = QStringLiteral(" 원");
    EXPECT_EQ(valueOf(fill, ".KVGJ07"), xFormatIntMaskWide(c.supply, "999,999,999,999").trimmed() + won);
    EXPECT_EQ(valueOf(fill, ".KVGJ10"), xFormatIntMaskWide(c.vat, "999,999,999,999").trimmed() + won);
    EXPECT_EQ(valueOf(fill, ".KVGJ11"), xFormatIntMaskWide(c.total, "999,999,999,999").trimmed() + won);
    EXPECT_EQ(valueOf(fill, ".KVGJ09"), QString::fromUtf8(c.rate));
    EXPECT_EQ(xQuoteAmount(valueOf(fill, ".TotCOST")), stored);
    qint64 printed = 0;
    for (int n = 1; n <= kQuoteLines; ++n)
      printed += xQuoteAmount(valueOf(fill, QStringLiteral(".COST_%1").arg(n, 2, 10, QLatin1Char('0'))));
    EXPECT_EQ(printed, stored);

    // The two report forms (layouts "3" and "4").
    for (const char* gform : {"3", "4"}) {
      SCOPED_TRACE(gform);
      const auto form = p.ReportForm(gform);
      EXPECT_EQ(xQuoteAmount(form->Labels.value("FIGURE")), c.total);
      EXPECT_EQ(xQuoteAmount(form->Labels.value("TOTAL")), c.total);
      qint64 rows = 0;
      for (int n = 1; n <= form->Rows(); ++n) rows += xQuoteAmount(form->Labels.value(xQuoteRowLabel("COST", n)));
      EXPECT_EQ(rows, stored);
    }
  }
}

// Without VAT the rate's label goes with its value; the columns after it
// stay where they were.
TEST_F(QuotePrint, TheVatRateLabelPrintsOnlyWithVat) {
  const QString e0 = QStringLiteral("  부가세율 : .KVGJ09            .KVGJ12");
  EXPECT_EQ(TKVPrtE0::TemplateLineOf(e0, true), e0);
  const QString without = TKVPrtE0::TemplateLineOf(e0, false);
  EXPECT_EQ(xStrLength(without), xStrLength(e0));
  EXPECT_EQ(without.trimmed(), ".KVGJ12");
  EXPECT_EQ(without.indexOf(".KVGJ12"), e0.indexOf(".KVGJ12") + 4);  // 4 Korean characters became 8 blanks
  EXPECT_EQ(TKVPrtE0::TemplateLineOf("(부가세율 .kvgj09 .KVGJ12)", false), "(                 .KVGJ12)");

  installTemplates();
  setLayout("0");
  addQuote(1, 0, {{1, "볼펜", 1000, 1}}, QString(), 10, QStringLiteral("없음"));
  goQuote(1);
  const QString none = xFromCP949(printText("novat.txt"));
  EXPECT_FALSE(none.contains("부가세율"));
  EXPECT_TRUE(none.contains("부가세 없음"));
  setLayout("0");
  addQuote(2, 0, {{1, "볼펜", 1000, 1}});  // "별도"
  goQuote(2);
  const QString with = xFromCP949(printText("vat.txt"));
  EXPECT_TRUE(with.contains("부가세율 : 10 %"));
  EXPECT_TRUE(with.contains("합계금액 : 1,100 원"));
}

// ---- settings ---------------------------------------------------------------------------

TEST_F(QuotePrint, SettingsFallBackToTheDialogsOrThePrintersDefaults) {
  ASSERT_FALSE(QFileInfo::exists(xQuoteSettingsPath()));
  const TQuoteSettings dialog = xReadQuoteSettings(QuoteDefaults::Dialog);
  const TQuoteSettings printer = xReadQuoteSettings(QuoteDefaults::Printer);
  const struct {
    const char* key;
    const char* dialog;
    const char* printer;
  } cases[] = {
      {"SGS_GFORM", "0", "0"},       {"SGS_FRNO", "000-00-00000", ""}, {"SGS_FRCOMP", "업체명", ""},
      {"SGS_FRNAME", "대표자", ""},  {"SGS_FRUP", "업태", ""},         {"SGS_FRJONG", "종목", ""},
      {"SGS_FRTEL", "전화번호", ""}, {"SGS_FRDAM", "견적담당", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialog.value(c.key), QString::fromUtf8(c.dialog)) << c.key;
    EXPECT_EQ(printer.value(c.key), QString::fromUtf8(c.printer)) << c.key;
  }
  // A stored key wins for both; keys are matched without regard to case.
  ASSERT_TRUE(xIniWrite(xQuoteSettingsPath(), "kvgj", "sgs_frcomp", "우리상회"));
  EXPECT_EQ(xReadQuoteSettings(QuoteDefaults::Dialog).value("SGS_FRCOMP"), "우리상회");
  EXPECT_EQ(xReadQuoteSettings(QuoteDefaults::Printer).value("SGS_FRCOMP"), "우리상회");
  // A box saved with the dialog's word reads as blank for a print.
  ASSERT_TRUE(xIniWrite(xQuoteSettingsPath(), "KVGJ", "SGS_FRTEL", "전화번호"));
  EXPECT_EQ(xReadQuoteSettings(QuoteDefaults::Dialog).value("SGS_FRTEL"), "전화번호");
  EXPECT_EQ(xReadQuoteSettings(QuoteDefaults::Printer).value("SGS_FRTEL"), "");
}

}  // namespace
