#include "delivery/Delivery.h"

#include <cmath>
#include <memory>

#include "delivery/uDayRows.h"
#include "tables/uLibDQ.h"
#include "tables/xActionJournal.h"
#include "tables/xActionRepairs.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

// ---- Delivery ---------------------------------------------------------------------------

Delivery::Delivery(const QDate& boardDate, xDataSet& guests, xDataSet& day, xDataSet& history)
    : m_date(boardDate), m_guests(guests), m_day(day), m_history(history) {
  const xbase::Table& t = m_day.table();
  if (!m_day.active() || t.eof()) return;
  m_recno = t.recNo();
  m_shownOrderNo = m_day.fieldText(QStringLiteral("DQD1Q")).trimmed();
  m_shownCustomer = m_day.fieldText(QStringLiteral("DQD01")).trimmed();
  m_shownSale = Sale();
}

QString Delivery::StartName() const { return m_day.fieldText(QStringLiteral("DQD07")).trimmed(); }
QString Delivery::StartMobile() const { return m_day.fieldText(QStringLiteral("DQD1F")).trimmed(); }
qint64 Delivery::Sale() const { return std::llround(m_day.table().number("DQD10")); }

QString Delivery::CancelledMessage() {
  return QStringLiteral("다른 컴퓨터에서 취소된 주문입니다.\r\r배달처리를 하지 않았습니다.");
}
QString Delivery::DeliveredMessage() {
  return QStringLiteral("다른 컴퓨터에서 이미 배달처리된 주문입니다.\r\r배달처리를 하지 않았습니다.");
}
QString Delivery::ChangedMessage() {
  return QStringLiteral(
      "다른 컴퓨터에서 주문내용이 바뀌었습니다.\r\r배달처리를 하지 않았습니다. 확인 후 다시 작업바랍니다.");
}
QString Delivery::GoneMessage() {
  return QStringLiteral("다른 컴퓨터에서 지워진 주문입니다.\r\r배달처리를 하지 않았습니다.");
}

TDeliveryResult Delivery::Deliver(const TDeliveryInput& in, xDataSet& ledger) {
  TDeliveryResult r;
  xbase::Table& t = m_day.table();
  auto refuse = [&](TDeliveryOutcome outcome, const QString& text) {
    r.Outcome = outcome;
    r.Message = text;
    return r;
  };
  if (m_recno == 0) return refuse(TDeliveryOutcome::NotFound, GoneMessage());
  t.goTo(m_recno);
  if (t.eof() || t.recNo() != m_recno) return refuse(TDeliveryOutcome::NotFound, GoneMessage());

  // The order as it is now, under its lock until the last write, and its
  // customer's row under its own.
  xRecordLock dayLock(t, m_recno);
  const QString root = xActionRootOf(m_guests.active() ? m_guests.table() : ledger.table());
  const QString customerNo = m_day.fieldText(QStringLiteral("DQD01"));
  std::unique_ptr<xRecordLock> guestLock;
  xbase::Table& g = m_guests.table();
  if (m_guests.active() && !xIsBlank(customerNo)) {
    const int order = m_guests.order();
    m_guests.setOrderByName(QStringLiteral("KVM05"));
    if (m_guests.seek(xPadLeft(customerNo.trimmed(), 10))) {
      guestLock = std::make_unique<xRecordLock>(g, g.recNo());
      if (g.deleted()) guestLock.reset();
    }
    if (!guestLock) m_guests.setOrder(order);
  }
  const uint32_t guestRow = guestLock ? g.recNo() : 0;
  // The order's own history rows, by its number and slot (another order of
  // the customer taken in the same minute is never touched), locked too.
  std::vector<uint32_t> historyRows;
  std::vector<std::unique_ptr<xRecordLock>> historyLocks;
  for (const char sl : kMenuSlotLetters) {
    if (!xSeekHistorySlot(m_history, m_shownOrderNo, sl)) continue;
    historyRows.push_back(m_history.table().recNo());
    historyLocks.push_back(std::make_unique<xRecordLock>(m_history.table(), historyRows.back()));
  }
  auto relative = [&](const xbase::Table& of) { return xActionTableName(root, of); };
  const xActionTables tables = xActionTablesOf(
      root, {&t, m_guests.active() ? &g : nullptr, m_history.active() ? &m_history.table() : nullptr, &ledger.table()});
  // A delivery (or payment) another program left half-done on this order
  // or customer is finished before anything is read.
  std::vector<xActionRecord> held{{relative(t), m_recno}};
  if (guestRow) held.push_back({relative(g), guestRow});
  for (const uint32_t h : historyRows) held.push_back({relative(m_history.table()), h});
  xFinishActions(root, tables, held);
  t.goTo(m_recno);
  if (guestRow) g.goTo(guestRow);

  if (t.deleted()) return refuse(TDeliveryOutcome::NotFound, GoneMessage());
  if (!xIsBlank(m_day.fieldText(QStringLiteral("DQDK3"))))
    return refuse(TDeliveryOutcome::Cancelled, CancelledMessage());
  if (!xIsBlank(m_day.fieldText(QStringLiteral("DQD05")))) {
    // This dialog's own earlier run, cut short by an error, finished now.
    if (m_tried) {
      m_tried = false;
      r.Outcome = TDeliveryOutcome::Delivered;
      return r;
    }
    return refuse(TDeliveryOutcome::AlreadyDelivered, DeliveredMessage());
  }
  if (m_day.fieldText(QStringLiteral("DQD1Q")).trimmed() != m_shownOrderNo ||
      m_day.fieldText(QStringLiteral("DQD01")).trimmed() != m_shownCustomer || Sale() != m_shownSale)
    return refuse(TDeliveryOutcome::Changed, ChangedMessage());

  const QString dateText = xDateToStr(m_date);
  const QString orderTime = m_day.fieldText(QStringLiteral("DQD04"));
  const QString content = m_day.fieldText(QStringLiteral("DQD03"));
  const qint64 sale = m_shownSale;
  const QString time = xNowHHMM();
  const QString name = xCopyBytes(in.Name, 1, 10);
  const QString mobile = xCopyBytes(in.Mobile, 1, 14);
  const qint64 unpaid = xStrToInt(in.Unpaid);

  // Every write worked out first: the order row, the ledger row and the
  // balance, the order's history rows. They go through one action, which
  // the next program finishes when this one dies half-way.
  xJournalAction action(root, QStringLiteral("delivery"));
  action.setSubject(QStringLiteral("고객 %1, 주문 %2").arg(customerNo.trimmed(), m_shownOrderNo));

  // The order row first: once anything of the delivery is written, the
  // order reads delivered, and a second try on it is refused also when
  // the rest cannot be finished (its journal was damaged and set aside):
  // its receivable is never booked twice.
  t.goTo(m_recno);
  m_day.setFieldText(QStringLiteral("DQD05"), time);
  m_day.setFieldText(QStringLiteral("DQD07"), name);
  m_day.setFieldText(QStringLiteral("DQD1F"), mobile);
  m_day.setFieldText(QStringLiteral("DQD1C"), xCopyBytes(in.Remark, 1, 4));
  // What a repair needs should the journal be found damaged after some of
  // these writes (tables/xActionRepairs.h).
  action.note()[QStringLiteral("what")] = QStringLiteral("주문 %1").arg(m_shownOrderNo).toUtf8();
  action.note()[QStringLiteral("customer")] = customerNo.trimmed().toUtf8();
  action.note()[QStringLiteral("unpaid")] = xNoteNumber(unpaid > 0 ? unpaid : 0);
  action.takeChange(t);
  action.noteLast(QStringLiteral("order"), 0);
  xNoteIdentity(action.note(), QStringLiteral("order"), t, "DQD1Q");
  qint64 balance = 0;
  if (unpaid > 0) {
    QString guestName;
    if (guestRow) {
      guestName = m_guests.fieldText(QStringLiteral("KVM01"));
      balance = std::llround(g.number("DQM18")) + unpaid;
    }
    xbase::Table& s = ledger.table();
    s.appendBlank();
    ledger.setFieldText(QStringLiteral("DQS01"), customerNo);
    ledger.setFieldText(QStringLiteral("DQS02"), dateText);
    ledger.setFieldText(QStringLiteral("DQS03"), orderTime);
    s.replace("DQS04", static_cast<double>(sale));
    s.replace("DQS05", static_cast<double>(unpaid));
    s.replace("DQS06", static_cast<double>(balance));
    ledger.setFieldText(QStringLiteral("DQS07"), name);
    ledger.setFieldText(QStringLiteral("DQS08"), xCopyBytes(guestName, 1, 12));
    s.replace("DQS09", static_cast<double>(balance));
    s.replace("DQS55", "B");
    action.takeAppend(s);
    action.noteLast(QStringLiteral("ledger"), action.writes().size() - 1);
    if (guestRow) {
      g.goTo(guestRow);
      g.replace("DQM18", static_cast<double>(balance));
      const size_t since = action.writes().size();
      action.takeChange(g);
      action.noteLast(QStringLiteral("guest"), since);
      xNoteIdentity(action.note(), QStringLiteral("guest"), g, "KVM05");
    }
    r.Booked = true;
    r.Unpaid = unpaid;
    r.NewBalance = balance;
  }

  for (const uint32_t h : historyRows) {
    m_history.table().goTo(h);
    m_history.setFieldText(QStringLiteral("DQH12"), name);
    m_history.setFieldText(QStringLiteral("DQH13"), dateText);
    m_history.setFieldText(QStringLiteral("DQH14"), time);
    const size_t since = action.writes().size();
    action.takeChange(m_history.table());
    ++r.Stamped;
    if (action.writes().size() > since) {
      const int n = static_cast<int>(action.note()[QStringLiteral("history")].toInt()) + 1;
      action.note()[QStringLiteral("history")] = xNoteNumber(n);
      action.noteLast(QStringLiteral("h%1").arg(n), since);
      xNoteIdentity(action.note(), QStringLiteral("h%1").arg(n), m_history.table(), "DQH1Q");
    }
  }

  m_tried = true;
  action.run(tables);
  m_tried = false;
  if (guestLock) guestLock->release();
  dayLock.release();
  t.goTo(m_recno);
  r.Outcome = TDeliveryOutcome::Delivered;
  if (r.Stamped == 0 && !xIsBlank(content)) r.Message = xDbfErrorText();
  return r;
}
