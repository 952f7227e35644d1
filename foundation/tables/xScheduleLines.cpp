/*
 * Builds planner lines and adds them to, or takes them out of, the memo of a date's row.
 * xUpdateScheduleLine turns its parts into a line and a solar date, then hands both to
 * xWriteScheduleLine, which opens the year's table and edits the row. Removal finds a line by its
 * whole text, so it must be built from the same content, note and name as when it was added.
 */
#include "tables/xScheduleLines.h"

#include <QRegularExpression>
#include <QStringList>

#include "calendar/xLunar.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

const QString kNoDate = QStringLiteral("0000.00.00");

int yearOfDate(const QString& date) { return xYearOf(xStrToDate(date)); }

}  // namespace

QString xScheduleLine(const QString& content, const QString& note, const QString& name) {
  QString line = QStringLiteral("(") + content.trimmed();
  // Content Opening, note 10 am and name Shop give (Opening/10 am)Shop; with a blank note the
  // slash goes too: (Opening)Shop.
  if (!xIsBlank(note)) line += QStringLiteral("/") + note.trimmed();
  return line + QStringLiteral(")") + name.trimmed();
}

QString xRemoveScheduleLine(const QString& memo, const QString& line) {
  const QString whole = line.trimmed();
  QStringList kept;
  // The two-character break comes first in the pattern; otherwise \r\n would split twice and put
  // an empty line between rows.
  const QStringList lines = memo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  for (const QString& l : lines)
    if (l.trimmed().compare(whole, Qt::CaseInsensitive) != 0) kept << l;
  while (!kept.isEmpty() && kept.last().trimmed().isEmpty()) kept.removeLast();
  return kept.join(QStringLiteral("\r\n"));
}

QString xScheduleDate(const QString& date, const QString& mark) {
  if (mark.trimmed() != QStringLiteral("음")) return date;
  bool leap = false;
  const QString solar = xLunarConvert(date, leap, QStringLiteral("L"));
  return solar == kNoDate ? QString() : solar;
}

bool xUpdateScheduleLine(const QString& dataRoot, bool add, const QString& date, const QString& mark,
                         const QString& name, const QString& note, const QString& content) {
  const QString line = xScheduleLine(content, note, name);
  const QString day = xScheduleDate(date, mark);
  if (mark.trimmed() == QStringLiteral("음") && day.isEmpty()) return false;
  return xWriteScheduleLine(dataRoot, day, line, add);
}

bool xWriteScheduleLine(const QString& dataRoot, const QString& day, const QString& line, bool add) {
  const int year = yearOfDate(day);
  xDataSet ds;
  OpenTimeTable(dataRoot, ds, true, year);
  ds.setOrderByName(QStringLiteral("DATE"));
  xbase::Table& t = ds.table();
  // Padded to the 10 bytes of the DATE field, so the seek compares the whole key.
  const QString key = xCP949PadRight(day.trimmed(), 10);
  // MEMO1 as it is under the row's lock, and both memo fields written in
  // the same bracket, so a line another PC added meanwhile is kept in both.
  auto memoText = [&] { return xFromCP949(QByteArray::fromStdString(t.memo("MEMO1"))); };
  auto store = [&](const QString& memo) {
    ds.setFieldText(QStringLiteral("MEMO1"), memo);
    ds.setFieldText(QStringLiteral("STR1"), xMemoText(memo, 0));
  };
  if (add) {
    // One row per date: a missing one is appended under the append lock
    // after a second look. An equal line goes first, so the line stands
    // once, last.
    xSeekOrAppend(ds, key, [&](bool appended) {
      QString memo;
      if (appended) {
        bool leap = false;
        ds.setFieldText(QStringLiteral("DATE"), key.trimmed());
        ds.setFieldText(QStringLiteral("LUNAR"), xLunarConvert(key.trimmed(), leap, QStringLiteral("N")));
      } else {
        // With memo A, B, C and line B, this leaves A, C, and the store below writes A, C, B.
        memo = xRemoveScheduleLine(memoText(), line);
      }
      store(xIsBlank(memo) ? line : memo + QStringLiteral("\r\n") + line);
    });
    ds.close();
    return true;
  }
  // True means the date has a row, whether or not the line stood in it.
  const bool found = ds.seek(key) && !t.eof();
  if (found) {
    xLockedWrite(t, [&] {
      const QString memo = xRemoveScheduleLine(memoText(), line);
      if (xIsBlank(memo))
        t.deleteRecord();
      else
        store(memo);
    });
  }
  ds.close();
  return found;
}
