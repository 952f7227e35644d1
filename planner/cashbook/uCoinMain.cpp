/*
 * Shows one month of the cash book as a grid with an entry box below it, and a dialog that copies
 * a row from the month before. The title of the entry box is the mode: 자료조회 while browsing, 신규입력
 * or 자료수정 during an entry, and handlers ask Mode() before they touch the boxes. Keys press
 * buttons, buttons call the methods, and rows are read and written through the CoinBook that each
 * window owns. The grid model points into that book's table, so it is detached before the book
 * opens another month or closes, and attached again afterwards.
 */
#include "cashbook/uCoinMain.h"

#include "tables/xShownRow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "calendar/uKVCalendar.h"
#include "cashbook/uKVCoinImport.h"
#include "cashbook/uKVPrt91.h"
#include "cashbook/uKVPrt92.h"
#include "cashbook/xKVScope93.h"
#include "excel/uDBF2Excel.h"
#include "lists/xTable.h"
#include "search/uBookSearch.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xMaskWide.h"
#include "text/xText.h"
#include "screenkit/xPlannerUi.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"

namespace {

// Marks the boxes as not editable while browsing; SetEntryMode turns them white.
const QColor kCoinMainBrowseBox(0xEB, 0xEB, 0xEB);
const QColor kSixth(0xDA, 0xED, 0xFA);  // $FAEDDA (BGR)

// The format decides only whether a zero is left blank: "###,###,###" starts with # and does not
// end in 0, so zero gives an empty text, while "##,###,##0" lets it through. The digits themselves
// are shaped by the fixed mask below.
QString numberText(qint64 v, const QString& format) {
  if (v == 0 && format.startsWith(QLatin1Char('#')) && !format.endsWith(QLatin1Char('0'))) return QString();
  return xFormatIntMaskWide(v, QStringLiteral("999,999,999")).trimmed();
}

// An amount box's digits (the display's group commas left out).
QString amountOf(const TxEdit* e) { return e->text().remove(QLatin1Char(',')).trimmed(); }

}  // namespace

// The order counts: TCoinGridModel colours column 5 as the balance, so a column put in before
// KVB13 has to move that index as well. The main grid and the copy dialog share this list.
QList<xGridColumn> xCoinGridColumns() {
  return {{"KVB01", "일"},    {"KVB02", "적 요"},  {"KVB03", "비 고"},    {"KVB12", "지 출"}, {"KVB11", "수 입"},
          {"KVB13", "잔 액"}, {"KVB14", "부가세"}, {"KVB04", "기타사항"}, {"KVB05", "VAT"}};
}

// Until MarkSortColumn has run there are no colours and the base model answers. Amount columns are
// turned into numbers and formatted again; other fields and roles pass through unchanged.
QVariant TCoinGridModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::BackgroundRole && index.column() < m_colours.size()) return m_colours[index.column()];
  if (role == Qt::DisplayRole) {
    const QString field = columns().value(index.column()).field;
    if (field == QLatin1String("KVB11") || field == QLatin1String("KVB12") || field == QLatin1String("KVB13") ||
        field == QLatin1String("KVB14")) {
      const qint64 v = xStrToInt(xTableModel::data(index, role).toString().trimmed());
      // A zero income, expense or balance leaves its cell blank, while a zero VAT goes on to the
      // formatter.
      return numberText(v,
                        field == QLatin1String("KVB14") ? QStringLiteral("##,###,##0") : QStringLiteral("###,###,###"));
    }
  }
  return xTableModel::data(index, role);
}

// Works because the sort tags carry the names of the fields they sort by. An empty tag name leaves
// no column yellow.
void TCoinGridModel::MarkSortColumn(const QString& tagName) {
  m_colours.clear();
  for (const xGridColumn& c : columns())
    m_colours << (c.field.compare(tagName, Qt::CaseInsensitive) == 0 ? QColor(Qt::yellow) : QColor(Qt::white));
  // Set after the loop so that the balance column keeps its colour whatever the tag is.
  if (m_colours.size() > 5) m_colours[5] = kSixth;
  // An empty grid has no last row to name in the signal, so nothing is sent for it.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---- TFormCoinMain -----------------------------------------------------------------

TFormCoinMain::TFormCoinMain(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormCoinMain"));
  setWindowTitle(QStringLiteral(" 금전관리"));
  resize(1000, 680);
  auto* v = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  LabelYear = new QLabel(this);
  LabelMonth = new QLabel(this);
  ButtonPrior = xPlannerButton(QStringLiteral("이전달"), this, "ButtonPrior");
  ButtonNext = xPlannerButton(QStringLiteral("다음달"), this, "ButtonNext");
  ButtonToday = xPlannerButton(QStringLiteral("금월"), this, "ButtonToday");
  ButtonCalendar = xPlannerButton(QStringLiteral("달력보기"), this, "ButtonCalendar");
  top->addWidget(LabelYear);
  top->addWidget(new QLabel(QStringLiteral("년"), this));
  top->addWidget(LabelMonth);
  top->addWidget(new QLabel(QStringLiteral("월"), this));
  for (QPushButton* b : {ButtonPrior, ButtonNext, ButtonToday, ButtonCalendar}) top->addWidget(b);
  top->addStretch();
  StaticTextRec = new QLabel(this);
  top->addWidget(StaticTextRec);
  v->addLayout(top);

  Model = new TCoinGridModel(this);
  Grid = xPlannerGrid(this, Model);
  v->addWidget(Grid, 1);

  GroupBoxItem = new QGroupBox(QStringLiteral("자료조회"), this);
  auto* g = new QGridLayout(GroupBoxItem);
  // The boxes are children of the group box, so enabling or disabling the group switches them
  // together. With bytes 0 no length limit is set; the day box relies on its "99" format instead.
  auto edit = [&](const char* name, int bytes, const QString& format = QString()) {
    auto* e = new TxEdit(GroupBoxItem);
    e->setObjectName(QString::fromLatin1(name));
    if (!format.isEmpty()) e->setTextFormat(format);
    if (bytes > 0) e->setMaxLength(bytes);
    return e;
  };
  xEditKVB01 = edit("xEditKVB01", 0, QStringLiteral("99"));
  xEditKVB02 = edit("xEditKVB02", 12);
  xEditKVB02->setImeMode(TxEdit::ImeMode::Hangul);
  xEditKVB12 = edit("xEditKVB12", 11, QStringLiteral("999,999,999"));
  xEditKVB11 = edit("xEditKVB11", 11, QStringLiteral("999,999,999"));
  CheckBoxKVB05 = new QCheckBox(QStringLiteral("부가세가 포함되어있습니다."), GroupBoxItem);
  CheckBoxKVB05->setObjectName(QStringLiteral("CheckBoxKVB05"));
  xEditKVB14 = edit("xEditKVB14", 10, QStringLiteral("99,999,999"));
  xEditKVB03 = edit("xEditKVB03", 26);
  xEditKVB04 = edit("xEditKVB04", 26);
  xEditGubun = edit("xEditGubun", 4);
  xEditGubun->setReadOnly(true);
  // The kind is filled in by code alone, so the box is kept out of the Tab round.
  xEditGubun->setFocusPolicy(Qt::NoFocus);
  xEditGubun->setColor(Qt::yellow);
  LabelKVB01 = xPlannerButton(QStringLiteral(" 적요일자"), GroupBoxItem, "LabelKVB01");
  LabelKVB02 = xPlannerButton(QStringLiteral("*적    요"), GroupBoxItem, "LabelKVB02");
  LabelKVB01->setFlat(true);
  LabelKVB02->setFlat(true);
  g->addWidget(LabelKVB01, 0, 0);
  g->addWidget(xEditKVB01, 0, 1);
  g->addWidget(LabelKVB02, 0, 2);
  g->addWidget(xEditKVB02, 0, 3);
  g->addWidget(xEditGubun, 0, 4);
  g->addWidget(new QLabel(QStringLiteral(" 지    출"), GroupBoxItem), 1, 0);
  g->addWidget(xEditKVB12, 1, 1);
  g->addWidget(new QLabel(QStringLiteral(" 수    입"), GroupBoxItem), 1, 2);
  g->addWidget(xEditKVB11, 1, 3);
  g->addWidget(CheckBoxKVB05, 2, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral(" 부 가 세"), GroupBoxItem), 2, 2);
  g->addWidget(xEditKVB14, 2, 3);
  g->addWidget(new QLabel(QStringLiteral(" 비    고"), GroupBoxItem), 3, 0);
  g->addWidget(xEditKVB03, 3, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral(" 기타사항"), GroupBoxItem), 4, 0);
  g->addWidget(xEditKVB04, 4, 1, 1, 3);
  Memo09 = new QPlainTextEdit(GroupBoxItem);
  Memo09->setObjectName(QStringLiteral("Memo09"));
  QFont fixed(QStringLiteral("monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  Memo09->setFont(fixed);
  Memo09->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  g->addWidget(new QLabel(QStringLiteral(" 참고사항"), GroupBoxItem), 0, 5);
  g->addWidget(Memo09, 1, 5, 4, 1);
  g->setColumnStretch(5, 1);
  v->addWidget(GroupBoxItem);

  auto* keys = new QGridLayout;
  ButtonNew = xPlannerButton(QStringLiteral("신규입력[F2]"), this, "ButtonNew");
  ButtonEdit = xPlannerButton(QStringLiteral("자료수정[F3]"), this, "ButtonEdit");
  ButtonDelete = xPlannerButton(QStringLiteral("자료삭제[F4]"), this, "ButtonDelete");
  ButtonFind = xPlannerButton(QStringLiteral("자료찾기[F5]"), this, "ButtonFind");
  ButtonSort = xPlannerButton(QStringLiteral("정렬순서[F6]"), this, "ButtonSort");
  ButtonBalance = xPlannerButton(QStringLiteral("잔액계산[F7]"), this, "ButtonBalance");
  ButtonPrint91 = xPlannerButton(QStringLiteral("기간별 세부내역서[F8]"), this, "ButtonPrint91");
  ButtonPrint92 = xPlannerButton(QStringLiteral("적요별 집계현황표[F9]"), this, "ButtonPrint92");
  ButtonPrint97 = xPlannerButton(QStringLiteral("적요별 세부내역서[F10]"), this, "ButtonPrint97");
  ButtonBefore = xPlannerButton(QStringLiteral("전월자료 가져오기 [F11]"), this, "ButtonBefore");
  ButtonSave = xPlannerButton(QStringLiteral("저장[F12]"), this, "ButtonSave");
  ButtonCancel = xPlannerButton(QStringLiteral("취소[Esc]"), this, "ButtonCancel");
  ButtonClose = xPlannerButton(QStringLiteral("작업완료[Esc]"), this, "ButtonClose");
  const QList<QPushButton*> row1{ButtonNew,  ButtonEdit,    ButtonDelete, ButtonFind,
                                 ButtonSort, ButtonBalance, ButtonClose};
  const QList<QPushButton*> row2{ButtonPrint91, ButtonPrint92, ButtonPrint97, ButtonBefore, ButtonSave, ButtonCancel};
  for (int i = 0; i < row1.size(); ++i) keys->addWidget(row1[i], 0, i);
  for (int i = 0; i < row2.size(); ++i) keys->addWidget(row2[i], 1, i);
  v->addLayout(keys);

  // Tab follows the way an entry is typed and goes from the last box straight to the memo, past
  // the label buttons created in between.
  setTabOrder(xEditKVB01, xEditKVB02);
  setTabOrder(xEditKVB02, xEditKVB12);
  setTabOrder(xEditKVB12, xEditKVB11);
  setTabOrder(xEditKVB11, CheckBoxKVB05);
  setTabOrder(CheckBoxKVB05, xEditKVB14);
  setTabOrder(xEditKVB14, xEditKVB03);
  setTabOrder(xEditKVB03, xEditKVB04);
  setTabOrder(xEditKVB04, Memo09);

  // SetEntryMode comes first because it enables the boxes. ClearEntry then replaces their text,
  // which drops the selection, and selects the day again so that typing overwrites it.
  connect(ButtonNew, &QPushButton::clicked, this, [this] {
    SetEntryMode(QStringLiteral("신규입력"));
    ClearEntry();
  });
  connect(ButtonEdit, &QPushButton::clicked, this, [this] {
    if (!Book.table().active()) return;
    xShownRow row;
    if (!xTakeShownRow(Grid, row, true)) {
      if (row.recNo) refreshGrid();  // another PC changed it: show it as it is now
      return;
    }
    // Remembers the row as it is now, for StoreEntry to tell whether another PC has changed it
    // since. The balance KVB13 is left out of the list on purpose of the comparison: a row added
    // elsewhere shifts it without touching this entry.
    m_loaded.load(Book.table(),
                  QStringLiteral("금전출납 ") + xTrim(Book.table().fieldText(QStringLiteral("KVB01"))) +
                      QStringLiteral("일 자료"),
                  {{QStringLiteral("KVB01"), QStringLiteral("일자")},
                   {QStringLiteral("KVB02"), QStringLiteral("내역")},
                   {QStringLiteral("KVB03"), QStringLiteral("비고")},
                   {QStringLiteral("KVB04"), QStringLiteral("기타")},
                   {QStringLiteral("KVB05"), QStringLiteral("부가세")},
                   {QStringLiteral("KVB11"), QStringLiteral("수입")},
                   {QStringLiteral("KVB12"), QStringLiteral("지출")},
                   {QStringLiteral("KVB14"), QStringLiteral("부가세액")},
                   {QStringLiteral("KVB09"), QStringLiteral("메모")}},
                  xLoadedRecord::Compare::Titled);
    SetEntryMode(QStringLiteral("자료수정"));
  });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteEntry(); });
  connect(ButtonFind, &QPushButton::clicked, this, [this] { FindEntry(); });
  connect(ButtonSort, &QPushButton::clicked, this, [this] { SortEntries(); });
  connect(ButtonBalance, &QPushButton::clicked, this, [this] { RecalcAll(); });
  connect(ButtonPrint91, &QPushButton::clicked, this, [this] { PrintPeriod(); });
  connect(ButtonPrint92, &QPushButton::clicked, this, [this] { PrintSummary(); });
  connect(ButtonPrint97, &QPushButton::clicked, this, [this] { PrintDetail(); });
  connect(ButtonBefore, &QPushButton::clicked, this, [this] { CopyFromBefore(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { StoreEntry(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { SetBrowseMode(); });
  connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
  connect(ButtonPrior, &QPushButton::clicked, this, [this] { StepMonth(-1); });
  connect(ButtonNext, &QPushButton::clicked, this, [this] { StepMonth(1); });
  connect(ButtonToday, &QPushButton::clicked, this, [this] { ThisMonth(); });
  connect(ButtonCalendar, &QPushButton::clicked, this, [this] {
    QString date;
    // Closing the calendar without a date keeps the month as it is.
    if (!xCalendarSelect(date)) return;
    Book.Shown = TCoinMonth::ofDate(date);
    OpenCoinMonth();
  });
  connect(LabelKVB01, &QPushButton::clicked, this, [this] {
    if (Mode() == QStringLiteral("자료조회")) return;
    QString date;
    // Takes the day alone: "2024.01.05" gives "05". The year and month picked are dropped, as the
    // entry belongs to the month shown.
    if (xCalendarSelect(date)) xEditKVB01->setText(date.mid(8, 2));
  });
  connect(LabelKVB02, &QPushButton::clicked, this, [this] {
    if (Mode() != QStringLiteral("자료조회")) PickDescription();
  });
  // Pads a typed "5" to "05" on leaving the box, so that it agrees with the stored days.
  connect(xEditKVB01, &QLineEdit::editingFinished, this, [this] {
    if (Mode() != QStringLiteral("자료조회")) xEditKVB01->setText(CoinBook::DayText(xEditKVB01->text()));
  });
  // Leaving either amount box works out the VAT again, so an amount typed into the VAT box by hand
  // lasts only until then.
  connect(xEditKVB12, &QLineEdit::editingFinished, this, [this] { UpdateVat(); });
  connect(xEditKVB11, &QLineEdit::editingFinished, this, [this] { UpdateVat(); });
  // clicked is sent for the clerk's own tick and not for setChecked(), so filling the boxes from a
  // row neither changes the VAT nor moves the focus.
  connect(CheckBoxKVB05, &QCheckBox::clicked, this, [this] {
    if (Mode() == QStringLiteral("자료조회")) return;
    UpdateVat();
    xEditKVB03->setFocus();
    xEditKVB03->selectAll();
  });
  // The position follows the grid in any mode, but the boxes follow it only while browsing;
  // otherwise a row change would overwrite what is being typed.
  connect(Model, &xTableModel::currentRowChanged, this, [this] {
    ShowRecordPosition();
    if (Mode() == QStringLiteral("자료조회")) ShowCurrentRow();
  });
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("&1. 엑셀로 저장하기 - 화면에 보이는 자료를 엑셀파일로 저장합니다"), this,
                   [this] { ExportExcel(); });
    menu.addAction(QStringLiteral("&2. 엑셀을 붙여넣기 - 외부의 엑셀파일을 불러옵니다"), this,
                   [this] { ImportExcel(); });
    xAddFontItem(menu, this, Grid, QStringLiteral("&3. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"));
    menu.addAction(QStringLiteral("&4. 셀순서 초기화 - 프로그램을 다시 실행하면 설정한 셀순서가 무시됩니다"), this,
                   [] { xResetGridLayout(QStringLiteral("CoinMain")); });
    menu.exec(Grid->viewport()->mapToGlobal(at));
  });
  // Return has a meaning of its own in these two widgets, so the form has to see the key before
  // they do.
  xEditKVB02->installEventFilter(this);
  CheckBoxKVB05->installEventFilter(this);
}

// Covers a form destroyed without having been closed; after a closeEvent the book is already
// closed.
TFormCoinMain::~TFormCoinMain() { Book.Close(); }

// Returns true when the work ran through. An error derived from std::exception is shown and gives
// false, with the grid usable again; anything else passes on to the caller.
template <typename Work>
bool TFormCoinMain::guarded(Work work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    // Done before the message, which would otherwise appear under the wait cursor. Qt ignores the
    // call when no override cursor is set.
    QApplication::restoreOverrideCursor();
    // The failed work may have switched the grid off. It comes back while browsing, but stays off
    // during an entry, where the row must not change.
    Grid->setEnabled(Mode() == QStringLiteral("자료조회"));
    xEngineErrorMessage(e);
    refreshGrid();
    return false;
  }
}

// The caption is the only place the mode is kept, so changing one of the three texts means
// changing the comparisons with it.
QString TFormCoinMain::Mode() const { return GroupBoxItem->title(); }

void TFormCoinMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A form can be shown again without having been closed, for instance after being hidden; the
  // month then stays as it was. closeEvent clears the flag, so the next opening starts at today's
  // month.
  if (m_open) return;
  const QColor c = xPlannerFormColour();
  QPalette p = palette();
  p.setColor(QPalette::Window, c);
  setPalette(p);
  Book.Shown = TCoinMonth::today();
  xCoinShownMonth() = Book.Shown;
  // The form still comes up in browse mode when the month cannot be opened, so another month can
  // be chosen.
  guarded([&] { OpenCoinMonth(); });
  m_open = true;
  SetBrowseMode();
  xLoadGridLayout(QStringLiteral("CoinMain"), Grid);
  xReadPosition(this, QStringLiteral("CoinMain"), 40, 60);
}

void TFormCoinMain::closeEvent(QCloseEvent* e) {
  if (Book.table().active()) {
    xSaveGridLayout(QStringLiteral("CoinMain"), Grid);
    // The model must let go of the table before the book closes it, and the layout is saved while
    // the grid still has its columns.
    Model->setTable(nullptr, xCoinGridColumns());
    Book.Close();
  }
  m_open = false;
  // The top edge is passed before the left one, as in the copy dialog.
  xWritePosition(this, QStringLiteral("CoinMain"), y(), x());
  QWidget::closeEvent(e);
}

// The labels and the shared month are set before the table is opened, so after an error they show
// the month asked for, not the one shown before. Callers set Book.Shown first.
void TFormCoinMain::OpenCoinMonth() {
  LabelYear->setText(QStringLiteral("%1").arg(Book.Shown.year, 4, 10, QLatin1Char('0')));
  LabelMonth->setText(QStringLiteral("%1").arg(Book.Shown.month, 2, 10, QLatin1Char('0')));
  xCoinShownMonth() = Book.Shown;
  // Opening replaces the table behind the model, so the model is detached first and gets the
  // pointer back only after the open has succeeded.
  Model->setTable(nullptr, xCoinGridColumns());
  Book.OpenCoinMonth();
  Model->setTable(&Book.table().table(), xCoinGridColumns());
  Model->fetchAll();
  Model->syncCurrent();
  // The new month keeps the sort order of the last one, so its column has to be marked again.
  MarkSortColumn();
  ShowRecordPosition();
  if (Mode() == QStringLiteral("자료조회")) ShowCurrentRow();
}

// Shown is moved before the open and not moved back on an error. With a damaged 202312 a second
// step back therefore goes to 202311 and does not stick.
void TFormCoinMain::StepMonth(int delta) {
  Book.Shown = Book.Shown.stepped(delta);
  guarded([&] { OpenCoinMonth(); });
}

void TFormCoinMain::ThisMonth() {
  Book.Shown = TCoinMonth::today();
  guarded([&] { OpenCoinMonth(); });
}

// Brings the grid back in line with the table after the cursor or the rows have changed. It also
// runs after errors, when no month may be open, and then does nothing; during an entry the boxes
// are left alone.
void TFormCoinMain::refreshGrid() {
  if (!Book.table().active()) return;
  Model->refresh();
  Model->fetchAll();
  Model->syncCurrent();
  ShowRecordPosition();
  if (Mode() == QStringLiteral("자료조회")) ShowCurrentRow();
}

// With no table open the empty tag name takes the yellow mark off.
void TFormCoinMain::MarkSortColumn() {
  Model->MarkSortColumn(Book.table().active() ? Book.table().orderName() : QString());
}

void TFormCoinMain::ShowRecordPosition() {
  if (!Book.table().active()) {
    StaticTextRec->setText(QStringLiteral("0 / 0"));
    return;
  }
  // The position is that of the grid's current row, the total is the table's own record count.
  const int row = Model->currentRow();
  StaticTextRec->setText(QString::number(Model->positionOfRow(row)) + QStringLiteral(" / ") +
                         QString::number(Book.table().table().recCount()));
}

// Fills the boxes from the table's current record, so the cursor has to be in step with the grid
// before the call. Setting the texts from code does not start the VAT calculation.
void TFormCoinMain::ShowCurrentRow() {
  if (!Book.table().active()) return;
  const TCoinEntry e = Book.CurrentEntry();
  xEditKVB01->setText(e.day);
  xEditKVB02->setText(e.description);
  xEditKVB03->setText(e.remark);
  xEditKVB04->setText(e.other);
  CheckBoxKVB05->setChecked(e.vat);
  xEditKVB11->setText(e.income.isEmpty() ? QStringLiteral("0") : e.income);
  xEditKVB12->setText(e.expense.isEmpty() ? QStringLiteral("0") : e.expense);
  xEditKVB14->setText(e.vatAmount.isEmpty() ? QStringLiteral("0") : e.vatAmount);
  // The memo is stored with CR LF and edited with LF alone; StoreEntry makes the opposite change.
  Memo09->setPlainText(QString(e.memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // An empty day means there is no row, as in an empty month, so the kind stays blank as well.
  xEditGubun->setText(e.day.isEmpty() ? QString() : xCoinKindOfRow(xStrToInt(e.income), xStrToInt(e.expense)));
}

// The title is changed first because refreshGrid at the end fills the boxes only in 자료조회. That is
// also how a cancelled entry loses what was typed: the current row is shown over it.
void TFormCoinMain::SetBrowseMode() {
  GroupBoxItem->setTitle(QStringLiteral("자료조회"));
  GroupBoxItem->setEnabled(false);
  for (TxEdit* e : {xEditKVB01, xEditKVB02, xEditKVB12, xEditKVB11, xEditKVB14, xEditKVB03, xEditKVB04})
    e->setColor(kCoinMainBrowseBox);
  xPaintMemo(Memo09, false);
  Grid->setEnabled(true);
  // The rights are asked each time the form returns to browsing; the buttons for finding, sorting
  // and changing months need none.
  ButtonNew->setEnabled(xCanAdd());
  ButtonEdit->setEnabled(xCanRep());
  ButtonDelete->setEnabled(xCanDel());
  for (QPushButton* b :
       {ButtonFind, ButtonSort, ButtonBalance, ButtonClose, ButtonPrior, ButtonNext, ButtonToday, ButtonCalendar})
    b->setEnabled(true);
  for (QPushButton* b : {ButtonPrint91, ButtonPrint92, ButtonPrint97}) b->setEnabled(xCanPrt());
  for (QPushButton* b : {ButtonBefore, ButtonSave, ButtonCancel}) b->setEnabled(false);
  refreshGrid();
  // Has to follow Grid->setEnabled(true), since a disabled widget cannot take the focus.
  Grid->setFocus();
}

// Grid, month buttons and commands are switched off so that the table's cursor stays on the row
// being changed until the entry is saved or cancelled.
void TFormCoinMain::SetEntryMode(const QString& caption) {
  GroupBoxItem->setTitle(caption);
  xPaintMemo(Memo09, true);
  Grid->setEnabled(false);
  for (QPushButton* b :
       {ButtonNew, ButtonEdit, ButtonDelete, ButtonFind, ButtonSort, ButtonBalance, ButtonPrint91, ButtonPrint92,
        ButtonPrint97, ButtonClose, ButtonPrior, ButtonNext, ButtonToday, ButtonCalendar})
    b->setEnabled(false);
  // Available for a new entry and for a change alike: the copy only fills the boxes.
  ButtonBefore->setEnabled(true);
  for (TxEdit* e : {xEditKVB01, xEditKVB02, xEditKVB12, xEditKVB11, xEditKVB14, xEditKVB03, xEditKVB04})
    e->setColor(Qt::white);
  GroupBoxItem->setEnabled(true);
  ButtonSave->setEnabled(true);
  ButtonCancel->setEnabled(true);
  // Needs the group box enabled above, or the day box could not take the focus.
  xEditKVB01->setFocus();
  xEditKVB01->selectAll();
}

void TFormCoinMain::ClearEntry() {
  // The day is today's even when another month is shown: on 20 January an entry for December also
  // starts with "20".
  xEditKVB01->setText(QStringLiteral("%1").arg(xToday().day(), 2, 10, QLatin1Char('0')));
  xEditKVB02->setText(QStringLiteral(" "));
  xEditKVB03->setText(QStringLiteral(" "));
  xEditKVB04->setText(QStringLiteral(" "));
  xEditKVB11->setText(QStringLiteral("0"));
  xEditKVB12->setText(QStringLiteral("0"));
  xEditKVB14->setText(QStringLiteral("0"));
  CheckBoxKVB05->setChecked(false);
  Memo09->clear();
  xEditGubun->clear();
  xEditKVB01->selectAll();
}

// With the box ticked and an expense of "11,000", the comma is removed and the VAT becomes 1000.
// Without the tick it becomes 0. While browsing, the stored VAT is left as it is.
void TFormCoinMain::UpdateVat() {
  if (Mode() == QStringLiteral("자료조회")) return;
  xEditKVB14->setText(xCoinVatPart(CheckBoxKVB05->isChecked(), amountOf(xEditKVB12), amountOf(xEditKVB11)));
}

void TFormCoinMain::PickDescription() {
  TxTable t;
  bool chosen = false;
  // An error in the list and a list closed without a choice end alike: the boxes and the focus
  // stay as they were.
  if (!guarded([&] { chosen = t.SelectValue(QStringLiteral("KVB021"), this); }) || !chosen) return;
  xEditKVB02->setText(t.Value);
  xEditGubun->setText(t.Value2.trimmed());
  // The kind kept with the description decides which amount is typed next: 수입 leads to the income
  // box, any other value to the expense box.
  if (t.Value2.trimmed() == QStringLiteral("수입"))
    xEditKVB11->setFocus();
  else
    xEditKVB12->setFocus();
}

// Gathers the boxes into one entry and leaves the question of a row changed elsewhere to
// xStoreLoadedEntry. When that returns false the method ends before SetBrowseMode, so the mode and
// the typed text remain.
void TFormCoinMain::StoreEntry() {
  TCoinEntry e;
  e.day = xEditKVB01->text();
  e.description = xEditKVB02->text();
  e.remark = xEditKVB03->text();
  e.other = xEditKVB04->text();
  e.vat = CheckBoxKVB05->isChecked();
  // The boxes show group commas, so the digits are taken out of them: "3,000" is stored as 3000.
  e.income = amountOf(xEditKVB11);
  e.expense = amountOf(xEditKVB12);
  e.vatAmount = amountOf(xEditKVB14);
  e.memo = Memo09->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  // A row another PC deleted or changed: the loaded record's answer; the
  // entry stays with what was typed unless the clerk loads the row again.
  if (!xStoreLoadedEntry(
          m_loaded, Book.table(), Mode() == QStringLiteral("신규입력"),
          [&](bool isNew, QString& refused) {
            // The refusal text is fetched only when nothing was stored, and is handed back for
            // xStoreLoadedEntry to use.
            const bool stored = Book.StoreEntry(e, isNew, &m_loaded);
            if (!stored) refused = Book.refusal();
            return stored;
          },
          [this] {
            // Name and titles are taken into locals first, because load() fills the same object
            // again with the row as it is now.
            const QString what = m_loaded.what();
            const xLoadedRecord::Titles titles = m_loaded.titles();
            m_loaded.load(Book.table(), what, titles, xLoadedRecord::Compare::Titled);
            ShowCurrentRow();
          },
          [this] { GroupBoxItem->setTitle(QStringLiteral("신규입력")); }))
    return;
  SetBrowseMode();
}

void TFormCoinMain::DeleteEntry() {
  if (!Book.table().active()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  const bool asked = xDeleteShownRow(
      Grid,
      [this] {
        // The question is put together when the callback runs, so it names the day and description
        // of the record the table stands on at that moment.
        return Book.table().fieldText(QStringLiteral("KVB01")) + QStringLiteral("일 / ") +
               Book.table().fieldText(QStringLiteral("KVB02")) + QStringLiteral("\r\r 확실히 삭제하겠습니까 ?");
      },
      [this] { guarded([this] { Book.DeleteCurrent(); }); });
  if (asked) refreshGrid();
}

void TFormCoinMain::FindEntry() {
  TFormCoinFound f(this);
  f.Table = &Book.table();
  // Keeps the grid from moving the shared cursor while a search is walking the table.
  f.OnBusy = [this](bool busy) { Grid->setEnabled(!busy); };
  f.exec();
  // The search moves the book's own cursor, so the grid has to be brought to the row it ended on.
  refreshGrid();
}

void TFormCoinMain::SortEntries() {
  TFormCoinSort f(this);
  f.Table = &Book.table();
  f.exec();
  // The dialog changes the order on the table alone; the model keeps its rows in the old order
  // until it is refreshed.
  Model->refresh();
  Model->fetchAll();
  Model->syncCurrent();
  MarkSortColumn();
  ShowRecordPosition();
}

void TFormCoinMain::RecalcAll() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The run walks the same table the grid shows, so row changes are shut out until it is done.
  Grid->setEnabled(false);
  guarded([&] { Book.RecalcAll(); });
  Grid->setEnabled(true);
  // After an error guarded() has already taken the wait cursor off; this second call then does
  // nothing.
  QApplication::restoreOverrideCursor();
  refreshGrid();
}

// Fills the boxes from the row chosen and writes nothing; the mode stays as it was, so F12 stores
// a new row or changes the loaded one accordingly.
void TFormCoinMain::CopyFromBefore() {
  TFormCoinBefore f(this);
  f.Shown = Book.Shown;
  // The dialog opens on the day of the current row. An empty month has none, so the day in the
  // entry box is used, such as "20" for a new entry on the 20th.
  f.Day = Book.table().active() && !Book.table().table().eof() ? Book.table().fieldText(QStringLiteral("KVB01"))
                                                               : xEditKVB01->text();
  if (f.exec() != QDialog::Accepted) return;
  const TCoinEntry& c = f.Chosen;
  xEditKVB01->setText(c.day);
  xEditKVB02->setText(c.description.trimmed());
  // Setting the amounts from code does not send editingFinished, so the copied VAT is kept and not
  // worked out again.
  xEditKVB12->setText(c.expense);
  xEditKVB11->setText(c.income);
  xEditKVB14->setText(c.vatAmount);
  xEditKVB03->setText(c.remark);
  xEditKVB04->setText(c.other);
  Memo09->setPlainText(QString(c.memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  CheckBoxKVB05->setChecked(c.vat);
  xEditGubun->setText(f.Kind);
}

// Asks for the range and filters first, with the month shown as the proposal, and hands the report
// its dates instead of the open table.
void TFormCoinMain::PrintPeriod() {
  const TCoinMonth m = Book.Shown;
  const QString start =
      QStringLiteral("%1.%2.01").arg(m.year, 4, 10, QLatin1Char('0')).arg(m.month, 2, 10, QLatin1Char('0'));
  TFormKVScope93 d(this);
  d.DateFrom = start;
  // The first eight characters keep year and month: "2024.01." and "31" make "2024.01.31".
  d.DateTo = start.left(8) + xLastDayStr(start);
  d.exec();
  if (!d.OK) return;
  TKVPrt91 p;
  p.DateFrom = d.DateFrom;
  p.DateTo = d.DateTo;
  p.Vat = d.Vat;
  p.NoKVB02 = d.NoKVB02;
  p.NoKVB03 = d.NoKVB03;
  p.NoKVB13 = d.NoKVB13;
  p.Scope02 = d.Scope02;
  p.Scope03 = d.Scope03;
  // Lives to the end of the method and so covers the whole printing, errors included.
  xOnTopPause pause(this);
  guarded([&] { p.Print(QStringLiteral("기간별 금전관리")); });
}

void TFormCoinMain::PrintSummary() {
  TKVPrt92 p;
  p.Table = &Book.table();
  xOnTopPause pause(this);
  guarded([&] { p.Print(xCoinMonthHead(Book.Shown.year, Book.Shown.month)); });
  // The report worked on the book's own table, so the grid is brought back in line with its cursor
  // afterwards.
  refreshGrid();
}

void TFormCoinMain::PrintDetail() {
  TKVPrt97 p;
  p.Table = &Book.table();
  xOnTopPause pause(this);
  // Takes the open table like the summary does, so it also covers the month shown and needs the
  // refresh that follows.
  guarded([&] { p.Print(xCoinMonthHead(Book.Shown.year, Book.Shown.month)); });
  refreshGrid();
}

void TFormCoinMain::ExportExcel() {
  if (!Book.table().active()) return;
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.ExportName = QStringLiteral("CoinMain");
  f.SourceTable = &Book.table().table();
  // A list of its own, apart from the grid's columns: it adds the memo KVB09 and leaves out KVB05.
  // A column added to the grid does not reach the export by itself.
  f.FieldList = {{"KVB01", "일자"}, {"KVB02", "적요"},   {"KVB03", "비고"},     {"KVB12", "지출"},    {"KVB11", "수입"},
                 {"KVB13", "잔액"}, {"KVB14", "부가세"}, {"KVB04", "기타사항"}, {"KVB09", "메 모 장"}};
  guarded([&] { f.exec(); });
  refreshGrid();
}

void TFormCoinMain::ImportExcel() {
  if (!Book.table().active()) return;
  TKVCoinImport i;
  i.Table = &Book.table();
  // The import works on the table behind the grid, so the grid is switched off meanwhile and
  // reloaded at the end to show the new rows.
  Grid->setEnabled(false);
  guarded([&] { i.Execute(this); });
  Grid->setEnabled(true);
  refreshGrid();
}

void TFormCoinMain::keyPressEvent(QKeyEvent* e) {
  // Built anew for each key because Escape changes its meaning: it cancels while an entry is open
  // and closes the form otherwise.
  const QHash<int, QPushButton*> keys{
      {Qt::Key_F2, ButtonNew},      {Qt::Key_F3, ButtonEdit},
      {Qt::Key_F4, ButtonDelete},   {Qt::Key_F5, ButtonFind},
      {Qt::Key_F6, ButtonSort},     {Qt::Key_F7, ButtonBalance},
      {Qt::Key_F8, ButtonPrint91},  {Qt::Key_F9, ButtonPrint92},
      {Qt::Key_F10, ButtonPrint97}, {Qt::Key_F11, ButtonBefore},
      {Qt::Key_F12, ButtonSave},    {Qt::Key_Escape, ButtonCancel->isEnabled() ? ButtonCancel : ButtonClose}};
  if (!xPressKeyButton(e, keys)) QWidget::keyPressEvent(e);
}

bool TFormCoinMain::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Return in a blank description opens the list instead of moving on. With text in the box the
    // key takes its normal way.
    if (o == xEditKVB02 && enter && xIsBlank(xEditKVB02->text())) {
      PickDescription();
      return true;
    }
    // Return on the tick box goes on to the remark without changing the tick; returning true keeps
    // the key from the box.
    if (o == CheckBoxKVB05 && enter) {
      xEditKVB03->setFocus();
      xEditKVB03->selectAll();
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

// ---- TFormCoinBefore --------------------------------------------------------------

TFormCoinBefore::TFormCoinBefore(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormCoinBefore"));
  setWindowTitle(QStringLiteral(" 이전달 자료에서 가져오기"));
  resize(860, 420);
  auto* v = new QVBoxLayout(this);
  Model = new TCoinGridModel(this);
  Grid = xPlannerGrid(this, Model);
  v->addWidget(Grid, 1);
  auto* h = new QHBoxLayout;
  ButtonChoose = new QPushButton(QStringLiteral("자료선택[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("선택취소[Esc]"), this);
  h->addStretch();
  h->addWidget(ButtonChoose);
  h->addWidget(ButtonCancel);
  v->addLayout(h);
  connect(ButtonChoose, &QPushButton::clicked, this, [this] { Choose(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QTableView::doubleClicked, this, [this] { Choose(); });
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    xAddFontItem(menu, this, Grid, QStringLiteral("&1. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"));
    // The reset names the dialog's own layout, so the main grid's column order is not affected.
    menu.addAction(QStringLiteral("&2. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"),
                   this, [] { xResetGridLayout(QStringLiteral("CoinBefore")); });
    menu.exec(Grid->viewport()->mapToGlobal(at));
  });
}

TFormCoinBefore::~TFormCoinBefore() {
  // The model is a child of the dialog and outlives this body, so it has to drop the table before
  // the book closes it.
  Model->setTable(nullptr);
  Book.Close();
}

void TFormCoinBefore::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  try {
    // Shown is the month of the caller, and the dialog opens the one before it: 2024-01 leads to
    // 202312, whose table is created if it does not exist.
    Book.Shown = Shown.stepped(-1);
    Book.OpenCoinMonth();
    // The day is brought to two digits to match the stored keys, "5" becoming "05". If the seek
    // ends at eof, the last row is taken; an empty month stays at eof.
    Book.table().seek(CoinBook::DayText(Day));
    if (Book.table().table().eof()) Book.table().table().goBottom();
    // Attached only after the seek, so that syncCurrent puts the grid on the row found.
    Model->setTable(&Book.table().table(), xCoinGridColumns());
    Model->fetchAll();
    Model->syncCurrent();
    Model->MarkSortColumn(QStringLiteral("KVB01"));
  } catch (const std::exception& ex) {
    // The dialog stays open after an error; with no table open Choose() does nothing, and
    // cancelling is the way out.
    xEngineErrorMessage(ex);
  }
  xLoadGridLayout(QStringLiteral("CoinBefore"), Grid);
  xReadPosition(this, QStringLiteral("CoinBefore"), 100, 100);
  Grid->setFocus();
}

// With no open table or no current row the dialog simply stays. Otherwise the entry is copied into
// Chosen before accept(), so the caller can read it after the dialog has closed.
void TFormCoinBefore::Choose() {
  if (!Book.table().active() || Book.table().table().eof()) return;
  Chosen = Book.CurrentEntry();
  // The larger amount decides: income 100 against expense 30 is 수입, while equal amounts are 지출.
  Kind = xCoinKindOfCopy(xStrToInt(Chosen.income), xStrToInt(Chosen.expense));
  accept();
}

void TFormCoinBefore::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F12:
      Choose();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return chooses a row only from the grid. Elsewhere it goes to QDialog, so that Return on
      // the cancel button does not pick one.
      if (Grid->hasFocus()) {
        Choose();
        return;
      }
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // A focused grid handles the arrows itself. From another control the key brings the focus to
      // the grid and moves one row in the same press.
      if (!Grid->hasFocus()) {
        Grid->setFocus();
        // Held at the first row: up from row 0 gives -1, raised to 0. With no current row (-1) a
        // press of down also gives 0.
        const int row = std::max(0, Grid->currentIndex().row() + (e->key() == Qt::Key_Up ? -1 : 1));
        // Down on the last row, or in an empty grid, falls outside the model and leaves the
        // selection as it is.
        if (row < Model->rowCount()) Grid->selectRow(row);
        return;
      }
      break;
    default:
      break;
  }
  QDialog::keyPressEvent(e);
}

// Choosing and cancelling both end here, so layout and position are saved either way. This happens
// while the table is still open, since the destructor is what closes it.
void TFormCoinBefore::done(int r) {
  if (Book.table().active()) xSaveGridLayout(QStringLiteral("CoinBefore"), Grid);
  xWritePosition(this, QStringLiteral("CoinBefore"), y(), x());
  QDialog::done(r);
}

#include "moc_uCoinMain.cpp"
