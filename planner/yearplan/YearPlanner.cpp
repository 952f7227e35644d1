/*
 * Works out the dates and texts of planner events and reads and writes a day's row in the year
 * table. The free functions compute dates, texts and slot order without touching a table;
 * RegisterMonthly and RegisterYearly feed their results to AddEventLine, which writes under
 * m_root. Year must be set before either of them is called. The static methods work on the current
 * row of a table the caller has opened, and the three day writes share writeDay, which decides
 * whether the row may be written.
 */
#include "yearplan/YearPlanner.h"

#include <QDate>
#include <QRegularExpression>
#include <functional>

#include "calendar/xLunar.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xScheduleLines.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

// xYearlyEventDates takes this text as the sign that a lunar date could not be converted.
const QString kNoDate = QStringLiteral("0000.00.00");

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy.MM.dd")); }

// "MM.DD" of a real month and day (February 29 allowed).
bool realMonthDay(const QString& md, int& month, int& day) {
  static const QRegularExpression re(QStringLiteral("^(\\d\\d)\\.(\\d\\d)$"));
  const auto m = re.match(md.trimmed());
  if (!m.hasMatch()) return false;
  month = m.captured(1).toInt();
  day = m.captured(2).toInt();
  // 2000 is a leap year, so "02.29" passes here, while "04.31" fails because April has 30 days.
  return QDate(2000, month, 1).isValid() && day >= 1 && day <= QDate(2000, month, 1).daysInMonth();
}

}  // namespace

bool xSlotEmpty(const QString& time) {
  QString t = time;
  return t.remove(QLatin1Char(':')).trimmed().isEmpty();
}

void xSortSlots(TPlannerSlots& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i)
    for (size_t j = i + 1; j < s.size(); ++j) {
      const bool ei = xSlotEmpty(s[i].time), ej = xSlotEmpty(s[j].time);
      // Whole slots are swapped, so a text stays with its time: empty, "10:00", "09:00" ends as
      // "09:00", "10:00", empty. Times compare as text, so they need two-digit hours: "9:00" would
      // sort after "10:00".
      if ((ei && !ej) || (!ei && !ej && s[i].time > s[j].time)) std::swap(s[i], s[j]);
    }
}

int xSlotToFocus(const TPlannerSlots& s, const QString& time) {
  for (size_t i = 0; i < s.size(); ++i)
    if (xSlotEmpty(time) ? xSlotEmpty(s[i].time) : s[i].time == time) return static_cast<int>(i);
  return -1;
}

QString xPlannerSummary(const QString& memo) { return xCP949Left(xMemoText(memo, 0), 46); }

QStringList xMonthlyEventDates(int year, int day) {
  QStringList out;
  for (int month = 1; month <= 12; ++month) {
    const QDate first(year, month, 1);
    // For 2025, day 32 gives twelve dates, with 2025.02.28 for February; day 31 gives only the
    // seven months that have one. A day below 1 gives none.
    if (day >= 32)
      out << dateText(QDate(year, month, first.daysInMonth()));
    else if (day >= 1 && day <= first.daysInMonth())
      out << dateText(QDate(year, month, day));
  }
  return out;
}

QString xEventText(const QString& content, const QString& remark, const QString& note) {
  // A blank remark drops the note as well. Content "A", note "N" and remark "R" give "(A/N)R".
  if (xIsBlank(remark)) return content.trimmed();
  if (xIsBlank(note)) return QStringLiteral("(") + content.trimmed() + QStringLiteral(")") + remark.trimmed();
  return QStringLiteral("(") + content.trimmed() + QStringLiteral("/") + note.trimmed() + QStringLiteral(")") +
         remark.trimmed();
}

std::vector<std::pair<QString, QString>> xYearlyEventDates(int year, const QString& monthDay, const QString& mark) {
  std::vector<std::pair<QString, QString>> out;
  int month = 0, day = 0;
  if (!realMonthDay(monthDay, month, day)) return out;
  bool leap = false;
  const QString md = monthDay.trimmed();
  if (mark.trimmed() == QStringLiteral("양")) {
    const QDate d(year, month, day);
    // "02.29" passes realMonthDay but has no solar date in a common year, so the list stays empty.
    if (!d.isValid()) return out;
    const QString lunar = xLunarConvert(dateText(d), leap, QStringLiteral("N"));
    out.emplace_back(dateText(d), lunar);
    return out;
  }
  auto add = [&](int lunarYear) {
    const QString lunar = QString::number(lunarYear) + QStringLiteral(".") + md;
    const QString solar = xLunarConvert(lunar, leap, QStringLiteral("R"));
    // A lunar date may fall in the next solar year, so the result is kept only when it lies in the
    // year asked for.
    if (solar == kNoDate || solar.left(4).toInt() != year) return;
    for (const auto& [s, l] : out)
      if (s == solar) return;
    out.emplace_back(solar, lunar);
  };
  add(year);
  // The lunar year begins weeks after January 1, so its last days belong to the next solar year.
  // For "12.15" in 2025, lunar 2025.12.15 falls in 2026 and is dropped, while lunar 2024.12.15 is
  // 2025.01.14 and is kept.
  add(year - 1);
  return out;
}

YearPlanner::YearPlanner(const QString& dataRoot) : m_root(dataRoot.isEmpty() ? xServerPath() : dataRoot) {}

bool YearPlanner::AddEventLine(const QString& solarDate, const QString& text) {
  if (xIsBlank(text)) return false;
  return xWriteScheduleLine(m_root, solarDate, text.trimmed(), true);
}

int YearPlanner::RegisterMonthly(int day, const QString& content) {
  if (xIsBlank(content)) return 0;
  int n = 0;
  // Only dates whose line was reported as written are counted.
  for (const QString& d : xMonthlyEventDates(Year, day)) n += AddEventLine(d, content) ? 1 : 0;
  return n;
}

int YearPlanner::RegisterYearly(xDataSet& kvms) {
  xbase::Table& t = kvms.table();
  int n = 0;
  // The scan moves the caller's current row and leaves the table at its end. A lunar event can add
  // two lines, so the result may exceed the number of events.
  for (t.goTop(); !t.eof(); t.skip(1)) {
    if (!xKVMSYearly(kvms.fieldText(QStringLiteral("KVMS05")))) continue;
    const QString text = xEventText(kvms.fieldText(QStringLiteral("KVMS04")), kvms.fieldText(QStringLiteral("KVMS06")),
                                    kvms.fieldText(QStringLiteral("KVMS08")));
    for (const auto& [solar, lunar] :
         xYearlyEventDates(Year, kvms.fieldText(QStringLiteral("KVMS02M")), kvms.fieldText(QStringLiteral("KVMS03"))))
      n += AddEventLine(solar, text) ? 1 : 0;
  }
  return n;
}

void YearPlanner::AddDate(xDataSet& ds, const QString& date) {
  xSeekOrAppend(ds, xCP949PadRight(date, 10), [&](bool appended) {
    // A row that already exists is left untouched, so its LUNAR and memo survive.
    if (!appended) return;
    bool leap = false;
    ds.setFieldText(QStringLiteral("DATE"), date);
    ds.setFieldText(QStringLiteral("LUNAR"), xLunarConvert(date, leap, QStringLiteral("N")));
  });
}

TPlannerSlots YearPlanner::ReadSlots(xDataSet& ds) {
  TPlannerSlots s;
  // With no current row the result is thirty empty slots, so callers need no separate case.
  const bool row = ds.active() && !ds.table().eof();
  for (int i = 0; i < 30; ++i) {
    const QString n = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    // The time comes from the raw field and is not trimmed, unlike the text below.
    s[i].time =
        row ? xFromCP949(QByteArray::fromStdString(ds.table().rawField(ds.table().fieldIndex(("H" + n).toStdString()))))
            : QStringLiteral("  :  ");
    s[i].text = row ? ds.fieldText(QStringLiteral("T") + n).trimmed() : QString();
  }
  return s;
}

namespace {

QString slotNo(int i) { return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')); }

// The day's write into the current row, or with `loaded` into the row as
// the screen showed it.
bool writeDay(xDataSet& ds, xLoadedRecord* loaded, const std::function<void()>& write) {
  // Without a loaded record the current row is written under lock with no comparison, so the last
  // writer wins.
  if (!loaded) {
    if (ds.table().eof()) return false;
    xLockedWrite(ds.table(), write);
    return true;
  }
  if (!loaded->loaded() && ds.table().eof()) return false;
  if (!xWriteLoadedRecord(*loaded, ds, false, write)) return false;
  // The next save from the same screen is then compared with what was just written, not with the
  // day as first shown.
  loaded->noteWritten(ds);
  return true;
}

QString dayName(xDataSet& ds) { return QStringLiteral("일정 ") + xTrim(ds.fieldText(QStringLiteral("DATE"))); }

}  // namespace

bool YearPlanner::WriteSlots(xDataSet& ds, const TPlannerSlots& pairs, xLoadedRecord* loaded) {
  return writeDay(ds, loaded, [&] {
    for (int i = 0; i < 30; ++i) {
      ds.setFieldText(QStringLiteral("H") + slotNo(i), pairs[i].time);
      ds.setFieldText(QStringLiteral("T") + slotNo(i), pairs[i].text);
    }
  });
}

bool YearPlanner::WriteTexts(xDataSet& ds, const TPlannerSlots& pairs, xLoadedRecord* loaded) {
  return writeDay(ds, loaded, [&] {
    for (int i = 0; i < 30; ++i) ds.setFieldText(QStringLiteral("T") + slotNo(i), pairs[i].text);
  });
}

bool YearPlanner::SaveMemo(xDataSet& ds, const QString& memo, xLoadedRecord* loaded) {
  return writeDay(ds, loaded, [&] {
    ds.setFieldText(QStringLiteral("MEMO1"), memo);
    // The summary is written together with the memo, so STR1 does not lag behind MEMO1.
    ds.setFieldText(QStringLiteral("STR1"), xPlannerSummary(memo));
  });
}

void YearPlanner::LoadSlots(xDataSet& ds, xLoadedRecord& loaded) {
  xLoadedRecord::Titles titles;
  for (int i = 0; i < 30; ++i) {
    titles.emplace_back(QStringLiteral("H") + slotNo(i), QStringLiteral("시간") + slotNo(i));
    titles.emplace_back(QStringLiteral("T") + slotNo(i), QStringLiteral("일정") + slotNo(i));
  }
  loaded.load(ds, dayName(ds), std::move(titles), xLoadedRecord::Compare::Titled);
}

void YearPlanner::LoadMemo(xDataSet& ds, xLoadedRecord& loaded) {
  loaded.load(ds, dayName(ds), {{QStringLiteral("MEMO1"), QStringLiteral("메모")}}, xLoadedRecord::Compare::Titled);
}

int YearPlanner::RecalcLunar(xDataSet& ds) {
  xbase::Table& t = ds.table();
  std::vector<uint32_t> rows;
  // Row numbers are gathered first, so the writes below work through a fixed list and do not
  // depend on the scan's position. Rows are then locked one at a time, not the table for the whole
  // run.
  for (t.goTop(); !t.eof(); t.skip(1)) rows.push_back(t.recNo());
  int n = 0;
  for (uint32_t r : rows) {
    t.goTo(r);
    xLockedWrite(t, [&] {
      bool leap = false;
      ds.setFieldText(QStringLiteral("LUNAR"),
                      xLunarConvert(ds.fieldText(QStringLiteral("DATE")), leap, QStringLiteral("N")));
    });
    ++n;
  }
  t.goTop();
  return n;
}
