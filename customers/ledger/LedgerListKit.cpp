/*
 * Provides the shared window of the ledger lists and the helpers it is built from. A derived list
 * calls buildList once; each show then opens the tables, draws a selection mark, builds the
 * columns and restores the layout, and closing saves the sort and layout before the tables go.
 * Selection works by writing the mark into a field of the rows. Jobs on the selection go mostly
 * through xLedgerOnMarkedRows, which limits the table, runs the work and puts the filter back.
 * Engine errors are caught and shown here, and the list is refreshed afterwards.
 */
#include "ledger/LedgerListKit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "excel/uDBF2Excel.h"
#include "grids/uListGrid.h"
#include "settings/xSettings.h"
#include "shell/xDM.h"
#include "shell/xSMS.h"
#include "tables/uKVEvent.h"
#include "tables/xMark.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"

namespace {
// The same field name is written out in markColumns and printDM, so all of them must change
// together.
const QString kMark = QStringLiteral("KVM99");
}  // namespace

QHBoxLayout* xLedgerListHead(QWidget* owner, QPushButton* (&nav)[5], QLabel*& position,
                             const std::function<void(int)>& move) {
  auto* head = new QHBoxLayout;
  const char* captions[5][2] = {{"|◀", "처음"}, {"◀", "이전"}, {"▶", "다음"}, {"▶|", "마지막"}, {"↻", "새로읽기"}};
  for (int i = 0; i < 5; ++i) {
    nav[i] = xDialogButton(owner, QString::fromUtf8(captions[i][0]), QString::fromUtf8(captions[i][1]), "Nav");
    head->addWidget(nav[i]);
    // The function is captured by copy, because the parameter is only a reference and clicks come
    // long after this call. The index i is the step number that xLedgerListMove understands, so
    // the order of the captions fixes what each button does.
    QObject::connect(nav[i], &QPushButton::clicked, owner, [move, i] { move(i); });
  }
  head->addStretch(1);
  position = new QLabel(owner);
  position->setObjectName(QStringLiteral("LabelPosition"));
  head->addWidget(position);
  return head;
}

// Step 4 reads the table again; 0 to 3 go to xNavigate. A closed table is ignored.
void xLedgerListMove(xDataSet& ds, int how) {
  if (!ds.active()) return;
  try {
    if (how == 4)
      ds.table().refresh();
    else
      xNavigate(ds, how);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
}

void xLedgerButtonRows(QWidget* owner, QVBoxLayout* top, std::initializer_list<xLedgerButton> row1,
                       std::initializer_list<xLedgerButton> row2) {
  for (const auto* row : {&row1, &row2}) {
    auto* layout = new QHBoxLayout;
    for (const xLedgerButton& b : *row) {
      *b.button = xDialogButton(owner, QString::fromUtf8(b.caption), QString(), b.name);
      layout->addWidget(*b.button);
      // The connection keeps its own copy of the click function, so the initializer lists need not
      // outlive this call.
      QObject::connect(*b.button, &QPushButton::clicked, owner, b.click);
    }
    top->addLayout(layout);
  }
}

xGridColumn* xLedgerColumn(QList<xGridColumn>& cols, const char* field, const char* title) {
  xGridColumn c;
  c.field = QString::fromLatin1(field);
  c.title = QString::fromUtf8(title);
  cols << c;
  return &cols.last();
}

void xLedgerMarkColumn(QList<xGridColumn>& cols, int markIndex, const QString* mark) {
  // The mark is held by pointer and read at each drawing, so a mark drawn later shows without
  // rebuilding the columns. The string must therefore outlive the columns.
  xLedgerColumn(cols, "KVM99_N", "선택")->calc = [mark, markIndex](const xbase::RecordView& v) {
    // A negative index means the table is closed or lacks the field; the cell then stays blank.
    if (markIndex < 0 || mark->isEmpty()) return QString();
    // Compares the raw field with exactly four bytes of the mark, so a mark that isn't empty must
    // have at least four characters. The temporary Latin-1 copy lives until the end of this
    // statement, which covers the comparison.
    return v.raw(size_t(markIndex)) == std::string_view(mark->toLatin1().constData(), 4) ? QStringLiteral("선택")
                                                                                         : QString();
  };
}

void xLedgerOpenAtKeptSort(xDataSet& ds, const QString& key) {
  int tag = xStrToInt(xReadString(key, QStringLiteral("SORT"), QStringLiteral("1")));
  // Tags count from 1. A kept 7 in a table that now has five tags falls back to 1.
  if (tag < 1 || tag > ds.tagNames().size()) tag = 1;
  ds.setOrder(tag);
  // Must follow setOrder, since which row is last depends on the order.
  ds.table().goBottom();
}

void xLedgerShowGrid(TListGrid* grid, xDataSet& ds, const QList<xGridColumn>& cols) {
  grid->setDataSet(ds.active() ? &ds : nullptr, cols);
  // The three mark columns hold four-character words.
  const int word = grid->fontMetrics().horizontalAdvance(QStringLiteral("선택")) + 12;
  // Only widens: a column that is already broad enough keeps its width. The first three columns
  // must be the ones from markColumns.
  for (int c = 0; c < 3; ++c) grid->setColumnWidth(c, qMax(grid->columnWidth(c), word));
}

void xLedgerListClosing(QWidget* owner, TListGrid* grid, xDataSet& ds, const QString& key,
                        const std::function<void()>& closeTables) {
  // If opening failed there is no valid order or layout to keep, so the stored ones are left as
  // they are.
  if (ds.active()) {
    xWriteString(key, QStringLiteral("SORT"), QString::number(ds.order()));
    grid->saveLayout();
  }
  // The grid lets go of the data set before the tables close, so it never holds a closed one; it
  // keeps its columns.
  grid->setDataSet(nullptr, grid->tableModel()->columns());
  closeTables();
  xWritePosition(owner, key, owner->y(), owner->x());
}

// Restoring has its own try block, so the filter and the row are put back even when the filtering
// or the work throws. The last refresh then shows the full list again in either case.
void xLedgerOnMarkedRows(xDataSet& ds, const QString& markField, const QString& mark, int count,
                         const QString& condition, const std::function<void()>& refresh,
                         const std::function<void()>& work) {
  if (!ds.active()) return;
  uint32_t recNo = 0;
  try {
    xMarkFilter(ds, markField, mark, count, condition, recNo);
    // Shows the limited rows before the work starts, which matters when the work opens a dialog
    // over the list.
    refresh();
    work();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  try {
    xMarkRestore(ds, condition, !condition.isEmpty(), recNo);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  refresh();
}

bool xLedgerPressKey(const QKeyEvent* e, QPushButton* const (&buttons)[11]) {
  // Runs parallel to the buttons argument: the key at place i presses the button at place i. F10
  // is left out, so F11 is at place 8.
  static const int keys[11] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4,  Qt::Key_F5,  Qt::Key_F6,    Qt::Key_F7,
                               Qt::Key_F8, Qt::Key_F9, Qt::Key_F11, Qt::Key_F12, Qt::Key_Escape};
  for (int i = 0; i < 11; ++i)
    if (xPressKeyButton(e, {{keys[i], buttons[i]}})) return true;
  return false;
}

// Returning true consumes the key, so the grid does not act on it as well.
bool xLedgerMarkKey(QObject* watched, TListGrid* grid, QEvent* e, const std::function<void()>& toggle) {
  if (watched != grid || !xIsMarkKey(e)) return false;
  toggle();
  return true;
}

// ---- the frame ---------------------------------------------------------------------

TxLedgerList::TxLedgerList(QWidget* owner, const char* name, const char* caption, const QString& key)
    : QWidget(owner, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint), m_key(key) {
  setObjectName(QLatin1String(name));
  setWindowTitle(QString::fromUtf8(caption));
  setFont(xFormFont(12));
}

// Covers a window destroyed without a close event; after a normal close the tables have already
// been closed by closeEvent.
TxLedgerList::~TxLedgerList() { closeTables(); }

// Must run once before the first show, because showEvent, refresh and ShowPosition use Grid and
// LabelPosition without a null test.
void TxLedgerList::buildList(int highlight, unsigned int colour,
                             const QList<QPair<QString, std::function<void()>>>& menu,
                             const std::function<void()>& open, std::initializer_list<xLedgerButton> row1,
                             std::initializer_list<xLedgerButton> row2) {
  auto* top = new QVBoxLayout(this);
  top->addLayout(xLedgerListHead(this, NavButtons, LabelPosition, [this](int how) { move(how); }));

  Grid = new TListGrid(m_key, this);
  Grid->setHighlightIndex(highlight, colour);
  Grid->setHighlightWins(true);
  // Lets eventFilter see the mark key before the grid does.
  Grid->installEventFilter(this);
  Grid->setMenuItems(menu);
  top->addWidget(Grid, 1);
  connect(Grid, &TListGrid::recordChanged, this, [this] { ShowPosition(); });
  connect(Grid, &QAbstractItemView::doubleClicked, this, open);

  xLedgerButtonRows(this, top, row1, row2);
  resize(1200, 640);
}

// Field indexes are looked up now and captured by the cells, so this has to be called after the
// table is opened. With a closed table they are all -1 and the cells stay blank.
QList<xGridColumn> TxLedgerList::markColumns(QString (*dmWord)(std::string_view)) {
  QList<xGridColumn> cols;
  xbase::Table* t = m_rows.active() ? &m_rows.table() : nullptr;
  auto index = [t](const char* f) { return t ? t->fieldIndex(f) : -1; };
  const int dm = index("KVM39"), sms = index("KVM49");
  xLedgerMarkColumn(cols, index("KVM99"), &m_mark);
  xLedgerColumn(cols, "KVM39_N", "우편")->calc = [dm, dmWord](const xbase::RecordView& v) {
    if (dm < 0) return QString();
    const std::string_view s = v.raw(size_t(dm));
    const size_t end = s.find_last_not_of(' ');
    // Cuts trailing blanks: "A " is passed as "A", and a field of blanks only as an empty view.
    return dmWord(s.substr(0, end == std::string_view::npos ? 0 : end + 1));
  };
  xLedgerColumn(cols, "KVM49_N", "문자")->calc = [sms](const xbase::RecordView& v) {
    return sms >= 0 && v.raw(size_t(sms)) == "0" ? QStringLiteral("제외") : QString();
  };
  return cols;
}

void TxLedgerList::closeTables() { xCloseQuietly({&m_rows, &m_events}); }

// The order matters: the mark needs the open table, the columns need its field indexes, and the
// kept layout is loaded after the columns and gridShown's settings are in place. After an error
// the tables are closed and the window still appears, with an empty grid.
void TxLedgerList::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A restore by the window system must not reopen the tables or lose the current selection.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  // The selection belongs to the mark of one show; a new mark is drawn below, so the old counts
  // and condition no longer apply.
  m_count = 0;
  m_condition.clear();
  m_count2 = 0;
  try {
    // A window that was hidden rather than closed still has its tables open.
    closeTables();
    m_root = xServerPath();
    OpenKVEVENT(m_root, m_events, false);
    openRows();
    m_mark = xDrawMark(m_rows, kMark);
    xLedgerOpenAtKeptSort(m_rows, m_key);
  } catch (const std::exception& error) {
    closeTables();
    xEngineErrorMessage(error);
  }
  xLedgerShowGrid(Grid, m_rows, Columns());
  gridShown();
  Grid->loadLayout();
  xReadPosition(this, m_key, 100, 2);
  Grid->CurrentSort();
  shown();
  Grid->syncToTable();
  ShowPosition();
  // The list's keys act on the grid (the Menu key's pop-up, the marks, the
  // rows): it has them from the start.
  Grid->setFocus();
}

void TxLedgerList::closeEvent(QCloseEvent* e) {
  xLedgerListClosing(this, Grid, m_rows, m_key, [this] { closeTables(); });
  QWidget::closeEvent(e);
}

// Reads "3 / 120" for the third of 120 records. A list that sets m_showSelectionCount shows just
// the number of selected rows instead, as long as that is above zero.
void TxLedgerList::ShowPosition() {
  if (!m_rows.active())
    LabelPosition->setText(QStringLiteral("0 / 0"));
  else if (m_showSelectionCount && m_count2 > 0)
    LabelPosition->setText(QString::number(m_count2));
  else
    LabelPosition->setText(
        QStringLiteral("%1 / %2").arg(Grid->tableModel()->currentPosition()).arg(m_rows.table().recCount()));
}

// The label comes last because it takes the position from the grid's model, which the two calls
// before it bring up to date.
void TxLedgerList::refresh() {
  Grid->refresh();
  Grid->CurrentSort();
  ShowPosition();
}

// ---- selection -----------------------------------------------------------------------

void TxLedgerList::selectBy(const QString& conditionText) {
  refresh();
  try {
    xMarkFiltered(m_rows, kMark, conditionText, m_mark, m_count, m_condition, m_count2);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    refresh();
    return;
  }
  // The move comes before the refresh so that the grid follows to the first selected row.
  m_rows.table().goTop();
  refresh();
}

void TxLedgerList::AllRows() {
  if (!m_rows.active()) return;
  try {
    xMarkBegin(m_rows, kMark, m_mark, m_count, m_condition);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    refresh();
    return;
  }
  // Reached only when xMarkBegin succeeded; after an error the early return skips this reset.
  m_condition.clear();
  m_count2 = 0;
  refresh();
}

void TxLedgerList::ToggleMark() {
  // At the end of the file, as in an empty table, there is no current row to mark.
  if (!m_rows.active() || m_rows.table().eof()) return;
  try {
    xMarkToggle(m_rows, kMark, m_mark, m_count);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  refresh();
}

void TxLedgerList::OnMarkedRows(const std::function<void()>& work) {
  xLedgerOnMarkedRows(
      m_rows, kMark, m_mark, m_count, m_condition, [this] { refresh(); }, work);
}

// ---- the jobs on rows ----------------------------------------------------------------

void TxLedgerList::exportToExcel(const std::vector<std::pair<const char*, const char*>>& columns) {
  // The dialog runs modally inside the work, so the table stays limited to the marked rows until
  // it is closed. That also keeps the captured column list valid.
  OnMarkedRows([this, &columns] {
    TFormDBF2Excel f(this);
    f.SourceKind = QStringLiteral("DBF");
    f.ExportName = m_key;
    f.SourceTable = &m_rows.table();
    for (const auto& p : columns) f.FieldList.push_back({QString::fromLatin1(p.first), QString::fromUtf8(p.second)});
    f.exec();
  });
}

void TxLedgerList::sendSms(const QString& name, const QString& phone, const QString& phone2) {
  OnMarkedRows([&] {
    TxSMS sms;
    sms.Mode = QStringLiteral("A");
    sms.Table = &m_rows;
    // The field that draws "제외" in the third column, so the list shows which rows are left out.
    sms.ExcludeField = QStringLiteral("KVM49");
    sms.KeyField = QStringLiteral("KVM05");
    sms.Name = name;
    sms.Phone = phone;
    sms.Phone2 = phone2;
    sms.Send(this);
  });
}

// Does not go through OnMarkedRows: the rows are chosen by a condition on the mark, and m_count
// plays no part. The caller's function runs after the common settings and can therefore override
// them.
void TxLedgerList::printDM(const std::function<void(TxDM&)>& fields) {
  TxDM dm;
  dm.Table = &m_rows;
  dm.Filter = xMarkCondition("KVM99", m_mark);
  dm.Choice = QStringLiteral("KVM39");
  dm.Number = QStringLiteral("KVM05");
  dm.Name = QStringLiteral("KVM01");
  fields(dm);
  dm.Show(this);
  refresh();
}

void TxLedgerList::importRows(const std::function<void()>& run) {
  // Stops the grid from repainting while rows are being added.
  Grid->setUpdatesEnabled(false);
  try {
    run();
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // Placed after the catch, so the grid paints again when the import failed with an engine error.
  Grid->setUpdatesEnabled(true);
  refresh();
}

// ---- keys ----------------------------------------------------------------------------

void TxLedgerList::move(int how) {
  if (!m_rows.active()) return;
  xLedgerListMove(m_rows, how);
  refresh();
}

bool TxLedgerList::eventFilter(QObject* watched, QEvent* e) {
  // Other events, and the mark key on another widget, go on to the base class.
  return xLedgerMarkKey(watched, Grid, e, [this] { ToggleMark(); }) || QWidget::eventFilter(watched, e);
}

void TxLedgerList::keyPressEvent(QKeyEvent* e) {
  // The order must match the key table in xLedgerPressKey: F2 to F9, F11, F12, Esc. A button put
  // in the wrong place would answer to another key.
  if (!xLedgerPressKey(e, {BitBtnSeq, BitBtnAuto, BitBtnDel, BitBtnSeek, BitBtnSort, BitBtnInfo, BitBtnCard, BitBtnRep,
                           BitBtnMulty, m_allRows, BitBtnClose}))
    QWidget::keyPressEvent(e);
}

#include "moc_LedgerListKit.cpp"
