/*
 * Holds the logic behind the order board: opening a day's table with the customer and history
 * tables, following other PCs' changes, and cancelling, delivering, remarking and totalling
 * orders. The free functions carry the rules on the tables; BoardModel adds questions, messages
 * and the cursor. Its methods act on the day table's current row, so those that move it save the
 * record number and return to it. Writes follow one pattern: lock, look at the row again, write,
 * release, then refresh the grid. open() must come first, and a table that failed to open is met
 * by tests of active().
 */
#include "board/uDQDayBoard.h"

#include "tables/xUniqueKeys.h"

#include <memory>

#include "tables/xActionJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

#include "platform/xbase/Filter.h"
#include "calendar/xLunar.h"
#include "session/xRights.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xDBSong.h"
#include "shell/xSMS.h"
#include "sync/uSyncGuest.h"
#include "tables/uLibDQ.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "grids/uSearchGrid.h"
#include "widgets/xMessage.h"

namespace {

TBoardReceiptPrinter& receiptPrinter() {
  // A static inside the function exists from its first use, so a printer can be registered at
  // program start whatever the order in which files are initialised. Until then it is empty and
  // tests as false.
  static TBoardReceiptPrinter p;
  return p;
}

QString rawText(const xbase::RecordView& r, const char* field) {
  const int i = r.find(field);
  if (i < 0 || !r.data) return QString();
  const std::string_view raw = r.raw(static_cast<size_t>(i));
  // fromRawData does not copy the bytes; it borrows them from the record, which is fine here
  // because the conversion is finished within this statement.
  return xFromCP949(QByteArray::fromRawData(raw.data(), static_cast<int>(raw.size())));
}

// Record numbers of the history rows of an order (tag DQH1Q selected).
std::vector<uint32_t> historyRows(xDataSet& history, const QString& orderNo) {
  // The numbers are gathered before anything is locked or changed, so the callers can go to each
  // row directly and do not depend on the index while they write.
  std::vector<uint32_t> rows;
  if (!history.active() || xIsBlank(orderNo)) return rows;
  const QString key = xPadRight(orderNo, 11);
  if (!history.hasTag(QStringLiteral("DQH1Q"))) return rows;
  history.setOrderByName(QStringLiteral("DQH1Q"));
  history.seek(key);
  for (xbase::Table& t = history.table(); !t.eof(); t.skip()) {
    // In DQH1Q order the rows of one order stand together, so the first other key ends the walk.
    // It also covers an order without history: whether the seek stops at the end or on a
    // neighbour, nothing is collected.
    if (xPadRight(history.fieldText(QStringLiteral("DQH1Q")), 11) != key) break;
    rows.push_back(t.recNo());
  }
  return rows;
}

}  // namespace

// ---- rules ------------------------------------------------------------------------

std::pair<QString, QString> xOrderContentLines(const xDataSet& day) {
  QString line1, line2;
  for (int i = 1; i <= kMenuLines; ++i) {
    const QString code = day.fieldText(xMenuSlotField(i, 1));
    const QString quantity = day.fieldText(xMenuSlotField(i, 3)).trimmed();
    // A slot counts when it has a code and a quantity above zero; text that is no number is
    // expected to read as zero and drops out as well.
    if (xIsBlank(code) || xStrToInt(quantity) <= 0) continue;
    const QString item = day.fieldText(xMenuSlotField(i, 4)).trimmed() + QLatin1Char('(') + quantity + QLatin1Char(')');
    // The length is tested before the item is added, so items are never split and line1 may pass
    // 60: at 58, an item of 10 still goes there with its comma, making 69, and the next one starts
    // line2. Once line1 is full it stays full, so the order of the items is kept.
    QString& line = xStrLength(line1) < 60 ? line1 : line2;
    if (!line.isEmpty()) line += QLatin1Char(',');
    line += item;
  }
  return {line1, line2};
}

// Builds the text for the courier, first in full. If that reaches 80 it is built again with the
// first item alone: "Rose(2),Lily(1)" becomes "Rose(2)...". Name, telephone, place and amount are
// kept in both forms.
QString xCourierMessage(const QString& name, const QString& tel, const QString& place, const QString& line1,
                        const QString& line2, qint64 amount) {
  QString content = line1.trimmed();
  if (!xIsBlank(line2)) content += QLatin1Char(',') + line2.trimmed();
  const QString money = xFormatIntMask(amount, QStringLiteral("9,999,999")).trimmed();
  const QString n = name.trimmed(), t = tel.trimmed(), p = place.trimmed();
  QString message = n + QLatin1Char(',') + t + QLatin1Char('/') + p + QLatin1Char('/') + content +
                    QStringLiteral(",[") + money + QLatin1Char(']');
  if (xStrLength(message) >= 80) {
    const QString first = line1.trimmed();
    // The first closing bracket ends the first item, as xOrderContentLines writes each one as
    // name(quantity). With no bracket the content shrinks to the dots.
    const int paren = first.indexOf(QLatin1Char(')'));
    const QString shortContent = (paren < 0 ? QString() : first.left(paren + 1)) + QStringLiteral("...");
    message = n + QLatin1Char('/') + t + QLatin1Char('/') + p + QLatin1Char('/') + shortContent + QLatin1Char('[') +
              money + QLatin1Char(']');
  }
  return message;
}

// A blank DQDK3 marks a live order; cancelling writes "D" there, and the row drops out of both
// views without being deleted.
QString xBoardAllFilter() { return QString::fromStdString(xbase::Condition::equals("DQDK3", " ").text()); }

QString xBoardWaitingFilter() {
  using xbase::Condition;
  return QString::fromStdString(
      (Condition::equals("DQDK3", " ") && Condition::compare("DQD05", Condition::Op::Lt, "00:00")).text());
}

QString xBoardClockPrefix(const QDate& date) {
  // xLunarConvert reports a leap month through this variable; the board does not show it.
  bool leap = false;
  const QString solar = xDateToStr(date);
  return solar + QLatin1Char('(') + xWeekdayKorean(date) + QStringLiteral(") 음력 ") +
         xLunarConvert(solar, leap, QStringLiteral("N")) + QLatin1Char(' ');
}

// Closes the gaps that cancelled orders leave in DQD00. Live rows are walked in DQD1Q order and
// numbered from 1: with 1, 2, 4, 5 the last two become 3 and 4. Filter, order and record number
// are saved first and put back at the end, as the board is showing this same table.
void xRenumberDaySeq(xDataSet& day) {
  xbase::Table& t = day.table();
  const uint32_t recno = t.recNo();
  const auto filter = t.filter();
  const int order = day.order();
  xbase::setQuery(t, xBoardAllFilter().toStdString());
  day.setOrderByName(QStringLiteral("DQD1Q"));
  const int ceiling = xDaySeqCeiling(t);
  int seq = 0;
  for (t.goTop(); !t.eof(); t.skip()) {
    // Numbers stop at the ceiling: with a ceiling of 3, five rows get 1, 2, 3, 3, 3.
    seq = std::min(seq + 1, ceiling);
    // Rows already right are not locked or written, so a cancel near the end of the day touches
    // few records.
    if (static_cast<int>(t.number("DQD00")) == seq) continue;
    xLockedWrite(day, [&] { t.replace("DQD00", seq); });
  }
  t.setFilter(filter);
  day.setOrder(order);
  t.goTo(recno);
}

// Cancels one order by marking it, taking it out of the customer's counters and deleting its
// history rows. All tests on the row come after the locks, because another PC may have changed it
// since the board last read it.
TCancelOutcome xCancelDayOrder(xDataSet& day, uint32_t recno, xDataSet& guests, xDataSet& history) {
  xbase::Table& t = day.table();
  t.goTo(recno);
  // Guards against a record number that does not exist in this table; going there would end at eof
  // or on another record.
  if (t.eof() || t.recNo() != recno) return TCancelOutcome::NotFound;
  // The row, its customer and its history rows under their locks until
  // every write is made: a delivery or re-accept on another PC waits.
  xRecordLock dayLock(t, recno);
  const QString orderNo = day.fieldText(QStringLiteral("DQD1Q")).trimmed();
  const QString customerNo = day.fieldText(QStringLiteral("DQD01"));
  std::unique_ptr<xRecordLock> guestLock;
  xbase::Table* g = guests.active() ? &guests.table() : nullptr;
  // A blank number, an unknown customer or a deleted one leaves guestLock empty. The order is then
  // cancelled without touching any counters.
  if (g && !xIsBlank(customerNo) && guests.seek(xPadLeft(customerNo.trimmed(), 10)) && !g->deleted())
    guestLock = std::make_unique<xRecordLock>(*g, g->recNo());
  // Zero stands for no customer; record numbers start at 1.
  const uint32_t guestRow = guestLock ? g->recNo() : 0;
  xbase::Table* h = history.active() ? &history.table() : nullptr;
  std::vector<uint32_t> rows = h ? historyRows(history, orderNo) : std::vector<uint32_t>{};
  std::vector<std::unique_ptr<xRecordLock>> rowLocks;
  for (const uint32_t r : rows) {
    h->goTo(r);
    rowLocks.push_back(std::make_unique<xRecordLock>(*h, r));
  }
  // What another program left half-done on them is finished first.
  const QString root = xActionRootOf(g ? *g : t);
  const xActionTables tables = xActionTablesOf(root, {&t, g, h});
  // Lists just the records locked above, so that finishing old actions is told which rows this
  // program already holds.
  std::vector<xActionRecord> held{{xActionTableName(root, t), recno}};
  if (guestRow) held.push_back({xActionTableName(root, *g), guestRow});
  for (const uint32_t r : rows) held.push_back({xActionTableName(root, *h), r});
  xFinishActions(root, tables, held);
  // Finishing earlier actions may have moved the table or changed this very row, so it is selected
  // again before the state is judged.
  t.goTo(recno);

  if (t.deleted()) return TCancelOutcome::NotFound;
  if (!xIsBlank(day.fieldText(QStringLiteral("DQDK3")))) return TCancelOutcome::AlreadyCancelled;
  if (!xIsBlank(day.fieldText(QStringLiteral("DQD05")))) return TCancelOutcome::Delivered;
  const qint64 total = static_cast<qint64>(t.number("DQD10"));
  const qint64 actual = static_cast<qint64>(t.number("DQD1B"));
  const qint64 earned = static_cast<qint64>(t.number("DQD1M"));
  const qint64 used = static_cast<qint64>(t.number("DQD1N"));
  // The customer's counters, the order's mark and its history rows: one
  // action, finished by the next program when this one dies half-way.
  xJournalAction action(root, QStringLiteral("cancel"));
  action.setSubject(QStringLiteral("고객 %1, 주문 %2").arg(customerNo.trimmed(), orderNo));
  if (guestRow) {
    g->goTo(guestRow);
    g->replace("DQM02", g->number("DQM02") - 1);
    // Takes DQD10 off the sum and adds DQD1B back: with DQM03 at 100000, DQD10 at 30000 and DQD1B
    // at 5000 the result is 75000. The next line does the same for points: 1000, less 300 in
    // DQD1M, plus 200 in DQD1N, gives 900.
    g->replace("DQM03", g->number("DQM03") - static_cast<double>(total) + static_cast<double>(actual));
    g->replace("DQM20", g->number("DQM20") - static_cast<double>(earned) + static_cast<double>(used));
    action.takeChange(*g);
  }
  t.goTo(recno);
  t.replace("DQDK3", "D");
  action.takeChange(t);
  for (const uint32_t r : rows) {
    h->goTo(r);
    // A history row that is already deleted is passed over.
    if (!h->deleted()) action.takeDelete(*h);
  }
  action.run(tables);
  // The locks go after run(), so no other PC can see or change these rows while part of the action
  // is still to be written.
  rowLocks.clear();
  if (guestLock) guestLock->release();
  dayLock.release();
  t.goTo(recno);
  return TCancelOutcome::Cancelled;
}

TStampOutcome xStampDayDelivery(xDataSet& day, uint32_t recno, xDataSet& history, const QString& dateText,
                                const QString& time) {
  // Stamps the delivery time on an order and its history rows, or removes it: an empty `time`
  // means undo. With "14:30" the order must be undelivered, with an empty text it must be
  // delivered; otherwise the refusal is returned and nothing is stamped.
  xbase::Table& t = day.table();
  t.goTo(recno);
  if (t.eof() || t.recNo() != recno) return TStampOutcome::NotFound;
  xRecordLock dayLock(t, recno);  // the row as it is now
  // The order's history rows under their locks too, and what a program
  // dying on any of them left finished first.
  const QString orderNo = day.fieldText(QStringLiteral("DQD1Q")).trimmed();
  xbase::Table* h = history.active() ? &history.table() : nullptr;
  const std::vector<uint32_t> rows = h ? historyRows(history, orderNo) : std::vector<uint32_t>{};
  std::vector<std::unique_ptr<xRecordLock>> rowLocks;
  for (const uint32_t r : rows) {
    h->goTo(r);
    rowLocks.push_back(std::make_unique<xRecordLock>(*h, r));
  }
  const QString root =
      h ? xActionRootOf(*h)
        : QFileInfo(QFileInfo(QFile::decodeName(QByteArray::fromStdString(t.path()))).absolutePath()).absolutePath();
  const xActionTables tables = xActionTablesOf(root, {&t, h});
  std::vector<xActionRecord> held{{xActionTableName(root, t), recno}};
  for (const uint32_t r : rows) held.push_back({xActionTableName(root, *h), r});
  xFinishActions(root, tables, held);
  t.goTo(recno);
  if (t.deleted()) return TStampOutcome::NotFound;
  if (!xIsBlank(day.fieldText(QStringLiteral("DQDK3")))) return TStampOutcome::Cancelled;
  const bool delivered = !xIsBlank(day.fieldText(QStringLiteral("DQD05")));
  // Both tests compare the wish with the row as it is under the lock. Two clerks delivering the
  // same order therefore give one stamp, and the second is told that it was already done.
  if (!time.isEmpty() && delivered) return TStampOutcome::AlreadyDelivered;
  if (time.isEmpty() && !delivered) return TStampOutcome::NotDelivered;
  // The history rows' stamps and the row's: one action, so that a program
  // killed half-way leaves no order delivered in one place and not in the
  // other.
  xJournalAction action(root, time.isEmpty() ? QStringLiteral("undeliver") : QStringLiteral("stamp"));
  action.setSubject(QStringLiteral("주문 %1").arg(orderNo));
  for (const uint32_t r : rows) {
    h->goTo(r);
    // DQH12 is emptied in both directions, while date and time are written on delivery and blanked
    // on undo.
    h->replace("DQH12", "");
    history.setFieldText(QStringLiteral("DQH13"), time.isEmpty() ? QString() : dateText);
    history.setFieldText(QStringLiteral("DQH14"), time);
    action.takeChange(*h);
  }
  t.goTo(recno);
  day.setFieldText(QStringLiteral("DQD05"), time);
  // An undo also clears DQD07 and DQD1F, so no courier's name or mobile number stays on an order
  // that is waiting again.
  if (time.isEmpty()) {
    t.replace("DQD07", "");
    t.replace("DQD1F", "");
  }
  action.takeChange(t);
  action.run(tables);
  rowLocks.clear();
  dayLock.release();
  t.goTo(recno);
  return TStampOutcome::Done;
}

// Turns a refusal into the text for the clerk; Done has none and gives an empty string. Cancelling
// and remarking borrow the NotFound text from here.
QString xStampRefusalMessage(TStampOutcome outcome) {
  switch (outcome) {
    case TStampOutcome::Cancelled:
      return QStringLiteral("다른 컴퓨터에서 취소된 주문입니다.\r\r배달처리를 하지 않았습니다.");
    case TStampOutcome::AlreadyDelivered:
      return QStringLiteral("다른 컴퓨터에서 이미 배달처리된 주문입니다.");
    case TStampOutcome::NotDelivered:
      return QStringLiteral("다른 컴퓨터에서 이미 배달취소된 주문입니다.");
    case TStampOutcome::NotFound:
      return QStringLiteral("다른 컴퓨터에서 지워진 주문입니다.");
    case TStampOutcome::Done:
      break;
  }
  return QString();
}

void xRegisterBoardReceiptPrinter(TBoardReceiptPrinter printer) { receiptPrinter() = std::move(printer); }
bool xBoardReceiptPrinterRegistered() { return static_cast<bool>(receiptPrinter()); }
bool xRunBoardReceiptPrinter(QWidget* owner, const QDate& orderDate, const QString& orderNo, const TDQSet& settings) {
  // The return value tells whether a printer was registered, not whether the printing worked.
  if (!receiptPrinter()) return false;
  receiptPrinter()(owner, orderDate, orderNo, settings);
  return true;
}

// ---- the board ------------------------------------------------------------------------

BoardModel::BoardModel() : m_grid(std::make_unique<xTableModel>()) {}

// Closing here takes the table away from the grid before the members are destroyed.
BoardModel::~BoardModel() { close(); }

QList<xGridColumn> BoardModel::gridColumns() {
  auto text = [](const char* field, const char* title) {
    xGridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    return c;
  };
  xGridColumn seq = xGuestColumn("DQD00", QStringLiteral("SEQ"), true);
  // SEQ is shown from the record's stored characters, trimmed, and not from the number. Having a
  // calculation also exempts the column from the delegate's centring rule.
  seq.calc = [](const xbase::RecordView& r) { return rawText(r, "DQD00").trimmed(); };
  return {seq,
          text("DQD1G", "고객성명"),
          text("DQD02", "배달장소1"),
          text("DQD06", "배달장소2"),
          text("DQD03", "주문내역"),
          xGuestColumn("DQD10", QStringLiteral(" 합계금액"), true),
          text("DQD04", "주문"),
          text("DQD05", "배달"),
          text("DQD07", "배달자명"),
          text("DQD1C", "비고"),
          text("DQD1T", "예약"),
          text("DQD1E", "특 기 사 항"),
          text("DQD1F", "배달자휴대폰"),
          text("DQD1H", "택배송장번호"),
          text("DQD1I", "고객주소1"),
          text("DQD1J", "고객주소2"),
          text("DQD1K", "전화번호"),
          text("DQD1L", "휴 대 폰"),
          text("DQDK1", "결제"),
          text("DQD1Q", "접수번호"),
          text("DQD1R", "CID일련번호"),
          text("DQD1S", "회선구분"),
          xGuestColumn("DQD1M", QStringLiteral("적립포인트"), true),
          xGuestColumn("DQD1N", QStringLiteral("공제포인트"), true),
          text("DQD01", "고객코드")};
}

void BoardModel::open() {
  m_dataRoot = xServerPath();
  m_syncMode = xIniRead(xLogFile(QStringLiteral("KVVELOTA.INI")), QStringLiteral("SET"), QStringLiteral("ST"),
                        QStringLiteral("N"));
  m_waiting = false;
  m_paused = false;
  // The tables are closed first, so that a second showing of the window starts from fresh ones.
  m_guests.close();
  m_history.close();
  try {
    OpenDQMTable(m_dataRoot, m_guests, true);
    // panel() and xCancelDayOrder look customers up by number with seek(), which searches the
    // selected order, so this one has to stay selected.
    m_guests.setOrderByName(QStringLiteral("KVM05"));
    OpenDQHTable(m_dataRoot, m_history, true);
    m_history.setOrderByName(QStringLiteral("DQH1Q"));
  } catch (const std::exception& e) {
    // A failure here is reported but does not stop the board: the day is opened all the same, and
    // code using customers or history asks active() first.
    xEngineErrorMessage(e);
  }
  openDay(xToday());
  loadSettings();
}

void BoardModel::close() {
  // The grid points into m_day, so it must let go before the table is closed. openDay keeps the
  // same order.
  m_grid->setTable(nullptr);
  m_day.close();
  m_guests.close();
  m_history.close();
}

bool BoardModel::openDay(const QDate& date) {
  Hold hold(*this);
  // Date and clock text change before the table is opened. If opening fails, the board shows the
  // new date with an empty grid, and the methods that need a day find it inactive.
  m_date = date;
  m_clockPrefix = xBoardClockPrefix(date);
  m_grid->setTable(nullptr);
  m_day.close();
  QDir().mkpath(xJoinPath(m_dataRoot, QStringLiteral("DATA")));
  try {
    OpenDayTable(m_dataRoot, m_day, true, xDayTableName(date.year(), date.month(), date.day()));
    m_day.setOrderByName(QStringLiteral("DQD1Q"));
    // The filter is set before the grid receives the table, so cancelled orders are not shown even
    // for a moment.
    applyViewFilter();
  } catch (const std::exception& e) {
    m_day.close();
    xEngineErrorMessage(e);
    return false;
  }
  // The count covers all records, also cancelled and filtered ones, because tick() uses it to
  // notice added records and not to count visible rows.
  m_remembered = m_day.table().recCount();
  m_grid->setTable(&m_day.table(), gridColumns());
  goLast();
  return true;
}

void BoardModel::today() { openDay(xToday()); }

// Besides answering, this puts the cursor on a row when it can: at eof it tries the last visible
// row first. Callers rely on that and read fields of the current row right after a false answer.
bool BoardModel::empty() {
  if (!m_day.active()) return true;
  xbase::Table& t = m_day.table();
  if (!t.eof()) return false;
  t.goBottom();
  sync();
  return t.eof();
}

QString BoardModel::clockText() const { return m_clockPrefix + xNow().toString(QStringLiteral("HH:mm:ss")); }

void BoardModel::goLast() {
  if (!m_day.active()) return;
  m_day.table().goBottom();
  sync();
}

void BoardModel::sync() {
  if (m_grid->table()) m_grid->syncCurrent();
}

bool BoardModel::tick() {
  // Dialogs run their own event loop, in which the timer goes on firing. The test of m_holds keeps
  // such a tick from moving the row the clerk is being asked about.
  if (m_paused || m_holds > 0 || !m_day.active()) return false;
  xbase::Table& t = m_day.table();
  const uint32_t count = t.recCount();
  // A changed count means that orders were added, and the board jumps to the last one: remembered
  // 12, found 13. With an equal count the rows are just read again and the cursor stays on its
  // record, so edits from other PCs appear without disturbing the clerk.
  if (count != m_remembered) {
    m_remembered = count;
    m_grid->refresh();
    goLast();
  } else {
    const uint32_t recno = t.recNo();
    t.refresh();
    m_grid->refresh();
    if (recno != t.recNo() && recno <= count) t.goTo(recno);
    sync();
  }
  return true;
}

void BoardModel::applyViewFilter() {
  if (!m_day.active()) return;
  xbase::setQuery(m_day.table(), (m_waiting ? xBoardWaitingFilter() : xBoardAllFilter()).toStdString());
}

void BoardModel::toggleView() {
  Hold hold(*this);
  m_waiting = !m_waiting;
  if (!m_day.active()) return;
  xbase::Table& t = m_day.table();
  // Kept for the way back to all orders. If the waiting view was empty, the number lies behind the
  // last record, goTo ends at eof, and the last row is taken instead.
  const uint32_t recno = t.recNo();
  m_remembered = t.recCount();
  applyViewFilter();
  m_grid->setTable(&t, gridColumns());
  if (m_waiting) {
    goLast();
  } else {
    t.goTo(recno);
    if (t.eof()) t.goBottom();
    sync();
  }
}

// Collects what the upper panel shows for the current row. The order's own fields are filled
// first, so an order without a customer record still shows its contents, with CustomerFound left
// false. The lookup moves m_guests to the customer found.
TBoardPanel BoardModel::panel() {
  TBoardPanel p;
  if (!m_day.active() || m_day.table().eof()) return p;
  const auto [l1, l2] = xOrderContentLines(m_day);
  p.Line1 = l1;
  p.Line2 = l2;
  p.Place1 = m_day.fieldText(QStringLiteral("DQD02"));
  p.Place2 = m_day.fieldText(QStringLiteral("DQD06"));
  p.Receiver = m_day.fieldText(QStringLiteral("DQD1D"));
  p.Notes = m_day.fieldText(QStringLiteral("DQD1E"));
  const QString no = m_day.fieldText(QStringLiteral("DQD01")).trimmed();
  if (!m_guests.active() || no.isEmpty()) return p;
  // The key is padded on the left to 10 to match the form in which the index holds the numbers.
  if (!m_guests.seek(xPadLeft(no, 10)) || m_guests.table().deleted()) return p;
  xbase::Table& g = m_guests.table();
  p.CustomerFound = true;
  p.Name = m_guests.fieldText(QStringLiteral("KVM01"));
  p.CustomerNo = m_guests.fieldText(QStringLiteral("KVM05"));
  p.Mobile = m_guests.fieldText(QStringLiteral("KVM12"));
  p.Address1 = m_guests.fieldText(QStringLiteral("KVM32"));
  p.Address2 = m_guests.fieldText(QStringLiteral("KVM33"));
  p.Tel = m_guests.fieldText(QStringLiteral("KVM34"));
  p.Info = m_guests.fieldText(QStringLiteral("DQM11"));
  p.Receivable = static_cast<qint64>(g.number("DQM18"));
  p.Count = static_cast<qint64>(g.number("DQM02"));
  p.Total = static_cast<qint64>(g.number("DQM03"));
  p.Points = static_cast<qint64>(g.number("DQM20"));
  return p;
}

QString BoardModel::positionText() {
  if (!m_day.active()) return QStringLiteral("0 / 0");
  xbase::Table& t = m_day.table();
  // Shows the record number and the count of all records, so the waiting view can show "7 / 12"
  // while listing fewer rows. At eof the first number is 0.
  return QString::number(t.eof() ? 0 : t.recNo()) + QStringLiteral(" / ") + QString::number(t.recCount());
}

// ---- order windows ------------------------------------------------------------------------

QList<QWidget*> BoardModel::orderWindows(const QString& name) const {
  QList<QWidget*> out;
  // Several windows can share one name, since all new orders use "DayFormNew"; entries with equal
  // keys follow one another. A window destroyed meanwhile leaves an empty pointer, which is
  // skipped.
  for (auto it = m_windows.constFind(name); it != m_windows.constEnd() && it.key() == name; ++it)
    if (it.value()) out << it.value().data();
  return out;
}

QWidget* BoardModel::openOrderWindow(QWidget* owner, TOrderWindowArgs args) {
  if (!xOrderWindowRegistered()) return nullptr;
  // Closed windows leave the registry.
  for (auto it = m_windows.begin(); it != m_windows.end();) it = it.value() ? std::next(it) : m_windows.erase(it);
  // The order belongs to the day on the board, with the present time of day: with the board on the
  // 3rd, an order taken on the 5th at 14:20 is dated the 3rd, 14:20.
  args.OrderDate = QDateTime(m_date, xNow().time());
  QWidget* w = xCreateOrderWindow(owner, args);
  if (!w) return nullptr;
  w->setObjectName(args.WindowName);
  m_windows.insert(args.WindowName, w);
  w->show();
  return w;
}

QWidget* BoardModel::newOrder(QWidget* owner, const QString& result, const QString& typed, const QString& customerNo) {
  // Translates the scan dialog's answer: "FOUND" carries an existing customer number, "NEW" starts
  // customer "0" with the typed text filled in. Anything else, such as a cancelled dialog, opens
  // no window.
  Hold hold(*this);
  TOrderWindowArgs args;
  args.WindowName = QStringLiteral("DayFormNew");
  args.NewOrder = true;
  if (result == QLatin1String("FOUND")) {
    args.NewCustomer = false;
    args.CustomerNo = customerNo;
  } else if (result == QLatin1String("NEW")) {
    args.NewCustomer = true;
    args.CustomerNo = QStringLiteral("0");
    args.PrefillText = typed;
  } else {
    return nullptr;
  }
  return openOrderWindow(owner, args);
}

QWidget* BoardModel::changeOrder(QWidget* owner) {
  Hold hold(*this);
  if (empty()) {
    xMessage(QStringLiteral("변경할 자료가 없습니다.\r확인 후 다시 작업바랍니다."));
    return nullptr;
  }
  const QString orderNo = m_day.fieldText(QStringLiteral("DQD1Q")).trimmed();
  // The window name comes from the order number without dashes, so "12-034" gives "DayForm12034".
  // It serves as the key by which a window already open for this order is found and raised,
  // instead of opening a second one.
  const QString name = QStringLiteral("DayForm") + xReplaceAll(orderNo, QStringLiteral("-"), QString());
  const QList<QWidget*> open = orderWindows(name);
  if (!open.isEmpty()) {
    open.first()->show();
    open.first()->raise();
    open.first()->activateWindow();
    return open.first();
  }
  TOrderWindowArgs args;
  args.WindowName = name;
  args.NewOrder = false;
  args.NewCustomer = false;
  args.CustomerNo = m_day.fieldText(QStringLiteral("DQD01"));
  args.OrderNo = orderNo;
  return openOrderWindow(owner, args);
}

// Reads the rows again and sets the grid to the table's record. Callers place the cursor first, as
// this does not choose a row.
void BoardModel::afterWrite() {
  if (!m_day.active()) return;
  m_grid->refresh();
  sync();
}

bool BoardModel::cancelOrder() {
  Hold hold(*this);
  if (empty()) {
    xMessage(QStringLiteral("취소할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."));
    return false;
  }
  const QString delivered =
      QStringLiteral("이미 배달처리된 내용은 주문취소가 안됩니다.\r\r배달취소후 주문취소작업은 가능합니다.");
  // Tested here to spare the clerk a pointless question, and again under the lock in
  // xCancelDayOrder, since another PC can deliver the order while the question is on screen.
  if (!xIsBlank(m_day.fieldText(QStringLiteral("DQD05")))) {
    xMessage(delivered);
    return false;
  }
  if (!xMessageYN(QStringLiteral("확실히 주문을 취소하겠습니까 ?\r\r주문을 취소하면 이용횟수 누적금액등도\r"
                                 "자동으로 빠지게 됩니다.")))
    return false;
  xbase::Table& t = m_day.table();
  const uint32_t recno = t.recNo();
  const QString customerNo = m_day.fieldText(QStringLiteral("DQD01"));
  TCancelOutcome outcome = TCancelOutcome::NotFound;
  try {
    outcome = xCancelDayOrder(m_day, recno, m_guests, m_history);
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
    t.goTo(recno);
    afterWrite();
    return false;
  }
  if (outcome == TCancelOutcome::Delivered) xMessage(delivered);
  if (outcome == TCancelOutcome::AlreadyCancelled) xMessage(QStringLiteral("다른 컴퓨터에서 이미 취소된 주문입니다."));
  if (outcome == TCancelOutcome::NotFound) xMessage(xStampRefusalMessage(TStampOutcome::NotFound));
  // The row is hidden now: one row on, or the last row at the end.
  t.goTo(recno);
  // goTo reaches a row even when the filter hides it, so the visibility is tested separately. A
  // refused cancel may leave the row visible, and then the cursor stays on it.
  if (!t.eof() && !t.isVisible(t.current())) t.skip();
  if (t.eof()) t.goBottom();
  if (outcome != TCancelOutcome::Cancelled) {
    afterWrite();
    return false;
  }
  if (m_set.SEQNO) {
    // Renumbering returns to this record too, but the position is checked again in case the table
    // has come to its end.
    const uint32_t at = t.recNo();
    xRenumberDaySeq(m_day);
    t.goTo(at);
    if (t.eof()) t.goBottom();
  }
  afterWrite();
  if (m_syncMode != QLatin1String("N")) SyncGuestToApp(m_syncMode, QStringLiteral("R"), customerNo, false);
  return true;
}

bool BoardModel::deliver(QWidget* owner) {
  Hold hold(*this);
  if (empty()) {
    xMessage(QStringLiteral("배달처리할 자료가 없습니다.\r확인 후 다시 작업바랍니다."));
    return false;
  }
  xbase::Table& t = m_day.table();
  const uint32_t recno = t.recNo();
  // The current state decides what the key does: a blank time delivers, through the dialog if
  // BAEDAL is set or at once if not, and a filled one asks whether to undo the delivery.
  const bool undelivered = xIsBlank(m_day.fieldText(QStringLiteral("DQD05")));
  const QString customerNo = m_day.fieldText(QStringLiteral("DQD01"));
  if (undelivered && m_set.BAEDAL) {
    // The delivery dialog comes with the delivery subsystem.
    if (!xRunAction(QStringLiteral("TFormDQDayBD"), owner)) {
      xMessage(
          QStringLiteral("배달처리 화면이 설치되어 있지 않습니다.\r\r"
                         "환경설정에서 배달처리 방식을 바꾸시면 바로 배달시간이 기록됩니다."));
      return false;
    }
  } else if (undelivered) {
    try {
      const TStampOutcome o = xStampDayDelivery(m_day, recno, m_history, xDateToStr(m_date), xNowHHMM());
      if (o != TStampOutcome::Done) xMessage(xStampRefusalMessage(o));
    } catch (const std::exception& e) {
      xEngineErrorMessage(e);
    }
  } else {
    if (!xMessageYN(QStringLiteral("배달처리를 취소하겠습니까 ?\r\r배달처리시 미수금이 있었다면 미수금관리에서\r"
                                   "별도로 작업을 하셔야 합니다.")))
      return false;
    try {
      // The empty time asks xStampDayDelivery to undo.
      const TStampOutcome o = xStampDayDelivery(m_day, recno, m_history, xDateToStr(m_date), QString());
      if (o != TStampOutcome::Done) xMessage(xStampRefusalMessage(o));
    } catch (const std::exception& e) {
      xEngineErrorMessage(e);
    }
  }
  if (m_syncMode != QLatin1String("N")) SyncGuestToApp(m_syncMode, QStringLiteral("R"), customerNo, false);
  t.goTo(recno);
  // In the waiting view an order just delivered is no longer listed, so the cursor goes to the
  // last waiting one.
  if (m_waiting) t.goBottom();
  afterWrite();
  return true;
}

bool BoardModel::toggleRemark() {
  Hold hold(*this);
  if (!canRemark()) return false;
  if (empty()) {
    xMessage(QStringLiteral("비고처리할 자료가 없습니다.\r확인 후 다시 작업바랍니다."));
    return false;
  }
  // The remark goes by the row as the board shows it: a row another PC
  // deleted meanwhile is not written, and one it remarked (or cleared)
  // meanwhile ends as this clerk asked instead of being flipped back.
  xbase::Table& t = m_day.table();
  const uint32_t recno = t.recNo();
  // The wish is fixed from the row as displayed, before the lock refreshes it, so both the text
  // and the clearing are written as asked.
  const bool mark = xIsBlank(m_day.fieldText(QStringLiteral("DQD1C")));
  bool written = false;
  try {
    xRecordLock lock(t, recno);
    if (t.deleted()) {
      // The lock is given up before the message box, which may stay open for long and would keep
      // other PCs from the row.
      lock.release();
      xMessage(xStampRefusalMessage(TStampOutcome::NotFound));
    } else {
      m_day.setFieldText(QStringLiteral("DQD1C"), mark ? m_set.BIGTEXT : QString());
      t.commit();
      written = true;
    }
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  }
  t.goTo(recno);
  afterWrite();
  return written;
}

bool BoardModel::courierSms(QWidget* owner) {
  if (empty()) {
    xMessage(QStringLiteral("배달처리된 자료가 없습니다.\r확인 후 다시 작업바랍니다."));
    return false;
  }
  const QString person = m_day.fieldText(QStringLiteral("DQD07"));
  const QString mobile = m_day.fieldText(QStringLiteral("DQD1F"));
  // One of the two is enough to go on; the message is refused when both name and mobile number are
  // blank.
  if (xIsBlank(person) && xIsBlank(mobile)) {
    xMessage(QStringLiteral("배달자명과 배달자 휴대폰번호가 없으므로\r문자메세지 호출이 불가능합니다."));
    return false;
  }
  const TBoardPanel p = panel();
  TxSMS sms;
  sms.Mode = QStringLiteral("P");
  sms.Name = person;
  sms.Phone = mobile;
  sms.Sender = p.Tel;
  sms.Message =
      xCourierMessage(p.Name, p.Tel, p.Place1, p.Line1, p.Line2, static_cast<qint64>(m_day.table().number("DQD10")));
  return sms.Send(owner);
}

bool BoardModel::customerSms(QWidget* owner) {
  // panel() must run before the table is handed over: its lookup leaves m_guests on the current
  // order's customer.
  const TBoardPanel p = panel();
  TxSMS sms;
  sms.Table = &m_guests;
  sms.Mode = QStringLiteral("P");
  sms.Name = p.Name;
  sms.Phone = p.Mobile;
  return sms.Send(owner);
}

// F10 prints a receipt only if BILON is on and B2FORM is 36 or 56; otherwise it goes to the
// waybill. canF10 asks this same method, so the button is enabled by the path the key will take.
bool BoardModel::f10PrintsReceipt() const {
  const int form = xStrToInt(m_set.B2FORM);
  return m_set.BILON && (form == 36 || form == 56);
}

bool BoardModel::f10(QWidget* owner) {
  if (f10PrintsReceipt()) return printReceipt(owner);
  Hold hold(*this);
  if (!m_day.active()) return false;
  TxDBSong song;
  song.Table = &m_day;
  song.Flag = 0;
  song.Selected = false;
  song.FillRecord = [](xDataSet& day) { return FillSongRecord(day); };
  song.StoreWaybill = [](xDataSet& day, const QString& no, const QString& date) {
    return StoreWaybillNo(day, no, date);
  };
  const bool ran = song.Execute(owner);
  // Run whatever Execute returned, because its callback may already have stored waybill numbers in
  // the day table.
  afterWrite();
  return ran;
}

bool BoardModel::printReceipt(QWidget* owner) {
  Hold hold(*this);
  // Gives up silently; empty() also makes sure that there is a current row to take the order
  // number from.
  if (!receiptPrinter() || empty()) return false;
  receiptPrinter()(owner, m_date, m_day.fieldText(QStringLiteral("DQD1Q")).trimmed(), m_set);
  return true;
}

// Adds up DQD10 over all live orders. The filter is switched to all of them for the walk, so the
// total is the same in the waiting view: with 2 of 5 orders waiting, all 5 are counted. Afterwards
// the view's own filter and a fitting row are restored.
qint64 BoardModel::dayTotal() {
  Hold hold(*this);
  if (!m_day.active()) return 0;
  xbase::Table& t = m_day.table();
  const uint32_t recno = t.recNo();
  xbase::setQuery(t, xBoardAllFilter().toStdString());
  qint64 sum = 0;
  for (t.goTop(); !t.eof(); t.skip()) sum += static_cast<qint64>(t.number("DQD10"));
  applyViewFilter();
  if (m_waiting) {
    t.goBottom();
  } else {
    t.goTo(recno);
    if (t.eof()) t.goBottom();
  }
  sync();
  return sum;
}

QString BoardModel::dayTotalText() {
  return QStringLiteral("판매총액 ") + xFormatIntMask(dayTotal(), QStringLiteral("99,999,999"));
}

// Needs the setting as well as the right to change orders. toggleRemark tests it again, so calling
// it directly cannot get round a disabled button.
bool BoardModel::canRemark() const { return m_set.BIGOK && xCanRep(); }
bool BoardModel::canCourierSms() const { return xSMSSenderRegistered(); }
bool BoardModel::canCustomerSms() const { return xSMSSenderRegistered(); }
bool BoardModel::canReceipt() const { return xBoardReceiptPrinterRegistered(); }
bool BoardModel::canF10() const { return f10PrintsReceipt() ? canReceipt() : xDBSongRegistered(); }

QString BoardModel::f10Caption() const {
  // The window's LoadSettings builds this caption and the next one by itself, so a new wording has
  // to be entered in both places.
  return m_set.BILON ? QStringLiteral("영수증출력[F10]") : QStringLiteral("택배운송장[F10]");
}

QString BoardModel::infoCaption() const { return m_set.CHKM11 ? m_set.FLDM11 : QStringLiteral("고객정보"); }

void BoardModel::loadSettings() { m_set = LoadDQSet(); }
