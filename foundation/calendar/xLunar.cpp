/*
 * Converts dates between the solar and the Korean lunar calendar and builds the lunar labels and
 * the month grid. ICU is asked only to derive one row per lunar year, on first use; the
 * conversions then count days from the row's new year in Julian day numbers. xLunarConvert checks
 * the text and the year before it picks a direction, and a failure gives the zero date, for which
 * the labels are empty. Each thread keeps its own ICU calendar and rows, so no locks are needed.
 * The grid uses QDate alone.
 */
#include "calendar/xLunar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

#include "text/xText.h"

namespace {

// Rows kept per thread: lunar years 1900 (the months before the first new
// year of the range) to 2100.
constexpr int kFirstRow = kLunarFirstYear - 1;
// 2100 - 1900 + 1 = 201 rows.
constexpr int kRowCount = kLunarLastYear - kFirstRow + 1;

// ICU's Korean calendar counts years from the Dangun era.
constexpr int kDangunOffset = 2333;
constexpr qint64 kUnixEpochJd = 2440588;  // Julian day of 1970-01-01
constexpr double kMsPerDay = 86400000.0;
constexpr double kKoreanNoonUtcMs = 3 * 3600000.0;  // 12:00 at UTC+9

// Month and day count from 1, unlike ICU's months, which count from 0.
struct LunarDay {
  int year = 0, month = 0, day = 0;
  bool leap = false;
};

// Derives rows on demand and keeps them. It has no locking and its ICU calendar is changed by each
// query, so an instance must stay within one thread.
class LunarCalendar {
 public:
  // The row of a lunar year of the kept range; nullptr outside it or when
  // ICU cannot give it.
  const TLunarYear* row(int lunarYear) {
    if (lunarYear < kFirstRow || lunarYear > kLunarLastYear) return nullptr;
    const int i = lunarYear - kFirstRow;
    // m_have records that derive was tried, not that it worked. A failed row stays in place with
    // an invalid NewYear and is not derived again.
    if (!m_have[i]) {
      m_rows[i] = derive(lunarYear);
      m_have[i] = true;
    }
    return m_rows[i].NewYear.isValid() ? &m_rows[i] : nullptr;
  }

 private:
  icu::Calendar* calendar() {
    if (!m_cal && !m_failed) {
      UErrorCode status = U_ZERO_ERROR;
      std::unique_ptr<icu::Calendar> c(icu::Calendar::createInstance(icu::TimeZone::createTimeZone("Asia/Seoul"),
                                                                     icu::Locale("ko_KR@calendar=dangi"), status));
      // The type check rejects a different calendar from ICU, whose months would otherwise be read
      // as lunar ones. m_failed keeps the creation from being repeated.
      if (U_SUCCESS(status) && c && std::string_view(c->getType()) == "dangi")
        m_cal = std::move(c);
      else
        m_failed = true;
    }
    return m_cal.get();
  }

  // The lunar date of a solar day (Julian day number), read at noon.
  bool lunarOf(qint64 jd, LunarDay& out) {
    icu::Calendar* c = calendar();
    if (!c) return false;
    UErrorCode status = U_ZERO_ERROR;
    // Day 2440588 gives 3 hours after the epoch, which is noon of 1970-01-01 at UTC+9.
    c->setTime(static_cast<double>(jd - kUnixEpochJd) * kMsPerDay + kKoreanNoonUtcMs, status);
    out.year = c->get(UCAL_EXTENDED_YEAR, status) - kDangunOffset;
    out.month = c->get(UCAL_MONTH, status) + 1;
    out.leap = c->get(UCAL_IS_LEAP_MONTH, status) != 0;
    out.day = c->get(UCAL_DATE, status);
    return U_SUCCESS(status);
  }

  // The solar day (Julian day number) of day 1 of a regular lunar month; 0 on failure.
  qint64 firstDayOf(int lunarYear, int month) {
    icu::Calendar* c = calendar();
    if (!c) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // Removes the fields left by earlier queries, the time of day included, so that getTime sees
    // only those set below.
    c->clear();
    c->set(UCAL_EXTENDED_YEAR, lunarYear + kDangunOffset);
    c->set(UCAL_MONTH, month - 1);
    c->set(UCAL_IS_LEAP_MONTH, 0);
    c->set(UCAL_DATE, 1);
    const double ms = c->getTime(status);
    if (U_FAILURE(status)) return 0;
    // Midnight at UTC+9 is 15:00 UTC of the day before; adding 9 hours puts it on a day boundary.
    // floor is needed because days before 1970 are negative and a cast alone would round them up.
    return static_cast<qint64>(std::floor((ms + 9 * 3600000.0) / kMsPerDay)) + kUnixEpochJd;
  }

  // Walks the months of the year from its new year: a month has 30 days when
  // its 30th day exists.
  TLunarYear derive(int lunarYear) {
    TLunarYear r;
    const qint64 newYear = firstDayOf(lunarYear, 1);
    if (newYear == 0) return r;
    qint64 pos = newYear;
    LunarDay at{lunarYear, 1, 1, false};
    // Twelve regular months and at most one leap month.
    for (int months = 0; months < 13; ++months) {
      LunarDay d30;
      if (!lunarOf(pos + 29, d30)) return TLunarYear{};
      // pos is day 1 of the month, so pos + 29 is its day 30 or already day 1 of the next month.
      // The leap flag is compared too, as a leap month has the number of the month before it.
      const bool has30 = d30.year == at.year && d30.month == at.month && d30.leap == at.leap && d30.day == 30;
      const quint8 len = has30 ? 30 : 29;
      if (at.leap) {
        r.LeapMonth = static_cast<quint8>(at.month);
        r.LeapDays = len;
      } else {
        r.MonthDays[static_cast<size_t>(at.month - 1)] = len;
      }
      pos += len;
      LunarDay next;
      // The next month must begin exactly where this one ended; otherwise the whole row is
      // dropped.
      if (!lunarOf(pos, next) || next.day != 1) return TLunarYear{};
      if (next.year != lunarYear) break;
      at = next;
    }
    // A length still 0 means that a regular month was never reached.
    for (quint8 len : r.MonthDays)
      if (len == 0) return TLunarYear{};
    LunarDay jan1;
    if (!lunarOf(QDate(lunarYear, 1, 1).toJulianDay(), jan1)) return TLunarYear{};
    r.NewYear = QDate::fromJulianDay(newYear);
    // A lunar date held in a QDate works here because 1 January falls in lunar month 11 or 12,
    // where day 30 is valid. The leap flag is not kept.
    r.Jan1Lunar = QDate(jan1.year, jan1.month, jan1.day);
    return r;
  }

  std::unique_ptr<icu::Calendar> m_cal;
  bool m_failed = false;
  std::array<TLunarYear, kRowCount> m_rows{};
  std::array<bool, kRowCount> m_have{};
};

LunarCalendar& lunarCalendar() {
  thread_local LunarCalendar c;
  return c;
}

// Gives -1 at the first character that is not 0 to 9. The caller must make sure that the positions
// exist; splitDate does so with its length check.
int digitsAt(const QString& s, int from, int count) {
  int v = 0;
  for (int i = from; i < from + count; ++i) {
    const char16_t c = s[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
  }
  return v;
}

// Year, month and day of a "YYYY.MM.DD" text; false when it is not one.
bool splitDate(const QString& s, int& y, int& m, int& d) {
  if (s.size() != 10) return false;
  y = digitsAt(s, 0, 4);
  m = digitsAt(s, 5, 2);
  d = digitsAt(s, 8, 2);
  return y >= 0 && m >= 0 && d >= 0;
}

QString dateText(int y, int m, int d) {
  const char16_t t[10] = {char16_t(u'0' + y / 1000 % 10),
                          char16_t(u'0' + y / 100 % 10),
                          char16_t(u'0' + y / 10 % 10),
                          char16_t(u'0' + y % 10),
                          u'.',
                          char16_t(u'0' + m / 10 % 10),
                          char16_t(u'0' + m % 10),
                          u'.',
                          char16_t(u'0' + d / 10 % 10),
                          char16_t(u'0' + d % 10)};
  // The array has no terminator, so the length is passed.
  return QString(reinterpret_cast<const QChar*>(t), 10);
}

QString solarToLunar(int y, int m, int d, bool& leap) {
  if (m < 1 || m > 12 || d < 1 || d > 31) return QString::fromLatin1(kNoLunarDate);
  // A day past the month's end is lowered to the last one: 2013.02.30 counts as 28 February.
  const qint64 jd = QDate(y, m, std::min(d, QDate(y, m, 1).daysInMonth())).toJulianDay();
  LunarCalendar& cal = lunarCalendar();
  int year = y;
  const TLunarYear* r = cal.row(year);
  // Before the new year the day belongs to the previous lunar year. 2013.01.01 is 344 days after
  // 2012.01.23; months 1 to 10 and the leap month take 325, leaving 19, so it is 2012.11.20.
  if (r && jd < r->NewYear.toJulianDay()) r = cal.row(--year);
  if (!r) return QString::fromLatin1(kNoLunarDate);
  qint64 off = jd - r->NewYear.toJulianDay();
  for (int month = 1; month <= 12; ++month) {
    const int len = r->MonthDays[static_cast<size_t>(month - 1)];
    if (off < len) {
      leap = false;
      return dateText(year, month, static_cast<int>(off) + 1);
    }
    off -= len;
    // A leap month follows the regular month of the same number. For 1984.11.23, 295 days less 265
    // for nine months and 30 for month 10 leaves 0, which is day 1 of the leap month.
    if (r->LeapMonth == month) {
      if (off < r->LeapDays) {
        leap = true;
        return dateText(year, month, static_cast<int>(off) + 1);
      }
      off -= r->LeapDays;
    }
  }
  return QString::fromLatin1(kNoLunarDate);  // past the year's end: rows disagree with each other
}

QString lunarToSolar(int y, int m, int d) {
  // Day 30 is accepted for any month; in a 29-day month it falls on the day after the 29th.
  if (m < 1 || m > 12 || d < 1 || d > 30) return QString::fromLatin1(kNoLunarDate);
  const TLunarYear* r = lunarCalendar().row(y);
  if (!r) return QString::fromLatin1(kNoLunarDate);
  qint64 x = r->NewYear.toJulianDay() + d - 1;
  for (int month = 1; month < m; ++month) x += r->MonthDays[static_cast<size_t>(month - 1)];
  // Strictly greater, because the leap month's own number means the regular month, which comes
  // first. 1984.11.01 adds the 29 leap days and 1984.10.01 does not.
  if (r->LeapMonth > 0 && m > r->LeapMonth) x += r->LeapDays;
  const QDate s = QDate::fromJulianDay(x);
  return dateText(s.year(), s.month(), s.day());
}

// The year of a lunar date text; 0 for "0000.00.00" or a text that is no date.
int lunarYearOf(const QString& lunar) {
  int y = 0, m = 0, d = 0;
  if (!splitDate(lunar, y, m, d)) return 0;
  return y;
}

// Year 4 has index 0 and 2013 has 2009 mod 60 = 29. The second modulo keeps years below 4 from
// giving a negative index: year 1 gives 57.
int cycleIndex(int lunarYear, int length) { return ((lunarYear - 4) % length + length) % length; }

}  // namespace

TLunarYear xLunarYear(int lunarYear) {
  const TLunarYear* r = lunarCalendar().row(lunarYear);
  return r ? *r : TLunarYear{};
}

QString xLunarConvert(const QString& date, bool& leap, const QString& mode) {
  int y = 0, m = 0, d = 0;
  // The year limits apply to the input in both directions. Lunar 1900 has a row for early 1901,
  // but is refused as input.
  if (!splitDate(date, y, m, d) || y < kLunarFirstYear || y > kLunarLastYear) return QString::fromLatin1(kNoLunarDate);
  // leap is written only by a successful "N". Any other mode converts lunar to solar and does not
  // look at leap.
  if (mode == QLatin1String("N")) return solarToLunar(y, m, d, leap);
  return lunarToSolar(y, m, d);
}

int xDangunYear(int lunarYear) { return lunarYear + kDangunOffset; }

namespace {

struct SexagenaryTables {
  std::array<QString, 60> korean;
  std::array<QString, 60> chinese;
  SexagenaryTables() {
    static const char16_t stemsKo[] = u"갑을병정무기경신임계";
    static const char16_t stemsZh[] = u"甲乙丙丁戊己庚辛壬癸";
    static const char16_t branchesKo[] = u"자축인묘진사오미신유술해";
    static const char16_t branchesZh[] = u"子丑寅卯辰巳午未申酉戌亥";
    // Stem and branch advance together and meet again after 60 steps, the least common multiple of
    // 10 and 12. Entry 29 joins stem 9 and branch 5: 癸巳.
    for (int k = 0; k < 60; ++k) {
      korean[k] = QString(QChar(stemsKo[k % 10])) + QChar(branchesKo[k % 12]);
      chinese[k] = QString(QChar(stemsZh[k % 10])) + QChar(branchesZh[k % 12]);
    }
  }
};

const SexagenaryTables& sexagenary() {
  // Built once at the first call and shared by all threads, which only read it.
  static const SexagenaryTables t;
  return t;
}

}  // namespace

QString SexagenaryName(const QString& lunar) {
  const int y = lunarYearOf(lunar);
  if (y <= 0) return {};
  const int k = cycleIndex(y, 60);
  return sexagenary().korean[k] + QLatin1Char('(') + sexagenary().chinese[k] + QStringLiteral(")년");
}

QString ZodiacAnimal(const QString& lunar) {
  // Some names end in two spaces, which are part of the returned text.
  static const char* const animals[12] = {"쥐  ", "소", "호랑이", "토끼", "용", "뱀  ",
                                          "말  ", "양", "원숭이", "닭  ", "개", "돼지"};
  const int y = lunarYearOf(lunar);
  if (y <= 0) return {};
  return QString::fromUtf8(animals[cycleIndex(y, 12)]);
}

QString xLunarDayLabel(const QString& lunar, bool leap) {
  const int y = lunarYearOf(lunar);
  if (y <= 0) return {};
  return xIntPadLeft(xDangunYear(y), 4, QLatin1Char('0')) + QStringLiteral("년 ") + lunar.mid(5, 2) +
         QStringLiteral("월 ") + lunar.mid(8, 2) + QStringLiteral("일 ") +
         (leap ? QStringLiteral("(윤달)") : QStringLiteral("(평달)"));
}

QString xLunarYearLabel(const QString& lunar) {
  if (lunarYearOf(lunar) <= 0) return {};
  return SexagenaryName(lunar) + QStringLiteral(" / ") + ZodiacAnimal(lunar);
}

TCalendarMonth ShowMonth(const QDate& current, int spinnerMonth) {
  TCalendarMonth m;
  m.first = QDate(current.year(), current.month(), 1);
  m.weekday = m.first.dayOfWeek() % 7 + 1;  // Qt counts Monday 1 .. Sunday 7
  // The offset is the cell, counted from 1, that holds the 1st. Sunday takes 8 instead of 1, so
  // the grid always begins with days of the previous month.
  m.offset = m.weekday == 1 ? 8 : m.weekday;
  // 42 cells are enough: with offset 8 a 31st sits in cell 38.
  for (int i = 1; i <= 42; ++i) {
    TCalendarCell& c = m.cells[static_cast<size_t>(i - 1)];
    c.date = m.first.addDays(i - m.offset);
    c.caption = QString::number(c.date.day());
    // Compares with the spinner's month, not with that of current, so the caller must keep the two
    // in step.
    c.enabled = c.date.month() == spinnerMonth;
    c.current = c.date == current;
  }
  return m;
}
