#include "CallGrid.h"

#include <QBrush>
#include <algorithm>

#include "tables/uLibKV.h"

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

int CallGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int CallGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString CallGridModel::text(int row, int column) const {
  const CallGridRow& g = rows_.at(size_t(row));
  const CallRow& r = g.row;
  switch (column) {
    case ColNo:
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
  if (!index.isValid() || index.row() >= int(rows_.size())) return QVariant();
  const CallRow& r = rows_.at(size_t(index.row())).row;
  if (role == Qt::DisplayRole) {
    QString t = text(index.row(), index.column());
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
  static const char* const kHeaders[ColumnCount] = {"순번",     "수신일시", "전화번호",    "회선",     "고객명",
                                                    "고객주소", "고객번호", "cid일련번호", "수신번호", "C",
                                                    "B",        "S",        "메모",        "위치"};
  if (role != Qt::DisplayRole) return QVariant();
  if (o == Qt::Horizontal && section >= 0 && section < ColumnCount) return QString::fromUtf8(kHeaders[section]);
  return QVariant();
}

void CallGridModel::setRows(std::vector<CallGridRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void CallGridModel::append(const CallGridRow& row) {
  const int n = int(rows_.size());
  beginInsertRows(QModelIndex(), n, n);
  rows_.push_back(row);
  endInsertRows();
}

void CallGridModel::refresh(int row, const CallGridRow& from) {
  CallRow& r = rows_.at(size_t(row)).row;
  r.name = from.row.name;
  r.addr = from.row.addr;
  r.custNo = from.row.custNo;
  r.kind = from.row.kind;
  r.info = from.row.info;
  r.buff = from.row.buff;
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void CallGridModel::setBuff(int row, const QString& buff) {
  rows_.at(size_t(row)).row.buff = buff;
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int CallGridModel::findRecno(uint32_t recno, int within) const {
  const int n = int(rows_.size());
  for (int i = n - 1; i >= 0 && i >= n - within; --i)
    if (rows_[size_t(i)].recno == recno) return i;
  return -1;
}

// ---- follower ------------------------------------------------------------------

std::vector<CallGridRow> CallLogFollower::load(xDataSet& log, int max) {
  std::vector<CallGridRow> rows;
  xbase::Table& t = log.table();
  t.refresh();
  log.setOrderByName(QStringLiteral("CIDDATE"));
  t.goBottom();
  while (!t.bof() && !t.eof() && int(rows.size()) < max) {
    rows.push_back(xReadCallRow(log));
    t.skip(-1);
  }
  std::reverse(rows.begin(), rows.end());
  mark_ = t.recCount();
  own_.clear();
  return rows;
}

CallLogFollower::Tick CallLogFollower::tick(xDataSet& log) {
  Tick out;
  xbase::Table& t = log.table();
  t.refresh();
  const uint32_t count = t.recCount();
  if (count < mark_) {
    out.reload = true;
    return out;
  }
  for (uint32_t recno = mark_ + 1; recno <= count; ++recno) {
    if (own_.remove(recno)) continue;
    t.goTo(recno);
    if (t.eof() || t.deleted()) continue;
    out.added.push_back(xReadCallRow(log));
  }
  mark_ = count;
  return out;
}
