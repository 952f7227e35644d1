/*
 * Shows and edits the delivery staff table, prints it, and opens one person's delivery history
 * with a print of its own. In the staff screen the grid's current row fills the edit fields
 * through showRow, and setMode decides which fields and buttons can be used. The history dialog
 * opens its own two tables at its first show, limits the history to the person's key range and
 * looks up customer names by seeking. Both prints hand callbacks to xRunListPrint, which fill the
 * lines of the template in m_form and print them from the runner's current line. Grid models point
 * into tables owned by the screens, so they must be detached before those tables go.
 */
#include "catalog/uDQBDMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "platform/xbase/Filter.h"
#include "print/xDBReport.h"
#include "orders/xListPrint.h"
#include "print/xPrintForm.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "tables/uLibDQ.h"
#include "tables/xTableModel.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "delivery/uDayRows.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "history/xDQScope.h"
#include "catalog/xCatalogFrame.h"
#include "grids/xGridSupport.h"
#include "orders/xKeyRange.h"
#include "text/xMaskWide.h"

namespace {

QString text(const xbase::Table& t, const char* f) { return xFromCP949(QByteArray::fromStdString(t.text(f))); }
qint64 dqbdMainNum(const xbase::Table& t, const char* f) { return std::llround(t.number(f)); }

xGridColumn dqbdMainColumn(const char* f, const char* title) {
  xGridColumn c;
  c.field = QLatin1String(f);
  c.title = QString::fromUtf8(title);
  return c;
}

}  // namespace

QString xDeliveryPersonKey(const QString& name) { return xPadRight(xTrim(name), 10); }

// ---- TDQPrt11 ---------------------------------------------------------------------------------

// The page header of both staff prints: lines 0 to 5 on print lines 1 to 6.
static void xStaffPageHeader(TxDBReport& runner, const QStringList& form, const QString& title, int& page) {
  // The page number goes in as it stands and is raised after the lines are printed. It is the
  // caller's own counter, so a print that starts at 1 shows 1 on its first page and 2 on the next.
  const TFillList fill = xPageHeaderFill(QStringLiteral(".TITLE"), title, xStrLength(form.value(3)), page);
  // QStringList::value gives an empty text for a missing index, so a template with fewer lines
  // prints blanks here instead of failing.
  for (int i = 0; i <= 5; ++i) runner.PrtOn->PrintLine(i + 1, 1, xFillTemplate(form.value(i), fill));
  ++page;
}

// Wires the list print: the setup callback receives the runner and hangs the page and row handlers
// on it. The handlers capture this object, so it has to outlive the run.
bool TDQPrt11::Execute(const QString& title) {
  m_title = title;
  const bool printed =
      xRunListPrint({QStringLiteral("DQPRT#11.txt"), 9, QStringLiteral("DQPRT#11"), 8}, Table, RangeFree, title, m_form,
                    [this](TxDBReport& runner) {
                      // The handlers take no arguments, so the runner is kept in a member for them
                      // and for detail().
                      m_runner = &runner;
                      // The counters are set here and not before the run, so whenever the runner
                      // starts, numbering begins at page 1 and row 1.
                      runner.OnStart = [this] {
                        m_page = 1;
                        m_row = 0;
                      };
                      runner.OnPageHeader = [this] { xStaffPageHeader(*m_runner, m_form, m_title, m_page); };
                      runner.OnDetail = [this] { detail(); };
                      runner.OnPageFooter = [this] {
                        TxPrtOn& p = *m_runner->PrtOn;
                        // Printed relative to the line reached, so the footer follows the last row
                        // directly when the page is not full.
                        for (int i : {8, 9}) p.PrintLine(p.GetLine() + 1, 1, m_form.value(i));
                      };
                    });
  // The runner was lent for the run; the pointer is dropped so that nothing can use it afterwards.
  m_runner = nullptr;
  return printed;
}

// Prints one person on two template lines, 6 and 7. The row number is raised first, so the first
// person is 1. The same fill list also feeds the Excel row, so a field added to it reaches both
// outputs.
void TDQPrt11::detail() {
  ++m_row;
  const TFillList fill = {{QStringLiteral(".SEQ"), xNumberPadLeft(m_row, 3), QStringLiteral("순번")},
                          {QStringLiteral(".DQB01"), text(*Table, "DQB01"), QStringLiteral("배달자명")},
                          {QStringLiteral(".DQB02"), text(*Table, "DQB02"), QStringLiteral("휴대폰번호")}};
  TxPrtOn& p = *m_runner->PrtOn;
  for (int i : {6, 7}) p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(i), fill));
  p.ExcelRow(fill);
}

// ---- TDQPrt13 ---------------------------------------------------------------------------------

bool TDQPrt13::Execute(const QString& title) {
  m_title = title;
  TxListPrintSpec spec{QStringLiteral("DQPRT#13.txt"), 11, QStringLiteral("DQPRT#13"), 9};
  spec.FontSize = 8;
  spec.LPI = 9;
  const bool printed = xRunListPrint(spec, Table, RangeFree, title, m_form, [this](TxDBReport& runner) {
    m_runner = &runner;
    // Besides the counters of the staff list, the sum must go back to zero here; otherwise a
    // second start would add the same rows to the old total.
    runner.OnStart = [this] {
      m_page = 1;
      m_row = 0;
      m_total = 0;
    };
    runner.OnPageHeader = [this] {
      xStaffPageHeader(*m_runner, m_form, m_title, m_page);
      // Tells detail() that the next row is the first under a header.
      m_afterHeader = true;
    };
    runner.OnDetail = [this] { detail(); };
    runner.OnPageFooter = [this] { footer(); };
  });
  m_runner = nullptr;
  return printed;
}

// Prints one delivery and adds its amount to m_total, which footer() prints at the end. A row
// whose customer can't be found is still printed and still counted; its name and telephone stay
// blank.
void TDQPrt13::detail() {
  xbase::Table& t = *Table;
  ++m_row;
  m_total += dqbdMainNum(t, "DQH10");
  QString name, tel;
  // The customer key is right-aligned in 10 places: number 123 is sought as seven blanks and 123.
  // Guests must already be in the order of that key, which the history dialog sets with KVM05. A
  // deleted customer counts as not found.
  if (Guests && Guests->active() && Guests->seek(xPadLeft(text(t, "DQH02").trimmed(), 10)) &&
      !Guests->table().deleted()) {
    name = Guests->fieldText(QStringLiteral("KVM01"));
    tel = Guests->fieldText(QStringLiteral("KVM34"));
  }
  const TFillList fill = {
      {QStringLiteral(".SEQ"), xNumberPadLeft(m_row, 4), QStringLiteral("순번")},
      {QStringLiteral(".H13"), text(t, "DQH13"), QStringLiteral("배달일자")},
      {QStringLiteral(".H14"), text(t, "DQH14"), QStringLiteral("배달시간")},
      {QStringLiteral(".H02"), text(t, "DQH02"), QStringLiteral("고객번호")},
      {QStringLiteral(".M01"), name, QStringLiteral("고객성명")},
      {QStringLiteral(".M34"), tel, QStringLiteral("고객전화")},
      {QStringLiteral(".H04"), text(t, "DQH04"), QStringLiteral("약명")},
      {QStringLiteral(".H05"), text(t, "DQH05"), QStringLiteral("제품명")},
      {QStringLiteral(".H01"), text(t, "DQH01"), QStringLiteral("판매일자")},
      {QStringLiteral(".H08"), text(t, "DQH08"), QStringLiteral("판매시간")},
      {QStringLiteral(".H09"), text(t, "DQH09"), QStringLiteral("제품구분")},
      {QStringLiteral(".H11"), xFormatIntMaskWide(dqbdMainNum(t, "DQH11"), QStringLiteral("99")),
       QStringLiteral("할 인 율")},
      {QStringLiteral(".H07"), xFormatIntMaskWide(dqbdMainNum(t, "DQH07"), QStringLiteral("9,999,999")),
       QStringLiteral("판매단가")},
      {QStringLiteral(".H06"), xFormatIntMaskWide(dqbdMainNum(t, "DQH06"), QStringLiteral("999,999")),
       QStringLiteral("판매수량")},
      {QStringLiteral(".H10"), xFormatIntMaskWide(dqbdMainNum(t, "DQH10"), QStringLiteral("99,999,999")),
       QStringLiteral("판매금액")},
      {QStringLiteral(".H03"), text(t, "DQH03"), QStringLiteral("자료위치")},
      {QStringLiteral(".H12"), text(t, "DQH12"), QStringLiteral("배달자명")},
  };
  TxPrtOn& p = *m_runner->PrtOn;
  if (!m_afterHeader) p.PrintLine(p.GetLine() + 1, 1, m_form.value(6));
  p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(7), fill));
  p.ExcelRow(fill);
  m_afterHeader = false;
}

void TDQPrt13::footer() {
  const TFillList fill = {
      {QStringLiteral(".Sum10"), xFormatIntMaskWide(m_total, QStringLiteral("99,999,999")), QString()}};
  TxPrtOn& p = *m_runner->PrtOn;
  if (Table->eof())
    for (int i : {8, 9}) p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(i), fill));
  for (int i : {10, 11}) p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(i), fill));
}

// ---- the history screen -----------------------------------------------------------------------

TFormDQBDHistory::TFormDQBDHistory(const QString& name, QWidget* parent) : QDialog(parent), m_name(name) {
  setObjectName(QStringLiteral("FormDQBDHistory"));
  setWindowTitle(QStringLiteral(" 운행이력  ( ") + xTrim(name) + QStringLiteral(" )"));
  setFont(xFormFont(12));
  const xListGrid list = xMakeListGrid(this, QStringLiteral("DQBDHistory"));
  Grid = list.grid;
  Model = list.model;
  // These numbers count the columns given to setTable in showEvent: 0 and 1 are the delivery date
  // and time, 7 is the sales amount. A column inserted there shifts them.
  list.colors->setColumnColor(0, QColor(Qt::yellow));
  list.colors->setColumnColor(1, QColor(Qt::yellow));
  list.colors->setColumnColor(7, xPaleBlue());
  LabelCount = new QLabel(this);
  ButtonPrint = new QPushButton(QStringLiteral("개인운행이력 인쇄[F7]"), this);
  ButtonClose = new QPushButton(QStringLiteral("확인[Esc]"), this);
  for (QPushButton* b : {ButtonPrint, ButtonClose}) {
    // Without autoDefault, Enter doesn't press a button of the dialog, and without focus the
    // buttons leave the keyboard to the grid.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelCount);
  buttons->addStretch();
  buttons->addWidget(ButtonPrint);
  buttons->addWidget(ButtonClose);
  auto* top = new QVBoxLayout(this);
  top->addWidget(Grid);
  top->addLayout(buttons);
  resize(1000, 520);
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { Print(); });
  // accept() ends in done(), like Esc, so the layout is kept and the tables are closed on either
  // way out.
  connect(ButtonClose, &QPushButton::clicked, this, [this] { accept(); });
}

// m_history is destroyed after this body runs; the model must not point at its table by then. This
// also covers a dialog destroyed without passing through done().
TFormDQBDHistory::~TFormDQBDHistory() { Model->setTable(nullptr); }

// Supplies the two calculated columns. It takes the customer number from the given record, pads it
// like the customer key and seeks it in m_guests. No number, no match or a deleted customer gives
// an empty text. The seek moves m_guests, so no other code may count on its current row.
QString TFormDQBDHistory::customerText(const xbase::RecordView& r, const char* field) {
  const int i = r.find("DQH02");
  if (i < 0 || !m_guests.active()) return QString();
  // The field comes as a view into the record without a closing zero, so its length has to be
  // passed along.
  const std::string_view raw = r.raw(static_cast<size_t>(i));
  const QString no = xFromCP949(QByteArray(raw.data(), static_cast<int>(raw.size()))).trimmed();
  if (no.isEmpty() || !m_guests.seek(xPadLeft(no, 10)) || m_guests.table().deleted()) return QString();
  return m_guests.fieldText(QLatin1String(field));
}

// Opens the tables at the first show, or at the next show after done() has closed them. An engine
// error is reported and the dialog still appears, with whatever was counted so far.
void TFormDQBDHistory::showEvent(QShowEvent* e) {
  if (!m_opened) {
    m_opened = true;
    xApplyFormColor(this);
    setAutoFillBackground(true);
    try {
      OpenDQMTable(xServerPath(), m_guests, true);
      // customerText and the print both seek by customer number and rely on this order staying
      // set.
      m_guests.setOrderByName(QStringLiteral("KVM05"));
      OpenDQHTable(xServerPath(), m_history, true);
      // One person's rows in delivery date and time order (tag DQH12).
      m_history.setOrderByName(QStringLiteral("DQH12"));
      xSetKeyRange(m_history, QStringLiteral("DQH12"), xDeliveryPersonKey(m_name));
      xbase::Table& h = m_history.table();
      m_count = 0;
      // Counted by walking, because the key range limits the rows and the table's own record count
      // would include everyone's deliveries.
      for (h.goTop(); !h.eof(); h.skip()) ++m_count;
      xGridColumn name = dqbdMainColumn("", "고객성명"), tel = dqbdMainColumn("", "고객전화");
      // These two columns have no field name; their text comes from calc, which looks up the
      // customer of the row.
      name.calc = [this](const xbase::RecordView& r) { return customerText(r, "KVM01"); };
      tel.calc = [this](const xbase::RecordView& r) { return customerText(r, "KVM34"); };
      Model->setTable(&h, {dqbdMainColumn("DQH13", "배달일자"), dqbdMainColumn("DQH14", "배달시간"),
                           dqbdMainColumn("DQH02", "고객번호"), name, tel, dqbdMainColumn("DQH05", "제품명"),
                           dqbdMainColumn("DQH06", "수량"), dqbdMainColumn("DQH10", "판매금액"),
                           dqbdMainColumn("DQH01", "판매일자"), dqbdMainColumn("DQH08", "판매시간"),
                           dqbdMainColumn("DQH12", "배달자명")});
      Model->followView(Grid);
      // The rows run by delivery date and time, so the last one is the latest delivery, and the
      // dialog starts on it.
      h.goBottom();
      Model->syncCurrent();
    } catch (const std::exception& err) {
      xEngineErrorMessage(err);
    }
    LabelCount->setText(QString::number(m_count) + QStringLiteral(" 건"));
    ButtonPrint->setEnabled(xCanPrt());
    xLoadGridLayout(QStringLiteral("DQBDHistory"), Grid);
    xReadPosition(this, QStringLiteral("DQBDHistory"), 100, 2);
  }
  QDialog::showEvent(e);
}

// Prints the person's rows for a chosen day, month or period. The table shown in the grid is used
// for the print itself: the model is detached, a filter is set, the rows are printed, then filter,
// model and current row are put back in that order. Cancelling the choice of scope leaves
// everything untouched.
void TFormDQBDHistory::Print() {
  if (!ButtonPrint->isEnabled() || !m_history.active()) return;
  TxDQScope02 scope;
  if (!scope.Execute(this)) return;
  QString title;
  QString from, to;
  // A day is treated as a period that starts and ends on it. A month sets just the start, because
  // it is matched as the beginning of the date.
  if (scope.Kind == 1) {
    title = QStringLiteral("개인운행이력 ( 일별: ") + scope.Day;
    from = to = scope.Day;
  } else if (scope.Kind == 2) {
    title = QStringLiteral("개인운행이력 ( 월별: ") + scope.Month;
    from = scope.Month;
  } else {
    title = QStringLiteral("개인운행이력 ( 기간별: ") + scope.Start + QStringLiteral(" ~ ") + scope.End;
    from = scope.Start;
    to = scope.End;
  }
  title += QStringLiteral(" / ") + m_name + QStringLiteral(" )");
  xbase::Table& h = m_history.table();
  // The print moves through the table and the filter hides rows, so the grid must not read from it
  // meanwhile.
  Model->setTable(nullptr);
  // 0 stands for no current row, as in an empty history; the return to the row is then skipped.
  const uint32_t at = h.eof() ? 0 : h.recNo();
  const int field = h.fieldIndex("DQH13");
  const int kind = scope.Kind;
  // Converted once to the table's own encoding, so the filter can compare raw bytes. The filter
  // captures these strings by value and doesn't depend on the locals.
  const std::string a = xToCP949(from).toStdString(), b = xToCP949(to).toStdString();
  // The person's key range stays; the kind narrows it by delivery date.
  xbase::setQuery(h, [=](const xbase::RecordView& r) {
    const std::string_view d = r.raw(static_cast<size_t>(field));
    // With dates written as 20240517, the month 202405 matches because the first six bytes are
    // equal.
    if (kind == 2) return d.substr(0, a.size()) == std::string_view(a);
    // Dates compare as text, so their order in bytes must be their order in time. The upper end
    // looks at no more bytes than the end date has: 20240531 followed by blanks still falls within
    // an end of 20240531. An empty end date sets no upper limit.
    return d >= std::string_view(a) && d.substr(0, b.size()) <= std::string_view(b);
  });
  TDQPrt13 prt;
  prt.Table = &h;
  prt.Guests = &m_guests;
  prt.RangeFree = false;
  prt.Execute(title);
  // The filter has to go before the return to the old row, which may lie outside the printed
  // dates.
  xbase::clearQuery(h);
  // The model's own column list is handed back, so the calculated customer columns return with it.
  Model->setTable(&h, Model->columns());
  if (at) h.goTo(at);
  Model->syncCurrent();
}

void TFormDQBDHistory::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F7) {
    Print();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Accept, Esc and closing the window come through here. The layout and place are saved while the
// grid still has its columns, then the model is detached before the tables close. Clearing
// m_opened makes a second call skip all this and lets a later show open the tables again.
void TFormDQBDHistory::done(int r) {
  if (m_opened) {
    xSaveGridLayout(QStringLiteral("DQBDHistory"), Grid);
    xWritePosition(this, QStringLiteral("DQBDHistory"), y(), x());
    Model->setTable(nullptr);
    m_history.close();
    m_guests.close();
    m_opened = false;
  }
  QDialog::done(r);
}

// ---- the staff screen -------------------------------------------------------------------------

TFormDQBDMain::TFormDQBDMain(QWidget* parent) : TxCatalogScreen(parent, m_dqb) {
  // The base class receives m_dqb before that member is constructed, so its constructor may keep
  // the reference but must not use the data set.
  setObjectName(QStringLiteral("FormDQBDMain"));
  setWindowTitle(QStringLiteral(" 배달자 관리"));
  setFont(xFormFont(12));
  const xListGrid list = xMakeListGrid(this, QStringLiteral("DQBDMain"));
  Grid = list.grid;
  Model = list.model;
  list.colors->setColumnColor(0, QColor(Qt::yellow));
  LabelMode = new QLabel(QStringLiteral("자료조회"), this);
  LabelPosition = new QLabel(this);
  EditName = new TxEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  EditName->setMaxLength(10);  // DQB01's bytes; a character is never split
  EditName->setImeMode(TxEdit::ImeMode::Hangul);
  EditMobile = new TxEdit(this);
  EditMobile->setObjectName(QStringLiteral("EditMobile"));
  EditMobile->setMaxLength(14);
  EditMobile->setImeMode(TxEdit::ImeMode::Alpha);
  EditMobile->installEventFilter(this);
  EditMemo = new QPlainTextEdit(this);
  EditMemo->setObjectName(QStringLiteral("EditMemo"));

  auto* fields = new QGridLayout;
  fields->addWidget(LabelMode, 0, 0, 1, 2);
  fields->addWidget(new QLabel(QStringLiteral("배달자명"), this), 1, 0);
  fields->addWidget(EditName, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("휴 대 폰"), this), 2, 0);
  fields->addWidget(EditMobile, 2, 1);
  fields->addWidget(new QLabel(QStringLiteral("메    모"), this), 3, 0);
  fields->addWidget(EditMemo, 3, 1);
  auto* right = new QVBoxLayout;
  right->addLayout(fields);
  // The frame lends the shared catalog code two functions: one tells whether the screen is just
  // viewing, the other refills the fields from the current row.
  const xCatalogFrame frame{
      this, &m_dqb, Model, Grid, LabelPosition, [this] { return m_mode == Mode::Viewing; }, [this] { showRow(); }};
  // The addresses of the button members are passed so that the layout can fill them in. The calls
  // below take those pointers by value and therefore have to come after it.
  xCatalogLayout(frame, right, 1, 1,
                 {{&ButtonAdd, "신규입력[F2]", [this] { Add(); }},
                  {&ButtonChange, "자료수정[F3]", [this] { Change(); }},
                  {&ButtonDelete, "자료삭제[F4]", [this] { Delete(); }},
                  {&ButtonSMS, "전체문자[F7]",
                   [this] {
                     // The button works while viewing, when the fields show the grid's current
                     // row, so name and phone are that person's. The table goes along as well.
                     TxSMS sms;
                     sms.Table = &m_dqb;
                     sms.Mode = QStringLiteral("P");
                     sms.Name = EditName->text();
                     sms.Phone = EditMobile->text();
                     sms.Send(this);
                   }},
                  {&ButtonList, "배달자 명단[F9]", [this] { Print(); }},
                  {&ButtonHistory, "개인배달이력[F11]", [this] { ShowHistory(); }},
                  {&ButtonSave, "저장[F12]", [this] { Save(); }},
                  {&ButtonCancel, "취소[Esc]", [this] { Abandon(); }},
                  {&ButtonClose, "작업완료[Esc]", [this] { close(); }}});
  resize(820, 480);
  xCatalogFollowGrid(frame, ButtonChange, [this] { Change(); });
  setViewKeys({{Qt::Key_F2, ButtonAdd},
               {Qt::Key_F3, ButtonChange},
               {Qt::Key_F4, ButtonDelete},
               {Qt::Key_F7, ButtonSMS},
               {Qt::Key_F9, ButtonList},
               {Qt::Key_F11, ButtonHistory}});
}

// As in the history dialog, m_dqb is destroyed after this body while the model would still point
// at its table.
TFormDQBDMain::~TFormDQBDMain() { Model->setTable(nullptr); }

void TFormDQBDMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!xCatalogFirstShow(this, m_opened)) return;
  try {
    OpenDQBTable(xServerPath(), m_dqb, true);
    Model->setTable(&m_dqb.table(), {dqbdMainColumn("DQB01", "배달자명"), dqbdMainColumn("DQB02", "휴대폰번호")});
    Model->followView(Grid);
    m_dqb.table().goTop();
    Model->syncCurrent();
  } catch (const std::exception& err) {
    // With the table closed, active() is false; showRow then empties the fields, and Print and
    // keepSettings leave the table and the window's place alone.
    m_dqb.close();
    xEngineErrorMessage(err);
  }
  setMode(Mode::Viewing);
  showRow();
  xReadPosition(this, QStringLiteral("DQBDMain"), 130, 230);
  xLoadGridLayout(QStringLiteral("DQBDMain"), Grid);
}

void TFormDQBDMain::keepSettings() {
  xSaveGridLayout(QStringLiteral("DQBDMain"), Grid);
  if (m_dqb.active()) xWritePosition(this, QStringLiteral("DQBDMain"), y(), x());
}

// Fills the fields from the table's current row, or empties them when there is none, so an empty
// table never leaves the last person's data standing.
void TFormDQBDMain::showRow() {
  if (!m_dqb.active() || m_dqb.table().eof()) {
    EditName->setText(QString());
    EditMobile->setText(QString());
    EditMemo->setPlainText(QString());
  } else {
    xbase::Table& t = m_dqb.table();
    EditName->setText(m_dqb.fieldText(QStringLiteral("DQB01")));
    EditMobile->setText(m_dqb.fieldText(QStringLiteral("DQB02")));
    // memo() gives the bytes as stored, which need decoding here; fieldText above already returns
    // decoded text.
    EditMemo->setPlainText(xFromCP949(QByteArray::fromStdString(t.memo("KVM88"))));
  }
  if (m_dqb.active()) LabelPosition->setText(Model->rowPositionText());
}

// Switches between viewing and entry. During entry the fields open up and the grid is disabled, so
// the user can't move to another row in it while one is being edited. The add, change, delete and
// print buttons need both viewing mode and the user's right; the SMS button needs a registered
// sender.
void TFormDQBDMain::setMode(Mode m) {
  m_mode = m;
  const bool viewing = m == Mode::Viewing;
  LabelMode->setText(xCatalogModeCaption(m == Mode::Adding, m == Mode::Changing));
  const QColor grey(235, 235, 235);
  for (TxEdit* e : {EditName, EditMobile}) {
    e->setReadOnly(viewing);
    e->setColor(viewing ? grey : QColor(Qt::white));
  }
  EditMemo->setReadOnly(viewing);
  EditMemo->setStyleSheet(viewing ? QStringLiteral("color: blue;") : QStringLiteral("color: white; background: blue;"));
  Grid->setEnabled(viewing);
  ButtonAdd->setEnabled(viewing && xCanAdd());
  ButtonChange->setEnabled(viewing && xCanRep());
  ButtonDelete->setEnabled(viewing && xCanDel());
  ButtonSMS->setEnabled(viewing && xSMSSenderRegistered());
  ButtonList->setEnabled(viewing && xCanPrt());
  ButtonHistory->setEnabled(viewing);
  xCatalogModeButtons(viewing, ButtonSave, ButtonClose, ButtonCancel, false, Grid, EditName);
}

// Starts an empty entry; no record exists until Save. The check of the button matters for direct
// calls, since the button carries both the mode and the user's right.
void TFormDQBDMain::Add() {
  if (!ButtonAdd->isEnabled()) return;
  EditName->setText(QString());
  EditMobile->setText(QStringLiteral("01"));
  EditMemo->setPlainText(QString());
  setMode(Mode::Adding);
}

// Gives saveEntry the function that writes. A null loaded means a new person, who is appended;
// otherwise the current record is overwritten, and false reports that nothing was written because
// the row had changed or gone.
bool TFormDQBDMain::Save() {
  return saveEntry([this](xLoadedRecord* loaded) {
    xbase::Table& t = m_dqb.table();
    // The row loaded is written only while it is live and as loaded; the
    // check's lock stays for the write.
    if (loaded && loaded->check(m_dqb) != xLoadedRecord::State::Same) return false;
    xLockedWrite(t, loaded ? xWriteTo::Current : xWriteTo::NewRecord, [&] {
      m_dqb.setFieldText(QStringLiteral("DQB01"), EditName->text());
      m_dqb.setFieldText(QStringLiteral("DQB02"), EditMobile->text());
      m_dqb.setFieldText(QStringLiteral("KVM88"), EditMemo->toPlainText());
    });
    return true;
  });
}

QString TFormDQBDMain::shownName() const {
  return QStringLiteral("배달자 ") + xTrim(m_dqb.fieldText(QStringLiteral("DQB01")));
}

// Names the same three fields that Save writes; a field added there needs its title here.
xLoadedRecord::Titles TFormDQBDMain::shownTitles() const {
  return {{QStringLiteral("DQB01"), QStringLiteral("배달자명")},
          {QStringLiteral("DQB02"), QStringLiteral("휴대폰")},
          {QStringLiteral("KVM88"), QStringLiteral("메모")}};
}

QString TFormDQBDMain::deleteQuestion() const {
  return QStringLiteral("배달자명 (") + xTrim(EditName->text()) + QStringLiteral(")\r\r확실히 삭제하겠습니까 ?");
}

// The print runs over the grid's own table and leaves its position elsewhere, so the row is sought
// out again by record number and the grid and the fields are brought back to it. On an empty table
// there is no row to return to.
void TFormDQBDMain::Print() {
  if (!ButtonList->isEnabled() || !m_dqb.active()) return;
  xbase::Table& t = m_dqb.table();
  const uint32_t at = t.eof() ? 0 : t.recNo();
  TDQPrt11 prt;
  prt.Table = &t;
  prt.RangeFree = true;
  prt.Execute(QStringLiteral("배달자리스트"));
  if (at) t.goTo(at);
  Model->syncCurrent();
  showRow();
}

// The person is passed by the name in the field, which is the current row's while viewing. The
// dialog opens its own tables, so the staff table keeps its position.
void TFormDQBDMain::ShowHistory() {
  if (!ButtonHistory->isEnabled()) return;
  TFormDQBDHistory history(EditName->text(), this);
  history.exec();
}

bool TFormDQBDMain::eventFilter(QObject* o, QEvent* e) {
  // Queued, because the field handles the focus after this filter and may select its whole text,
  // which would undo the selection. Start 2 and length 12 cover the rest of the 14 characters.
  // While viewing the field is read-only and is left alone.
  if (o == EditMobile && e->type() == QEvent::FocusIn && !EditMobile->isReadOnly()) {
    // Typing replaces what follows the preset "01".
    QMetaObject::invokeMethod(
        EditMobile, [this] { EditMobile->setSelection(2, 12); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(o, e);
}

// May be called more than once: a name already registered is left as it is.
void RegisterStaffScreens() {
  if (!xScreenRegistered(QStringLiteral("TFormDQBDMain")))
    xRegisterScreen(QStringLiteral("TFormDQBDMain"), [](QWidget* owner) { return new TFormDQBDMain(owner); });
}

#include "moc_uDQBDMain.cpp"
