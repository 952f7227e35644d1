// The old-style issue lists with our templates: golden text files (CP949,
// CR LF), the line amounts, and the selection the range dialogs ask for.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/PrintedAmount.h"
#include "testsupport/TestHome.h"
#include "oldstyle/SGPartnerStore.h"
#include "oldstyle/uKVPrt44.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "testsupport/TestPaths.h"

namespace {

// The fixture's clock is built from this moment, so a print that asks for the time gives the same
// bytes on every run and can be held against a golden file.
const QDateTime kOldstylePrintsNow(QDate(2026, 3, 15), QTime(10, 0));

// The number right-aligned in ten columns: "1" becomes nine blanks and a 1. Partner rows and line
// rows both go through here, because a line belongs to a partner only when the two keys are equal
// blank for blank.
QString oldstylePrintsKey(const char* n) { return xPadLeft(QString::fromUtf8(n), 10); }
QString fixtures() { return QString(TAXDOCS_SOURCE) + "/oldstyle/tests/fixtures"; }
QString oldstylePrintsHome() { return QString::fromStdString(odtest::home()); }

// A text ending in CR LF leaves one empty piece after the split. Only that piece is dropped, so
// blank lines printed earlier keep their place and the tests can count lines from an index.
QStringList oldstylePrintsTextLines(const QString& path) {
  QStringList lines = xFromCP949(ftest::readFile(path)).split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void oldstylePrintsExpectGolden(const QString& out, const QString& golden) {
  const QByteArray actual = ftest::readFile(out);
  // Written before anything is compared, so a mismatch leaves the whole print in the artefact
  // directory under the golden's own name.
  ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/" + golden, actual);
  const QByteArray expected = ftest::readFile(fixtures() + "/" + golden);
  // An empty golden fails on its own, since an empty print would otherwise equal it.
  EXPECT_FALSE(expected.isEmpty()) << golden.toStdString();
  EXPECT_EQ(actual, expected) << golden.toStdString() << "\n" << xFromCP949(actual).toStdString();
}

class OldStylePrints : public ::testing::Test {
 protected:
  xFixedClock clock{kOldstylePrintsNow};
  ftest::RecordingMessages messages;
  // SetUp hands over the address of this list, so it has to live until TearDown puts the null
  // pointer back.
  QStringList noPrinters;
  xDataSet partners, lines;

  void SetUp() override {
    xSetInstalledPrintersForTest(&noPrinters);
    for (const char* name : {"EJDOC", "EJDOCLST"}) {
      const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
      // A table that is already there is opened as it stands; only a missing one is created. The
      // creating data set ends with the block, before the fixture opens the same file for itself.
      if (!QFileInfo::exists(path)) {
        xDataSet ds;
        xCreateTable(ds, path, name);
      }
    }
    OpenEJDOC(xServerPath(), partners, false);
    partners.setOrderByName("EJDOC01");
    OpenEJDOCLST(xServerPath(), lines, false);
    // QFile::copy makes no directories, so the folder comes first. It also never overwrites: a
    // template already in sys stays, and one that a test removed is copied again for the next
    // test.
    QDir().mkpath(xServerPath() + "/sys");
    for (const char* t : {"KVPRT#44.txt", "KVPRT#48.txt"})
      QFile::copy(QString(TAXDOCS_TEMPLATES) + "/" + t, xServerPath() + "/sys/" + t);
  }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    // Drops a choice that a test queued but no print took, so it cannot answer the page setup of
    // the next test.
    xClearPageSetupChoices();
  }
  // Queues the answer to the page setup in advance: text mode and the file to write. It has to run
  // before Execute, once for each print, and the path comes back for reading the result.
  QString toText(const char* name) {
    const QString out = oldstylePrintsHome() + "/" + name;
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.textFile = out;
    xPushPageSetupChoice(c);
    return out;
  }
  void partner(const char* n, const char* company, const char* ceo = "대표") {
    ftest::appendRow(
        partners,
        {{"EJDOC01", oldstylePrintsKey(n)}, {"EJDOC03", company}, {"EJDOC04", ceo}, {"EJDOC12", "123-45-67890"}});
  }
  // Appends one line dated 2026, the given month, day 05. Supply and VAT are stored plainly from
  // price and quantity even when VAT is included: 11,000 x 2 stores 22,000 and 2,200. The
  // converted 20,000 and 2,000 therefore have to come from the code under test.
  void line(const char* p, const char* number, const char* item, qint64 price, qint64 qty, const char* month = "03",
            bool vatIncluded = false) {
    xbase::Table& t = lines.table();
    t.appendBlank();
    lines.setFieldText("LST01", oldstylePrintsKey(p));
    lines.setFieldText("LST02", number);
    lines.setFieldText("LST10", "2026");
    lines.setFieldText("LST11", month);
    lines.setFieldText("LST12", "05");
    lines.setFieldText("LST13", item);
    t.replace("LST15", double(price));
    t.replace("LST16", double(qty));
    t.replace("LST17", double(price * qty));
    t.replace("LST18", 10.0);
    t.replace("LST19", double(price * qty / 10));
    if (vatIncluded) lines.setFieldText("LST20", "Y");
    t.commit();
    // Unlocked only after the commit, so nobody else can lock the row while its fields are still
    // unwritten.
    t.unlockRecord(t.recNo());
  }
  // Queues the text file, narrows the lines to the range in LST02 order, then prints. The order
  // brings the rows of one document together, which the document subtotals need. The selection is
  // a local so that it covers the whole of Execute; once this returns, the line table has no
  // filter.
  QString print44(const TSGListRange& r, const char* file) {
    const QString out = toText(file);
    SGListSelection selection(partners, lines, r, "LST02");
    TKVPrt44 p;
    p.Partners = &partners;
    p.Lines = &lines;
    p.DocuMode = r.DocuMode;
    p.Execute(xSG44Title(r));
    return out;
  }
  QString print48(const TSGListRange& r, const char* file) {
    const QString out = toText(file);
    // By LST01 here, not LST02: this list totals by partner, so the lines of one partner have to
    // follow each other.
    SGListSelection selection(partners, lines, r, "LST01");
    TKVPrt48 p;
    p.Partners = &partners;
    p.Lines = &lines;
    p.AllPartners = xIsBlank(r.Company);  // a company named, found or not, leaves the last totals out
    p.Execute(xSG48Title(r));
    return out;
  }
  // Kind 2 is the choice of a month, the same value the range dialog returns for its month button,
  // with the date as "2026.03". By default there are no document subtotals (mode "2") and no
  // company.
  static TSGListRange month(const char* m, const char* mode = "2", const char* company = "") {
    TSGListRange r;
    r.Kind = 2;
    r.Date = m;
    r.DocuMode = mode;
    r.Company = QString::fromUtf8(company);
    return r;
  }
};

TEST_F(OldStylePrints, VatIncludedLinesAreConverted) {
  line("1", "0001", "포함", 11000, 2, "03", true);
  // The amounts are worked out from the row the table stands on, so the test moves there first.
  lines.table().goTop();
  const TSGLineAmounts a = xSGLineAmounts(lines);
  // 11,000 / 1.1 = 10,000 a piece, times 2 is 20,000, and 10 % of that is 2,000.
  EXPECT_EQ(a.Price, 10000);
  EXPECT_EQ(a.Supply, 20000);
  EXPECT_EQ(a.Vat, 2000);
  EXPECT_EQ(a.Quantity, 2);
  // Halves go to the even neighbour: 105 / 1.1 = 95.45 -> 95; 95 x 10 % = 9.5 -> 10 (even).
  line("1", "0002", "반올림", 105, 1, "03", true);
  lines.table().goBottom();
  EXPECT_EQ(xSGLineAmounts(lines).Price, 95);
  EXPECT_EQ(xSGLineAmounts(lines).Vat, 10);
}

// The two lines of 0001 are appended with 0002 between them, so the subtotal comes out right only
// if the list sorts by document: 1,000 + 2 x 2,000 = 5,000.
TEST_F(OldStylePrints, PeriodListWithSubtotalsPerDocument) {
  partner("1", "가게상사");
  line("1", "0001", "품목가", 1000, 1);
  line("1", "0002", "품목다", 3000, 1);
  line("1", "0001", "품목나", 2000, 2);
  line("1", "0003", "다른달", 100, 1, "04");
  const QString out = print44(month("2026.03", "1"), "p44_sub.txt");
  oldstylePrintsExpectGolden(out, "p44_sub.txt");
  const QStringList l = oldstylePrintsTextLines(out);
  // indexOf with an expression wants the whole line to match, hence the ".*" on both sides.
  const int firstSub = int(l.indexOf(QRegularExpression(".*문서 소계.*")));
  // Stops here when no subtotal is found, because the checks below index the lines around it.
  ASSERT_GT(firstSub, 0);
  EXPECT_TRUE(l[firstSub - 1].contains("품목나"));  // after both lines of 0001
  EXPECT_TRUE(l[firstSub].contains("5,000"));
  EXPECT_TRUE(l[firstSub + 2].startsWith("=====")) << "line 11 before the next document";
  EXPECT_TRUE(l[firstSub + 3].contains("0002"));
  // One each for 0001 and 0002. The April line of 0003 is outside the range and brings neither a
  // row nor a subtotal.
  EXPECT_EQ(l.filter("문서 소계").size(), 2);
  EXPECT_FALSE(xFromCP949(ftest::readFile(out)).contains("다른달"));
}

TEST_F(OldStylePrints, PeriodListWithoutSubtotals) {
  partner("1", "가게상사");
  line("1", "0001", "품목가", 1000, 1);
  line("1", "0001", "품목나", 2000, 2);
  line("1", "0002", "품목다", 3000, 1);
  const QString out = print44(month("2026.03", "2"), "p44_nosub.txt");
  oldstylePrintsExpectGolden(out, "p44_nosub.txt");
  const QStringList l = oldstylePrintsTextLines(out);
  EXPECT_TRUE(l.filter("문서 소계").isEmpty());
  const int second = int(l.indexOf(QRegularExpression(".*품목나.*")));
  EXPECT_TRUE(l[second - 1].startsWith("-----"));  // line 7 between all rows
}

TEST_F(OldStylePrints, PerPartnerListOfACompanyNotFoundListsEveryPartner) {
  partner("1", "가게상사");
  partner("2", "나라상회");
  line("1", "0001", "첫줄", 1000, 1);
  line("1", "0001", "둘째줄", 2000, 1);
  line("1", "0002", "다음문서", 500, 2);
  line("2", "0009", "나라것", 11000, 2, "03", true);
  // The name matches neither partner, so the list is not narrowed. It still is not blank, which
  // makes AllPartners false in print48.
  const QString out = print48(month("2026.03", "2", "없는회사"), "p48_all.txt");
  oldstylePrintsExpectGolden(out, "p48_all.txt");
  const QStringList l = oldstylePrintsTextLines(out);
  const int second = int(l.indexOf(QRegularExpression(".*둘째줄.*")));
  ASSERT_GT(second, 0);
  EXPECT_FALSE(l[second].contains("0001"));    // no sequence and number on the document's second line
  EXPECT_EQ(l.filter("업체 소계").size(), 1);  // partner 1 only: the last partner's totals are left out
}

TEST_F(OldStylePrints, PerPartnerListOfAFoundCompanyTakesOnlyItsLines) {
  partner("1", "가게상사");
  partner("2", "나라상회");
  line("1", "0001", "첫줄", 1000, 1);
  line("2", "0009", "나라것", 500, 2);
  // "나라" is only the beginning of 나라상회; part of the name is enough to find the partner.
  const QString out = print48(month("2026.03", "2", "나라"), "p48_one.txt");
  const QString text = xFromCP949(ftest::readFile(out));
  EXPECT_TRUE(text.contains("나라것"));
  EXPECT_FALSE(text.contains("첫줄"));
  EXPECT_TRUE(oldstylePrintsTextLines(out).filter("업체 소계").isEmpty());
  // With a single partner the grand total stands alone, without a partner subtotal that would
  // repeat it.
  EXPECT_EQ(oldstylePrintsTextLines(out).filter("총    계").size(), 1);
}

TEST_F(OldStylePrints, AOneDigitMonthIsSelectedOnlyAfterRepadding) {
  partner("1", "가게상사");
  // The month is stored as "3", which the range 2026.03 does not match. Repadding to four digits
  // also brings the month to two, and then the same range finds the line.
  line("1", "7", "한자리달", 1000, 1, "3");
  QString out = print44(month("2026.03"), "before.txt");
  EXPECT_FALSE(xFromCP949(ftest::readFile(out)).contains("한자리달"));
  ASSERT_TRUE(xRepadDocNumbers(lines, "4"));
  out = print44(month("2026.03"), "after.txt");
  EXPECT_TRUE(xFromCP949(ftest::readFile(out)).contains("한자리달"));
  // The line table is back as it was: no filter, its tag.
  EXPECT_FALSE(lines.table().hasFilter());
}

// Both lists read back from their text over pages: each row's total is its
// supply and VAT, each subtotal the sum of the rows above it since the
// last one, and the grand total the sum of every row, which is what the
// lines of the range hold.
TEST_F(OldStylePrints, EveryListsSubtotalsAndTotalsAreTheSumsOfItsRows) {
  partner("1", "가게상사");
  partner("2", "나라상회");
  line("1", "0001", "첫줄", 1000, 1);
  // Quantity 0 makes the amounts 0, but the line is still printed and counts as a row.
  line("1", "0001", "수량없음", 3000, 0);
  line("1", "0002", "반품", -5000, 1);
  line("2", "0009", "포함", 11000, 2, "03", true);  // 20,000 and 2,000 once converted
  for (int k = 1; k <= 45; ++k)                     // over a page
    line("2", "0010", k == 1 ? "가나다라마바사아자차" : "여러줄", 100LL * k, 1);
  // 1 to 45 add up to 1,035, so the long run gives 103,500 and 10,350. With the other lines the
  // supply is 119,500 and the VAT 11,950.
  const qint64 supply = 1000 - 5000 + 20000 + 100LL * 45 * 46 / 2, vat = 100 - 500 + 2000 + 10LL * 45 * 46 / 2;
  const struct {
    const char* name;
    int list;  // 44 or 48
    const char* mode;
    const char* company;
    // Documents 0001, 0002, 0009 and 0010 give 4; two partners with no company named give 2.
    int subtotals;
  } cases[] = {
      {"period list with document subtotals", 44, "1", "", 4},
      {"period list without subtotals", 44, "2", "", 0},
      {"per-partner list of every partner", 48, "2", "", 2},
      {"per-partner list of one partner", 48, "2", "나라", 0},
  };
  // Supply, VAT and their sum: the three figures the partner's name or the
  // line's end follows.
  static const QRegularExpression figures(
      QStringLiteral("(-?[0-9][0-9,]*) +(-?[0-9][0-9,]*) +(-?[0-9][0-9,]*)(?=\\s+[^-0-9\\s]|\\s*$)"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both per-partner cases write sums_48_2.txt, so each print is read in full before the next
    // one starts.
    const QString file = QStringLiteral("sums_%1_%2.txt").arg(c.list).arg(c.mode);
    const QString out = c.list == 44 ? print44(month("2026.03", c.mode, c.company), file.toUtf8().constData())
                                     : print48(month("2026.03", c.mode, c.company), file.toUtf8().constData());
    qint64 rowsSupply = 0, rowsVat = 0, sinceSupply = 0, sinceVat = 0;
    int rows = 0, subtotals = 0, totals = 0;
    for (const QString& l : oldstylePrintsTextLines(out)) {
      // Three figures count only if no fourth follows. In "1,000 1 1,000 100 1,100" the match
      // slides past price and quantity to 1,000, 100 and 1,100.
      const QRegularExpressionMatch m = figures.match(l);
      if (!m.hasMatch() || l.contains(QStringLiteral("페이지"))) continue;
      SCOPED_TRACE(l.toStdString());
      const qint64 s = odtest::printedAmount(m.captured(1)), v = odtest::printedAmount(m.captured(2)),
                   all = odtest::printedAmount(m.captured(3));
      EXPECT_EQ(all, s + v);
      if (l.contains(QStringLiteral("소계"))) {
        ++subtotals;
        EXPECT_EQ(s, sinceSupply);
        EXPECT_EQ(v, sinceVat);
        // Only the running sums start again; those for the grand total go on.
        sinceSupply = sinceVat = 0;
      } else if (l.contains(QStringLiteral("총    계"))) {
        ++totals;
        EXPECT_EQ(s, rowsSupply);
        EXPECT_EQ(v, rowsVat);
      } else if (l.contains(QStringLiteral("2026.03.05"))) {
        ++rows;
        rowsSupply += s, rowsVat += v, sinceSupply += s, sinceVat += v;
      }
    }
    const bool one = *c.company != 0;
    // For 나라 the three lines of partner 1 drop out: 49 - 3 = 46 rows, supply 119,500 - 1,000 +
    // 5,000 = 123,500 and VAT 11,950 - 100 + 500 = 12,350.
    EXPECT_EQ(rows, one ? 46 : 49);
    EXPECT_EQ(rowsSupply, one ? supply - 1000 + 5000 : supply);
    EXPECT_EQ(rowsVat, one ? vat - 100 + 500 : vat);
    EXPECT_EQ(subtotals, c.subtotals);
    EXPECT_EQ(totals, 1);
  }
}

TEST_F(OldStylePrints, AMissingTemplateGivesTheLoadersMessageAndPrintsNothing) {
  // Removed after SetUp copied it, so the print finds its partner and line but no template.
  QFile::remove(xServerPath() + "/sys/KVPRT#44.txt");
  partner("1", "가게상사");
  line("1", "0001", "품목", 1000, 1);
  const QString out = print44(month("2026.03"), "none.txt");
  EXPECT_FALSE(QFileInfo::exists(out));
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].contains("KVPRT#44", Qt::CaseInsensitive));
  xClearPageSetupChoices();
}

}  // namespace
