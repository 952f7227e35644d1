// A program killed in the middle of an action that writes several tables
// (a delivery: ledger row, balance, history stamps, order row; a payment:
// ledger row, balance; a cancel: the customer's counters, the order's mark,
// its history rows), then another PC doing what the clerk does next
// (deliver again, pay again, cancel again). Afterwards every customer's
// DQM18 is the sum of their ledger rows, no order has two receivables, the
// delivered order is stamped everywhere and a cancelled one is taken off
// its customer's counters once.
#include <gtest/gtest.h>

#include <csignal>

#include "DeliveryTestSupport.h"
#include "board/uDQDayBoard.h"
#include "delivery/Delivery.h"
#include "history/uDqMisuOne.h"
#include "tables/xActionJournal.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/TestPaths.h"

using namespace dtest;

namespace {

// The balance the customer's live ledger rows add up to, and the number of
// receivables ("B" rows and rows paid on them) booked for an order time.
struct LedgerSum {
  qint64 balance = 0;
  int receivables = 0;
};
LedgerSum ledgerOf(const QString& customer) {
  LedgerSum s;
  xDataSet dqs;
  OpenDQSTable(xServerPath(), dqs, false);
  dqs.setOrder(0);
  xbase::Table& t = dqs.table();
  for (t.goTop(); !t.eof(); t.skip()) {
    if (dqs.fieldText("DQS01").trimmed() != customer) continue;
    s.balance += static_cast<qint64>(t.number("DQS05") - t.number("DQS12") - t.number("DQS22"));
    if (t.number("DQS05") > 0) ++s.receivables;
  }
  return s;
}

// Runs `action` in a child process that kills itself once the action of
// `kind` has made `step` of its writes (0: its journal only).
void killedAt(const QString& kind, int step, const std::function<void()>& action) {
  odtest::ForkedChild child([&](int) {
    xJournalAction::setStepHook([&](const QString& k, int s) {
      if (k == kind && s == step) ::raise(SIGKILL);
    });
    action();
    return 0;
  });
  const int status = child.end(0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << kind.toStdString() << " step " << step;
}

void deliverHere(uint32_t recno, const QString& unpaid) {
  xDataSet guests, day, history, dqs;
  OpenDQMTable(xServerPath(), guests, true);
  guests.setOrderByName("KVM05");
  OpenDQHTable(xServerPath(), history, true);
  history.setOrderByName("DQH1Q");
  OpenDayTable(xServerPath(), day, true, dayName());
  OpenDQSTable(xServerPath(), dqs, true);
  day.table().goTo(recno);
  Delivery d(kDay, guests, day, history);
  d.Deliver({"김배달", "010-1111-2222", "", unpaid}, dqs);
}

void cancelHere(uint32_t recno) {
  xDataSet guests, day, history;
  OpenDQMTable(xServerPath(), guests, true);
  guests.setOrderByName("KVM05");
  OpenDQHTable(xServerPath(), history, true);
  history.setOrderByName("DQH1Q");
  OpenDayTable(xServerPath(), day, true, dayName());
  xCancelDayOrder(day, recno, guests, history);
}

void payHere(uint32_t ledgerRow, const QString& amount) {
  xDataSet guests, dqs;
  OpenDQMTable(xServerPath(), guests, true);
  OpenDQSTable(xServerPath(), dqs, true);
  dqs.table().goTo(ledgerRow);
  xBookMisuPayment(dqs, guests, {"2025.03.08", amount, QString(), QString(), {}});
}

}  // namespace

TEST(ActionKill, EveryKillPointIsFinishedByTheNextPcAndNothingIsBookedTwice) {
  ftest::RecordingMessages msgs;
  // Delivery: 0 journal, 1 ledger row, 2 balance, 3-4 the two history rows,
  // 5 the order row (all written). Payment: 0 journal, 1 ledger row, 2
  // balance. Cancel: 0 journal, 1 counters, 2 the order's mark, 3-4 the two
  // history rows deleted.
  struct Case {
    const char* kind;
    int step;
  } cases[] = {{"delivery", 0}, {"delivery", 1}, {"delivery", 2}, {"delivery", 3}, {"delivery", 4},
               {"delivery", 5}, {"payment", 0},  {"payment", 1},  {"payment", 2},  {"cancel", 0},
               {"cancel", 1},   {"cancel", 2},   {"cancel", 3},   {"cancel", 4}};
  std::vector<Guest> guests;
  std::vector<Order> orders;
  std::vector<Line> lines;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const QString no = QString::number(i + 1);
    // Each customer's counters hold its one order.
    guests.push_back({no, "고객" + no, {}, {}, {}, {}, 1, 22000});
    orders.push_back({no, "고객" + no, "집", 22000, {{"짜장면", 2}, {"탕수육", 1}}});
    const QString order = "250308-" + xIntPadLeft(static_cast<int>(i) + 1, 4, '0');
    lines.push_back({order, "1", no});
    lines.push_back({order, "2", no});
  }
  addGuests(guests);
  addOrders(orders);
  addLines(lines);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.kind) + " killed at step " + std::to_string(c.step));
    const uint32_t order = static_cast<uint32_t>(i + 1);
    const QString customer = QString::number(i + 1);
    if (QString(c.kind) == "delivery") {
      killedAt(c.kind, c.step, [&] { deliverHere(order, "7000"); });
      // The clerk sees the order (undelivered unless the kill came after the
      // last write) and delivers it again on another PC.
      int rc = -1;
      peer({"deliver", QString::number(order), "배달원", "7000"}, &rc);
      EXPECT_TRUE(rc == 0 || rc == 1);
    } else if (QString(c.kind) == "cancel") {
      killedAt(c.kind, c.step, [&] { cancelHere(order); });
      int rc = -1;
      peer({"cancel", QString::number(order)}, &rc);
      EXPECT_TRUE(rc == 0 || rc == 1);
      EXPECT_EQ(guestValue(customer, "DQM02"), 0);
      EXPECT_EQ(guestValue(customer, "DQM03"), 0);
      EXPECT_EQ(guestValue(customer, "DQM18"), 0);
      EXPECT_EQ(ledgerOf(customer).receivables, 0);
      EXPECT_TRUE(historyOf("250308-" + xIntPadLeft(static_cast<int>(order), 4, '0')).empty());
      EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
      continue;
    } else {
      deliverHere(order, "7000");
      uint32_t row = 0;
      {
        xDataSet dqs;
        OpenDQSTable(xServerPath(), dqs, false);
        dqs.setOrder(0);
        for (dqs.table().goTop(); !dqs.table().eof(); dqs.table().skip())
          if (dqs.fieldText("DQS01").trimmed() == customer) row = dqs.table().recNo();
      }
      ASSERT_GT(row, 0u);
      killedAt(c.kind, c.step, [&] { payHere(row, "3000"); });
      int rc = -1;
      peer({"pay", QString::number(row), "3000"}, &rc);
      EXPECT_EQ(rc, 0);
    }
    const LedgerSum sum = ledgerOf(customer);
    EXPECT_EQ(static_cast<qint64>(guestValue(customer, "DQM18")), sum.balance);
    EXPECT_EQ(sum.receivables, 1);
    EXPECT_EQ(sum.balance, QString(c.kind) == "delivery" ? 7000 : 4000);
    const QString orderNo = "250308-" + xIntPadLeft(static_cast<int>(order), 4, '0');
    const auto rows = historyOf(orderNo);
    ASSERT_EQ(rows.size(), 2u);
    for (const HistoryRow& h : rows) EXPECT_FALSE(h.person.isEmpty()) << h.slot.toStdString();
    EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
  }
}

TEST(ActionKill, AJournalCutWhileItWasWrittenIsDroppedAndItsActionNeverHappened) {
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addOrders({{"1", "홍길동", "집", 9000, {{"만두", 1}}}});
  // A journal whose plan has no end: its writer died before the first write.
  QDir().mkpath(xActionFolder(xServerPath()));
  ftest::writeFile(xActionFolder(xServerPath()) + "1-1.ACT", "ODACT1 " + QByteArray("delivery").toBase64() +
                                                                 "\nW C 1 " + QByteArray("DQM.DBF").toBase64() +
                                                                 " DQM18=" + QByteArray("99").toBase64() + "\n");
  EXPECT_EQ(xFinishActions(xServerPath()), 1);
  EXPECT_EQ(guestValue("1", "DQM18"), 0);
  EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
}

// Another PC finishing journals at the instant a delivery's journal is
// being made: the unwritten journal is not taken for a dead one, the
// delivery goes on under its journal, and a delivery killed at that instant
// leaves nothing a backup's moment does not clear.
TEST(ActionKill, AJournalBeingMadeIsLeftToItsWriterAndAKillThereLeavesNothing) {
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}, {"2", "김철수"}});
  addOrders({{"1", "홍길동", "집", 9000, {{"만두", 1}}}, {"2", "김철수", "집", 8000, {{"만두", 1}}}});
  addLines({{"250308-0001", "1", "1"}, {"250308-0002", "1", "2"}});
  int finishedMeanwhile = -1;
  QStringList journalsAtFirstWrite;
  xJournalAction::setStepHook([&](const QString&, int s) {
    if (s == -1) finishedMeanwhile = xFinishActions(xServerPath());
    if (s == 1) journalsAtFirstWrite = xActionJournals(xServerPath());
  });
  EXPECT_NO_THROW(deliverHere(1, "7000"));
  xJournalAction::setStepHook({});
  EXPECT_EQ(finishedMeanwhile, 0);
  EXPECT_EQ(journalsAtFirstWrite.size(), 1);
  EXPECT_EQ(guestValue("1", "DQM18"), 7000);
  EXPECT_EQ(ledgerOf("1").balance, 7000);

  killedAt("delivery", -1, [&] { deliverHere(2, "5000"); });
  EXPECT_EQ(xFinishActions(xServerPath()), 0);
  { xActionMoment moment(xServerPath()); }
  EXPECT_TRUE(QDir(xActionFolder(xServerPath())).entryList({"*.NEW", "*.ACT"}, QDir::Files).isEmpty());
  EXPECT_EQ(guestValue("2", "DQM18"), 0);
  EXPECT_EQ(ledgerOf("2").receivables, 0);
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTo(2);
  EXPECT_TRUE(xIsBlank(day.fieldText("DQD05")));
}
