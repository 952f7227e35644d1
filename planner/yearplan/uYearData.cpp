/*
 * Keeps the yearly events of KVMS.DBF: lists them, takes new and changed entries, deletes,
 * searches and prints. showEvent opens, orders and filters one table, and the grid, the entry
 * boxes, the search and the report all work on its current row. F3 loads that row as a record to
 * compare with; StoreEntry passes the typed event through xStoreYearEvent, which writes it if the
 * row is still the same. The group box title holds the mode, so changing a caption changes
 * behaviour. The model must let go of the table before the table is closed.
 */
#include "yearplan/uYearData.h"

#include <QApplication>
#include <QFileInfo>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "print/xDBReport.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "shell/xSideDialogs.h"
#include "tables/xScheduleLines.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "screenkit/xPlannerUi.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xSaveAsking.h"
#include "text/xMaskWide.h"

namespace {

// Decodes the field's stored CP949 bytes without trimming them. f must name a field of the table,
// as its index goes straight to rawField.
QString yearDataRaw(xbase::Table& t, const char* f) {
  return xFromCP949(QByteArray::fromStdString(t.rawField(t.fieldIndex(f))));
}

class TYearDataModel : public xTableModel {
 public:
  using xTableModel::xTableModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::BackgroundRole) {
      // Columns 0 and 2 are the date and the content in the list given to setTable in showEvent; a
      // change of order there has to be made here too. A user who drags columns does not disturb
      // this, since Qt keeps the model's column numbers.
      if (index.column() == 0) return QColor(Qt::yellow);
      if (index.column() == 2) return QColor(0xDA, 0xED, 0xFA);
    }
    return xTableModel::data(index, role);
  }
};

// Gives 0 for a field the table does not have. showEvent uses the width as the length limit of the
// matching box.
int fieldWidth(xDataSet& ds, const char* f) {
  const int i = ds.table().fieldIndex(f);
  return i < 0 ? 0 : ds.table().fields()[static_cast<size_t>(i)].width;
}

}  // namespace

// Writes one event and returns true, or writes nothing, returns false and puts the reason in
// refused. Both refused and loaded may be null. With isNew the loaded record is ignored and a
// record is added.
bool xStoreYearEvent(xDataSet& kvms, const TYearEvent& e, bool isNew, QString* refused, xLoadedRecord* loaded) {
  // All five texts are tested together before any lock or write, so one character CP949 lacks
  // stops the entry as a whole, not after some fields are stored.
  const QString bad = xCP949Unencodable(e.monthDay + e.mark + e.content + e.remark + e.note);
  if (!bad.isEmpty()) {
    if (refused) *refused = TxEdit::refusedTextMessage(bad);
    return false;
  }
  xbase::Table& t = kvms.table();
  // Lives to the end of the function, so it spans the check, the refusals and the write. A new
  // event has no loaded row behind it and hands over null.
  xLoadedRelease release(isNew ? nullptr : loaded);
  if (!isNew && loaded && loaded->loaded()) {
    // The row as the screen loaded it, live: its lock stays for the write.
    if (loaded->check(kvms) != xLoadedRecord::State::Same) {
      if (refused) *refused = loaded->message();
      return false;
    }
  } else if (!isNew && (t.eof() || t.deleted())) {
    if (refused) *refused = xLoadedRecord::deletedMessage(QStringLiteral("연중행사"));
    return false;
  }
  // Fills in just the six fields of an event. KVMS01, KVMS02 and KVMS07 of a customer's row are
  // not touched and keep their values.
  xLockedWrite(t, isNew ? xWriteTo::NewRecord : xWriteTo::Current, [&] {
    kvms.setFieldText(QStringLiteral("KVMS02M"), e.monthDay);
    // An empty mark is stored as two blanks, the width of one Korean syllable in CP949. The
    // planner reads such a mark as lunar.
    kvms.setFieldText(QStringLiteral("KVMS03"), e.mark.isEmpty() ? QStringLiteral("  ") : e.mark);
    kvms.setFieldText(QStringLiteral("KVMS04"), e.content);
    // No box shows this mark. Writing "Y" here keeps the saved event inside the xLimitToYearly
    // filter, so it stays in the list.
    kvms.setFieldText(QStringLiteral("KVMS05"), QStringLiteral("Y"));
    kvms.setFieldText(QStringLiteral("KVMS06"), e.remark);
    kvms.setFieldText(QStringLiteral("KVMS08"), e.note);
  });
  return true;
}

void xLimitToYearly(xDataSet& kvms) {
  // Looked up once and captured by value, because the filter goes on running after this function
  // has returned. The table must have the field KVMS05.
  const int yearly = kvms.table().fieldIndex("KVMS05");
  kvms.table().setFilter(
      [yearly](const xbase::RecordView& r) { return xKVMSYearly(r.raw(static_cast<size_t>(yearly))); });
}

// ---- TFormYearFound ------------------------------------------------------------------

TFormYearFound::TFormYearFound(QWidget* parent) : TFormBookFound(QStringLiteral("YearFound"), parent) {
  setObjectName(QStringLiteral("FormYearFound"));
  LabelHint->setText(QStringLiteral("행사일자,기념내용,비고,참고사항중 한가지로 검색할 수 있습니다"));
  // The text searched is the date, content, remark and note joined in that order. The solar or
  // lunar mark and the customer fields are not part of it.
  RowText = [](xDataSet& ds) {
    xbase::Table& t = ds.table();
    return yearDataRaw(t, "KVMS02M") + yearDataRaw(t, "KVMS04") + yearDataRaw(t, "KVMS06") + yearDataRaw(t, "KVMS08");
  };
  // Builds the line shown for a hit, for example "08.15 (추석)".
  ResultText = [](xDataSet& ds) {
    return ds.fieldText(QStringLiteral("KVMS02M")).trimmed() + QStringLiteral(" (") +
           ds.fieldText(QStringLiteral("KVMS04")).trimmed() + QStringLiteral(")");
  };
}

// ---- TKVPrt31 ------------------------------------------------------------------------

void TKVPrt31::Print(const QString& head) {
  if (!Table || !Table->active()) return;
  // The form has ten lines: 1 to 6 are the page heading, 7 goes between rows, 8 is the row itself,
  // 9 and 10 close the page. A missing table or form ends the call without a message.
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("kvprt#31.txt")), m_lines, 10)) return;
  m_head = head;
  TxDBReport r;
  // The callbacks below reach the runner through this pointer. It refers to a local object, so it
  // is cleared once Execute returns.
  m_runner = &r;
  r.Title = head;
  r.FormName = QStringLiteral("KVPRT#31");
  r.FooterLines = 6;
  r.RangeFree = RangeFree;
  r.Table = &Table->table();
  // Both counters start here and not in Print, so they begin again whenever the runner starts the
  // report.
  r.OnStart = [this] {
    m_page = 1;
    m_seq = 0;
  };
  r.OnPageHeader = [this] {
    PrintHead(6, {{QStringLiteral(".DATE"), xToday().toString(QStringLiteral("yyyy.MM.dd")), QString()},
                  {QStringLiteral(".HEAD"), m_head, QString()},
                  {QStringLiteral(".PG"), xNumberPadLeft(m_page, 3), QString()}});
    // Raised after printing: the first page shows 1 and leaves 2 for the next heading.
    ++m_page;
    m_headerJustPrinted = true;
  };
  r.OnDetail = [this] {
    xbase::Table& t = Table->table();
    // Set back just in OnStart, so the numbers run on from page to page.
    ++m_seq;
    // Any mark other than 양 prints as "*음", so a blank one comes out as lunar, the way the planner
    // reads it. The third text of each entry is the title of its column.
    const TFillList fill{
        {QStringLiteral(".SEQ"), xNumberPadLeft(m_seq, 3), QStringLiteral("순번")},
        {QStringLiteral(".S02"), yearDataRaw(t, "KVMS02M"), QStringLiteral("기념일자")},
        {QStringLiteral(".S03"),
         Table->fieldText(QStringLiteral("KVMS03")) == QStringLiteral("양") ? QStringLiteral(" 양")
                                                                            : QStringLiteral("*음"),
         QStringLiteral("구분")},
        {QStringLiteral(".S04"), yearDataRaw(t, "KVMS04"), QStringLiteral("기념내용")},
        {QStringLiteral(".S06"), yearDataRaw(t, "KVMS06"), QStringLiteral("고객성명")},
        {QStringLiteral(".S08"), yearDataRaw(t, "KVMS08"), QStringLiteral("참고사항")},
    };
    if (!m_headerJustPrinted) PrintNext(7);
    PrintNext(8, fill);
    // The same values feed the Excel output, so a column added to fill has to suit both.
    m_runner->PrtOn->ExcelRow(fill);
    m_headerJustPrinted = false;
  };
  r.OnPageFooter = [this] {
    PrintNext(9);
    PrintNext(10);
  };
  r.Execute();
  m_runner = nullptr;
}

// ---- TFormYearData -------------------------------------------------------------------

TFormYearData::TFormYearData(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FormYearData"));
  setWindowTitle(QStringLiteral(" 연중행사"));
  resize(860, 600);
  auto* v = new QVBoxLayout(this);
  StaticTextRec = new QLabel(this);
  v->addWidget(StaticTextRec, 0, Qt::AlignRight);
  Model = new TYearDataModel(this);
  Grid = xPlannerGrid(this, Model);
  v->addWidget(Grid, 1);
  GroupBoxItem = new QGroupBox(QStringLiteral("자료조회"), this);
  auto* g = new QGridLayout(GroupBoxItem);
  auto edit = [&](const char* name) {
    auto* e = new TxEdit(GroupBoxItem);
    e->setObjectName(QString::fromLatin1(name));
    return e;
  };
  xEditKVMS02M = edit("xEditKVMS02M");
  xEditKVMS02M->setTextFormat(QStringLiteral("99.99"));
  xEditKVMS03 = edit("xEditKVMS03");
  xEditKVMS06 = edit("xEditKVMS06");
  xEditKVMS04 = edit("xEditKVMS04");
  xEditKVMS08 = edit("xEditKVMS08");
  for (TxEdit* e : {xEditKVMS06, xEditKVMS04, xEditKVMS08}) e->setImeMode(TxEdit::ImeMode::Hangul);
  // Looks like a label but is a flat button, so a click on it can open the choice of solar or
  // lunar.
  LabelKVMS03 = xPlannerButton(QStringLiteral("*양/음"), GroupBoxItem, "LabelKVMS03");
  LabelKVMS03->setFlat(true);
  g->addWidget(new QLabel(QStringLiteral("기념일자"), GroupBoxItem), 0, 0);
  g->addWidget(xEditKVMS02M, 0, 1);
  g->addWidget(LabelKVMS03, 0, 2);
  g->addWidget(xEditKVMS03, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("비    고"), GroupBoxItem), 0, 4);
  g->addWidget(xEditKVMS06, 0, 5);
  g->addWidget(new QLabel(QStringLiteral("기념내용"), GroupBoxItem), 1, 0);
  g->addWidget(xEditKVMS04, 1, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("참고사항"), GroupBoxItem), 1, 4);
  g->addWidget(xEditKVMS08, 1, 5);
  v->addWidget(GroupBoxItem);
  auto* keys = new QHBoxLayout;
  ButtonNew = xPlannerButton(QStringLiteral("신규입력[F2]"), this, "ButtonNew");
  ButtonEdit = xPlannerButton(QStringLiteral("자료수정[F3]"), this, "ButtonEdit");
  ButtonDelete = xPlannerButton(QStringLiteral("자료삭제[F4]"), this, "ButtonDelete");
  ButtonFind = xPlannerButton(QStringLiteral("자료찾기[F5]"), this, "ButtonFind");
  ButtonPrint = xPlannerButton(QStringLiteral("보 고 서[F9]"), this, "ButtonPrint");
  ButtonSave = xPlannerButton(QStringLiteral("저장[F12]"), this, "ButtonSave");
  ButtonCancel = xPlannerButton(QStringLiteral("취소[Esc]"), this, "ButtonCancel");
  ButtonClose = xPlannerButton(QStringLiteral("작업완료[Esc]"), this, "ButtonClose");
  for (QPushButton* b :
       {ButtonNew, ButtonEdit, ButtonDelete, ButtonFind, ButtonPrint, ButtonSave, ButtonCancel, ButtonClose})
    keys->addWidget(b);
  v->addLayout(keys);

  // A record loaded by an earlier F3 may still be in m_loaded. It does no harm: the title makes
  // StoreEntry treat the entry as new, and xStoreYearEvent then leaves the loaded record aside.
  connect(ButtonNew, &QPushButton::clicked, this, [this] {
    SetEntryMode(QStringLiteral("신규입력"));
    for (TxEdit* e : {xEditKVMS02M, xEditKVMS03, xEditKVMS06, xEditKVMS04, xEditKVMS08})
      e->setText(QStringLiteral(" "));
  });
  // The boxes and the record for the later comparison are both taken from the current row before
  // the mode changes, so they describe the same event.
  connect(ButtonEdit, &QPushButton::clicked, this, [this] {
    if (!Table.active() || Table.table().eof()) return;
    ShowCurrentRow();
    LoadCurrentRow();
    SetEntryMode(QStringLiteral("자료수정"));
  });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteEntry(); });
  connect(ButtonFind, &QPushButton::clicked, this, [this] { FindEntry(); });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { PrintList(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { StoreEntry(); });
  // Throws away the typing by showing the stored row again.
  connect(ButtonCancel, &QPushButton::clicked, this, [this] {
    GroupBoxItem->setTitle(QStringLiteral("자료조회"));
    ShowCurrentRow();
    SetBrowseMode();
  });
  connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
  connect(LabelKVMS03, &QPushButton::clicked, this, [this] {
    if (Mode() != QStringLiteral("자료조회")) PickKind();
  });
  // While an entry is being typed a change of row must not refill the boxes, or the typing would
  // be lost.
  connect(Model, &xTableModel::currentRowChanged, this, [this] {
    if (Mode() == QStringLiteral("자료조회")) ShowCurrentRow();
  });
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    xAddFontItem(menu, this, Grid, QStringLiteral("&1. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"));
    menu.addAction(QStringLiteral("&2. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"),
                   this, [] { xResetGridLayout(QStringLiteral("YearData")); });
    menu.exec(Grid->viewport()->mapToGlobal(at));
  });
  // Lets eventFilter see Enter in the mark box before the box handles it.
  xEditKVMS03->installEventFilter(this);
}

// Needed although closeEvent does the same, since a form can be destroyed without being closed.
// Table is a member and is gone before Qt deletes the child model, which must not point to it any
// longer.
TFormYearData::~TFormYearData() {
  Model->setTable(nullptr);
  Table.close();
}

// The title is one of 자료조회, 신규입력, 자료수정 and 자료찾기. Comparisons elsewhere use these exact texts.
QString TFormYearData::Mode() const { return GroupBoxItem->title(); }

void TFormYearData::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt can send more than one show event, for example after the window was hidden. The table is
  // opened at the first; closeEvent resets the flag so a closed form can be shown again.
  if (m_open) return;
  m_open = true;
  try {
    if (!QFileInfo::exists(xResolvePath(QStringLiteral("KVMS.DBF"), xServerPath())))
      xCreateTable(Table, xResolvePath(QStringLiteral("KVMS.DBF"), xServerPath()), "KVMS");
    OpenKVMS(xServerPath(), Table, true);
    // Order and filter are set before goTop, so the table starts on the first yearly row by date.
    Table.setOrderByName(QStringLiteral("KVMS02M"));
    xLimitToYearly(Table);
    Table.table().goTop();
    xEditKVMS02M->setMaxLength(fieldWidth(Table, "KVMS02M"));
    xEditKVMS03->setMaxLength(fieldWidth(Table, "KVMS03"));
    xEditKVMS04->setMaxLength(fieldWidth(Table, "KVMS04"));
    xEditKVMS06->setMaxLength(fieldWidth(Table, "KVMS06"));
    xEditKVMS08->setMaxLength(fieldWidth(Table, "KVMS08"));
    Model->setTable(
        &Table.table(),
        {{"KVMS02M", "일자"}, {"KVMS03", "음"}, {"KVMS04", "기념내용"}, {"KVMS06", "비고"}, {"KVMS08", "참고사항"}});
    // The rows are all fetched before rowCount is read, otherwise the label might count just those
    // loaded so far.
    Model->fetchAll();
    Model->syncCurrent();
    StaticTextRec->setText(QString::number(Model->rowCount()));
  } catch (const std::exception& ex) {
    // After a failure the screen still comes up: ShowCurrentRow shows empty boxes when the table
    // is not active.
    xEngineErrorMessage(ex);
  }
  // eventFilter looks at this same state, so where the choice is not registered, Enter does not
  // open it either.
  LabelKVMS03->setEnabled(xScreenRegistered(QStringLiteral("TFormKVStatYang")));
  ShowCurrentRow();
  SetBrowseMode();
  // Comes after setTable, because a column layout can be applied just to columns that exist.
  xLoadGridLayout(QStringLiteral("YearData"), Grid);
  xReadPosition(this, QStringLiteral("YearData"), 60, 60);
}

void TFormYearData::closeEvent(QCloseEvent* e) {
  if (Table.active()) {
    // The layout is saved while the model still has its columns. Then the model lets go of the
    // table, and after that the table is closed.
    xSaveGridLayout(QStringLiteral("YearData"), Grid);
    Model->setTable(nullptr);
    Table.close();
  }
  m_open = false;
  xWritePosition(this, QStringLiteral("YearData"), y(), x());
  QWidget::closeEvent(e);
}

void TFormYearData::ShowCurrentRow() {
  // A closed table or the end of the table counts as no row, and the boxes are emptied instead of
  // keeping the last event.
  const bool row = Table.active() && !Table.table().eof();
  auto f = [&](const char* n) { return row ? Table.fieldText(QString::fromLatin1(n)) : QString(); };
  xEditKVMS02M->setText(f("KVMS02M"));
  // The mark is shown as stored, with its blanks, while the texts below are trimmed for editing.
  xEditKVMS03->setText(row ? yearDataRaw(Table.table(), "KVMS03") : QString());
  xEditKVMS04->setText(f("KVMS04").trimmed());
  xEditKVMS06->setText(f("KVMS06").trimmed());
  xEditKVMS08->setText(f("KVMS08").trimmed());
}

// Ends any entry or search. The buttons follow the user's rights, asked anew at each call, and the
// model is reloaded so rows added, changed or deleted meanwhile appear.
void TFormYearData::SetBrowseMode() {
  GroupBoxItem->setTitle(QStringLiteral("자료조회"));
  GroupBoxItem->setEnabled(false);
  for (TxEdit* e : {xEditKVMS02M, xEditKVMS03, xEditKVMS06, xEditKVMS04, xEditKVMS08})
    e->setColor(QColor(0xEB, 0xEB, 0xEB));
  // Must come before setFocus at the end, as Qt gives no focus to a disabled widget.
  Grid->setEnabled(true);
  ButtonNew->setEnabled(xCanAdd());
  ButtonEdit->setEnabled(xCanRep());
  ButtonDelete->setEnabled(xCanDel());
  ButtonFind->setEnabled(true);
  ButtonClose->setEnabled(true);
  ButtonPrint->setEnabled(xCanPrt());
  ButtonSave->setEnabled(false);
  ButtonCancel->setEnabled(false);
  if (Table.active()) {
    Model->refresh();
    Model->fetchAll();
    Model->syncCurrent();
  }
  Grid->setFocus();
}

// The caption becomes the mode that Mode() returns. Grid and command buttons are locked so the
// current row stays put while the boxes are in use.
void TFormYearData::SetEntryMode(const QString& caption) {
  GroupBoxItem->setTitle(caption);
  Grid->setEnabled(false);
  for (QPushButton* b : {ButtonNew, ButtonEdit, ButtonDelete, ButtonFind, ButtonPrint, ButtonClose})
    b->setEnabled(false);
  for (TxEdit* e : {xEditKVMS02M, xEditKVMS03, xEditKVMS06, xEditKVMS04, xEditKVMS08}) e->setColor(Qt::white);
  // In search mode the typing goes into a dialog of its own, so the boxes, save and cancel stay
  // disabled.
  const bool entry = caption != QStringLiteral("자료찾기");
  GroupBoxItem->setEnabled(entry);
  ButtonSave->setEnabled(entry);
  ButtonCancel->setEnabled(entry);
  if (entry) {
    // Works because the group box was enabled just above.
    xEditKVMS02M->setFocus();
    xEditKVMS02M->selectAll();
  }
}

void TFormYearData::StoreEntry() {
  // Takes the typing before any question is asked, since loading the row again overwrites the
  // boxes.
  const TYearEvent e{xEditKVMS02M->text(), xEditKVMS03->text(), xEditKVMS04->text(), xEditKVMS06->text(),
                     xEditKVMS08->text()};
  // An event another PC deleted or changed: the loaded record's answer;
  // the typed entry stays unless the clerk loads the event again. Text
  // CP949 cannot hold is told and stays to be put right.
  if (!xStoreLoadedEntry(
          m_loaded, Table, Mode() == QStringLiteral("신규입력"),
          [&](bool isNew, QString& refused) { return xStoreYearEvent(Table, e, isNew, &refused, &m_loaded); },
          [this] {
            // Loading again drops the typing, shows the row as it is now and makes that the new
            // basis for comparison. The other callback just turns the title to 신규입력 and leaves the
            // boxes, so the typing can be stored as a new event.
            ShowCurrentRow();
            LoadCurrentRow();
          },
          [this] { GroupBoxItem->setTitle(QStringLiteral("신규입력")); }))
    return;
  // Reached after a successful write; otherwise the entry mode stays. The model is reloaded first,
  // then the boxes are filled from the row the table stands on.
  SetBrowseMode();
  ShowCurrentRow();
}

// Remembers the row under a name for messages, such as "연중행사 05.20 생일". The titled fields are the
// ones compared, and a change is reported by title. They are the six fields xStoreYearEvent
// writes, KVMS05 included though no box shows it; a field added there belongs here too. A change
// to KVMS07 raises no question.
void TFormYearData::LoadCurrentRow() {
  m_loaded.load(Table,
                QStringLiteral("연중행사 ") + xTrim(Table.fieldText(QStringLiteral("KVMS02M"))) + QLatin1Char(' ') +
                    xTrim(Table.fieldText(QStringLiteral("KVMS04"))),
                {{QStringLiteral("KVMS02M"), QStringLiteral("기념일자")},
                 {QStringLiteral("KVMS03"), QStringLiteral("양/음")},
                 {QStringLiteral("KVMS06"), QStringLiteral("비고")},
                 {QStringLiteral("KVMS04"), QStringLiteral("기념내용")},
                 {QStringLiteral("KVMS08"), QStringLiteral("참고사항")},
                 {QStringLiteral("KVMS05"), QStringLiteral("연중행사")}},
                xLoadedRecord::Compare::Titled);
}

void TFormYearData::DeleteEntry() {
  xbase::Table& t = Table.table();
  if (!Table.active() || t.eof()) {
    xMessage(QStringLiteral("삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return;
  }
  // Names the date and content of the current row, so the clerk sees which event is about to go.
  if (!xMessageYN(Table.fieldText(QStringLiteral("KVMS02M")) + QStringLiteral(" ") +
                  Table.fieldText(QStringLiteral("KVMS04")) + QStringLiteral("\r\r 확실히 삭제하겠습니까 ?")))
    return;
  try {
    xLockedWrite(t, [&] { t.deleteRecord(); });
    // Moves off the deleted row to the next one. When that runs past the end, goBottom steps back
    // into the table, so the boxes have a row to show if one is left.
    t.skip(1);
    if (t.eof()) t.goBottom();
  } catch (const std::exception& ex) {
    xEngineErrorMessage(ex);
  }
  SetBrowseMode();
  ShowCurrentRow();
}

void TFormYearData::FindEntry() {
  SetEntryMode(QStringLiteral("자료찾기"));
  TFormYearFound f(this);
  // The dialog moves this form's own table. A hit therefore stays the current row after the dialog
  // closes, and the two calls below bring the grid and boxes to it.
  f.Table = &Table;
  f.exec();
  SetBrowseMode();
  ShowCurrentRow();
}

void TFormYearData::PrintList() {
  TKVPrt31 p;
  p.Table = &Table;
  try {
    p.Print(QStringLiteral("연중행사내역 "));
  } catch (const std::exception& ex) {
    xEngineErrorMessage(ex);
  }
  // The report walks the list's own table, so the grid is reloaded and matched to the table's row
  // afterwards, also when printing failed.
  SetBrowseMode();
}

void TFormYearData::PickKind() {
  QString kind;
  // Leaving the choice without picking keeps the mark as it was.
  if (xPickCalendarKind(this, kind)) xEditKVMS03->setText(kind);
}

// Builds the key table at each press because Esc has two meanings: it cancels while an entry is
// open and closes the form otherwise.
void TFormYearData::keyPressEvent(QKeyEvent* e) {
  const QHash<int, QPushButton*> keys{{Qt::Key_F2, ButtonNew},
                                      {Qt::Key_F3, ButtonEdit},
                                      {Qt::Key_F4, ButtonDelete},
                                      {Qt::Key_F5, ButtonFind},
                                      {Qt::Key_F9, ButtonPrint},
                                      {Qt::Key_F12, ButtonSave},
                                      {Qt::Key_Escape, ButtonCancel->isEnabled() ? ButtonCancel : ButtonClose}};
  if (!xPressKeyButton(e, keys)) QWidget::keyPressEvent(e);
}

bool TFormYearData::eventFilter(QObject* o, QEvent* e) {
  if (o == xEditKVMS03 && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Enter on a blank mark opens the choice and is used up here. With a mark filled in, or the
    // choice disabled, the key goes on to the box as usual.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && xIsBlank(xEditKVMS03->text()) &&
        LabelKVMS03->isEnabled()) {
      PickKind();
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

#include "moc_uYearData.cpp"
