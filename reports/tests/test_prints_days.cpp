// Reports 5, 6, 7 and 9: the kinds each choice keeps, the lines of four
// sales and of three dates with the weekday totals, the period list with its
// customers, and the year against the year before.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "MenuTestSupport.h"
#include "foundation/tests/test_print_support.h"
#include "menuprints/uDQPrt34.h"
#include "menuprints/uDQPrt35.h"
#include "menuprints/uDQPrt36.h"
#include "menuprints/uDQPrt37.h"
#include "menuprints/uDQPrt41.h"
#include "menu/uDQRep35.h"
#include "menu/uDQRep41.h"
#include "menu/xReportKinds.h"
#include "testsupport/PrintedAmount.h"

using namespace mtest;

namespace {

// The range ends go into the last two members of the scope. The two before them stay empty, since
// a period carries neither a single day nor a month.
TRepScope period(const QString& f, const QString& t) { return {TRepScopeKind::Period, {}, {}, f, t}; }

// Collects the printed lines that carry number k in front, in print order. The number is padded to
// two digits, so 7 looks for "07 " and cannot match "17 ". The three characters of the prefix are
// cut off. A template line printed several times gives several entries, and one never printed
// gives an empty list.
QStringList linesOf(const QStringList& lines, int k) {
  QStringList out;
  const QString prefix = QStringLiteral("%1 ").arg(k, 2, 10, QLatin1Char('0'));
  for (const QString& l : lines)
    if (l.startsWith(prefix)) out << l.mid(3);
  return out;
}

// Each test stores its sales, narrows them with filter() or rows41(), and then prints through
// run() or a print object of its own. The selection has to come after the last stored row, because
// both helpers end by moving to the first selected record.
class DayPrints : public ::testing::Test {
 protected:
  // The order is chosen before the query, and the move to the top comes last, so the table stands
  // on the first row that passes both. A print started without this would begin wherever the
  // previous step left the record.
  void filter(const std::string& f) {
    t.dqh.setOrderByName("DQH01");
    xbase::setQuery(t.dqh.table(), f);
    t.dqh.table().goTop();
  }
  // Report 9's rows as the window selects them (on their stored bytes) or
  // through the engine's expression of the same condition.
  void rows41(const QString& year, const QString& code, bool bytes) {
    t.dqh.setOrderByName("DQH01");
    if (bytes)
      xbase::setQuery(t.dqh.table(), xRep41Rows(year, code).predicate(t.dqh.table()));
    else
      xbase::setQuery(t.dqh.table(), xRep41Filter(year, code));
    t.dqh.table().goTop();
  }
  // Prints with any report class that needs no more than its sales table. The TextRun is created
  // before Execute and its lines are read before it goes out of scope. A test that prints twice
  // passes a second file name, so the two outputs stay apart.
  template <typename P>
  QStringList run(const QString& file = QStringLiteral("out.txt")) {
    TextRun r(file);
    P prt;
    prt.Table = &t.dqh;
    prt.Execute("x");
    return r.lines();
  }
  // 2024.03.01 (a Friday) 10,000 and 5,000, 03.03 7,000, 03.04 3,000 with
  // the points row of that order.
  void weekFixture() {
    // The values are date, time, customer number, product code, product name, quantity and amount.
    // The five rows add up to 25,000.
    addSale(t.dqh, {"2024.03.01", "12:00", 1, "A001", "짜장", 2, 10000});
    addSale(t.dqh, {"2024.03.01", "13:00", 2, "A002", "짬뽕", 1, 5000});
    addSale(t.dqh, {"2024.03.03", "12:00", 1, "A003", "탕수육", 1, 7000});
    addSale(t.dqh, {"2024.03.04", "18:00", 3, "A001", "짜장", 1, 3000});
    // A row with no product code and a zero amount. It changes no sum but is counted as a row,
    // which is why Monday shows 2 and the total 5 in the tests below.
    addSale(t.dqh, {"2024.03.04", "18:00", 3, "", "포인트", 0, 0});
  }
  FixedClock clock;
  printtest::NoPrinters printers;
  Tables t;
};

TEST_F(DayPrints, Report6FourALineAndWeekdayTotals) {
  numberedTemplate("dqprt#36.txt", 14, ".DATE1|.SUM1|.D1|.DATE4|.SUN|.MON|.FRI|.TOT");
  weekFixture();
  filter(xSalesKindFilter(period("2024.03.01", "2024.03.31"), "전 체"));
  const QStringList lines = run<TDQPrt36>();
  EXPECT_EQ(lineNumbers(lines), QList<int>({1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14}));
  const QStringList sevens = linesOf(lines, 7);
  ASSERT_EQ(sevens.size(), 2);
  EXPECT_TRUE(sevens[0].startsWith("2024.03.01|    10,000|금 |2024.03.04|")) << sevens[0].toStdString();
  // The fifth row is the points row: its amount prints as 0, while the unused fourth column is
  // filled with blanks instead of keeping its token.
  EXPECT_TRUE(sevens[1].startsWith("2024.03.04|         0|월 |      |")) << sevens[1].toStdString();
  const QString eight = linesOf(lines, 8).value(0);
  // Sunday is 7,000 from one row, Monday 3,000 from two including the points row, and Friday
  // 10,000 + 5,000 from two. Together they make 25,000 from five rows.
  EXPECT_TRUE(eight.contains("|     7,000 (   1 )|     3,000 (   2 )|    15,000 (   2 )|       25,000 (   5 )"))
      << eight.toStdString();
}

TEST_F(DayPrints, Report6EmptySelectionPrintsZeroWeekdays) {
  numberedTemplate("dqprt#36.txt", 14, ".SUN|.TOT");
  weekFixture();
  filter(xSalesKindFilter(period("2024.04.01", "2024.04.30"), "전 체"));
  const QStringList lines = run<TDQPrt36>();
  EXPECT_EQ(lineNumbers(lines), QList<int>({1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(linesOf(lines, 12).value(0), "         0 (   0 )|            0 (   0 )");
}

TEST_F(DayPrints, Report7ThreeDatesALine) {
  numberedTemplate("dqprt#37.txt", 17, ".DATE1|.SUM1|.EA1|.DATE3|.EA3|.TOT");
  weekFixture();
  filter(xSalesKindFilter(period("2024.03.01", "2024.03.31"), "전 체"));
  QStringList lines = run<TDQPrt37>();
  EXPECT_EQ(lineNumbers(lines), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(linesOf(lines, 7).value(0), "2024.03.01|    15,000|   2|2024.03.04|   2|.TOT");
  // A fourth date: the first three when it begins, the fourth alone at the end.
  addSale(t.dqh, {"2024.03.09", "12:00", 1, "A001", "짜장", 1, 4000});
  // Selected again because a row was added and the first print has moved through the table.
  filter(xSalesKindFilter(period("2024.03.01", "2024.03.31"), "전 체"));
  lines = run<TDQPrt37>("four.txt");
  const QStringList sevens = linesOf(lines, 7);
  ASSERT_EQ(sevens.size(), 2);
  EXPECT_TRUE(sevens[0].startsWith("2024.03.01|")) << sevens[0].toStdString();
  EXPECT_EQ(sevens[1], "2024.03.09|     4,000|   1|      |    |.TOT");
  EXPECT_TRUE(linesOf(lines, 12).value(0).endsWith("       29,000 (   6 )"));
}

// The spool gets one heading row and one row for each of the three dates. Amounts go there without
// thousands separators, so 15,000 is written as 15000, and the texts are in CP949.
TEST_F(DayPrints, Report7ExcelRowPerDate) {
  copyTemplate("dqprt#37.txt");
  weekFixture();
  filter(xSalesKindFilter(period("2024.03.01", "2024.03.31"), "전 체"));
  ExcelRun excel;
  TDQPrt37 prt;
  prt.Table = &t.dqh;
  prt.Execute("x");
  const QVector<TxSpoolRecord> rows = excel.rows();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(xFromCP949(rows[0].joined()), "거래일자||판매금액||요일||건수||");
  EXPECT_EQ(xFromCP949(rows[1].joined()), "2024.03.01||15000||금||2||");
  EXPECT_EQ(xFromCP949(rows[3].joined()), "2024.03.04||3000||월||2||");
}

// Customer numbers 1 to 6 follow the order of the kinds, so a kept customer number tells which
// kind passed. The captions have a blank between their syllables and the stored kinds do not, so
// the filter has to map one to the other. Four blanks stand for the kind behind the first caption.
TEST_F(DayPrints, EveryKindChoiceKeepsItsRows) {
  const char* kinds[] = {"    ", "적용", "쿠폰", "실적", "무료", "할인"};
  int i = 0;
  for (const char* k : kinds)
    addSale(t.dqh, {"2024.03.05", "12:00", ++i, "A001", "짜장", 1, 1000, QString::fromUtf8(k)});
  struct Case {
    const char* caption;
    QStringList want;  // customers
  } cases[] = {{"일 반", {"1"}},
               {"적 용", {"2"}},
               {"쿠 폰", {"3"}},
               {"실 적", {"4"}},
               {"무 료", {"5"}},
               {"할 인", {"6"}},
               {"전 체", {"1", "2", "3", "4", "5", "6"}}};
  for (const Case& c : cases) {
    filter(xSalesKindFilter(period("2024.03.01", "2024.03.31"), QString::fromUtf8(c.caption)));
    QStringList got = kept(t.dqh, "DQH02");
    // The six rows share one date, so their order in the table is not part of what is tested.
    got.sort();
    EXPECT_EQ(got, c.want) << c.caption;
  }
  // Report 6 offers the same captions without "쿠 폰"; 5 and 7 offer all.
  EXPECT_EQ(xRepKindCaptions(false), QStringList({"일 반", "적 용", "할 인", "실 적", "무 료", "전 체"}));
  EXPECT_EQ(xRepKindCaptions(true), QStringList({"일 반", "적 용", "할 인", "실 적", "쿠 폰", "무 료", "전 체"}));
}

TEST_F(DayPrints, Report5TwoPagesEqualGoldenFile) {
  copyTemplate("dqprt#35.txt");
  shortPage("DQPRT#35", 16);  // two sales lines a page
  addCustomer(t.dqm, 1, {{"KVM01", "홍길동"}, {"DQM07", "A가나다라마바사아자차카타파하"}, {"KVM34", "02-555-1234"}});
  addCustomer(t.dqm, 2, {{"KVM01", "김영희"}, {"DQM07", "역삼동 12-3"}, {"KVM34", "010-1234-5678"}});
  weekFixture();  // customer 3 is missing from the master
  // Report 5 finds the name, place and telephone of a sale through the customer number, so the
  // customer table must stand in that order before the print starts.
  t.dqm.setOrderByName("KVM05");
  filter(xSalesKindFilter(period("2024.03.01", "2024.03.31"), "전 체"));
  TextRun r;
  TDQPrt35 prt;
  prt.Table = &t.dqh;
  prt.Guests = &t.dqm;
  prt.Execute(xRep35Title(period("2024.03.01", "2024.03.31")));
  expectGolden(r.lines(), "report35.txt");
}

// The place is cut by bytes, not by characters, and must not end in half a Korean letter. Customer
// 9 has a sale but no master row, so its three customer fields print as blanks as wide as their
// tokens.
TEST_F(DayPrints, Report5PlaceCutAndMissingCustomer) {
  numberedTemplate("dqprt#35.txt", 13, ".NAME|.PLACE|.TELE|.SUM|.TotSUM");
  addCustomer(t.dqm, 1, {{"KVM01", "홍길동"}, {"DQM07", "A가나다라마바사아자차카타파하"}, {"KVM34", "02-555-1234"}});
  addSale(t.dqh, {"2024.03.01", "12:00", 1, "A001", "짜장", 1, 5000});
  addSale(t.dqh, {"2024.03.01", "12:30", 9, "A001", "짜장", 1, 5000});
  t.dqm.setOrderByName("KVM05");
  filter(xSalesKindFilter(period("2024.03.01", "2024.03.31"), "전 체"));
  TextRun r;
  TDQPrt35 prt;
  prt.Table = &t.dqh;
  prt.Guests = &t.dqm;
  prt.Execute("x");
  const QStringList sevens = linesOf(r.lines(), 7);
  ASSERT_EQ(sevens.size(), 2);
  EXPECT_TRUE(sevens[0].startsWith("홍길동|A가나다라마바사아자차카타파|02-555-1234|")) << sevens[0].toStdString();
  EXPECT_TRUE(sevens[1].startsWith("     |      |     |")) << sevens[1].toStdString();
  // The text is 1 + 14 * 2 = 29 bytes in CP949. A cut at 28 would split the last letter, so that
  // letter is dropped whole and 1 + 13 * 2 = 27 bytes remain.
  EXPECT_EQ(xStrLength(xLeftBytes("A가나다라마바사아자차카타파하", 28)), 27);
}

// Covers the calculation without table or template. Sales are added first, Compute derives the
// differences, percentages, year entry 13 and average entry 14, and Fill then returns the texts
// for the tokens.
TEST(YearCompare, TheComparisonAsPrinted) {
  TYearCompare y("2024");
  y.Add("2023.01.10", 200000);
  y.Add("2024.01.10", 150000);
  y.Add("2023.03.02", 7);
  y.Add("2024.03.02", 10);
  y.Add("2024.05.02", 50000);
  y.Add("2023.13.01", 999);  // no month: counts nowhere
  y.Add("2024.  .01", 999);
  y.Compute();
  const TFillList fill = y.Fill();
  // Looks a token up by name. An unknown token gives "?", which equals none of the expected texts,
  // so a token that vanished from the list fails the test.
  auto value = [&](const char* token) {
    for (const TFillItem& f : fill)
      if (f.token == QLatin1String(token)) return f.value;
    return QStringLiteral("?");
  };
  // January falls from 200,000 to 150,000, which is -50,000 or -25%. March rises from 7 to 10, and
  // 3 / 7 = 42.8% prints as 42%, so the fraction is cut off and not rounded.
  EXPECT_EQ(value(".C01"), "    -50,000");
  EXPECT_EQ(value(".P01"), "-25%");
  EXPECT_EQ(value(".C03"), "          3");
  EXPECT_EQ(value(".P03"), " 42%");
  EXPECT_EQ(value(".T05"), "     50,000");
  EXPECT_EQ(value(".C05"), "     50,000");  // sales in one year only: the whole amount
  EXPECT_EQ(value(".P05"), "  0%");
  // Entry 13 is the year: 200,000 + 7 before, and 150,000 + 10 + 50,000 this year. The rows
  // without a valid month are not in it. A difference of 3 on 200,007 is under one percent and
  // prints as 0%.
  EXPECT_EQ(y.Before(13), 200007);
  EXPECT_EQ(y.This(13), 200010);
  EXPECT_EQ(value(".C13"), "          3");
  EXPECT_EQ(value(".P13"), "  0%");
  // The average divides by the months that had sales, not by twelve: 200,007 / 2 gives 100,003
  // with the half dropped, and 200,010 / 3 gives 66,670. The difference of the two is -33,333, or
  // -33%.
  EXPECT_EQ(y.Before(14), 100003);  // two months with sales
  EXPECT_EQ(y.This(14), 66670);     // three months
  EXPECT_EQ(value(".C14"), "    -33,333");
  EXPECT_EQ(value(".P14"), "-33%");
  // Fourteen entries, twelve months, the year and the average, with four tokens each. The token .T
  // is the second of its group, which gives the indexes used below.
  EXPECT_EQ(fill.size(), 56);

  // 3,000,000,000 is more than a signed 32-bit number can hold, so the sums have to be kept in 64
  // bits. The sale lies in February, so January stays 0 and the year takes the whole amount.
  TYearCompare big("2024");
  big.Add("2024.02.01", 3000000000LL);
  big.Compute();
  EXPECT_EQ(big.Fill()[1].value, "          0");             // .T01
  EXPECT_EQ(big.Fill()[12 * 4 + 1].value, "3,000,000,000");  // .T13
}

TEST_F(DayPrints, Report9CountsTheTwoYearsOfItsProduct) {
  numberedTemplate("dqprt#41.txt", 35, ".B01|.T01|.B13|.T13");
  addSale(t.dqh, {"2023.01.05", "12:00", 1, "A001", "짜장", 1, 200000});
  addSale(t.dqh, {"2024.01.05", "12:00", 1, "A001", "짜장", 1, 150000});
  // The code itself contains a double quote, so the selection has to treat it as an ordinary
  // character of the code.
  addSale(t.dqh, {"2024.01.06", "12:00", 1, "A\"2", "따옴표", 1, 1000});
  addSale(t.dqh, {"2022.12.31", "12:00", 1, "A001", "짜장", 1, 7});  // before the two years
  addSale(t.dqh, {"2023.13.01", "12:00", 1, "A001", "짜장", 1, 9});  // passes the filter, no month
  // Selects the rows first, then prints them. The product code and the year form the file name, so
  // each of the four prints below writes its own output.
  auto print = [&](const QString& year, const QString& code) {
    rows41(year, code, true);
    TextRun r(code + year + ".txt");
    TDQPrt41 prt;
    prt.Table = &t.dqh;
    prt.Year = year;
    prt.Execute(xRep41Title(year));
    return r.lines();
  };
  QStringList lines = print("2024", "A001");
  EXPECT_EQ(lineNumbers(lines).size(), 35);
  // Blanks are removed to leave the bare figures. January and the year agree because the sales of
  // 2022 and of month 13 add to neither.
  EXPECT_EQ(linesOf(lines, 7).value(0).remove(' '), "200,000|150,000|200,000|150,000");
  lines = print("2024", "A\"2");
  EXPECT_EQ(linesOf(lines, 35).value(0).remove(' '), "0|1,000|0|1,000");
  lines = print("2024", "");
  // An empty code takes every product, so this year becomes 150,000 + 1,000.
  EXPECT_EQ(linesOf(lines, 20).value(0).remove(' '), "200,000|151,000|200,000|151,000");
  lines = print("    ", "");  // no year typed: nothing dated is selected
  EXPECT_EQ(linesOf(lines, 7).value(0).remove(' '), "0|0|0|0");
}

// 1 - 101,037,000 is -101,036,999, which is twelve characters, one more than the eleven the
// differences are padded to in the comparison test above.
TEST_F(DayPrints, Report9PrintsANineDigitNegativeDifferenceWhole) {
  copyTemplate("dqprt#41.txt");
  addSale(t.dqh, {"2023.06.05", "12:00", 1, "A001", "짜장", 1, 101037000});
  addSale(t.dqh, {"2024.06.05", "12:00", 1, "A001", "짜장", 1, 1});
  rows41("2024", "", true);
  TextRun r("report9wide.txt");
  TDQPrt41 prt;
  prt.Table = &t.dqh;
  prt.Year = "2024";
  prt.Execute(xRep41Title("2024"));
  const QString page = r.lines().join('\n');
  EXPECT_TRUE(page.contains("-101,036,999")) << page.toStdString();
  // The look-ahead finds a copy of the figure that lost its last digit, in whatever column it
  // stands. The check before it would pass if just one column were whole.
  EXPECT_FALSE(page.contains(QRegularExpression("-101,036,99(?!9)"))) << page.toStdString();
}

// The bytes of a row decide as the expression does: deleted rows, dates
// outside the two years or without a month, a code given in part (the
// filter's "=" looks only up to its length), a quote and a Korean code.
TEST_F(DayPrints, Report9RowsOnTheirBytesSumAsTheFilter) {
  numberedTemplate("dqprt#41.txt", 35, ".B01|.T01|.B02|.T02|.B12|.T12|.B13|.T13|.B14|.T14");
  // Two rows need care: "2024.02" has no day but does have a month and counts for February, while
  // "2024.  .01" has a year but no month and counts nowhere.
  const Sale sales[] = {{"2023.01.05", "12:00", 1, "A001", "짜장", 1, 200000},
                        {"2024.01.05", "12:00", 1, "A001", "짜장", 1, 150000},
                        {"2024.02.06", "12:00", 2, "A002", "짬뽕", 2, 12000},
                        {"2024.12.31", "12:00", 2, "A\"2", "따옴표", 1, 1000},
                        {"2023.12.01", "12:00", 3, "짜1", "짜장밥", 1, 7000},
                        {"2022.12.31", "12:00", 1, "A001", "짜장", 1, 7},
                        {"2025.01.01", "12:00", 1, "A001", "짜장", 1, 11},
                        {"2023.13.01", "12:00", 1, "A001", "짜장", 1, 9},
                        {"2024.  .01", "12:00", 1, "A001", "짜장", 1, 13},
                        {"2024.02", "12:00", 1, "A002", "짬뽕", 1, 17},
                        {"", "12:00", 1, "A001", "짜장", 1, 19}};
  for (const Sale& s : sales) addSale(t.dqh, s);
  // Deleted rows count nowhere, either way.
  for (const Sale& s : {Sale{"2024.02.07", "12:00", 1, "A001", "짜장", 1, 40000},
                        Sale{"2023.02.07", "12:00", 1, "A002", "짬뽕", 1, 50000}}) {
    addSale(t.dqh, s);
    xbase::Table& h = t.dqh.table();
    // The deletion applies to the current record, the sale just appended, and is done under a lock
    // on that record.
    h.lockRecord(h.recNo());
    h.deleteRecord();
    h.unlockRecord(h.recNo());
  }
  int n = 0;
  // The year moves the pair of years, so 2025 compares with 2024. "A0" and "짜" are beginnings of
  // codes and take every code that starts with them, blanks and "20x4" are not years, and "ZZZZ"
  // matches no product.
  for (auto [year, code] : std::initializer_list<std::pair<const char*, const char*>>{{"2024", ""},
                                                                                      {"2024", "A001"},
                                                                                      {"2024", "A0"},
                                                                                      {"2024", "A\"2"},
                                                                                      {"2024", "짜"},
                                                                                      {"2023", ""},
                                                                                      {"2025", "A001"},
                                                                                      {"    ", ""},
                                                                                      {"20x4", ""},
                                                                                      {"2024", "ZZZZ"}}) {
    QStringList printed[2];
    for (bool bytes : {true, false}) {
      rows41(QString::fromUtf8(year), QString::fromUtf8(code), bytes);
      TextRun r(QStringLiteral("y%1%2.txt").arg(++n).arg(bytes));
      TDQPrt41 prt;
      prt.Table = &t.dqh;
      prt.Year = QString::fromUtf8(year);
      prt.Execute(xRep41Title(prt.Year));
      // The flag serves as the index: 0 holds the page printed through the expression, 1 the one
      // printed from the bytes.
      printed[bytes] = r.lines();
    }
    EXPECT_EQ(printed[true], printed[false]) << year << " " << code;
    // Equal pages could still be wrong together, so one case is checked against fixed figures.
    // February is 12,000 + 17, the years are 207,000 and 163,017, and the averages 207,000 / 2 and
    // 163,017 / 3.
    if (QLatin1String(year) == QLatin1String("2024") && !*code) {
      EXPECT_EQ(linesOf(printed[true], 7).value(0).remove(' '),
                "200,000|150,000|0|12,017|7,000|1,000|207,000|163,017|103,500|54,339");
    }
  }
}

// The year's entries are the sums of the months printed above them and of
// the stored rows of each year: months with sales in both years, in one
// year only, returns, and amounts at the whole width of the field.
TEST_F(DayPrints, Report9YearEntriesAreTheSumsOfTheMonths) {
  // Thirteen tokens of one kind follow each other before the next kind begins, 39 in all. The
  // index calculation in at() depends on this order.
  QStringList tokens;
  for (const char* kind : {".B", ".T", ".C"})
    for (int e = 1; e <= 13; ++e) tokens << QString::fromLatin1(kind) + QStringLiteral("%1").arg(e, 2, 10, QChar('0'));
  numberedTemplate("dqprt#41.txt", 35, tokens.join('|'));
  // Both values take twelve characters: twelve digits, or a minus sign and eleven digits.
  const qint64 full = 999999999999LL, low = -99999999999LL;  // the widths of DQH10
  struct Case {
    const char* name;
    const char* code;
    std::vector<std::pair<const char*, qint64>> sales;  // date, amount
  };
  const std::vector<Case> cases = {
      {"months with sales in both years",
       "Y001",
       {{"2023.01.05", 200000}, {"2024.01.05", 150000}, {"2023.03.02", 7}, {"2024.03.02", 10}}},
      {"months with sales in one year only",
       "Y002",
       {{"2023.01.05", 200000}, {"2024.02.05", 150000}, {"2024.05.02", 50000}, {"2023.12.31", 3}}},
      {"returns", "Y003", {{"2023.04.01", -5000}, {"2024.04.01", 12000}, {"2024.06.01", -7000}}},
      {"amounts at the whole width of the field",
       "Y004",
       {{"2023.07.01", full}, {"2023.07.02", full}, {"2024.07.01", low}, {"2024.08.01", full}, {"2023.09.01", low}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 before = 0, selected = 0;
    // The rows of earlier cases stay in the table. Each case has a product code of its own, so the
    // selection below takes none of theirs.
    for (const auto& [date, amount] : c.sales) {
      addSale(t.dqh, {date, "12:00", 1, c.code, "품목", 1, amount});
      (QByteArray(date).startsWith("2024") ? selected : before) += amount;
    }
    rows41("2024", c.code, true);
    TextRun r(QStringLiteral("sums-%1.txt").arg(c.code));
    TDQPrt41 prt;
    prt.Table = &t.dqh;
    prt.Year = "2024";
    prt.Execute(xRep41Title("2024"));
    const QStringList parts = linesOf(r.lines(), 7).value(0).remove(' ').split('|');
    // Fatal, because at() indexes the parts without a check of its own.
    ASSERT_EQ(parts.size(), 39) << parts.join('|').toStdString();
    // Table 0 is the year before, 1 this year and 2 the difference; e runs from 1 to 12 for the
    // months and is 13 for the year. at(1, 13) reads part 25.
    auto at = [&](int table, int e) { return odtest::printedAmount(parts[table * 13 + e - 1]); };
    qint64 months[3] = {0, 0, 0};
    for (int e = 1; e <= 12; ++e) {
      for (int k = 0; k < 3; ++k) months[k] += at(k, e);
      EXPECT_EQ(at(2, e), at(1, e) - at(0, e)) << "month " << e;
    }
    // The year entries are compared first with the printed months, then with the stored sales. For
    // the widest case the year before is 999,999,999,999 twice less 99,999,999,999, which is
    // 1,899,999,999,999 and wider than the stored field.
    EXPECT_EQ(at(0, 13), months[0]);
    EXPECT_EQ(at(1, 13), months[1]);
    EXPECT_EQ(at(2, 13), months[2]);
    EXPECT_EQ(at(0, 13), before);
    EXPECT_EQ(at(1, 13), selected);
  }
}

}  // namespace
