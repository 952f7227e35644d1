// The issue lists of tax documents and cash receipts through the receiver
// registry, with our shipped templates: golden text files (CP949, CR LF),
// the Excel rows read back with FreeXL, and the bad-input paths.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "cash/tests/CashTestSupport.h"
#include "tax/tests/TaxTestSupport.h"
#include "testsupport/PrintedAmount.h"
#include "testsupport/TestHome.h"
#include "excel/tests/xls_readback.h"
#include "excel/uDBF2Excel.h"
#include "lists/uIssueListScreens.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "settings/xSettings.h"
#include "receivers/xTaxReceivers.h"
#include "tax/uKVTaxRecords.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

namespace {

// One fixed moment for the whole suite, so that output depending on the clock stays the same from
// run to run and can be compared byte for byte.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0));

QString issueListsGolden() { return QString(TAXDOCS_SOURCE) + "/lists/tests/golden"; }
QString home() { return QString::fromStdString(odtest::home()); }

// Saves what the list printed to the artefact folder before comparing, so that a failing run
// leaves the real file behind. The comparison is on the raw CP949 bytes; the text is decoded only
// for the failure message.
void expectGolden(const QString& out, const QString& name) {
  const QByteArray actual = ftest::readFile(out);
  ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/" + name, actual);
  const QByteArray expected = ftest::readFile(issueListsGolden() + "/" + name);
  // A golden file that is missing or empty must fail by itself; otherwise it would equal an empty
  // output and the test would pass.
  EXPECT_FALSE(expected.isEmpty()) << name.toStdString();
  EXPECT_EQ(actual, expected) << name.toStdString() << "\n" << xFromCP949(actual).toStdString();
}

// Decodes the file and cuts it at CR LF. The empty piece after the final CR LF is dropped, but
// only that one: "a", CR LF, CR LF gives two lines, so blank lines at the end of a page still
// count.
QStringList textLines(const QString& path) {
  QStringList lines = xFromCP949(ftest::readFile(path)).split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

using Field = std::pair<QString, QString>;

class IssueLists : public ::testing::Test {
 protected:
  // The clock and the message recorder are members, so they are in place before SetUp and last
  // until after TearDown.
  xFixedClock clock{kNow};
  ftest::RecordingMessages messages;
  QStringList noPrinters;
  taxtest::TaxTables t;
  cashtest::CashTable cash;

  void SetUp() override {
    // The registry of printers gets a pointer to the member list, so TearDown has to set it back
    // to null before the fixture goes away.
    xSetInstalledPrintersForTest(&noPrinters);
    xClearTaxReceivers();
    RegisterTaxIssueLists();
    QDir().mkpath(xServerPath() + "/sys");
    // The old copy is removed first because QFile::copy does not overwrite. Some tests replace or
    // delete a template, and this puts the shipped ones back for the next test.
    for (int n = 51; n <= 55; ++n) {
      const QString name = QStringLiteral("KVPRT#%1.txt").arg(n);
      QFile::remove(xServerPath() + "/sys/" + name);
      QFile::copy(QString(TAXDOCS_TEMPLATES) + "/" + name, xServerPath() + "/sys/" + name);
    }
  }
  void TearDown() override {
    xClearTaxReceivers();
    xSetInstalledPrintersForTest(nullptr);
    // A choice that a list did not take, because it stopped early, must not reach the next test.
    xClearPageSetupChoices();
  }

  // Adds a document whose VAT is a tenth of the supply in whole numbers and whose total is their
  // sum: 35000 gives 3500 and 38500. These amounts do not depend on the lines added with line(),
  // so a test can make the two disagree on purpose.
  void doc(const char* number, const char* date, const char* bizNo, const char* company, qint64 supply,
           std::vector<Field> more = {}) {
    ftest::FieldTexts f = {{"KVTAX06", "대표"},
                           {"KVTAX13", QString::number(supply)},
                           {"KVTAX14", QString::number(supply / 10)},
                           {"KVTAX15", QString::number(supply + supply / 10)},
                           {"KVTAX21", "청구"}};
    for (auto& m : more) f.push_back(m);
    taxtest::addDocument(t.head, number, date, "1", bizNo, QString::fromUtf8(company), false, f);
  }
  // Adds one line to a document. For a VAT-inclusive line KVTAXB08 keeps the gross amount and the
  // VAT is an eleventh of it: 22000 holds 2000. Otherwise the VAT is a tenth on top: 2 at 10000
  // give 20000 and 2000.
  void line(const char* number, const char* key, const char* item, qint64 qty, qint64 price, bool inclusive = false) {
    const qint64 amount = qty * price;
    const qint64 vat = inclusive ? amount / 11 : amount / 10;
    ftest::appendRow(t.lines, {{"KVTAXB01", number},
                               {"KVTAXB02", key},
                               {"KVTAXB03", "2026.03.02"},
                               {"KVTAXB04", QString::fromUtf8(item)},
                               {"KVTAXB06", QString::number(price)},
                               {"KVTAXB07", QString::number(qty)},
                               {"KVTAXB08", QString::number(amount)},
                               {"KVTAXB09", inclusive ? "Y" : "N"},
                               {"KVTAXB10", QString::number(vat)}});
  }
  // Adds a receipt whose total includes the service charge: 10000 with a charge of 500 gives 10000
  // + 1000 + 500 = 11500. The year and month are the first seven characters of the date.
  void receipt(const char* number, const char* date, const char* identity, qint64 supply, qint64 charge = 0) {
    cashtest::addReceipt(cash.ds, {{"KVEC01", date},
                                   {"KVEC02", QString::fromLatin1(date).left(7)},
                                   {"KVEC03", "소득"},
                                   {"KVEC04", identity},
                                   {"KVEC05", "12345678"},
                                   {"KVEC06", QString::number(supply)},
                                   {"KVEC07", QString::number(supply / 10)},
                                   {"KVEC08", QString::number(charge)},
                                   {"KVEC09", QString::number(supply + supply / 10 + charge)},
                                   {"KVEC10", "승인완료"},
                                   {"KVEC18", number}});
  }

  // Runs a registered list with the job into a text file.
  QString toText(const char* list, const TTaxListJob& job, const char* file) {
    const QString out = home() + "/" + file;
    // Some tests check that no file was written, so one left by an earlier run has to go first.
    QFile::remove(out);
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.textFile = out;
    // The choice stands in for the page setup dialog and must be pushed before the list runs.
    xPushPageSetupChoice(c);
    run(list, job);
    return out;
  }
  // ASSERT_TRUE needs a function returning void, which is why the lookup is not done in toText.
  // When the list is not registered only this function ends, and toText still returns the path.
  static void run(const char* list, const TTaxListJob& job) {
    const TTaxListReceiver r = xTaxList(QString::fromLatin1(list));
    ASSERT_TRUE(bool(r)) << list;
    r(job);
  }
  static TTaxListJob job(const QString& title, xbase::Condition filter = xbase::Condition::all(), int order = 0,
                         int companyMode = 1) {
    TTaxListJob j;
    j.Title = title;
    j.Filter = filter;
    j.IndexOrder = order;
    j.CompanyMode = companyMode;
    return j;
  }
};

}  // namespace

// The documents of the first two companies are entered interleaved, so the groups hold together
// only if the list sorts by registration number. The first company's subtotal covers documents 1
// and 3, a supply of 400000.
TEST_F(IssueLists, PerCompanyListSubtotalsEveryCompanyIncludingTheLast) {
  doc("1000-00001", "2026.03.02", "111-11-11111", "가나상회", 100000);
  doc("1000-00002", "2026.03.03", "222-22-22222", "다라상사", 20000);
  doc("1000-00003", "2026.03.04", "111-11-11111", "가나상회", 300000);
  doc("1000-00004", "2026.03.05", "333-33-33333", "마바유통", 4000);
  doc("1000-00005", "2026.03.06", "222-22-22222", "다라상사", 50000);
  const QString out = toText("TKVPrt52", job("업체별 세금계산서 발행내역 ( 2026.03 )"), "p52_three.txt");
  expectGolden(out, "p52_three.txt");
  const QStringList lines = textLines(out);
  EXPECT_EQ(lines.filter("소  계").size(), 3);
  // The number is printed on the first row of its group only, so the company's two documents give
  // one match.
  EXPECT_EQ(lines.filter("111-11-11111").size(), 1);
}

// The first document's lines come to 20000 + 5000 + 20000 = 45000 net against its supply of 35000,
// so the golden file also holds a row of -10000 with -1000 VAT. The second has no lines and gets
// one row for its whole amount.
TEST_F(IssueLists, ListWithItemsPrintsEachDocumentsLinesOnly) {
  doc("1000-00001", "2026.03.02", "111-11-11111", "가나상회", 35000);
  line("1000-00001", "1", "사과", 2, 10000);
  line("1000-00001", "2", "배", 1, 5000);
  line("1000-00001", "3", "포도세트", 1, 22000, true);  // VAT-inclusive
  doc("1000-00002", "2026.03.03", "222-22-22222", "다라상사", 7000);
  // A longer number beginning with the same characters keeps its lines.
  doc("1000-0000", "2026.03.04", "333-33-33333", "마바유통", 1000);
  line("1000-0000", "1", "다른문서", 1, 1000);
  const QString out = toText("TKVPrt53", job("세금계산서 세부 발행내역"), "p53_lines.txt");
  expectGolden(out, "p53_lines.txt");
}

// The list with items read back: under each document its rows add up to
// the document's total printed below them, also for a document without
// lines or with lines that do not add up to its amounts, and the grand
// total is the sum of the documents.
TEST_F(IssueLists, ListWithItemsRowsAddUpToEachDocumentsTotal) {
  doc("1000-00001", "2026.03.02", "111-11-11111", "가나상회", 35000);
  line("1000-00001", "1", "사과", 2, 10000);
  line("1000-00001", "2", "배", 1, 5000);
  line("1000-00001", "3", "포도세트", 1, 22000, true);
  doc("1000-00002", "2026.03.03", "222-22-22222", "다라상사", 7000);  // no lines
  // Its lines give 10000 - 5000 + 0 = 5000 supply and 500 VAT, which leaves a row of 30000 and
  // 3000 to reach 35000 and 3500.
  doc("1000-00003", "2026.03.04", "333-33-33333", "마바유통", 35000);
  line("1000-00003", "1", "AAA", 1, 10000);
  line("1000-00003", "2", "반품", 1, -5000);
  line("1000-00003", "3", "CCC", 0, 3000);
  const QString out = toText("TKVPrt53", job("세금계산서 세부 발행내역"), "p53_sums.txt");
  // Takes the last three amounts of a line: supply, VAT and total. Being tied to the end of the
  // line, it leaves out the price and quantity to their left, and lines that do not end in three
  // numbers are skipped.
  static const QRegularExpression figures(QStringLiteral("(-?[0-9][0-9,]*) +(-?[0-9][0-9,]*) +(-?[0-9][0-9,]*)\\s*$"));
  qint64 rows[3] = {0, 0, 0}, docs[3] = {0, 0, 0};
  int documents = 0;
  bool total = false;
  // Rows are summed until a document's total line comes, which is compared with them; the
  // documents' totals are summed in turn for the grand total.
  for (const QString& l : textLines(out)) {
    const QRegularExpressionMatch m = figures.match(l);
    if (!m.hasMatch()) continue;
    SCOPED_TRACE(l.toStdString());
    qint64 v[3];
    for (int k = 0; k < 3; ++k) v[k] = odtest::printedAmount(m.captured(k + 1));
    EXPECT_EQ(v[2], v[0] + v[1]);
    if (l.contains(QStringLiteral("문서합계"))) {
      ++documents;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(v[k], rows[k]) << "the document's total and its rows";
        docs[k] += v[k];
        // The next document's rows start from zero again.
        rows[k] = 0;
      }
    } else if (l.contains(QStringLiteral("총  합  계"))) {
      total = true;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(v[k], docs[k]);
    } else {
      for (int k = 0; k < 3; ++k) rows[k] += v[k];
    }
  }
  // Without these counts the test would pass with nothing compared if the layout changed and the
  // pattern matched no line.
  EXPECT_EQ(documents, 3);
  EXPECT_TRUE(total);
  // The grand total follows the documents' own supplies, 77000, and not their lines, which come to
  // only 50000.
  EXPECT_EQ(docs[0], 35000 + 7000 + 35000);
}

TEST_F(IssueLists, PeriodListShowsContactMobileAndEmail) {
  // The shop's own template with the contact columns.
  ftest::writeFile(
      xServerPath() + "/sys/KVPRT#51.txt",
      xToCP949("\r\n.DATE .PG\r\n\r\n.TITLE\r\n\r\n\r\n--\r\n.SEQ .TAX01     .TAX24 .TAX25        .TAX26\r\n"
               "합계 .Tot13\r\n\r\n==\r\n"));
  doc("1000-00001", "2026.03.02", "111-11-11111", "가나상회", 1000,
      {{"KVTAX24", "김담당"}, {"KVTAX25", "010-1234-5678"}, {"KVTAX26", "kim@example.com"}});
  const QString out = toText("TKVPrt51", job("기간별"), "p51_contact.txt");
  const QStringList lines = textLines(out);
  // Stops here when the output is too short, since the lines below are read by index.
  ASSERT_GE(lines.size(), 8);
  // Six header lines, then the record (no separator on top of a page).
  EXPECT_EQ(lines[6], "  1  1000-00001 김담당 010-1234-5678 kim@example.com");
  // The amount is padded to the 14 characters of its mask: one blank from the template and nine in
  // front of "1,000".
  EXPECT_EQ(lines[7], "합계          1,000");
}

// Entered as 2, 1, 3 and listed by number as 1, 2, 3; the filter drops the document of the next
// day. The supply 99999999999 just fills the mask, while its total 109999999998 has one digit
// more, and the negative document's total with its sign is too wide as well. The golden file fixes
// how such values print.
TEST_F(IssueLists, PeriodListInOrderOfTheCallerWithWideValues) {
  doc("1000-00002", "2026.03.02", "222-22-22222", "다라상사", 20000);
  doc("1000-00001", "2026.03.02", "111-11-11111", "가나상회아주긴이름의회사입니다", 99999999999LL);
  doc("1000-00003", "2026.03.02", "333-33-33333", "마바유통", -9999999999LL);
  doc("1000-00004", "2026.03.03", "444-44-44444", "다른날", 5000);
  const int byNumber = 1;  // tag KVTAX01
  const QString out = toText(
      "TKVPrt51",
      job("기간별 세금계산서 발행내역 ( 2026.03.02 )", xbase::Condition::equals("KVTAX02", "2026.03.02"), byNumber),
      "p51_day.txt");
  expectGolden(out, "p51_day.txt");
}

// Two receipts share one number, one has another and one has none, which makes three groups. The
// blank one must not be skipped or joined to a neighbour.
TEST_F(IssueLists, CashCustomerListGroupsBlankIdentityOnItsOwn) {
  receipt("0000000001", "2026.03.02", "01012345678", 10000, 500);
  receipt("0000000002", "2026.03.02", "", 3000);
  receipt("0000000003", "2026.03.03", "01099998888", 20000);
  receipt("0000000004", "2026.03.04", "01012345678", 1000);
  const QString out = toText("TKVPrt55", job("고객별 현금영수증 발행내역"), "p55_groups.txt");
  expectGolden(out, "p55_groups.txt");
  const QStringList lines = textLines(out);
  EXPECT_EQ(lines.filter("소  계").size(), 3);
}

// The two receipts of the day have supply 13000, VAT 1300 and totals 11500 + 3600 = 15100. The 800
// between them are the service charges, which count in the total column but have no total of their
// own.
TEST_F(IssueLists, CashPeriodListTotalsWithoutServiceCharge) {
  receipt("0000000001", "2026.03.02", "01012345678", 10000, 500);
  receipt("0000000002", "2026.03.02", "", 3000, 300);
  receipt("0000000003", "2026.03.03", "01099998888", 20000);
  const QString out =
      toText("TKVPrt54", job("현금영수증 발행내역 ( 2026.03.02 )", xbase::Condition::equals("KVEC01", "2026.03.02")),
             "p54_day.txt");
  expectGolden(out, "p54_day.txt");
}

// The list leaves its rows in the spool; the test itself splits them, writes the workbook and
// reads it back with FreeXL. The first document's lines add up to its 25000, so it gets no extra
// row.
TEST_F(IssueLists, ExcelModeGivesOneRowPerRecordUnderTheTitles) {
  doc("1000-00001", "2026.03.02", "111-11-11111", "가나상회", 25000);
  line("1000-00001", "1", "사과", 2, 10000);
  line("1000-00001", "2", "배", 1, 5000);
  doc("1000-00002", "2026.03.03", "222-22-22222", "다라상사", 7000);
  TxPageSetupChoice c;
  c.mode = "EXC";
  xPushPageSetupChoice(c);
  run("TKVPrt53", job("세부 발행내역"));
  TxXlsRows rows;
  for (const TxSpoolRecord& r : xReadSpool(xSpoolFilePath())) rows.push_back(xSplitSpoolRow(xFromCP949(r.joined())));
  const QString xls = home() + "/p53.xls";
  ASSERT_TRUE(TxXlsWriter().Write(xls, rows));
  QString error;
  const TxXlsRows back = xlstest::trimmed(xlstest::readFreeXL(xls, &error));
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // Titles, then one row per line of the first document; the second has
  // none, and its amounts stand on a row of their own.
  ASSERT_EQ(back.size(), 4);
  EXPECT_EQ(back[0].mid(0, 3), QStringList({"문서번호", "발행일자", "업체번호"}));
  // The sequence number has a title in the record values but is no column in Excel.
  EXPECT_FALSE(back[0].contains("순번"));
  EXPECT_EQ(back[0].mid(back[0].size() - 7),
            QStringList({"품목", "규격", "단가", "수량", "공급가액", "부가세액", "합계금액"}));
  EXPECT_EQ(back[1][0], "1000-00001");
  EXPECT_EQ(back[1][back[0].indexOf("품목")], "사과");
  EXPECT_EQ(back[2][back[0].indexOf("품목")], "배");
  // Amounts go to Excel as numbers.
  EXPECT_EQ(xTrim(back[2][back[0].lastIndexOf("합계금액")]), "5500");
  // This title stands twice, for the document and for the line, so the first match finds the
  // document's 25000 + 2500 and the last one the line's 5000 + 500.
  EXPECT_EQ(xTrim(back[2][back[0].indexOf("합계금액")]), "27500");  // the document's own
  EXPECT_EQ(back[3][0], "1000-00002");
  EXPECT_EQ(back[3][back[0].indexOf("품목")], "(품목 없음)");
  EXPECT_EQ(xTrim(back[3][back[0].lastIndexOf("합계금액")]), "7700");
}

// Each failure must give exactly one message and leave no file.
TEST_F(IssueLists, BadInputPrintsNothing) {
  doc("1000-00001", "2026.03.02", "111-11-11111", "가나상회", 1000);
  // A missing template: the loader's message, no file.
  QFile::remove(xServerPath() + "/sys/KVPRT#52.txt");
  QString out = toText("TKVPrt52", job("업체별"), "missing.txt");
  EXPECT_FALSE(QFileInfo::exists(out));
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].contains("KVPRT#52")) << messages.messages[0].toStdString();
  // Cleared so that the second run's message is counted alone and its own choice is the one it
  // takes.
  messages.messages.clear();
  xClearPageSetupChoices();
  // A condition the engine cannot evaluate: its message with the expression, no file.
  out = toText("TKVPrt51", job("기간별", xbase::Condition::equals("NOFIELD", "x")), "invalid.txt");
  EXPECT_FALSE(QFileInfo::exists(out));
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].contains(QStringLiteral("프로그램 오류가 발생하여")))
      << messages.messages[0].toStdString();
  // The user sees a general message without the engine's wording; the failing expression is looked
  // for in the log.
  EXPECT_FALSE(messages.messages[0].contains("Invalid Query Expression"));
  EXPECT_TRUE(ftest::readFile(xLogFile("ENGINE.LOG")).contains("NOFIELD")) << "the expression is in the log";
}

TEST_F(IssueLists, EmptyRangePrintsHeaderEndLinesAndZeroTotals) {
  doc("1000-00001", "2026.03.02", "111-11-11111", "가나상회", 1000);
  const QString out =
      toText("TKVPrt51", job("빈 범위", xbase::Condition::equals("KVTAX02", "2025.01.01")), "empty.txt");
  const QStringList lines = textLines(out);
  ASSERT_EQ(lines.size(), 10) << lines.join("\n").toStdString();
  EXPECT_TRUE(lines[3].contains("빈 범위"));
  EXPECT_TRUE(lines[6].startsWith("====="));
  EXPECT_EQ(lines[7].simplified(), "합 계 건수: 0 0 0 0");
}
