/*
 * Shows two call-log tables as one long list in a dialog, where calls can be deleted, matched to
 * customers again or saved as a sheet. LoadFullLog() opens both tables, and the model's load()
 * notes only the table and record number of each row. The cells are read later, when the grid or
 * an action asks for them, by moving that table's cursor. Window and model share the two data
 * sets, so code that needs a certain record must position the table itself. Row numbers, red marks
 * and cached cells hold until the next load.
 */
#include "uKVCallerAll.h"

#include <QApplication>
#include <QBrush>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "uKVCallerComp.h"
#include "grids/xKeepRowInView.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

// ---- model ----------------------------------------------------------------------------

FullLogModel::FullLogModel(xDataSet& older, xDataSet& current, QObject* parent)
    : QAbstractTableModel(parent), m_older(older), m_current(current) {}

// Walks both tables in date order and keeps record numbers only. The limit is shared: with max at
// 200000 and 150000 older rows, at most 50000 current ones follow.
void FullLogModel::load(int max) {
  beginResetModel();
  m_refs.clear();
  // Marks and cached cells are keyed by row number, which may mean another call after the reset.
  m_deleted.clear();
  m_cache.clear();
  for (xDataSet* log : {&m_older, &m_current}) {
    // A log that is not open adds no rows; the other is still listed.
    if (!log->active()) continue;
    xbase::Table& t = log->table();
    t.refresh();
    log->setOrderByName(QStringLiteral("CIDDATE"));
    for (t.goTop(); !t.eof() && int(m_refs.size()) < max; t.skip(1)) m_refs.push_back({t.recNo(), log == &m_older});
  }
  endResetModel();
}

int FullLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_refs.size()); }

int FullLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Returns the row's cells from the cache or reads them, which moves the table's cursor. The cache
// owns the list and drops old ones beyond 4096 rows, so the reference must be used before another
// row is asked for.
const QStringList& FullLogModel::cells(int row) const {
  if (QStringList* hit = m_cache.object(row)) return *hit;
  const Ref& r = m_refs.at(size_t(row));
  xDataSet& log = r.older ? m_older : m_current;
  log.table().goTo(r.recno);
  auto f = [&log](const char* name) { return log.fieldText(QLatin1String(name)); };
  // The values must be appended in the order of the Column enum. ColStat comes from CIDSTAT in the
  // older log but from CIDGOTO in the current one.
  auto* c = new QStringList;
  if (!log.table().eof()) {
    *c << xIntPadLeft(row + 1, 6) << f("CIDDATE") + QLatin1Char(' ') + f("CIDTIME") << f("CIDTELE") << f("CIDLINE")
       << f("CIDSERI") << f("CIDNAME") << f("CIDADDR") << f("CIDDATA") << f("CIDSNUM") << f("CIDMODE") << f("CIDBUFF")
       << (r.older ? f("CIDSTAT") : f("CIDGOTO")) << QString(r.older ? QStringLiteral("D") : QStringLiteral("T"))
       << QString::number(r.recno);
  } else {
    // A record that is no longer there yields empty cells, so that a row has ColumnCount of them
    // in this case too.
    for (int i = 0; i < ColumnCount; ++i) *c << QString();
  }
  m_cache.insert(row, c);
  return *c;
}

QString FullLogModel::text(int row, int column) const { return cells(row).value(column); }

QVariant FullLogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(m_refs.size())) return QVariant();
  const int row = index.row(), col = index.column();
  if (role == Qt::DisplayRole) return text(row, col);
  // Colours apply to the row number and the shown number only; other columns keep the view's own.
  if (col != ColNo && col != ColShown) return QVariant();
  if (role == Qt::ForegroundRole) return QBrush(m_deleted.contains(row) ? Qt::red : Qt::black);
  if (role == Qt::BackgroundRole) {
    // The yellow of a "B" call wins over the stripes. Without it, the shown number is white in row
    // 0, grey in row 1 and so on.
    if (text(row, ColBuff).trimmed() == QLatin1String("B")) return QBrush(Qt::yellow);
    const QColor grey(0xEB, 0xEB, 0xEB);
    if (col == ColNo) return QBrush(grey);
    return QBrush((row + 1) % 2 == 1 ? QColor(Qt::white) : grey);
  }
  return QVariant();
}

QVariant FullLogModel::headerData(int section, Qt::Orientation o, int role) const {
  static const char* const kHeaders[ColumnCount] = {"순번",   "수신일시", "전화번호", "회선구분", "고객번호",
                                                    "고객명", "비고",     "수신정보", "일련번호", "C",
                                                    "B",      "S",        "T",        "자료위치"};
  if (role != Qt::DisplayRole || o != Qt::Horizontal || section < 0 || section >= ColumnCount) return QVariant();
  return QString::fromUtf8(kHeaders[section]);
}

// The row keeps its place and its cells, so the numbers of the rows below stay valid. The mark
// lasts until load().
void FullLogModel::markDeleted(int row) {
  m_deleted.insert(row);
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// The cached cells must go before the signal, because the view answers it by asking for them
// again.
void FullLogModel::reread(int row) {
  m_cache.remove(row);
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// ---- window ---------------------------------------------------------------------------

namespace {
// Holds the wait cursor for one scope and restores it on every way out. Callers close the scope
// before showing a message, so the question appears with the normal cursor.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

TFormKVCallerAll::TFormKVCallerAll(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVCallerAll"));
  setWindowTitle(QStringLiteral(" CID 수신내역"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  ButtonInfo = new QPushButton(QStringLiteral("고객정보[F3]"), this);
  ButtonDelete = new QPushButton(QStringLiteral("자료삭제[F4]"), this);
  ButtonRange = new QPushButton(QStringLiteral("일괄삭제[F5]"), this);
  ButtonRematch = new QPushButton(QStringLiteral("고객정보재확인[F6]"), this);
  ButtonExcel = new QPushButton(QStringLiteral("엑셀로 저장[F7]"), this);
  ButtonClose = new QPushButton(QStringLiteral("창닫기[Esc]"), this);
  for (QPushButton* b : {ButtonInfo, ButtonDelete, ButtonRange, ButtonRematch, ButtonExcel, ButtonClose}) {
    // Enter must not press a button, and a click must not take the focus away from the grid.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(b);
  }
  layout->addLayout(bar);
  Grid = new QTableView(this);
  Model = new FullLogModel(m_older, m_current, this);
  Grid->setModel(Model);
  xKeepCurrentRowInView(Grid);  // opens on the newest call
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(Grid, 19);
  Grid->verticalHeader()->hide();
  // The filter sits on the grid and on the dialog, so the function keys work whichever of the two
  // receives them.
  Grid->installEventFilter(this);
  installEventFilter(this);
  layout->addWidget(Grid, 1);
  connect(ButtonInfo, &QPushButton::clicked, this, [this] { CustomerInfo(); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteRow(); });
  connect(ButtonRange, &QPushButton::clicked, this, [this] { RangeDelete(); });
  connect(ButtonRematch, &QPushButton::clicked, this, [this] { Rematch(); });
  connect(ButtonExcel, &QPushButton::clicked, this, [this] { SaveExcel(); });
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid() && !Model->text(i.row(), FullLogModel::ColCustNo).trimmed().isEmpty()) CustomerInfo();
  });
  resize(1000, 600);
}

TFormKVCallerAll::~TFormKVCallerAll() = default;

// The enabled state is more than looks: the key filter, DeleteRow(), RangeDelete() and SaveExcel()
// test it before they act.
void TFormKVCallerAll::ApplyLogRights() {
  ButtonDelete->setEnabled(xCanDel());
  ButtonRange->setEnabled(xCanDel());
  ButtonExcel->setEnabled(xCanPrt());
}

void TFormKVCallerAll::LoadFullLog() {
  WaitCursor wait;
  const QString root = xServerPath();
  // Both tables are closed before they are opened again, and the model is loaded last because its
  // record numbers belong to the newly opened tables.
  m_older.close();
  m_current.close();
  OpenKVCID(root, m_older, false);
  OpenKVCIDT(root, m_current, false);
  Model->load();
  // Widths from the first rows (the model reads rows only as they show).
  Grid->resizeColumnsToContents();
  for (int c = 0; c < FullLogModel::ColumnCount; ++c) Grid->setColumnWidth(c, std::min(Grid->columnWidth(c) + 4, 400));
  if (Model->rowCount() > 0) {
    // The last row, the newest call, is chosen first. LastRow then replaces it if it still exists:
    // with 100 rows, 120 is ignored and row 99 stays current. It is a position, not a record, so
    // after a reload it may be another call.
    Grid->setCurrentIndex(Model->index(Model->rowCount() - 1, 1));
    Grid->setFocus();
    if (LastRow >= 0 && LastRow < Model->rowCount()) Grid->setCurrentIndex(Model->index(LastRow, 1));
  }
}

int TFormKVCallerAll::currentRow() const {
  const QModelIndex i = Grid->currentIndex();
  return i.isValid() && i.row() < Model->rowCount() ? i.row() : -1;
}

void TFormKVCallerAll::CustomerInfo() {
  const int row = currentRow();
  if (row < 0) return;
  LastRow = row;
  const QString custNo = Model->text(row, FullLogModel::ColCustNo).trimmed();
  if (custNo.isEmpty() || !OnOpenOrder) return;
  // The first ten characters of "2026.12.14 09:41" are the date. The customer number was trimmed
  // for the test above and is padded back to ten places here.
  OnOpenOrder(Model->text(row, FullLogModel::ColDateTime).left(10), Model->text(row, FullLogModel::ColShown),
              xPadLeft(custNo, 10), Model->text(row, FullLogModel::ColKind), Model->text(row, FullLogModel::ColLine),
              Model->text(row, FullLogModel::ColKey));
}

void TFormKVCallerAll::DeleteRow() {
  const int row = currentRow();
  if (row < 0 || !ButtonDelete->isEnabled()) return;
  LastRow = row;
  xDataSet& log = Model->tableOf(row);
  const uint32_t recno = Model->ref(row).recno;
  // The question below gets only the table, so the cursor must already stand on this record. A
  // record that is gone or already deleted ends the action without a question.
  log.table().goTo(recno);
  if (log.table().eof() || log.table().deleted()) return;
  if (!xMessageYN(xDeleteCallQuestion(log))) return;
  // The row turns red only if the record was really deleted.
  if (xDeleteCallRecord(log, recno)) Model->markDeleted(row);
}

void TFormKVCallerAll::RangeDelete() {
  if (!ButtonRange->isEnabled()) return;
  {
    TFormKVCallerComp comp(this);
    comp.TableChoice = QStringLiteral("A");
    comp.exec();
  }
  // Reloads however the dialog was closed, since records may have gone; this also clears the red
  // marks.
  LoadFullLog();
}

// Looks up customers again from the current row down to the end; rows above it are left alone.
void TFormKVCallerAll::Rematch() {
  const int from = currentRow();
  if (from < 0 || !xMessageYN(xRematchQuestion())) return;
  int count = 0;
  {
    WaitCursor wait;
    for (int row = from; row < Model->rowCount(); ++row) {
      Grid->setCurrentIndex(Model->index(row, 1));
      // Lets the window repaint at rows 0, 64, 128 and so on, often enough to show progress
      // without slowing each row.
      if (row % 64 == 0) QApplication::processEvents();
      // A row that already has a customer number is not looked up again.
      if (!Model->text(row, FullLogModel::ColCustNo).trimmed().isEmpty()) continue;
      if (xRematchCallRecord(Model->tableOf(row), Model->ref(row).recno, OnLookupCaller, AddNo)) {
        // The cells were cached by the test above while still without a customer, so they have to
        // be read anew.
        Model->reread(row);
        ++count;
      }
    }
  }
  xMessage(xRematchDoneMessage(count));
}

TxXlsRows TFormKVCallerAll::sheetRows() const {
  TxXlsRows rows;
  QStringList titles;
  for (int c = 0; c < FullLogModel::ColumnCount; ++c) titles << Model->headerData(c, Qt::Horizontal).toString();
  rows << titles;
  // Goes through the whole list, not just the rows shown so far, so records not in the cache are
  // read now. Rows marked as deleted still belong to the list and are written too.
  for (int r = 0; r < Model->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < FullLogModel::ColumnCount; ++c) cells << Model->text(r, c).trimmed();
    rows << cells;
  }
  return rows;
}

void TFormKVCallerAll::SaveExcel() {
  if (!ButtonExcel->isEnabled()) return;
  const QString doc = xProgramFolder() + QStringLiteral("DOC");
  QDir().mkpath(doc);
  // The format begins with a dash of its own, so 14 December 2026 gives "CID--26-12-14.XLS".
  const QString proposed =
      doc + QStringLiteral("/CID-") + xNow().toString(QStringLiteral("-yy-MM-dd")) + QStringLiteral(".XLS");
  QString path;
  if (AskSaveFile) {
    path = AskSaveFile(proposed);
  } else {
    QFileDialog dialog(this, windowTitle(), doc, QStringLiteral("Excel Files (*.XLS)"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("XLS"));
    // The dialog does not ask about overwriting because the check below does, for a path from
    // AskSaveFile as well.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposed);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (path.isEmpty()) return;
  if (QFileInfo::exists(path) && !xMessageYN(QStringLiteral("파일 %1 이미 존재합니다. 덮어쓰시겠습니까  ?").arg(path)))
    return;
  bool written = false;
  {
    WaitCursor wait;
    TxXlsWriter writer;
    written = writer.Write(path, sheetRows());
  }
  if (!written) {
    xMessage(QStringLiteral("문제가 발생하여 자료를 저장할 수 없습니다."));
    return;
  }
  if (xMessageYN(QStringLiteral("작업을 정상적으로 완료하였습니다.\r\r") + path +
                 QStringLiteral(" 엑셀파일을 지금 열어보겠습니끼 ?")))
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TFormKVCallerAll::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Qt sends a show event each time the window appears; rights, loading and position are handled
  // only the first time.
  if (m_shown) return;
  m_shown = true;
  xApplyFormColor(this);
  setAutoFillBackground(true);
  ApplyLogRights();
  LoadFullLog();
  xReadPosition(this, QStringLiteral("KVCallerAll"), 170, 10);
}

// Closing by button, Esc or the window frame ends here, so the position is stored for each of
// them, before the base class hides the window.
void TFormKVCallerAll::done(int r) {
  xWritePosition(this, QStringLiteral("KVCallerAll"), y(), x());
  QDialog::done(r);
}

bool TFormKVCallerAll::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  QPushButton* b = nullptr;
  switch (k->key()) {
    case Qt::Key_F3:
      b = ButtonInfo;
      break;
    case Qt::Key_F4:
      b = ButtonDelete;
      break;
    case Qt::Key_F5:
      b = ButtonRange;
      break;
    case Qt::Key_F6:
      b = ButtonRematch;
      break;
    case Qt::Key_F7:
      b = ButtonExcel;
      break;
    case Qt::Key_Escape:
      b = ButtonClose;
      break;
    default:
      return QDialog::eventFilter(watched, event);
  }
  // The key is used up even when its button is disabled, so F4 without the right to delete does
  // nothing and does not reach the grid.
  if (b->isEnabled()) b->click();
  return true;
}

#include "moc_uKVCallerAll.cpp"
