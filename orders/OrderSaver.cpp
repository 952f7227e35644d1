#include "OrderSaver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/xbase/ActionJournals.h"
#include "platform/xbase/Record.h"
#include "entry/OrderDraft.h"
#include "orderlib/xGuestRecord.h"
#include "sync/uSyncGuest.h"
#include "tables/uKVEvent.h"
#include "tables/xActionJournal.h"
#include "tables/xActionRepairs.h"
#include "tables/uLibDQ.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "entry/uDQPrice.h"

namespace {

// A date, time, postcode or mobile mask with no digit typed is stored blank.
QString stored(const OrderDraft& d, const char* field) {
  const QString f = QString::fromLatin1(field);
  const QString v = d.field(f);
  static const QStringList masked{"DQM01", "DQM04", "DQM05", "DQM15", "DQM17", "KVM31", "KVM12", "DQD1T"};
  if (masked.contains(f) && std::none_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
    return QString();
  return xTrim(v);
}

// The draft's fields as they are stored.
xGuestFields storedFields(const OrderDraft& d) {
  return [&d](const QString& f) { return stored(d, f.toLatin1().constData()); };
}

// A new record's blank in the save's tables. It names no record a journal
// could name, and the journals dead programs left were finished under the
// save's locks (lock()): the append does not read the action folder again.
void newBlankRecord(xbase::Table& t) {
  xbase::JournalQuiet quiet;
  t.appendBlank();
}

qint64 whole(const OrderDraft& d, const char* field) { return xStrToInt(d.field(QString::fromLatin1(field))); }

}  // namespace

OrderSaver::OrderSaver(OrderDraft& draft) : m_d(draft) {}

QString OrderSaver::CustomerGoneMessage() {
  return QStringLiteral(
      "해당 고객번호의 고객자료가 존재하지않습니다.\r\r자료상의 결함이 생겼으므로 확인후 다시 작업바랍니다.\r");
}
QString OrderSaver::NumbersExhaustedMessage() {
  return QStringLiteral("고객번호가 이미 존재하여\r\r다음번호를 부여하려고 하였으나 문제가 발생하였습니다.");
}
QString OrderSaver::OrderCancelledMessage() {
  return QStringLiteral("다른 컴퓨터에서 이미 취소되었거나 지워진 주문입니다.\r\r주문을 저장하지 않았습니다.");
}
QString OrderSaver::OrderChangedMessage() {
  return QStringLiteral(
      "다른 컴퓨터에서 주문내용이 바뀌었습니다.\r\r주문을 저장하지 않았습니다. 확인 후 다시 작업바랍니다.");
}
QString OrderSaver::NumberRefusedMessage() {
  return QStringLiteral("고객번호에는 \"/\", \"\\\", \"..\" 를 쓸 수 없습니다.\r확인후 다시 입력바랍니다.");
}

QString OrderSaver::NextOrderNumber(xDataSet& day, const QDate& date) {
  QString last = xHighestKeyText(day, QStringLiteral("DQD1Q"), QStringLiteral("DQD1Q"));
  if (xIsBlank(last)) last = date.toString(QStringLiteral("yyMMdd")) + QStringLiteral("-0000");
  return last.left(6) + QLatin1Char('-') + xIntPadLeft(xStrToInt(last.mid(7, 4)) + 1, 4, QLatin1Char('0'));
}

int OrderSaver::NextSeq(xDataSet& day) {
  xbase::Table& t = day.table();
  int seq = 0;
  int f00 = -1, fk3 = -1;
  // The highest among the live orders: a re-accepted order may carry a
  // higher SEQ than the orders after it in the file.
  t.scanRecords(1, t.recCount(), [&](const xbase::RecordView& r) {
    if (f00 < 0) {
      f00 = r.find("DQD00");
      fk3 = r.find("DQDK3");
    }
    if (r.deleted() || r.raw(static_cast<size_t>(fk3)).find_first_not_of(' ') != std::string_view::npos) return true;
    seq = std::max(seq, std::atoi(std::string(r.raw(static_cast<size_t>(f00))).c_str()));
    return true;
  });
  return std::min(seq + 1, xDaySeqCeiling(t));
}

// ---- the save ------------------------------------------------------------------------------------

// What one save holds from its locks to its commit: the records and append
// locks it took, the rows they are on, and what it read under them.
struct OrderSaver::Held {
  QString root, date, oldTime, time;
  std::unique_ptr<xRecordLock> dayLock, guestLock, billLock, repeatLock;
  std::unique_ptr<xAppendLock> guestAppend, dayAppend, historyAppend, repeatAppend;
  std::vector<std::unique_ptr<xRecordLock>> rowLocks;
  uint32_t dayRow = 0, guestRow = 0, billRow = 0;
  std::vector<xActionRecord> records;  // the records locked, for finishing dead actions on them
  Contribution before, after;
  // An append left in a buffer by an error never reaches a file.
  std::vector<xbase::Table*> pending;
  ~Held() {
    for (xbase::Table* t : pending)
      if (t->isOpen() && t->appendPending()) t->dropPendingAppend();
  }
  // Lets the locks go, in the reverse of the order they were taken.
  void release() {
    repeatLock.reset();
    repeatAppend.reset();
    billLock.reset();
    historyAppend.reset();
    rowLocks.clear();
    dayAppend.reset();
    guestAppend.reset();
    guestLock.reset();
    dayLock.reset();
  }
};

OrderSaver::Result OrderSaver::Save() {
  m_d.ComputeAmounts();
  m_message.clear();
  m_stopped = nullptr;
  if (auto refused = check()) return *refused;
  // The change log of a new customer's row, opened once for the window.
  if (m_d.NewCustomer && !m_d.Events.active()) OpenKVEVENT(m_d.DataRoot, m_d.Events, true);
  Held h;
  h.root = xActionRootOf(m_d.Guests.table());
  h.date = m_d.OrderDate.toString(QStringLiteral("yyyy.MM.dd"));
  finishEarlier(h);
  {
    // lock() finishes dead programs' actions itself once it holds its
    // locks: taking each does not read the action folder again.
    xbase::JournalQuiet finishedByLock;
    if (auto refused = lock(h)) return *refused;
  }
  if (auto refused = readUnderLocks(h)) return *refused;
  xJournalAction action(h.root, QStringLiteral("order"));
  action.setSubject(m_d.NewOrder
                        ? QStringLiteral("고객 %1, 새 주문").arg(m_d.CustomerNo.trimmed())
                        : QStringLiteral("고객 %1, 주문 %2").arg(m_d.CustomerNo.trimmed(), m_d.OrderNo.trimmed()));
  Planned plan;
  if (auto refused = planWrites(h, action, plan)) return *refused;
  commit(h, action, plan);
  afterCommit();
  return Result::Saved;
}

// The tables an action of this save writes.
xActionTables OrderSaver::tablesOf(Held& h) {
  OrderDraft& d = m_d;
  return xActionTablesOf(
      h.root, {&d.Guests.table(), &d.Day.table(), &d.Sales.table(), d.Bills.active() ? &d.Bills.table() : nullptr,
               d.Events.active() ? &d.Events.table() : nullptr, d.Repeats.active() ? &d.Repeats.table() : nullptr});
}

// Bad input is refused before anything is locked or written.
std::optional<OrderSaver::Result> OrderSaver::check() {
  OrderDraft& d = m_d;
  QStringList texts = d.Fields.values();
  texts << d.Memo;
  for (int i = 1; i <= kMenuLines; ++i) texts << d.Lines.Names[i] << d.Lines.Codes[i];
  for (const QString& t : texts) {
    bool ok = false;
    xToCP949(t, &ok);
    if (!ok) return refuse(QStringLiteral("저장할 수 없는 글자가 있습니다.\r확인후 다시 입력바랍니다."));
  }
  if (d.NewCustomer) {
    m_typedNumber = xTrim(d.field(QStringLiteral("KVM05")));
    // The number names the customer's memo and picture files.
    if (!xIsSafeFileKey(m_typedNumber)) return refuse(NumberRefusedMessage());
  }
  // The "실적" sum of the lines that are stored.
  m_record = 0;
  for (int i = 1; i <= kMenuLines; ++i)
    if (!xIsBlank(d.Lines.Names[i]) && d.Lines.Quantities[i] >= 1 && d.Lines.Kinds[i] == TDQPriceRule::kRecord)
      m_record += qint64(d.Lines.Quantities[i]) * d.Lines.Prices[i];
  return std::nullopt;
}

OrderSaver::Result OrderSaver::refuse(const QString& text) {
  m_message = text;
  return Result::Refused;
}

OrderSaver::Result OrderSaver::elsewhere(xLoadedRecord& loaded) {
  m_stopped = &loaded;
  return Result::Elsewhere;
}

// What a dead program left half-done is finished before anything is
// looked up, this saver's own run that failed after its journal among it:
// that order and customer now stand whole, and this save changes them.
void OrderSaver::finishEarlier(Held& h) {
  xFinishActions(h.root, tablesOf(h));
  if (m_journaled) {
    m_journaled = false;
    took(m_planned);
    forgetLoaded();
  }
}

// The locks, until the last write, in the order every action takes them
// (append locks, the order, a receivable, the customer, history rows): a
// new customer's DQM append lock (from taking the number to the new row),
// a new order's day-table append lock (from taking the order number and
// SEQ to the new row), a change's order, its receivable and the
// customer's row. An action of a program dying on them is finished before
// they are read.
std::optional<OrderSaver::Result> OrderSaver::lock(Held& h) {
  OrderDraft& d = m_d;
  xbase::Table& guests = d.Guests.table();
  xbase::Table& day = d.Day.table();
  if (!d.NewCustomer) {
    d.CustomerNo = xPadLeft(xTrim(d.CustomerNo), 10);
    d.Guests.setOrderByName(QStringLiteral("KVM05"));
    if (!d.Guests.seek(d.CustomerNo) || guests.eof()) return refuse(CustomerGoneMessage());
  }
  if (d.NewCustomer) h.guestAppend = std::make_unique<xAppendLock>(guests);
  if (d.NewOrder) {
    h.dayAppend = std::make_unique<xAppendLock>(day);
  } else {
    d.Day.setOrderByName(QStringLiteral("DQD1Q"));
    if (!d.Day.seek(d.OrderNo)) return refuse(OrderCancelledMessage());
    h.dayRow = day.recNo();
    h.dayLock = std::make_unique<xRecordLock>(day, h.dayRow);
    h.records.push_back({xActionTableName(h.root, day), h.dayRow});
    // The order's time as an action a dying program left on it wrote it.
    xFinishActions(h.root, tablesOf(h), h.records);
    day.goTo(h.dayRow);
    xDataSet& s = d.Bills;
    if (s.active()) {
      s.setOrderByName(QStringLiteral("DQS01"));
      if (s.seek(d.CustomerNo + h.date + xPadRight(d.Day.fieldText(QStringLiteral("DQD04")), 5)) && !s.table().eof()) {
        h.billRow = s.table().recNo();
        h.billLock = std::make_unique<xRecordLock>(s.table(), h.billRow);
        h.records.push_back({xActionTableName(h.root, s.table()), h.billRow});
      }
    }
  }
  if (!d.NewCustomer) {
    h.guestRow = guests.recNo();
    h.guestLock = std::make_unique<xRecordLock>(guests, h.guestRow);
    h.records.push_back({xActionTableName(h.root, guests), h.guestRow});
  }
  xFinishActions(h.root, tablesOf(h), h.records);
  return std::nullopt;
}

// The order and the customer as they are now, read under their locks: a
// change of an order another PC cancelled or changed, or of a customer it
// deleted or changed, stops here with nothing written.
std::optional<OrderSaver::Result> OrderSaver::readUnderLocks(Held& h) {
  OrderDraft& d = m_d;
  xbase::Table& guests = d.Guests.table();
  xbase::Table& day = d.Day.table();
  if (!d.NewOrder) {
    day.goTo(h.dayRow);
    if (day.deleted() || !xIsBlank(d.Day.fieldText(QStringLiteral("DQDK3"))) ||
        xTrim(d.Day.fieldText(QStringLiteral("DQD1Q"))) != xTrim(d.OrderNo)) {
      return refuse(OrderCancelledMessage());
    }
    // The order as the window loaded it (the check re-reads it under the
    // lock already held, and lets that lock go when it stops the save); a
    // repeated save, the sale this saver last wrote: another PC's change
    // meanwhile is not written over unasked.
    if (d.LoadedOrder.loaded()) {
      if (d.LoadedOrder.check(d.Day) != xLoadedRecord::State::Same) return elsewhere(d.LoadedOrder);
      day.goTo(h.dayRow);
    } else {
      const qint64 expected = m_writtenSale >= 0 ? m_writtenSale : d.LoadedSale;
      if (expected >= 0 && static_cast<qint64>(std::llround(day.number("DQD10"))) != expected) {
        return refuse(OrderChangedMessage());
      }
    }
    h.before.visits = 1;
    h.before.total = static_cast<qint64>(day.number("DQD10")) - static_cast<qint64>(day.number("DQD1B"));
    h.before.points = static_cast<qint64>(day.number("DQD1M")) - static_cast<qint64>(day.number("DQD1N"));
    h.oldTime = d.Day.fieldText(QStringLiteral("DQD04"));
  }
  if (h.guestRow) {
    guests.goTo(h.guestRow);
    // Deleted by another PC since the look-up: still nothing written.
    if (guests.deleted()) return refuse(CustomerGoneMessage());
    // The customer as the window loaded it: what another PC's customer
    // screen changed in the block this save writes is asked about.
    if (d.LoadedCustomer.loaded() && d.LoadedCustomer.recNo() == h.guestRow) {
      if (d.LoadedCustomer.check(d.Guests) != xLoadedRecord::State::Same) return elsewhere(d.LoadedCustomer);
      guests.goTo(h.guestRow);
    }
  }
  h.after.visits = 1;
  h.after.total = whole(d, "DQD10") - m_record;
  h.after.points = whole(d, "DQD1M") - whole(d, "DQD1N");
  h.time = !d.NewOrder && !d.Set.BDTIME ? h.oldTime : xNowHHMM();
  return std::nullopt;
}

// Every write worked out first: the customer, the day record, its history
// rows, the receivable's time, a new customer's change-log row. They go
// through one action, which the next program finishes when this one dies
// half-way.
std::optional<OrderSaver::Result> OrderSaver::planWrites(Held& h, xJournalAction& action, Planned& plan) {
  OrderDraft& d = m_d;
  xbase::Table& day = d.Day.table();
  h.pending = {&d.Guests.table(), &day, &d.Sales.table()};
  plan.newCustomer = d.NewCustomer;
  plan.newOrder = d.NewOrder;
  // What a repair needs should the journal be found damaged after some of
  // the writes (tables/xActionRepairs.h); a change of an order has none.
  size_t since = action.writes().size();
  if (d.NewCustomer) {
    if (!takeCustomer(*h.guestAppend, h.after, action, plan)) return refuse(NumbersExhaustedMessage());
    action.noteLast(QStringLiteral("newguest"), since);
  } else {
    plan.customerNo = d.CustomerNo;
    writeCustomer(h.before, h.after, action);
    action.noteLast(QStringLiteral("guest"), since);
    xNoteIdentity(action.note(), QStringLiteral("guest"), d.Guests.table(), "KVM05");
  }
  const QString n = plan.customerNo;
  d.CustomerNo = n;
  action.note()[QStringLiteral("customer")] = xTrim(n).toUtf8();

  if (!d.NewOrder) {
    plan.orderNo = d.OrderNo;
    day.goTo(h.dayRow);
    writeDayRecord(false, h.time, n, d.OrderNo, 0);
    action.takeChange(day);
  } else {
    plan.orderNo = NextOrderNumber(d.Day, d.OrderDate.date());
    plan.seq = NextSeq(d.Day);
    newBlankRecord(day);
    writeDayRecord(true, h.time, n, plan.orderNo, plan.seq);
    since = action.writes().size();
    action.takeAppend(day);
    action.noteLast(QStringLiteral("order"), since);
  }
  plan.sale = whole(d, "DQD10");
  action.note()[QStringLiteral("what")] = QStringLiteral("주문 %1").arg(xTrim(plan.orderNo)).toUtf8();

  // The history rows, locked (a change's) until they are written.
  since = action.writes().size();
  takeOrderRows(action, h.dayRow, h.time, n, plan.orderNo, h.rowLocks, h.historyAppend);
  action.note()[QStringLiteral("history.table")] = xActionTableName(h.root, d.Sales.table()).toUtf8();
  action.note()[QStringLiteral("history.count")] = QByteArray();
  action.note()[QStringLiteral("lines")] = xNoteNumber(static_cast<qint64>(action.writes().size() - since));

  // A change moves the time of the order's receivable.
  if (h.billRow) {
    xDataSet& s = d.Bills;
    s.table().goTo(h.billRow);
    // Unless an action finished since the look-up moved it on.
    if (!s.table().deleted() && xTrim(s.fieldText(QStringLiteral("DQS01"))) == xTrim(n) &&
        xTrim(s.fieldText(QStringLiteral("DQS02"))) == h.date &&
        xTrim(s.fieldText(QStringLiteral("DQS03"))) == xTrim(h.oldTime)) {
      s.setFieldText(QStringLiteral("DQS03"), h.time);
      action.takeChange(s.table());
    }
  }

  // The customer's repeat-order slots (its row added when it has none).
  since = action.writes().size();
  takeRepeats(h, action);
  action.noteLast(QStringLiteral("repeat"), since);

  // The change log of a new customer.
  if (plan.newCustomer) {
    h.pending.push_back(&d.Events.table());
    newBlankRecord(d.Events.table());
    xFillEvent(QStringLiteral("DQM"), QStringLiteral("추가"), n, QString(), d.Events);
    since = action.writes().size();
    action.takeAppend(d.Events.table());
    action.noteLast(QStringLiteral("event"), since);
  }
  return std::nullopt;
}

// The action written; then the window holds a known customer and a change
// of that order, and the locks go.
void OrderSaver::commit(Held& h, xJournalAction& action, const Planned& plan) {
  OrderDraft& d = m_d;
  // The day record and the history rows are seen together by every other
  // reader that takes both header locks (a consistent copy).
  action.keepTogether({xActionTableName(h.root, d.Day.table()), xActionTableName(h.root, d.Sales.table())});
  try {
    action.run(tablesOf(h));
  } catch (...) {
    // Past its journal the action happens whole; the next Save() finds it
    // done and goes on as a change of that order.
    if (action.journaled()) {
      m_planned = plan;
      m_journaled = true;
    }
    throw;
  }
  took(plan);
  h.release();
  forgetLoaded();
  d.Day.setOrderByName(QStringLiteral("DQD1Q"));
  d.Day.seek(d.OrderNo);
}

// What follows the action; writing it again is harmless.
void OrderSaver::afterCommit() {
  OrderDraft& d = m_d;
  const QString n = d.CustomerNo;
  // Memo file (an empty memo writes nothing).
  if (!d.Memo.isEmpty()) {
    const QString path = xCustomerMemoPath(n);
    if (!path.isEmpty()) xSaveMemoLines(d.Memo.split(QLatin1Char('\n')), path);
  }
  // Anniversaries.
  writeDays();
  // Receivables carry the name.
  if (!m_createdCustomer) renameReceivables();
  // Caller-ID row.
  if (!xIsBlank(d.CallerKey)) writeCaller();
  // Receipt of a new order.
  if (m_createdOrder && !m_receiptDone && d.Set.PRTON && printReceipt) {
    m_receiptDone = true;
    printReceipt(d.OrderNo);
  }
  // App server.
  if (d.SyncMode != QLatin1String("N")) SyncGuestToApp(d.SyncMode, QStringLiteral("R"), n, d.MemoChanged);
}

// Written: a repeated save goes by what this saver wrote, not by what the
// window loaded (the records' locks are given up by then).
void OrderSaver::forgetLoaded() {
  m_d.LoadedCustomer.forget();
  m_d.LoadedOrder.forget();
}

// What an action that reached its journal made: the window now holds a
// known customer and a change of that order.
void OrderSaver::took(const Planned& plan) {
  OrderDraft& d = m_d;
  if (plan.newCustomer) {
    m_key = plan.key;
    m_createdCustomer = true;
    d.NewCustomer = false;
    d.Fields["KVM05"] = plan.customerNo;
  }
  d.CustomerNo = plan.customerNo;
  if (plan.newOrder) {
    m_orderNo = plan.orderNo;
    m_seq = plan.seq;
    m_createdOrder = true;
    d.NewOrder = false;
  }
  d.OrderNo = plan.orderNo;
  m_writtenSale = plan.sale;
}

// ---- customer ------------------------------------------------------------------------------------

namespace {

// The fields of the customer row that come from the window.
void writeCustomerFields(const OrderDraft& d, xDataSet& g, const QString& date) {
  xSwitchGuestAddressForm(g, d.RoadName);
  for (const char* f : {"DQM01", "DQM04", "DQM05", "DQM07", "DQM10", "DQM11", "DQM12", "DQM16", "DQM17", "KVM01",
                        "KVM12", "KVM27", "KVM28", "KVM31", "KVM32", "KVM33", "KVM34", "KVM35"})
    g.setFieldText(QString::fromLatin1(f), stored(d, f));
  g.setFieldText(QStringLiteral("DQM06"), d.field(QStringLiteral("DQM06")));
  g.setFieldText(QStringLiteral("DQM15"), date);
  g.setFieldText(QStringLiteral("KVM65"), xGuestSearchText(storedFields(d), xGuestSearchSource::OrderWindow));
}

}  // namespace

bool OrderSaver::takeCustomer(const xAppendLock& lock, const Contribution& after, xJournalAction& action,
                              Planned& plan) {
  OrderDraft& d = m_d;
  xDataSet& g = d.Guests;
  xbase::Table& t = g.table();
  const QString date = d.OrderDate.toString(QStringLiteral("yyyy.MM.dd"));
  // The typed number, or when another PC (the customer screen, a sheet
  // import, another order window) took it meanwhile, the number after the
  // highest at this moment: never one taken in between, however many.
  const QString typed = xPadLeft(m_typedNumber, kGuestNumberWidth);
  const QString n = xTakeGuestNumber(lock, g, m_typedNumber);
  if (n.isEmpty()) return false;
  if (!xIsBlank(m_typedNumber) && n != typed)
    m_message = "고객번호(" + m_typedNumber + ")가 이미 존재하여." + "\r\r" + "다음번호(" + xTrim(n) +
                ")를 자동으로 부여하였습니다.";
  // The creation key: the moment, drawn again while a live row holds it.
  const QString key = xDrawGuestCreationKey(g);
  g.setOrderByName(QStringLiteral("KVM05"));
  newBlankRecord(t);
  g.setFieldText(QStringLiteral("KVM00"), key);
  g.setFieldText(QStringLiteral("KVM05"), n);
  writeCustomerFields(d, g, date);
  t.replace("DQM02", static_cast<double>(after.visits));
  t.replace("DQM03", static_cast<double>(after.total));
  t.replace("DQM20", static_cast<double>(after.points));
  action.takeAppend(t);
  plan.customerNo = n;
  plan.key = key;
  return true;
}

void OrderSaver::writeCustomer(const Contribution& before, const Contribution& after, xJournalAction& action) {
  OrderDraft& d = m_d;
  xDataSet& g = d.Guests;
  xbase::Table& t = g.table();
  const QString date = d.OrderDate.toString(QStringLiteral("yyyy.MM.dd"));
  // The counters as stored now (read under the lock), moved by the
  // difference between what this order counts now and counted before.
  qint64 visits = static_cast<qint64>(t.number("DQM02")) + after.visits - before.visits;
  if (visits > 9999) {
    m_message = QStringLiteral("이용횟수의 최대값인 9999를 초과할 수 없습니다");
    visits = 1;
  }
  t.replace("DQM02", static_cast<double>(visits));
  t.replace("DQM03", t.number("DQM03") + static_cast<double>(after.total - before.total));
  t.replace("DQM20", t.number("DQM20") + static_cast<double>(after.points - before.points));
  writeCustomerFields(d, g, date);
  action.takeChange(t);
}

// ---- day record ---------------------------------------------------------------------------------

void OrderSaver::writeDayRecord(bool appendNew, const QString& time, const QString& customerNo, const QString& orderNo,
                                int seq) {
  OrderDraft& d = m_d;
  xDataSet& ds = d.Day;
  xbase::Table& t = ds.table();
  ds.setFieldText(QStringLiteral("DQD01"), customerNo);
  ds.setFieldText(QStringLiteral("DQD02"), stored(d, "DQM07"));
  ds.setFieldText(QStringLiteral("DQD06"), stored(d, "DQM10"));
  ds.setFieldText(QStringLiteral("DQD03"), xCopyBytes(d.OrderSummaryText(), 1, 50));
  ds.setFieldText(QStringLiteral("DQD04"), time);
  t.replace("DQD08", static_cast<double>(whole(d, "DQD08")));
  t.replace("DQD09", static_cast<double>(whole(d, "DQD09")));
  t.replace("DQD10", static_cast<double>(whole(d, "DQD10")));
  t.replace("DQD1A", static_cast<double>(whole(d, "DQD1A")));
  t.replace("DQD1B", static_cast<double>(m_record));
  ds.setFieldText(QStringLiteral("DQD1D"), stored(d, "DQD1D"));
  ds.setFieldText(QStringLiteral("DQD1E"), stored(d, "DQD1E"));
  ds.setFieldText(QStringLiteral("DQD1G"), stored(d, "KVM01"));
  ds.setFieldText(QStringLiteral("DQD1I"), stored(d, "KVM32"));
  ds.setFieldText(QStringLiteral("DQD1J"), stored(d, "KVM33"));
  ds.setFieldText(QStringLiteral("DQD1K"), stored(d, "KVM34"));
  ds.setFieldText(QStringLiteral("DQD1L"), stored(d, "KVM12"));
  ds.setFieldText(QStringLiteral("DQD1T"), stored(d, "DQD1T"));
  t.replace("DQD1M", static_cast<double>(whole(d, "DQD1M")));
  t.replace("DQD1N", static_cast<double>(whole(d, "DQD1N")));
  if (appendNew) {
    ds.setFieldText(QStringLiteral("DQD1Q"), orderNo);
    t.replace("DQD00", seq);
    ds.setFieldText(QStringLiteral("DQD1S"), d.CallerLine);
  }
  if (!xIsBlank(d.CallerKey)) ds.setFieldText(QStringLiteral("DQD1R"), d.CallerKey);
  ds.setFieldText(QStringLiteral("DQDK1"), d.field(QStringLiteral("DQDK1")));
  // Lines with a quantity fill the slots in order; the rest are cleared.
  int slot = 0;
  for (int i = 1; i <= kMenuLines; ++i) {
    if (d.Lines.Quantities[i] <= 0) continue;
    ++slot;
    ds.setFieldText(xMenuSlotField(slot, 1), xTrim(d.Lines.Codes[i]));
    t.replace(xMenuSlotField(slot, 2).toStdString(), d.Lines.Prices[i]);
    t.replace(xMenuSlotField(slot, 3).toStdString(), d.Lines.Quantities[i]);
    ds.setFieldText(xMenuSlotField(slot, 4), xTrim(d.Lines.Names[i]));
    ds.setFieldText(xMenuSlotField(slot, 5), d.Lines.Kinds[i]);
  }
  for (++slot; slot <= kMenuLines; ++slot) {
    ds.setFieldText(xMenuSlotField(slot, 1), QString());
    t.replace(xMenuSlotField(slot, 2).toStdString(), 0);
    t.replace(xMenuSlotField(slot, 3).toStdString(), 0);
    ds.setFieldText(xMenuSlotField(slot, 4), QString());
    ds.setFieldText(xMenuSlotField(slot, 5), QString());
  }
}

// ---- history --------------------------------------------------------------------------------------

void OrderSaver::takeOrderRows(xJournalAction& action, uint32_t dayRow, const QString& time, const QString& customerNo,
                               const QString& orderNo, std::vector<std::unique_ptr<xRecordLock>>& rowLocks,
                               std::unique_ptr<xAppendLock>& historyAppend) {
  OrderDraft& d = m_d;
  xDataSet& h = d.Sales;
  xbase::Table& t = h.table();
  xbase::Table& day = d.Day.table();
  h.setOrderByName(QStringLiteral("DQH1Q"));
  const QString date = d.OrderDate.toString(QStringLiteral("yyyy.MM.dd"));
  const QString o = xPadRight(orderNo, 11);
  // The delivery of a changed order (its row is locked by the caller), for
  // rows added to a delivered order.
  QString courier, delivered;
  if (dayRow) {
    day.goTo(dayRow);
    courier = d.Day.fieldText(QStringLiteral("DQD07"));
    delivered = d.Day.fieldText(QStringLiteral("DQD05"));
  }
  auto lineFields = [&](int i) {
    const qint64 q = d.Lines.Quantities[i], p = d.Lines.Prices[i];
    h.setFieldText(QStringLiteral("DQH01"), date);
    h.setFieldText(QStringLiteral("DQH02"), customerNo);
    h.setFieldText(QStringLiteral("DQH04"), xTrim(d.Lines.Codes[i]));
    h.setFieldText(QStringLiteral("DQH05"), xTrim(d.Lines.Names[i]));
    t.replace("DQH06", static_cast<double>(q));
    t.replace("DQH07", static_cast<double>(p));
    h.setFieldText(QStringLiteral("DQH08"), time);
    h.setFieldText(QStringLiteral("DQH09"), d.Lines.Kinds[i]);
    t.replace("DQH10", static_cast<double>(d.Lines.Kinds[i] == TDQPriceRule::kRecord ? -q * p : d.Lines.Amounts[i]));
    t.replace("DQH11", static_cast<double>(whole(d, "DQD09")));
    h.setFieldText(QStringLiteral("DQH1T"), stored(d, "DQD1T"));
  };
  auto pointFields = [&] {
    h.setFieldText(QStringLiteral("DQH01"), date);
    h.setFieldText(QStringLiteral("DQH02"), customerNo);
    h.setFieldText(QStringLiteral("DQH05"), QStringLiteral("포인트"));
    h.setFieldText(QStringLiteral("DQH08"), time);
    t.replace("DQH10", 0);
    t.replace("DQH21", static_cast<double>(whole(d, "DQD1M")));
    t.replace("DQH22", static_cast<double>(whole(d, "DQD1N")));
  };

  // What each row becomes. Every line is looked up by order number and its
  // screen row: a row that exists is updated or deleted, a missing one
  // appended. A new order finds none.
  struct Step {
    QString letter;
    int line = 0;      // 1..14; 0: the points row
    uint32_t row = 0;  // an existing row; 0: append
    bool remove = false;
  };
  std::vector<Step> steps;
  for (int i = 1; i <= kMenuLines; ++i) {
    const QString letter = OrderDraft::SlotLetter(i);
    const bool wanted = !xIsBlank(d.Lines.Names[i]) && d.Lines.Quantities[i] >= 1;
    if (dayRow && h.seek(o + letter) && !t.eof())
      steps.push_back({letter, i, t.recNo(), !wanted});
    else if (wanted)
      steps.push_back({letter, i, 0, false});
  }
  if (d.Set.PTMODE != QLatin1String("1")) {
    if (dayRow && h.seek(o + "P") && !t.eof())
      steps.push_back({QStringLiteral("P"), 0, t.recNo(), false});
    else
      steps.push_back({QStringLiteral("P"), 0, 0, false});
  }

  bool appends = false;
  for (const Step& st : steps) {
    if (st.row) {
      t.goTo(st.row);
      rowLocks.push_back(std::make_unique<xRecordLock>(t, st.row));
    } else {
      appends = true;
    }
  }
  if (appends) historyAppend = std::make_unique<xAppendLock>(t);

  for (const Step& st : steps) {
    auto fill = [&] {
      if (st.line > 0)
        lineFields(st.line);
      else
        pointFields();
    };
    if (st.row) {
      t.goTo(st.row);
      if (st.remove) {
        action.takeDelete(t);
      } else {
        fill();
        action.takeChange(t);
      }
    } else {
      newBlankRecord(t);
      h.setFieldText(QStringLiteral("DQH1Q"), orderNo);
      h.setFieldText(QStringLiteral("DQH03"), st.letter);
      fill();
      if (st.line > 0 && !xIsBlank(courier)) {
        h.setFieldText(QStringLiteral("DQH12"), courier);
        h.setFieldText(QStringLiteral("DQH13"), date);
        h.setFieldText(QStringLiteral("DQH14"), delivered);
      }
      action.takeAppend(t);
    }
  }
}

// ---- the other tables -------------------------------------------------------------------------------

void OrderSaver::writeDays() {
  OrderDraft& d = m_d;
  // The window holds the customer's birthday and wedding day, none of the
  // family's days.
  const QList<TGuestDay> days =
      xGuestDays([&d](const QString& f) { return OrderDraft::CustomerFields().contains(f) ? d.field(f) : QString(); });
  if (days.isEmpty()) return;
  if (!d.Days.active()) OpenKVMS(d.DataRoot, d.Days, true);
  xWriteGuestDays(d.Days, d.CustomerNo, stored(d, "KVM01"), days);
}

void OrderSaver::renameReceivables() { xRenameGuestReceivables(m_d.Bills, m_d.CustomerNo, stored(m_d, "KVM01")); }

void OrderSaver::takeRepeats(Held& h, xJournalAction& action) {
  OrderDraft& d = m_d;
  xDataSet& a = d.Repeats;
  if (!a.active()) return;
  a.setOrderByName(QStringLiteral("DQA01"));
  xbase::Table& t = a.table();
  if (!a.seek(d.CustomerNo) || t.eof()) {
    // Added only while the customer still has none, under the append lock
    // (held to the action's end), so that two PCs never both add it.
    h.repeatAppend = std::make_unique<xAppendLock>(t);
    if (!a.seek(d.CustomerNo) || t.eof()) {
      h.pending.push_back(&t);
      newBlankRecord(t);
      a.setFieldText(QStringLiteral("DQA01"), d.CustomerNo);
      fillRepeats();
      action.takeAppend(t);
      return;
    }
  }
  const uint32_t row = t.recNo();
  h.repeatLock = std::make_unique<xRecordLock>(t, row);  // the row read again under it
  fillRepeats();
  action.takeChange(t);
}

void OrderSaver::fillRepeats() {
  OrderDraft& d = m_d;
  xDataSet& a = d.Repeats;
  const QString date = d.OrderDate.toString(QStringLiteral("yyyy.MM.dd"));
  xbase::Table& t = a.table();
  for (int i = 1; i <= kMenuLines; ++i) {
    if (xIsBlank(d.Lines.Names[i])) continue;
    const QString code = xTrim(d.Lines.Codes[i]);
    for (int s = 1; s <= 5; ++s) {
      const QString p = QStringLiteral("DQA") + QString::number(s);
      const QString slotCode = xTrim(a.fieldText(p + "1"));
      // A slot without a code belongs to no product.
      if (slotCode.isEmpty() || slotCode != code) continue;
      const QString last = a.fieldText(p + "6");
      if (!(date > last)) continue;
      a.setFieldText(p + "4", a.fieldText(p + "5"));
      a.setFieldText(p + "5", last);
      a.setFieldText(p + "6", date);
      const int days = static_cast<int>(t.number((p + "3").toStdString()));
      a.setFieldText(p + "7", d.OrderDate.date().addDays(days).toString(QStringLiteral("yyyy.MM.dd")));
    }
  }
}

void OrderSaver::writeCaller() {
  OrderDraft& d = m_d;
  xDataSet& c = d.Callers;
  if (!c.active()) OpenKVCIDT(d.DataRoot, c, true);
  c.setOrderByName(QStringLiteral("CIDSNUM"));
  xbase::Table& t = c.table();
  if (c.seek(xPadRight(d.CallerKey, 24)) && !t.eof()) {
    xLockedWrite(t, [&] {
      c.setFieldText(QStringLiteral("CIDSERI"), d.CustomerNo);
      c.setFieldText(QStringLiteral("CIDNAME"), stored(d, "KVM01"));
      c.setFieldText(QStringLiteral("CIDMODE"), QStringLiteral("P"));
      c.setFieldText(QStringLiteral("CIDADDR"), stored(d, "DQM07"));
    });
  }
}
