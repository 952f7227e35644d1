// The yearly planner's rules: slots, summary, monthly and yearly events.
#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xScheduleLines.h"
#include "text/xCodePage.h"
#include "yearplan/YearPlanner.h"

namespace {

// Slots beyond the given pairs get the empty time "  :  " and no text, the form in which the
// screen leaves an unused slot. There must be no more pairs than slots.
TPlannerSlots makeSlots(std::initializer_list<std::pair<const char*, const char*>> filled) {
  TPlannerSlots s;
  for (auto& x : s) x = {QStringLiteral("  :  "), QString()};
  size_t i = 0;
  for (const auto& [t, x] : filled) s[i++] = {QString::fromLatin1(t), QString::fromUtf8(x)};
  return s;
}

// Joins time and text with one blank, so an empty slot reads "  :   ": five characters of time and
// the blank. n must not exceed the number of slots.
QStringList shown(const TPlannerSlots& s, int n) {
  QStringList out;
  for (int i = 0; i < n; ++i) out << s[i].time + " " + s[i].text;
  return out;
}

TEST(PlannerSlots, SortByExchange) {
  TPlannerSlots a = makeSlots({{"14:00", "x"}, {"09:30", "y"}});
  xSortSlots(a);
  EXPECT_EQ(shown(a, 2), (QStringList{"09:30 y", "14:00 x"}));
  // The result is a zero-based index: 09:30 began in slot 1 and the sort moved it, with its text,
  // to slot 0.
  EXPECT_EQ(xSlotToFocus(a, "09:30"), 0) << "focus on text 1";

  // An empty time goes behind the filled ones, although a blank sorts before a digit as plain
  // text. The slot keeps its text: "cleared" moves from index 0 to 2.
  TPlannerSlots b = makeSlots({{"  :  ", "cleared"}, {"10:00", "b"}, {"11:00", "c"}});
  xSortSlots(b);
  EXPECT_EQ(shown(b, 4), (QStringList{"10:00 b", "11:00 c", "  :   cleared", "  :   "}));
  // Several slots have the empty time; the first of them, index 2, is the answer.
  EXPECT_EQ(xSlotToFocus(b, "  :  "), 2);

  // Equal times may change order. 09:00 c trades places with 10:00 a, which lands behind 10:00 b.
  // A stable sort would leave a before b and fail here, so it is not a drop-in replacement.
  TPlannerSlots c = makeSlots({{"10:00", "a"}, {"10:00", "b"}, {"09:00", "c"}});
  xSortSlots(c);
  EXPECT_EQ(shown(c, 3), (QStringList{"09:00 c", "10:00 b", "10:00 a"}));
  EXPECT_EQ(xSlotToFocus(c, "12:00"), -1);
}

TEST(PlannerSummary, CutAt46BytesBetweenCharacters) {
  // The line break turns into a comma in the summary. After 45 bytes the next two-byte syllable
  // would make 47, over the limit of 46, so it is left out whole instead of being split.
  const QString memo = "가나다라마바사아자차카타파하\r\n가나다라마바사아자차카";
  const QString s = xPlannerSummary(memo);
  EXPECT_LE(xCP949Length(s), 46);
  EXPECT_EQ(s, "가나다라마바사아자차카타파하,가나다라마바사아");  // 28 + 1 + 16 = 45 bytes
}

TEST(MonthlyEvents, Dates) {
  // Day 32 asks for the last day of each month, so all twelve months give a date: 31, 29 (2024 is
  // a leap year), 31, 30 and so on.
  const QStringList last2024 = xMonthlyEventDates(2024, 32);
  ASSERT_EQ(last2024.size(), 12);
  EXPECT_EQ(last2024.mid(0, 4), (QStringList{"2024.01.31", "2024.02.29", "2024.03.31", "2024.04.30"}));
  EXPECT_EQ(last2024.last(), "2024.12.31");
  // 2100 divides by 100 but not by 400, so it is no leap year and February ends on the 28th.
  EXPECT_EQ(xMonthlyEventDates(2100, 32)[1], "2100.02.28");
  const QStringList fifth = xMonthlyEventDates(2025, 5);
  ASSERT_EQ(fifth.size(), 12);
  for (int m = 0; m < 12; ++m) EXPECT_EQ(fifth[m], QString("2025.%1.05").arg(m + 1, 2, 10, QChar('0')));
  // A plain day number that a month lacks is skipped, not moved to the month's end: seven months
  // have a 31st, and February alone lacks a 30th.
  EXPECT_EQ(xMonthlyEventDates(2025, 31).size(), 7);
  EXPECT_EQ(xMonthlyEventDates(2025, 30).size(), 11);
}

QString memoOf(const QString& date) {
  xDataSet ds;
  OpenTimeTable(xServerPath(), ds, false, date.left(4).toInt());
  ds.setOrderByName("DATE");
  if (!ds.seek(date) || ds.table().eof()) return "<none>";
  return xFromCP949(QByteArray::fromStdString(ds.table().memo("MEMO1")));
}

TEST(MonthlyEvents, RegisteringTwiceLeavesOneLineAtTheEndAndTheUsersLinesAsTheyAre) {
  // Both user lines contain 회의 without being equal to it, so registering 회의 must match whole lines
  // or it would damage them.
  xWriteScheduleLine(xServerPath(), "2025.03.05", "거래처 회의 14시", true);
  xWriteScheduleLine(xServerPath(), "2025.03.05", "회의록", true);
  YearPlanner p;
  p.Year = 2025;
  EXPECT_EQ(p.RegisterMonthly(5, "회의"), 12);
  // This line comes after the registered one. The second run, whose blanks are trimmed off, takes
  // out the earlier 회의 and adds it at the end, so 점심 now stands before it.
  xWriteScheduleLine(xServerPath(), "2025.03.05", "점심", true);
  EXPECT_EQ(p.RegisterMonthly(5, " 회의 "), 12);
  EXPECT_EQ(memoOf("2025.03.05"), "거래처 회의 14시\r\n회의록\r\n점심\r\n회의");
  // A day that had no row got one, with the event as its sole line, and the second run did not
  // double it.
  EXPECT_EQ(memoOf("2025.07.05"), "회의");
  EXPECT_EQ(p.RegisterMonthly(5, "  "), 0) << "a blank content changes nothing";
  EXPECT_EQ(memoOf("2025.07.05"), "회의");
  EXPECT_EQ(p.RegisterMonthly(31, "말일"), 7);
  // April has no 31st, so nothing is written for it, neither under an impossible date nor on the
  // 30th.
  EXPECT_EQ(memoOf("2025.04.31"), "<none>");
  EXPECT_EQ(memoOf("2025.04.30"), "<none>");
}

TEST(YearlyEvents, DatesIn2025) {
  using D = std::vector<std::pair<QString, QString>>;
  // Each pair is the solar date in the year asked for, then its lunar date.
  EXPECT_EQ(xYearlyEventDates(2025, "05.05", "양"), (D{{"2025.05.05", "2025.04.08"}}));
  ASSERT_EQ(xYearlyEventDates(2025, "01.01", "음").size(), 1u);
  EXPECT_EQ(xYearlyEventDates(2025, "01.01", "음")[0].first, "2025.01.29");
  // Lunar 12.20 of 2024 falls on 19 January 2025, while lunar 12.20 of 2025 falls in 2026. The
  // search must therefore try the lunar year before the one asked for, and still give one date.
  const D dec = xYearlyEventDates(2025, "12.20", "음");
  ASSERT_EQ(dec.size(), 1u) << "lands once";
  EXPECT_EQ(dec[0], (std::pair<QString, QString>{"2025.01.19", "2024.12.20"}));
  EXPECT_EQ(xYearlyEventDates(2025, "01.01", "  "), xYearlyEventDates(2025, "01.01", "음")) << "모름 counts as lunar";
  // 29 February is left out of a year without it, not moved to a neighbouring day.
  EXPECT_TRUE(xYearlyEventDates(2025, "02.29", "양").empty());
  EXPECT_EQ(xYearlyEventDates(2024, "02.29", "양").size(), 1u);
  EXPECT_TRUE(xYearlyEventDates(2025, "13.40", "양").empty());
  EXPECT_TRUE(xYearlyEventDates(2025, "", "음").empty());
  EXPECT_TRUE(xYearlyEventDates(2300, "05.05", "음").empty()) << "outside the lunar calendar";
}

TEST(YearlyEvents, TextForms) {
  // The note is shown just when there is a remark: without one, 참고 is dropped and the content
  // stands without brackets. The parts are trimmed before they are joined.
  EXPECT_EQ(xEventText(" 내용 ", "", "참고"), "내용");
  EXPECT_EQ(xEventText("내용", "비고", " "), "(내용)비고");
  EXPECT_EQ(xEventText("내용", " 비고", "참고 "), "(내용/참고)비고");
}

// Only a row marked "N" is a one-time date; a blank mark (a row an older
// edition wrote) is yearly, as the customer's anniversaries read it.
TEST(YearlyEvents, RegisterWritesEveryRowNotMarkedOneTime) {
  xDataSet kvms;
  ASSERT_TRUE(xCreateTable(kvms, xServerPath() + "/KVMS.DBF", "KVMS"));
  OpenKVMS(xServerPath(), kvms, false);
  // written tells whether the row's content must turn up in the year table. The rows cover the
  // kinds of mark as well as a date that does not exist and a blank one.
  struct Row {
    const char* monthDay;
    const char* content;
    const char* yearly;
    bool written;
  };
  const Row rows[] = {
      {"05.05", "어린이날", "Y", true}, {"06.01", "생일", "N", false},  {"07.01", "빈표시", "", true},
      {"07.02", "공백표시", " ", true}, {"07.03", "소문자", "y", true}, {"13.40", "오류", "Y", false},
      {"", "빈날", "Y", false},
  };
  for (const Row& r : rows) {
    kvms.table().appendBlank();
    kvms.setFieldText("KVMS02M", r.monthDay);
    // Solar, so that the month and day in the row are also the month and day looked up below.
    kvms.setFieldText("KVMS03", QStringLiteral("양"));
    kvms.setFieldText("KVMS04", QString::fromUtf8(r.content));
    kvms.setFieldText("KVMS05", r.yearly);
    kvms.table().commit();
  }
  YearPlanner p;
  p.Year = 2025;
  // Four of the seven are written: 05.05, 07.01, 07.02 and 07.03. The "N" row, 13.40 and the blank
  // date drop out. A second run gives the same count, and the exact comparison below shows it
  // added no second line.
  EXPECT_EQ(p.RegisterYearly(kvms), 4);
  EXPECT_EQ(p.RegisterYearly(kvms), 4);
  for (const Row& r : rows) {
    // A row without a month and day has no date to look up.
    if (QString(r.monthDay).isEmpty()) continue;
    EXPECT_EQ(memoOf(QStringLiteral("2025.") + r.monthDay), r.written ? QString::fromUtf8(r.content) : "<none>")
        << "KVMS05 '" << r.yearly << "'";
  }
}

}  // namespace
