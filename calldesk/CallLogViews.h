#pragma once
// The upkeep of the caller-ID logs KVCIDT.DBF and the older KVCID.DBF,
// without a window: deleting a period, re-matching unregistered numbers,
// repairing duplicate keys and counting the calls of a year. The full log,
// the range delete, the statistics and the call-log window drive these.
#include <QString>
#include <array>
#include <functional>

#include "CallerLookup.h"

class xDataSet;
class CallerKeyMaker;

// Whether a row holds the whole key (an index seek alone matches a key's
// beginning: "q100" would find "q1001").
bool xCallKeyInLog(xDataSet& log, const QString& key);

// Deletes the rows dated from `from` to `to` ("YYYY.MM.DD", both included):
// from the first row on or after `from` in date order up to the first row
// outside the range. Each row is deleted under its record lock. Returns the
// number of rows deleted (none when `to` comes before `from`).
int xDeleteCallRange(xDataSet& log, const QString& from, const QString& to);

// Deletes one row under its record lock; false when the record is gone.
bool xDeleteCallRecord(xDataSet& log, uint32_t recno);

// The question before deleting the current record of `log`.
QString xDeleteCallQuestion(xDataSet& log);

// The look-up a re-match uses (number, ADDNO mode, result).
using CallerLookupFn = std::function<void(const QString& number, const QString& addrMode, TCallerData& data)>;

// Re-matches one row: when it has no customer number and its received
// number is longer than 7 characters (what the recorder looks up), looks
// the number up and, on a match, writes the customer number, name,
// address, kind and the look-up's information into the row. A text-message
// row (CIDSTAT "S") keeps its message; only its " 고 객 명: " line takes
// the new name. True when the row was written.
bool xRematchCallRecord(xDataSet& log, uint32_t recno, const CallerLookupFn& lookup, const QString& addrMode);

// The question of the re-match (the call-log window and the full log).
QString xRematchQuestion();
// "<n>건의 자료가 갱신되었습니다."
QString xRematchDoneMessage(int count);

// Gives every row whose key an earlier row (date order) already holds,
// whatever rows lie between them, a key of its own: the key + a running counter when that fits the
// field and is free, otherwise a fresh key from `keys` that no row holds.
// Returns the number of rows rewritten.
int xRepairDuplicateCallKeys(xDataSet& log, CallerKeyMaker& keys);

// Calls of one year per day: [month 0..11][day 0..30], the month total in
// [month][31].
struct CallYearCounts {
  int year = 0;
  std::array<std::array<int, 32>, 12> counts{};
  int total() const;
  // The day with the most calls (the first found month by month), or
  // {-1, -1} when every day is 0.
  std::pair<int, int> busiestDay() const;
};

// Counts the calls of `year` in KVCID.DBF and KVCIDT.DBF of the data root
// together, in date and time order: a run of rows with the same number
// counts once, also across days; months outside 1-12 and days outside 1-31
// are passed over. `step(position, max)` is called before each row and
// returns false to stop the count (what was counted so far stays). False
// when stopped.
bool xCountCallYear(const QString& dataRoot, int year, CallYearCounts& out,
                    const std::function<bool(int position, int max)>& step = {});

// The code of a month or day place in the print tokens: 1-9, then A-Z.
QChar xPrt32Code(int n);
