/*
 * Maintains the caller-ID logs and counts their calls, working directly on the tables through a
 * shared cursor. The jobs that change many rows first collect record numbers in date order, then
 * go to the rows by number, because the writes and key searches move that cursor. Deletes and
 * re-matches check a row again once its lock is held, since another PC may have changed it. The
 * yearly count reads the two logs separately, merges them by date and time and tallies the result
 * per day. Several functions leave the cursor or the index order changed, so callers should
 * position the log again afterwards.
 */
#include "CallLogViews.h"

#include <QSet>

#include <algorithm>
#include <vector>

#include "CallRecorder.h"
#include "CallerKeys.h"
#include "platform/xbase/Expression.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"

namespace {

// Must stay identical to the start of the memo that CallRecorder::RecordIncomingSms writes, or a
// re-match no longer recognises the name line.
const QString kNameLine = QStringLiteral(" 고 객 명: ");

QString callLogViewsField(xDataSet& log, const char* name) { return log.fieldText(QLatin1String(name)); }

int fieldWidth(xDataSet& log, const char* name) {
  const xbase::Table& t = log.table();
  const int idx = t.fieldIndex(name);
  // A field the log doesn't have gives width 0.
  return idx < 0 ? 0 : t.fields()[size_t(idx)].width;
}

// The memo of a text-message row with its name line replaced.
QString renamedSmsMemo(const QString& memo, const QString& name) {
  if (!memo.startsWith(kNameLine)) return memo;
  // The tail is kept from the first line break on, so " 고 객 명: Old", a blank line and the message
  // become " 고 객 명: New", the blank line and the same message. A memo without a line break becomes
  // the name line alone.
  const qsizetype end = memo.indexOf(QLatin1String("\r\n"));
  return kNameLine + name + (end < 0 ? QString() : memo.mid(end));
}

bool keyInUse(xDataSet& log, const QString& key) { return xCallKeyInLog(log, key); }

struct YearRow {
  QString when;  // CIDDATE + CIDTIME
  QString date;
  QString tele;
};

// The rows of one log in the year, in date and time order.
std::vector<YearRow> yearRows(xDataSet& log, int year) {
  std::vector<YearRow> rows;
  xbase::Table& t = log.table();
  const QByteArray from = QByteArray::number(year) + ".01.01";
  const QByteArray to = QByteArray::number(year) + ".12.31";
  const xbase::Expression range(xbase::Condition::between("CIDDATE", from.toStdString(), to.toStdString()).text(),
                                t.fields(), xbase::Expression::Purpose::Query);
  // The filter refers to the local `range`, so it has to be removed before this function returns.
  t.setFilter([&range](const xbase::RecordView& r) { return range.isTrue(r); });
  log.setOrderByName(QStringLiteral("CIDDATE"));
  for (t.goTop(); !t.eof(); t.skip(1)) {
    const QString date = callLogViewsField(log, "CIDDATE");
    rows.push_back({date + callLogViewsField(log, "CIDTIME"), date, callLogViewsField(log, "CIDTELE")});
  }
  t.setFilter({});
  return rows;
}

}  // namespace

// Restores the index order if it had a name, but not the cursor: a caller that needs its record
// must go to it again.
bool xCallKeyInLog(xDataSet& log, const QString& key) {
  const QString before = log.orderName();
  log.setOrderByName(QStringLiteral("CIDSNUM"));
  log.seek(key);
  xbase::Table& t = log.table();
  bool found = false;
  for (; !t.eof(); t.skip(1)) {
    const QString k = callLogViewsField(log, "CIDSNUM");
    if (k == key) found = true;
    // Keys beginning with the wanted text lie together in the index, so the first one that doesn't
    // begin with it ends the search. Looking for "q100" stops at "q101".
    if (found || !k.startsWith(key)) break;
  }
  if (!before.isEmpty()) log.setOrderByName(before);
  return found;
}

// ---- deletes ------------------------------------------------------------------------

bool xDeleteCallRecord(xDataSet& log, uint32_t recno) {
  xbase::Table& t = log.table();
  t.goTo(recno);
  if (t.eof() || t.deleted()) return false;
  xRecordLock lock(t, recno);     // the row as it is now
  if (t.deleted()) return false;  // another PC deleted it meanwhile
  xCommitLocked(t, [&] { t.deleteRecord(); });
  return true;
}

int xDeleteCallRange(xDataSet& log, const QString& from, const QString& to) {
  xbase::Table& t = log.table();
  t.refresh();
  log.setOrderByName(QStringLiteral("CIDDATE"));
  t.goTop();
  log.seek(from);
  // Numbers are gathered before the first delete because xDeleteCallRecord moves the cursor this
  // walk depends on.
  std::vector<uint32_t> doomed;
  for (; !t.eof(); t.skip(1)) {
    const QString date = callLogViewsField(log, "CIDDATE");
    // When `to` comes before `from`, the first row found is already past `to`, so nothing is
    // collected.
    if (date < from || date > to) break;
    doomed.push_back(t.recNo());
  }
  int deleted = 0;
  // A row another PC deleted in the meantime returns false and adds 0 to the count.
  for (uint32_t recno : doomed) deleted += xDeleteCallRecord(log, recno);
  return deleted;
}

QString xDeleteCallQuestion(xDataSet& log) {
  return QStringLiteral("확실히 자료를 삭제하겠습니까 ?\r\n\r\n수신일자: ") + callLogViewsField(log, "CIDDATE") +
         QStringLiteral("\r\n수신시간: ") + callLogViewsField(log, "CIDTIME") + QStringLiteral("\r\n전화번호: ") +
         callLogViewsField(log, "CIDTELE") + QStringLiteral("\r\n고객번호: ") + callLogViewsField(log, "CIDSERI") +
         QStringLiteral("\r\n고객성명: ") + callLogViewsField(log, "CIDNAME") + QStringLiteral("\r\n\r\n");
}

// ---- re-match --------------------------------------------------------------------------

bool xRematchCallRecord(xDataSet& log, uint32_t recno, const CallerLookupFn& lookup, const QString& addrMode) {
  xbase::Table& t = log.table();
  t.goTo(recno);
  if (t.eof() || t.deleted() || !lookup) return false;
  if (!callLogViewsField(log, "CIDSERI").trimmed().isEmpty()) return false;
  // The recorder looks up only numbers longer than 7 characters: "114" or
  // a short extension would attach an unrelated customer.
  const QString number = callLogViewsField(log, "CIDDATA").trimmed();
  if (number.size() <= 7) return false;
  TCallerData data;
  // The look-up runs before the lock is taken, so other PCs aren't kept waiting for the row while
  // it searches.
  lookup(number, addrMode, data);
  if (data.CustNo.trimmed().isEmpty()) return false;
  // The row as it is now: one that another PC deleted, matched or changed
  // during the look-up keeps what that PC wrote.
  t.goTo(recno);
  xRecordLock lock(t, recno);
  if (t.eof() || t.deleted() || !callLogViewsField(log, "CIDSERI").trimmed().isEmpty() ||
      callLogViewsField(log, "CIDDATA").trimmed() != number)
    return false;
  const bool sms = callLogViewsField(log, "CIDSTAT") == QLatin1String("S");
  // A call's memo is replaced by the look-up's information, while a text message has to keep its
  // text.
  const QString memo = sms ? renamedSmsMemo(callLogViewsField(log, "CIDMEMO"), data.Name) : data.Info;
  xCommitLocked(t, [&] {
    log.setFieldText(QStringLiteral("CIDSERI"), data.CustNo, kCallLogWrite);
    log.setFieldText(QStringLiteral("CIDNAME"), data.Name, kCallLogWrite);
    log.setFieldText(QStringLiteral("CIDADDR"), data.Addr1.trimmed() + QLatin1Char(' ') + data.Addr2.trimmed(),
                     kCallLogWrite);
    log.setFieldText(QStringLiteral("CIDMODE"), data.Kind, kCallLogWrite);
    log.setFieldText(QStringLiteral("CIDMEMO"), memo, kCallLogWrite);
  });
  return true;
}

QString xRematchQuestion() {
  return QStringLiteral(
      "고객정보 재확인\r\n\r\n등록 안된 곳에서 걸려온 전화번호의 고객정보를 다시 한번 확인합니다\r\n"
      "처음부터가 아닌 현재위치부터 마지막위치까지 처리됩니다\r\n확실히 진행하겠습니까 ?\r\n\r\n");
}

QString xRematchDoneMessage(int count) {
  return QString::number(count) + QStringLiteral("건의 자료가 갱신되었습니다.");
}

// ---- duplicate keys ------------------------------------------------------------------

int xRepairDuplicateCallKeys(xDataSet& log, CallerKeyMaker& keys) {
  xbase::Table& t = log.table();
  t.refresh();
  log.setOrderByName(QStringLiteral("CIDDATE"));
  std::vector<std::pair<uint32_t, QString>> rows;
  // The whole list is read up front: the key search below switches the index and moves the cursor,
  // which would break a walk in progress.
  for (t.goTop(); !t.eof(); t.skip(1)) rows.emplace_back(t.recNo(), callLogViewsField(log, "CIDSNUM").trimmed());
  const int width = fieldWidth(log, "CIDSNUM");
  // The first row of a key in date order keeps it; every later row of the
  // same key gets another, wherever it lies.
  QSet<QString> seen;
  // One counter serves the whole run and doesn't restart per key: rows keyed A, A, B, B end as A,
  // A1, B, B2 if those keys are free. Blank keys count as equal to one another as well.
  int counter = 0;
  int changed = 0;
  for (const auto& [recno, key] : rows) {
    if (!seen.contains(key)) {
      seen.insert(key);
      continue;
    }
    ++counter;
    QString fresh = key + QString::number(counter);
    // A key that the field would cut, or that another row holds, would
    // leave a duplicate: draw keys of the recorder's form instead.
    while (xCP949Length(fresh) > width || keyInUse(log, fresh)) fresh = keys.makeKey();
    t.goTo(recno);
    if (t.eof()) continue;
    xLockedWrite(t, [&] { log.setFieldText(QStringLiteral("CIDSNUM"), fresh, kCallLogWrite); });
    ++changed;
  }
  log.setOrderByName(QStringLiteral("CIDDATE"));
  return changed;
}

// ---- yearly statistics ---------------------------------------------------------------

int CallYearCounts::total() const {
  int sum = 0;
  // Slot 31 already holds the month's sum, so adding the day slots too would count calls twice.
  for (const auto& month : counts) sum += month[31];
  return sum;
}

std::pair<int, int> CallYearCounts::busiestDay() const {
  std::pair<int, int> best{-1, -1};
  int most = 0;
  for (int m = 0; m < 12; ++m)
    for (int d = 0; d < 31; ++d)
      if (counts[size_t(m)][size_t(d)] > most) {
        // The strict comparison keeps the earlier day on a tie. Both results are zero-based: {2,
        // 6} means 7 March.
        most = counts[size_t(m)][size_t(d)];
        best = {m, d};
      }
  return best;
}

bool xCountCallYear(const QString& dataRoot, int year, CallYearCounts& out, const std::function<bool(int, int)>& step) {
  out = CallYearCounts{};
  out.year = year;
  std::vector<YearRow> older, current;
  {
    xDataSet log;
    OpenKVCID(dataRoot, log, false);
    older = yearRows(log, year);
  }
  {
    xDataSet log;
    OpenKVCIDT(dataRoot, log, false);
    current = yearRows(log, year);
  }
  // Both logs as one, in date and time order (the older log first on a tie).
  std::vector<YearRow> rows;
  rows.reserve(older.size() + current.size());
  // std::merge needs both lists sorted by `when`, which yearRows provides through the CIDDATE
  // order; on equal times it takes from the first list.
  std::merge(older.begin(), older.end(), current.begin(), current.end(), std::back_inserter(rows),
             [](const YearRow& a, const YearRow& b) { return a.when < b.when; });
  const int max = int(rows.size());
  // A starting value unlike a real number, so that a first row with an empty number isn't taken
  // for a repeat.
  QString previous = QStringLiteral("xxxxxx");
  for (int i = 0; i < max; ++i) {
    if (step && !step(i + 1, max)) return false;
    const YearRow& r = rows[size_t(i)];
    if (r.tele == previous) continue;
    // Set before the date is checked, so a row with an unusable date still begins a run, and the
    // next row with the same number is not counted.
    previous = r.tele;
    bool okMonth = false, okDay = false;
    // "2024.03.07" gives month 3 and day 7, which raises counts[2][6] and the month total
    // counts[2][31].
    const int month = r.date.mid(5, 2).toInt(&okMonth);
    const int day = r.date.mid(8, 2).toInt(&okDay);
    if (!okMonth || !okDay || month < 1 || month > 12 || day < 1 || day > 31) continue;
    ++out.counts[size_t(month - 1)][size_t(day - 1)];
    ++out.counts[size_t(month - 1)][31];
  }
  return true;
}

QChar xPrt32Code(int n) {
  static const char kCodes[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // 9 gives "9", 10 gives "A" and 31 gives "V"; numbers outside 1 to 35 give a null character.
  return n >= 1 && n <= 35 ? QChar::fromLatin1(kCodes[n - 1]) : QChar();
}
