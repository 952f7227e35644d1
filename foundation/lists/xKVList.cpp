/*
 * Works on one pick list stored as one or two columns of a table that other lists share. The
 * constructor turns the column names into field indexes once, and all reading and writing goes
 * through those indexes, so neighbouring columns keep their bytes. Insert and Delete read the
 * whole list into memory, work out which record gets which row, and hand that plan to
 * writeRecords; Change and Import build their rows from text through rowOf first. Engine
 * exceptions from these four calls end in guarded, which shows them and turns them into false,
 * while Value, Find and Count let them through.
 */
#include "lists/xKVList.h"

#include <QHash>
#include <stdexcept>

#include "excel/xSheetCheck.h"
#include "excel/xXlsReader.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "tables/xWriteJournal.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

using Row = std::vector<std::string>;

// Runs `work`; an engine error is shown and gives false.
template <typename Work>
bool guarded(Work&& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
    return false;
  }
}

// Only the padding at the end goes; blanks at the start of an entry are part of its value and
// stay.
QString trimmedRight(const QString& s) {
  int n = s.size();
  while (n > 0 && s[n - 1].isSpace()) --n;
  return s.left(n);
}

}  // namespace

QStringList xKVListColumns(const QString& name) {
  // The two-column list is the only name that is not itself a column. "kvb021" gives the same
  // pair, since case is ignored here and other names are upper-cased.
  if (name.compare(QLatin1String("KVB021"), Qt::CaseInsensitive) == 0)
    return {QStringLiteral("KVB0211"), QStringLiteral("KVB0212")};
  return {name.toUpper()};
}

QString xKVTableCaption(const QString& name) {
  static const QHash<QString, QString> captions{
      {QStringLiteral("EJM03"), QStringLiteral(" 모델명")},
      {QStringLiteral("EJM04"), QStringLiteral(" 제품사양")},
      {QStringLiteral("IP032"), QStringLiteral(" 가족관계")},
      {QStringLiteral("KVB021"), QStringLiteral(" 금전적요")},
      {QStringLiteral("KVB022"), QStringLiteral(" 예금적요")},
      {QStringLiteral("KVM04"), QStringLiteral(" 분류")},
      {QStringLiteral("KVM26"), QStringLiteral(" 직책")},
      {QStringLiteral("KVLST03"), QStringLiteral(" 거래내용")},
      {QStringLiteral("KVFRONT06"), QStringLiteral(" 상담제목")},
      {QStringLiteral("KVFRONT09"), QStringLiteral(" 처 리 자")},
      {QStringLiteral("KVFRONT11"), QStringLiteral(" 기타사항1")},
      {QStringLiteral("KVFRONT13"), QStringLiteral(" 기타사항2")},
      {QStringLiteral("KVFRONT14"), QStringLiteral(" 기타사항3")},
      {QStringLiteral("KVFRONT15"), QStringLiteral(" 기타사항4")},
      {QStringLiteral("KVFRONT16"), QStringLiteral(" 기타사항5")},
      {QStringLiteral("KVC14"), QStringLiteral(" 업태")},
      {QStringLiteral("KVC15"), QStringLiteral(" 종목")},
  };
  // The lookup takes the list name, not a column: "KVB021" has a caption, "KVB0211" falls back to
  // the default.
  return captions.value(name.toUpper(), QStringLiteral(" 테이블"));
}

void xOpenKVWith(xDataSet& ds) {
  // Closed first, so a dataset that is already open can be passed in again.
  ds.close();
  ds.setTableName(QStringLiteral("KVWITH.DBF"));
  OpenPreset(xServerPath(), ds, true);
}

// m_fields runs parallel to m_columns: entry c of both means list column c. A missing column
// throws here, so a constructed list has an index for each of its columns.
TxKVList::TxKVList(xDataSet& ds, const QStringList& columns) : m_ds(ds), m_columns(columns) {
  for (const QString& c : m_columns) {
    const int f = m_ds.table().fieldIndex(c.toStdString());
    if (f < 0) throw xbase::Error("Field " + c.toStdString() + " not found in " + m_ds.table().path());
    m_fields.push_back(f);
  }
}

uint32_t TxKVList::Count() { return m_ds.table().recCount(); }

QString TxKVList::Value(uint32_t recno, int col) {
  std::string rec;
  // A bad column or an unreadable record gives an empty string, which looks the same to the caller
  // as a blank entry.
  if (col < 0 || col >= int(m_fields.size()) || !m_ds.table().readRecord(recno, rec)) return QString();
  const xbase::Field& f = m_ds.table().fields()[size_t(m_fields[size_t(col)])];
  // The record's first byte is the DBF deletion mark, hence the 1 before the field's offset.
  return trimmedRight(xFromCP949(QByteArray(rec.data() + 1 + f.offset, f.width)));
}

// Scans forward without wrapping round, so a `from` past the last record gives 0. An empty `text`
// matches the first record looked at, and callers that don't want that must test for it. Only
// `text` is trimmed on the left, so with `prefixOnly` an entry that starts with a blank is not
// matched by its first word.
uint32_t TxKVList::Find(const QString& text, uint32_t from, bool prefixOnly) {
  const QString wanted = text.trimmed();
  const uint32_t count = Count();
  for (uint32_t r = std::max<uint32_t>(from, 1); r <= count; ++r) {
    const QString v = Value(r);
    if (prefixOnly ? v.startsWith(wanted) : v.contains(wanted)) return r;
  }
  return 0;
}

// rows[i] holds record i + 1. The bytes are taken raw, without decoding, so moving an entry can't
// alter it. An unreadable record throws, which stops Insert and Delete before their first write.
std::vector<Row> TxKVList::readAll() {
  xbase::Table& t = m_ds.table();
  const uint32_t count = t.recCount();
  std::vector<Row> rows;
  rows.reserve(count);
  std::string rec;
  for (uint32_t r = 1; r <= count; ++r) {
    if (!t.readRecord(r, rec)) throw xbase::Error("Record " + std::to_string(r) + " cannot be read");
    Row row;
    for (int f : m_fields) {
      const xbase::Field& fd = t.fields()[size_t(f)];
      row.emplace_back(rec, size_t(1 + fd.offset), size_t(fd.width));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Writes the records of `writes` in their order, each under its lock and
// committed; records past the end are appended. Every commit but the last
// goes without waiting for the disk; the last one at the table's level
// writes them all through.
void TxKVList::writeRecords(const std::vector<std::pair<uint32_t, Row>>& writes) {
  xbase::Table& t = m_ds.table();
  const xbase::CommitLevel level = t.commitLevel();
  // Puts the commit level back on every way out, including an exception from a write in the
  // middle.
  struct Restore {
    xbase::Table& t;
    xbase::CommitLevel level;
    ~Restore() { t.setCommitLevel(level); }
  } restore{t, level};
  for (size_t i = 0; i < writes.size(); ++i) {
    // With three writes the levels are Normal, Normal, then the table's own level.
    t.setCommitLevel(i + 1 == writes.size() ? level : xbase::CommitLevel::Normal);
    const uint32_t recno = writes[i].first;
    // The count is asked anew each time because an append raises it. A new record lands at the end
    // whatever its number says, so numbers past the end must come in ascending order without gaps.
    const bool append = recno > t.recCount();
    if (!append) t.goTo(recno);
    xLockedWrite(t, append ? xWriteTo::NewRecord : xWriteTo::Current, [&] {
      for (size_t c = 0; c < m_fields.size(); ++c) t.replaceRaw(m_fields[c], writes[i].second[c]);
    });
    if (Progress) Progress(int(i + 1));
  }
}

// Values missing from the list become blank cells. A row comes back even when `ok` is false, so
// callers must test `ok` before writing it.
Row TxKVList::rowOf(const QStringList& values, bool* ok) const {
  Row row;
  *ok = true;
  for (size_t c = 0; c < m_fields.size(); ++c) {
    const xbase::Field& f = m_ds.table().fields()[size_t(m_fields[c])];
    bool fits = true;
    const QByteArray bytes = xToCP949(c < size_t(values.size()) ? values[int(c)] : QString(), &fits);
    if (!fits) *ok = false;
    const QByteArray cell = xCP949PadRightBytes(xCP949CutBytes(bytes, f.width), f.width);
    row.emplace_back(cell.constData(), size_t(cell.size()));
  }
  return row;
}

Row TxKVList::blankRow() const {
  Row row;
  for (int f : m_fields) row.emplace_back(size_t(m_ds.table().fields()[size_t(f)].width), ' ');
  return row;
}

bool TxKVList::Change(uint32_t recno, const QStringList& values, xLoadedRecord* loaded) {
  if (!xCanRep()) return !xNoRepMessage();
  bool ok = false;
  Row row = rowOf(values, &ok);
  if (!ok) {
    xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(values.join(QString()))));
    return false;
  }
  bool written = false;
  // `ran` alone isn't enough: when the check finds the entry changed, the lambda returns without
  // an exception and guarded gives true. `written` tells that case apart.
  const bool ran = guarded([&] {
    // The check's lock is held until the write lets it go.
    xLoadedRelease release(loaded);
    if (loaded && loaded->check(m_ds) != xLoadedRecord::State::Same) return;
    writeRecords({{recno, std::move(row)}});
    written = true;
  });
  return ran && written;
}

bool TxKVList::Insert(uint32_t n) {
  if (!xCanRep()) return !xNoRepMessage();
  return guarded([&] {
    xbase::Table& t = m_ds.table();
    {
      xAppendLock lock(t);
      // Read under the lock, so the rows planned from are the ones that get overwritten.
      const std::vector<Row> rows = readAll();
      const uint32_t count = uint32_t(rows.size());
      // A position past the end becomes the end, where only a blank record is appended.
      n = std::min(n, count);
      // From the bottom up: an interrupted insert leaves an entry twice,
      // never loses one.
      std::vector<std::pair<uint32_t, Row>> writes;
      // rows[r - 2] is the entry of record r - 1. With 5 records and n = 2, record 6 gets entry 5,
      // 5 gets 4, 4 gets 3, and then record 3 is blanked.
      for (uint32_t r = count + 1; r > n + 1; --r) writes.emplace_back(r, rows[r - 2]);
      writes.emplace_back(n + 1, blankRow());
      writeRecords(writes);
    }
    t.goTo(n + 1);
  });
}

bool TxKVList::Delete(uint32_t n) {
  if (!xCanDel()) return !xNoDelMessage();
  return guarded([&] {
    xbase::Table& t = m_ds.table();
    {
      xAppendLock lock(t);
      const std::vector<Row> rows = readAll();
      const uint32_t count = uint32_t(rows.size());
      // Leaves the lambda early, so nothing is written, the table isn't moved and the call still
      // gives true.
      if (n < 1 || n > count) return;
      // From the top down: an interrupted delete leaves an entry twice,
      // never loses one.
      std::vector<std::pair<uint32_t, Row>> writes;
      // rows[r] is the entry of record r + 1. With 5 records and n = 2, records 2, 3 and 4 get
      // entries 3, 4 and 5, and record 5 is blanked. For the last entry the loop doesn't run.
      for (uint32_t r = n; r < count; ++r) writes.emplace_back(r, rows[r]);
      writes.emplace_back(count, blankRow());
      writeRecords(writes);
    }
    t.goTo(n);
  });
}

bool TxKVList::Import(const TxXlsRows& rows) {
  if (!xCanRep()) return !xNoRepMessage();
  // Rows past the limit are left out without a message.
  const int n = std::min<int>(int(rows.size()), kKVImportMaxRows);
  // A value longer than its column refuses the sheet, named by its row and
  // column (the sheet has no heading: row n is entry n).
  QList<std::pair<int, QString>> tooLong;
  // Has to run before rowOf, which would cut a long value to the column width without a word. All
  // long cells are gathered so that one message can name them.
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < int(m_fields.size()); ++c) {
      const QString value = rows[i].value(c);
      const int width = m_ds.table().fields()[size_t(m_fields[size_t(c)])].width;
      if (xCP949Length(xTrimRight(value)) > width)
        tooLong.append({i + 1, QStringLiteral("%1열: %2바이트를 넘습니다 (%3)")
                                   .arg(xXlsColumnLetters(c))
                                   .arg(width)
                                   .arg(xSheetShortCell(value))});
    }
  if (!tooLong.isEmpty()) {
    xMessage(xSheetRefusalText(tooLong));
    return false;
  }
  // All rows are converted before the first write, so a character CP949 can't hold in the last row
  // still leaves the table untouched.
  std::vector<std::pair<uint32_t, Row>> writes;
  writes.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    QStringList values;
    for (int c = 0; c < int(m_fields.size()); ++c) values << rows[i].value(c);
    bool ok = false;
    Row row = rowOf(values, &ok);
    if (!ok) {
      xMessage(QStringLiteral("%1번째 줄: ").arg(i + 1) +
               TxEdit::refusedTextMessage(xCP949Unencodable(values.join(QString()))));
      return false;
    }
    writes.emplace_back(uint32_t(i + 1), std::move(row));
  }
  if (writes.empty()) return true;
  return guarded([&] {
    xAppendLock lock(m_ds.table());
    // A write that fails takes back the rows written before it (a killed
    // program has them taken back at the next start).
    xWriteJournal journal(m_ds.table(), xServerPath());
    try {
      writeRecords(writes);
    } catch (...) {
      // Undone while the append lock is still held, then thrown on so that guarded shows the error
      // and gives false.
      journal.undo();
      throw;
    }
  });
}
