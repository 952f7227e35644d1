/*
 * Shows one year of the planner as a grid of days beside the current day's thirty time slots and
 * memo, and writes what is typed back to that day's row. OpenYear puts the year's table behind the
 * grid model, and a change of grid row leads through ShowDay, which fills the boxes and notes the
 * row as loaded. Slots are stored when a box loses focus, the memo only on its save button, both
 * through storeDay, which compares against the noted row. Whatever changes the table elsewhere
 * ends in refresh, which redraws grid and day together. The two small dialogs ask for a date to
 * add and for a monthly event; the form hands them its year before they run.
 */
#include "yearplan/uYearMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include "calendar/uKVCalendar.h"
#include "excel/uDBF2Excel.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "screenkit/xPlannerUi.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

namespace {

// The weekday column has no field of its own: its function works it out from the record whenever
// the cell is asked for.
QList<xGridColumn> yearColumns() {
  return {{"DATE", "양력일자"},
          {"LUNAR", "음력일자"},
          {QString(), "요",
           [](const xbase::RecordView& r) {
             // The date is taken by position 0, not by name, so the weekday depends on the date
             // staying the first field of the table. The bytes are decoded and trimmed before they
             // are parsed.
             const QString d = xFromCP949(QByteArray::fromStdString(std::string(r.raw(0))));
             return xWeekdayKorean(xStrToDate(d.trimmed()));
           }},
          {"STR1", "오늘의 행사 및 메모"}};
}

}  // namespace

// Tints the solar date and weekday columns and leaves every other role and column to the base
// model. The index is the logical column, so the colours stay with their columns when the user
// drags them into another order.
QVariant TYearGridModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::BackgroundRole) {
    if (index.column() == 0) return QColor(Qt::yellow);
    if (index.column() == 2) return QColor(0xDA, 0xED, 0xFA);
  }
  return xTableModel::data(index, role);
}

TFormYearMain::TFormYearMain(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FormYearMain"));
  setWindowTitle(QStringLiteral(" 일정계획관리"));
  resize(1100, 680);
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  LabelYear = new QLabel(this);
  ButtonPriorYear = xPlannerButton(QStringLiteral("이전해"), this, "ButtonPriorYear");
  ButtonNextYear = xPlannerButton(QStringLiteral("다음해"), this, "ButtonNextYear");
  ButtonThisYear = xPlannerButton(QStringLiteral("올해"), this, "ButtonThisYear");
  ButtonCalendar = xPlannerButton(QStringLiteral("달력"), this, "ButtonCalendar");
  top->addWidget(LabelYear);
  top->addWidget(new QLabel(QStringLiteral("년"), this));
  for (QPushButton* b : {ButtonPriorYear, ButtonNextYear, ButtonThisYear, ButtonCalendar}) top->addWidget(b);
  top->addStretch();
  StaticTextRec = new QLabel(this);
  top->addWidget(StaticTextRec);
  v->addLayout(top);

  auto* mid = new QHBoxLayout;
  Model = new TYearGridModel(this);
  Grid = xPlannerGrid(this, Model);
  mid->addWidget(Grid, 3);

  auto* right = new QVBoxLayout;
  LabelDay = new QLabel(this);
  right->addWidget(LabelDay);
  auto* scroll = new QScrollArea(this);
  auto* slotsBox = new QWidget(scroll);
  auto* g = new QGridLayout(slotsBox);
  for (int i = 0; i < 30; ++i) {
    // Two digits with a leading zero, so i = 0 gives "xEditH01" and i = 29 gives "xEditH30",
    // matching the numbering of the H and T fields used in the export.
    const QString n = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    xEditH[i] = new TxEdit(slotsBox);
    xEditH[i]->setObjectName(QStringLiteral("xEditH") + n);
    xEditH[i]->setTextFormat(QStringLiteral("##:##"));
    xEditH[i]->setFixedWidth(60);
    xEditT[i] = new TxEdit(slotsBox);
    xEditT[i]->setObjectName(QStringLiteral("xEditT") + n);
    xEditT[i]->setMaxLength(40);
    xEditT[i]->setImeMode(TxEdit::ImeMode::Hangul);
    g->addWidget(new QLabel(QString::number(i + 1), slotsBox), i, 0);
    g->addWidget(xEditH[i], i, 1);
    g->addWidget(xEditT[i], i, 2);
    // The filter is how the form learns that a box lost focus; without it nothing typed in the
    // slots would be stored.
    xEditH[i]->installEventFilter(this);
    xEditT[i]->installEventFilter(this);
  }
  scroll->setWidget(slotsBox);
  scroll->setWidgetResizable(true);
  right->addWidget(scroll, 3);
  MemoYear = new QPlainTextEdit(this);
  MemoYear->setObjectName(QStringLiteral("MemoYear"));
  // Focus entering the memo starts memo mode through the same filter.
  MemoYear->installEventFilter(this);
  right->addWidget(MemoYear, 1);
  auto* memoKeys = new QHBoxLayout;
  ButtonMemoSave = xPlannerButton(QStringLiteral("메모저장"), this, "ButtonMemoSave");
  ButtonMemoCancel = xPlannerButton(QStringLiteral("저장취소"), this, "ButtonMemoCancel");
  memoKeys->addWidget(ButtonMemoSave);
  memoKeys->addWidget(ButtonMemoCancel);
  right->addLayout(memoKeys);
  mid->addLayout(right, 2);
  v->addLayout(mid, 1);

  auto* keys = new QHBoxLayout;
  ButtonAdd = xPlannerButton(QStringLiteral("일자추가[F2]"), this, "ButtonAdd");
  ButtonDelete = xPlannerButton(QStringLiteral("일자삭제[F4]"), this, "ButtonDelete");
  ButtonYearly = xPlannerButton(QStringLiteral("행사등록"), this, "ButtonYearly");
  ButtonMonthly = xPlannerButton(QStringLiteral("월간행사"), this, "ButtonMonthly");
  ButtonExcel = xPlannerButton(QStringLiteral("엑셀저장"), this, "ButtonExcel");
  ButtonClose = xPlannerButton(QStringLiteral("완료[Esc]"), this, "ButtonClose");
  for (QPushButton* b : {ButtonAdd, ButtonDelete, ButtonYearly, ButtonMonthly, ButtonExcel, ButtonClose})
    keys->addWidget(b);
  v->addLayout(keys);

  connect(ButtonPriorYear, &QPushButton::clicked, this, [this] {
    --Year;
    guarded([&] { OpenYear(); });
  });
  connect(ButtonNextYear, &QPushButton::clicked, this, [this] {
    ++Year;
    guarded([&] { OpenYear(); });
  });
  connect(ButtonThisYear, &QPushButton::clicked, this, [this] {
    Year = xToday().year();
    guarded([&] { OpenYear(); });
  });
  connect(ButtonCalendar, &QPushButton::clicked, this, [this] {
    QString date;
    if (!xCalendarSelect(date)) return;
    // The first four characters are the year: "2025.03.05" opens 2025, and the full date is then
    // sought in that year's table.
    Year = date.left(4).toInt();
    guarded([&] { OpenYear(date); });
  });
  connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddDate(); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteDate(); });
  connect(ButtonYearly, &QPushButton::clicked, this, [this] { RegisterYearly(); });
  connect(ButtonMonthly, &QPushButton::clicked, this, [this] { RegisterMonthly(); });
  connect(ButtonExcel, &QPushButton::clicked, this, [this] { ExportExcel(); });
  connect(ButtonMemoSave, &QPushButton::clicked, this, [this] { SaveMemo(); });
  // Cancelling needs no undo step: SetBrowseMode ends in refresh, and ShowDay puts the stored memo
  // back over the typed one.
  connect(ButtonMemoCancel, &QPushButton::clicked, this, [this] { SetBrowseMode(); });
  connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
  connect(Model, &xTableModel::currentRowChanged, this, [this] {
    // Row changes are ignored while the grid is disabled, in memo mode and during RegisterYearly.
    // Otherwise ShowDay could replace a memo that is still being typed.
    if (Grid->isEnabled()) ShowDay();
  });
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("&1. 음력일자 다시계산 - 전체 일정의 음력일자를 다시 계산합니다"), this,
                   [this] { RecalcLunar(); });
    xAddFontItem(menu, this, Grid, QStringLiteral("&2. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"));
    menu.addAction(QStringLiteral("&3. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"),
                   this, [] { xResetGridLayout(QStringLiteral("YearMain")); });
    // The position of a scroll area's context menu is in viewport coordinates, so it is mapped
    // from the viewport and not from the grid, which would be off by the header.
    menu.exec(Grid->viewport()->mapToGlobal(at));
  });
}

// The model is a child widget object and is deleted by the QWidget destructor, after the members
// are gone. It must let go of the table first, or it would outlive the table it points to.
TFormYearMain::~TFormYearMain() {
  Model->setTable(nullptr);
  Table.close();
}

// Runs work that may throw and turns a std::exception into a message and a false result, so that
// it does not escape into Qt's event loop. The wait cursor is taken off before the message
// appears. Exceptions of other types pass through.
template <typename Work>
bool TFormYearMain::guarded(Work work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    xEngineErrorMessage(e);
    return false;
  }
}

void TFormYearMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A show event also comes when a minimised window is restored. The flag keeps that from
  // reopening the year and losing the current row; closeEvent clears it so that the next opening
  // loads afresh.
  if (m_open) return;
  m_open = true;
  Year = xToday().year();
  guarded([&] { OpenYear(xDateToStr(xToday())); });
  SetBrowseMode();
  // Loaded after OpenYear, because the saved layout applies to columns that exist only once the
  // model has them.
  xLoadGridLayout(QStringLiteral("YearMain"), Grid);
  xReadPosition(this, QStringLiteral("YearMain"), 30, 30);
}

void TFormYearMain::closeEvent(QCloseEvent* e) {
  // The layout is saved while the columns are still those of an open table, and not at all if the
  // year could not be opened. The model is detached before the table closes.
  if (Table.active()) {
    xSaveGridLayout(QStringLiteral("YearMain"), Grid);
    Model->setTable(nullptr, yearColumns());
    Table.close();
  }
  m_open = false;
  xWritePosition(this, QStringLiteral("YearMain"), y(), x());
  QWidget::closeEvent(e);
}

// Opens the table of Year and places it on `date`, or on the first row when the date is blank.
// Year must be set beforehand. Throws when the table cannot be opened, so callers wrap it in
// guarded.
void TFormYearMain::OpenYear(const QString& date) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LabelYear->setText(QString::number(Year));
  QApplication::beep();
  // The model holds a pointer to the table inside Table, so it is emptied before that table is
  // closed and replaced.
  Model->setTable(nullptr, yearColumns());
  Table.close();
  try {
    OpenTimeTable(xServerPath(), Table, true, Year);
  } catch (...) {
    QApplication::restoreOverrideCursor();
    ShowDay();
    throw;
  }
  // The order comes first: both goTop and seek follow the active index.
  Table.setOrderByName(QStringLiteral("DATE"));
  Table.table().goTop();
  if (!xIsBlank(date)) Table.seek(date.trimmed());
  // A seek past the last day ends at eof, where there is no row to show; the last day is taken
  // instead. An empty table stays at eof and ShowDay then shows "0 / 0".
  if (Table.table().eof()) Table.table().goBottom();
  Model->setTable(&Table.table(), yearColumns());
  Model->fetchAll();
  // The table was positioned above, so this brings the grid to the record already chosen.
  Model->syncCurrent();
  QApplication::restoreOverrideCursor();
  ShowDay();
}

// Fills the counter, slots, date label and memo from the current row, and notes that row as the
// state later writes are checked against. With no open table or no row the panel is emptied and
// the boxes are disabled.
void TFormYearMain::ShowDay() {
  const bool row = Table.active() && !Table.table().eof();
  StaticTextRec->setText(row ? QString::number(Model->currentPosition()) + QStringLiteral(" / ") +
                                   QString::number(Table.table().recCount())
                             : QStringLiteral("0 / 0"));
  const TPlannerSlots s = YearPlanner::ReadSlots(Table);
  for (int i = 0; i < 30; ++i) {
    xEditH[i]->setText(s[i].time);
    xEditT[i]->setText(s[i].text);
    // No row yet: nothing to write the slots into.
    xEditH[i]->setEnabled(row);
    xEditT[i]->setEnabled(row);
  }
  const QString date = row ? Table.fieldText(QStringLiteral("DATE")) : QString();
  // Cuts month and day out of "YYYY.MM.DD": "2025.03.05" has "03" at position 5 and "05" at
  // position 8, giving "03월 05일".
  LabelDay->setText(row ? date.mid(5, 2) + QStringLiteral("월 ") + date.mid(8, 2) + QStringLiteral("일") : QString());
  // The memo is stored with CR LF line ends and edited with plain LF; SaveMemo turns them back.
  MemoYear->setPlainText(row ? xFromCP949(QByteArray::fromStdString(Table.table().memo("MEMO1")))
                                   .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                             : QString());
  // Kept apart from the table so that storeDay can add the day again after its row has gone.
  m_day = row ? date.trimmed() : QString();
  if (row) {
    // Slots and memo are noted separately, so each is checked on its own when it is stored. They
    // must be taken from the same row as the text on screen, or a later write would be compared
    // with the wrong state.
    YearPlanner::LoadSlots(Table, m_slotsLoaded);
    YearPlanner::LoadMemo(Table, m_memoLoaded);
  } else {
    // Without a row the old notes are dropped, so nothing can be compared with a day no longer
    // shown.
    m_slotsLoaded.forget();
    m_memoLoaded.forget();
  }
}

// Common path for slots, texts and memo: `write` does the storing, ShowDay reloads the day if that
// is the outcome, and the last function adds the day again when its row is gone. Returns true only
// when the entry was written.
bool TFormYearMain::storeDay(xLoadedRecord& loaded, const std::function<bool()>& write) {
  // A question shown during the store takes the focus, and the box losing it would start another
  // store from eventFilter. The flag turns that nested call away.
  if (m_answering) return false;
  m_answering = true;
  // A copy, because ShowDay may run during the store and overwrite m_day.
  const QString day = m_day;
  const bool stored = xStoreLoadedEntry(
      loaded, Table, false, [&](bool, QString&) { return write(); }, [this] { ShowDay(); },
      [this, day] {
        // The day again, as its own row: what was typed goes there.
        YearPlanner::AddDate(Table, day);
        m_day = day;
      });
  m_answering = false;
  // Written into a day added again: that row is the one shown from now on.
  if (stored && !loaded.loaded()) {
    // Both notes belonged to the row that is gone, whichever of them was being stored, so both are
    // taken again from the new row. The grid is refreshed because it has gained a row.
    YearPlanner::LoadSlots(Table, m_slotsLoaded);
    YearPlanner::LoadMemo(Table, m_memoLoaded);
    Model->refresh();
  }
  return stored;
}

// Brings the grid and the day panel in line with the table after a change. It also overwrites the
// boxes and the memo with stored values, so typed text must be stored before it is called.
void TFormYearMain::refresh() {
  if (!Table.active()) return;
  Model->refresh();
  Model->fetchAll();
  Model->syncCurrent();
  ShowDay();
}

// Leaves memo mode and reloads the day. Used after opening, after a saved memo and for cancelling
// one.
void TFormYearMain::SetBrowseMode() {
  m_memoMode = false;
  Grid->setEnabled(true);
  for (QPushButton* b : {ButtonPriorYear, ButtonNextYear, ButtonThisYear, ButtonCalendar, ButtonAdd, ButtonDelete,
                         ButtonYearly, ButtonMonthly, ButtonExcel, ButtonClose})
    b->setEnabled(true);
  ButtonMemoSave->setEnabled(false);
  ButtonMemoCancel->setEnabled(false);
  refresh();
}

void TFormYearMain::SetMemoMode() {
  // Focus can enter the memo again while the mode is already on, and without a row there would be
  // nothing to save the memo into.
  if (m_memoMode || !Table.active() || Table.table().eof()) return;
  m_memoMode = true;
  // Grid and keys are locked so that the current row cannot move away under the typed memo; saving
  // or cancelling are the ways back.
  Grid->setEnabled(false);
  for (QPushButton* b : {ButtonPriorYear, ButtonNextYear, ButtonThisYear, ButtonCalendar, ButtonAdd, ButtonDelete,
                         ButtonYearly, ButtonMonthly, ButtonExcel, ButtonClose})
    b->setEnabled(false);
  ButtonMemoSave->setEnabled(true);
  ButtonMemoCancel->setEnabled(true);
}

void TFormYearMain::SaveMemo() {
  const QString memo = MemoYear->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  // Not written: the memo mode stays with the typed memo (or the day
  // loaded again), for another "메모저장" or "저장취소".
  if (!storeDay(m_memoLoaded, [&] { return YearPlanner::SaveMemo(Table, memo, &m_memoLoaded); })) return;
  SetBrowseMode();
}

TPlannerSlots TFormYearMain::boxes() const {
  TPlannerSlots s;
  for (int i = 0; i < 30; ++i) s[i] = {xEditH[i]->text(), xEditT[i]->text()};
  return s;
}

// Stores all thirty slots after a time was left. They are sorted as a copy, and the boxes take the
// sorted order only once the write has succeeded.
void TFormYearMain::LeaveTime(int i) {
  if (!Table.active() || Table.table().eof() || m_answering) return;
  TPlannerSlots s = boxes();
  // Read before the sort, since afterwards index i may hold another entry.
  const QString left = s[i].time;
  xSortSlots(s);
  // Not written (the day deleted or its slots changed elsewhere, and the
  // clerk kept the typing): the boxes keep what was typed, unsorted.
  if (!storeDay(m_slotsLoaded, [&] { return YearPlanner::WriteSlots(Table, s, &m_slotsLoaded); })) return;
  for (int k = 0; k < 30; ++k) {
    xEditH[k]->setText(s[k].time);
    xEditT[k]->setText(s[k].text);
  }
  // The cursor follows the entry to its new place: if the time left in box 5 has moved to s[1],
  // the text box beside s[1] is the one to continue in. A negative result leaves the focus alone.
  const int focus = xSlotToFocus(s, left);
  if (focus >= 0) xEditT[focus]->setFocus();
  Model->refresh();
}

// A changed text does not affect the order of the slots, so nothing is sorted and the boxes are
// not rewritten.
void TFormYearMain::LeaveText() {
  if (!Table.active() || Table.table().eof() || m_answering) return;
  const TPlannerSlots s = boxes();
  storeDay(m_slotsLoaded, [&] { return YearPlanner::WriteTexts(Table, s, &m_slotsLoaded); });
}

void TFormYearMain::AddDate() {
  TFormDateAdd d(this);
  d.Year = Year;
  if (d.exec() != QDialog::Accepted) return;
  // The dialog returns "MM.DD", so 2025 and "03.05" give "2025.03.05", the form the table is
  // sought by.
  const QString date = QString::number(Year) + QStringLiteral(".") + d.Result;
  guarded([&] { YearPlanner::AddDate(Table, date); });
  refresh();
}

void TFormYearMain::DeleteDate() {
  xbase::Table& t = Table.table();
  if (!Table.active() || t.eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  if (!xMessageYN(
          Table.fieldText(QStringLiteral("DATE")) +
          QStringLiteral(
              "\r\r자료를 삭제하면 오늘의 행사와 메모등 관련자료가\r모두 사라지게 됩니다.\r\r확실히 삭제하겠습니까 ?")))
    return;
  // The record pointer stays on the deleted row, so it is moved on to the next day, or back to the
  // last one when the deleted day was at the end.
  guarded([&] {
    xLockedWrite(t, [&] { t.deleteRecord(); });
    t.skip(1);
    if (t.eof()) t.goBottom();
  });
  refresh();
}

void TFormYearMain::RegisterYearly() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // With the grid disabled, row changes do not redraw the day during the registration; the refresh
  // below does it once.
  Grid->setEnabled(false);
  const bool ok = guarded([&] {
    xDataSet kvms;
    OpenKVMS(xServerPath(), kvms, true);
    YearPlanner p;
    p.Year = Year;
    p.RegisterYearly(kvms);
  });
  Grid->setEnabled(true);
  QApplication::restoreOverrideCursor();
  refresh();
  if (ok) xMessage(QStringLiteral("연중행사에 등록된 행사를 가져왔습니다."));
}

void TFormYearMain::RegisterMonthly() {
  TFormYearMonth d(this);
  d.Year = Year;
  d.exec();
  refresh();
}

void TFormYearMain::RecalcLunar() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  guarded([&] { YearPlanner::RecalcLunar(Table); });
  QApplication::restoreOverrideCursor();
  refresh();
}

void TFormYearMain::ExportExcel() {
  if (!Table.active()) return;
  TFormDBF2Excel f(this);
  f.SourceKind = QStringLiteral("DBF");
  f.ExportName = QStringLiteral("YearMain");
  f.SourceTable = &Table.table();
  f.FieldList = {{"DATE", "양력일자"}, {"LUNAR", "음력일자"}, {"STR1", "중요행사"}, {"MEMO1", "메모내용"}};
  // Adds an hour and a text column for each slot in turn, H01, T01 up to H30, T30: 60 columns
  // after the first four, 64 in all.
  for (int i = 1; i <= 30; ++i) {
    const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    f.FieldList.append({QStringLiteral("H") + n, QStringLiteral("시간") + n});
    f.FieldList.append({QStringLiteral("T") + n, QStringLiteral("일정") + n});
  }
  guarded([&] { f.exec(); });
  // The dialog was given the live table and not a copy, so the screen is brought back in line with
  // its current row.
  refresh();
}

void TFormYearMain::keyPressEvent(QKeyEvent* e) {
  // Built on each key press because Esc depends on the mode: it drops the memo change in memo mode
  // and closes the form otherwise.
  const QHash<int, QPushButton*> keys{{Qt::Key_F2, ButtonAdd},
                                      {Qt::Key_F4, ButtonDelete},
                                      {Qt::Key_Escape, m_memoMode ? ButtonMemoCancel : ButtonClose}};
  if (!xPressKeyButton(e, keys)) QWidget::keyPressEvent(e);
}

// Turns focus changes into stores. Focus is also lost when the user switches to another window, so
// a half-typed slot is stored then too. The event is passed on, so the boxes still handle it
// themselves.
bool TFormYearMain::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusIn && o == MemoYear) SetMemoMode();
  if (e->type() == QEvent::FocusOut) {
    for (int i = 0; i < 30; ++i) {
      if (o == xEditH[i]) LeaveTime(i);
      if (o == xEditT[i]) LeaveText();
    }
  }
  return QWidget::eventFilter(o, e);
}

// ---- TFormDateAdd ---------------------------------------------------------------------

TFormDateAdd::TFormDateAdd(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDateAdd"));
  setWindowTitle(QStringLiteral(" 날짜추가"));
  auto* g = new QGridLayout(this);
  xEditMM = new TxEdit(this);
  xEditDD = new TxEdit(this);
  xEditMM->setTextFormat(QStringLiteral("99"));
  xEditDD->setTextFormat(QStringLiteral("99"));
  xEditMM->setText(QStringLiteral("%1").arg(xToday().month(), 2, 10, QLatin1Char('0')));
  xEditDD->setText(QStringLiteral("%1").arg(xToday().day(), 2, 10, QLatin1Char('0')));
  ButtonOK = new QPushButton(QStringLiteral("확인[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  g->addWidget(new QLabel(QStringLiteral("월"), this), 0, 0);
  g->addWidget(xEditMM, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("일"), this), 0, 2);
  g->addWidget(xEditDD, 0, 3);
  g->addWidget(ButtonOK, 1, 1);
  g->addWidget(ButtonCancel, 1, 3);
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    if (Confirm()) accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Checks the typed month and day against Year, which the caller must have set: 2 and 29 pass for
// 2024 and are refused for 2025. On failure the dialog stays open and Result is left as it was.
bool TFormDateAdd::Confirm() {
  const int m = xStrToInt(xEditMM->text());
  const int d = xStrToInt(xEditDD->text());
  if (!QDate(Year, m, d).isValid()) {
    xMessage(QStringLiteral("날짜가 올바르지 않습니다"));
    return false;
  }
  // Zero padding keeps the width fixed, so 3 and 5 become "03.05"; ShowDay cuts dates by position
  // and relies on this.
  Result = QStringLiteral("%1.%2").arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
  return true;
}

// F12 goes through the button, so it takes the same check as a click. Other keys, Esc among them,
// are left to QDialog.
void TFormDateAdd::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    ButtonOK->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---- TFormYearMonth --------------------------------------------------------------------

TFormYearMonth::TFormYearMonth(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormYearMonth"));
  setWindowTitle(QStringLiteral(" 월간행사등록"));
  auto* g = new QGridLayout(this);
  xEditDay = new TxEdit(this);
  xEditDay->setTextFormat(QStringLiteral("99"));
  xEditCont = new TxEdit(this);
  xEditCont->setMaxLength(20);
  ButtonOK = new QPushButton(QStringLiteral("확인[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  g->addWidget(new QLabel(QStringLiteral("매월"), this), 0, 0);
  g->addWidget(xEditDay, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("일"), this), 0, 2);
  g->addWidget(new QLabel(QStringLiteral("행사내용"), this), 1, 0);
  g->addWidget(xEditCont, 1, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("32일은 매월 말일을 뜻합니다."), this), 2, 0, 1, 3);
  g->addWidget(ButtonOK, 3, 1);
  g->addWidget(ButtonCancel, 3, 2);
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    Confirm();
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  xReadPosition(this, QStringLiteral("YearMonth"), 120, 200);
}

// Hands the day to RegisterMonthly as typed, without a range check here, since 32 is a meaningful
// entry standing for the last day of the month. The wait cursor is removed before an error message
// is shown.
void TFormYearMonth::Confirm() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    YearPlanner p;
    p.Year = Year;
    p.RegisterMonthly(xStrToInt(xEditDay->text().trimmed()), xEditCont->text().trimmed());
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    xEngineErrorMessage(e);
    return;
  }
  QApplication::restoreOverrideCursor();
}

// Accepting, cancelling and closing the dialog all pass through here, so the window position is
// kept whichever way it ends.
void TFormYearMonth::done(int r) {
  xWritePosition(this, QStringLiteral("YearMonth"), y(), x());
  QDialog::done(r);
}

void TFormYearMonth::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    ButtonOK->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_uYearMain.cpp"
