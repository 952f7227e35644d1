/*
 * Shows the cancelled orders of one day, makes a chosen one live again and prints the list. The
 * form opens the day table on first show, filtered to rows whose DQDK3 is "D", and gives that same
 * table to both actions. Re-accepting runs in xReacceptOrder, which takes its locks, reads the row
 * afresh and writes history, customer and order through one journal action; the form then rereads
 * the grid. Printing lets TDQPrt14 walk the table, so the form restores the current record
 * afterwards. The model is detached before the table closes.
 */
#include "delivery/uDQDayDelList.h"

#include "orders/OrderSaver.h"
#include "tables/xActionJournal.h"
#include "tables/xUniqueKeys.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "platform/xbase/Filter.h"
#include "print/xDBReport.h"
#include "orders/xListPrint.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xTableModel.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "board/uDQDayBoard.h"
#include "delivery/uDayRows.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "grids/xGridSupport.h"
#include "widgets/xOrderDialog.h"
#include "text/xMaskWide.h"

namespace {

const QString kDqDayDelListKey = QStringLiteral("DQDayDelList2");

QString cancelledFilter() { return QString::fromStdString(xbase::Condition::equals("DQDK3", "D").text()); }

}  // namespace

// ---- re-accept ---------------------------------------------------------------------------

TReacceptResult xReacceptOrder(const QString& dataRoot, const QDate& date, xDataSet& cancelled, uint32_t recno) {
  // The outcome starts as NotFound, so the returns for a missing or deleted row need not set it.
  TReacceptResult r;
  xbase::Table& t = cancelled.table();
  t.goTo(recno);
  // The move must land on exactly the requested record; anything else counts as not found.
  if (t.eof() || t.recNo() != recno) return r;
  const QString dateText = xDateToStr(date);

  // A second view of the day: the live orders in number order.
  xDataSet live;
  OpenDayTable(dataRoot, live, true, xDayTableName(date.year(), date.month(), date.day()));
  xbase::Table& l = live.table();
  // The number and SEQ are taken under the append lock, and the row is
  // live again before the lock goes, so no other PC takes them meanwhile.
  xAppendLock appendLock(l);
  // Limits this view to live orders, so the number lookup below does not find the cancelled order
  // itself, which still carries its number.
  xbase::setQuery(l, xBoardAllFilter().toStdString());

  // The row as it is now, locked until it is live again: a second PC
  // re-accepting the same order waits and then finds it live. Its
  // customer's row is locked too, and what a program dying on either left
  // half-done is finished before they are read.
  xRecordLock rowLock(t, recno);
  const QString customerNo = cancelled.fieldText(QStringLiteral("DQD01"));
  // At the level of every other action's writes of them (the full level
  // where the shop keeps it): a write at the normal level would go around
  // the tables' redo logs, unflushed, and end them for everyone.
  xDataSet guests, history;
  OpenDQMTable(dataRoot, guests, true);
  OpenDQHTable(dataRoot, history, true);
  // The seek below needs this order, whose key is the customer number padded on the left to 10
  // characters.
  guests.setOrderByName(QStringLiteral("KVM05"));
  // Declared after guests, so on an early return or an exception the lock is released before that
  // table closes.
  std::unique_ptr<xRecordLock> guestLock;
  xbase::Table& g = guests.table();
  // An order without a customer number, or whose customer row is missing or deleted, is still
  // re-accepted; only the counters are left out.
  if (!xIsBlank(customerNo) && guests.seek(xPadLeft(customerNo.trimmed(), 10)) && !g.deleted())
    guestLock = std::make_unique<xRecordLock>(g, g.recNo());
  // Zero stands for no customer row, and the row number is kept because g may be moved before the
  // counters are written.
  const uint32_t guestRow = guestLock ? g.recNo() : 0;
  const QString root = xActionRootOf(g);
  const xActionTables tables = xActionTablesOf(root, {&t, &g, &history.table()});
  // Names the records this call has locked already, for the finishing of interrupted actions. That
  // has to run before the row is judged, since it may change these very records.
  std::vector<xActionRecord> held{{xActionTableName(root, t), recno}};
  if (guestRow) held.push_back({xActionTableName(root, g), guestRow});
  xFinishActions(root, tables, held);
  // Positions on the row again, so that the checks and values below come from its state after the
  // locks were granted and not from what the grid had loaded.
  t.goTo(recno);
  if (t.deleted()) return r;
  // Another PC was faster. Going on would count the order for the customer a second time.
  if (cancelled.fieldText(QStringLiteral("DQDK3")) != QLatin1String("D")) {
    r.Outcome = TReacceptOutcome::AlreadyLive;
    return r;
  }
  const QString orderNo = cancelled.fieldText(QStringLiteral("DQD1Q")).trimmed();
  live.setOrderByName(QStringLiteral("DQD1Q"));
  QString number = orderNo;
  // A full number is 11 characters: six, a dash and four digits. If a live order has taken this
  // one, the last live number supplies the new one: 123456-0027 gives the prefix 123456 and 27 +
  // 1, so 123456-0028. An order without a number skips this and stays without one.
  if (!orderNo.isEmpty() && live.seek(xPadRight(orderNo, 11))) {
    // The view is in number order here, so its last row holds the highest live number.
    l.goBottom();
    const QString last = live.fieldText(QStringLiteral("DQD1Q")).trimmed();
    number = xCopyBytes(last, 1, 6) + QLatin1Char('-') +
             xIntPadLeft(xStrToInt(xCopyBytes(last, 8, 4)) + 1, 4, QLatin1Char('0'));
  }
  live.setOrder(0);
  r.Seq = OrderSaver::NextSeq(live);
  r.OrderNo = number;

  const QString orderTime = xNowHHMM();
  // The order's values are copied out before anything is written, and the history rows and
  // counters below are worked out from these copies.
  const QString person = cancelled.fieldText(QStringLiteral("DQD07"));
  const QString delivered = cancelled.fieldText(QStringLiteral("DQD05"));
  const int rate = static_cast<int>(std::llround(t.number("DQD09")));
  const double total = t.number("DQD10"), actual = t.number("DQD1B");
  const double earned = t.number("DQD1M"), used = t.number("DQD1N");
  const auto daySlots = xDaySlots(cancelled);

  // Every write worked out first: the history rows (found by number and
  // slot, in case rows of that number stand), the counters, the row itself
  // last. They go through one action, which the next program finishes when
  // this one dies half-way, so the counters never count the order twice.
  xJournalAction action(root, QStringLiteral("reaccept"));
  action.setSubject(QStringLiteral("고객 %1, 주문 %2")
                        .arg(customerNo.trimmed(), cancelled.fieldText(QStringLiteral("DQD1Q")).trimmed()));
  xbase::Table& h = history.table();
  // Collects the locks on history rows that already exist; they are held until the whole action
  // has run.
  std::vector<std::unique_ptr<xRecordLock>> historyLocks;
  for (int i = 0; i < kMenuLines; ++i) {
    const char letter = kMenuSlotLetters[static_cast<size_t>(i)];
    const TDaySlot& slot = daySlots[static_cast<size_t>(i)];
    // Fills whichever history row is current, so the caller first seeks an existing row or appends
    // a blank one.
    auto write = [&] {
      xWriteHistoryLine(history, dateText, customerNo, orderTime, slot, rate);
      history.setFieldText(QStringLiteral("DQH03"), QString(QLatin1Char(letter)));
      history.setFieldText(QStringLiteral("DQH12"), person);
      history.setFieldText(QStringLiteral("DQH13"), dateText);
      history.setFieldText(QStringLiteral("DQH14"), delivered);
      history.setFieldText(QStringLiteral("DQH1Q"), r.OrderNo);
    };
    // A row may already stand under this number and slot letter. Reusing it keeps a slot from
    // having two history rows.
    if (xSeekHistorySlot(history, r.OrderNo, letter)) {
      historyLocks.push_back(std::make_unique<xRecordLock>(h, h.recNo()));
      // The order has no line in this slot, so a row left standing there would show an item that
      // was not ordered.
      if (xIsBlank(slot.name) || slot.quantity < 1) {
        action.takeDelete(h);
      } else {
        write();
        action.takeChange(h);
      }
    } else if (!xIsBlank(slot.name)) {
      h.appendBlank();
      write();
      action.takeAppend(h);
    }
  }
  // Adds the order to the customer's counters. With DQD10 20,000, DQD1B 5,000, DQD1M 200 and DQD1N
  // 50, DQM02 rises by 1, DQM03 by 15,000 and DQM20 by 150.
  if (guestRow) {
    g.goTo(guestRow);
    g.replace("DQM02", g.number("DQM02") + 1);
    g.replace("DQM03", g.number("DQM03") + total - actual);
    g.replace("DQM20", g.number("DQM20") + earned - used);
    action.takeChange(g);
  }
  // The order row joins the action last, so it turns live only after the history and the counters
  // it relies on.
  t.goTo(recno);
  t.replace("DQD00", r.Seq);
  cancelled.setFieldText(QStringLiteral("DQD04"), orderTime);
  cancelled.setFieldText(QStringLiteral("DQD1Q"), number);
  // Blanking this field is what makes the order live and takes it out of the cancelled list's
  // filter.
  t.replace("DQDK3", "");
  action.takeChange(t);
  action.run(tables);
  // The locks go only after the action has run; released earlier, another PC could read or change
  // a row that is half updated. The append lock is held until the function returns, which keeps
  // the new number and SEQ from being taken twice.
  historyLocks.clear();
  guestLock.reset();
  rowLock.release();
  t.goTo(recno);
  r.Outcome = TReacceptOutcome::Reaccepted;
  return r;
}

// ---- the print ---------------------------------------------------------------------------

TDQPrt14::TDQPrt14() = default;
TDQPrt14::~TDQPrt14() = default;

// Loads the template into m_form and lets the report runner call back for each page and row. The
// runner is only borrowed, so m_runner is cleared as soon as the run is over.
bool TDQPrt14::Execute(const QString& title) {
  m_title = title;
  const bool printed = xRunListPrint({QStringLiteral("DQPRT#14.txt"), 16, QStringLiteral("DQPRT#14"), 9}, Table,
                                     RangeFree, title, m_form, [this](TxDBReport& runner) {
                                       m_runner = &runner;
                                       // The counters are reset when the runner starts, so a
                                       // second Execute on the same object begins again at page 1,
                                       // row 1 and a total of zero.
                                       runner.OnStart = [this] {
                                         m_page = 1;
                                         m_row = 0;
                                         m_total = 0;
                                       };
                                       runner.OnPageHeader = [this] { pageHeader(); };
                                       runner.OnDetail = [this] { detail(); };
                                       runner.OnPageFooter = [this] { pageFooter(); };
                                     });
  m_runner = nullptr;
  return printed;
}

void TDQPrt14::pageHeader() {
  const TFillList fill = xPageHeaderFill(QStringLiteral(".HEAD"), m_title, xStrLength(m_form.value(3)) - 4, m_page);
  for (int line = 1; line <= 6; ++line)
    m_runner->PrtOn->PrintLine(line, 1, xFillTemplate(m_form.value(line - 1), fill));
  ++m_page;
  // Tells detail() that the next row follows the header directly and needs no separator above it.
  m_firstOfPage = true;
}

void TDQPrt14::detail() {
  xbase::Table& t = *Table;
  ++m_row;
  // The table stores its text in code page 949, which has to be converted before it can go into a
  // QString.
  auto text = [&](const char* field) { return xFromCP949(QByteArray::fromStdString(t.text(field))); };
  const qint64 amount = std::llround(t.number("DQD10"));
  const TFillList fill = {
      {QStringLiteral(".SEQ"), xNumberPadLeft(m_row, 4), QStringLiteral("순번")},
      {QStringLiteral(".D1G"), text("DQD1G"), QStringLiteral("고객성명")},
      {QStringLiteral(".D1K"), text("DQD1K"), QStringLiteral("전화번호")},
      {QStringLiteral(".D1L"), text("DQD1L"), QStringLiteral("휴 대 폰")},
      {QStringLiteral(".D02"), text("DQD02"), QStringLiteral("배달장소1")},
      {QStringLiteral(".D06"), text("DQD06"), QStringLiteral("배달장소2")},
      {QStringLiteral(".D1I"), text("DQD1I"), QStringLiteral("행정주소")},
      {QStringLiteral(".D1J"), text("DQD1J"), QStringLiteral("상세주소")},
      {QStringLiteral(".D03"), text("DQD03"), QStringLiteral("주문내역")},
      {QStringLiteral(".D10"), xFormatIntMaskWide(amount, QStringLiteral("999,999,999")), QStringLiteral("합계금액")},
  };
  // The total is not reset between pages, so a page footer shows the sum of all rows printed up to
  // there. Rows of 10,000 and 5,000 on page one and 7,000 on page two give 15,000 and then 22,000.
  m_total += amount;
  TxPrtOn& p = *m_runner->PrtOn;
  // The separator is printed above each row except the first of a page, so it stands only between
  // two rows.
  if (!m_firstOfPage) p.PrintLine(p.GetLine() + 1, 1, m_form.value(6));
  p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(7), fill));
  p.ExcelRow(fill);
  m_firstOfPage = false;
}

void TDQPrt14::pageFooter() {
  const TFillList fill = {{QStringLiteral(".SUM10"), xFormatIntMaskWide(m_total, QStringLiteral("999,999,999")),
                           QStringLiteral("합계금액")}};
  TxPrtOn& p = *m_runner->PrtOn;
  for (int line = 9; line <= 12; ++line) p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_form.value(line - 1), fill));
}

// ---- the list ------------------------------------------------------------------------------

QList<xGridColumn> TFormDQDayDelList::columns() {
  // Takes the titles and other column settings from the board, in the order of the field list
  // below. A field the board does not have is left out without a message.
  const QList<xGridColumn> board = BoardModel::gridColumns();
  QList<xGridColumn> out;
  for (const char* f : {"DQD00", "DQD1G", "DQD02", "DQD06", "DQD03", "DQD10", "DQD04", "DQD05", "DQD07",
                        "DQD1C", "DQD1F", "DQD1H", "DQD1I", "DQD1J", "DQD1K", "DQD1L", "DQDK1", "DQD1Q",
                        "DQD1R", "DQD1S", "DQD1M", "DQD1N", "DQD01", "DQD1E", "DQD1T"}) {
    for (const xGridColumn& c : board)
      if (c.field == QLatin1String(f)) out << c;
  }
  return out;
}

TFormDQDayDelList::TFormDQDayDelList(const QDate& boardDate, QWidget* parent) : QDialog(parent), m_date(boardDate) {
  setObjectName(QStringLiteral("FormDQDayDelList"));
  setWindowTitle(QStringLiteral(" 주문취소내역"));
  setFont(xFormFont(12));
  const xListGrid list = xMakeListGrid(this, kDqDayDelListKey);
  Grid = list.grid;
  m_model = list.model;
  list.colors->setColumnColor(0, QColor(Qt::yellow));
  Grid->installEventFilter(this);

  ButtonReaccept = new QPushButton(QStringLiteral("재 접 수[F4]"), this);
  ButtonReaccept->setToolTip(QStringLiteral("현재 위치의 접수취소된 내역을 다시 정상접수합니다."));
  ButtonPrint = new QPushButton(QStringLiteral("보 고 서[F9]"), this);
  ButtonClose = new QPushButton(QStringLiteral("확인[Esc]"), this);
  // No button takes focus or acts as an automatic default, so the keyboard stays with the grid and
  // Enter cannot start a re-accept.
  for (QPushButton* b : {ButtonReaccept, ButtonPrint, ButtonClose}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  ButtonReaccept->setEnabled(xCanRep());
  // A double-click re-accepts, only where the user may change rows.
  xLayListDialog(this, Grid, {ButtonReaccept, ButtonPrint}, {ButtonClose}, QSize(900, 480), ButtonReaccept);

  connect(ButtonReaccept, &QPushButton::clicked, this, [this] { Reaccept(); });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { Print(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { accept(); });
}

TFormDQDayDelList::~TFormDQDayDelList() {
  m_model->setTable(nullptr);
  m_day.close();
}

void TFormDQDayDelList::showEvent(QShowEvent* e) {
  // Loads the table once per opening, however often the window is shown; done() clears the flag.
  if (!m_opened) {
    m_opened = true;
    xOpenListDialog(
        this, Grid, kDqDayDelListKey, 110, 100,
        [this] {
          // The folder has to exist before the day table in it is opened. mkpath also succeeds
          // when it is already there.
          QDir().mkpath(xJoinPath(xServerPath(), QStringLiteral("DATA")));
          OpenDayTable(xServerPath(), m_day, false, xDayTableName(m_date.year(), m_date.month(), m_date.day()));
          // Order 0 sets no index, so rows appear in record order, and the list opens on the last
          // of them.
          m_day.setOrder(0);
          xbase::setQuery(m_day.table(), cancelledFilter().toStdString());
          m_model->setTable(&m_day.table(), columns());
          m_model->followView(Grid);
          m_day.table().goBottom();
          m_model->syncCurrent();
        },
        [this] {
          m_model->setTable(nullptr);
          m_day.close();
        });
  }
  QDialog::showEvent(e);
}

// A re-accepted order no longer matches the filter, so table and model are both read again and the
// last remaining row becomes current.
void TFormDQDayDelList::reread() {
  if (!m_day.active()) return;
  m_day.table().refresh();
  m_model->refresh();
  m_day.table().goBottom();
  m_model->syncCurrent();
}

bool TFormDQDayDelList::Reaccept() {
  // The method is public and can be called without a click, so the user's right is checked here
  // through the button's state.
  if (!ButtonReaccept->isEnabled()) return false;
  if (!m_day.active() || m_day.table().eof()) {
    xMessage(QStringLiteral("취소할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return false;
  }
  if (!xMessageYN(QStringLiteral("확실히 재접수를 하겠습니까 ?\r\r재접수를 하게되면 이용횟수, 누적금액등이 "
                                 "자동처리됩니다.\r")))
    return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TReacceptResult r;
  // The wait cursor applies to the whole application and must be restored on both paths. On an
  // error this happens before the message, so the user does not answer it under a wait cursor.
  try {
    r = xReacceptOrder(xServerPath(), m_date, m_day, m_day.table().recNo());
  } catch (const std::exception& err) {
    QApplication::restoreOverrideCursor();
    xEngineErrorMessage(err);
    reread();
    return false;
  }
  // Also needed when another PC was first, because the row shown here is then out of date.
  reread();
  QApplication::restoreOverrideCursor();
  if (r.Outcome == TReacceptOutcome::AlreadyLive) xMessage(QStringLiteral("다른 컴퓨터에서 이미 재접수된 주문입니다."));
  return r.Outcome == TReacceptOutcome::Reaccepted;
}

void TFormDQDayDelList::Print() {
  if (!m_day.active()) return;
  xbase::Table& t = m_day.table();
  // The report walks the same table that the grid shows, so the current record is kept and set
  // again afterwards.
  const uint32_t recno = t.recNo();
  TDQPrt14 prt;
  prt.Table = &t;
  prt.RangeFree = false;
  prt.Execute(QStringLiteral("금일 주문취소내역서 ( ") + xDateToStr(m_date) + QStringLiteral(" )"));
  t.goTo(recno);
  m_model->syncCurrent();
}

// The grid gets key presses first. F4 and F9 are passed on to the dialog's own handler and stopped
// here, so they act once.
bool TFormDQDayDelList::eventFilter(QObject* o, QEvent* e) {
  if (o == Grid && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_F4 || k->key() == Qt::Key_F9) {
      keyPressEvent(k);
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFormDQDayDelList::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F4) {
    if (ButtonReaccept->isEnabled()) ButtonReaccept->click();
    return;
  }
  if (e->key() == Qt::Key_F9) {
    ButtonPrint->click();
    return;
  }
  // Enter is dropped, since QDialog would otherwise look for a default button to press.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(e);  // Esc closes
}

// Runs for each way of closing through accept() or reject(). The layout is saved first, while the
// grid still has its columns from the table; then the model lets go of the table before it closes.
void TFormDQDayDelList::done(int r) {
  if (m_opened) {
    xSaveGridLayout(kDqDayDelListKey, Grid);
    m_model->setTable(nullptr);
    m_day.close();
    xWritePosition(this, kDqDayDelListKey, y(), x());
    // Lets the same dialog object open its table again at the next show, and keeps a repeated
    // done() from saving the emptied grid.
    m_opened = false;
  }
  QDialog::done(r);
}

#include "moc_uDQDayDelList.cpp"
