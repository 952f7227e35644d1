#include "tables/xTableModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include "text/xCodePage.h"
#include "settings/xSettings.h"

namespace {

// Rows whose records stay cached; a screenful is a few dozen rows.
constexpr int kCacheRows = 4096;

// How many rows past those already read the model walks to find a record
// before it moves its window to the record instead.
constexpr size_t kReachAhead = 2048;

// Set while rowOfRecNo reads the rows again for a record they missed: the
// reading asks for the current row itself, which must not read once more.
thread_local bool tableModelRereading = false;

QString tableModelRightTrimmed(const QString& s) {
  int n = s.size();
  while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
  return s.left(n);
}

}  // namespace

xTableModel::xTableModel(QObject* parent) : QAbstractTableModel(parent) {}
xTableModel::~xTableModel() = default;

void xTableModel::setTable(xbase::Table* table, const QList<xGridColumn>& columns) {
  beginResetModel();
  m_table = table;
  m_columns = columns;
  m_alignment.clear();
  m_fieldOf.clear();
  if (m_table && m_table->isOpen() && m_columns.isEmpty()) {
    for (const xbase::Field& f : m_table->fields()) {
      xGridColumn c;
      c.field = QString::fromStdString(f.name);
      c.title = c.field;
      m_columns.push_back(c);
    }
  }
  for (const xGridColumn& c : m_columns)
    m_fieldOf.push_back(m_table && m_table->isOpen() && !c.field.isEmpty() ? m_table->fieldIndex(c.field.toStdString())
                                                                           : -1);
  resetRows();
  m_lastCount = m_table && m_table->isOpen() ? m_table->recCount() : 0;
  endResetModel();
}

void xTableModel::setFetchSize(int rows) { m_fetchSize = rows > 0 ? rows : 1; }

void xTableModel::resetRows() {
  m_announcedRecNo = ~uint32_t(0);
  m_rows.clear();
  m_cache.clear();
  m_headDone = true;
  m_before = 0;
  m_done = !(m_table && m_table->isOpen());
  if (!m_done) walk(m_fetchSize);
}

bool xTableModel::visible(uint32_t recno) const {
  std::string rec;
  if (recno == 0 || !m_table || !m_table->isOpen() || !m_table->readRecord(recno, rec)) return false;
  return m_table->isVisible(xbase::RecordView{&m_table->fields(), rec.data(), recno});
}

bool xTableModel::walkBack(uint32_t recno, size_t count, std::vector<uint32_t>& out) const {
  xbase::RecordOrder* order = m_table->order();
  uint32_t r = order->prev(recno);
  while (r != 0 && out.size() < count) {
    if (visible(r)) out.push_back(r);
    if (out.size() >= count) break;
    r = order->prev(r);
  }
  // Stopped at `count`: whether rows lie before is left to the next walk.
  return r == 0;
}

void xTableModel::centreOn(uint32_t recno) {
  std::vector<uint32_t> back;
  const bool atHead = walkBack(recno, static_cast<size_t>(std::max(m_fetchSize / 2, 1)), back);
  beginResetModel();
  m_rows.assign(back.rbegin(), back.rend());
  m_rows.push_back(recno);
  m_cache.clear();
  m_headDone = atHead;
  m_before = atHead ? 0 : -1;
  m_done = false;
  walk(m_fetchSize);
  endResetModel();
}

void xTableModel::fetchBefore() {
  if (m_headDone || !m_table || !m_table->isOpen()) return;
  if (m_rows.empty()) {
    resetRows();
    return;
  }
  std::vector<uint32_t> back;
  m_headDone = walkBack(m_rows.front(), static_cast<size_t>(m_fetchSize), back);
  if (m_headDone) m_before = static_cast<long>(back.size());
  if (back.empty()) return;
  beginInsertRows(QModelIndex(), 0, static_cast<int>(back.size()) - 1);
  m_rows.insert(m_rows.begin(), back.rbegin(), back.rend());
  m_cache.clear();  // cached by row, and every row moved
  if (m_before >= 0) m_before -= static_cast<long>(back.size());
  endInsertRows();
}

long xTableModel::rowsBefore() {
  if (m_headDone) return 0;
  if (m_before < 0) {
    std::vector<uint32_t> back;
    walkBack(m_rows.front(), ~size_t(0), back);
    m_before = static_cast<long>(back.size());
  }
  return m_before;
}

bool xTableModel::walk(int count, uint32_t from) {
  if (m_done || !m_table || !m_table->isOpen()) return false;
  xbase::RecordOrder* order = m_table->order();
  std::string rec;
  int added = 0;
  uint32_t r = !m_rows.empty() ? order->next(m_rows.back()) : from ? from : order->first();
  while (r != 0 && added < count) {
    if (m_table->readRecord(r, rec)) {
      xbase::RecordView view{&m_table->fields(), rec.data(), r};
      if (m_table->isVisible(view)) {
        m_rows.push_back(r);
        ++added;
      }
    }
    if (added >= count) break;
    r = order->next(r);
  }
  if (r == 0) m_done = true;
  return added > 0;
}

int xTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int xTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns.size(); }

bool xTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !m_done; }

void xTableModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || m_done) return;
  const size_t before = m_rows.size();
  std::vector<uint32_t> keep;
  // Walk first, then announce the rows (the walk decides how many there are).
  walk(m_fetchSize);
  const size_t after = m_rows.size();
  if (after == before) return;
  keep.assign(m_rows.begin() + static_cast<long>(before), m_rows.end());
  m_rows.resize(before);
  beginInsertRows(QModelIndex(), static_cast<int>(before), static_cast<int>(after) - 1);
  m_rows.insert(m_rows.end(), keep.begin(), keep.end());
  endInsertRows();
}

void xTableModel::fetchAll() {
  while (canFetchBefore()) {
    const int saved = m_fetchSize;
    m_fetchSize = 65536;
    fetchBefore();
    m_fetchSize = saved;
  }
  while (canFetchMore()) {
    const int saved = m_fetchSize;
    m_fetchSize = 65536;
    fetchMore();
    m_fetchSize = saved;
  }
}

uint32_t xTableModel::recNoAt(int row) const {
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : 0;
}

const std::string* xTableModel::recordOf(int row) const {
  auto it = m_cache.constFind(row);
  if (it != m_cache.constEnd()) return &it.value();
  if (!m_table || !m_table->isOpen()) return nullptr;
  if (m_cache.size() >= kCacheRows) m_cache.clear();
  std::string rec;
  if (!m_table->readRecord(recNoAt(row), rec)) return nullptr;
  return &m_cache.insert(row, std::move(rec)).value();
}

QString xTableModel::cellText(int row, int column) const {
  const std::string* rec = recordOf(row);
  if (!rec) return QString();
  xbase::RecordView view{&m_table->fields(), rec->data(), recNoAt(row)};
  const xGridColumn& c = m_columns[column];
  if (c.calc) return c.calc(view);
  const int f = m_fieldOf[static_cast<size_t>(column)];
  if (f < 0) return QString();
  const std::string_view raw = view.raw(static_cast<size_t>(f));
  if (m_table->fields()[static_cast<size_t>(f)].type == 'M') return QString();
  const QString text = xFromCP949(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())));
  return m_table->fields()[static_cast<size_t>(f)].type == 'N' ? text.trimmed() : tableModelRightTrimmed(text);
}

int xTableModel::alignmentOf(int column) const {
  if (m_alignment.contains(column)) return m_alignment.value(column);
  if (m_columns[column].alignment) return m_columns[column].alignment;
  const int f = m_fieldOf[static_cast<size_t>(column)];
  const bool number = f >= 0 && m_table && m_table->isOpen() && m_table->fields()[static_cast<size_t>(f)].type == 'N';
  return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

QVariant xTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()) || index.column() >= m_columns.size())
    return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
      return alignmentOf(index.column());
    default:
      return QVariant();
  }
}

QVariant xTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (role == Qt::DisplayRole) return static_cast<qulonglong>(recNoAt(section));
    return QVariant();
  }
  if (section < 0 || section >= m_columns.size()) return QVariant();
  if (role == Qt::DisplayRole) return m_columns[section].title;
  if (role == kFieldNameRole) return m_columns[section].field;
  if (role == kColumnAlignRole) return alignmentOf(section);
  return QVariant();
}

bool xTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return false;
  if (role == kColumnAlignRole) {
    m_alignment.insert(section, value.toInt());
  } else if (role == Qt::DisplayRole || role == Qt::EditRole) {
    m_columns[section].title = value.toString();
  } else {
    return false;
  }
  emit headerDataChanged(orientation, section, section);
  if (role == kColumnAlignRole && !m_rows.empty())
    emit dataChanged(index(0, section), index(static_cast<int>(m_rows.size()) - 1, section), {Qt::TextAlignmentRole});
  return true;
}

int xTableModel::rowOfRecNo(uint32_t recno) {
  if (recno == 0) return -1;
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i] == recno) return static_cast<int>(i);
  const size_t limit = m_rows.size() + kReachAhead;
  while (canFetchMore() && m_rows.size() < limit) {
    const size_t from = m_rows.size();
    fetchMore();
    for (size_t i = from; i < m_rows.size(); ++i)
      if (m_rows[i] == recno) return static_cast<int>(i);
  }
  // Far ahead, or before a window that does not start at the first row:
  // move the window to the record rather than walk every row up to it.
  if ((canFetchMore() || canFetchBefore()) && visible(recno)) {
    centreOn(recno);
    for (size_t i = 0; i < m_rows.size(); ++i)
      if (m_rows[i] == recno) return static_cast<int>(i);
  }
  // A visible record the rows read so far miss: other PCs added, deleted or
  // changed rows since the grid read them (a search found one of theirs).
  // Read the rows again, as far as the grid had read, and look once more;
  // the record count stays for the next refresh() to report.
  if (tableModelRereading || !visible(recno)) return -1;
  tableModelRereading = true;
  const uint32_t count = m_lastCount;
  try {
    refresh();
  } catch (...) {
    tableModelRereading = false;
    throw;
  }
  tableModelRereading = false;
  m_lastCount = count;
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i] == recno) return static_cast<int>(i);
  while (canFetchMore() && m_rows.size() < limit) {
    const size_t from = m_rows.size();
    fetchMore();
    for (size_t i = from; i < m_rows.size(); ++i)
      if (m_rows[i] == recno) return static_cast<int>(i);
  }
  // Still outside the rows read: the window moves to it.
  centreOn(recno);
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i] == recno) return static_cast<int>(i);
  return -1;
}

int xTableModel::currentRow() {
  if (!m_table || !m_table->isOpen() || m_table->eof()) return -1;
  return rowOfRecNo(m_table->recNo());
}

bool xTableModel::setCurrentRow(int row) {
  const uint32_t r = recNoAt(row);
  if (r == 0 || !m_table || !m_table->isOpen()) return false;
  if (m_table->recNo() != r || m_table->eof()) m_table->goTo(r);
  announce(row);
  return true;
}

void xTableModel::syncCurrent() {
  const int row = currentRow();
  m_announcedRecNo = ~uint32_t(0);  // always tell, even when nothing moved
  announce(row);
}

void xTableModel::announce(int row) {
  const uint32_t r = (m_table && m_table->isOpen() && !m_table->eof()) ? m_table->recNo() : 0;
  if (r == m_announcedRecNo && row == m_announcedRow) return;
  m_announcedRecNo = r;
  m_announcedRow = row;
  emit currentRowChanged(row);
}

QString xTableModel::positionText() const {
  if (!m_table || !m_table->isOpen()) return QStringLiteral("0/0");
  const uint32_t count = m_table->recCount();
  const uint32_t r = m_table->eof() ? 0 : m_table->recNo();
  return QStringLiteral("%1/%2").arg(r).arg(count);
}

QString xTableModel::rowPositionText() {
  if (!m_table || !m_table->isOpen()) return QStringLiteral("0/0");
  return QStringLiteral("%1/%2").arg(currentPosition()).arg(m_table->recCount());
}

long xTableModel::positionOfRow(int row) { return row < 0 ? 0 : row + 1 + rowsBefore(); }

bool xTableModel::refresh() {
  if (!m_table || !m_table->isOpen()) {
    if (!m_rows.empty()) {
      beginResetModel();
      m_rows.clear();
      m_cache.clear();
      m_done = true;
      endResetModel();
    }
    return false;
  }
  const uint32_t count = m_table->recCount();
  const bool changed = count != m_lastCount;
  m_lastCount = count;

  // Walk again from the window's first row as far as the grid had read,
  // then compare.
  const size_t shown = m_rows.size();
  const int reach = static_cast<int>(std::max<size_t>(shown, static_cast<size_t>(m_fetchSize)));
  std::vector<uint32_t> old;
  old.swap(m_rows);
  const bool wasDone = m_done;
  const uint32_t anchor = m_headDone || old.empty() ? 0 : old.front();
  if (anchor) m_before = -1;  // other PCs may have changed the rows before it
  m_done = false;
  m_cache.clear();
  walk(reach, anchor);
  std::vector<uint32_t> fresh;
  fresh.swap(m_rows);
  const bool moreNow = !m_done;

  if (fresh == old && moreNow == !wasDone) {
    m_rows.swap(fresh);
    if (!m_rows.empty())
      emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, m_columns.size() - 1));
  } else if (fresh.size() >= old.size() && std::equal(old.begin(), old.end(), fresh.begin())) {
    // Rows were added at the end (the usual case: another PC appended).
    const int oldSize = static_cast<int>(old.size());
    m_rows.swap(old);
    if (fresh.size() > m_rows.size()) {
      beginInsertRows(QModelIndex(), oldSize, static_cast<int>(fresh.size()) - 1);
      m_rows.swap(fresh);
      endInsertRows();
    }
    if (oldSize > 0)  // contents of the rows already shown may have changed
      emit dataChanged(index(0, 0), index(oldSize - 1, m_columns.size() - 1));
  } else {
    beginResetModel();
    if (anchor) {
      // The window's rows changed under it (another order, deletions):
      // start again at the first row; announcing the current record below
      // moves the window to it when it lies far ahead.
      m_rows.clear();
      m_headDone = true;
      m_before = 0;
      m_done = false;
      walk(reach);
    } else {
      m_rows.swap(fresh);
    }
    endResetModel();
    // The view lost its current row with the reset: tell it again.
    m_announcedRecNo = ~uint32_t(0);
  }
  // The current record may have gone (deleted, filtered out) or moved rows.
  announce(currentRow());
  return changed;
}

void xTableModel::followView(QTableView* view) {
  if (!view) return;
  // One view at a time; calling again (every show of a screen) replaces the
  // previous links instead of adding more.
  for (const QMetaObject::Connection& c : m_follow) disconnect(c);
  m_follow.clear();
  if (m_followed) m_followed->removeEventFilter(this);
  m_followed = view;
  view->installEventFilter(this);
  // What xShownRowOf asks: the view's highlighted row is the table's record.
  view->setProperty("xTableModelFollows", true);
  m_follow.push_back(connect(view, &QObject::destroyed, this, [this, view] {
    if (m_followed == view) m_followed = nullptr;
  }));
  if (view->model() != this) view->setModel(this);
  m_follow.push_back(connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                             [this](const QModelIndex& current, const QModelIndex&) {
                               if (!current.isValid()) return;
                               setCurrentRow(current.row());
                               if (current.row() == 0 && canFetchBefore())
                                 QMetaObject::invokeMethod(this, &xTableModel::fetchBefore, Qt::QueuedConnection);
                             }));
  // Rows put in before the window's first row keep the view on the rows it
  // showed.
  m_follow.push_back(
      connect(this, &QAbstractItemModel::rowsInserted, view, [this, view](const QModelIndex&, int first, int last) {
        if (first != 0 || last + 1 >= rowCount()) return;
        view->doItemsLayout();
        const int n = last - first + 1;
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->value() + (view->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                                          ? n
                                          : n * view->verticalHeader()->defaultSectionSize()));
      }));
  // Scrolled up to a window's first row: the rows before it come in.
  QScrollBar* bar = view->verticalScrollBar();
  m_follow.push_back(connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
    if (value == bar->minimum() && canFetchBefore())
      QMetaObject::invokeMethod(this, &xTableModel::fetchBefore, Qt::QueuedConnection);
  }));
  m_follow.push_back(connect(this, &xTableModel::currentRowChanged, view, [view](int row) {
    if (row < 0) {
      // The current record is on no row (gone, filtered out, at the end):
      // no row stays highlighted as if it were.
      view->selectionModel()->clearCurrentIndex();
      view->clearSelection();
      return;
    }
    const QModelIndex idx = view->model()->index(row, std::max(0, view->currentIndex().column()));
    if (view->currentIndex().row() != row) view->setCurrentIndex(idx);
    view->scrollTo(idx);
  }));
}

bool xTableModel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_followed && event->type() == QEvent::KeyPress && canFetchBefore() &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::MoveToStartOfDocument)) {
    beginResetModel();
    resetRows();
    endResetModel();
  }
  return QAbstractTableModel::eventFilter(watched, event);
}

#include "moc_xTableModel.cpp"
