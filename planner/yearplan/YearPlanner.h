#pragma once
// The yearly planner's rules without a window: the 30 appointment slots of
// a day, the memo's one-line summary, and the monthly and yearly events
// written into the dates' memos of TIME/KV<yyyy>.DBF. Event lines go
// through the shared planner-line routines (tables/xScheduleLines.h), so
// a line stands once, last, and a user's own lines are never cut into.
#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

class xDataSet;
class xLoadedRecord;

struct TPlannerSlot {
  QString time;  // "HH:MM"; "  :  " or blank: empty
  QString text;
};
using TPlannerSlots = std::array<TPlannerSlot, 30>;

// Whether a slot's time is empty ("  :  ", blank).
bool xSlotEmpty(const QString& time);
// The sort by exchange: filled times in ascending text order, empty slots
// last; equal times are never exchanged.
void xSortSlots(TPlannerSlots& s);
// The first position (0-based) whose time equals `time` (an empty time
// finds the first empty slot); -1 when there is none.
int xSlotToFocus(const TPlannerSlots& slots, const QString& time);

// STR1 of a memo: its non-empty lines trimmed and joined with ",", cut to
// 46 bytes between characters.
QString xPlannerSummary(const QString& memo);

// The dates of a monthly event in `year`: day 32 or more is each month's
// last day; a day a month does not have is passed over.
QStringList xMonthlyEventDates(int year, int day);

// The text of a yearly event: the content alone when the remark is blank;
// "(content)remark" when the note is blank; else "(content/note)remark".
QString xEventText(const QString& content, const QString& remark, const QString& note);

// The solar dates in `year` of a yearly event at "MM.DD" with mark "양"
// (solar) or anything else (lunar, "모름" included), with their lunar
// texts. A lunar date of the previous lunar year landing in the shown
// year counts too; a date twice is given once. None for a "MM.DD" that is
// no real month and day, a solar date the year does not have, or a date
// the lunar calendar cannot convert.
std::vector<std::pair<QString, QString>> xYearlyEventDates(int year, const QString& monthDay, const QString& mark);

class YearPlanner {
 public:
  explicit YearPlanner(const QString& dataRoot = QString());
  int Year = 0;

  // "월간행사": the content into the memo of every date of the month's
  // day; returns the dates written (none for a blank content).
  int RegisterMonthly(int day, const QString& content);
  // "행사등록": every yearly row of KVMS.DBF (xKVMSYearly of KVMS05) into
  // its dates of the year; returns the lines written.
  int RegisterYearly(xDataSet& kvms);
  // One event line into the memo of a solar date (nothing for a blank text).
  bool AddEventLine(const QString& solarDate, const QString& text);

  // ---- the open year table (tag DATE), current row
  // Goes to the date's row, making it (DATE and LUNAR) when there is none;
  // one row per date whatever other PCs do.
  static void AddDate(xDataSet& ds, const QString& date);
  // The 30 slots of the current row.
  static TPlannerSlots ReadSlots(xDataSet& ds);
  // Writes H01..H30 and T01..T30 (times only through the sort), or the 30
  // texts alone. With `loaded` (the day as the screen showed it) only
  // while that row is live and as loaded: false, nothing written, the
  // check's answer in `loaded`; after a write it notes what was written.
  static bool WriteSlots(xDataSet& ds, const TPlannerSlots& pairs, xLoadedRecord* loaded = nullptr);
  static bool WriteTexts(xDataSet& ds, const TPlannerSlots& pairs, xLoadedRecord* loaded = nullptr);
  // "메모저장": MEMO1 and its summary STR1, in one bracket (`loaded` as above).
  static bool SaveMemo(xDataSet& ds, const QString& memo, xLoadedRecord* loaded = nullptr);
  // What the screen notes of a day for its two writes: the slots (H01..T30)
  // and the memo (MEMO1), each compared alone, so that another PC's memo
  // line never stops a slot and its slot never stops the memo.
  static void LoadSlots(xDataSet& ds, xLoadedRecord& loaded);
  static void LoadMemo(xDataSet& ds, xLoadedRecord& loaded);
  // "음력일자 다시계산": LUNAR of every row from its DATE; returns the rows.
  static int RecalcLunar(xDataSet& ds);

 private:
  QString m_root;
};
