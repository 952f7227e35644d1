// The rows each report selects, its title, and the four period lists in
// text mode against golden files.
#include <QRegularExpression>

#include "BookTestSupport.h"
#include "platform/xbase/Filter.h"
#include "books/uKVPrt93.h"
#include "print/xPrtOn.h"
#include "text/xClock.h"
#include "testsupport/PrintedAmount.h"

namespace {

using btest::bank;
using btest::Row;

// The templates are installed before each test, as the reports print through them, and the clock
// is fixed so that a printed date cannot make a golden file differ from day to day. Tests of row
// selection use selected(), which needs no printing; the others set a report's Scope, name the
// output with printTo and then call Print.
class BookReports : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* t : {"kvprt#93.txt", "kvprt#94.txt", "kvprt#95.txt", "kvprt#96.txt"}) ptest::installTemplate(t);
  }
  // The descriptions of the rows a query lets through, in date order.
  QStringList selected(TBookKind kind, const TBookScope& s, const QString& account) {
    // A new data set for each call, so the query of one case cannot narrow the next.
    xDataSet ds;
    xOpenBook(kind, xServerPath(), ds, false);
    xbase::setQuery(ds.table(), xBookReportQuery(ds.table(), s, account));
    return ftest::columnOf(ds, "KVB02");
  }
  xFixedClock clock{QDateTime(QDate(2024, 4, 2), QTime(9, 0))};
  ftest::RecordingMessages msgs;
};

TEST_F(BookReports, ScopesDescriptionsAndAccountsSelectTheirRowsOnly) {
  // The February and April rows lie one day outside March on either side. Some account names hold
  // quotes or text that looks like a filter expression, which must be compared as plain text.
  btest::addRows(TBookKind::Bank, {bank("2024.02.29", "feb", "A", 1, 0), bank("2024.03.01", "first", "A", 1, 0),
                                   bank("2024.03.05", "매출", "A\"B", 1, 0), bank("2024.03.05", "매출금", "A", 1, 0),
                                   bank("2024.03.31", "last", "x\" .or. .T. .or. \"", 1, 0),
                                   bank("2024.04.01", "apr", "A", 1, 0), bank("2024.03.15", "  ", "A'B", 1, 0)});
  struct Case {
    const char* what;
    TBookScope scope;
    QString account;
    QStringList rows;
  };
  // "매출" also selects "매출금", since only as many bytes as the condition has are compared. With a
  // trailing blank the condition is one byte longer: the blank padding of the stored "매출" matches
  // it, the next character of "매출금" does not. The empty text in the lists is the row of 2024.03.15
  // with its blanks removed.
  const Case cases[] = {
      {"one day", {1, "2024.03.05"}, "", {"매출", "매출금"}},
      {"a month: every day of March", {2, "2024.03"}, "", {"first", "매출", "매출금", "", "last"}},
      {"a period", {3, "2024.03.01", "2024.03.31"}, "", {"first", "매출", "매출금", "", "last"}},
      {"a description compares up to its own length", {3, "2024.01.01", "2024.12.31", "매출"}, "", {"매출", "매출금"}},
      {"a description with a trailing blank", {3, "2024.01.01", "2024.12.31", "매출 "}, "", {"매출"}},
      {"an account holding a double quote", {2, "2024.03"}, "A\"B", {"매출"}},
      {"an account built to widen the filter", {2, "2024.03"}, "x\" .or. .T. .or. \"", {"last"}},
      {"an account holding a single quote, padded", {2, "2024.03"}, "A'B   ", {""}},
      {"an impossible date", {1, "    .  .  "}, "", {}},
  };
  for (const Case& c : cases) {
    QStringList rows;
    for (const QString& r : selected(TBookKind::Bank, c.scope, c.account)) rows << r;
    QStringList want = c.rows;
    EXPECT_EQ(rows, want) << c.what;
  }
  // The odd names and the impossible date must lead to fewer rows, not to an error message.
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("|").toStdString();
}

TEST_F(BookReports, TitlesByScope) {
  // A day or month title shows `from` as it stands; a period title joins both dates with " ~ ".
  EXPECT_EQ(xBookReportTitle({1, "2024.03.05"}, "예금현황"), "일별 예금현황 ( 2024.03.05 )");
  EXPECT_EQ(xBookReportTitle({2, "2024.03"}, "예금현황"), "월별 예금현황 ( 2024.03 )");
  EXPECT_EQ(xBookReportTitle({3, "2024.03.01", "2024.03.31"}, "대출현황"),
            "기간별 대출현황 ( 2024.03.01 ~ 2024.03.31 )");
}

TEST_F(BookReports, BankRowsInTheScreensOrder) {
  // The rows are stored out of date order and account order, so the printed order has to come from
  // the report. The April row lies outside the scope, and the row with -5 and -999999999 shows how
  // negative amounts print.
  btest::addRows(
      TBookKind::Bank,
      {bank("2024.03.02", "출금", "국민", 0, 30000, 70000), bank("2024.03.01", "입금", "국민", 100000, 0, 100000),
       bank("2024.03.03", "입금", "신한", -5, 0, -999999999), bank("2024.04.03", "입금", "국민", 1, 0, 1)});
  TKVPrt93 p;
  p.Scope = {2, "2024.03"};
  p.Order = 3;  // account, then record order
  const QString out = ptest::printTo("p93.txt");
  p.Print(xBookReportTitle(p.Scope, "예금현황"));
  btest::expectGolden(out, "kvprt93.txt");
}

TEST_F(BookReports, TotalsByDescriptionEndEachPageAndACutGroupIsOnBothPages) {
  std::vector<Row> rows;
  // Sixty groups of one row each, except group 41 with three, so that the page break falls inside
  // it. The numbers are padded to three digits, which makes the text order of the descriptions
  // their numeric order.
  for (int g = 1; g <= 60; ++g)
    for (int i = 0; i < (g == 41 ? 3 : 1); ++i)
      rows.push_back(bank(QStringLiteral("2024.03.%1").arg(1 + i, 2, 10, QChar('0')),
                          QStringLiteral("적요%1").arg(g, 3, 10, QChar('0')), "A", 1000 * g, i));
  btest::addRows(TBookKind::Bank, rows);
  TKVPrt94 p;
  p.Scope = {2, "2024.03"};
  const QString out = ptest::printTo("p94.txt");
  p.Print(xBookReportTitle(p.Scope, "예금현황"));
  btest::expectGolden(out, "kvprt94_two_pages.txt");
  const QStringList lines = ptest::textLines(out);
  // A group that fits on one page prints one line; this one is printed in two parts, each counted
  // in the sums of its own page.
  EXPECT_EQ(lines.filter("적요041").size(), 2) << "the cut group on both pages";
  EXPECT_EQ(lines.filter("쪽합계").size(), 2);
}

TEST_F(BookReports, LoanRowsOfATwelveByteLoanName) {
  // Both loans fall within the period, so only the account condition keeps the second one out.
  btest::addRows(
      TBookKind::Lent,
      {{{"KVB01", "2024.03.10"},
        {"KVB02", "2024.03"},
        {"KVB03", "주택담보대출"},
        {"KVB11", "500000"},
        {"KVB12", "99500000"}},
       {{"KVB01", "2024.03.11"}, {"KVB02", "2024.03"}, {"KVB03", "신용대출"}, {"KVB11", "1"}, {"KVB12", "2"}}});
  TKVPrt95 p;
  p.Scope = {3, "2024.03.01", "2024.03.31"};
  // Six Korean characters of two bytes each fill the 12 bytes, so the name has no trailing blank
  // to mark its end.
  p.Account = xCP949PadRight("주택담보대출", 12);  // KVL01 at its full width
  const QString out = ptest::printTo("p95.txt");
  p.Print(xBookReportTitle(p.Scope, "대출현황"));
  btest::expectGolden(out, "kvprt95.txt");
}

TEST_F(BookReports, CardSumsFollowTheLastRowOnly) {
  std::vector<Row> rows;
  // Sixty rows need a second page and give sums easy to check: 60 x 100000 = 6,000,000, 60 x
  // 120000 = 7,200,000 and 1 + 2 + ... + 60 = 60 x 61 / 2 = 1,830.
  for (int i = 1; i <= 60; ++i)
    rows.push_back({{"KVB01", "2024.03.10"},
                    {"KVB02", "2024.03"},
                    {"KVB03", "카드"},
                    {"KVB04", "비고"},
                    {"KVB11", QString::number(100000)},
                    {"KVB12", QString::number(i)},
                    {"KVB13", "0"},
                    {"KVB14", QString::number(120000)}});
  btest::addRows(TBookKind::Card, rows);
  TKVPrt96 p;
  p.Scope = {1, "2024.03.10"};
  const QString out = ptest::printTo("p96.txt");
  p.Print(xBookReportTitle(p.Scope, "카드내역"));
  btest::expectGolden(out, "kvprt96_two_pages.txt");
  const QStringList lines = ptest::textLines(out);
  // Once over two pages: the first page ends without sums, unlike the bank list by description.
  EXPECT_EQ(lines.filter("합계").size(), 1);
  EXPECT_EQ(lines.filter("쪽:").size(), 2) << "two pages";
  EXPECT_EQ(lines.filter(QRegularExpression("^  =+$")).size(), 4) << "line 11 closes every page";
  EXPECT_FALSE(lines.filter("6,000,000").isEmpty()) << "lump sums";
  EXPECT_FALSE(lines.filter("7,200,000").isEmpty()) << "totals paid";
  EXPECT_FALSE(lines.filter("1,830").isEmpty()) << "instalments 1..60";
}

// The print engine leaves the sequence column out of Excel rows (tokens
// holding ".SEQ"); every other title of the row heads the sheet.
TEST_F(BookReports, ExcelModeRowsCarryTheTitles) {
  btest::addRows(TBookKind::Lent,
                 {{{"KVB01", "2024.03.10"}, {"KVB02", "2024.03"}, {"KVB03", "대출"}, {"KVB11", "5"}, {"KVB12", "6"}}});
  btest::addRows(TBookKind::Bank, {bank("2024.03.01", "입금", "국민", 1, 0)});
  struct Case {
    // Each function builds its own report object, so nothing set for one report carries over to
    // the next.
    std::function<void()> print;
    QStringList titles;
  };
  const Case cases[] = {
      {[] {
         TKVPrt95 p;
         p.Scope = {2, "2024.03"};
         p.Print("t");
       },
       {"적요일", "적요", "거래은행", "상환액", "미상황액"}},
      {[] {
         TKVPrt93 p;
         p.Scope = {2, "2024.03"};
         p.Print("t");
       },
       {"적요일", "적요", "거래은행", "입 금 액", "출 금 액", "잔    액"}},
      {[] {
         TKVPrt94 p;
         p.Scope = {2, "2024.03"};
         p.Print("t");
       },
       {"건수", "적요", "입금", "출금"}},
  };
  for (const Case& c : cases) {
    ptest::printTo("p.xls", "EXC");
    c.print();
    // In this mode the rows are read from the spool file and not from the named output.
    const QVector<TxSpoolRecord> rows = xReadSpool(xSpoolFilePath());
    ASSERT_GE(rows.size(), 2);
    // The titles are separated by "||". Comparing the number catches an extra title, such as the
    // sequence column, which the search for each expected title would miss.
    EXPECT_EQ(xFromCP949(rows[0].joined()).split(QStringLiteral("||"), Qt::SkipEmptyParts).size(), c.titles.size())
        << xFromCP949(rows[0].joined()).toStdString();
    for (const QString& t : c.titles) EXPECT_TRUE(xFromCP949(rows[0].joined()).contains(t)) << t.toStdString();
  }
}

// The totals of the bank list by description (on each page foot, of the
// groups printed on that page) and of the card list (at its end) are the
// sums of the lines printed above them and of the stored rows: refunds and
// withdrawals given back, amounts at the whole width of the fields, and more
// rows than a page holds.
TEST_F(BookReports, PrintedTotalsAreTheSumsOfThePrintedLinesAndTheStoredRows) {
  // Replaces an installed template with a bare one: twelve lines, the eighth for a detail row and
  // the ninth for the sums. The leading "D" or "S" and the bars let the test split the printed
  // lines back into numbers.
  auto form = [](const char* file, const QString& detail, const QString& sums) {
    QStringList lines(12, QString());
    lines[7] = detail;
    lines[8] = sums;
    ftest::writeFile(xServerPath() + "/sys/" + file, xToCP949(lines.join("\r\n") + "\r\n"));
  };
  form("kvprt#94.txt", "D|.CNT|.T11|.T12", "S|.SCNT|.S11|.S12");
  form("kvprt#96.txt", "D|.KVB11|.KVB12|.KVB13|.KVB14", "S|.SUM11|.SUM12|.SUM13|.SUM14");
  // Twelve characters each: twelve digits, or a minus sign and eleven digits.
  const qint64 full = 999999999999LL, low = -99999999999LL;  // the widths of the amount fields
  struct Case {
    const char* name;
    std::vector<std::vector<qint64>> amounts;  // per row: bank deposit, withdrawal; card four amounts
  };
  // The bank rows use the first two amounts, the card rows all four. In the last case here the
  // deposits add up to 999999999999 - 99999999999 + 999999999999 = 1899999999999, one digit more
  // than a single amount can have, so the printed sum must not be cut to the field's width.
  std::vector<Case> cases = {
      {"a few rows", {{100000, 0, 5000, 0}, {0, 30000, 0, 1}, {2500, 2500, 0, 7}}},
      {"refunds and withdrawals given back", {{-5000, 0, -1, 0}, {0, -30000, 0, -2}, {12000, 0, 0, 0}}},
      {"amounts at the whole width of the fields",
       {{full, full, full, full}, {low, low, low, low}, {full, 0, full, 0}}},
  };
  Case many{"more rows than a page holds", {}};
  // Amounts that differ from row to row, so a row left out or counted twice changes the sums.
  for (int i = 0; i < 150; ++i) many.amounts.push_back({1000 * i, i, 3 * i, -i});
  cases.push_back(many);
  const auto number = [](const QString& text) { return odtest::printedAmount(text); };
  // The "D" rows and "S" rows of a print, as numbers.
  auto printed = [&](const QString& path) {
    std::vector<std::pair<QChar, std::vector<qint64>>> out;
    // Blank lines and anything else the page carries are passed over; only lines with the mark and
    // at least three values count.
    for (const QString& line : ptest::textLines(path)) {
      const QStringList parts = line.split('|');
      if (parts.size() < 4 || (parts[0] != "D" && parts[0] != "S")) continue;
      std::vector<qint64> values;
      for (int i = 1; i < parts.size(); ++i) values.push_back(number(parts[i]));
      out.emplace_back(parts[0][0], values);
    }
    return out;
  };
  int day = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The books are not emptied between cases. Each case has a day of its own, and the one-day
    // scope keeps the rows of the others out.
    const QString date = QStringLiteral("2024.05.%1").arg(day++, 2, 10, QChar('0'));
    std::vector<Row> bankRows, cardRows;
    std::vector<qint64> stored(6, 0);
    int n = 0;
    for (const std::vector<qint64>& a : c.amounts) {
      // Descriptions that come back: groups of several rows.
      bankRows.push_back(bank(date, QStringLiteral("적요%1").arg(n++ % 70), "A", a[0], a[1]));
      cardRows.push_back({{"KVB01", date},
                          {"KVB02", "2024.05"},
                          {"KVB03", "카드"},
                          {"KVB11", QString::number(a[0])},
                          {"KVB12", QString::number(a[1])},
                          {"KVB13", QString::number(a[2])},
                          {"KVB14", QString::number(a[3])}});
      for (size_t k = 0; k < 4; ++k) stored[k] += a[k];
    }
    btest::addRows(TBookKind::Bank, bankRows);
    btest::addRows(TBookKind::Card, cardRows);

    TKVPrt94 totals;
    totals.Scope = {1, date};
    const QString out94 = ptest::printTo("sums94.txt");
    // The output name is the same in every case, so the file of the case before is removed and
    // cannot be read by mistake.
    QFile::remove(out94);
    totals.Print("t");
    qint64 rows = 0, deposits = 0, withdrawals = 0;
    // Adds up the detail lines since the last page foot. At each foot it must equal the printed
    // sums and is then cleared, so a foot that carried the previous page along would fail.
    std::vector<qint64> page(3, 0);
    int feet = 0;
    for (const auto& [kind, v] : printed(out94)) {
      if (kind == 'D') {
        for (size_t k = 0; k < 3; ++k) page[k] += v[k];
        continue;
      }
      ++feet;
      EXPECT_EQ(v, page) << "page " << feet;
      rows += v[0];
      deposits += v[1];
      withdrawals += v[2];
      page.assign(3, 0);
    }
    EXPECT_GE(feet, c.amounts.size() > 100 ? 2 : 1);
    // The counts of all the feet together give the number of stored rows, so a group cut by a page
    // break is neither lost nor counted on both pages.
    EXPECT_EQ(rows, qint64(c.amounts.size()));
    EXPECT_EQ(deposits, stored[0]);
    EXPECT_EQ(withdrawals, stored[1]);

    TKVPrt96 cards;
    cards.Scope = {1, date};
    const QString out96 = ptest::printTo("sums96.txt");
    QFile::remove(out96);
    cards.Print("t");
    // Unlike `page` above, `added` is never cleared, because the card list prints its sums for the
    // whole list.
    std::vector<qint64> added(4, 0), sums;
    for (const auto& [kind, v] : printed(out96)) {
      if (kind == 'D')
        for (size_t k = 0; k < 4; ++k) added[k] += v[k];
      else
        sums = v;
    }
    // The two comparisons catch different errors: a row missing from both the lines and the sums
    // passes the first and fails against the stored amounts.
    EXPECT_EQ(sums, added);
    EXPECT_EQ(sums, (std::vector<qint64>{stored[0], stored[1], stored[2], stored[3]}));
  }
}

}  // namespace
