// The period figures of the best- and dormant-customer lists, the filters
// the lists build from them, and the 64-bit totals of the lists.
#include <gtest/gtest.h>

#include "ListsTestSupport.h"
#include "analysis/xCountSales.h"

using namespace ltest;

namespace {

struct Figures {
  int visits;
  qint64 amount;
  bool operator==(const Figures&) const = default;
};

// Walks the customer table in record order and keys the figures by the trimmed KVM05, so a number
// held twice would keep only its last record. The caller's filter, order and position are lost, so
// a test sets its own filter after this call.
std::map<QString, Figures> figures(xDataSet& dqm) {
  std::map<QString, Figures> out;
  xbase::clearQuery(dqm.table());
  dqm.setOrder(0);
  for (dqm.table().goTop(); !dqm.table().eof(); dqm.table().skip(1))
    out[dqm.fieldText("KVM05").trimmed()] = {int(dqm.table().number("DQM13")), qint64(dqm.table().number("DQM14"))};
  return out;
}

void run(ctest::Tables& t, const QString& from, const QString& to, CountSales::Pass pass) {
  CountSales c(t.dqm, t.dqh);
  c.Run(from, to, pass);
}

}  // namespace

TEST(CountSales, SumsThePeriodAndCountsRunsOfOneSaleTimeAsOneVisit) {
  ctest::Tables t;
  filterFixture(t);
  run(t, "2024.05.01", "2024.05.31", CountSales::Pass::Best);
  const auto f = figures(t.dqm);
  EXPECT_EQ(f.at("1"), (Figures{2, 15000}));  // 12:00 over two days is one visit
  EXPECT_EQ(f.at("2"), (Figures{0, 0}));      // the 9/99 of before are overwritten
  // The visit count does not depend on the amount: a sum of 0 and a negative sum both stand beside
  // one visit.
  EXPECT_EQ(f.at("5"), (Figures{1, 0}));
  EXPECT_EQ(f.at("6"), (Figures{1, -500}));
  // The history is left without a filter.
  EXPECT_FALSE(t.dqh.table().hasFilter());
}

TEST(CountSales, AStartAfterTheEndGivesEveryCustomerNothingInBothPasses) {
  ctest::Tables t;
  filterFixture(t);
  for (CountSales::Pass pass : {CountSales::Pass::Best, CountSales::Pass::Dormant}) {
    // No date can lie in this period. The customers must get 0/0 written and not keep the figures
    // they had before.
    run(t, "2024.05.31", "2024.05.01", pass);
    for (const auto& [number, f] : figures(t.dqm)) EXPECT_EQ(f, (Figures{0, 0})) << number.toStdString();
  }
}

TEST(CountSales, TheDormantPassWritesTheSameFiguresAsTheBestPass) {
  ctest::Tables t;
  filterFixture(t);
  // Customer 7 has lines on both ends of the period and one after it.
  ctest::addCustomer(t.dqm, 7);
  sale(t.dqh, 7, "2024.05.01", "08:00", 100);
  sale(t.dqh, 7, "2024.05.31", "23:59", 200);
  // One day too late, but with the same time as the line before it: reading past the end would
  // show in the amount, 700 instead of 300, even if the visits stayed at 2.
  sale(t.dqh, 7, "2024.06.01", "23:59", 400);
  run(t, "2024.05.01", "2024.05.31", CountSales::Pass::Best);
  const auto best = figures(t.dqm);
  EXPECT_EQ(best.at("7"), (Figures{2, 300}));
  run(t, "2024.01.01", "2024.01.02", CountSales::Pass::Best);  // something else in between
  run(t, "2024.05.01", "2024.05.31", CountSales::Pass::Dormant);
  EXPECT_EQ(figures(t.dqm), best);
}

TEST(CountSales, TheCustomerMasterIsDurableAfterThePassAndKeepsItsLevel) {
  ctest::Tables t;
  filterFixture(t);
  const xbase::CommitLevel before = t.dqm.table().commitLevel();
  CountSales c(t.dqm, t.dqh);
  std::vector<uint32_t> seen;
  // Progress has to be set before Run. The calls bring the record numbers 1 to 6 in turn, while
  // count stays the total.
  c.Progress = [&](uint32_t rec, uint32_t count) {
    seen.push_back(rec);
    EXPECT_EQ(count, 6u);
  };
  c.Run("2024.05.01", "2024.05.31", CountSales::Pass::Best);
  EXPECT_EQ(c.Written, 6u);
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(t.dqm.table().commitLevel(), before);
  // Another handle sees the figures.
  xDataSet other;
  OpenDQMTable(xServerPath(), other, false);
  EXPECT_EQ(figures(other).at("1"), (Figures{2, 15000}));
}

TEST(ListFilters, KeepTheRowsOfEachSelection) {
  ctest::Tables t;
  filterFixture(t);
  run(t, "2024.05.01", "2024.05.31", CountSales::Pass::Best);
  struct Case {
    const char* name;
    QString filter;
    QStringList rows;
  };
  // With customer 1 at 2/15000, 5 at 1/0 and 6 at 1/-500: mode 2 takes a least amount and a least
  // number of visits, so 15,000 and 2 keep customer 1 and 15,001 loses it. Mode 3 takes the last
  // two numbers as a range of visits with both ends included.
  const Case cases[] = {
      {"mode 1, all classes", xWoosuFilter(1, 0, 0, 0, 0, "A"), {"1", "2", "3", "4", "5", "6"}},
      {"mode 2 with 0/0: amount not negative", xWoosuFilter(2, 0, 0, 0, 0, "A"), {"1", "2", "3", "4", "5"}},
      {"mode 2 with 15,000 and 2", xWoosuFilter(2, 15000, 2, 0, 0, "A"), {"1"}},
      {"mode 2 with 15,001", xWoosuFilter(2, 15001, 0, 0, 0, "A"), {}},
      {"mode 3 with 0 and 0: no sale", xWoosuFilter(3, 0, 0, 0, 0, "A"), {"2", "3", "4"}},
      {"mode 3 with 1 and 2: both ends", xWoosuFilter(3, 0, 0, 1, 2, "A"), {"1", "5", "6"}},
      {"class 0 only", xWoosuFilter(1, 0, 0, 0, 0, "0"), {"2", "3"}},
      {"mode 3 and class 1", xWoosuFilter(3, 0, 0, 2, 2, "1"), {"1"}},
      {"dormant to 2024.05.31", xHumanFilter("2024.05.31"), {"2", "4", "5"}},
  };
  for (const Case& c : cases) {
    xSetFilter(t.dqm, c.filter);
    EXPECT_EQ(kept(t.dqm), c.rows) << c.name << ": " << c.filter.toStdString();
  }
  EXPECT_TRUE(xWoosuFilter(1, 0, 0, 0, 0, "A").isEmpty());
}

TEST(ListFilters, AClassTextNeverBecomesSyntax) {
  ctest::Tables t;
  filterFixture(t);
  // Pasted unchanged between quotes, this text would close the literal and add a condition that is
  // true for each row. It must be compared as a plain class value, which no customer has, so the
  // list stays empty.
  xSetFilter(t.dqm, xWoosuFilter(1, 0, 0, 0, 0, "\" .or. .T. .or. \""));
  EXPECT_TRUE(kept(t.dqm).isEmpty());
}

TEST(ListTotals, WideTotalsGetTheirMissingGroups) {
  struct Case {
    qint64 value;
    const char* mask;
    const char* text;
  };
  // A total that fits is padded on the left to the width of the mask, as 1234567 to eleven
  // characters. A larger one grows past the mask, with a comma every three digits and its sign in
  // front.
  const Case cases[] = {
      {1234567, "999,999,999", "  1,234,567"},
      {0, "999,999,999", "          0"},
      {999999999, "999,999,999", "999,999,999"},
      {3000000000LL, "999,999,999", "3,000,000,000"},
      {1234567890123LL, "999,999,999", "1,234,567,890,123"},
      {-3000000000LL, "999,999,999", "-3,000,000,000"},
      // A mask whose first group is short still widens in groups of three.
      {12345678, "99,999,999", "12,345,678"},
      {123456789, "99,999,999", "123,456,789"},
      {1234567890, "99,999,999", "1,234,567,890"},
      {-123456789, "99,999,999", "-123,456,789"},
      {1234567, "99,999", "1,234,567"},
      {12345678, "9,999,999", "12,345,678"},
  };
  for (const Case& c : cases) EXPECT_EQ(xFormatTotal(c.value, c.mask), QString::fromLatin1(c.text)) << c.value;
}

TEST(ListTotals, TheSumTakesWholeNumbersIn64BitsAndKeepsTheRecord) {
  ctest::Tables t;
  // Three times 1,000,000,000 gives 3,000,000,000, beyond the 2,147,483,647 a signed 32-bit sum
  // can hold.
  for (int i = 1; i <= 3; ++i) ctest::addCustomer(t.dqm, i, {{"DQM18", "1000000000"}});
  // Record 2 is neither the first nor the last, so a sum that leaves the table where its walk
  // ended is noticed.
  t.dqm.table().goTo(2);
  const TListSum s = xSumWholeNumbers(t.dqm.table(), "DQM18");
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.total, 3000000000LL);
  EXPECT_EQ(t.dqm.table().recNo(), 2u);
}
