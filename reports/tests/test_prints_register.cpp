// Reports 1 and 2 printed through their windows' filters: the golden text of
// report 1, its Excel rows, and the groups, subtotals and page breaks of
// report 2.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "foundation/tests/test_print_support.h"
#include "menuprints/uDQPrt31.h"
#include "menuprints/uDQPrt32.h"
#include "menu/uDQRep31.h"

#include <QRegularExpression>

using namespace mtest;

namespace {

// Only the month text is filled in; the day and both ends of a period stay empty because a Month
// scope does not use them here. The customer registered on 2024.04.01 lies outside it.
TRepScope printsRegisterMarch() { return {TRepScopeKind::Month, {}, "2024.03", {}, {}}; }

// Four customers of March 2024 with classes "0", blank, "1" and "3", and
// one registered in April.
void registerFixture(Tables& t) {
  // The amounts are qint64 because the fourth customer has 3,000,000,000, more than a signed
  // 32-bit integer holds.
  struct C {
    const char *name, *cls, *date, *mobile, *tel, *place, *addr;
    int visits;
    qint64 amount, due;
  } cs[] = {
      {"김철수", "0", "2024.03.02", "010-1111-2222", "02-555-1234", "강남구 역삼동 12-3", "서울 강남구 역삼동", 3,
       45000, 0},
      {"이영희", "", "2024.03.05", "010-2222-3333", "", "서초구 반포동 1", "서울 서초구 반포동", 1, 12000, 5000},
      {"박민수", "1", "2024.03.15", "", "051-777-8888", "해운대구 우동 5", "부산 해운대구 우동", 12, 1234567, 0},
      {"최지우", "3", "2024.03.31", "010-4444-5555", "02-333-4444", "강남구 삼성동 9", "서울 강남구 삼성동", 250,
       3000000000LL, 1500000000LL},
      {"정다음", "1", "2024.04.01", "", "", "", "서울 중구 명동", 0, 0, 0},
  };
  // Customers get the numbers 1 to 5 in the order of the rows above. The tests expect these
  // numbers, so a row put in the middle would shift their lists.
  int n = 0;
  for (const C& c : cs)
    addCustomer(t.dqm, ++n,
                {{"KVM01", QString::fromUtf8(c.name)},
                 {"DQM16", QString::fromUtf8(c.cls)},
                 {"DQM01", QString::fromUtf8(c.date)},
                 {"KVM12", QString::fromUtf8(c.mobile)},
                 {"KVM34", QString::fromUtf8(c.tel)},
                 {"DQM07", QString::fromUtf8(c.place)},
                 {"KVM32", QString::fromUtf8(c.addr)},
                 {"DQM02", QString::number(c.visits)},
                 {"DQM03", QString::number(c.amount)},
                 {"DQM18", QString::number(c.due)}});
}

class RegisterPrints : public ::testing::Test {
 protected:
  void SetUp() override { registerFixture(t); }
  // Sets the order, then the filter, and only then goes to the top, so that a print starts on the
  // first row of that order that passes the filter. The scope is March in every call; only the
  // member choice and the order vary.
  void filter(const char* tag, TRepMember member) {
    t.dqm.setOrderByName(tag);
    xbase::setQuery(t.dqm.table(), xRegisterFilter(printsRegisterMarch(), member));
    t.dqm.table().goTop();
  }
  FixedClock clock{QDateTime(QDate(2024, 4, 2), QTime(9, 0))};
  printtest::NoPrinters printers;
  Tables t;
};

// The All choice in KVM05 order gives customers 1 to 4. The template has to be copied before
// Execute, as the print gives up without it.
TEST_F(RegisterPrints, Report1TextEqualsGoldenFile) {
  copyTemplate("dqprt#31.txt");
  filter("KVM05", TRepMember::All);
  TextRun run;
  TDQPrt31 prt;
  prt.Table = &t.dqm;
  prt.Execute(xRegisterTitle("기간별 고객등록현황", printsRegisterMarch()));
  expectGolden(run.lines(), "report31.txt");
}

// The member filter leaves customers 3 and 4, so three rows are expected: the captions and two
// customers. The rows start with the registration date, not with a sequence number.
TEST_F(RegisterPrints, Report1ExcelRowsCarryTheCaptionsWithoutSequence) {
  copyTemplate("dqprt#31.txt");
  filter("KVM05", TRepMember::Member);
  ExcelRun excel;
  TDQPrt31 prt;
  prt.Table = &t.dqm;
  prt.Execute("x");
  const QVector<TxSpoolRecord> rows = excel.rows();
  ASSERT_EQ(rows.size(), 3);
  // The spooled cells are in CP949 and are converted before they are compared with the literals of
  // this source. In the joined text each cell, the last one too, is followed by two bars.
  EXPECT_EQ(xFromCP949(rows[0].joined()),
            "등록일자||관리번호||고객명||휴대폰||전화번호||배달장소||횟수||누적금액||미수금액||회원||");
  const QString first = xFromCP949(rows[1].joined());
  EXPECT_TRUE(first.startsWith("2024.03.15||3||박민수||")) << first.toStdString();
  EXPECT_TRUE(first.endsWith("||( 1 )||")) << first.toStdString();
  // Customer 4 comes second; the accumulated amount must keep all ten digits and get its thousands
  // separators.
  EXPECT_TRUE(xFromCP949(rows[2].joined()).contains("3,000,000,000"));
}

// Class "0" and a blank class both count as non-members, so customers 1 and 2 fall there and 3 and
// 4 are members. The two lists together must give the list of All.
TEST_F(RegisterPrints, MembersNonMembersAndEverybody) {
  numberedTemplate("dqprt#31.txt", 11, ".KVM05");
  struct Case {
    TRepMember member;
    QStringList want;
  } cases[] = {
      {TRepMember::Member, {"3", "4"}}, {TRepMember::NonMember, {"1", "2"}}, {TRepMember::All, {"1", "2", "3", "4"}}};
  for (const Case& c : cases) {
    filter("KVM05", c.member);
    TextRun run;
    TDQPrt31 prt;
    prt.Table = &t.dqm;
    prt.Execute("x");
    QStringList numbers;
    for (const QString& l : run.lines())
      if (l.startsWith("08")) numbers << l.mid(3).trimmed();
    EXPECT_EQ(numbers, c.want);
  }
}

// The printed lines of a numbered template from line 7 on, blanks removed.
QStringList bodyOf(const QStringList& lines) {
  QStringList body;
  for (const QString& l : lines)
    if (l.left(2).toInt() >= 7) body << l.left(2) + ":" + QString(l.mid(3)).remove(' ');
  return body;
}

// In address order the customers run 박민수 (부산 해운대구), 최지우 and 김철수 (both 서울 강남구), then 이영희 (서울 서초구).
// This gives one change of province, one change of district inside a province, and the end of the
// list.
TEST_F(RegisterPrints, Report2GroupsByProvinceAndDistrict) {
  numberedTemplate("DQPRT#32.txt", 22, ".SIDO|.GUGUN|.SUM_GUGUN|.SUM_SIDO|.SUM_ALL|.KVM01");
  filter("KVM32", TRepMember::All);
  TextRun run;
  TDQPrt32 prt;
  prt.Table = &t.dqm;
  prt.Execute("x");
  const QStringList lines = run.lines();
  EXPECT_EQ(lineNumbers(lines), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 7, 7, 13, 14, 7, 8, 9, 16, 17, 18, 19}));
  // A tag the report has not filled stays in the output as its own text. Customer lines carry no
  // sums yet, so they show these three tags.
  const QString no = ".SUM_GUGUN|.SUM_SIDO|.SUM_ALL|";
  // A province or district is named only on the first customer of its group, so 김철수 has both blank
  // and 이영희 only the district. The closing lines show 1 for 서초구, (3) for 서울 and 4 for everybody.
  EXPECT_EQ(
      bodyOf(lines),
      QStringList({"07:부산|해운대구|" + no + "박민수", "08:||1|(1)|.SUM_ALL|.KVM01", "09:||1|(1)|.SUM_ALL|.KVM01",
                   "10:||1|(1)|.SUM_ALL|.KVM01", "07:서울|강남구|" + no + "최지우", "07:||" + no + "김철수",
                   "13:|강남구|2|.SUM_SIDO|.SUM_ALL|.KVM01", "14:|강남구|2|.SUM_SIDO|.SUM_ALL|.KVM01",
                   "07:|서초구|" + no + "이영희", "08:||1|(3)|4|.KVM01", "09:||1|(3)|4|.KVM01", "16:||1|(3)|4|.KVM01",
                   "17:||1|(3)|4|.KVM01", "18:||1|(3)|4|.KVM01", "19:||1|(3)|4|.KVM01"}));
  EXPECT_TRUE(lines.filter(QRegularExpression("^09 .*\\(     3 \\)")).size() == 1) << lines.join("\n").toStdString();
}

TEST_F(RegisterPrints, Report2SubtotalOpeningANewPageNamesItsGroups) {
  numberedTemplate("DQPRT#32.txt", 22, ".SIDO|.GUGUN|.SUM_GUGUN|.KVM01");
  shortPage("DQPRT#32", 17);  // the page is full after two customers
  // A second 강남구 non-member: 한강 and 김철수 fill the first page.
  addCustomer(t.dqm, 9, {{"KVM01", "한강"}, {"DQM16", "0"}, {"DQM01", "2024.03.09"}, {"KVM32", "서울 강남구 논현동"}});
  filter("KVM32", TRepMember::NonMember);
  TextRun run;
  TDQPrt32 prt;
  prt.Table = &t.dqm;
  prt.Execute("x");
  const QStringList lines = run.lines();
  EXPECT_EQ(lineNumbers(lines),
            QList<int>({1, 2, 3, 4, 5, 6, 7, 7, 18, 19, 1, 2, 3, 4, 5, 6, 13, 14, 7, 8, 9, 16, 17, 18, 19}));
  // In the middle of a page the province of this line is blank. At the top of a page it is
  // printed, since no customer line above it names the group.
  EXPECT_TRUE(bodyOf(lines).contains("14:서울|강남구|2|.KVM01")) << lines.join("\n").toStdString();
}

TEST_F(RegisterPrints, EmptySelectionPrintsHeaderAndZeroTotals) {
  numberedTemplate("DQPRT#32.txt", 22, ".SUM_ALL");
  t.dqm.setOrderByName("KVM32");
  xbase::setQuery(t.dqm.table(), xRegisterFilter({TRepScopeKind::Day, "    .  .  ", {}, {}, {}}, TRepMember::All));
  t.dqm.table().goTop();
  TextRun run;
  TDQPrt32 prt;
  prt.Table = &t.dqm;
  prt.Execute("x");
  const QStringList lines = run.lines();
  EXPECT_EQ(lineNumbers(lines), QList<int>({1, 2, 3, 4, 5, 6, 8, 9, 16, 17, 18, 19}));
  EXPECT_TRUE(bodyOf(lines).contains("17:0")) << lines.join("\n").toStdString();
}

// No template is copied here, so Execute must stop with one message before it creates an output
// file or asks for the page set-up.
TEST_F(RegisterPrints, MissingTemplatePrintsNothing) {
  filter("KVM05", TRepMember::All);
  TextRun run;
  TDQPrt31 prt;
  prt.Table = &t.dqm;
  prt.Execute("x");
  ASSERT_EQ(run.messages.texts.size(), 1);
  EXPECT_TRUE(run.messages.texts[0].startsWith("출력양식이 존재하지않습니다: "));
  EXPECT_FALSE(QFileInfo::exists(run.path));
  EXPECT_EQ(xPageSetupChoicesLeft(), 1);  // the page set-up never came
  // The unused choice lives outside the objects of this test, so it is cleared here and cannot be
  // taken by a later one.
  xClearPageSetupChoices();
}

// The expected values match trimming the address, then taking the text before the first blank and
// the text between the first and second blank. A word that no blank follows is not taken: "서울 강남구"
// has no district and "서울" no province. Two blanks in a row give an empty district.
TEST(RegionOfAddress, FirstTwoWords) {
  struct Case {
    const char *address, *province, *district;
  } cases[] = {{"서울 강남구 역삼동 1", "서울", "강남구"},
               {"  서울 강남구 ", "서울", ""},
               {"서울 강남구", "서울", ""},
               {"서울", "", ""},
               {"", "", ""},
               {"부산  해운대구 우동", "부산", ""}};
  for (const Case& c : cases) {
    const TRegion r = xRegionOf(QString::fromUtf8(c.address));
    EXPECT_EQ(r.province, QString::fromUtf8(c.province)) << c.address;
    EXPECT_EQ(r.district, QString::fromUtf8(c.district)) << c.address;
  }
}

// The same split as in the member filter: "0" and blank mean no member and leave the column empty.
// The shown text begins with a blank.
TEST(MemberColumn, OnlyAClassAboveZeroShows) {
  EXPECT_EQ(xMemberText("1"), " ( 1 )");
  EXPECT_EQ(xMemberText("3"), " ( 3 )");
  for (const char* s : {"0", "", " "}) EXPECT_EQ(xMemberText(QLatin1String(s)), "") << s;
}

}  // namespace
