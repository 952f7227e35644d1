// The statement attachment DOC/<key>.TXT: the template filled with the
// document, cut at ".EOF", in CP949 with CR LF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "forms/tests/FormsTestSupport.h"
#include "testsupport/TestHome.h"
#include "etax/TaxBaro.h"
#include "print/xPrintForm.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "testsupport/PrintedAmount.h"
#include "testsupport/TestPaths.h"
#include "text/xText.h"

#include <QRegularExpression>

using formtest::addLine;

namespace {

QString etaxStatementQ(const char* s) { return QString::fromUtf8(s); }


// A UTF-8 text file of the test folder as the CP949 bytes with CR LF the
// system writes.
QByteArray cp949Lines(const QString& path) {
  QString text = QString::fromUtf8(ftest::readFile(path));
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return xToCP949(text);
}

const QString kGolden = QString(TAXDOCS_SOURCE) + "/etax/tests/golden/";

// The fixture template in the data root's sys folder.
void installTemplate() { ftest::writeFile(xServerPath() + "/sys/KVPRT#T5.TXT", cp949Lines(kGolden + "KVPRT#T5.TXT")); }

// The shop's own registration, as the e-tax account holds it.
ETaxSettings account() {
  ETaxSettings e;
  e.NO = "1234567890";
  e.COMP = etaxStatementQ("(주)똠양상회");
  e.NAME = etaxStatementQ("김대표");
  e.ADDR1 = etaxStatementQ("서울시 중구 을지로 1");
  e.ADDR2 = etaxStatementQ("2층");
  e.UP = etaxStatementQ("음식점업");
  e.JONG = etaxStatementQ("배달");
  return e;
}

// The print settings as shipped: their supplier block is a placeholder.
TSGSet supplier() {
  return formtest::settings({{"SGS_GLINEOK", "Y"},
                             {"SGS_GLINE", "늘 감사합니다"},
                             {"SGS_DETOK", "N"}});  // the attachment lists the lines all the same
}

// A document of `count` lines: line n item "품목n", quantity n % 3 + 1,
// price 1000 × n, VAT a tenth; line 10 includes its VAT, line 4 is a
// return (negative) and line 5 has quantity 0.
TTaxBaro documentOf(const TSGSet& sg, int count, bool oddLines = false) {
  taxtest::TaxTables t;
  taxtest::addDocument(t.head, "2026-00018", "2026.12.14", "18", "123-45-67891",
                       etaxStatementQ("(주)가나다라마바사아자차카"), false,
                       {{"KVTAX06", etaxStatementQ("홍길동")}, {"KVTAX13", "0"}, {"KVTAX14", "0"}});
  for (int n = 1; n <= count; ++n) {
    qint64 qty = n % 3 + 1, price = 1000LL * n;
    if (oddLines && n == 4) price = -price;
    if (oddLines && n == 5) qty = 0;
    addLine(t.lines, "2026-00018",
            {xTaxLineKey(n), QStringLiteral("품목%1").arg(n), price, qty, price * qty, price * qty / 10, n == 10,
             QStringLiteral("규격%1").arg(n)});
  }
  TTaxBaro d = ReadTaxBaro(t.head);
  LoadBaroLines(d, t.lines, sg);
  return d;
}

TTaxBaro eighteenLines(const TSGSet& sg) { return documentOf(sg, 18); }

}  // namespace

TEST(ETaxStatement, EighteenLinesFillTheTemplate) {
  installTemplate();
  QStringList form;
  ASSERT_TRUE(LoadBaroStatementTemplate(form));
  const TSGSet sg = supplier();
  const TTaxBaro d = eighteenLines(sg);
  ASSERT_EQ(d.LineCount, 18);

  QString error;
  ASSERT_TRUE(WriteBaroStatement("tv261214093000123", d, BaroSupplierOf(account()), sg, form, &error))
      << error.toStdString();
  const QString path = xProgramFolder() + "DOC/tv261214093000123.TXT";
  EXPECT_EQ(BaroStatementPath("tv261214093000123"), path);
  const QByteArray bytes = ftest::readFile(path);
  ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/statement-18-lines.txt", bytes);
  EXPECT_EQ(bytes, cp949Lines(kGolden + "statement-18-lines.txt"));

  // What the golden file shows, said plainly.
  bool cp949 = false;
  const QString text = xFromCP949(bytes, &cp949);
  EXPECT_TRUE(cp949);
  EXPECT_EQ(text.count("\n"), text.count("\r\n"));
  EXPECT_TRUE(text.contains(etaxStatementQ("대표 김대표")));                         // .FRNAME, not .NAME
  EXPECT_TRUE(text.contains(etaxStatementQ("공급받는자 (주)가나다라마바사아자 ")));  // 23 bytes, no half character
  EXPECT_TRUE(text.contains(xNumberToKorean(d.SumTotal) + etaxStatementQ(" 원정")));
  // The template's 17th row ("H") holds lines 17 and 18, with the document's date.
  EXPECT_TRUE(text.contains(etaxStatementQ("1214 품목17 외 1건")));
  EXPECT_FALSE(text.contains(etaxStatementQ("품목18")));
  EXPECT_FALSE(text.contains(etaxStatementQ("쓰지 않습니다")));  // after ".EOF"
  EXPECT_FALSE(text.contains(".EOF"));
}

// Fewer lines leave the tokens of every other row empty (a widened date
// keeps its blank before the item); a missing
// template gives 60 empty lines; a new file replaces the old one whole.
TEST(ETaxStatement, ShortDocumentsMissingTemplateAndRewrite) {
  const TSGSet sg = supplier();
  TTaxBaro d;
  d.IssueDate = "2026.12.14";
  d.BuyerComp = etaxStatementQ("짧은상사");
  d.LineCount = 1;
  d.LineDate[1] = "20261214";
  d.LineItem[1] = etaxStatementQ("하나");
  d.LineQty[1] = 1;
  d.LineSupply[1] = 1000;
  d.SumSupply = d.SumTotal = 1000;
  const QStringList form = {" .B1 .C1 |.B2|.CF|.HF|.BH|", ".NAME", ".EOF"};
  ASSERT_TRUE(WriteBaroStatement("tvS", d, BaroSupplierOf(account()), sg, form));
  EXPECT_EQ(xFromCP949(ftest::readFile(BaroStatementPath("tvS"))),
            etaxStatementQ(" 1214 하나|   |   |   |   |\r\n짧은상사\r\n"));

  ASSERT_TRUE(WriteBaroStatement("tvS", d, BaroSupplierOf(account()), sg, {}));
  EXPECT_EQ(ftest::readFile(BaroStatementPath("tvS")), QByteArray("\r\n").repeated(60));
}

// A key that is blank or could leave the DOC folder writes nothing.
TEST(ETaxStatement, KeysThatCouldLeaveTheFolderAreRefused) {
  const TTaxBaro d;
  for (const char* key : {"", "  ", "../tv1", "a/b", "a\\b"}) {
    SCOPED_TRACE(key);
    QString error;
    EXPECT_FALSE(WriteBaroStatement(key, d, BaroSupplierOf(account()), TSGSet(), {"x"}, &error));
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(xProgramFolder() + "tv1.TXT"));
  EXPECT_TRUE(QDir(xProgramFolder() + "DOC").entryList(QDir::Files).isEmpty());
}

// The attachment names the supplier the invoice names: the shop's own
// registration, whatever the print settings' supplier block holds (the
// shipped placeholder or another shop); without one nothing is written.
TEST(ETaxStatement, TheSupplierIsTheShopsOwnRegistration) {
  const QStringList form = {".FRNO|.FRCOMP|.FRNAME|.FRADDR1 .FRADDR2|.FRUP|.FRJONG|.NAME"};
  TTaxBaro d;
  d.IssueDate = "2026.12.14";
  d.BuyerComp = etaxStatementQ("짧은상사");
  for (const TSGSet& sg :
       {formtest::settings(), formtest::settings({{"SGS_FRNO", "220-81-12345"}, {"SGS_FRCOMP", "다른상회"}})}) {
    ASSERT_TRUE(WriteBaroStatement("tvA", d, BaroSupplierOf(account()), sg, form));
    // Each placeholder keeps its width: the values are read apart.
    const QStringList cells = xFromCP949(ftest::readFile(BaroStatementPath("tvA"))).section("\r\n", 0, 0).split('|');
    ASSERT_EQ(cells.size(), 7);
    const char* const want[] = {"123-45-67890", "(주)똠양상회", "김대표",  "서울시 중구 을지로 1 2층",
                                "음식점업",     "배달",         "짧은상사"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(cells[i].trimmed(), etaxStatementQ(want[i])) << i;
  }
  // The invoice built for the same account carries the same number and name.
  const TaxInvoice inv = BuildRegistInvoice(d, account(), formtest::settings(), "tvA");
  ASSERT_TRUE(inv.InvoicerParty.has_value());
  EXPECT_EQ(inv.InvoicerParty->CorpNum, "1234567890");
  EXPECT_EQ(inv.InvoicerParty->CorpName, etaxStatementQ("(주)똠양상회"));

  for (const char* blank : {"NO", "COMP"}) {
    SCOPED_TRACE(blank);
    ETaxSettings e = account();
    (QString(blank) == "NO" ? e.NO : e.COMP) = "  ";
    EXPECT_TRUE(BaroSupplierBlank(e));
    QString error;
    EXPECT_FALSE(WriteBaroStatement("tvB", d, BaroSupplierOf(e), formtest::settings(), form, &error));
    EXPECT_EQ(error, BaroSupplierBlankText());
    EXPECT_FALSE(QFileInfo::exists(BaroStatementPath("tvB")));
  }
  EXPECT_FALSE(BaroSupplierBlank(account()));
}

// The shipped template read back: its rows add up to the totals printed
// under them, a document shorter than its 16 rows leaves the rest blank
// (no token of a row is left on the buyer's paper), and a longer one puts
// the lines beyond its last row into that row.
TEST(ETaxStatement, TheShippedTemplatesRowsAddUpToItsTotals) {
  ftest::writeFile(xServerPath() + "/sys/KVPRT#T5.TXT", ftest::readFile(QString(TAXDOCS_TEMPLATES) + "/KVPRT#T5.TXT"));
  QStringList form;
  ASSERT_TRUE(LoadBaroStatementTemplate(form));
  const TSGSet sg = supplier();
  const struct {
    int lines;
    bool odd;
    int rowsShown;
  } cases[] = {{1, false, 1}, {5, true, 5}, {15, false, 15}, {16, true, 16}, {17, false, 16}, {20, true, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines");
    const TTaxBaro d = documentOf(sg, c.lines, c.odd);
    ASSERT_EQ(d.LineCount, c.lines);
    ASSERT_TRUE(WriteBaroStatement("tvT", d, BaroSupplierOf(account()), sg, form));
    const QString text = xFromCP949(ftest::readFile(BaroStatementPath("tvT")));
    SCOPED_TRACE(text.toStdString());
    EXPECT_FALSE(text.contains(QRegularExpression("\\.[B-H][0-9A-K]\\b")));
    qint64 supply = 0, tax = 0;
    int shown = 0;
    for (const QString& line : text.split("\r\n")) {
      const QStringList cells = line.split('|');
      // |월일| 품목 | 규격 |수량 | 단가 | 공급가액 | 세액 |
      if (cells.size() != 9 || cells[1].contains(QStringLiteral("월일"))) continue;
      if (!xIsBlank(cells[2])) ++shown;
      supply += odtest::printedAmount(cells[6], odtest::BlankAmount::IsZero);
      tax += odtest::printedAmount(cells[7], odtest::BlankAmount::IsZero);
    }
    EXPECT_EQ(shown, c.rowsShown);
    EXPECT_EQ(supply, d.SumSupply);
    EXPECT_EQ(tax, d.SumTax);
    const QRegularExpressionMatch totals =
        QRegularExpression(QStringLiteral("공급가액 합계:\\s*(\\S+)\\s+세액 합계:\\s*(\\S+)")).match(text);
    ASSERT_TRUE(totals.hasMatch());
    EXPECT_EQ(odtest::printedAmount(totals.captured(1)), supply);
    EXPECT_EQ(odtest::printedAmount(totals.captured(2)), tax);
    const QRegularExpressionMatch grand = QRegularExpression(QStringLiteral("\\(￦\\s*(\\S+)\\s*\\)")).match(text);
    ASSERT_TRUE(grand.hasMatch());
    EXPECT_EQ(odtest::printedAmount(grand.captured(1)), supply + tax);
    if (c.lines > 16) {
      EXPECT_TRUE(text.contains(QStringLiteral("품목16 외 %1건").arg(c.lines - 16)));
    }
  }
}

// Whatever width and sign a line's figures have (a full-width negative
// amount, amounts and a quantity wider than their cells), every line of
// the attachment's table keeps its bars and corners in the columns of the
// head, and the figures read back whole.
TEST(ETaxStatement, TheColumnsStayInLineAtEveryWidthAndSign) {
  ftest::writeFile(xServerPath() + "/sys/KVPRT#T5.TXT", ftest::readFile(QString(TAXDOCS_TEMPLATES) + "/KVPRT#T5.TXT"));
  QStringList form;
  ASSERT_TRUE(LoadBaroStatementTemplate(form));
  const TSGSet sg = supplier();
  const struct {
    const char* name;
    qint64 qty, price, supply, tax;
  } odd[] = {
      {"as wide as its cells", 9999, 99999999, 999999999, 9999999},
      {"full-width negative", -1, -999999999, -999999999, -99999999},
      {"wider than its cells", 123456, 12345678901, 12345678901, 1234567890},
      {"negative and wider", -123456, -12345678901, -12345678901, -1234567890},
  };
  for (const auto& o : odd) {
    SCOPED_TRACE(o.name);
    TTaxBaro d;
    d.IssueDate = "2026.12.14";
    d.BuyerComp = etaxStatementQ("정렬상사");
    d.LineCount = 3;
    for (int n = 1; n <= 3; ++n) {
      d.LineDate[n] = "20261214";
      d.LineItem[n] = QStringLiteral("품목%1").arg(n);
      d.LineQty[n] = n == 2 ? o.qty : 1;
      d.LinePrice[n] = n == 2 ? o.price : 1000;
      d.LineSupply[n] = n == 2 ? o.supply : 1000;
      d.LineTax[n] = n == 2 ? o.tax : 100;
      d.SumSupply += d.LineSupply[n];
      d.SumTax += d.LineTax[n];
    }
    d.SumTotal = d.SumSupply + d.SumTax;
    ASSERT_TRUE(WriteBaroStatement("tvW", d, BaroSupplierOf(account()), sg, form));
    const QString text = xFromCP949(ftest::readFile(BaroStatementPath("tvW")));
    SCOPED_TRACE(text.toStdString());
    const QStringList lines = text.split("\r\n");
    // The bars of a line as byte columns.
    auto bars = [](const QString& line, QChar bar) {
      QVector<int> at;
      for (int i = 0; i < line.size(); ++i)
        if (line.at(i) == bar) at << xCP949Length(line.left(i));
      return at;
    };
    int head = -1;
    for (int i = 0; i < lines.size() && head < 0; ++i)
      if (lines[i].startsWith(QStringLiteral("|월일|"))) head = i;
    ASSERT_GE(head, 1);
    const QVector<int> columns = bars(lines[head], '|');
    ASSERT_EQ(columns.size(), 8);
    int rows = 0;
    qint64 supply = 0, tax = 0, qty = 0;
    for (int i = head - 1; i < lines.size() && (lines[i].startsWith('|') || lines[i].startsWith('+')); ++i) {
      const QString& line = lines[i];
      if (line.startsWith('+')) {
        if (i > head + 1 && line != lines[head - 1]) break;  // the table's foot may be followed by the totals
        EXPECT_EQ(xCP949Length(line), columns.last() + 1) << line.toStdString();
        continue;
      }
      if (i > head && bars(line, '|').size() != 8) break;  // below the table: the totals
      EXPECT_EQ(bars(line, '|'), columns) << line.toStdString();
      if (i == head) continue;
      const QStringList cells = line.split('|');
      if (xIsBlank(cells[2])) continue;
      ++rows;
      qty += odtest::printedAmount(cells[4], odtest::BlankAmount::IsZero);
      supply += odtest::printedAmount(cells[6], odtest::BlankAmount::IsZero);
      tax += odtest::printedAmount(cells[7], odtest::BlankAmount::IsZero);
    }
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(qty, 2 + o.qty);
    EXPECT_EQ(supply, d.SumSupply);
    EXPECT_EQ(tax, d.SumTax);
  }
}

// A paper document's supplier block: the shop's registration from the
// account settings when they name one; else the print settings' block,
// never their shipped placeholder.
TEST(ETaxStatement, PaperDocumentsTakeTheShopsRegistrationAndNeverThePlaceholder) {
  const TSGSet placeholder = formtest::settings(
      {{"SGS_FRNO", "000-00-00000"}, {"SGS_FRCOMP", "좋은회사(주)"}, {"SGS_FRUP", "서비스"}, {"SGS_SFORM", "3"}});
  const TSGSet own = formtest::settings({{"SGS_FRNO", "220-81-12345"}, {"SGS_FRCOMP", "우리상회"}, {"SGS_SFORM", "3"}});
  const struct {
    const char* name;
    const TSGSet& print;
    bool account;
    const char *no, *comp, *up;
  } cases[] = {
      {"account over placeholder", placeholder, true, "123-45-67890", "(주)똠양상회", "음식점업"},
      {"account over own block", own, true, "123-45-67890", "(주)똠양상회", "음식점업"},
      {"own block without account", own, false, "220-81-12345", "우리상회", nullptr},
      {"placeholder without account", placeholder, false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TSGSet out = xShopSupplier(c.print, c.account ? account() : ETaxSettings());
    EXPECT_EQ(out.value("SGS_FRNO"), etaxStatementQ(c.no));
    EXPECT_EQ(out.value("SGS_FRCOMP"), etaxStatementQ(c.comp));
    if (c.up) {
      EXPECT_EQ(out.value("SGS_FRUP"), etaxStatementQ(c.up));
    }
    EXPECT_EQ(out.value("SGS_SFORM"), "3");  // the other keys stay
  }
}
