// Solar <-> lunar conversion, the lunar year rows and the labels of a lunar date.
#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QDate>
#include <QString>
#include <map>
#include <memory>
#include <thread>

#include "calendar/uKVCalendar.h"
#include "calendar/xLunar.h"

namespace {

// The mode is a C string here so the case tables can hold it. leap passes by reference, which lets
// a test see both a rewritten flag and one left alone.
QString convert(const QString& date, bool& leap, const char* mode) {
  return xLunarConvert(date, leap, QString::fromLatin1(mode));
}

QString text(const QDate& d) { return d.toString(QStringLiteral("yyyy.MM.dd")); }

}  // namespace

// Rows with "N" that start at true and expect false prove that the conversion writes the flag;
// failing rows that start at true prove that it is left alone.
TEST(LunarConvert, KnownDates) {
  struct Case {
    const char* date;
    const char* mode;
    bool leapBefore;
    const char* want;
    bool leapAfter;
  };
  // Traced for 2013.04.11: it lies 60 days after the new year of 2013.02.10; less 30 and 29 for
  // months 1 and 2 that leaves 1, so it is day 2 of month 3.
  const Case cases[] = {
      {"2013.04.11", "N", true, "2013.03.02", false},
      {"2013.03.02", "R", false, "2013.04.11", false},
      {"2013.02.10", "N", true, "2013.01.01", false},
      {"2013.01.01", "N", true, "2012.11.20", false},
      {"1984.11.23", "N", false, "1984.10.01", true},   // first day of the leap 10th month
      {"1984.10.01", "R", false, "1984.10.24", false},  // back: the regular 10th month
      {"1984.10.01", "R", true, "1984.10.24", true},    // "R" leaves Leap as it is
      {"2016.12.31", "N", true, "2016.12.03", false},
      {"1900.12.31", "N", true, "0000.00.00", true},  // outside: Leap unchanged
      {"1900.12.31", "N", false, "0000.00.00", false},
      {"1900.12.31", "R", true, "0000.00.00", true},
      // the range now runs to 2100
      {"2017.01.01", "N", false, "2016.12.04", false},
      {"2025.03.31", "N", true, "2025.03.03", false},
      {"2025.07.25", "N", false, "2025.06.01", true},  // leap 6th month of 2025
      {"2100.12.31", "N", false, "2100.12.01", false},
      {"2101.01.01", "N", true, "0000.00.00", true},
      {"2101.01.01", "R", true, "0000.00.00", true},
      {"2100.12.01", "R", false, "2100.12.31", false},
      // solar 1901 before the first lunar new year of the range
      {"1901.01.01", "N", true, "1900.11.11", false},
      {"1901.02.19", "N", true, "1901.01.01", false},
      // a lunar day 30 of a 29-day month is the day after the 29th
      {"2013.02.30", "R", false, "2013.04.10", false},
      {"2013.03.01", "R", false, "2013.04.10", false},
      {"2013.01.30", "R", false, "2013.03.11", false},  // a 30-day month
      // a solar day past the month's end counts as its last day
      {"2013.02.30", "N", true, "2013.01.19", false},
      // bad input: Leap unchanged
      {"2013.13.01", "R", true, "0000.00.00", true},
      {"2013.00.01", "N", true, "0000.00.00", true},
      {"2013.03.31", "R", true, "0000.00.00", true},
      {"2013.03.00", "R", true, "0000.00.00", true},
      {"2013.04.32", "N", true, "0000.00.00", true},
      {"2013.4.11", "N", true, "0000.00.00", true},
      {"    .  .  ", "N", true, "0000.00.00", true},
      {"", "R", true, "0000.00.00", true},
      {"abcd.ef.gh", "N", true, "0000.00.00", true},
      {"2013.04.1x", "N", true, "0000.00.00", true},
  };
  for (const Case& c : cases) {
    bool leap = c.leapBefore;
    EXPECT_EQ(convert(QString::fromLatin1(c.date), leap, c.mode), c.want) << c.date << " " << c.mode;
    EXPECT_EQ(leap, c.leapAfter) << c.date << " " << c.mode;
  }
}

// SolarLunarTable is static, so no dialog is created here. A leap-month day is used because it
// shows the flag coming back through the wrapper as well as the text.
TEST(LunarConvert, FormMethodGivesTheSameWithoutAWindow) {
  bool leap = false;
  EXPECT_EQ(TFormKVCalendar::SolarLunarTable("1984.11.23", leap, "N"), "1984.10.01");
  EXPECT_TRUE(leap);
}

// MonthDays holds the regular months only and a leap month stands apart in LeapMonth and LeapDays,
// so the length of a year is the sum of both: 2012 has 354 + 30 = 384 days.
TEST(LunarYear, RowsOfKnownYears) {
  struct Row {
    int year;
    std::array<quint8, 12> months;
    int leapMonth, leapDays;
    const char* newYear;
    // The lunar date of 1 January of this solar year. It lies before the new year, so it carries
    // the previous lunar year.
    const char* jan1;
  };
  const Row rows[] = {
      {1902, {30, 29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30}, 0, 0, "1902.02.08", "1901.11.22"},
      {1906, {29, 30, 30, 29, 29, 30, 29, 30, 29, 30, 29, 30}, 4, 30, "1906.01.25", "1905.12.07"},
      {1984, {30, 29, 30, 30, 29, 29, 30, 29, 29, 30, 30, 30}, 10, 29, "1984.02.02", "1983.11.29"},
      {2012, {30, 29, 30, 30, 29, 30, 29, 29, 30, 29, 30, 29}, 3, 30, "2012.01.23", "2011.12.08"},
      {2013, {30, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29, 30}, 0, 0, "2013.02.10", "2012.11.20"},
      {2014, {29, 30, 29, 30, 29, 30, 29, 30, 30, 30, 29, 30}, 9, 29, "2014.01.31", "2013.12.01"},
  };
  for (const Row& r : rows) {
    const TLunarYear y = xLunarYear(r.year);
    EXPECT_EQ(y.MonthDays, r.months) << r.year;
    EXPECT_EQ(y.LeapMonth, r.leapMonth) << r.year;
    EXPECT_EQ(y.LeapDays, r.leapDays) << r.year;
    EXPECT_EQ(text(y.NewYear), r.newYear) << r.year;
    EXPECT_EQ(text(y.Jan1Lunar), r.jan1) << r.year;
  }
  // Rows exist for 1900 to 2100, so these are the nearest years without one. They answer a default
  // row, recognised by its invalid NewYear.
  EXPECT_FALSE(xLunarYear(1899).NewYear.isValid());
  EXPECT_FALSE(xLunarYear(2101).NewYear.isValid());
}

TEST(LunarYear, LeapMonthsOf1901To2016) {
  const std::map<int, int> expected = {{1903, 5}, {1906, 4}, {1909, 2},  {1911, 6}, {1914, 5}, {1917, 2}, {1919, 7},
                                       {1922, 5}, {1925, 4}, {1928, 2},  {1930, 6}, {1933, 5}, {1936, 3}, {1938, 7},
                                       {1941, 6}, {1944, 4}, {1947, 2},  {1949, 7}, {1952, 5}, {1955, 3}, {1957, 8},
                                       {1960, 6}, {1963, 4}, {1966, 3},  {1968, 7}, {1971, 5}, {1974, 4}, {1976, 8},
                                       {1979, 6}, {1982, 4}, {1984, 10}, {1987, 6}, {1990, 5}, {1993, 3}, {1995, 8},
                                       {1998, 5}, {2001, 4}, {2004, 2},  {2006, 7}, {2009, 5}, {2012, 3}, {2014, 9}};
  // A std::map drops a repeated key silently, so the count catches a year entered twice in the
  // table above.
  ASSERT_EQ(expected.size(), 42u);
  std::map<int, int> found;
  // Only years with a leap month are stored, so comparing the maps also fails on a leap month
  // found in a year that should have none.
  for (int y = 1901; y <= 2016; ++y)
    if (const int m = xLunarYear(y).LeapMonth) found[y] = m;
  EXPECT_EQ(found, expected);
}

// The rows agree with one another: the next new year follows the months of
// the year, and Jan1Lunar is what walking the previous year gives.
TEST(LunarYear, RowsAgreeWithEachOther) {
  // Stops at 2099 because each step also needs the row of the following year, and 2101 has none.
  for (int y = 1901; y < 2100; ++y) {
    const TLunarYear r = xLunarYear(y), next = xLunarYear(y + 1);
    ASSERT_TRUE(r.NewYear.isValid()) << y;
    int days = r.LeapDays;
    for (quint8 len : r.MonthDays) {
      ASSERT_TRUE(len == 29 || len == 30) << y;
      days += len;
    }
    ASSERT_TRUE(r.LeapMonth == 0 ? r.LeapDays == 0 : (r.LeapDays == 29 || r.LeapDays == 30)) << y;
    // For 2013 the months add up to 355 with no leap month, and 2013.02.10 plus 355 days is
    // 2014.01.31, the next new year.
    ASSERT_EQ(r.NewYear.addDays(days), next.NewYear) << y;
    bool leap = false;
    // Two ways to one value: Jan1Lunar was read from ICU when the row was derived, while the
    // conversion counts days from the new year of row y.
    ASSERT_EQ(xLunarConvert(QString::number(y + 1) + ".01.01", leap, "N"), text(next.Jan1Lunar)) << y;
    // Month 11 or 12 also keeps Jan1Lunar a valid QDate, since November and December both have a
    // day 30.
    ASSERT_TRUE(next.Jan1Lunar.year() == y && next.Jan1Lunar.month() >= 11) << y;
  }
}

// Every solar day outside a leap month comes back to itself; a leap-month
// day goes back to the same day of the regular month, one month length
// earlier.
TEST(LunarConvert, EveryDayOfTheRangeComesBack) {
  int leapDays = 0;
  // 1901.02.19 is lunar 1901.01.01. The 49 days of 1901 before it convert to lunar 1900, which "R"
  // refuses, so they cannot make the trip back.
  for (QDate d(1901, 2, 19); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
    const QString solar = text(d);
    bool leap = false;
    const QString lunar = xLunarConvert(solar, leap, "N");
    ASSERT_NE(lunar, "0000.00.00") << solar.toStdString();
    const QString back = xLunarConvert(lunar, leap, "R");
    // The lunar text carries no leap mark, so "R" lands in the regular month. The gap is that
    // month's length: 1984.11.23 becomes 1984.10.01 and returns as 1984.10.24, 30 days earlier.
    if (leap) {
      ++leapDays;
      ASSERT_LT(QDate::fromString(back, "yyyy.MM.dd").daysTo(d), 31) << solar.toStdString();
      ASSERT_GE(QDate::fromString(back, "yyyy.MM.dd").daysTo(d), 29) << solar.toStdString();
    } else {
      ASSERT_EQ(back, solar) << lunar.toStdString();
    }
  }
  // Shows that the leap branch was really taken: a leap month has at least 29 days, so 70 of them
  // already give 2030.
  EXPECT_GT(leapDays, 70 * 29);  // about 74 leap months in 200 years
}

// The rows a second thread derives with its own calendar are the same.
TEST(LunarYear, AnotherThreadDerivesTheSameRows) {
  std::vector<TLunarYear> other;
  // Rows are kept per thread, so this thread builds its own ICU calendar. The join must come
  // before the vector is read, as nothing else orders the two threads.
  std::thread t([&] {
    for (int y = 2040; y <= 2060; ++y) other.push_back(xLunarYear(y));
  });
  t.join();
  for (int y = 2040; y <= 2060; ++y) EXPECT_EQ(other[static_cast<size_t>(y - 2040)], xLunarYear(y)) << y;
}

TEST(LunarLabels, DayAndYearOf20130411) {
  // Starts at true, so the (평달) label can only come from a conversion that cleared the flag.
  bool leap = true;
  const QString lunar = xLunarConvert("2013.04.11", leap, "N");
  EXPECT_EQ(xLunarDayLabel(lunar, leap), "4346년 03월 02일 (평달)");
  // 2013 - 4 = 2009; 2009 mod 60 = 29 gives stem 9 and branch 5, and 2009 mod 12 = 5 gives the
  // animal.
  EXPECT_EQ(xLunarYearLabel(lunar), "계사(癸巳)년 / 뱀  ");
  EXPECT_EQ(xDangunYear(2013), 4346);
}

TEST(LunarLabels, LeapMonthAndOutsideTheRange) {
  bool leap = false;
  const QString lunar = xLunarConvert("1984.11.23", leap, "N");
  EXPECT_EQ(xLunarDayLabel(lunar, leap), "4317년 10월 01일 (윤달)");
  EXPECT_EQ(xLunarYearLabel(lunar), "갑자(甲子)년 / 쥐  ");
  // The failure text of a conversion has year 0, for which the label functions answer an empty
  // string, so a caller can pass a failed result straight on.
  EXPECT_EQ(xLunarDayLabel("0000.00.00", false), "");
  EXPECT_EQ(xLunarYearLabel("0000.00.00"), "");
  EXPECT_EQ(SexagenaryName("0000.00.00"), "");
  EXPECT_EQ(ZodiacAnimal("0000.00.00"), "");
}

TEST(LunarLabels, SexagenaryCycleAndAnimals) {
  // 1984 starts the cycle (entry 0); entry k joins stem k mod 10 with branch k mod 12.
  struct Case {
    int year;
    const char* name;
    const char* animal;
  };
  // 2043 is the last entry of the cycle (2039 mod 60 = 59) and 1924 lies one full cycle before
  // 1984. The spaces behind some animals belong to the expected text.
  const Case cases[] = {
      {1984, "갑자(甲子)년", "쥐  "}, {1985, "을축(乙丑)년", "소"},     {1986, "병인(丙寅)년", "호랑이"},
      {1987, "정묘(丁卯)년", "토끼"}, {1988, "무진(戊辰)년", "용"},     {1989, "기사(己巳)년", "뱀  "},
      {1990, "경오(庚午)년", "말  "}, {1991, "신미(辛未)년", "양"},     {1992, "임신(壬申)년", "원숭이"},
      {1993, "계유(癸酉)년", "닭  "}, {1994, "갑술(甲戌)년", "개"},     {1995, "을해(乙亥)년", "돼지"},
      {1996, "병자(丙子)년", "쥐  "}, {2043, "계해(癸亥)년", "돼지"},   {1924, "갑자(甲子)년", "쥐  "},
      {1900, "경자(庚子)년", "쥐  "}, {2100, "경신(庚申)년", "원숭이"},
  };
  for (const Case& c : cases) {
    // The labels read the year alone, so month and day are arbitrary. No range applies either:
    // 1900 has a name although xLunarConvert refuses that year.
    const QString lunar = QString::number(c.year) + ".05.05";
    EXPECT_EQ(SexagenaryName(lunar), QString::fromUtf8(c.name)) << c.year;
    EXPECT_EQ(ZodiacAnimal(lunar), QString::fromUtf8(c.animal)) << c.year;
  }
}

TEST(CalendarGrid, MonthStartingOnASundayBeginsInTheSecondRow) {
  const TCalendarMonth m = ShowMonth(QDate(2024, 9, 10), 9);  // 2024.09.01 is a Sunday
  // Qt's Sunday 7 becomes 7 mod 7 + 1 = 1, and the offset is raised from 1 to 8. Index n then
  // shows the first of the month plus n - 7 days, so the first row holds 25 to 31 August.
  EXPECT_EQ(m.weekday, 1);
  EXPECT_EQ(m.offset, 8);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(m.cells[i].date, QDate(2024, 8, 25 + i));
    EXPECT_FALSE(m.cells[i].enabled);
  }
  EXPECT_EQ(m.cells[7].date, QDate(2024, 9, 1));
  EXPECT_EQ(m.cells[7].caption, "1");
  EXPECT_TRUE(m.cells[7].enabled);
  EXPECT_TRUE(m.cells[16].current);  // 10 September
  EXPECT_EQ(m.cells[16].caption, "10");
  EXPECT_EQ(m.cells[36].date, QDate(2024, 9, 30));
  EXPECT_FALSE(m.cells[37].enabled);
  EXPECT_EQ(m.cells[41].date, QDate(2024, 10, 5));
  int current = 0;
  for (const TCalendarCell& c : m.cells) current += c.current;
  EXPECT_EQ(current, 1);
}

TEST(CalendarGrid, OtherMonthsStartInTheFirstRow) {
  // The latest start that needs no extra row: with offset 7 the 1st sits at index 6, the end of
  // the first row, and the 31st at 6 + 30 = 36.
  const TCalendarMonth m = ShowMonth(QDate(2025, 3, 31), 3);  // 2025.03.01 is a Saturday
  EXPECT_EQ(m.weekday, 7);
  EXPECT_EQ(m.offset, 7);
  EXPECT_EQ(m.cells[6].date, QDate(2025, 3, 1));
  EXPECT_EQ(m.cells[0].date, QDate(2025, 2, 23));
  EXPECT_FALSE(m.cells[0].enabled);
  EXPECT_TRUE(m.cells[36].current);
  EXPECT_EQ(m.cells[41].date, QDate(2025, 4, 5));
  const TCalendarMonth june = ShowMonth(QDate(2025, 6, 1), 6);  // a Sunday again
  EXPECT_EQ(june.cells[7].date, QDate(2025, 6, 1));
  EXPECT_TRUE(june.cells[7].current);
}

// The day arithmetic over the rows gives what ICU's Korean calendar itself
// says, day by day (every third day, and every day of two leap years).
TEST(LunarConvert, AgreesWithIcuDayByDay) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(icu::TimeZone::createTimeZone("Asia/Seoul"),
                                                                   icu::Locale("ko_KR@calendar=dangi"), status));
  ASSERT_TRUE(U_SUCCESS(status));
  // An ASSERT inside the lambda leaves only the lambda, so a wrong day is reported and the loops
  // go on with the next one.
  auto check = [&](const QDate& d) {
    // Three hours after midnight UTC is noon at UTC+9. Noon leaves hours on both sides, so a small
    // change in the zone's offset cannot move the day.
    cal->setTime((static_cast<double>(d.toJulianDay() - 2440588) * 24 + 3) * 3600000.0, status);
    const QString want = QStringLiteral("%1.%2.%3")
                             .arg(cal->get(UCAL_EXTENDED_YEAR, status) - 2333, 4, 10, QLatin1Char('0'))
                             .arg(cal->get(UCAL_MONTH, status) + 1, 2, 10, QLatin1Char('0'))
                             .arg(cal->get(UCAL_DATE, status), 2, 10, QLatin1Char('0'));
    const bool wantLeap = cal->get(UCAL_IS_LEAP_MONTH, status) != 0;
    // Starts at the opposite value, so a conversion that does not write the flag fails.
    bool leap = !wantLeap;
    ASSERT_EQ(xLunarConvert(text(d), leap, "N"), want) << text(d).toStdString();
    ASSERT_EQ(leap, wantLeap) << text(d).toStdString();
  };
  // Steps of three days cannot jump over a month, the shortest of which has 29 days.
  for (QDate d(1901, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(3)) check(d);
  for (QDate d(1984, 1, 1); d <= QDate(1985, 3, 1); d = d.addDays(1)) check(d);
  for (QDate d(2025, 1, 1); d <= QDate(2026, 2, 28); d = d.addDays(1)) check(d);
  // ICU calls do nothing once status holds an error, so one check at the end covers the loops.
  EXPECT_TRUE(U_SUCCESS(status));
}
