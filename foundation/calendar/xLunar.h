#pragma once
// The Korean lunisolar calendar: solar <-> lunar conversion, the lunar year
// rows, the labels of a lunar date and the day grid of the calendar dialog.
// Plain functions; nothing here creates a window (the dialog itself is in
// uKVCalendar.h).
//
// The calendar comes from ICU's Korean calendar (dangi), Asia/Seoul, each
// day taken at noon Korean time. One calendar object is kept per thread; it
// derives the row of a lunar year (month lengths, leap month, new year) the
// first time that year is asked for, and the conversions then count days
// over the rows, so a list that converts a birthday per row stays cheap.
//
// Dates are "YYYY.MM.DD" texts; "0000.00.00" is the answer for anything the
// conversion does not cover.

#include <QDate>
#include <QString>
#include <array>

// Solar years (by the year text of the date) the conversion covers, both
// directions.
inline constexpr int kLunarFirstYear = 1901;
inline constexpr int kLunarLastYear = 2100;
// The answer for a date outside the range or a text that is no date.
inline constexpr const char* kNoLunarDate = "0000.00.00";

// One lunar year.
struct TLunarYear {
  std::array<quint8, 12> MonthDays{};  // regular months 1..12, 29 or 30 days
  quint8 LeapMonth = 0;                // 0: none; else the regular month the leap month follows
  quint8 LeapDays = 0;                 // 29 or 30; 0 when there is none
  QDate NewYear;                       // solar date of lunar month 1, day 1
  QDate Jan1Lunar;                     // the lunar date of solar 1 January of this year, as a date with
                                       // the lunar year, month and day (month 11 or 12 of the year before)
  bool operator==(const TLunarYear&) const = default;
};

// The row of a lunar year from 1900 to 2100 (ICU's calendar, derived once per
// thread); an empty row (no NewYear) for other years.
TLunarYear xLunarYear(int lunarYear);

// Mode "N": the solar Date to its lunar date; Leap becomes true when the day
// lies in a leap month. Any other mode: the lunar Date of a regular month to
// its solar date; Leap is left as it is. A lunar day 30 of a 29-day month
// gives the day after the 29th.
// "0000.00.00" (Leap unchanged) when the year text lies outside 1901..2100,
// the text is not "YYYY.MM.DD" digits, the month is outside 1..12 or the day
// outside 1..31 (solar; a day past the month's end counts as its last day)
// or 1..30 (lunar).
QString xLunarConvert(const QString& date, bool& leap, const QString& mode);

// The Dangun-era year of a lunar year (lunar year + 2333).
int xDangunYear(int lunarYear);

// "계사(癸巳)년": the sexagenary name of the year of a lunar date text; ""
// for "0000.00.00" or a text that is no date.
QString SexagenaryName(const QString& lunar);
// The zodiac animal of the year of a lunar date text, as stored (some with
// two trailing blanks: "뱀  "); "" for "0000.00.00".
QString ZodiacAnimal(const QString& lunar);

// The lunar date line of the dialog: "4346년 03월 02일 (평달)" (Dangun year,
// "(윤달)" in a leap month); "" for "0000.00.00".
QString xLunarDayLabel(const QString& lunar, bool leap);
// The year line of the dialog: "계사(癸巳)년 / 뱀  "; "" for "0000.00.00".
QString xLunarYearLabel(const QString& lunar);

// ---- the month grid of the calendar dialog ---------------------------------

struct TCalendarCell {
  QDate date;
  QString caption;       // the day without leading zero
  bool enabled = false;  // the day lies in the spinner's month
  bool current = false;  // the dialog's current date (shown yellow)
};

struct TCalendarMonth {
  QDate first;                          // the first day of the shown month
  int weekday = 0;                      // of the first day: 1 = Sunday .. 7 = Saturday
  int offset = 0;                       // the weekday, but 8 when the month starts on a Sunday
  std::array<TCalendarCell, 42> cells;  // six rows of seven, row by row from the top left
};

// The grid of the month of `current`: cell i (0-based) holds first + i + 1 -
// offset, so a month starting on a Sunday begins in the second row.
TCalendarMonth ShowMonth(const QDate& current, int spinnerMonth);
