/*
 * Moves a waybill between an aSongRecord and the current row of a data set. xSongField links the
 * two: it maps a member number to its column, and an empty name makes reading and writing skip
 * that member. Members 4 and 32 go through the table as numbers, the latter as Quantity.
 */
#include "SongRow.h"

#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

QString xSongField(int member) {
  static const char* const fields[36] = {
      nullptr,    "KVSONG01", "KVSONG11", nullptr,    "KVSONG12", nullptr,    "KVSONG13", "KVSONG41", "KVSONG02",
      "KVSONG03", "KVSONG36", "KVSONG37", "KVSONG38", "KVSONG34", "KVSONG35", "KVSONG31", "KVSONG32", "KVSONG33",
      "KVSONG21", "KVSONG22", "KVSONG23", "KVSONG24", "KVSONG25", "KVSONG42", "KVSONG51", "KVSONG52", "KVSONG53",
      "KVSONG54", "KVSONG55", "KVSONG56", "KVSONG57", "KVSONG58", "KVSONG44", "KVSONG48", "KVSONG49", "KVSONG43"};
  if (member < 1 || member > 35 || !fields[member]) return QString();
  return QString::fromLatin1(fields[member]);
}

aSongRecord xSongRecordOfRow(const xDataSet& song) {
  aSongRecord r;
  for (int m = 1; m <= 35; ++m) {
    if (m == 32 || xSongField(m).isEmpty()) continue;
    r.Text[m] = song.fieldText(xSongField(m));
  }
  r.Text[4] = QString::number(static_cast<qint64>(song.table().number("KVSONG12")));
  r.Quantity = static_cast<int>(song.table().number("KVSONG44"));
  return r;
}

// All texts are tested before the first is written, so false means the row is untouched. The
// commit is left to the caller.
bool xWriteSongRow(xDataSet& song, const aSongRecord& record) {
  for (int m = 1; m <= 35; ++m)
    if (m != 4 && m != 32 && !xSongField(m).isEmpty() && !xCanEncodeCP949(record.Text[m])) return false;
  xbase::Table& t = song.table();
  for (int m = 1; m <= 35; ++m) {
    const QString f = xSongField(m);
    if (f.isEmpty() || m == 4 || m == 32) continue;
    song.setFieldText(f, m == 2 ? xTrim(record.Text[m]) : record.Text[m]);
  }
  t.replace("KVSONG12", xStrToInt(record.Text[4]));
  t.replace("KVSONG44", record.Quantity);
  return true;
}

// Leaves the order set to KVSONG11 and, on success, the row current. The final comparison turns
// down a row whose number is not exactly the one sought.
bool xSeekWaybill(xDataSet& song, const QString& number) {
  const QString no = xTrim(number);
  if (no.isEmpty()) return false;
  song.setOrderByName(QStringLiteral("KVSONG11"));
  if (!song.seek(no) || song.table().eof() || song.table().deleted()) return false;
  return song.fieldText(QStringLiteral("KVSONG11")) == no;
}
