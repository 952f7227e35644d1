/*
 * Shows a table of saved texts through two separately opened data sets: m_grid carries the current
 * row that the view and the buttons act on, while m_preview walks on from that row to fill the
 * preview boxes without moving the grid. The tables open when the dialog is shown, not when it is
 * built, and done() reads the chosen text and title before it closes them. After an add, a change
 * or a delete the order is the same: refresh the preview table, refresh the model, sync the
 * current row, then redraw the counter and previews with Refresh().
 */
#include "SavedTextList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "SmsSavedMessages.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/xTableModel.h"
#include "SavedTextKind.h"
#include "tables/xUniqueKeys.h"
#include "text/xText.h"
#include "SavedTextEntry.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

// The kind is held by reference, so it must outlive the dialog. No table is opened here, which
// leaves the caller free to replace DataRoot between construction and the first show.
TxSavedTextList::TxSavedTextList(const xSavedTextKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
  setObjectName(kind.listName);
  setWindowTitle(kind.listCaption);
  setFont(xFormFont(12));
  DataRoot = xServerPath();
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  Grid = new QTableView;
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(Grid, 20);
  Model = new xTableModel(this);
  Model->followView(Grid);
  left->addWidget(Grid);
  StaticTextRec = new QLabel;
  StaticTextRec->setObjectName(QStringLiteral("StaticTextRec"));
  left->addWidget(StaticTextRec);
  auto* buttons = new QHBoxLayout;
  ButtonAdd = new QPushButton(kind.addText);
  ButtonRep = new QPushButton(kind.repText);
  ButtonDel = new QPushButton(kind.delText);
  ButtonSelect = new QPushButton(kind.selectText);
  ButtonClose = new QPushButton(kind.closeText);
  // Without auto-default these buttons do not take over Enter when they get the focus, so Enter
  // stays with ButtonSelect, the default button.
  for (QPushButton* b : {ButtonAdd, ButtonRep, ButtonDel, ButtonClose}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  // The row holds four buttons by now, so index 3 puts Select between Delete and Close.
  buttons->insertWidget(3, ButtonSelect);
  ButtonSelect->setDefault(true);
  left->addLayout(buttons);
  top->addLayout(left, 3);
  auto* previews = new QVBoxLayout;
  for (int i = 0; i < kind.previews; ++i) {
    auto* preview = new QPlainTextEdit;
    preview->setObjectName(kind.previews > 1 ? QStringLiteral("MemoMessageF%1").arg(i + 1) : QStringLiteral("MemoMem"));
    preview->setReadOnly(true);
    // Without focus the previews take no key presses, so the function keys still reach the dialog.
    preview->setFocusPolicy(Qt::NoFocus);
    preview->setFixedWidth(kind.previews > 1 ? 150 : 260);
    previews->addWidget(preview);
    Previews.push_back(preview);
  }
  top->addLayout(previews, 1);

  connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddMessage(); });
  connect(ButtonRep, &QPushButton::clicked, this, [this] { ChangeMessage(); });
  connect(ButtonDel, &QPushButton::clicked, this, [this] { DeleteMessage(); });
  connect(ButtonSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QTableView::doubleClicked, this, [this] { accept(); });
  // Each move in the grid ends in Refresh(), which keeps the counter and the previews in step with
  // the current row.
  connect(Model, &xTableModel::currentRowChanged, this, [this] { Refresh(); });

  auto* menu = new QMenu(Grid);
  QAction* font = menu->addAction(QStringLiteral("&1. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"));
  QAction* reset =
      menu->addAction(QStringLiteral("&2. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"));
  connect(font, &QAction::triggered, this, [this] { xChangeGridFont(Grid); });
  connect(reset, &QAction::triggered, this, [this] { xResetGridLayout(m_kind.listPosition); });
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the requested point is in viewport coordinates, so the viewport has to map
  // it, not the grid itself.
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& p) { menu->popup(Grid->viewport()->mapToGlobal(p)); });
  resize(640, 480);
}

// Covers a dialog destroyed without passing through done(). After done() this closes the tables a
// second time.
TxSavedTextList::~TxSavedTextList() { closeTables(); }

// Opens both data sets or neither: when the second open throws, closeTables() also closes the
// first. m_open is set after both have succeeded, and the other methods take it as leave to touch
// the tables.
bool TxSavedTextList::openTables() {
  try {
    m_kind.open(DataRoot, m_grid);
    m_kind.open(DataRoot, m_preview);
  } catch (const std::exception& e) {
    closeTables();
    xEngineErrorMessage(e);
    return false;
  }
  m_open = true;
  m_grid.table().goTop();
  Model->setTable(&m_grid.table(), {{m_kind.groupField, m_kind.groupHeader}, {m_kind.titleField, m_kind.titleHeader}});
  Model->syncCurrent();
  return true;
}

// The flag drops first, so a row change reported while the model lets go of its table returns at
// once from Refresh(). The model is detached before the data sets close because it holds a pointer
// into m_grid. Its columns are handed back unchanged.
void TxSavedTextList::closeTables() {
  m_open = false;
  if (Model) Model->setTable(nullptr, Model->columns());
  m_grid.close();
  m_preview.close();
}

void TxSavedTextList::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  QDialog::showEvent(e);
  // The reject is queued for the next turn of the event loop, so the dialog does not close inside
  // its own show event. Since m_open is still false then, done() saves no layout and leaves the
  // chosen strings alone.
  if (!m_open && !openTables()) {
    QTimer::singleShot(0, this, &QDialog::reject);
    return;
  }
  // The enabled state is also what the function keys and the action methods test, so the rights
  // set here hold for the keyboard too.
  ButtonAdd->setEnabled(xCanAdd());
  ButtonRep->setEnabled(xCanRep());
  ButtonDel->setEnabled(xCanDel());
  xSetColumnColor(Grid, 0, QColor(Qt::yellow));
  // This comes after openTables() because the grid gets its columns from the model's table. The
  // position calls take y before x, here and in done().
  xLoadGridLayout(m_kind.listPosition, Grid);
  xReadPosition(this, m_kind.listPosition, y(), x());
  Refresh();
}

// Moves the preview table to the grid's record by number, then skips forward once per filled box.
// On the next-to-last record with three boxes, the first two are filled and the third is cleared.
// At the end of the table the counter shows 0 as the position and all boxes are cleared.
void TxSavedTextList::Refresh() {
  if (!m_open) return;
  xbase::Table& t = m_grid.table();
  const uint32_t count = t.recCount();
  const uint32_t recno = t.eof() ? 0 : t.recNo();
  StaticTextRec->setText(QStringLiteral("%1 / %2").arg(recno).arg(count));
  xbase::Table& p = m_preview.table();
  bool more = !t.eof();
  if (more) p.goTo(recno);
  for (auto* preview : Previews) {
    if (more && !p.eof()) {
      preview->setPlainText(xSmsShownText(xSavedMemoOf(m_preview, m_kind.memoField)));
      p.skip(1);
    } else {
      preview->clear();
      // Once the table has run out, the remaining boxes are cleared without asking it again.
      more = false;
    }
  }
}

// The entry dialog works directly on m_grid, so its moves and edits carry over to this list. The
// unique_ptr owns it despite its parent: a QObject leaves its parent when deleted, so it is not
// deleted twice.
void TxSavedTextList::runEntry(const QString& mode) {
  std::unique_ptr<TxSavedTextEntry> entry(m_kind.entry(this));
  entry->Mode = mode;
  entry->Table = &m_grid;
  entry->exec();
  // The entry is destroyed before the refreshes, while the table it points to is still open.
  entry.reset();
  // m_preview is an opening of its own and has to be refreshed separately to show what the entry
  // wrote through m_grid.
  m_preview.table().refresh();
  Model->refresh();
  Model->syncCurrent();
  Refresh();
}

void TxSavedTextList::AddMessage() {
  if (m_open && ButtonAdd->isEnabled()) runEntry(QStringLiteral("ADD"));
}

void TxSavedTextList::ChangeMessage() {
  if (!m_open || !ButtonRep->isEnabled()) return;
  // A change needs a current record, whereas adding also works in an empty table.
  if (m_grid.table().eof()) return;
  runEntry(QStringLiteral("REP"));
}

void TxSavedTextList::DeleteMessage() {
  if (!m_open || !ButtonDel->isEnabled()) return;
  xbase::Table& t = m_grid.table();
  // Refreshed first so that the emptiness test and the question use the row's present content.
  t.refresh();
  if (t.eof() || t.recCount() == 0) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  const QString question = QStringLiteral("메시지 그룹 : ") + m_grid.fieldText(m_kind.groupField) +
                           QStringLiteral("\r\r메시지 내용 : ") + m_grid.fieldText(m_kind.titleField) +
                           QStringLiteral("\r\r\r 확실히 삭제하겠습니까 ?");
  if (!xMessageYN(question)) return;
  try {
    // The row as it is now: one another PC deleted or changed while the
    // question was open stays as it is.
    if (!xLockIfUnchanged(m_grid, {m_kind.groupField, m_kind.titleField})) {
      xMessage(xSavedChangedElsewhereMessage(true));
    } else {
      xCommitLocked(t, [&] { t.deleteRecord(); });
    }
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  }
  // The next row becomes current (the last one when the deleted row was last).
  t.skip(1);
  if (t.eof()) t.goBottom();
  m_preview.table().refresh();
  Model->refresh();
  Model->syncCurrent();
  Refresh();
}

// Handled keys return without reaching QDialog, even when the right is missing. Enter falls
// through to QDialog, which presses the default button.
void TxSavedTextList::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F2:
      if (ButtonAdd->isEnabled()) AddMessage();
      return;
    case Qt::Key_F3:
      if (ButtonRep->isEnabled()) ChangeMessage();
      return;
    case Qt::Key_F4:
      if (ButtonDel->isEnabled()) DeleteMessage();
      return;
    case Qt::Key_F12:
      accept();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// accept() and reject() both end here, so this is the one place that saves the layout and takes
// the choice. All of it must happen before closeTables(), which takes the columns from the grid
// and the record from m_grid. A cancel, or OK with no current record, leaves both strings empty.
void TxSavedTextList::done(int r) {
  if (m_open) {
    xSaveGridLayout(m_kind.listPosition, Grid);
    xWritePosition(this, m_kind.listPosition, y(), x());
    const bool chosen = r == QDialog::Accepted && !m_grid.table().eof();
    ChosenText = chosen ? xSmsShownText(xSavedMemoOf(m_grid, m_kind.memoField)) : QString();
    ChosenTitle = chosen ? xTrim(m_grid.fieldText(m_kind.titleField)) : QString();
  }
  closeTables();
  QDialog::done(r);
}

#include "moc_SavedTextList.cpp"
