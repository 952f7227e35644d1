// Reports 3 and 4: the order lines of the ten-names layout, the per-product
// sums and the sales rows of one product with their customers.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include "MenuTestSupport.h"
#include "foundation/tests/test_print_support.h"
#include "menuprints/uDQPrt05.h"
#include "menuprints/uDQPrt06.h"
#include "menuprints/uDQPrt34.h"
#include "menu/uDQRep33.h"
#include "menu/uDQRep34.h"
#include "testsupport/PrintedAmount.h"

using namespace mtest;

namespace {

TRepScope printsSalesMarch() { return {TRepScopeKind::Month, {}, "2024.03", {}, {}}; }

class SalesPrints : public ::testing::Test {
 protected:
  // Order first, then filter, then the top, so that the print starts on the first selected row.
  // Report 3 is run in DQH01 order and the product reports in DQH04 order, which puts the rows of
  // a product together.
  void history(const std::string& filter, const char* tag) {
    t.dqh.setOrderByName(tag);
    xbase::setQuery(t.dqh.table(), filter);
    t.dqh.table().goTop();
  }
  // Runs the ten-names print over the history as filtered; the lines.
  QStringList print06(bool allGuests = true) {
    // Each call has its own run, created before Execute and read before it goes out of scope, so a
    // test can print twice and compare both results.
    TextRun run;
    TDQPrt06 prt;
    prt.Table = &t.dqh;
    prt.AllGuests = allGuests;
    prt.Execute("x");
    return run.lines();
  }
  FixedClock clock;
  printtest::NoPrinters printers;
  Tables t;
};

const QString kOrderTail = QStringLiteral(".SEQ|.DQH01|.DQH051|.DQH059|.DQH05A|.SUM10|.TOT10");

// Lines of a numbered template that start with `k`, blanks removed.
QStringList printsSalesLinesOf(const QStringList& lines, int k) {
  // The number is padded to two digits and includes the blank behind it, so 8 looks for "08 ". The
  // three characters are then cut off and the column padding is removed.
  QStringList out;
  const QString prefix = QStringLiteral("%1 ").arg(k, 2, 10, QLatin1Char('0'));
  for (const QString& l : lines)
    if (l.startsWith(prefix)) out << QString(l.mid(3)).remove(' ');
  return out;
}

TEST_F(SalesPrints, OrderLinesAddEveryRowOfTheOrder) {
  numberedTemplate("DQprt#06.txt", 12, kOrderTail);
  addSale(t.dqh, {"2024.03.01", "12:00", 1, "A001", "짜장", 1, 5000});
  addSale(t.dqh, {"2024.03.01", "12:00", 1, "A002", "짬뽕", 1, 6000});
  addSale(t.dqh, {"2024.03.01", "12:05", 1, "A003", "탕수육", 1, 12000});
  history(xRep33Filter(printsSalesMarch(), ""), "DQH01");
  const QStringList lines = print06();
  EXPECT_EQ(printsSalesLinesOf(lines, 8),
            QStringList({"1|2024.03.01|짜장|||11,000|.TOT10", "2|2024.03.01|탕수육|||12,000|.TOT10"}));
  EXPECT_EQ(printsSalesLinesOf(lines, 7).size(), 1);  // only between the two orders
  EXPECT_EQ(printsSalesLinesOf(lines, 10), QStringList({".SEQ|.DQH01|.DQH051|.DQH059|.DQH05A|.SUM10|23,000"}));
  EXPECT_EQ(lineNumbers(lines), QList<int>({1, 2, 3, 4, 5, 6, 8, 7, 8, 9, 10, 11, 12}));
}

TEST_F(SalesPrints, TwelveNamedLinesFillElevenSlotsAndSumAll) {
  TOrderSlots order;
  for (int i = 1; i <= 12; ++i) order.Add(QStringLiteral("제품%1").arg(i), i * 1000);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(order.Name(i), QStringLiteral("제품%1").arg(i));
  EXPECT_EQ(order.Name(9), "제품12");  // the twelfth replaces slot 9
  EXPECT_EQ(order.Name(10), "제품10");
  EXPECT_EQ(order.Name(11), "제품11");
  // 1,000 times the sum of 1 to 12 is 78,000. The ninth amount still counts although the twelfth
  // name has replaced the ninth.
  EXPECT_EQ(order.Sum(), 78000);
  // A row without a name lands in a blank slot and still counts.
  TOrderSlots blank;
  // The empty name leaves slot 2 blank, so the next name takes that slot and no gap appears. The
  // sum is 5,000 + 700 + 6,000 = 11,700.
  blank.Add("짜장", 5000);
  blank.Add("", 700);
  blank.Add("짬뽕", 6000);
  EXPECT_EQ(blank.Name(2), "짬뽕");
  EXPECT_EQ(blank.Sum(), 11700);
}

// With all customers selected, a change of customer starts a new line even when date and time are
// equal. The two rows of customer 2 add up to 11,000.
TEST_F(SalesPrints, TwoCustomersAtTheSameMinuteGiveTwoLines) {
  numberedTemplate("DQprt#06.txt", 12, kOrderTail);
  addSale(t.dqh, {"2024.03.01", "12:00", 1, "A001", "짜장", 1, 5000});
  addSale(t.dqh, {"2024.03.01", "12:00", 2, "A002", "짬뽕", 1, 6000});
  addSale(t.dqh, {"2024.03.01", "12:00", 2, "A001", "짜장", 1, 5000});
  history(xRep33Filter(printsSalesMarch(), ""), "DQH01");
  EXPECT_EQ(printsSalesLinesOf(print06(true), 8),
            QStringList({"1|2024.03.01|짜장|||5,000|.TOT10", "2|2024.03.01|짬뽕|||11,000|.TOT10"}));
  // One customer's two orders of the same minute share a line.
  history(xRep33Filter(printsSalesMarch(), no(2)), "DQH01");
  // AllGuests is false because the filter now holds a single customer. The numbering starts again
  // at 1.
  EXPECT_EQ(printsSalesLinesOf(print06(false), 8), QStringList({"1|2024.03.01|짬뽕|||11,000|.TOT10"}));
}

// Compares the printed order sums with an independently added total, so no row may be lost or
// counted twice where orders or pages change. The fixed seed makes every run use the same rows.
TEST_F(SalesPrints, OrderSumsAddUpToTheTotalOverAGeneratedMonth) {
  numberedTemplate("DQprt#06.txt", 12, ".SUM10|.TOT10");
  shortPage("DQPRT#06", 40);
  QRandomGenerator rnd(42);
  qint64 want = 0;
  for (int i = 0; i < 400; ++i) {
    const int day = 1 + int(rnd.bounded(31));
    // The factor runs from -2 to 39, so amounts go from -1,000 to 19,500 and include returns and
    // zeros.
    const qint64 amount = qint64(rnd.bounded(-2, 40)) * 500;
    // Six times of day and five customers make it likely that some rows share an order. About one
    // row in six has no product name, and its amount has to count all the same.
    addSale(
        t.dqh,
        {QStringLiteral("2024.03.%1").arg(day, 2, 10, QLatin1Char('0')),
         QStringLiteral("%1:%2").arg(11 + int(rnd.bounded(3))).arg(int(rnd.bounded(2)) * 30, 2, 10, QLatin1Char('0')),
         1 + int(rnd.bounded(5)), "A001", rnd.bounded(6) == 0 ? QString() : QStringLiteral("짜장"), 1, amount});
    want += amount;
  }
  // This April row is deliberately left out of the wanted sum; the month filter has to drop it.
  addSale(t.dqh, {"2024.04.01", "12:00", 1, "A001", "짜장", 1, 99999});
  history(xRep33Filter(printsSalesMarch(), ""), "DQH01");
  const QStringList lines = print06();
  qint64 sum = 0;
  // With the blanks removed, field 0 of the template is .SUM10 and field 1 is .TOT10.
  for (const QString& l : printsSalesLinesOf(lines, 8)) sum += odtest::printedAmount(l.section('|', 0, 0));
  EXPECT_EQ(sum, want);
  const QStringList totals = printsSalesLinesOf(lines, 10);
  ASSERT_EQ(totals.size(), 1);
  EXPECT_EQ(odtest::printedAmount(totals[0].section('|', 1, 1)), want);
}

// Products are added out of order and must print by code. A001 has 2 + 1 = 3 pieces for 15,000,
// and A003 prints zeros because it has no sales.
TEST_F(SalesPrints, ProductSumsIncludeProductsWithoutSales) {
  numberedTemplate("DQPrt#05.txt", 14, ".SEQ|.H02|.H05|.H06|.H10|.SUMEA|.SUMCOST");
  addProduct(t.dqg, "A002", "짬뽕", 6000);
  addProduct(t.dqg, "A001", "짜장", 5000);
  addProduct(t.dqg, "A003", "탕수육", 12000);
  addSale(t.dqh, {"2024.03.02", "12:00", 1, "A001", "짜장", 2, 10000});
  addSale(t.dqh, {"2024.03.03", "12:00", 2, "A002", "짬뽕", 1, 6000});
  addSale(t.dqh, {"2024.03.20", "12:00", 1, "A001", "짜장", 1, 5000});
  addSale(t.dqh, {"2024.04.01", "12:00", 1, "A001", "짜장", 9, 45000});     // outside the month
  addSale(t.dqh, {"2024.03.04", "12:00", 1, "Z999", "없는제품", 1, 7000});  // not in DQG.DBF
  // The blank product code selects the rows of all products, limited only by the month.
  history(xRep34Filter(printsSalesMarch(), "    "), "DQH04");
  TextRun run;
  TDQPrt05 prt;
  prt.Table = &t.dqh;
  prt.Execute("x");
  const QStringList lines = run.lines();
  // The code the product table lacks follows the products, under the name
  // its rows carry.
  EXPECT_EQ(printsSalesLinesOf(lines, 8),
            QStringList({"1|A001|짜장|3|15,000|.SUMEA|.SUMCOST", "2|A002|짬뽕|1|6,000|.SUMEA|.SUMCOST",
                         "3|A003|탕수육|0|0|.SUMEA|.SUMCOST", "4|Z999|없는제품|1|7,000|.SUMEA|.SUMCOST"}));
  // Pieces 3 + 1 + 0 + 1 = 5 and amounts 15,000 + 6,000 + 0 + 7,000 = 28,000, so the code without
  // a product is part of the totals.
  EXPECT_EQ(printsSalesLinesOf(lines, 12), QStringList({".SEQ|.H02|.H05|.H06|.H10|5|28,000"}));
  EXPECT_EQ(lineNumbers(lines), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 7, 8, 7, 8, 7, 8, 9, 10, 11, 12}));
}

// Report 4's totals are the sums of the lines printed above them (on
// every page foot, so far) and of the stored rows of the selection: codes
// the product table lacks, a blank code, a code two products share,
// returns, amounts at the whole width of their fields, more codes than a
// page holds. With a product, its rows and their total alike.
TEST_F(SalesPrints, ProductTotalsAreTheSumsOfThePrintedLinesAndTheStoredRows) {
  numberedTemplate("DQPrt#05.txt", 14, ".SEQ|.H02|.H05|.H06|.H10|.SUMEA|.SUMCOST");
  numberedTemplate("dqprt#34.txt", 13, ".SEQ|.SUM|.TOTAL");
  const qint64 full = 999999999999LL, low = -99999999999LL;  // the widths of DQH10
  struct Case {
    const char* name;
    const char* month;
    QStringList products;  // codes of DQG.DBF
    std::vector<Sale> sales;
    int shortPage = 0;  // the page's last line, when shortened
  };
  // All rows of a case share customer, day and time, so only code, quantity and amount differ. The
  // row name starts with 품목 while the product table below uses 제품, which keeps the two sources of
  // a name apart.
  auto sale = [](const char* month, const QString& code, int qty, qint64 amount) {
    return Sale{QString::fromLatin1(month) + ".02", "12:00", 1, code, "품목" + code, qty, amount};
  };
  // The tables are not emptied between cases. Each case therefore has its own month, which keeps
  // its sales apart, and its own codes; products of earlier cases have no sales in that month and
  // add nothing to the sums.
  std::vector<Case> cases = {
      {"products with and without sales",
       "2024.03",
       {"P101", "P102", "P103"},
       {sale("2024.03", "P101", 2, 10000), sale("2024.03", "P101", 1, 5000), sale("2024.03", "P102", 1, 6000)}},
      {"codes the product table lacks and a blank code",
       "2024.04",
       {"P201"},
       {sale("2024.04", "P201", 1, 5000), sale("2024.04", "Z201", 2, 7000), sale("2024.04", "", 1, 300),
        sale("2024.04", "Z202", 1, 900)}},
      {"a code two products share",
       "2024.05",
       {"P301", "P301"},
       {sale("2024.05", "P301", 1, 5000), sale("2024.05", "P301", 3, 15000)}},
      {"returns and amounts at the whole width of the fields",
       "2024.06",
       {"P401", "P402"},
       {sale("2024.06", "P401", 999999, full), sale("2024.06", "P401", -99999, low), sale("2024.06", "P402", 1, full),
        sale("2024.06", "Z401", -1, low)}},
  };
  Case many{"more codes than a page holds", "2024.07", {"P501"}, {sale("2024.07", "P501", 1, 1000)}, 30};
  for (int i = 0; i < 40; ++i)
    many.sales.push_back(sale("2024.07", QStringLiteral("Z5%1").arg(i, 2, 10, QChar('0')), 1, 100 + i));
  cases.push_back(many);
  const auto number = [](const QString& text) { return odtest::printedAmount(text); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& code : c.products) addProduct(t.dqg, code, "제품" + code, 1000);
    // The sums need 64 bits: the case with full-width amounts adds up to 1,800,000,000,000.
    qint64 storedQty = 0, storedAmount = 0;
    for (const Sale& s : c.sales) {
      addSale(t.dqh, s);
      storedQty += s.qty;
      storedAmount += s.amount;
    }
    if (c.shortPage) shortPage("DQPrt#05", c.shortPage);
    const TRepScope month{TRepScopeKind::Month, {}, QString::fromLatin1(c.month), {}, {}};
    history(xRep34Filter(month, "    "), "DQH04");
    // The file name carries the report and the month, so each run in this loop writes to an output
    // of its own.
    TextRun run(QStringLiteral("p05-%1.txt").arg(QString::fromLatin1(c.month)));
    TDQPrt05 prt;
    prt.Table = &t.dqh;
    prt.Execute("x");
    // Every page foot holds the sums of the lines printed so far.
    qint64 qty = 0, amount = 0;
    int feet = 0;
    for (const QString& line : run.lines()) {
      // The template has seven fields. Fields 3 and 4 are the quantity and amount of a line, 5 and
      // 6 the totals of the foot. The line number stays glued to field 0, so the kind of line is
      // read from the raw text below.
      const QStringList parts = QString(line).remove(' ').split('|');
      // Keeps the fixed indexes below within range for lines that do not carry all seven fields.
      if (parts.size() != 7) continue;
      if (line.startsWith("08 ")) {
        qty += number(parts[3]);
        amount += number(parts[4]);
      } else if (line.startsWith("12 ")) {
        ++feet;
        EXPECT_EQ(number(parts[5]), qty) << "page foot " << feet;
        EXPECT_EQ(number(parts[6]), amount) << "page foot " << feet;
      }
    }
    // The shortened case must really break the page; with a single foot the running totals would
    // not be tested.
    EXPECT_GE(feet, c.shortPage ? 2 : 1);
    // For the code two products share, 1 + 3 = 4 pieces are stored. If both product lines carried
    // the full sum, 8 would be printed and this would fail.
    EXPECT_EQ(qty, storedQty);
    EXPECT_EQ(amount, storedAmount);

    // One product's rows and their total.
    const QString code = c.products.first();
    history(xRep34Filter(month, code), "DQH04");
    TextRun one(QStringLiteral("p34-%1.txt").arg(QString::fromLatin1(c.month)));
    TDQPrt34 rows;
    rows.Table = &t.dqh;
    rows.Guests = &t.dqm;
    rows.Execute("x");
    qint64 printed = 0, stored = 0;
    // Only rows of the chosen code count here. In the case of P201 that is 5,000, without the rows
    // of the other codes.
    for (const Sale& s : c.sales)
      if (s.code == code) stored += s.amount;
    // In the template of this report field 1 is .SUM, the amount of a row, and field 2 is .TOTAL.
    for (const QString& line : printsSalesLinesOf(one.lines(), 8)) printed += number(line.section('|', 1, 1));
    const QStringList total = printsSalesLinesOf(one.lines(), 10);
    ASSERT_EQ(total.size(), 1);
    EXPECT_EQ(number(total[0].section('|', 2, 2)), printed);
    EXPECT_EQ(printed, stored);
  }
}

// The row of customer 7 prints with blank name and place but keeps its amount, so the total is
// 10,000 + 5,000 = 15,000. The sale of A002 is excluded by the product filter.
TEST_F(SalesPrints, OneProductsRowsNameTheirCustomers) {
  numberedTemplate("dqprt#34.txt", 13, ".SEQ|.H01|.NAME|.PLACE|.SUM|.TOTAL");
  // 14 syllables: 28 bytes; the cut at 27 leaves the fourteenth out whole.
  addCustomer(t.dqm, 1, {{"KVM01", "홍길동"}, {"DQM07", "가나다라마바사아자차카타파하"}});
  addSale(t.dqh, {"2024.03.02", "12:00", 1, "A001", "짜장", 2, 10000});
  addSale(t.dqh, {"2024.03.09", "18:00", 7, "A001", "짜장", 1, 5000});  // customer 7 is missing
  addSale(t.dqh, {"2024.03.09", "18:00", 1, "A002", "짬뽕", 1, 6000});
  // The customer table is put in the order of the customer number before the print uses it to find
  // the names.
  t.dqm.setOrderByName("KVM05");
  history(xRep34Filter(printsSalesMarch(), "A001"), "DQH04");
  TextRun run;
  TDQPrt34 prt;
  prt.Table = &t.dqh;
  prt.Guests = &t.dqm;
  prt.Execute("x");
  const QStringList lines = run.lines();
  EXPECT_EQ(printsSalesLinesOf(lines, 8), QStringList({"1|2024.03.02|홍길동|가나다라마바사아자차카타파|10,000|.TOTAL",
                                                       "2|2024.03.09|||5,000|.TOTAL"}));
  EXPECT_EQ(printsSalesLinesOf(lines, 10), QStringList({".SEQ|.H01|.NAME|.PLACE|.SUM|15,000"}));
  // With the leading A the text has 1 + 14 * 2 = 29 bytes. A limit of 27 ends exactly after the
  // thirteenth syllable; 28 would split the fourteenth, so it gives the same text.
  EXPECT_EQ(xLeftBytes("A가나다라마바사아자차카타파하", 27), "A가나다라마바사아자차카타파");
  EXPECT_EQ(xLeftBytes("A가나다라마바사아자차카타파하", 28), "A가나다라마바사아자차카타파");
}

// The code itself holds a double quote, which must stay part of the compared text in the filter.
// Only the row of 1,000 may print, not the one of 5,000.
TEST_F(SalesPrints, QuoteInProductCodeSelectsOnlyThatCode) {
  numberedTemplate("dqprt#34.txt", 13, ".SUM");
  addSale(t.dqh, {"2024.03.02", "12:00", 1, "A\"1", "따옴표", 1, 1000});
  addSale(t.dqh, {"2024.03.02", "12:00", 1, "A001", "짜장", 1, 5000});
  t.dqm.setOrderByName("KVM05");
  history(xRep34Filter(printsSalesMarch(), "A\"1"), "DQH04");
  TextRun run;
  TDQPrt34 prt;
  prt.Table = &t.dqh;
  prt.Guests = &t.dqm;
  prt.Execute("x");
  EXPECT_EQ(printsSalesLinesOf(run.lines(), 8), QStringList({"1,000"}));
}

// Each amount fits a signed 32-bit integer but their sum does not. Both rows belong to one order,
// so the order sum and the total must each show 3,000,000,000.
TEST_F(SalesPrints, TotalsKeepEveryDigit) {
  numberedTemplate("DQprt#06.txt", 12, ".SUM10|.TOT10");
  addSale(t.dqh, {"2024.03.01", "12:00", 1, "A001", "짜장", 1, 2000000000});
  addSale(t.dqh, {"2024.03.01", "12:00", 1, "A001", "짜장", 1, 1000000000});
  history(xRep33Filter(printsSalesMarch(), ""), "DQH01");
  const QStringList lines = print06();
  EXPECT_EQ(printsSalesLinesOf(lines, 8), QStringList({"3,000,000,000|.TOT10"}));
  EXPECT_EQ(printsSalesLinesOf(lines, 10), QStringList({".SUM10|3,000,000,000"}));
}

}  // namespace
