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
  table_ = table;
  columns_ = columns;
  alignment_.clear();
  fieldOf_.clear();
  if (table_ && table_->isOpen() && columns_.isEmpty()) {
    for (const xbase::Field& f : table_->fields()) {
      xGridColumn c;
      c.field = QString::fromStdString(f.name);
      c.title = c.field;
      columns_.push_back(c);
    }
  }
  for (const xGridColumn& c : columns_)
    fieldOf_.push_back(table_ && table_->isOpen() && !c.field.isEmpty() ? table_->fieldIndex(c.field.toStdString())
                                                                        : -1);
  resetRows();
  lastCount_ = table_ && table_->isOpen() ? table_->recCount() : 0;
  endResetModel();
}

void xTableModel::setFetchSize(int rows) { fetchSize_ = rows > 0 ? rows : 1; }

void xTableModel::resetRows() {
  announcedRecNo_ = ~uint32_t(0);
  rows_.clear();
  cache_.clear();
  headDone_ = true;
  before_ = 0;
  done_ = !(table_ && table_->isOpen());
  if (!done_) walk(fetchSize_);
}

bool xTableModel::visible(uint32_t recno) const {
  std::string rec;
  if (recno == 0 || !table_ || !table_->isOpen() || !table_->readRecord(recno, rec)) return false;
  return table_->isVisible(xbase::RecordView{&table_->fields(), rec.data(), recno});
}

bool xTableModel::walkBack(uint32_t recno, size_t count, std::vector<uint32_t>& out) const {
  xbase::RecordOrder* order = table_->order();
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
  const bool atHead = walkBack(recno, static_cast<size_t>(std::max(fetchSize_ / 2, 1)), back);
  beginResetModel();
  rows_.assign(back.rbegin(), back.rend());
  rows_.push_back(recno);
  cache_.clear();
  headDone_ = atHead;
  before_ = atHead ? 0 : -1;
  done_ = false;
  walk(fetchSize_);
  endResetModel();
}

void xTableModel::fetchBefore() {
  if (headDone_ || !table_ || !table_->isOpen()) return;
  if (rows_.empty()) {
    resetRows();
    return;
  }
  std::vector<uint32_t> back;
  headDone_ = walkBack(rows_.front(), static_cast<size_t>(fetchSize_), back);
  if (headDone_) before_ = static_cast<long>(back.size());
  if (back.empty()) return;
  beginInsertRows(QModelIndex(), 0, static_cast<int>(back.size()) - 1);
  rows_.insert(rows_.begin(), back.rbegin(), back.rend());
  cache_.clear();  // cached by row, and every row moved
  if (before_ >= 0) before_ -= static_cast<long>(back.size());
  endInsertRows();
}

long xTableModel::rowsBefore() {
  if (headDone_) return 0;
  if (before_ < 0) {
    std::vector<uint32_t> back;
    walkBack(rows_.front(), ~size_t(0), back);
    before_ = static_cast<long>(back.size());
  }
  return before_;
}

bool xTableModel::walk(int count, uint32_t from) {
  if (done_ || !table_ || !table_->isOpen()) return false;
  xbase::RecordOrder* order = table_->order();
  std::string rec;
  int added = 0;
  uint32_t r = !rows_.empty() ? order->next(rows_.back()) : from ? from : order->first();
  while (r != 0 && added < count) {
    if (table_->readRecord(r, rec)) {
      xbase::RecordView view{&table_->fields(), rec.data(), r};
      if (table_->isVisible(view)) {
        rows_.push_back(r);
        ++added;
      }
    }
    if (added >= count) break;
    r = order->next(r);
  }
  if (r == 0) done_ = true;
  return added > 0;
}

int xTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int xTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_.size(); }

bool xTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !done_; }

void xTableModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || done_) return;
  const size_t before = rows_.size();
  std::vector<uint32_t> keep;
  // Walk first, then announce the rows (the walk decides how many there are).
  walk(fetchSize_);
  const size_t after = rows_.size();
  if (after == before) return;
  keep.assign(rows_.begin() + static_cast<long>(before), rows_.end());
  rows_.resize(before);
  beginInsertRows(QModelIndex(), static_cast<int>(before), static_cast<int>(after) - 1);
  rows_.insert(rows_.end(), keep.begin(), keep.end());
  endInsertRows();
}

void xTableModel::fetchAll() {
  while (canFetchBefore()) {
    const int saved = fetchSize_;
    fetchSize_ = 65536;
    fetchBefore();
    fetchSize_ = saved;
  }
  while (canFetchMore()) {
    const int saved = fetchSize_;
    fetchSize_ = 65536;
    fetchMore();
    fetchSize_ = saved;
  }
}

uint32_t xTableModel::recNoAt(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : 0;
}

const std::string* xTableModel::recordOf(int row) const {
  auto it = cache_.constFind(row);
  if (it != cache_.constEnd()) return &it.value();
  if (!table_ || !table_->isOpen()) return nullptr;
  if (cache_.size() >= kCacheRows) cache_.clear();
  std::string rec;
  if (!table_->readRecord(recNoAt(row), rec)) return nullptr;
  return &cache_.insert(row, std::move(rec)).value();
}

QString xTableModel::cellText(int row, int column) const {
  const std::string* rec = recordOf(row);
  if (!rec) return QString();
  xbase::RecordView view{&table_->fields(), rec->data(), recNoAt(row)};
  const xGridColumn& c = columns_[column];
  if (c.calc) return c.calc(view);
  const int f = fieldOf_[static_cast<size_t>(column)];
  if (f < 0) return QString();
  const std::string_view raw = view.raw(static_cast<size_t>(f));
  if (table_->fields()[static_cast<size_t>(f)].type == 'M') return QString();
  const QString text = xFromCP949(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())));
  return table_->fields()[static_cast<size_t>(f)].type == 'N' ? text.trimmed() : tableModelRightTrimmed(text);
}

int xTableModel::alignmentOf(int column) const {
  if (alignment_.contains(column)) return alignment_.value(column);
  if (columns_[column].alignment) return columns_[column].alignment;
  const int f = fieldOf_[static_cast<size_t>(column)];
  const bool number = f >= 0 && table_ && table_->isOpen() && table_->fields()[static_cast<size_t>(f)].type == 'N';
  return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

QVariant xTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) || index.column() >= columns_.size())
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
  if (section < 0 || section >= columns_.size()) return QVariant();
  if (role == Qt::DisplayRole) return columns_[section].title;
  if (role == kFieldNameRole) return columns_[section].field;
  if (role == kColumnAlignRole) return alignmentOf(section);
  return QVariant();
}

bool xTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return false;
  if (role == kColumnAlignRole) {
    alignment_.insert(section, value.toInt());
  } else if (role == Qt::DisplayRole || role == Qt::EditRole) {
    columns_[section].title = value.toString();
  } else {
    return false;
  }
  emit headerDataChanged(orientation, section, section);
  if (role == kColumnAlignRole && !rows_.empty())
    emit dataChanged(index(0, section), index(static_cast<int>(rows_.size()) - 1, section), {Qt::TextAlignmentRole});
  return true;
}

int xTableModel::rowOfRecNo(uint32_t recno) {
  if (recno == 0) return -1;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i] == recno) return static_cast<int>(i);
  const size_t limit = rows_.size() + kReachAhead;
  while (canFetchMore() && rows_.size() < limit) {
    const size_t from = rows_.size();
    fetchMore();
    for (size_t i = from; i < rows_.size(); ++i)
      if (rows_[i] == recno) return static_cast<int>(i);
  }
  // Far ahead, or before a window that does not start at the first row:
  // move the window to the record rather than walk every row up to it.
  if ((canFetchMore() || canFetchBefore()) && visible(recno)) {
    centreOn(recno);
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i] == recno) return static_cast<int>(i);
  }
  // A visible record the rows read so far miss: other PCs added, deleted or
  // changed rows since the grid read them (a search found one of theirs).
  // Read the rows again, as far as the grid had read, and look once more;
  // the record count stays for the next refresh() to report.
  if (tableModelRereading || !visible(recno)) return -1;
  tableModelRereading = true;
  const uint32_t count = lastCount_;
  try {
    refresh();
  } catch (...) {
    tableModelRereading = false;
    throw;
  }
  tableModelRereading = false;
  lastCount_ = count;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i] == recno) return static_cast<int>(i);
  while (canFetchMore() && rows_.size() < limit) {
    const size_t from = rows_.size();
    fetchMore();
    for (size_t i = from; i < rows_.size(); ++i)
      if (rows_[i] == recno) return static_cast<int>(i);
  }
  // Still outside the rows read: the window moves to it.
  centreOn(recno);
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i] == recno) return static_cast<int>(i);
  return -1;
}

int xTableModel::currentRow() {
  if (!table_ || !table_->isOpen() || table_->eof()) return -1;
  return rowOfRecNo(table_->recNo());
}

bool xTableModel::setCurrentRow(int row) {
  const uint32_t r = recNoAt(row);
  if (r == 0 || !table_ || !table_->isOpen()) return false;
  if (table_->recNo() != r || table_->eof()) table_->goTo(r);
  announce(row);
  return true;
}

void xTableModel::syncCurrent() {
  const int row = currentRow();
  announcedRecNo_ = ~uint32_t(0);  // always tell, even when nothing moved
  announce(row);
}

void xTableModel::announce(int row) {
  const uint32_t r = (table_ && table_->isOpen() && !table_->eof()) ? table_->recNo() : 0;
  if (r == announcedRecNo_ && row == announcedRow_) return;
  announcedRecNo_ = r;
  announcedRow_ = row;
  emit currentRowChanged(row);
}

QString xTableModel::positionText() const {
  if (!table_ || !table_->isOpen()) return QStringLiteral("0/0");
  const uint32_t count = table_->recCount();
  const uint32_t r = table_->eof() ? 0 : table_->recNo();
  return QStringLiteral("%1/%2").arg(r).arg(count);
}

QString xTableModel::rowPositionText() {
  if (!table_ || !table_->isOpen()) return QStringLiteral("0/0");
  return QStringLiteral("%1/%2").arg(currentPosition()).arg(table_->recCount());
}

long xTableModel::positionOfRow(int row) { return row < 0 ? 0 : row + 1 + rowsBefore(); }

bool xTableModel::refresh() {
  if (!table_ || !table_->isOpen()) {
    if (!rows_.empty()) {
      beginResetModel();
      rows_.clear();
      cache_.clear();
      done_ = true;
      endResetModel();
    }
    return false;
  }
  const uint32_t count = table_->recCount();
  const bool changed = count != lastCount_;
  lastCount_ = count;

  // Walk again from the window's first row as far as the grid had read,
  // then compare.
  const size_t shown = rows_.size();
  const int reach = static_cast<int>(std::max<size_t>(shown, static_cast<size_t>(fetchSize_)));
  std::vector<uint32_t> old;
  old.swap(rows_);
  const bool wasDone = done_;
  const uint32_t anchor = headDone_ || old.empty() ? 0 : old.front();
  if (anchor) before_ = -1;  // other PCs may have changed the rows before it
  done_ = false;
  cache_.clear();
  walk(reach, anchor);
  std::vector<uint32_t> fresh;
  fresh.swap(rows_);
  const bool moreNow = !done_;

  if (fresh == old && moreNow == !wasDone) {
    rows_.swap(fresh);
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, columns_.size() - 1));
  } else if (fresh.size() >= old.size() && std::equal(old.begin(), old.end(), fresh.begin())) {
    // Rows were added at the end (the usual case: another PC appended).
    const int oldSize = static_cast<int>(old.size());
    rows_.swap(old);
    if (fresh.size() > rows_.size()) {
      beginInsertRows(QModelIndex(), oldSize, static_cast<int>(fresh.size()) - 1);
      rows_.swap(fresh);
      endInsertRows();
    }
    if (oldSize > 0)  // contents of the rows already shown may have changed
      emit dataChanged(index(0, 0), index(oldSize - 1, columns_.size() - 1));
  } else {
    beginResetModel();
    if (anchor) {
      // The window's rows changed under it (another order, deletions):
      // start again at the first row; announcing the current record below
      // moves the window to it when it lies far ahead.
      rows_.clear();
      headDone_ = true;
      before_ = 0;
      done_ = false;
      walk(reach);
    } else {
      rows_.swap(fresh);
    }
    endResetModel();
    // The view lost its current row with the reset: tell it again.
    announcedRecNo_ = ~uint32_t(0);
  }
  // The current record may have gone (deleted, filtered out) or moved rows.
  announce(currentRow());
  return changed;
}

void xTableModel::followView(QTableView* view) {
  if (!view) return;
  // One view at a time; calling again (every show of a screen) replaces the
  // previous links instead of adding more.
  for (const QMetaObject::Connection& c : follow_) disconnect(c);
  follow_.clear();
  if (followed_) followed_->removeEventFilter(this);
  followed_ = view;
  view->installEventFilter(this);
  // What xShownRowOf asks: the view's highlighted row is the table's record.
  view->setProperty("xTableModelFollows", true);
  follow_.push_back(connect(view, &QObject::destroyed, this, [this, view] {
    if (followed_ == view) followed_ = nullptr;
  }));
  if (view->model() != this) view->setModel(this);
  follow_.push_back(connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                            [this](const QModelIndex& current, const QModelIndex&) {
                              if (!current.isValid()) return;
                              setCurrentRow(current.row());
                              if (current.row() == 0 && canFetchBefore())
                                QMetaObject::invokeMethod(this, &xTableModel::fetchBefore, Qt::QueuedConnection);
                            }));
  // Rows put in before the window's first row keep the view on the rows it
  // showed.
  follow_.push_back(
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
  follow_.push_back(connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
    if (value == bar->minimum() && canFetchBefore())
      QMetaObject::invokeMethod(this, &xTableModel::fetchBefore, Qt::QueuedConnection);
  }));
  follow_.push_back(connect(this, &xTableModel::currentRowChanged, view, [view](int row) {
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
  if (watched == followed_ && event->type() == QEvent::KeyPress && canFetchBefore() &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::MoveToStartOfDocument)) {
    beginResetModel();
    resetRows();
    endResetModel();
  }
  return QAbstractTableModel::eventFilter(watched, event);
}

#include "moc_xTableModel.cpp"
