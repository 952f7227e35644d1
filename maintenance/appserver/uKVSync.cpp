/*
 * Shows a window of tabs for exchanging records with an app server: three grids backed by queues
 * and memos, then an account page, an options page and a tab that closes the window. Console does
 * the data work and returns rows, counts and outcomes; the form turns those into grid contents,
 * tab captions and message boxes. Rows travel from Console through fillGrid and showRows into a
 * SyncGridModel, and the ticks set there go back to Console with the same rows when an action
 * runs. Per-page state sits in parallel arrays indexed from 0, while methods take page numbers
 * from 1. showEvent must set Console's data root before counts and grids are read.
 */
#include "appserver/uKVSync.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "appserver/uKVSyncData.h"
#include "excel/uDBF2Excel.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

namespace {

// These positions follow the order of the addTab calls in the constructor. The three grid pages
// take 0 to 2, so inserting or moving a tab means changing these values and the range test in
// activePage.
constexpr int kLoginIndex = 3;
constexpr int kSetUpIndex = 4;
constexpr int kExitIndex = 5;
const QString kSeekLabel = QStringLiteral("찾을 자료는[F10]");

QPushButton* button(QWidget* parent, const QString& text, const QString& name, const QString& hint = QString()) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Without a focus policy, a click leaves the keyboard focus where it was, so the grid keeps its
  // keys after a button is pressed.
  b->setFocusPolicy(Qt::NoFocus);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

}  // namespace

// ---- the grid model ------------------------------------------------------------------

SyncGridModel::SyncGridModel(SyncPage page, QObject* parent) : QAbstractTableModel(parent), m_page(page) {}

// Takes the rows by value so that callers can move them in. The model reset makes the view drop
// its current row and selection, which is why showRows picks a row again afterwards.
void SyncGridModel::setRows(std::vector<SyncRow> rows) {
  beginResetModel();
  m_rows = std::move(rows);
  endResetModel();
}

// Flips one tick for the Space key. An out-of-range row is ignored, and only the check cell is
// reported as changed, so the view keeps its current row.
void SyncGridModel::toggle(int row) {
  if (row < 0 || row >= int(m_rows.size())) return;
  m_rows[size_t(row)].checked = !m_rows[size_t(row)].checked;
  const QModelIndex i = index(row, checkColumn());
  emit dataChanged(i, i, {Qt::CheckStateRole});
}

// Ticks are stored inside each SyncRow, so they move with their rows. The order changes as a
// whole, hence a full reset, which also leaves the view without a current row.
void SyncGridModel::sortOn(int column, bool descending) {
  beginResetModel();
  SyncConsole::SortRows(m_rows, column, descending);
  endResetModel();
}

int SyncGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
// The 10 must agree with the cells held by a row and with the titles from xSyncGridTitles, because
// data and headerData index both by column. A valid parent gives 0, since a flat table has no
// child rows.
int SyncGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 10; }

QVariant SyncGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
  const SyncRow& r = m_rows[size_t(index.row())];
  if (role == Qt::DisplayRole) return r.cells[size_t(index.column())];
  if (role == Qt::CheckStateRole && index.column() == checkColumn()) return r.checked ? Qt::Checked : Qt::Unchecked;
  return {};
}

// Reached when the user clicks a check box in the view. Anything but a check state on the check
// column is refused, and any value other than Qt::Checked clears the tick.
bool SyncGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || index.column() != checkColumn()) return false;
  m_rows[size_t(index.row())].checked = value.toInt() == Qt::Checked;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags SyncGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == checkColumn()) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant SyncGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // The bounds test keeps the title lookup within its ten entries; vertical headers get no text.
  if (orientation == Qt::Horizontal && section >= 0 && section < 10) return xSyncGridTitles(m_page)[size_t(section)];
  return {};
}

// ---- the form -----------------------------------------------------------------------

TFormKVSync::TFormKVSync(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), Console(Comm) {
  setObjectName(QStringLiteral("FormKVSync"));
  setWindowTitle(QStringLiteral(" 앱서버 연동작업"));
  setFont(xFormFont());
  resize(1000, 640);
  // Console receives a callback instead of a window, so a progress window is created, with this
  // form as argument, when the callback is called.
  Console.MakeProgress = [this] { return xSyncProgressWindow(this); };
  auto* outer = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  outer->addWidget(PageControl1);
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  TabSheet3 = new QWidget;
  TabSheetLogin = new QWidget;
  TabSheetSetUp = new QWidget;
  TabSheetExit = new QWidget;
  // Captions start with a count of 0; showEvent replaces them through ShowCounts before the grids
  // are used.
  PageControl1->addTab(TabSheet1, xSyncPageCaption(SyncPage::Sent, 0));
  PageControl1->addTab(TabSheet2, xSyncPageCaption(SyncPage::Waiting, 0));
  PageControl1->addTab(TabSheet3, xSyncPageCaption(SyncPage::Memo, 0));
  PageControl1->addTab(TabSheetLogin, QStringLiteral(" 4.로그인 및 회원가입 "));
  PageControl1->addTab(TabSheetSetUp, QStringLiteral(" 5. 환경설정 "));
  PageControl1->addTab(TabSheetExit, QStringLiteral(" 6.닫기[Esc] "));
  buildQueuePage(1, TabSheet1);
  buildQueuePage(2, TabSheet2);
  buildQueuePage(3, TabSheet3);
  buildLoginPage();
  buildSetUpPage();
  // Connected last on purpose: adding the first tab already emits currentChanged, and pageChanged
  // would then fill grids that had not been built.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TFormKVSync::pageChanged);

  const auto key = [this](int k, auto fn) {
    auto* s = new QShortcut(QKeySequence(k), this);
    // This context limits each key to moments when the focus is on the form or one of its child
    // widgets, so other windows can use the same keys.
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, fn);
  };
  key(Qt::Key_Escape, [this] { close(); });
  key(Qt::Key_F10, [this] {
    // activePage gives 0 on the account, options and closing tabs, so the key does nothing there.
    // The same test guards F2 and F5.
    if (const int p = activePage()) {
      EditSeek[size_t(p - 1)]->selectAll();
      EditSeek[size_t(p - 1)]->setFocus();
    }
  });
  const auto clickIfEnabled = [](QPushButton* b) {
    // A key must not do more than the mouse could: a button disabled by updateRights, or one on a
    // tab that isn't showing, stays untouched.
    if (b && b->isEnabled() && b->isVisible()) b->click();
  };
  key(Qt::Key_F2, [this, clickIfEnabled] {
    if (const int p = activePage()) clickIfEnabled(ButtonInfo[size_t(p - 1)]);
  });
  key(Qt::Key_F3, [this, clickIfEnabled] {
    // F3 depends on the tab: record details on the first two pages, a readable password on the
    // account page. The memo page has no detail button, so it is left out.
    const int p = activePage();
    if (p == 1 || p == 2)
      clickIfEnabled(ButtonSpec[size_t(p - 1)]);
    else if (PageControl1->currentIndex() == kLoginIndex)
      xEditVelotaPW->setEchoMode(QLineEdit::Normal);
  });
  key(Qt::Key_F4, [this] {
    if (PageControl1->currentIndex() == kLoginIndex) xEditVelotaPW->setEchoMode(QLineEdit::Password);
  });
  key(Qt::Key_F5, [this, clickIfEnabled] {
    if (const int p = activePage()) clickIfEnabled(ButtonSync[size_t(p - 1)]);
  });
  key(Qt::Key_F12, [this, clickIfEnabled] {
    if (PageControl1->currentIndex() == kLoginIndex) clickIfEnabled(SpeedButton4Save);
  });
}

// Builds one grid page. The page number runs from 1 to 3 and is cast straight to SyncPage, so the
// enum values must match; i is the slot in the member arrays, for example page 2 uses slot 1.
void TFormKVSync::buildQueuePage(int page, QWidget* sheet) {
  const size_t i = size_t(page - 1);
  const SyncPage kind = SyncPage(page);
  auto* v = new QVBoxLayout(sheet);
  auto* top = new QHBoxLayout;
  LabelSeek[i] = new QLabel(kSeekLabel, sheet);
  LabelSeek[i]->setObjectName(QStringLiteral("LabelSeek%1").arg(page));
  EditSeek[i] = new TxEdit(sheet);
  EditSeek[i]->setObjectName(QStringLiteral("EditSeek%1").arg(page));
  EditSeek[i]->setMaxLength(53);
  EditSeek[i]->setKeyEnter(false);
  EditSeek[i]->setMinimumWidth(220);
  SpeedButtonSeek[i] = button(sheet, QStringLiteral("▷"), QStringLiteral("SpeedButtonSeek%1").arg(page));
  top->addWidget(LabelSeek[i]);
  top->addWidget(EditSeek[i]);
  top->addWidget(SpeedButtonSeek[i]);
  top->addStretch();
  ButtonInfo[i] = button(sheet, QStringLiteral(" 고객정보[F2]"), QStringLiteral("AdvSmoothButtonInfo%1").arg(page),
                         QStringLiteral("현재위치의 고객정보로 이동합니다"));
  top->addWidget(ButtonInfo[i]);
  // Only the first two pages get a detail button. Slot 2 of ButtonSpec is not filled here, so code
  // that uses the array has to check the page first.
  if (page <= 2) {
    ButtonSpec[i] = button(sheet, QStringLiteral(" 상세정보[F3]"), QStringLiteral("AdvSmoothButtonSpec%1").arg(page),
                           QStringLiteral(" 현재위치의 상세정보를 확인합니다"));
    top->addWidget(ButtonSpec[i]);
    connect(ButtonSpec[i], &QPushButton::clicked, this, [this, page] { specClick(page); });
  }
  // The three buttons share one slot and the F5 key; syncClick decides by page number what a press
  // does.
  if (page == 1)
    ButtonSync[i] = button(sheet, QStringLiteral(" 재전송[F5]"), QStringLiteral("AdvSmoothButtonSync1"),
                           QStringLiteral("선택된 자료들을 앱서버에 재전송합니다"));
  else if (page == 2)
    ButtonSync[i] = button(sheet, QStringLiteral(" 전송[F5]"), QStringLiteral("AdvSmoothButtonSync2"),
                           QStringLiteral("대기중인 자료들을 앱서버에 재전송합니다"));
  else
    ButtonSync[i] = button(sheet, QStringLiteral(" 메모수신[F5]"), QStringLiteral("AdvSmoothButtonSync3"),
                           QStringLiteral("앱서버에 보관중인 한줄 메모장을 가져옵니다"));
  top->addWidget(ButtonSync[i]);
  v->addLayout(top);

  Model[i] = new SyncGridModel(kind, this);
  Grid[i] = new QTableView(sheet);
  Grid[i]->setObjectName(QStringLiteral("AdvStringGrid%1").arg(page));
  Grid[i]->setModel(Model[i]);
  Grid[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid[i]->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells can't be edited as text, yet ticks still change, through a click on the check box or
  // through Space in eventFilter.
  Grid[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid[i]->verticalHeader()->hide();
  xRowsApart(Grid[i], 18);
  Grid[i]->horizontalHeader()->setSectionsClickable(true);
  Grid[i]->horizontalHeader()->setSortIndicatorShown(true);
  Grid[i]->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter goes on the view itself and not on its viewport, because key presses and focus
  // changes are delivered to the view.
  Grid[i]->installEventFilter(this);
  v->addWidget(Grid[i]);

  Popup[i] = new QMenu(Grid[i]);
  PopupExcel[i] = Popup[i]->addAction(QStringLiteral("&1. 엑셀저장하기 - 화면에 보이는 자료를 엑셀파일로 저장합니다"));
  PopupAction[i] = Popup[i]->addAction(
      page <= 2 ? QStringLiteral("&2. 삭제하기 - 선택된 자료를 앱서버와 화면에서 동시에 삭제합니다")
                : QStringLiteral("&2. 반영하기 - 반영대기중인 메모수신내역을 고객관리에 반영합니다"));
  PopupExcel[i]->setObjectName(page <= 2 ? QStringLiteral("PopupExcel") : QStringLiteral("MenuItem1"));
  PopupAction[i]->setObjectName(page <= 2 ? QStringLiteral("PopUpDelete") : QStringLiteral("MenuItem2"));
  // The menu's slot 2 action differs by page, deletion on the first two and applying memos on the
  // third, and deleteOrApply sorts that out.
  connect(PopupExcel[i], &QAction::triggered, this, [this, page] { exportGrid(page); });
  connect(PopupAction[i], &QAction::triggered, this, [this, page] { deleteOrApply(page); });
  // For a scrolling view the requested point is in viewport coordinates, so it has to be mapped
  // through the viewport and not the grid, or the header height would shift the menu.
  connect(Grid[i], &QWidget::customContextMenuRequested, this,
          [this, i](const QPoint& p) { Popup[i]->popup(Grid[i]->viewport()->mapToGlobal(p)); });

  connect(ButtonInfo[i], &QPushButton::clicked, this, [this, page] { infoClick(page); });
  connect(ButtonSync[i], &QPushButton::clicked, this, [this, page] { syncClick(page); });
  connect(Grid[i], &QTableView::doubleClicked, this, [this, page] { infoClick(page); });
  // The arrow button continues below the current row, while Enter in the edit field starts again
  // from the top row.
  connect(SpeedButtonSeek[i], &QPushButton::clicked, this, [this, page] { SeekGrid(page, false); });
  connect(EditSeek[i], &QLineEdit::returnPressed, this, [this, page] { SeekGrid(page, true); });
  connect(Grid[i]->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, i](int column) {
    // Column 0 is not sortable. A new column starts ascending and a repeated click flips it. After
    // showEvent the sort column is 1 ascending, so a first click on column 1 gives descending, a
    // click on column 4 then gives ascending, and a second one there descending.
    if (column < 1) return;
    SortDescending[i] = column == SortColumn[i] ? !SortDescending[i] : false;
    SortColumn[i] = column;
    Model[i]->sortOn(column, SortDescending[i]);
    Grid[i]->horizontalHeader()->setSortIndicator(column, SortDescending[i] ? Qt::DescendingOrder : Qt::AscendingOrder);
  });
}

void TFormKVSync::buildLoginPage() {
  auto* v = new QVBoxLayout(TabSheetLogin);
  auto* note = new QLabel(QStringLiteral("스마트폰에서 고객자료를 조회하려면 앱서버 서비스의 회원가입이 필요합니다.\n"
                                         "회원가입 후 받은 아이디와 패스워드를 아래에 입력하고 저장하십시오."),
                          TabSheetLogin);
  v->addWidget(note);
  auto* box = new QGroupBox(QStringLiteral(" 로그인 계정 "), TabSheetLogin);
  auto* g = new QGridLayout(box);
  xEditVelotaID = new TxEdit(box);
  xEditVelotaID->setObjectName(QStringLiteral("xEditVelotaID"));
  xEditVelotaPW = new TxEdit(box);
  xEditVelotaPW->setObjectName(QStringLiteral("xEditVelotaPW"));
  xEditVelotaPW->setEchoMode(QLineEdit::Password);
  xEditVelotaBZ = new TxEdit(box);
  xEditVelotaBZ->setObjectName(QStringLiteral("xEditVelotaBZ"));
  xEditVelotaBZ->setTextFormat(QStringLiteral("999-99-99999"));
  g->addWidget(new QLabel(QStringLiteral("아 이 디"), box), 0, 0);
  g->addWidget(xEditVelotaID, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("패스워드"), box), 1, 0);
  g->addWidget(xEditVelotaPW, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("사업자등록번호"), box), 2, 0);
  g->addWidget(xEditVelotaBZ, 2, 1);
  RadioButtonVelotaS1 = new QRadioButton(QStringLiteral("1. 실시간 전송"), box);
  RadioButtonVelotaS2 = new QRadioButton(QStringLiteral("2. 대기문서함에 보관후 일괄전송"), box);
  RadioButtonVelotaS3 = new QRadioButton(QStringLiteral("3. 연동안함"), box);
  RadioButtonVelotaS1->setObjectName(QStringLiteral("RadioButtonVelotaS1"));
  RadioButtonVelotaS2->setObjectName(QStringLiteral("RadioButtonVelotaS2"));
  RadioButtonVelotaS3->setObjectName(QStringLiteral("RadioButtonVelotaS3"));
  // A starting choice until LoadSyncSet applies the stored one. The three buttons share a parent
  // box, so Qt keeps them mutually exclusive.
  RadioButtonVelotaS3->setChecked(true);
  g->addWidget(RadioButtonVelotaS1, 3, 1);
  g->addWidget(RadioButtonVelotaS2, 4, 1);
  g->addWidget(RadioButtonVelotaS3, 5, 1);
  v->addWidget(box);
  auto* row = new QHBoxLayout;
  SpeedButton4Member = button(TabSheetLogin, QStringLiteral("회원가입"), QStringLiteral("SpeedButton4Member"));
  SpeedButton4Login = button(TabSheetLogin, QStringLiteral("가입확인"), QStringLiteral("SpeedButton4Login"));
  SpeedButton4Server = button(TabSheetLogin, QStringLiteral("서버에서 가져오기"), QStringLiteral("SpeedButton4Server"));
  SpeedButton4Save = button(TabSheetLogin, QStringLiteral("저장[F12]"), QStringLiteral("SpeedButton4Save"));
  SpeedButton4Cancel = button(TabSheetLogin, QStringLiteral("저장 취소"), QStringLiteral("SpeedButton4Cancel"));
  for (QPushButton* b :
       {SpeedButton4Member, SpeedButton4Login, SpeedButton4Server, SpeedButton4Save, SpeedButton4Cancel})
    row->addWidget(b);
  row->addStretch();
  v->addLayout(row);
  Label4Velota = new QLabel(TabSheetLogin);
  Label4Velota->setObjectName(QStringLiteral("Label4Velota"));
  Label4Member = new QLabel(TabSheetLogin);
  Label4Member->setObjectName(QStringLiteral("Label4Member"));
  v->addWidget(Label4Velota);
  v->addWidget(Label4Member);
  v->addStretch();
  connect(SpeedButton4Member, &QPushButton::clicked, this, [] {
    // The address is read at the moment of the click. fromUserInput also accepts an address typed
    // without a scheme, and a blank setting opens nothing; updateRights disables the button in
    // that case.
    const QString page = xTrim(xReadVelota(QStringLiteral("JOIN")));
    if (!page.isEmpty()) xOpenUrl(QUrl::fromUserInput(page));
  });
  connect(SpeedButton4Login, &QPushButton::clicked, this, &TFormKVSync::checkMember);
  connect(SpeedButton4Server, &QPushButton::clicked, this, &TFormKVSync::fromServer);
  connect(SpeedButton4Save, &QPushButton::clicked, this, &TFormKVSync::saveAccount);
  connect(SpeedButton4Cancel, &QPushButton::clicked, this, &TFormKVSync::cancelAccount);
}

void TFormKVSync::buildSetUpPage() {
  auto* v = new QVBoxLayout(TabSheetSetUp);
  v->addWidget(new QLabel(QStringLiteral("1. 메모수신에서 메모장에 추가하는 방법을 지정하세요"), TabSheetSetUp));
  CheckBoxMemoA1 = new QCheckBox(
      QStringLiteral("1-1. 메모작성일자를 추가합니다 ( 예: 2019.05.20 한줄메모를 추가했습니다 )"), TabSheetSetUp);
  CheckBoxMemoA1->setObjectName(QStringLiteral("CheckBoxMemoA1"));
  CheckBoxMemoA2 =
      new QCheckBox(QStringLiteral("1-2. \"앱\"이라는 글자를 추가합니다. ( 예: 2019.05.20앱 한줄메모를 추가했습니다 )"),
                    TabSheetSetUp);
  CheckBoxMemoA2->setObjectName(QStringLiteral("CheckBoxMemoA2"));
  v->addWidget(CheckBoxMemoA1);
  v->addWidget(CheckBoxMemoA2);
  auto* row = new QHBoxLayout;
  SpeedButton5Save = button(TabSheetSetUp, QStringLiteral("저장[F12]"), QStringLiteral("SpeedButton5Save"));
  row->addWidget(SpeedButton5Save);
  row->addStretch();
  v->addLayout(row);
  Label5SetUp = new QLabel(TabSheetSetUp);
  Label5SetUp->setObjectName(QStringLiteral("Label5SetUp"));
  v->addWidget(Label5SetUp);
  v->addStretch();
  connect(SpeedButton5Save, &QPushButton::clicked, this, &TFormKVSync::saveOptions);
}

// Stores the main window's callbacks; until one is supplied, infoClick skips the call it would
// make.
void TFormKVSync::takeHandOffs(const xMainHandOffs& handOffs) { m_handOffs = handOffs; }

// ---- show and close -------------------------------------------------------------------

void TFormKVSync::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  xApplyFormColor(this);
  // Must come before the counts, the grid and the settings are read further down, since all of
  // them go through Console.
  Console.SetDataRoot(xServerPath());
  // Remembered rows count from 1, so 0 means that nothing is remembered and showRows falls back to
  // the last row.
  RememberedRow = {0, 0, 0};
  SortColumn = {1, 1, 1};
  SortDescending = {false, false, false};
  {
    // Switching tabs would otherwise run pageChanged, which reloads the account and fills the grid
    // in the middle of this reset. The tab still changes on screen; only the form's handler is
    // held back.
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(1);
  }
  // Set by hand because pageChanged did not run. A leftover account index would make the next tab
  // change look like leaving the account page.
  m_lastIndex = 1;
  for (QLabel* l : {Label4Velota, Label4Member, Label5SetUp}) l->clear();
  for (QLabel* l : LabelSeek) l->setStyleSheet(QString());
  updateRights();
  // Reads all three counts, memos included; the fill that follows refreshes only the captions of
  // the first two tabs.
  ShowCounts();
  FillWaitGrid();
  LoadSyncSet(true, false);
  xReadPosition(this, QStringLiteral("KVSync"), 120, 120);
  // The page shown first is the waiting list's: its keys (the Menu key's
  // pop-up, the rows) act on its grid.
  Grid[1]->setFocus();
}

void TFormKVSync::closeEvent(QCloseEvent* e) {
  // The top coordinate is passed before the left one. Swapping them would move the window the next
  // time it is shown.
  xWritePosition(this, QStringLiteral("KVSync"), y(), x());
  QWidget::closeEvent(e);
}

// Maps the user's rights to controls: one right covers sending and applying memos, one deletion,
// and one saving the account and the options. It runs on every show, so changed rights take effect
// when the window is next opened.
void TFormKVSync::updateRights() {
  const bool rep = xCanRep(), del = xCanDel(), sup = xCanSup();
  ButtonSync[0]->setEnabled(rep);
  ButtonSync[1]->setEnabled(rep);
  PopupAction[0]->setEnabled(del);
  PopupAction[1]->setEnabled(del);
  PopupAction[2]->setEnabled(rep);
  SpeedButton4Save->setEnabled(sup);
  SpeedButton5Save->setEnabled(sup);
  SpeedButton4Member->setEnabled(!xTrim(xReadVelota(QStringLiteral("JOIN"))).isEmpty());
}

// Returns 1 to 3 for a grid page and 0 otherwise, so that callers can use the result directly as a
// condition.
int TFormKVSync::activePage() const {
  const int i = PageControl1->currentIndex();
  return i >= 0 && i <= 2 ? i + 1 : 0;
}

// Takes a page from 1 but returns a row from 0, with -1 when the grid is empty or has no current
// row.
int TFormKVSync::CurrentRow(int page) const {
  const QModelIndex i = Grid[size_t(page - 1)]->currentIndex();
  return i.isValid() ? i.row() : -1;
}

// ---- pages ------------------------------------------------------------------------------

void TFormKVSync::pageChanged(int index) {
  // Leaving the account page unsaved brings its stored values back.
  if (m_lastIndex == kLoginIndex) cancelAccount();
  // Comes after the account reload above, so a message which that reload may have set is wiped
  // together with the older ones.
  for (QLabel* l : {Label4Velota, Label4Member, Label5SetUp}) l->clear();
  m_lastIndex = index;
  // Grid pages are read afresh each time they are entered. The last tab has no content of its own:
  // choosing it closes the window, and showEvent returns to the waiting page next time.
  if (index == 0)
    FillSentGrid();
  else if (index == 1)
    FillWaitGrid();
  else if (index == 2)
    FillMemoGrid();
  else if (index == kExitIndex)
    close();
}

void TFormKVSync::setCaptions(const SyncCounts& c, int memoCaption) {
  PageControl1->setTabText(0, xSyncPageCaption(SyncPage::Sent, c.sent));
  PageControl1->setTabText(1, xSyncPageCaption(SyncPage::Waiting, c.waiting));
  // A negative memoCaption leaves the third caption as it is, for callers that have no memo count.
  if (memoCaption >= 0) PageControl1->setTabText(2, xSyncPageCaption(SyncPage::Memo, memoCaption));
}

void TFormKVSync::ShowCounts() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const SyncCounts c = Console.ShowCounts();
  setCaptions(c, c.memos);
  // The cursor is restored before any message box opens, otherwise the user would face the error
  // with a wait cursor. fillGrid keeps the same order.
  QApplication::restoreOverrideCursor();
  if (!Console.FillError().isEmpty()) xMessage(Console.FillError());
}

void TFormKVSync::showRows(int page, std::vector<SyncRow> rows) {
  const size_t i = size_t(page - 1);
  // New rows are put into the page's last chosen order before the model sees them, so a refill
  // keeps the user's sorting and the header arrow stays true.
  SyncConsole::SortRows(rows, SortColumn[i], SortDescending[i]);
  // The count is taken before the move, because the vector's content can't be relied on
  // afterwards.
  const int n = int(rows.size());
  Model[i]->setRows(std::move(rows));
  QTableView* g = Grid[i];
  g->horizontalHeader()->setSortIndicator(SortColumn[i], SortDescending[i] ? Qt::DescendingOrder : Qt::AscendingOrder);
  g->resizeColumnsToContents();
  for (int c = 0; c < 10; ++c) g->setColumnWidth(c, g->columnWidth(c) + 4);
  if (n == 0) return;
  // The last row is the default. With 12 rows and a remembered value of 5, index 4 becomes
  // current; if only 3 rows remain, 5 is out of range and index 2 is used. The value is a position
  // and not a record, so after a changed order it may point to another record.
  int row = n - 1;
  if (RememberedRow[i] > 0 && RememberedRow[i] <= n) row = RememberedRow[i] - 1;
  g->setCurrentIndex(Model[i]->index(row, 1));
  g->scrollTo(Model[i]->index(row, 1));
}

void TFormKVSync::fillGrid(int page) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<SyncRow> rows;
  // Memos have their own source, whose return value is the caption's count. The queue pages get
  // counts for both of their tabs from one call, so each fill updates the two captions together.
  if (page == 3) {
    const int total = Console.FillMemos(rows);
    PageControl1->setTabText(2, xSyncPageCaption(SyncPage::Memo, total));
  } else {
    SyncCounts c;
    Console.FillQueue(SyncPage(page), rows, &c);
    setCaptions(c);
  }
  showRows(page, std::move(rows));
  QApplication::restoreOverrideCursor();
  // Rows that did arrive are already on screen by the time an error is reported.
  if (!Console.FillError().isEmpty()) xMessage(Console.FillError());
}

void TFormKVSync::FillSentGrid() { fillGrid(1); }
void TFormKVSync::FillWaitGrid() { fillGrid(2); }
void TFormKVSync::FillMemoGrid() { fillGrid(3); }

void TFormKVSync::SeekGrid(int page, bool fromStart) {
  const size_t i = size_t(page - 1);
  // With row 4 current the search starts at 5, so repeated presses step through the matches. With
  // no current row, -1 + 1 gives 0, the top.
  const int from = fromStart ? 0 : CurrentRow(page) + 1;
  const int found = SyncConsole::Seek(Model[i]->rows(), SyncPage(page), EditSeek[i]->text(), from);
  const int n = Model[i]->rowCount();
  if (found >= 0) {
    Grid[i]->setCurrentIndex(Model[i]->index(found, 1));
    LabelSeek[i]->setStyleSheet(QStringLiteral("color: black;"));
  } else {
    // A miss moves to the last row and turns the label red; the next hit turns it black again. An
    // empty grid only gets the red label.
    if (n > 0) Grid[i]->setCurrentIndex(Model[i]->index(n - 1, 1));
    LabelSeek[i]->setStyleSheet(QStringLiteral("color: red;"));
  }
  if (n > 0) Grid[i]->scrollTo(Grid[i]->currentIndex());
}

bool TFormKVSync::eventFilter(QObject* watched, QEvent* event) {
  for (size_t i = 0; i < 3; ++i) {
    if (watched != Grid[i]) continue;
    // Space ticks the current row whichever column is current, then moves down one row in the same
    // column, so that holding the key ticks a run of rows. On the last row the position stays.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
      const int r = CurrentRow(int(i) + 1);
      if (r >= 0) {
        Model[i]->toggle(r);
        if (r + 1 < Model[i]->rowCount())
          Grid[i]->setCurrentIndex(Model[i]->index(r + 1, Grid[i]->currentIndex().column()));
      }
      // The key is swallowed even without a current row. Passed on, the view could toggle the
      // check box a second time and undo the tick.
      return true;
    }
    if (event->type() == QEvent::FocusOut) {
      const int r = CurrentRow(int(i) + 1);
      // Stored from 1, so row 0 becomes 1 and differs from "nothing remembered". The event itself
      // is passed on, as the view needs it too.
      if (r >= 0) RememberedRow[i] = r + 1;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- actions ---------------------------------------------------------------------------------

void TFormKVSync::infoClick(int page) {
  const int r = CurrentRow(page);
  if (r < 0) return;
  // Saved here as well as on focus loss, because the buttons don't take the focus from the grid.
  RememberedRow[size_t(page - 1)] = r + 1;
  // The number handed to the order window sits in cell 3 on the memo page and in cell 4 on the
  // other two. A change of column layout has to be followed here.
  const QString number = Rows(page)[size_t(r)].cells[page == 3 ? 3 : 4];
  if (m_handOffs.openOrderWindow) m_handOffs.openOrderWindow(this, QString(), number, QString(), QString(), QString());
}

void TFormKVSync::specClick(int page) {
  const int r = CurrentRow(page);
  if (r < 0) return;
  RememberedRow[size_t(page - 1)] = r + 1;
  // The detail window is looked up by name. If there is none, or it is of another type, the cast
  // gives null and the click ends without a message.
  auto* detail = dynamic_cast<TFormKVSyncData*>(xScreenInstance(QStringLiteral("FormKVSyncData")));
  if (!detail) return;
  detail->show();
  detail->raise();
  // Cell 9, the last of the ten, identifies the record for the detail window.
  detail->LoadRecord(Rows(page)[size_t(r)].cells[9]);
}

namespace {

// The closing message of an action, its refusal or its engine error.
const SyncConsole::Outcome& shown(const SyncConsole::Outcome& o) {
  // Handing back the same object lets callers test .ran in the same expression. A temporary
  // outcome lives only to the end of that expression, so the reference must not be kept.
  if (!o.message.isEmpty()) xMessage(o.message);
  return o;
}

}  // namespace

void TFormKVSync::syncClick(int page) {
  if (page == 1) {
    shown(Console.Send(Rows(1), true));  // the sent page stays as it is
  } else if (page == 2) {
    // The grid is refilled only if the action ran. After a refusal the rows and their ticks stay,
    // so the user can correct the selection and try again.
    if (shown(Console.Send(Rows(2), false)).ran) FillWaitGrid();
  } else {
    if (shown(Console.FetchMemos()).ran) FillMemoGrid();
  }
}

void TFormKVSync::deleteOrApply(int page) {
  if (!PopupAction[size_t(page - 1)]->isEnabled()) return;
  if (page == 3) {
    if (shown(Console.ApplyTicked(Rows(3))).ran) FillMemoGrid();
    return;
  }
  const std::vector<SyncRow>& rows = Rows(page);
  SyncConsole::Outcome o = Console.Delete(rows, SyncPage(page));
  // Deletion takes two steps. The first call may return a question instead of a result; only a yes
  // leads to the second call, whose extra argument carries the consent. A no leaves without a
  // message or a refill.
  if (!o.question.isEmpty()) {
    if (!xMessageYN(o.question)) return;
    o = Console.Delete(rows, SyncPage(page), true);
  }
  if (shown(o).ran) fillGrid(page);
}

void TFormKVSync::exportGrid(int page) {
  const QString folder = xJoinPath(xProgramFolder(), QStringLiteral("DOC"));
  QDir().mkpath(folder);
  // The name carries the date but not the page: on 20 May 2019 it ends in "-19-05-20.XLS" for all
  // three grids.
  const QString file = xJoinPath(folder, QStringLiteral("TOLVEN-연동작업") +
                                             xToday().toString(QStringLiteral("-yy-MM-dd")) + QStringLiteral(".XLS"));
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("ADV");
  // The model itself is the source, so the export works on the rows as they are loaded and sorted
  // now.
  f.SourceGrid = Model[size_t(page - 1)];
  f.OutputFile = file;
  f.ExportName = QStringLiteral("KVSync");
  f.exec();
}

// ---- account and options --------------------------------------------------------------------

void TFormKVSync::LoadSyncSet(bool controls, bool sharedCopy) {
  // On failure only the messages change; the input fields keep what they held.
  if (!Console.LoadSyncSet(sharedCopy)) {
    Label4Velota->setText(QStringLiteral("정보를 가져올 수 없습니다"));
    Label4Member->clear();
    return;
  }
  if (sharedCopy) {
    Label4Velota->setText(QStringLiteral("서버에서 계정 정보를 가져왔습니다"));
    Label4Member->clear();
  }
  if (!controls) return;
  const SyncSettings& s = Console.Settings;
  // "R" selects the first choice and "B" the second. Any other value, including an empty one,
  // falls to the third, which saveAccount writes as "N".
  if (s.ST == QLatin1String("R"))
    RadioButtonVelotaS1->setChecked(true);
  else if (s.ST == QLatin1String("B"))
    RadioButtonVelotaS2->setChecked(true);
  else
    RadioButtonVelotaS3->setChecked(true);
  xEditVelotaBZ->setText(s.BZ);
  xEditVelotaID->setText(s.ID);
  xEditVelotaPW->setText(s.PW);
  CheckBoxMemoA1->setChecked(xYes(s.A1));
  CheckBoxMemoA2->setChecked(xYes(s.A2));
}

void TFormKVSync::saveAccount() {
  // Starting from a copy of the current settings keeps the values this page doesn't show, such as
  // the two memo options. A save that didn't run leaves the entered text in the fields.
  SyncSettings s = Console.Settings;
  s.ST = RadioButtonVelotaS1->isChecked()   ? QStringLiteral("R")
         : RadioButtonVelotaS2->isChecked() ? QStringLiteral("B")
                                            : QStringLiteral("N");
  s.BZ = xEditVelotaBZ->text();
  s.ID = xEditVelotaID->text();
  s.PW = xEditVelotaPW->text();
  if (!shown(Console.SaveAccount(s)).ran) return;
  Label4Velota->setText(QStringLiteral("로그인 계정이 정상적으로 저장되었습니다"));
  Label4Member->clear();
}

// Undoes unsaved typing by loading the stored settings into the controls again; pageChanged uses
// it too when the account page is left.
void TFormKVSync::cancelAccount() { LoadSyncSet(true, false); }

void TFormKVSync::checkMember() {
  // click() runs saveAccount to its end before Login is called, so the check follows the save. If
  // the button is disabled nothing is saved, and Login is called all the same.
  SpeedButton4Save->click();
  Label4Member->setText(Comm.Login(false) ? QStringLiteral("가입이 되어있습니다")
                                          : QStringLiteral("가입이 되어있지 않습니다"));
}

void TFormKVSync::fromServer() { LoadSyncSet(true, true); }

void TFormKVSync::saveOptions() {
  // Success shows on the page, while a refusal or error appears in the message box from shown and
  // leaves the label unchanged.
  if (shown(Console.SaveOptions(CheckBoxMemoA1->isChecked(), CheckBoxMemoA2->isChecked())).ran)
    Label5SetUp->setText(QStringLiteral("정상적으로 저장되었습니다"));
}

#include "moc_uKVSync.cpp"
