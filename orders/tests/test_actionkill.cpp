// A program killed in the middle of an action that writes several tables
// (a delivery: ledger row, balance, history stamps, order row; a payment:
// ledger row, balance; a cancel: the customer's counters, the order's mark,
// its history rows; an order's save: the customer with its counters, the
// day record, its history rows, a new customer's change-log row), then
// another PC doing what the clerk does next (deliver again, pay again,
// cancel again, save again). Afterwards every customer's
// DQM18 is the sum of their ledger rows, no order has two receivables, the
// delivered order is stamped everywhere and a cancelled one is taken off
// its customer's counters once. Each run visits a sample of the kill points,
// a long run every one (ftest::KillPoints).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <string>

#include "ActionTestSupport.h"
#include "DeliveryTestSupport.h"
#include "board/uDQDayBoard.h"
#include "OrderSaver.h"
#include "delivery/Delivery.h"
#include "entry/OrderDraft.h"
#include "setup/uDQSet.h"
#include "delivery/uDQDayDelList.h"
#include "history/uDqMisuOne.h"
#include "tables/xActionJournal.h"
#include "tables/xJournalFile.h"
#include "platform/xbase/TableCopy.h"
#include "foundation/tests/ActionKillSupport.h"
#include "testsupport/TestPaths.h"

using namespace dtest;

namespace {

using atest::addCustomersWithAnOrder;
using atest::deliverHere;
using atest::expectCountersMatchTheOrders;
using atest::ledgerOf;
using atest::ledgerRowOf;
using atest::LedgerSum;
using atest::payHere;
using atest::rowsHolding;

void cancelHere(uint32_t recno) {
  xDataSet guests, day, history;
  OpenDQMTable(xServerPath(), guests, true);
  guests.setOrderByName("KVM05");
  OpenDQHTable(xServerPath(), history, true);
  history.setOrderByName("DQH1Q");
  OpenDayTable(xServerPath(), day, true, dayName());
  xCancelDayOrder(day, recno, guests, history);
}

// The order window of this program: a new customer numbered `number`
// ordering two lines, or the change of the order at `recno` whose first
// line's quantity becomes `quantity`.
void saveNewCustomerHere(const QString& number) {
  OrderDraft d;
  d.DataRoot = xServerPath();
  d.Set = LoadDQSet();
  d.OrderDate = QDateTime(kDay, QTime(12, 0));
  d.NewOrder = true;
  d.NewCustomer = true;
  d.CustomerNo = "0";
  d.Open();
  d.LoadOrder(false);
  d.Fields["KVM05"] = number;
  d.Fields["KVM01"] = "새손님";
  for (int l = 1; l <= 14; ++l) d.Lines.Quantities[l] = 0;
  d.Lines.Codes[1] = "A1";
  d.Lines.Names[1] = "짜장면";
  d.Lines.Prices[1] = 6000;
  d.Lines.Quantities[1] = 2;
  d.Lines.Codes[2] = "B2";
  d.Lines.Names[2] = "탕수육";
  d.Lines.Prices[2] = 15000;
  d.Lines.Quantities[2] = 1;
  OrderSaver(d).Save();
}

OrderSaver::Result changeHere(uint32_t recno, int quantity) {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTo(recno);
  TOrderWindowArgs a;
  a.OrderDate = QDateTime(kDay, QTime(12, 0));
  a.NewOrder = false;
  a.NewCustomer = false;
  a.CustomerNo = day.fieldText("DQD01");
  a.OrderNo = day.fieldText("DQD1Q").trimmed();
  OrderDraft d;
  d.DataRoot = xServerPath();
  d.SetArgs(a);
  d.Set = LoadDQSet();
  d.Open();
  d.LoadOrder(false);
  d.Lines.Quantities[1] = quantity;
  return OrderSaver(d).Save();
}

}  // namespace

TEST(ActionKill, EveryKillPointIsFinishedByTheNextPcAndNothingIsBookedTwice) {
  ftest::RecordingMessages msgs;
  // Delivery: 0 journal, 1 the order row, 2 ledger row, 3 balance, 4-5 the
  // two history rows (all written). Payment: 0 journal, 1 ledger row, 2
  // balance. Cancel: 0 journal, 1 counters, 2 the order's mark, 3-4 the two
  // history rows deleted.
  struct Case {
    const char* kind;
    int step;
  } cases[] = {{"delivery", 0}, {"delivery", 1}, {"delivery", 2}, {"delivery", 3}, {"delivery", 4},
               {"delivery", 5}, {"payment", 0},  {"payment", 1},  {"payment", 2},  {"cancel", 0},
               {"cancel", 1},   {"cancel", 2},   {"cancel", 3},   {"cancel", 4}};
  addCustomersWithAnOrder(static_cast<int>(std::size(cases)), 22000);

  std::map<std::string, ftest::KillPoints> points;
  for (const char* kind : {"delivery", "payment", "cancel"}) {
    int last = 0;
    for (const Case& c : cases)
      if (std::string(c.kind) == kind) last = std::max(last, c.step);
    points.emplace(kind, ftest::KillPoints(kind, 0, last));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    if (!points.at(c.kind).visits(c.step)) continue;
    SCOPED_TRACE(std::string(c.kind) + " killed at step " + std::to_string(c.step));
    const uint32_t order = static_cast<uint32_t>(i + 1);
    const QString customer = QString::number(i + 1);
    if (QString(c.kind) == "delivery") {
      EXPECT_TRUE(ftest::killedAtStep(c.kind, c.step, [&] { deliverHere(order, "7000"); }));
      // The clerk sees the order (undelivered unless the kill came after the
      // last write) and delivers it again on another PC.
      int rc = -1;
      peer({"deliver", QString::number(order), "배달원", "7000"}, &rc);
      EXPECT_TRUE(rc == 0 || rc == 1);
    } else if (QString(c.kind) == "cancel") {
      EXPECT_TRUE(ftest::killedAtStep(c.kind, c.step, [&] { cancelHere(order); }));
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
      const uint32_t row = ledgerRowOf(customer);
      ASSERT_GT(row, 0u);
      EXPECT_TRUE(ftest::killedAtStep(c.kind, c.step, [&] { payHere(row, "3000"); }));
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

  EXPECT_TRUE(ftest::killedAtStep("delivery", -1, [&] { deliverHere(2, "5000"); }));
  EXPECT_EQ(xFinishActions(xServerPath()), 0);
  { xActionMoment moment(xServerPath()); }
  EXPECT_TRUE(QDir(xActionFolder(xServerPath())).entryList({"*.NEW", "*.ACT"}, QDir::Files).isEmpty());
  // Nor a spare of the killed program (this one keeps its own).
  for (const QString& spare : QDir(xActionFolder(xServerPath())).entryList({"*.SPR"}, QDir::Files))
    EXPECT_TRUE(spare.contains(QStringLiteral("-%1-").arg(::getpid()))) << spare.toStdString();
  EXPECT_EQ(guestValue("2", "DQM18"), 0);
  EXPECT_EQ(ledgerOf("2").receivables, 0);
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTo(2);
  EXPECT_TRUE(xIsBlank(day.fieldText("DQD05")));
}

// A backup's moment asked for while a delivery's journal is being made
// and once it is on the disk, before its first write: the moment is had
// at once (the action passes the gate only for its writes), it leaves the
// live writer's journal where it is, and the delivery then goes on whole.
TEST(ActionKill, ABackupsMomentWaitsForNoJournalBeingWrittenAndLeavesItToItsWriter) {
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addOrders({{"1", "홍길동", "집", 9000, {{"만두", 1}}}});
  addLines({{"250308-0001", "1", "1"}});
  // Whether an action holds its share of the gate (byte 1 of MOMENT.LCK)
  // now: a moment asked for on this thread would then never come.
  auto gateShared = [] {
    const int fd = ::open(xFsPath(xActionFolder(xServerPath()) + "MOMENT.LCK").c_str(), O_RDWR | O_CLOEXEC);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1;
    fl.l_len = 1;
    const bool shared = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    if (fd >= 0) ::close(fd);
    return shared;
  };
  // Being made, a journal is a birth (.NEW) or the spare file it is
  // written over (one of the program's spares, all held by it).
  std::map<int, QStringList> journalsUnderTheMoment, before;
  auto journals = [] { return QDir(xActionFolder(xServerPath())).entryList({"*.NEW", "*.SPR", "*.ACT"}, QDir::Files); };
  xJournalAction::setStepHook([&](const QString&, int s) {
    if (s > 0) return;
    if (gateShared()) {
      ADD_FAILURE() << "the action holds the gate at step " << s;
      return;
    }
    before[s] = journals();
    xActionMoment moment(xServerPath());
    journalsUnderTheMoment[s] = journals();
  });
  EXPECT_NO_THROW(deliverHere(1, "7000"));
  xJournalAction::setStepHook({});
  ASSERT_EQ(journalsUnderTheMoment.size(), 2u);
  EXPECT_FALSE(before[-1].isEmpty());
  EXPECT_EQ(journalsUnderTheMoment[-1], before[-1]);
  EXPECT_EQ(journalsUnderTheMoment[0].filter(".ACT").size(), 1);
  EXPECT_TRUE(journalsUnderTheMoment[0].filter(".NEW").isEmpty());
  EXPECT_EQ(guestValue("1", "DQM18"), 7000);
  EXPECT_EQ(ledgerOf("1").balance, 7000);
  EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
}

// A re-accept writes the customer and the history rows at the level of
// every other action's writes of them: through their redo logs, which go on
// in their generation (a write around a log would end it for every PC, and
// at the normal level nothing of it would be flushed before its journal
// goes).
TEST(ActionKill, AReacceptWritesTheCustomerAndTheHistoryThroughTheirRedoLogs) {
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addOrders({{"1", "홍길동", "집", 9000, {{"만두", 1}}}});
  addLines({{"250308-0001", "1", "1"}});
  // Another PC holds both tables open, so that their logs stay live.
  xDataSet guests, history;
  OpenDQMTable(xServerPath(), guests, true);
  OpenDQHTable(xServerPath(), history, true);
  cancelHere(1);
  const std::string tables[] = {guests.table().path(), history.table().path()};
  std::vector<xbase::LogMark> before;
  for (const std::string& t : tables) {
    before.push_back(xbase::logMarkOf(t));
    ASSERT_TRUE(before.back().live) << t;
  }
  const double visits = guestValue("1", "DQM02");
  xDataSet day;
  OpenDayTable(xServerPath(), day, true, dayName());
  xReacceptOrder(xServerPath(), kDay, day, 1);
  for (size_t i = 0; i < std::size(tables); ++i) {
    const xbase::LogMark after = xbase::logMarkOf(tables[i]);
    EXPECT_TRUE(after.live) << tables[i];
    EXPECT_EQ(after.generation, before[i].generation) << tables[i];
    EXPECT_GT(after.end, before[i].end) << tables[i];
  }
  EXPECT_EQ(guestValue("1", "DQM02"), visits + 1);
}

// An order's save or a re-accept killed at each of its writes, then
// another PC doing what the clerk does next, then the customer's counters
// against the day's orders. A change (0 journal, 1 the customer's counters,
// 2 the day record, 3-4 the two history rows) is changed again; a new
// customer's order (the same, then 5 the change-log row) is found whole by a
// backup's moment taken after the kill, and the customer orders again; a
// re-accept (0 journal, 1-2 the order's two history rows, 3 the customer's
// counters, 4 the order live again) is re-accepted again. Afterwards the
// counters are what the day's orders add up to, every order has one history
// row per line, a new customer stands once with one change-log row, and no
// journal is left.
TEST(ActionKill, AnOrderSaveOrReacceptKilledAtAnyStepIsFinishedAndCountedOnce) {
  ftest::RecordingMessages msgs;
  // `customer` and `order` name the case's own customer and its order of
  // the day (a new customer's order has none before the kill).
  using Step = std::function<void(const QString& customer, uint32_t order)>;
  struct Case {
    const char* what = nullptr;
    const char* kind = nullptr;
    int lastStep = 0;
    bool newCustomer = false;  // the customer is made by the killed save
    Step before = {};          // on this PC, before the kill
    Step killed = {};          // in the program that is killed
    QStringList (*next)(const QString& customer, uint32_t order) = nullptr;
    // What the other PC may meet: 0 none; 1 its window loaded the order
    // before the killed program's change was finished and is told so once
    // (the clerk opens it again); 2 the order was re-accepted already.
    int mayMeet = 0;
    int orders = 1;     // the customer's live orders at the end
    qint64 total = -1;  // DQM03 at the end, or -1
  };
  const Case cases[] = {
      {.what = "change",
       .kind = "order",
       .lastStep = 4,
       .killed = [](const QString&, uint32_t order) { changeHere(order, 3); },
       .next =
           [](const QString&, uint32_t order) {
             return QStringList{"change", QString::number(order), "4"};
           },
       .mayMeet = 1,
       .orders = 1,
       .total = 4 * 6000 + 15000},
      {.what = "new customer's order",
       .kind = "order",
       .lastStep = 5,
       .newCustomer = true,
       .killed = [](const QString& customer, uint32_t) { saveNewCustomerHere(customer); },
       .next =
           [](const QString& customer, uint32_t) {
             return QStringList{"save", "known", "1", customer};
           },
       .orders = 2},
      {.what = "re-accept",
       .kind = "reaccept",
       .lastStep = 4,
       .before =
           [](const QString& customer, uint32_t order) {
             int rc = -1;
             peer({"cancel", QString::number(order)}, &rc);
             ASSERT_EQ(rc, 0);
             ASSERT_EQ(guestValue(customer, "DQM02"), 0);
           },
       .killed =
           [](const QString&, uint32_t order) {
             xDataSet day;
             OpenDayTable(xServerPath(), day, true, dayName());
             xReacceptOrder(xServerPath(), kDay, day, order);
           },
       .next =
           [](const QString&, uint32_t order) {
             return QStringList{"reaccept", QString::number(order)};
           },
       .mayMeet = 2,
       .orders = 1,
       .total = 2 * 6000 + 15000},
  };
  // Every case's step but a new customer's has a customer with one order.
  int existing = 0;
  for (const Case& c : cases)
    if (!c.newCustomer) existing += c.lastStep + 1;
  addCustomersWithAnOrder(existing, 27000);
  for (int r = 1; r <= existing; ++r)
    setDayFields(kDay, static_cast<uint32_t>(r), {{"DQD12", "6000"}, {"DQD22", "15000"}});

  int next = 0;
  for (const Case& c : cases) {
    const ftest::KillPoints points(c.what, 0, c.lastStep);
    for (int step = 0; step <= c.lastStep; ++step) {
      const uint32_t order = c.newCustomer ? 0 : static_cast<uint32_t>(++next);
      if (!points.visits(step)) continue;
      SCOPED_TRACE(std::string(c.what) + " killed at step " + std::to_string(step));
      const QString customer = QString::number(c.newCustomer ? 50 + step : static_cast<int>(order));
      if (c.before) c.before(customer, order);
      if (::testing::Test::HasFatalFailure()) return;
      EXPECT_TRUE(ftest::killedAtStep(c.kind, step, [&] { c.killed(customer, order); }));
      if (c.newCustomer) {
        // The moment a backup reads in: the dead program's order stands whole.
        xActionMoment moment(xServerPath());
        EXPECT_EQ(rowsHolding("OpenDQMTable", "KVM05", customer), 1);
        expectCountersMatchTheOrders(customer, 1);
        EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
      }
      // The clerk's next move on another PC.
      int rc = -1;
      peer(c.next(customer, order), &rc);
      if (rc != 0 && c.mayMeet == 1) peer(c.next(customer, order), &rc);
      if (c.mayMeet == 2) {
        EXPECT_TRUE(rc == 0 || rc == 1);
      } else {
        EXPECT_EQ(rc, 0);
      }
      if (c.newCustomer) {
        EXPECT_EQ(rowsHolding("OpenDQMTable", "KVM05", customer), 1);
        EXPECT_EQ(rowsHolding("OpenKVEVENT", "KVEVENT05", customer), 1);
      }
      expectCountersMatchTheOrders(customer, c.orders);
      if (c.total >= 0) {
        EXPECT_EQ(static_cast<qint64>(guestValue(customer, "DQM03")), c.total);
      }
      EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
    }
  }
}

// A receivable row's deletion killed at each step (0 journal, 1 the row
// deleted, 2 the mark on the row before it), then the customer's ledger
// opened again (on another PC): the running balances are computed again
// from before the deleted row, so they add up to the rows that stand.
TEST(ActionKill, AReceivableDeletionKilledAtAnyStepLeavesRunningBalancesThatAddUp) {
  ftest::RecordingMessages msgs;
  const int steps = 2;
  std::vector<Guest> guests;
  for (int step = 0; step <= steps; ++step) guests.push_back({QString::number(step + 1), "고객"});
  addGuests(guests);
  {
    xDataSet dqs;
    OpenDQSTable(xServerPath(), dqs, true);
    xbase::Table& t = dqs.table();
    for (int step = 0; step <= steps; ++step)
      for (int day = 1; day <= 3; ++day) {
        t.appendBlank();
        dqs.setFieldText("DQS01", xPadLeft(QString::number(step + 1), 10));
        dqs.setFieldText("DQS02", "2025.03.0" + QString::number(day));
        dqs.setFieldText("DQS03", "11:30");
        t.replace("DQS05", 7000.0);
        t.replace("DQS06", 7000.0 * day);
        t.replace("DQS09", 7000.0 * day);
        t.commit();
      }
  }
  for (int step = 0; step <= steps; ++step) {
    SCOPED_TRACE("deletion killed at step " + std::to_string(step));
    const QString customer = QString::number(step + 1);
    EXPECT_TRUE(ftest::killedAtStep("misudel", step, [&] {
      xDataSet dqm;
      OpenDQMTable(xServerPath(), dqm, true);
      Receivables r(dqm, customer);
      ASSERT_TRUE(r.open());
      r.ledger().table().goTop();
      r.ledger().table().skip();  // the middle row
      r.DeleteCurrent();
    }));
    xDataSet dqm;
    OpenDQMTable(xServerPath(), dqm, true);
    Receivables r(dqm, customer);
    ASSERT_TRUE(r.open());
    r.Recompute();
    std::vector<qint64> balances;
    xbase::Table& t = r.ledger().table();
    for (t.goTop(); !t.eof(); t.skip()) balances.push_back(std::llround(t.number("DQS06")));
    EXPECT_EQ(balances, (std::vector<qint64>{7000, 14000}));
    EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
  }
}
