// The two A4 report forms of quotes, printed from their preview into a PDF
// and read back with pdftotext -bbox; a PNG of each is left in
// the build tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "QuoteTestSupport.h"
#include "testsupport/TestHome.h"
#include "testsupport/RequiredTools.h"
#include "print/xPageSetupSeam.h"
#include "quote/QuoteReportForm.h"
#include "quote/uKVPrtE0.h"
#include "settings/xIniFile.h"
#include "testsupport/TestPaths.h"

using qtest::no;

namespace {

struct QuoteFormsWord {
  double x, y;
  QString text;
};

class QuoteForms : public ::testing::Test {
 protected:
  qtest::QuoteTables t;
  ftest::RecordingMessages messages;

  void SetUp() override {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
      OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
    t.quotes.setOrderByName(QStringLiteral("KVGJ01"));
  }
  void TearDown() override { xClearPageSetupChoices(); }

  // Quote 1 with n lines "품목1".. (price 1000 x i, quantity 2, size "규격i"),
  // VAT on top; its stored header of 1,500,000 is not what the lines add up to.
  void addQuote(int lines, qint64 firstPrice = 0) {
    ftest::appendRow(t.quotes, {{"KVGJ01", no(1)},
                                {"KVGJ02", "2026.12.01"},
                                {"KVGJ04", "좋은상회"},
                                {"KVGJ07", "1363636"},
                                {"KVGJ10", "136364"},
                                {"KVGJ11", "1500000"},
                                {"KVGJ12", "별도"},
                                {"KVGJ88", "납품 7일 이내\r\n설치비 포함"}});
    for (int i = 1; i <= lines; ++i) {
      const qint64 price = i == 1 && firstPrice ? firstPrice : 1000 * i;
      ftest::appendRow(t.lines, {{"KVGJS01", no(1)},
                                 {"KVGJS02", QStringLiteral("품목%1").arg(i)},
                                 {"KVGJS03", QStringLiteral("규격%1").arg(i)},
                                 {"KVGJS04", QString::number(price)},
                                 {"KVGJS05", "2"},
                                 {"KVGJS06", QString::number(price * 2)},
                                 {"KVGJS07", QString(xQuoteLineChar(i))}});
    }
    ASSERT_TRUE(t.quotes.seek(no(1)));
  }
  void setLayout(const char* gform) {
    ASSERT_TRUE(xIniWrite(xQuoteSettingsPath(), "KVGJ", "SGS_GFORM", QString::fromLatin1(gform)));
    ASSERT_TRUE(xIniWrite(xQuoteSettingsPath(), "KVGJ", "SGS_FRNO", "220-81-12345"));
    ASSERT_TRUE(xIniWrite(xQuoteSettingsPath(), "KVGJ", "SGS_FRCOMP", "우리상회"));
  }
  // Prints the quote; the preview's print button (a queued page set-up
  // choice) writes the page to a PDF, and a PNG of it goes to the build tree.
  // The words of the PDF with their positions.
  QVector<QuoteFormsWord> print(const QString& name) {
    const QString pdf = QString::fromStdString(odtest::home()) + "/" + name + ".pdf";
    TxPageSetupChoice c;
    c.mode = "PRT";
    c.pdfFile = pdf;
    xPushPageSetupChoice(c);
    TKVPrtE0(t.quotes, t.lines).PrintQuote("견적서출력");
    EXPECT_EQ(xPageSetupChoicesLeft(), 0);
    EXPECT_TRUE(QFile::exists(pdf));
    QProcess png;
    png.start("pdftoppm",
              {"-png", "-r", "80", "-singlefile", pdf, QString::fromStdString(odtest::artefactDir()) + "/" + name});
    png.waitForFinished(30000);
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QVector<QuoteFormsWord> words;
    static const QRegularExpression re(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>");
    for (auto it = re.globalMatch(html); it.hasNext();) {
      const auto m = it.next();
      // pdftotext joins Korean and Chinese characters across blanks (which
      // it may read as control characters) and may give a Chinese character
      // as its radical form; NFKC folds those back.
      QString text = m.captured(3).normalized(QString::NormalizationForm_KC);
      text.removeIf([](QChar c) { return c.unicode() <= 0x20; });
      words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), text});
    }
    QStringList dump;
    for (const QuoteFormsWord& x : words) dump << QStringLiteral("%1 %2 %3").arg(x.x).arg(x.y).arg(x.text);
    ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/" + name + ".words.txt",
                     dump.join('\n').toUtf8());
    return words;
  }
  // The first word that reads `text` (blanks left out).
  static const QuoteFormsWord* find(const QVector<QuoteFormsWord>& words, QString text) {
    text.remove(QLatin1Char(' '));
    for (const QuoteFormsWord& w : words)
      if (w.text == text) return &w;
    return nullptr;
  }
  // The words on the line of `w` (same top within 2 points), left to right.
  static QStringList lineOf(const QVector<QuoteFormsWord>& words, const QuoteFormsWord& w) {
    QVector<QuoteFormsWord> same;
    for (const QuoteFormsWord& o : words)
      if (qAbs(o.y - w.y) < 2) same << o;
    std::sort(same.begin(), same.end(), [](const QuoteFormsWord& a, const QuoteFormsWord& b) { return a.x < b.x; });
    QStringList out;
    for (const QuoteFormsWord& o : same) out << o.text;
    return out;
  }
};

// Eleven rows on page 1; the twelfth line runs on to page 2 (the sums of
// the pages are checked in test_quote_printed_sums.cpp).
TEST_F(QuoteForms, LayoutThreeShowsElevenRowsTheWordsAndTheSupplier) {
  addQuote(12);
  setLayout("3");
  const QVector<QuoteFormsWord> w = print("quote_form_e3");
  ASSERT_FALSE(w.isEmpty());
  double lastY = 0;
  for (int i = 1; i <= 11; ++i) {
    const QuoteFormsWord* name = find(w, QStringLiteral("품목%1").arg(i));
    ASSERT_TRUE(name) << i;
    EXPECT_GT(name->y, lastY) << i;
    lastY = name->y;
    EXPECT_TRUE(lineOf(w, *name).contains(QStringLiteral("규격%1").arg(i))) << i;
  }
  const QuoteFormsWord* twelfth = find(w, "품목12");
  ASSERT_TRUE(twelfth);
  EXPECT_LT(twelfth->y, lastY) << "the twelfth line heads the rows of the next page";
  EXPECT_TRUE(find(w, "見    積    書"));
  EXPECT_TRUE(find(w, "좋은상회"));
  EXPECT_TRUE(find(w, "貴下"));
  EXPECT_EQ(xNumberToKorean(1500000), "백오십만");
  // The twelve lines add up to 156,000, and 15,600 VAT on top.
  EXPECT_FALSE(find(w, "1,500,000"));
  const QuoteFormsWord* words = find(w, xNumberToKorean(171600) + " 원정");
  ASSERT_TRUE(words);
  const QuoteFormsWord* figure = find(w, "171,600");
  ASSERT_TRUE(figure);
  EXPECT_LT(qAbs(figure->y - words->y), 5);  // the figure stands on the amount row
  const QStringList amountRow = lineOf(w, *figure);
  // The figure holds the VAT added on top.
  EXPECT_TRUE(amountRow.contains("부가세포함")) << amountRow.join('|').toStdString();
  for (const char* label : {"등록번호", "상    호", "전화번호", "팩스번호", "220-81-12345", "우리상회"})
    EXPECT_TRUE(find(w, label)) << label;
  // The keys left unset print blank, never a sample in the shop's place.
  for (const char* sample : {"대표자", "서비스", "소프트웨어개발", "주소(행정구역)", "견적담당"})
    EXPECT_FALSE(find(w, sample)) << sample;
  EXPECT_TRUE(find(w, "설치비 포함"));  // the second remark line
}

TEST_F(QuoteForms, LayoutFourShowsTwelveRowsWithTheWordDae) {
  QDir().mkpath(xServerPath() + "/sys");
  ASSERT_TRUE(QFile::copy(QString(TAXDOCS_TEMPLATES) + "/KVPRT#E4.TXT", xServerPath() + "/sys/KVPRT#E4.TXT"));
  addQuote(12, 1234567);
  setLayout("4");
  const QVector<QuoteFormsWord> w = print("quote_form_e4");
  ASSERT_FALSE(w.isEmpty());
  int dae = 0;
  for (const QuoteFormsWord& x : w) dae += x.text == "대";
  EXPECT_EQ(dae, 12);
  for (int i = 1; i <= 12; ++i) EXPECT_TRUE(find(w, QStringLiteral("품목%1").arg(i))) << i;
  EXPECT_FALSE(find(w, "규격1"));
  // A unit price past the form's "999,999" keeps every digit.
  const QuoteFormsWord* price = find(w, "1,234,567");
  ASSERT_TRUE(price);
  EXPECT_TRUE(lineOf(w, *price).contains("품목1"));
  // The supplier block is the customer's own: not filled.
  EXPECT_FALSE(find(w, "우리상회"));
  // The won sign stands right before the total, after the supply and VAT.
  const QuoteFormsWord* sum = find(w, "총계");
  ASSERT_TRUE(sum);
  const QStringList foot = lineOf(w, *sum);
  const int won = int(foot.indexOf("W"));
  ASSERT_GE(won, 0) << foot.join('|').toStdString();
  EXPECT_EQ(won, foot.size() - 2) << foot.join('|').toStdString();
  EXPECT_TRUE(foot.contains("부가세"));
  EXPECT_LT(foot.indexOf("부가세"), won);
}

}  // namespace
