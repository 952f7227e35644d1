// The address-search dialog " 주소찾기" and the result object TxZipCode.
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/xbase/Record.h"
#include "address/uZipSeek.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "widgets/xDialogOwner.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {

// An unsearched page shows this many blank rows. They have no entry in m_rows, so OKClick does
// nothing on them.
constexpr int kGridRows = 1000;  // data rows below the header row
constexpr int kRowHeight = 20;

// The page owns both the grid and the layout, and a widget takes only one layout, so call this
// once per page. The columns are left out here because they depend on the page; setupGrid adds
// them.
QTableWidget* makeGrid(QWidget* page, const char* name) {
  auto* g = new QTableWidget(page);
  g->setObjectName(QString::fromLatin1(name));
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->setVisible(false);
  xRowsApart(g, kRowHeight);
  g->horizontalHeader()->setVisible(true);
  g->horizontalHeader()->setHighlightSections(false);
  g->setFont(xFormFont());
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(2, 2, 2, 2);
  v->addWidget(g);
  return g;
}

}  // namespace

// ---- TFormZipSeek ---------------------------------------------------------------------

QString TFormZipSeek::InitialMessage() {
  return QStringLiteral("검색할 자료를 입력하고 [Enter]를 누르면 검색을 시작합니다");
}

QString TFormZipSeek::BlankMessage() { return QStringLiteral("공백으로는 검색이 안됩니다"); }

// Only builds the widgets. The caller sets RoadMode, Keyword, ExtraIn and DataRoot after
// construction, so whatever depends on them waits for the first showEvent.
TFormZipSeek::TFormZipSeek(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormZipSeek"));
  setWindowTitle(QStringLiteral(" 주소찾기"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setModal(true);
  setFont(xFormFont());
  resize(760, 520);

  auto* v = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabSheetPost = new QWidget(PageControl1);
  TabSheetPost->setObjectName(QStringLiteral("TabSheetPost"));
  TabSheetZip = new QWidget(PageControl1);
  TabSheetZip->setObjectName(QStringLiteral("TabSheetZip"));
  PageControl1->addTab(TabSheetPost, QStringLiteral(" 지번주소 "));
  PageControl1->addTab(TabSheetZip, QStringLiteral(" 도로명 "));
  AdvStringGridPost = makeGrid(TabSheetPost, "AdvStringGridPost");
  AdvStringGridZip = makeGrid(TabSheetZip, "AdvStringGridZip");
  v->addWidget(PageControl1, 1);

  GroupBoxFind = new QGroupBox(QStringLiteral("찾을 자료는[F8]"), this);
  auto* g = new QHBoxLayout(GroupBoxFind);
  xEditData = new TxEdit(GroupBoxFind);
  xEditData->setObjectName(QStringLiteral("xEditData"));
  xEditData->setImeMode(TxEdit::ImeMode::Hangul);
  xEditData->setKeyEnter(false);
  xEditData->setKeyArrow(false);
  xEditData->setMinimumWidth(220);
  LabelMsg = new QLabel(InitialMessage(), GroupBoxFind);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelMsg->setTextFormat(Qt::PlainText);
  AdvSmoothButtonGo = new QPushButton(QStringLiteral(" ▷F5"), GroupBoxFind);
  AdvSmoothButtonGo->setObjectName(QStringLiteral("AdvSmoothButtonGo"));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
  // one. Enter has to stay free for searching in the box and choosing in a grid.
  AdvSmoothButtonGo->setAutoDefault(false);
  g->addWidget(xEditData);
  g->addWidget(AdvSmoothButtonGo);
  g->addWidget(LabelMsg, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(GroupBoxFind, 1);
  AdvSmoothButtonOK = new QPushButton(QStringLiteral(" 자료선택[F12]"), this);
  AdvSmoothButtonOK->setObjectName(QStringLiteral("AdvSmoothButtonOK"));
  AdvSmoothButtonEsc = new QPushButton(QStringLiteral("   취소[Esc]"), this);
  AdvSmoothButtonEsc->setObjectName(QStringLiteral("AdvSmoothButtonEsc"));
  for (QPushButton* b : {AdvSmoothButtonOK, AdvSmoothButtonEsc}) {
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMinimumHeight(40);
    bottom->addWidget(b);
  }
  v->addLayout(bottom);

  connect(AdvSmoothButtonGo, &QPushButton::clicked, this, [this] { GoClick(); });
  connect(AdvSmoothButtonOK, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(AdvSmoothButtonEsc, &QPushButton::clicked, this, [this] { reject(); });
  // Until m_shown is set, a page change is ignored: showEvent selects the starting page first and
  // then sets up its grid itself.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
    if (m_shown) setupGrid(activePage());
  });
  for (QTableWidget* grid : {AdvStringGridPost, AdvStringGridZip}) {
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { OKClick(); });
    // The filter gets a key press before the grid does, so Enter and the function keys reach the
    // dialog whichever of these widgets has the focus.
    grid->installEventFilter(this);
  }
  xEditData->installEventFilter(this);
}

// The enum value is also the index into m_rows, so the page order and that array must stay in
// step.
xZipPage TFormZipSeek::activePage() const {
  return PageControl1->currentWidget() == TabSheetZip ? xZipPage::Road : xZipPage::Post;
}

QTableWidget* TFormZipSeek::activeGrid() const {
  return activePage() == xZipPage::Road ? AdvStringGridZip : AdvStringGridPost;
}

// Runs on every tab change and before each search. A page listing 12 rows keeps its 12 grid rows;
// a page without results goes back to 1000 blank ones.
void TFormZipSeek::setupGrid(xZipPage page) {
  QTableWidget* grid = page == xZipPage::Road ? AdvStringGridZip : AdvStringGridPost;
  const QStringList headers = xZipHeaders(page);
  grid->setColumnCount(int(headers.size()));
  grid->setHorizontalHeaderLabels(headers);
  // Cells listed earlier stay; only the row count is set up.
  if (m_rows[int(page)].isEmpty()) grid->setRowCount(kGridRows);
}

// Grid row r must show m_rows[page][r], because OKClick uses the grid's current row as the index
// into that list. Sorting or filtering the grid alone would make it pick the wrong address. The
// columns must already exist, since cells past columnCount are dropped.
void TFormZipSeek::fillGrid(xZipPage page) {
  QTableWidget* grid = page == xZipPage::Road ? AdvStringGridZip : AdvStringGridPost;
  const QVector<xZipRow>& rows = m_rows[int(page)];
  grid->setUpdatesEnabled(false);
  grid->clearContents();
  grid->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size() && c < grid->columnCount(); ++c) {
      auto* item = new QTableWidgetItem(rows[r][c]);
      // Columns 0 and 3 hold the row number and the record number, so they line up on the right.
      if (c == 0 || c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->setItem(r, c, item);
    }
  grid->resizeColumnsToContents();
  for (int c = 0; c < grid->columnCount(); ++c) grid->setColumnWidth(c, grid->columnWidth(c) + 4);
  grid->setUpdatesEnabled(true);
  // With hits, the focus moves from the box to the first row, so a second Enter chooses that row
  // instead of searching again. Without hits the focus stays where it was.
  if (!rows.isEmpty()) {
    grid->setCurrentCell(0, 1);
    grid->setFocus();
  }
}

// Makes no blank check, unlike GoClick: Enter on an empty box lists from the first postcode.
void TFormZipSeek::SearchActivePage() {
  const xZipPage page = activePage();
  setupGrid(page);
  // Replaces a blank-text warning that GoClick may have left in the label.
  LabelMsg->setText(InitialMessage());
  try {
    // Destroyed before the catch block runs, so it is already gone when the error message appears.
    xWaitCursor wait;
    const QString root = DataRoot.isEmpty() ? xServerPath() : DataRoot;
    m_rows[int(page)] = xZipSearch::Run(page, xEditData->text(), root);
  } catch (const xbase::Error& e) {
    // A missing or damaged table ends this search only; the dialog stays.
    m_rows[int(page)].clear();
    // Run threw before the assignment, so the rows of the previous search were still held. With
    // the list cleared, the grid is emptied to match before the message shows, and no stale row
    // can be chosen.
    fillGrid(page);
    xEngineErrorMessage(e);
    return;
  }
  fillGrid(page);
}

void TFormZipSeek::GoClick() {
  if (xTrim(xEditData->text()).isEmpty()) {
    LabelMsg->setText(BlankMessage());
    return;
  }
  SearchActivePage();
}

// Shared end of the button, F12, a double-click and Enter in a grid. The result fields are filled
// before accept(), because the caller reads them once exec() returns.
void TFormZipSeek::OKClick() {
  const xZipPage page = activePage();
  const QVector<xZipRow>& rows = m_rows[int(page)];
  if (rows.isEmpty()) return;
  const int r = activeGrid()->currentRow();
  // currentRow() is -1 when no cell is current.
  if (r < 0 || r >= rows.size()) return;
  // Only the parcel-number pick needs ExtraIn, since the overflow of a long address goes in front
  // of it. The road-name pick builds its extra from the row alone.
  const xZipPick p = page == xZipPage::Road ? PickZipRow(rows[r]) : PickPostRow(rows[r], ExtraIn);
  Kind = p.kind;
  RecordNo = p.recordNo;
  Address = p.address;
  Extra = p.extra;
  PostCode = p.postCode;
  AreaCode = p.areaCode;
  accept();
}

void TFormZipSeek::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A later show of the same dialog keeps its page, text and rows.
  if (m_shown) return;
  xApplyFormColor(this);
  PageControl1->setCurrentWidget(RoadMode ? TabSheetZip : TabSheetPost);
  // Set after the page is selected, so the tab handler does not also run setupGrid for that
  // change.
  m_shown = true;
  setupGrid(activePage());
  xReadPosition(this, QStringLiteral("ZipSeek2"), 130, 250);
  const QString keyword = xTrim(Keyword);
  if (!keyword.isEmpty()) {
    xEditData->setText(keyword);
    SearchActivePage();
  } else {
    xEditData->clear();
    xEditData->setFocus();
  }
}

// True means the key is used up. Keys go through the buttons' click(), so they share the buttons'
// handlers and do nothing while a button is disabled.
bool TFormZipSeek::handleKey(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F5:
      AdvSmoothButtonGo->click();
      return true;
    case Qt::Key_F8:
      xEditData->setFocus();
      xEditData->selectAll();
      return true;
    case Qt::Key_F12:
      AdvSmoothButtonOK->click();
      return true;
    case Qt::Key_Escape:
      AdvSmoothButtonEsc->click();
      return true;
    default:
      return false;
  }
}

// Catches keys pressed while the focus is outside the box and the grids, such as on the tab bar or
// a button.
void TFormZipSeek::keyPressEvent(QKeyEvent* e) {
  if (handleKey(e)) return;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;  // never a default button
  QDialog::keyPressEvent(e);
}

bool TFormZipSeek::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Returning true keeps the key from the watched widget, so a grid or the box does not act on
    // it as well.
    if (handleKey(k)) return true;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (watched == xEditData)
        SearchActivePage();
      else
        OKClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// OK, cancel and closing the window all end here, so the position is saved in each case. It is
// written under the name showEvent reads, with y before x.
void TFormZipSeek::done(int result) {
  xWritePosition(this, QStringLiteral("ZipSeek2"), y(), x());
  QDialog::done(result);
}

// ---- TxZipCode ------------------------------------------------------------------------

QString TxZipCode::root() const { return DataRoot.isEmpty() ? xServerPath() : DataRoot; }

// On cancel the result fields and recordNo keep their old values. The inputs must be set before
// exec(), because the first show reads them.
bool TxZipCode::runDialog(const QString& keyword, const QString& extra, bool roadName, uint32_t* recordNo) {
  QWidget* parent = Parent ? Parent : xDialogOwner();
  TFormZipSeek f(parent);
  f.ExtraIn = extra;
  f.RoadMode = roadName;
  f.DataRoot = root();
  if (!xIsBlank(keyword)) f.Keyword = xTrim(keyword);
  if (f.exec() != QDialog::Accepted) return false;
  Kind = uint8_t(f.Kind);
  PostCode = f.PostCode;
  Address = f.Address;
  Extra = f.Extra;
  AreaCode = f.AreaCode;
  if (recordNo) *recordNo = f.RecordNo;
  return true;
}

bool TxZipCode::Seek(const QString& keyword, const QString& extra, bool roadName) {
  if (roadName && !xRoadTableInstalled()) {
    xMessage(xRoadTableMissingMessage());
    return false;
  }
  return runDialog(keyword, extra, roadName, nullptr);
}

bool TxZipCode::SeekCode(const QString& code, const QString& extra, bool roadName) {
  if (roadName && !xRoadTableInstalled()) {
    xMessage(xRoadTableMissingMessage());
    return false;
  }
  const QString c = xTrim(code);
  bool ok = false;
  // The hyphen counts: "135-080" has seven characters and is looked up directly, while "135080"
  // has six and opens the dialog as a keyword.
  if (c.size() == 7) {
    xZipPick p;
    try {
      ok = roadName ? FindZipByCode(c, p) : FindPostByCode(c, root(), p);
    } catch (const xbase::Error& e) {
      xEngineErrorMessage(e);
      return false;
    }
    // A code that is not found leaves Kind, PostCode, Address and AreaCode as they were.
    if (ok) {
      Kind = uint8_t(p.kind);
      PostCode = p.postCode;
      Address = p.address;
      AreaCode = p.areaCode;
    }
  } else {
    ok = runDialog(c == QLatin1String("-") ? QString() : c, extra, roadName, nullptr);
  }
  // Overwrites the extra that runDialog took from the dialog, and is set even on cancel or a
  // failed look-up. The two early returns above leave Extra untouched.
  Extra = extra;
  return ok;
}

int TxZipCode::Pick(bool roadName) {
  uint32_t recno = 0;
  // recno is written only on OK, so 0 stands for no choice.
  return runDialog(QString(), QString(), roadName, &recno) ? int(recno) : 0;
}
