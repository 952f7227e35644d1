#pragma once
// What the tests of half-done actions share: a delivery and a payment as
// this program makes them, and the books they must leave agreeing (every
// customer's DQM18 the sum of their ledger rows, no order booked twice).
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <map>

#include "DeliveryTestSupport.h"
#include "delivery/Delivery.h"
#include "history/uDqMisuOne.h"
#include "orderlib/uLibDQPrt.h"
#include "tables/uLibDQ.h"

namespace atest {

using namespace dtest;

// The balance the customer's live ledger rows add up to, and the number of
// receivables ("B" rows and rows paid on them) booked for the customer.
struct LedgerSum {
  qint64 balance = 0;
  int receivables = 0;
};

// Every customer's live ledger rows, by customer number (trimmed).
inline std::map<QString, LedgerSum> ledgers() {
  std::map<QString, LedgerSum> out;
  xDataSet dqs;
  OpenDQSTable(xServerPath(), dqs, false);
  dqs.setOrder(0);
  xbase::Table& t = dqs.table();
  for (t.goTop(); !t.eof(); t.skip()) {
    LedgerSum& s = out[dqs.fieldText("DQS01").trimmed()];
    s.balance += std::llround(t.number("DQS05") - t.number("DQS12") - t.number("DQS22"));
    if (t.number("DQS05") > 0) ++s.receivables;
  }
  return out;
}

inline LedgerSum ledgerOf(const QString& customer) { return ledgers()[customer]; }

// Every live customer's DQM18 against their ledger rows, but those in
// `except` (a balance the clerk set by hand).
inline void expectBalancesAgree(const QStringList& except = {}) {
  const std::map<QString, LedgerSum> sums = ledgers();
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  dqm.setOrder(0);
  for (dqm.table().goTop(); !dqm.table().eof(); dqm.table().skip()) {
    const QString no = dqm.fieldText("KVM05").trimmed();
    if (except.contains(no)) continue;
    const auto s = sums.find(no);
    EXPECT_EQ(std::llround(dqm.table().number("DQM18")), s == sums.end() ? 0 : s->second.balance)
        << "customer " << no.toStdString();
  }
}

// A customer's counters against the day's live orders of the customer,
// each of which has one history row per stored line.
inline void expectCountersMatchTheOrders(const QString& customer, int orders) {
  qint64 visits = 0, total = 0, points = 0;
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  xbase::Table& t = day.table();
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    if (t.deleted() || !xIsBlank(day.fieldText("DQDK3")) || day.fieldText("DQD01").trimmed() != customer) continue;
    ++visits;
    total += std::llround(t.number("DQD10") - t.number("DQD1B"));
    points += std::llround(t.number("DQD1M") - t.number("DQD1N"));
    int lines = 0;
    for (int slot = 1; slot <= 14; ++slot)
      if (!xIsBlank(day.fieldText(xMenuSlotField(slot, 4)))) ++lines;
    QStringList letters;
    for (const HistoryRow& h : historyOf(day.fieldText("DQD1Q").trimmed())) letters << h.slot;
    EXPECT_EQ(letters.size(), lines) << day.fieldText("DQD1Q").toStdString() << ": " << letters.join(",").toStdString();
    EXPECT_EQ(letters.removeDuplicates(), 0) << day.fieldText("DQD1Q").toStdString();
  }
  EXPECT_EQ(visits, orders);
  EXPECT_EQ(static_cast<qint64>(guestValue(customer, "DQM02")), visits);
  EXPECT_EQ(static_cast<qint64>(guestValue(customer, "DQM03")), total);
  EXPECT_EQ(static_cast<qint64>(guestValue(customer, "DQM20")), points);
}

// Live rows of `opener`'s table whose `field` holds `text` (trimmed).
inline int rowsHolding(const QString& opener, const QString& field, const QString& text) {
  xDataSet ds;
  xCallOpener(opener, xServerPath(), ds, false, false);
  ds.setOrder(0);
  int n = 0;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip())
    if (ds.fieldText(field).trimmed() == text) ++n;
  return n;
}

// Customers 1..`count` (their numbers as codes), each with one order of
// `amount` on the day (짜장면 2, 탕수육 1; numbered 250308-0001 up) whose
// history lines are written and which the customer's counters hold.
inline void addCustomersWithAnOrder(int count, qint64 amount) {
  std::vector<Guest> guests;
  std::vector<Order> orders;
  std::vector<Line> lines;
  for (int i = 1; i <= count; ++i) {
    const QString no = QString::number(i);
    guests.push_back({no, "고객" + no, {}, {}, {}, {}, 1, amount});
    orders.push_back({no, "고객" + no, "집", amount, {{"짜장면", 2}, {"탕수육", 1}}});
    const QString order = "250308-" + xIntPadLeft(i, 4, '0');
    lines.push_back({order, "1", no});
    lines.push_back({order, "2", no});
  }
  addGuests(guests);
  addOrders(orders);
  addLines(lines);
}

// The ledger row last booked for `customer` (0 when there is none).
inline uint32_t ledgerRowOf(const QString& customer) {
  xDataSet dqs;
  OpenDQSTable(xServerPath(), dqs, false);
  dqs.setOrder(0);
  uint32_t row = 0;
  for (dqs.table().goTop(); !dqs.table().eof(); dqs.table().skip())
    if (dqs.fieldText("DQS01").trimmed() == customer) row = dqs.table().recNo();
  return row;
}

// This program's delivery of the day's order at `recno` with `unpaid`.
inline TDeliveryResult deliverHere(uint32_t recno, const QString& unpaid) {
  BoardTables t;
  t.day.table().goTo(recno);
  Delivery d(kDay, t.guests, t.day, t.history);
  return d.Deliver({"김배달", "010-1111-2222", "", unpaid}, t.dqs);
}

// This program's payment of `amount` on the ledger's row `ledgerRow`.
inline std::optional<qint64> payHere(uint32_t ledgerRow, const QString& amount) {
  xDataSet guests, dqs;
  OpenDQMTable(xServerPath(), guests, true);
  OpenDQSTable(xServerPath(), dqs, true);
  dqs.table().goTo(ledgerRow);
  return xBookMisuPayment(dqs, guests, {"2025.03.08", amount, QString(), QString(), {}});
}

}  // namespace atest
