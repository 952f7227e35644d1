/*
 * Runs the ledger screen of one company: a tab to browse and edit its entries, and two list tabs
 * that are filled from the files. The title of the entry group box is the mode, and saving, moving
 * and the automatic amounts all ask browsing(), which compares that title. While browsing, the
 * grid and the entry fields follow the current row of m_lst; New and Change lock the grid so that
 * this row stays put until the entry is saved or cancelled. Saving, cancelling, deleting,
 * recalculating and printing all return through EnterBrowseMode, which brings buttons, grid and
 * fields back in line with the table.
 */
#include "transactions/uKVLstMain.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "company/CorpEdits.h"
#include "transactions/LedgerBook.h"
#include "calendar/uKVCalendar.h"
#include "lists/xTable.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/xScope.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "transactions/uKVLstSet.h"
#include "transactions/uKVPrtR0.h"
#include "grids/uSearchGrid.h"
#include "side/CorpSideKit.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "widgets/xFieldWidgets.h"
#include "widgets/xTabOrder.h"
#include "transactions/xKVScope01.h"
#include "customers/GuestHandOffs.h"
#include "widgets/xRowsApart.h"

namespace {

// These captions are state as well as text: browsing() compares the group box title with kBrowse,
// and SaveLedgerEntry adds a row when it equals kNew.
const QString kBrowse = QStringLiteral("자료조회");
const QString kNew = QStringLiteral("신규입력");
const QString kChange = QStringLiteral("자료수정");
const QString kKvLstMainSection = QStringLiteral("LSTMAIN");
// ComputeLedgerAmount counts the nines of this mask, 13 of them, to decide which amounts fit; a
// change of the mask moves that limit too.
const QString kAmountFormat = QStringLiteral("9,999,999,999,999");

// A text column is bound to its field, while a number column is calculated from the raw bytes so
// that it shows with digit groups, aligned right.
xGridColumn column(const char* field, const char* title, bool number = false) {
  xGridColumn c;
  c.title = QString::fromUtf8(title);
  if (!number) {
    c.field = QString::fromLatin1(field);
    return c;
  }
  const std::string name(field);
  // The name is captured by value because the grid calls this long after column() has returned.
  c.calc = [name](const xbase::RecordView& r) {
    const int i = r.find(name);
    // A table without the field shows an empty cell instead of failing.
    if (i < 0) return QString();
    const QString raw = QString::fromLatin1(r.raw(size_t(i)).data(), int(r.raw(size_t(i)).size())).trimmed();
    // Read as a double and then cut to whole won, so a stored "1200.00" shows as 1,200; a blank
    // field shows as 0.
    const qint64 v = raw.isEmpty() ? 0 : qint64(raw.toDouble());
    return xLedgerGroups(v);
  };
  c.alignment = int(Qt::AlignRight | Qt::AlignVCenter);
  return c;
}

// The date and the remark stand in the grid twice, at the left and again after the balance, so a
// field name does not point to a single column here.
QList<xGridColumn> ledgerColumns() {
  return {column("KVLST02", "적요일자"),       column("KVLST03", "거래내용"),       column("KVLST09", "비고사항"),
          column("KVLST10", "거래단가", true), column("KVLST12", "부가세", true),   column("KVLST11", "수량", true),
          column("KVLST04", "거래금액", true), column("KVLST06", "입금금액", true), column("KVLST05", "미수금액", true),
          column("KVLST07", "미수잔액", true), column("KVLST09", "비고사항"),       column("KVLST02", "적요일자"),
          column("KVLST08", "적요시간")};
}


// The test for a filled date: a masked box can hold its separators without one digit, so an
// empty-text test would not do.
bool hasDigit(const QString& s) { return s.contains(QRegularExpression(QStringLiteral("[0-9]"))); }


}  // namespace

TFormKVLstMain::TFormKVLstMain(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVLstMain"));
  setWindowTitle(QStringLiteral(" 거래내역"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // The order of the three tabs is fixed: tabChanged, ExportCurrentList and keyPressEvent know
  // them as 0, 1 and 2.
  PageControl->addTab(buildEntryTab(), QStringLiteral(" 자료관리 "));
  PageControl->addTab(buildListTab(false), QStringLiteral(" 업체별 미수잔액 "));
  PageControl->addTab(buildListTab(true), QStringLiteral(" 기간별 거래내역 "));
  top->addWidget(PageControl);
  // Connected after the tabs are added, so building the window does not start a fill.
  connect(PageControl, &QTabWidget::currentChanged, this, &TFormKVLstMain::tabChanged);
  resize(1100, 700);
}

TFormKVLstMain::~TFormKVLstMain() {
  // The grid's model reads the table of m_lst, so it has to let go before the data set closes
  // under it.
  DBGrid1->model().setTable(nullptr);
  try {
    m_lst.close();
  } catch (const std::exception&) {
  }
}

// Builds the entry tab and wires it. The entry boxes are made through makeEdit, which also
// registers them by field name, so the rest of the class reaches them through m_edits.
QWidget* TFormKVLstMain::buildEntryTab() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  auto* line = new QHBoxLayout;
  LabelName = new QLabel(page);
  LabelName->setObjectName(QStringLiteral("LabelName"));
  LabelCount = new QLabel(page);
  LabelCount->setObjectName(QStringLiteral("LabelCount"));
  line->addWidget(LabelName);
  line->addWidget(LabelCount);
  line->addStretch(1);
  NavFirst = xSideButton(page, QStringLiteral("|◀"), "NavFirst", QString());
  NavPrior = xSideButton(page, QStringLiteral("◀"), "NavPrior", QString());
  NavNext = xSideButton(page, QStringLiteral("▶"), "NavNext", QString());
  NavLast = xSideButton(page, QStringLiteral("▶|"), "NavLast", QString());
  NavRefresh = xSideButton(page, QStringLiteral("↻"), "NavRefresh", QString());
  // The position in this list is the command number navigate() switches on: 0 first, 1 prior, 2
  // next, 3 last, 4 refresh. The lambda copies `how`, so each button keeps its own number.
  int how = 0;
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh}) {
    line->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, how] { navigate(how); });
    ++how;
  }
  v->addLayout(line);

  DBGrid1 = new xSearchGrid(page);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setMinimumHeight(220);
  v->addWidget(DBGrid1, 1);
  PopupMenu1 = xSearchGridPopup(this, DBGrid1, QStringLiteral("KVLstMain"));

  auto* middle = new QHBoxLayout;
  GroupBoxEntry = new QGroupBox(kBrowse, page);
  GroupBoxEntry->setObjectName(QStringLiteral("GroupBoxEntry"));
  auto* g = new QGridLayout(GroupBoxEntry);
  g->setVerticalSpacing(3);
  // With a pick field the label acts as a button: eventFilter reads the property when the mouse is
  // released and calls pick() with it.
  auto label = [&](const QString& text, const char* pickField = nullptr) {
    auto* lab = new QLabel(text, GroupBoxEntry);
    if (pickField) {
      lab->setCursor(Qt::PointingHandCursor);
      lab->setProperty("pickField", QString::fromLatin1(pickField));
      lab->installEventFilter(this);
    }
    return lab;
  };
  g->addWidget(label(QStringLiteral("*적요일자"), "KVLST02"), 0, 0);
  g->addWidget(makeEdit("KVLST02", 10, QStringLiteral("9999.99.99")), 0, 1);
  g->addWidget(label(QStringLiteral("*거래내용"), "KVLST03"), 1, 0);
  g->addWidget(makeEdit("KVLST03", 52), 1, 1, 1, 3);
  g->addWidget(label(QStringLiteral("비고사항")), 2, 0);
  g->addWidget(makeEdit("KVLST09", 52), 2, 1, 1, 3);
  g->addWidget(label(QStringLiteral("거래단가")), 3, 0);
  // The byte limit counts the separators of the mask as well: 11 for "999,999,999", and 17 for the
  // 13 digits and 4 commas of kAmountFormat.
  g->addWidget(makeEdit("KVLST10", 11, QStringLiteral("999,999,999")), 3, 1);
  g->addWidget(label(QStringLiteral("부가세")), 3, 2);
  g->addWidget(makeEdit("KVLST12", 10, QStringLiteral("99,999,999")), 3, 3);
  g->addWidget(label(QStringLiteral("수량")), 4, 0);
  g->addWidget(makeEdit("KVLST11", 7, QStringLiteral("999,999")), 4, 1);
  g->addWidget(label(QStringLiteral("거래금액")), 4, 2);
  g->addWidget(makeEdit("KVLST04", 17, kAmountFormat), 4, 3);
  g->addWidget(label(QStringLiteral("입금금액")), 5, 0);
  g->addWidget(makeEdit("KVLST06", 17, kAmountFormat), 5, 1);
  g->addWidget(label(QStringLiteral("미수금액")), 5, 2);
  g->addWidget(makeEdit("KVLST05", 17, kAmountFormat), 5, 3);
  CheckLst02 = new QCheckBox(QStringLiteral("적요일자를 마지막 적요일자로 자동입력"), GroupBoxEntry);
  CheckLst12 = new QCheckBox(QStringLiteral("거래금액의 10%를 부가세에 자동으로 할당합니다."), GroupBoxEntry);
  CheckLst06 = new QCheckBox(QStringLiteral("거래금액을 입금금액에 자동으로 할당합니다."), GroupBoxEntry);
  CheckLst02->setObjectName(QStringLiteral("CheckLst02"));
  CheckLst12->setObjectName(QStringLiteral("CheckLst12"));
  CheckLst06->setObjectName(QStringLiteral("CheckLst06"));
  g->addWidget(CheckLst02, 6, 0, 1, 4);
  g->addWidget(CheckLst12, 7, 0, 1, 4);
  g->addWidget(CheckLst06, 8, 0, 1, 4);
  // Bound to clicked, which setChecked does not emit, so restoring the boxes in showEvent runs no
  // rule. The VAT goes first because the amount is worked out from it.
  connect(CheckLst12, &QCheckBox::clicked, this, [this] {
    ApplyVatRule();
    ComputeLedgerAmount();
  });
  connect(CheckLst06, &QCheckBox::clicked, this, [this] { ComputeLedgerAmount(); });
  middle->addWidget(GroupBoxEntry, 3);
  MemoNote = new QPlainTextEdit(page);
  MemoNote->setObjectName(QStringLiteral("MemoNote"));
  MemoNote->setPlaceholderText(QStringLiteral("참고사항을 이곳에 자유로운\n형식으로 기술하면 됩니다."));
  middle->addWidget(MemoNote, 2);
  v->addLayout(middle);

  auto* buttons = new QHBoxLayout;
  BitBtnNew =
      xSideButton(page, QStringLiteral("신규입력[F2]"), "BitBtnNew", QStringLiteral("새로운 거래내역을 입력합니다."));
  BitBtnRep = xSideButton(page, QStringLiteral("자료수정[F3]"), "BitBtnRep",
                          QStringLiteral("현재 위치의 거래내역을 변경합니다."));
  BitBtnDel = xSideButton(page, QStringLiteral("자료삭제[F4]"), "BitBtnDel",
                          QStringLiteral("현재 위치의 거래내역을 삭제합니다."));
  BitBtnCalc =
      xSideButton(page, QStringLiteral("잔액계산[F7]"), "BitBtnCalc", QStringLiteral("잔액을 다시 계산합니다."));
  BitBtnPrint =
      xSideButton(page, QStringLiteral("보 고 서[F9]"), "BitBtnPrint", QStringLiteral("거래내역 보고서를 인쇄합니다."));
  BitBtnSet = xSideButton(page, QStringLiteral("환경설정"), "BitBtnSet", QString());
  BitBtnSave = xSideButton(page, QStringLiteral("자료저장[F12]"), "BitBtnSave", QString());
  BitBtnCancel = xSideButton(page, QStringLiteral("취소[Esc]"), "BitBtnCancel", QString());
  BitBtnExit = xSideButton(page, QStringLiteral("완료[Esc]"), "BitBtnExit", QString());
  for (QPushButton* b :
       {BitBtnNew, BitBtnRep, BitBtnDel, BitBtnCalc, BitBtnPrint, BitBtnSet, BitBtnSave, BitBtnCancel, BitBtnExit})
    buttons->addWidget(b);
  v->addLayout(buttons);
  connect(BitBtnNew, &QPushButton::clicked, this, &TFormKVLstMain::NewLedgerEntry);
  connect(BitBtnRep, &QPushButton::clicked, this, &TFormKVLstMain::ChangeLedgerEntry);
  connect(BitBtnDel, &QPushButton::clicked, this, &TFormKVLstMain::DeleteLedgerEntry);
  connect(BitBtnCalc, &QPushButton::clicked, this, &TFormKVLstMain::RecalcAll);
  connect(BitBtnPrint, &QPushButton::clicked, this, &TFormKVLstMain::PrintLedger);
  connect(BitBtnSet, &QPushButton::clicked, this, &TFormKVLstMain::OpenSettings);
  connect(BitBtnSave, &QPushButton::clicked, this, [this] { SaveLedgerEntry(); });
  // Cancelling needs no undo: nothing is written before a save, and EnterBrowseMode fills the
  // boxes from the table again.
  connect(BitBtnCancel, &QPushButton::clicked, this, &TFormKVLstMain::EnterBrowseMode);
  connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::accept);
  // Ignored while editing, since showing the row would overwrite what the clerk has typed.
  connect(&DBGrid1->model(), &xTableModel::currentRowChanged, this, [this] {
    if (browsing()) ShowLedgerEntry();
  });
  return page;
}

// Called once for each list tab. `period` decides which grid and model members are set and whether
// the date boxes exist, so EditFrom and EditTo are there only after the call with true.
QWidget* TFormKVLstMain::buildListTab(bool period) {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  auto* line = new QHBoxLayout;
  if (period) {
    EditFrom = new TxEdit(page);
    EditFrom->setObjectName(QStringLiteral("EditFrom"));
    EditFrom->setTextFormat(QStringLiteral("9999.99.99"));
    EditTo = new TxEdit(page);
    EditTo->setObjectName(QStringLiteral("EditTo"));
    EditTo->setTextFormat(QStringLiteral("9999.99.99"));
    ButtonFrom = new QPushButton(QStringLiteral("부터"), page);
    ButtonTo = new QPushButton(QStringLiteral("까지"), page);
    for (QWidget* w : std::initializer_list<QWidget*>{EditFrom, ButtonFrom, EditTo, ButtonTo}) line->addWidget(w);
    // Lets eventFilter open the calendar on Enter in a date box without digits.
    for (TxEdit* e : {EditFrom, EditTo}) e->installEventFilter(this);
    connect(ButtonFrom, &QPushButton::clicked, this, [this] { pickPeriodDate(EditFrom); });
    connect(ButtonTo, &QPushButton::clicked, this, [this] { pickPeriodDate(EditTo); });
  }
  line->addStretch(1);
  auto* exportButton =
      xSideButton(page, QStringLiteral(" 엑셀로 저장[F5] "), period ? "ButtonPeriodXls" : "ButtonMisuXls", QString());
  auto* refresh = xSideButton(page, QStringLiteral(" 화면갱신[F4] "),
                              period ? "ButtonPeriodRefresh" : "ButtonMisuRefresh", QString());
  auto* close =
      xSideButton(page, QStringLiteral(" 닫기[Esc] "), period ? "ButtonPeriodClose" : "ButtonMisuClose", QString());
  for (QPushButton* b : {exportButton, refresh, close}) line->addWidget(b);
  v->addLayout(line);
  auto* grid = new QTableView(page);
  // Owned by the grid and destroyed with it; the member pointers only refer to it.
  auto* model = new CorpRowsModel(grid);
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(grid, 20);
  v->addWidget(grid, 1);
  if (period) {
    GridPeriod = grid;
    PeriodModel = model;
    GridPeriod->setObjectName(QStringLiteral("GridPeriod"));
  } else {
    GridMisu = grid;
    MisuModel = model;
    GridMisu->setObjectName(QStringLiteral("GridMisu"));
  }
  connect(exportButton, &QPushButton::clicked, this, [this] { ExportCurrentList(); });
  connect(refresh, &QPushButton::clicked, this, [this, period] { period ? FillPeriodGrid() : FillReceivablesGrid(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  return page;
}

// Registers each box under its field name. The mode switches run over this map, and eventFilter
// looks up the field of a box in it backwards, so a field name may be used only once.
TxEdit* TFormKVLstMain::makeEdit(const QString& field, int maxBytes, const QString& format) {
  TxEdit* e = xFieldEdit(this, QStringLiteral("Edit") + field, maxBytes, format, this);
  m_edits.insert(field, e);
  return e;
}

QString TFormKVLstMain::modeCaption() const { return GroupBoxEntry->title(); }
bool TFormKVLstMain::browsing() const { return GroupBoxEntry->title() == kBrowse; }
QString TFormKVLstMain::ownerKey() const { return LedgerBook::OwnerKey(CompanyNo, OwnerKind); }

// The setup runs on the first real show only: m_opened stops it when the dialog is shown again,
// and spontaneous events come from the window system, for instance on restoring a minimised
// window.
void TFormKVLstMain::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous() || m_opened) return;
  m_opened = true;
  xApplyFormColor(this);
  PageControl->setCurrentIndex(0);
  LabelName->setText(xTrim(CompanyName));
  try {
    // When opening fails the window still comes up: the grid gets no table, and EnterBrowseMode
    // turns off the buttons that need an open ledger.
    LedgerBook::Open(m_lst, ownerKey());
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  DBGrid1->model().setTable(m_lst.active() ? &m_lst.table() : nullptr, ledgerColumns());
  DBGrid1->setColumnColor(QStringLiteral("KVLST02"), Qt::yellow);
  // The three choices count as on until done() has stored something else.
  CheckLst02->setChecked(xYes(xReadString(kKvLstMainSection, QStringLiteral("LST02"), QStringLiteral("Y"))));
  CheckLst12->setChecked(xYes(xReadString(kKvLstMainSection, QStringLiteral("LST12"), QStringLiteral("Y"))));
  CheckLst06->setChecked(xYes(xReadString(kKvLstMainSection, QStringLiteral("LST06"), QStringLiteral("Y"))));
  const QString today = xDateToStr(xToday());
  // The first eight characters are year and month with their dots: "2024.03.09" gives
  // "2024.03.01", so the period starts as this month up to today.
  EditFrom->setText(today.left(8) + QStringLiteral("01"));
  EditTo->setText(today);
  xLoadGridLayout(QStringLiteral("KVLstMain"), DBGrid1);
  xReadPosition(this, QStringLiteral("LstMain"), 140, 130);
  // Comes last because it reads the open table and fills the boxes from its current row.
  EnterBrowseMode();
}

// Accepting, rejecting and closing the window all end here, so the choices and the position are
// stored whichever way the user leaves. The keys are those showEvent reads.
void TFormKVLstMain::done(int r) {
  xSideCloseGrid(DBGrid1, m_lst, QStringLiteral("KVLstMain"));
  xWritePosition(this, QStringLiteral("LstMain"), y(), x());
  xWriteString(kKvLstMainSection, QStringLiteral("LST02"), xYN(CheckLst02->isChecked()));
  xWriteString(kKvLstMainSection, QStringLiteral("LST12"), xYN(CheckLst12->isChecked()));
  xWriteString(kKvLstMainSection, QStringLiteral("LST06"), xYN(CheckLst06->isChecked()));
  QDialog::done(r);
}

// The one way back to browsing, also used after a failed action, so it takes nothing for granted:
// what is enabled comes from whether the ledger is open, whether there is a current row, and the
// user's rights.
void TFormKVLstMain::EnterBrowseMode() {
  // Set first, because the grid's row signal further down shows the entry only if browsing() is
  // already true.
  GroupBoxEntry->setTitle(kBrowse);
  const bool open = m_lst.active();
  const bool onRow = open && !m_lst.table().eof();
  DBGrid1->setEnabled(true);
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh}) b->setEnabled(open);
  BitBtnNew->setEnabled(open && xCanAdd());
  // Changing needs a current row, so the button goes off at eof. Deleting stays on in an empty
  // ledger, where DeleteLedgerEntry answers with a message.
  BitBtnRep->setEnabled(onRow && xCanRep());
  BitBtnDel->setEnabled(open && xCanDel());
  BitBtnPrint->setEnabled(open && xCanPrt());
  BitBtnSet->setEnabled(xCanSup());
  BitBtnCalc->setEnabled(open);
  BitBtnExit->setEnabled(true);
  BitBtnSave->setEnabled(false);
  BitBtnCancel->setEnabled(false);
  // Browsing, the fields only show the grid's row: no Tab stops.
  for (TxEdit* e : m_edits) {
    xSetFieldReadOnly(e, true);
    e->setColor(QColor(235, 235, 235));
  }
  for (QCheckBox* c : {CheckLst02, CheckLst12, CheckLst06}) c->setEnabled(false);
  MemoNote->setReadOnly(true);
  MemoNote->setFocusPolicy(Qt::NoFocus);
  MemoNote->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: %1; color: blue; }").arg(xQColor(xFormColor()).name()));
  // A save, delete or recalculation may have moved the table or changed balances: the grid reads
  // its rows again, then takes over the table's current row.
  if (open) {
    DBGrid1->model().refresh();
    DBGrid1->model().syncCurrent();
  }
  ShowLedgerEntry();
  DBGrid1->setFocus();
}

// Does not touch the texts: the caller has to fill or clear the fields first. The third callback
// of SaveLedgerEntry relies on this to turn a typed entry into a new one.
void TFormKVLstMain::EnterEditMode(const QString& caption) {
  GroupBoxEntry->setTitle(caption);
  // With the grid and the navigation buttons off, nothing on the entry tab can move m_lst away
  // from the row being changed.
  DBGrid1->setEnabled(false);
  for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast, NavRefresh, BitBtnNew, BitBtnRep, BitBtnDel, BitBtnCalc,
                         BitBtnPrint, BitBtnSet, BitBtnExit})
    b->setEnabled(false);
  BitBtnSave->setEnabled(true);
  BitBtnCancel->setEnabled(true);
  for (TxEdit* e : m_edits) {
    xSetFieldReadOnly(e, false);
    e->setColor(Qt::white);
  }
  for (QCheckBox* c : {CheckLst02, CheckLst12, CheckLst06}) c->setEnabled(true);
  MemoNote->setReadOnly(false);
  MemoNote->setFocusPolicy(Qt::StrongFocus);
  MemoNote->setStyleSheet(QStringLiteral("QPlainTextEdit { background: blue; color: white; }"));
  TxEdit* date = m_edits.value("KVLST02");
  date->setFocus();
  // The date is selected, so typing replaces it and Enter keeps it.
  date->selectAll();
}

// Copies the current row into the boxes. It does not ask for the mode itself, so a caller that
// must keep typed text has to check browsing() first.
void TFormKVLstMain::ShowLedgerEntry() {
  if (!m_lst.active()) return;
  // Counted anew on every call, so the label follows additions and deletions.
  LabelCount->setText(QString::number(xVisibleCountInOrder(m_lst)));
  const LedgerEntry e = LedgerBook::Read(m_lst);
  const bool none = m_lst.table().eof();
  // Without a current row the number boxes stay empty, so an empty ledger does not look like an
  // entry with zero amounts.
  auto num = [none](const QString& v) { return none ? QString() : v; };
  m_edits.value("KVLST02")->setText(e.date);
  m_edits.value("KVLST03")->setText(e.content);
  m_edits.value("KVLST09")->setText(e.remark);
  m_edits.value("KVLST04")->setText(num(e.amount));
  m_edits.value("KVLST05")->setText(num(e.receivable));
  m_edits.value("KVLST06")->setText(num(e.payment));
  m_edits.value("KVLST10")->setText(num(e.unitPrice));
  m_edits.value("KVLST11")->setText(num(e.quantity));
  m_edits.value("KVLST12")->setText(num(e.vat));
  MemoNote->setPlainText(e.note);
}

// Empties the entry for a new row. The date is read before the loop clears it, because it may be
// carried over.
void TFormKVLstMain::ClearEntryFields() {
  TxEdit* date = m_edits.value("KVLST02");
  const QString kept = date->text();
  for (TxEdit* e : m_edits) e->clear();
  MemoNote->clear();
  // The date carried over is the one in the box, that of the row last shown: standing on a row of
  // 2024.03.05 with the choice on, the new entry starts with 2024.03.05. With the choice off, or
  // no digit in the box, it starts with today.
  date->setText(CheckLst02->isChecked() && hasDigit(kept) ? kept : xDateToStr(xToday()));
}

void TFormKVLstMain::NewLedgerEntry() {
  // The button's state holds right, mode and open ledger in one, so testing it covers calls that
  // do not come from a click as well.
  if (!BitBtnNew->isEnabled()) return;
  // Cleared before the mode changes, because EnterEditMode selects the date text that is put in
  // here.
  ClearEntryFields();
  EnterEditMode(kNew);
}

void TFormKVLstMain::ChangeLedgerEntry() {
  if (!BitBtnRep->isEnabled()) return;
  // The row is shown again and then remembered, so the boxes and the loaded record start from the
  // same row; a later save is checked against that record.
  ShowLedgerEntry();
  LoadLedgerEntry();
  EnterEditMode(kChange);
}

// Remembers the row as it is now, with the titles for the messages. The list holds the ten fields
// of the entry and leaves out the balance KVLST07, which changes whenever an earlier row is saved
// and says nothing about this entry having been edited.
void TFormKVLstMain::LoadLedgerEntry() {
  m_loaded.load(m_lst,
                QStringLiteral("거래내역 ") + xTrim(m_lst.fieldText(QStringLiteral("KVLST02"))) + QLatin1Char(' ') +
                    xTrim(m_lst.fieldText(QStringLiteral("KVLST03"))),
                {{QStringLiteral("KVLST02"), QStringLiteral("적요일자")},
                 {QStringLiteral("KVLST03"), QStringLiteral("거래내용")},
                 {QStringLiteral("KVLST09"), QStringLiteral("비고사항")},
                 {QStringLiteral("KVLST10"), QStringLiteral("거래단가")},
                 {QStringLiteral("KVLST12"), QStringLiteral("부가세")},
                 {QStringLiteral("KVLST11"), QStringLiteral("수량")},
                 {QStringLiteral("KVLST04"), QStringLiteral("거래금액")},
                 {QStringLiteral("KVLST06"), QStringLiteral("입금금액")},
                 {QStringLiteral("KVLST05"), QStringLiteral("미수금액")},
                 {QStringLiteral("KVLST88"), QStringLiteral("참고사항")}},
                xLoadedRecord::Compare::Titled);
}

// Collects the boxes and hands the write to xStoreLoadedEntry with three callbacks: write the
// entry, load the row again, or go on with the typed texts as a new entry. On false the screen
// stays in edit mode; only a completed save returns to browsing.
bool TFormKVLstMain::SaveLedgerEntry() {
  if (browsing() || !m_lst.active()) return false;
  LedgerEntry e;
  auto text = [this](const char* f) { return m_edits.value(QString::fromLatin1(f))->text(); };
  e.date = xCorpEditValue(m_edits.value(QStringLiteral("KVLST02")));
  e.content = text("KVLST03");
  e.remark = text("KVLST09");
  e.unitPrice = text("KVLST10");
  e.vat = text("KVLST12");
  e.quantity = text("KVLST11");
  e.amount = text("KVLST04");
  e.payment = text("KVLST06");
  e.receivable = text("KVLST05");
  e.note = MemoNote->toPlainText();
  // A row another PC deleted or changed: the loaded record's answer; the
  // typed entry stays unless the clerk loads the row again.
  if (!xStoreLoadedEntry(
          m_loaded, m_lst, modeCaption() == kNew,
          [&](bool isNew, QString& refusal) {
            QString refused;
            const bool saved =
                LedgerBook::SaveLedgerEntry(m_lst, e, isNew, ownerKey(), OwnerKind, &refused, &refusal, &m_loaded);
            // `refused` is filled only when CP949 cannot hold a text; the message is then built
            // from the characters it lacks.
            if (!refused.isEmpty()) refusal = TxEdit::refusedTextMessage(xCP949Unencodable(refused));
            return saved;
          },
          [this] {
            // After showing the row the record has to be loaded again too, or the next save would
            // still be compared with the old state.
            ShowLedgerEntry();
            LoadLedgerEntry();
          },
          [this] { EnterEditMode(kNew); }))
    return false;
  EnterBrowseMode();
  return true;
}

void TFormKVLstMain::DeleteLedgerEntry() {
  if (!BitBtnDel->isEnabled()) return;
  xbase::Table& t = m_lst.table();
  // The button is on whenever the ledger is open, so an empty ledger is caught here.
  if (t.eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xMessageYN(m_lst.fieldText(QStringLiteral("KVLST02")) + QStringLiteral(" ") +
                  xTrim(m_lst.fieldText(QStringLiteral("KVLST03"))) + QStringLiteral("\r\r 확실히 삭제하겠습니까 ?")))
    return;
  // Stays empty unless the delete is refused because a balance would become too wide; the row is
  // then kept and the reason shown.
  QString why;
  try {
    // Lives only inside the try block, so the normal cursor is back before the refusal is shown.
    xWaitCursor wait;
    LedgerBook::DeleteLedgerEntry(m_lst, &why);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  if (!why.isEmpty()) xMessage(why);
  EnterBrowseMode();
}

// Recomputes the whole ledger. A false result means nothing was written, so the old balances still
// stand.
void TFormKVLstMain::RecalcAll() {
  if (!BitBtnCalc->isEnabled()) return;
  try {
    xWaitCursor wait;
    if (!LedgerBook::RecalcFromFirst(m_lst)) xMessage(LedgerBook::BalanceTooWideMessage());
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // The recalculation starts from the first row and leaves the table there, so grid and boxes have
  // to follow.
  EnterBrowseMode();
}

// Replaces the VAT by a tenth of the unit price, whatever was typed: 1,255 gives 125. It is the
// VAT of one unit and leaves the amount alone, so the callers run ComputeLedgerAmount afterwards.
void TFormKVLstMain::ApplyVatRule() {
  if (browsing() || !CheckLst12->isChecked()) return;
  const qint64 price = xStrToInt(m_edits.value("KVLST10")->text());
  m_edits.value("KVLST12")->setText(QString::number(LedgerEntryRules::Vat(price)));
}

// Works out the amount from quantity, unit price and VAT: 3 × (1,000 + 100) gives 3,300. The
// receivable is not touched; it waits for Enter in the payment field.
void TFormKVLstMain::ComputeLedgerAmount() {
  if (browsing()) return;
  const qint64 amount =
      LedgerEntryRules::Amount(xStrToInt(m_edits.value("KVLST11")->text()), xStrToInt(m_edits.value("KVLST10")->text()),
                               xStrToInt(m_edits.value("KVLST12")->text()));
  // An amount the box cannot hold would come out with its leading digits
  // cut: the box stays empty and the shop is told.
  if (QString::number(amount < 0 ? -amount : amount).size() > kAmountFormat.count(QLatin1Char('9'))) {
    // Up to 9,999,999,999,999 fits, while 10,000,000,000,000 has 14 digits and is turned down. The
    // payment is emptied along with the amount if it follows it, so no earlier figure stays beside
    // an empty amount.
    m_edits.value("KVLST04")->clear();
    if (CheckLst06->isChecked()) m_edits.value("KVLST06")->clear();
    xMessage(
        QStringLiteral("거래금액 ") + xLedgerGroups(amount) +
        QStringLiteral(" 은(는) 입력할 수 있는 자릿수를 넘습니다.\r\r거래단가와 수량을 확인 후 다시 작업바랍니다."));
    return;
  }
  m_edits.value("KVLST04")->setText(QString::number(amount));
  // With the choice on, each new calculation overwrites a payment typed before.
  if (CheckLst06->isChecked()) m_edits.value("KVLST06")->setText(QString::number(amount));
}

// Amount 10,000 and payment 4,000 give a receivable of 6,000; an amount of 0 empties the box. A
// text that cannot be read counts as 0, because the ok flag is not asked for.
void TFormKVLstMain::ApplyReceivableRule() {
  if (browsing()) return;
  const auto r = LedgerEntryRules::Receivable(LedgerEntryRules::ParseAmount(m_edits.value("KVLST04")->text()),
                                              LedgerEntryRules::ParseAmount(m_edits.value("KVLST06")->text()));
  m_edits.value("KVLST05")->setText(r ? QString::number(*r) : QString());
}

// Moves the table first and then makes grid and boxes follow. Nothing moves during an edit, since
// the save writes to the current row.
void TFormKVLstMain::navigate(int how) {
  if (!m_lst.active() || !browsing()) return;
  xbase::Table& t = m_lst.table();
  switch (how) {
    case 0:
      t.goTop();
      break;
    case 1:
      t.skip(-1);
      break;
    case 2:
      t.skip(1);
      // Next on the last row runs past the end; going back to the bottom keeps a row current. In
      // an empty ledger it stays at eof, which ShowLedgerEntry can show.
      if (t.eof()) t.goBottom();
      break;
    case 3:
      t.goBottom();
      break;
    // Refresh comes here: the row stays, and only the reading below is done again.
    default:
      break;
  }
  DBGrid1->model().refresh();
  DBGrid1->model().syncCurrent();
  ShowLedgerEntry();
}

// Opens the calendar for the date or the value list for the content; a cancelled choice leaves the
// box as it was. While browsing a click on the label does nothing.
void TFormKVLstMain::pick(const QString& field) {
  if (browsing()) return;
  TxEdit* e = m_edits.value(field);
  if (field == QStringLiteral("KVLST02")) {
    QString date;
    if (xCalendarSelect(date)) e->setText(date);
  } else if (field == QStringLiteral("KVLST03")) {
    TxTable list;
    // Cut to the 52 bytes of the content box: a Hangul syllable takes two bytes in CP949, so 26 of
    // them fit.
    if (list.SelectValue(QStringLiteral("KVLST03"), this)) e->setText(xCP949Left(list.Value, 52));
  }
}

// Has no mode test, unlike pick(): the period boxes do not belong to the entry and can be used at
// any time.
void TFormKVLstMain::pickPeriodDate(TxEdit* e) {
  QString date;
  if (xCalendarSelect(date)) e->setText(date);
}

void TFormKVLstMain::FillReceivablesGrid() {
  try {
    xWaitCursor wait;
    // Sequence number, balance and record number are aligned right. The rows are complete before
    // setRows is called, so a failed fill leaves the old list in the grid.
    MisuModel->setRows(FillReceivablesRows(xServerPath()), {0, 4, 17});
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    return;
  }
  GridMisu->resizeColumnsToContents();
  // Four pixels more than the content needs, for each column.
  for (int c = 0; c < MisuModel->columnCount(); ++c) GridMisu->setColumnWidth(c, GridMisu->columnWidth(c) + 4);
  if (MisuModel->rowCount() > 0) {
    GridMisu->setCurrentIndex(MisuModel->index(0, 1));
    GridMisu->setFocus();
  }
}

void TFormKVLstMain::FillPeriodGrid() {
  try {
    xWaitCursor wait;
    // The numbers are the sequence, unit price to balance (4 to 10) and the record number (25).
    // The dates go in as typed and are compared as text.
    PeriodModel->setRows(FillPeriodRows(xServerPath(), EditFrom->text(), EditTo->text()),
                         {0, 4, 5, 6, 7, 8, 9, 10, 25});
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
    return;
  }
  GridPeriod->resizeColumnsToContents();
  for (int c = 0; c < PeriodModel->columnCount(); ++c) GridPeriod->setColumnWidth(c, GridPeriod->columnWidth(c) + 4);
  if (PeriodModel->rowCount() > 0) {
    GridPeriod->setCurrentIndex(PeriodModel->index(0, 1));
    GridPeriod->setFocus();
  }
}

// The name goes down to the hour, so a list saved at 14:05 and again at 14:50 gets the same
// proposal, and the second save meets the overwrite question. The program folder has to end in a
// separator, as "DOC" is added directly.
QString TFormKVLstMain::ProposedExportPath(int tab) {
  return xProgramFolder() + QStringLiteral("DOC/TOLVEN-") +
         (tab == 1 ? QStringLiteral("업체미수") : QStringLiteral("기간거래")) +
         xNow().toString(QStringLiteral("-yy-MM-dd-HH")) + QStringLiteral(".XLS");
}

QString TFormKVLstMain::ExportCurrentList() {
  const int tab = PageControl->currentIndex();
  if (tab == 0) return {};
  const CorpRowsModel* model = tab == 1 ? MisuModel : PeriodModel;
  // Exports the rows the model holds, so the file matches the grid even if the ledger has changed
  // since the last fill.
  return xSaveRowsAsXls(this, model->rows().sheet(), ProposedExportPath(tab), AskSaveFile);
}

// Prints through the same open data set the grid shows, so the grid is cut off from the table for
// that time and connected again afterwards.
void TFormKVLstMain::PrintLedger() {
  if (!BitBtnPrint->isEnabled()) return;
  TFormKVScope01 scope(this);
  if (scope.exec() != QDialog::Accepted) return;
  // Keeps the grid from being painted empty while it has no table.
  DBGrid1->setUpdatesEnabled(false);
  DBGrid1->model().setTable(nullptr);
  xLedgerPrintRequest(m_lst, ownerKey(), CompanyName, scope.Result());
  // Setting the table brings the columns anew, so the date colour is set again as in showEvent.
  DBGrid1->model().setTable(&m_lst.table(), ledgerColumns());
  DBGrid1->setColumnColor(QStringLiteral("KVLST02"), Qt::yellow);
  DBGrid1->setUpdatesEnabled(true);
  EnterBrowseMode();
}

void TFormKVLstMain::OpenSettings() {
  if (!BitBtnSet->isEnabled()) return;
  TFormKVLstSet set(this);
  set.exec();
}

// Each visit to a list tab fills it again, so entries saved in between show up. The entry tab
// keeps its mode and typed texts when it is left.
void TFormKVLstMain::tabChanged(int index) {
  if (index == 1) FillReceivablesGrid();
  if (index == 2) FillPeriodGrid();
}

// Serves three kinds of widgets: labels with a pick field, the two period boxes and the entry
// boxes. Only Enter in a period box without digits is consumed; everything else goes on to the
// widget.
bool TFormKVLstMain::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    if (auto* lab = qobject_cast<QLabel*>(watched); lab && lab->property("pickField").isValid())
      pick(lab->property("pickField").toString());
  }
  auto* edit = qobject_cast<TxEdit*>(watched);
  if (edit && (edit == EditFrom || edit == EditTo)) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !hasDigit(edit->text())) {
        pickPeriodDate(edit);
        // Swallowed, so that the same Enter does not also reach the dialog after the calendar
        // closes.
        return true;
      }
    }
    // The period boxes are done here; they are not in m_edits, and the entry rules below do not
    // concern them.
    return QDialog::eventFilter(watched, e);
  }
  // A reverse lookup: the result is empty for a widget that is no entry box, and the rules are
  // skipped.
  const QString field = edit ? m_edits.key(edit) : QString();
  if (!field.isEmpty() && !browsing()) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // The key is not consumed after the pick, so the box still handles Enter in its usual way.
        if (field == QStringLiteral("KVLST02") && !hasDigit(edit->text())) pick(field);
        if (field == QStringLiteral("KVLST03") && xIsBlank(edit->text())) pick(field);
        // The receivable is worked out on Enter only; leaving the payment box with Tab or the
        // mouse keeps what stands there.
        if (field == QStringLiteral("KVLST06")) ApplyReceivableRule();
      }
    } else if (e->type() == QEvent::FocusOut) {
      // Leaving the unit price sets the VAT and then the amount. Leaving VAT or quantity only
      // recomputes the amount, so a VAT corrected by hand lasts until the unit price box is left
      // again.
      if (field == QStringLiteral("KVLST10")) {
        ApplyVatRule();
        ComputeLedgerAmount();
      } else if (field == QStringLiteral("KVLST12") || field == QStringLiteral("KVLST11")) {
        ComputeLedgerAmount();
      }
    }
  }
  return QDialog::eventFilter(watched, e);
}

// The same keys mean different things on different tabs, so the tab is looked at before the key.
void TFormKVLstMain::keyPressEvent(QKeyEvent* e) {
  if (PageControl->currentIndex() != 0) {
    switch (e->key()) {
      case Qt::Key_Escape:
        accept();
        return;
      case Qt::Key_F4:
        // F4 refreshes here but deletes on the entry tab; every case returns, so a key pressed on
        // a list never reaches the entry buttons.
        PageControl->currentIndex() == 1 ? FillReceivablesGrid() : FillPeriodGrid();
        return;
      case Qt::Key_F5:
        ExportCurrentList();
        return;
      default:
        QDialog::keyPressEvent(e);
        return;
    }
  }
  // Escape depends on the mode: during an edit it stands for Cancel, while browsing for Exit, so
  // leaving from an edit takes two presses.
  if (!xPressKeyButton(e, {{Qt::Key_F2, BitBtnNew},
                           {Qt::Key_F3, BitBtnRep},
                           {Qt::Key_F4, BitBtnDel},
                           {Qt::Key_F7, BitBtnCalc},
                           {Qt::Key_F9, BitBtnPrint},
                           {Qt::Key_F12, BitBtnSave},
                           {Qt::Key_Escape, browsing() ? BitBtnExit : BitBtnCancel}}))
    QDialog::keyPressEvent(e);
}

#include "moc_uKVLstMain.cpp"
