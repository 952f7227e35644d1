// The date scope of the report windows over a small history: which rows
// each clause keeps, and the titles of the four report windows.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "menu/uDQRep31.h"
#include "menu/uDQRep33.h"
#include "menu/uDQRep34.h"
#include "menu/xReportScope.h"

using namespace mtest;

namespace {

// This helper and the two after it fill only the text their kind uses and leave the others empty.
TRepScope day(const QString& d) { return {TRepScopeKind::Day, d, {}, {}, {}}; }
TRepScope month(const QString& m) { return {TRepScopeKind::Month, {}, m, {}, {}}; }
TRepScope reportScopePeriod(const QString& f, const QString& t) { return {TRepScopeKind::Period, {}, {}, f, t}; }

class ScopeTest : public ::testing::Test {
 protected:
  // The rows get the customer numbers 1 to 7 in this order; the tests rely on 3 being 2024.03.05
  // and 5 being 2024.03.31. The last row has no date, so a blank scope that matched blank dates
  // would be noticed.
  void SetUp() override {
    const char* dates[] = {"2024.02.29", "2024.03.01", "2024.03.05", "2024.03.05", "2024.03.31", "2024.04.01", ""};
    int i = 0;
    for (const char* d : dates) addSale(t.dqh, {QLatin1String(d), "12:00", ++i, "A001", "짜장", 1, 1000});
    t.dqh.setOrderByName("DQH01");
  }
  // Replaces the filter of the table and returns the dates of the rows it keeps, in date order and
  // with duplicates.
  QStringList dates(const std::string& filter) {
    xbase::setQuery(t.dqh.table(), filter);
    return kept(t.dqh, "DQH01");
  }
  Tables t;
};

// Both ends of a period are included. A reversed period, a blank mask or a period with one blank
// end keeps no row, not even the row without a date.
TEST_F(ScopeTest, DateClauseKeepsTheRowsOfItsScope) {
  struct Case {
    TRepScope scope;
    QStringList want;
  } cases[] = {
      {day("2024.03.05"), {"2024.03.05", "2024.03.05"}},
      {month("2024.03"), {"2024.03.01", "2024.03.05", "2024.03.05", "2024.03.31"}},
      {reportScopePeriod("2024.03.01", "2024.03.31"), {"2024.03.01", "2024.03.05", "2024.03.05", "2024.03.31"}},
      {reportScopePeriod("2024.03.05", "2024.04.01"), {"2024.03.05", "2024.03.05", "2024.03.31", "2024.04.01"}},
      {reportScopePeriod("2024.03.31", "2024.03.01"), {}},
      {day("    .  .  "), {}},
      {month("    .  "), {}},
      {reportScopePeriod("    .  .  ", "    .  .  "), {}},
      {reportScopePeriod("2024.03.01", "    .  .  "), {}},
  };
  for (const Case& c : cases) {
    // The clause is built with and without the parentheses option, and both forms must keep the
    // same rows.
    for (bool parens : {false, true}) {
      const std::string f = xRepDateClause(c.scope, "DQH01", parens);
      EXPECT_EQ(dates(f), c.want) << f;
    }
  }
}

// If its first quote closed the literal, the second text would turn the clause into a condition
// true for every row. An empty result shows that the text was only compared.
TEST_F(ScopeTest, TypedQuotesStayInsideTheLiteral) {
  // A quote in the typed text can neither break the filter nor widen it.
  for (const QString& text :
       {QStringLiteral("2024\".03"), QStringLiteral("\" .or. .t. .or. \""), QStringLiteral("'\"]")}) {
    EXPECT_EQ(dates(xRepDateClause(day(text), "DQH01")), QStringList()) << text.toStdString();
    EXPECT_EQ(dates(xRepDateClause(month(text), "DQH01")), QStringList()) << text.toStdString();
  }
}

// The customer name is trimmed, and an empty one becomes 전체고객. Scope All leaves the period out. A
// blank product code drops the code and its slash, but the two blanks before the scope remain.
TEST(ReportTitles, NameTheScopeAsTheReportsPrintIt) {
  EXPECT_EQ(xRegisterTitle("기간별 고객등록현황", month("2024.03")), "기간별 고객등록현황 ( 월별: 2024.03 )");
  EXPECT_EQ(xRegisterTitle("지역별 고객등록현황", day("2024.03.05")), "지역별 고객등록현황 ( 일별: 2024.03.05 )");
  EXPECT_EQ(xRep33Title(" 홍길동 ", reportScopePeriod("2024.03.01", "2024.03.31")),
            "고객별 판매현황 ( 홍길동, 기간별: 2024.03.01 ~ 2024.03.31 )");
  EXPECT_EQ(xRep33Title("", TRepScope{TRepScopeKind::All, {}, {}, {}, {}}), "고객별 판매현황 ( 전체고객 )");
  EXPECT_EQ(xRep33Title("", month("2024.03")), "고객별 판매현황 ( 전체고객, 월별: 2024.03 )");
  EXPECT_EQ(xRep34Title("A001", day("2024.03.05")), "제품별 판매통계 ( A001 /  일별: 2024.03.05 )");
  EXPECT_EQ(xRep34Title("    ", month("2024.03")), "제품별 판매통계 (  월별: 2024.03 )");
}

TEST_F(ScopeTest, CustomerAndProductConditions) {
  // Report 3: the customer's rows, every row without one; report 4: the
  // rows of the code as typed, a quote in the code selecting only rows
  // that hold it.
  addSale(t.dqh, {"2024.03.05", "12:00", 0, "A\"1", "따옴표", 1, 1000});
  const TRepScope all{TRepScopeKind::All, {}, {}, {}, {}};
  EXPECT_EQ(dates(xRep33Filter(all, no(3))), QStringList({"2024.03.05"}));
  // The seven rows of SetUp and the one added above make 8, so without a customer and with scope
  // All even the undated row is kept.
  EXPECT_EQ(dates(xRep33Filter(all, "")).size(), 8);
  EXPECT_EQ(dates(xRep33Filter(month("2024.03"), no(5))), QStringList({"2024.03.31"}));
  // Four rows of SetUp lie in March, and the added one makes five.
  EXPECT_EQ(dates(xRep33Filter(month("2024.03"), "")).size(), 5);
  xbase::setQuery(t.dqh.table(), xRep34Filter(day("2024.03.05"), "A\"1"));
  EXPECT_EQ(kept(t.dqh, "DQH05"), QStringList({"따옴표"}));
  xbase::setQuery(t.dqh.table(), xRep34Filter(day("2024.03.05"), "A001"));
  // The row with the quoted code has the same day but must not appear here.
  EXPECT_EQ(kept(t.dqh, "DQH04"), QStringList({"A001", "A001"}));
}

// Only the exact text "1" selects layout 1. The stored value is not read as a number, since "01"
// also gives 0.
TEST(ReportLayout, StoredLayoutOtherThanOneOpensLayoutZero) {
  for (const char* s : {"0", "", "_", "2", "X", "01"}) EXPECT_EQ(xRep33Layout(QLatin1String(s)), 0) << s;
  EXPECT_EQ(xRep33Layout("1"), 1);
}

TEST(RegisterFilter, MembersAndNonMembersMakeEverybody) {
  Tables t;
  const char* classes[] = {"0", "", "1", "3"};
  // Customers 1 and 2 are non-members, 3 and 4 members. Customer 5 is a member too but registered
  // in April, so the date part of the filter must drop it from every list.
  for (int i = 0; i < 4; ++i)
    addCustomer(t.dqm, i + 1, {{"DQM16", QLatin1String(classes[i])}, {"DQM01", "2024.03.05"}});
  addCustomer(t.dqm, 5, {{"DQM16", "1"}, {"DQM01", "2024.04.05"}});
  t.dqm.setOrderByName("KVM05");
  const TRepScope m = month("2024.03");
  // Each call puts a new filter on the same table, so the three results come from the same rows
  // and can be compared.
  auto numbers = [&](TRepMember member) {
    xbase::setQuery(t.dqm.table(), xRegisterFilter(m, member));
    return kept(t.dqm, "KVM05");
  };
  EXPECT_EQ(numbers(TRepMember::Member), QStringList({"3", "4"}));
  EXPECT_EQ(numbers(TRepMember::NonMember), QStringList({"1", "2"}));
  EXPECT_EQ(numbers(TRepMember::All), QStringList({"1", "2", "3", "4"}));
}

}  // namespace
