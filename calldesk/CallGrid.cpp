/*
 * Turns records of the call log into grid rows, shows them through a Qt table model and follows
 * the log for records added later. A full load walks the date index backwards and sets a mark at
 * the record count; later ticks read the records above that mark and hand them back for appending.
 * The follower doesn't touch the model: its caller passes rows to setRows or append, and must load
 * again when a tick asks for a reload.
 */
#include "CallGrid.h"

#include <QBrush>
#include <algorithm>

#include "tables/uLibKV.h"

// Reads from wherever the log's cursor stands, so the caller positions it first. Date, time, kind,
// memo, CIDBUFF and CIDSTAT stay untrimmed, which is why data() trims the last two before
// comparing.
CallGridRow xReadCallRow(xDataSet& log) {
  CallGridRow g;
  auto f = [&log](const char* name) { return log.fieldText(QLatin1String(name)); };
  CallRow& r = g.row;
  r.date = f("CIDDATE");
  r.time = f("CIDTIME");
  r.dateTime = r.date + QLatin1Char(' ') + r.time;
  r.shown = f("CIDTELE").trimmed();
  r.custNo = f("CIDSERI").trimmed();
  r.name = f("CIDNAME").trimmed();
  r.addr = f("CIDADDR").trimmed();
  r.kind = f("CIDMODE");
  r.line = f("CIDLINE").trimmed();
  r.number = f("CIDDATA").trimmed();
  r.info = f("CIDMEMO");
  r.buff = f("CIDBUFF");
  r.stat = f("CIDSTAT");
  r.key = f("CIDSNUM").trimmed();
  g.recno = log.table().recNo();
  return g;
}

// ---- model ---------------------------------------------------------------------

int CallGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int CallGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString CallGridModel::text(int row, int column) const {
  const CallGridRow& g = m_rows.at(size_t(row));
  const CallRow& r = g.row;
  switch (column) {
    case ColNo:
      // Position in the grid, not a stored value: row 0 gives "   1", right-aligned in four
      // characters.
      return QString::number(row + 1).rightJustified(4, QLatin1Char(' '));
    case ColDateTime:
      return r.dateTime;
    case ColShown:
      return r.shown;
    case ColLine:
      return r.line;
    case ColName:
      return r.name;
    case ColAddr:
      return r.addr;
    case ColCustNo:
      return r.custNo;
    case ColKey:
      return r.key;
    case ColNumber:
      return r.number;
    case ColKind:
      return r.kind;
    case ColBuff:
      return r.buff;
    case ColStat:
      return r.stat;
    case ColMemo:
      return r.info;
    case ColRecno:
      return QString::number(g.recno);
  }
  return QString();
}

QVariant CallGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(m_rows.size())) return QVariant();
  const CallRow& r = m_rows.at(size_t(index.row())).row;
  if (role == Qt::DisplayRole) {
    QString t = text(index.row(), index.column());
    // The memo is flattened for display; text() still returns it with its line breaks.
    if (index.column() == ColMemo) t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return t;
  }
  if (role == Qt::BackgroundRole) {
    if (index.column() == ColDateTime && r.buff.trimmed() == QLatin1String("B")) return QBrush(Qt::yellow);
    if (index.column() == ColLine && r.stat.trimmed() == QLatin1String("S")) return QBrush(QColor(0, 255, 0));
  }
  return QVariant();
}

QVariant CallGridModel::headerData(int section, Qt::Orientation o, int role) const {
  // Positions must match the Column enum: a column added there needs its heading at the same place
  // here.
  static const char* const kHeaders[ColumnCount] = {"순번",     "수신일시", "전화번호",    "회선",     "고객명",
                                                    "고객주소", "고객번호", "cid일련번호", "수신번호", "C",
                                                    "B",        "S",        "메모",        "위치"};
  if (role != Qt::DisplayRole) return QVariant();
  if (o == Qt::Horizontal && section >= 0 && section < ColumnCount) return QString::fromUtf8(kHeaders[section]);
  return QVariant();
}

void CallGridModel::setRows(std::vector<CallGridRow> rows) {
  beginResetModel();
  m_rows = std::move(rows);
  endResetModel();
}

void CallGridModel::append(const CallGridRow& row) {
  const int n = int(m_rows.size());
  beginInsertRows(QModelIndex(), n, n);
  m_rows.push_back(row);
  endInsertRows();
}

void CallGridModel::refresh(int row, const CallGridRow& from) {
  // Date, time, shown number, line, received number, CIDSTAT, key and record number keep their
  // values.
  CallRow& r = m_rows.at(size_t(row)).row;
  r.name = from.row.name;
  r.addr = from.row.addr;
  r.custNo = from.row.custNo;
  r.kind = from.row.kind;
  r.info = from.row.info;
  r.buff = from.row.buff;
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void CallGridModel::setBuff(int row, const QString& buff) {
  m_rows.at(size_t(row)).row.buff = buff;
  // The whole row is announced because the CIDBUFF value also decides the background of the date
  // cell.
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int CallGridModel::findRecno(uint32_t recno, int within) const {
  const int n = int(m_rows.size());
  // Searches from the end, as recent calls lie there: with 250 rows and `within` 100 it tests rows
  // 249 down to 150.
  for (int i = n - 1; i >= 0 && i >= n - within; --i)
    if (m_rows[size_t(i)].recno == recno) return i;
  return -1;
}

// ---- follower ------------------------------------------------------------------

std::vector<CallGridRow> CallLogFollower::load(xDataSet& log, int max) {
  std::vector<CallGridRow> rows;
  xbase::Table& t = log.table();
  t.refresh();
  log.setOrderByName(QStringLiteral("CIDDATE"));
  t.goBottom();
  // Walks from the newest row back until `max` rows are held, so the rows arrive newest first and
  // are reversed afterwards.
  while (!t.bof() && !t.eof() && int(rows.size()) < max) {
    rows.push_back(xReadCallRow(log));
    t.skip(-1);
  }
  std::reverse(rows.begin(), rows.end());
  m_mark = t.recCount();
  // Record numbers noted earlier are covered by the new mark, so tick() would not meet them again.
  m_own.clear();
  return rows;
}

CallLogFollower::Tick CallLogFollower::tick(xDataSet& log) {
  Tick out;
  xbase::Table& t = log.table();
  t.refresh();
  const uint32_t count = t.recCount();
  // The mark is left as it is, so ticks keep asking for a reload until load() sets a new one or
  // the count catches up.
  if (count < m_mark) {
    out.reload = true;
    return out;
  }
  // With the mark at 120 and a count of 123, records 121 to 123 are visited; if 122 was noted as
  // own, it is forgotten and skipped.
  for (uint32_t recno = m_mark + 1; recno <= count; ++recno) {
    if (m_own.remove(recno)) continue;
    t.goTo(recno);
    if (t.eof() || t.deleted()) continue;
    out.added.push_back(xReadCallRow(log));
  }
  m_mark = count;
  return out;
}
