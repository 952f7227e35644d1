// One durable step per action: an order's save (a known customer's and a
// new caller's), a delivery, a payment, the board's cancel, stamp and undo
// of a delivery, the cancelled list's re-accept and the customer list's
// deletion of a customer, whose tables' commits wait for a checkpoint,
// stopped after each flush the program makes (the journal's, its
// folder's, a table's first commit, the checkpoint's) and once its
// checkpoint is through, by a kill or by a power cut. Afterwards the next
// program settles what was left: a save that was acknowledged is there
// whole, one that was not is there whole or not at all, the books agree,
// and once a backup's moment has passed no journal is left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "ActionTestSupport.h"
#include "OrderSaver.h"
#include "board/uDQDayBoard.h"
#include "delivery/uDQDayDelList.h"
#include "orderlib/xGuestRecord.h"
#include "entry/OrderDraft.h"
#include "foundation/tests/ActionKillSupport.h"
#include "orders/peer/SampleOrder.h"
#include "platform/xbase/ActionJournals.h"
#include "platform/xbase/Checkpoint.h"
#include "platform/xbase/Flush.h"
#include "platform/xbase/Table.h"
#include "platform/xbase/Nsx.h"
#include "platform/xbase/RedoLog.h"
#include "platform/xbase/Index.h"
#include "setup/uDQSet.h"
#include "tables/xActionJournal.h"
#include "testsupport/PowerCut.h"
#include "testsupport/WallClock.h"
#include "testsupport/FaultyDisk.h"
#include "widgets/xMessage.h"

using namespace atest;
using odtest::everyStop;
using odtest::everyStopOnTwoRecords;
using odtest::everyWriteBack;
using odtest::Reached;
using odtest::runStopped;
using odtest::settleAsTheNextProgram;
using odtest::Stop;

namespace {

// The books of a customer with one receivable after the next program
// settled: the ledger's rows and DQM18 both come to `balance`.
void expectOneReceivableOf(const QString& customer, qint64 balance) {
  const LedgerSum sum = ledgerOf(customer);
  EXPECT_EQ(sum.balance, balance);
  EXPECT_EQ(std::llround(guestValue(customer, "DQM18")), balance);
  EXPECT_EQ(sum.receivables, 1);
}

// A known customer's new order, or a new caller's (`customer` "0",
// called `name`), saved by this program's order window.
void saveOrderHere(const QString& customer, const QString& name = QString()) {
  OrderDraft d;
  d.DataRoot = xServerPath();
  d.Set = LoadDQSet();
  d.OrderDate = QDateTime(kDay, QTime(12, 0));
  d.Open();
  d.NewOrder = true;
  d.NewCustomer = customer == "0";
  d.CustomerNo = customer;
  d.LoadOrder(false);
  if (d.NewCustomer) {
    d.Fields["KVM01"] = name;
    d.Fields["DQM07"] = "서울 중구 명동길 1";
  }
  fillSampleOrder(d, 1);
  ASSERT_EQ(OrderSaver(d).Save(), OrderSaver::Result::Saved);
}

// The customer numbers (trimmed) whose name is `name`.
QStringList customersNamed(const QString& name) {
  QStringList out;
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  dqm.setOrder(0);
  for (dqm.table().goTop(); !dqm.table().eof(); dqm.table().skip())
    if (dqm.fieldText("KVM01").trimmed() == name) out << dqm.fieldText("KVM05").trimmed();
  return out;
}

// A customer's live orders of the day, each with one history row per
// line, and its counters and repeat-order row as those orders make them.
int ordersOf(const QString& customer) {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.setOrder(0);
  int orders = 0;
  qint64 total = 0;
  for (day.table().goTop(); !day.table().eof(); day.table().skip()) {
    if (day.fieldText("DQD01").trimmed() != customer) continue;
    ++orders;
    total += std::llround(day.table().number("DQD10") - day.table().number("DQD1B"));
    EXPECT_EQ(historyOf(day.fieldText("DQD1Q").trimmed()).size(), 1u) << day.fieldText("DQD1Q").toStdString();
  }
  EXPECT_EQ(std::llround(guestValue(customer, "DQM02")), orders) << "customer " << customer.toStdString();
  EXPECT_EQ(std::llround(guestValue(customer, "DQM03")), total) << "customer " << customer.toStdString();
  int repeats = 0;
  xDataSet dqa;
  OpenDQATable(xServerPath(), dqa, false);
  dqa.setOrder(0);
  for (dqa.table().goTop(); !dqa.table().eof(); dqa.table().skip())
    if (dqa.fieldText("DQA01").trimmed() == customer) ++repeats;
  EXPECT_EQ(repeats, orders > 0 ? 1 : 0) << "customer " << customer.toStdString();
  return orders;
}

// Whether the day's order at `recno` is delivered in every place a
// delivery writes (its row, its history rows, the receivable); a half
// one fails.
bool deliveredWhole(uint32_t recno, const QString& customer) {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTo(recno);
  const bool row = !day.fieldText("DQD07").trimmed().isEmpty();
  int stamped = 0;
  const auto rows = historyOf(day.fieldText("DQD1Q").trimmed());
  for (const HistoryRow& h : rows) stamped += h.person.isEmpty() ? 0 : 1;
  const int receivables = ledgerOf(customer).receivables;
  EXPECT_EQ(stamped, row ? static_cast<int>(rows.size()) : 0);
  EXPECT_EQ(receivables, row ? 1 : 0);
  return row;
}

void layOutCustomers(int first, int count) {
  std::vector<Guest> guests;
  for (int i = first; i < first + count; ++i) guests.push_back({QString::number(i), "고객" + QString::number(i)});
  addGuests(guests);
}

}  // namespace

TEST(OneFlushActions, AKnownCustomersOrderStoppedAfterAnyFlushIsWholeOrAbsentAndThereOnceAcknowledged) {
  ftest::RecordingMessages msgs;
  layOutCustomers(1, 130);
  int next = 0;
  everyStop("a known customer's order", [&](Stop how, int at) {
    const QString customer = QString::number(++next);
    bool acknowledged = false;
    const bool stopped = runStopped(
        how, at, [&] { saveOrderHere(customer); }, acknowledged);
    settleAsTheNextProgram(how);
    const int orders = ordersOf(customer);
    EXPECT_LE(orders, 1);
    if (acknowledged) {
      EXPECT_EQ(orders, 1);
    }
    return stopped;
  });
}

TEST(OneFlushActions, ANewCallersOrderStoppedAfterAnyFlushIsWholeOrAbsentAndThereOnceAcknowledged) {
  ftest::RecordingMessages msgs;
  layOutCustomers(1, 3);
  int next = 0;
  everyStop("a new caller's order", [&](Stop how, int at) {
    const QString name = "새손님" + QString::number(++next);
    bool acknowledged = false;
    const bool stopped = runStopped(
        how, at, [&] { saveOrderHere("0", name); }, acknowledged);
    settleAsTheNextProgram(how);
    const QStringList made = customersNamed(name);
    EXPECT_LE(made.size(), 1);
    if (acknowledged) {
      EXPECT_EQ(made.size(), 1);
    }
    if (!made.isEmpty()) {
      EXPECT_EQ(ordersOf(made.front()), 1);
    }
    // No order of a customer that is not there.
    xDataSet day;
    OpenDayTable(xServerPath(), day, false, dayName());
    day.setOrder(0);
    for (day.table().goTop(); !day.table().eof(); day.table().skip())
      EXPECT_NE(day.fieldText("DQD1G").trimmed(), made.isEmpty() ? name : QString("-"));
    return stopped;
  });
}

// A new caller's order, a delivery and a payment cut off as their
// checkpoint begins, with what of their tables' files the kernel may have
// written back on its own (odtest::everyWriteBack): each is there whole,
// once.
TEST(OneFlushActions, ANewCallersOrderWithAnyOfItsWritesWrittenBackBeforeItsCheckpointIsThereWholeOnce) {
  ftest::RecordingMessages msgs;
  layOutCustomers(1, 3);
  saveOrderHere("1");  // the tables made and their logs live
  const QString name = QStringLiteral("섹터손님");
  everyWriteBack(
      "a new caller's order", [&] { saveOrderHere("0", name); },
      [&] {
        const QStringList made = customersNamed(name);
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(ordersOf(made.front()), 1);
        EXPECT_EQ(ordersOf("1"), 1);
      });
}

TEST(OneFlushActions, ADeliveryOrAPaymentWithAnyOfItsWritesWrittenBackBeforeItsCheckpointIsThereWholeOnce) {
  ftest::RecordingMessages msgs;
  addCustomersWithAnOrder(2, 22000);
  deliverHere(2, "5000");  // the tables' logs live
  everyWriteBack(
      "a delivery", [] { deliverHere(1, "7000"); },
      [] {
        EXPECT_TRUE(deliveredWhole(1, "1"));
        expectOneReceivableOf("1", 7000);
        expectOneReceivableOf("2", 5000);
      });
  if (::testing::Test::HasFailure()) return;
  deliverHere(1, "7000");
  const uint32_t row = ledgerRowOf("1");
  everyWriteBack(
      "a payment", [&] { payHere(row, "3000"); },
      [] {
        expectOneReceivableOf("1", 4000);
        expectOneReceivableOf("2", 5000);
      });
}

namespace {

// Whether the file at `path` is a spare journal file that holds a journal
// (its text written over its zeros).
bool aJournalInASpare(const std::string& path) {
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".SPR") != 0) return false;
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) && f.read(6) == "ODACT2";
}

QStringList sparesWithAJournal() {
  QStringList out;
  const QString folder = xActionFolder(xServerPath());
  for (const QString& name : QDir(folder).entryList({"*.SPR"}, QDir::Files))
    if (aJournalInASpare((folder + name).toStdString())) out << name;
  return out;
}

}  // namespace

// A save's journal is written over a spare file and renamed to its own
// name without a flush of the folder. Stopped once the journal is flushed:
// killed before its name, nothing of it was written and the spare goes;
// after a power cut that kept the spare's name (the journal's flush
// returned, its name did not reach the disk), the journal is finished
// from the spare, also when the save's later writes reached the disk in
// part through their logs.
TEST(OneFlushActions, AJournalInASpareWhoseNameWasLostIsFinishedAndOneKilledBeforeItsNameIsNot) {
  ftest::RecordingMessages msgs;
  layOutCustomers(1, 3);
  struct Case {
    const char* what;
    Stop how;
    bool atLog;  // stopped at the first flush of a table's log after the journal's
    int orders;
  } cases[] = {
      {"killed once its journal is flushed", Stop::Kill, false, 0},
      {"cut off once its journal is flushed", Stop::PowerCut, false, 1},
      {"cut off at a log's flush after its journal's", Stop::PowerCut, true, 1},
  };
  int next = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString customer = QString::number(++next);
    bool acknowledged = false;
    const bool atLog = c.atLog;
    EXPECT_TRUE(runStopped(
        c.how, 0,
        [&] {
          xbase::setFlushObserver([atLog](const std::string& path) {
            static bool journal = false;
            odtest::powercut::flushed(path);
            if (aJournalInASpare(path)) {
              journal = true;
              if (!atLog) ::raise(SIGKILL);
            } else if (journal && atLog && QString::fromStdString(path).endsWith(".NSW", Qt::CaseInsensitive)) {
              ::raise(SIGKILL);
            }
          });
          saveOrderHere(customer);
        },
        acknowledged));
    // The journal is in its spare, under no name of its own.
    EXPECT_EQ(sparesWithAJournal().size(), 1);
    EXPECT_TRUE(QDir(xActionFolder(xServerPath())).entryList({"*.ACT", "*.DONE"}, QDir::Files).isEmpty());
    settleAsTheNextProgram(c.how);
    EXPECT_EQ(ordersOf(customer), c.orders);
    EXPECT_TRUE(sparesWithAJournal().isEmpty());
    EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("\n").toStdString();
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(OneFlushActions, ADeliveryOrAPaymentStoppedAfterAnyFlushIsWholeOrAbsentAndTheBooksAgree) {
  ftest::RecordingMessages msgs;
  const int rounds = 130;
  addCustomersWithAnOrder(rounds, 22000);
  int next = 0;
  everyStop("a delivery", [&](Stop how, int at) {
    const uint32_t order = static_cast<uint32_t>(++next);
    const QString customer = QString::number(order);
    bool acknowledged = false;
    const bool stopped = runStopped(
        how, at, [&] { deliverHere(order, "7000"); }, acknowledged);
    settleAsTheNextProgram(how);
    const bool delivered = deliveredWhole(order, customer);
    if (acknowledged) {
      EXPECT_TRUE(delivered);
    }
    EXPECT_EQ(std::llround(guestValue(customer, "DQM18")), ledgerOf(customer).balance);
    return stopped;
  });
  if (::testing::Test::HasFailure()) return;
  everyStop("a payment", [&](Stop how, int at) {
    const uint32_t order = static_cast<uint32_t>(++next);
    const QString customer = QString::number(order);
    deliverHere(order, "7000");
    const uint32_t row = ledgerRowOf(customer);
    EXPECT_GT(row, 0u);
    bool acknowledged = false;
    const bool stopped = runStopped(
        how, at, [&] { payHere(row, "3000"); }, acknowledged);
    settleAsTheNextProgram(how);
    const LedgerSum sum = ledgerOf(customer);
    EXPECT_TRUE(sum.balance == 7000 || sum.balance == 4000) << sum.balance;
    if (acknowledged) {
      EXPECT_EQ(sum.balance, 4000);
    }
    EXPECT_EQ(std::llround(guestValue(customer, "DQM18")), sum.balance);
    EXPECT_EQ(sum.receivables, 1);
    return stopped;
  });
}

namespace {

// The day's order `recno`: cancelled whole (its mark, no history rows, its
// customer's counters without it) or live whole (the counters and history
// rows of a live order); a half one fails. Returns whether it is cancelled.
bool cancelledWhole(uint32_t recno) {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTo(recno);
  const bool cancelled = day.fieldText("DQDK3").trimmed() == "D";
  const QString customer = day.fieldText("DQD01").trimmed();
  expectCountersMatchTheOrders(customer, cancelled ? 0 : 1);
  if (cancelled) {
    EXPECT_TRUE(historyOf(day.fieldText("DQD1Q").trimmed()).empty());
  }
  return cancelled;
}

// Whether the day's order `recno` is marked delivered; its history rows
// carry the same stamp (a half stamp or a half undo fails).
bool stampedWhole(uint32_t recno) {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTo(recno);
  const QString time = day.fieldText("DQD05").trimmed();
  const auto rows = historyOf(day.fieldText("DQD1Q").trimmed());
  EXPECT_FALSE(rows.empty());
  for (const HistoryRow& h : rows) EXPECT_EQ(h.time.trimmed(), time) << "history row " << h.recno;
  return !time.isEmpty();
}

// Customer `recno` deleted whole (its row gone, the change-log row
// written) or there whole (no change-log row). Returns whether it is gone.
bool guestDeletedWhole(uint32_t recno) {
  const QString customer = QString::number(recno);
  const int live = rowsHolding("OpenDQMTable", "KVM05", customer);
  const int logged = rowsHolding("OpenKVEVENT", "KVEVENT05", customer);
  EXPECT_EQ(live + logged, 1) << "customer " << recno << ": " << live << " rows, " << logged << " change-log rows";
  return live == 0;
}

// The receivables screen's deletion of customer `recno`'s later ledger
// row (a payment of 3,000 booked after the delivery's 7,000): deleted
// whole (the row gone, the delivery's row before it marked "D" for the
// recomputation) or not at all (both rows, the delivery's with its own
// mark). Returns whether it is deleted.
bool ledgerRowDeletedWhole(uint32_t recno) {
  const QString customer = QString::number(recno);
  xDataSet dqs;
  OpenDQSTable(xServerPath(), dqs, false);
  dqs.setOrder(0);
  QStringList rows;  // "unpaid/mark" of each live row, in record order
  for (dqs.table().goTop(); !dqs.table().eof(); dqs.table().skip())
    if (dqs.fieldText("DQS01").trimmed() == customer)
      rows << QString::number(std::llround(dqs.table().number("DQS05"))) + "/" + dqs.fieldText("DQS55").trimmed();
  const bool deleted = rows.size() == 1;
  EXPECT_EQ(rows, deleted ? QStringList({"7000/D"}) : QStringList({"7000/B", "3000/"})) << "customer " << recno;
  return deleted;
}

// Customer `recno`'s ledger: the delivery's row and a later one.
void addALaterLedgerRow(uint32_t recno) {
  deliverHere(recno, "7000");
  xDataSet dqs;
  OpenDQSTable(xServerPath(), dqs, true);
  xbase::Table& t = dqs.table();
  t.appendBlank();
  dqs.setFieldText("DQS01", xPadLeft(QString::number(recno), 10));
  dqs.setFieldText("DQS02", "2025.03.09");
  t.replace("DQS05", 3000.0);
  t.commit();
  t.unlockRecord(t.recNo());
}

// An action on the day's order `recno` (or on its customer, numbered the
// same) of a customer who has that one order: what this program does to
// it first, the action the stopped program takes (through the tables its
// screen opens, at their levels), and whether the order or customer is in
// the state the action leaves (checked whole either way).
struct DayOrderCase {
  const char* key;  // the test's name
  const char* name;
  std::function<void(uint32_t recno)> before;
  std::function<void(uint32_t recno)> action;
  std::function<bool(uint32_t recno)> done;
};

// The board's cancel, as the board opens its tables.
bool cancelHere(uint32_t recno) {
  BoardTables t;
  return xCancelDayOrder(t.day, recno, t.guests, t.history) == TCancelOutcome::Cancelled;
}

// The board's stamp of a delivery (`time`) or its undo (blank).
bool stampHere(uint32_t recno, const QString& time) {
  BoardTables t;
  return xStampDayDelivery(t.day, recno, t.history, xDateToStr(kDay), time) == TStampOutcome::Done;
}

// In the stopped program: an action that did not happen fails its round.
void orFail(bool happened) {
  if (!happened) _exit(4);
}

const DayOrderCase kDayOrderCases[] = {
    {"Cancel", "a cancel", [](uint32_t) {}, [](uint32_t recno) { orFail(cancelHere(recno)); }, cancelledWhole},
    {"Reaccept", "a re-accept", [](uint32_t recno) { EXPECT_TRUE(cancelHere(recno)); },
     [](uint32_t recno) {
       // The cancelled list's view of the day, at the level the list opens it.
       xDataSet list;
       OpenDayTable(xServerPath(), list, false, dayName());
       orFail(xReacceptOrder(xServerPath(), kDay, list, recno).Outcome == TReacceptOutcome::Reaccepted);
     },
     [](uint32_t recno) { return !cancelledWhole(recno); }},
    {"Stamp", "a stamp of a delivery", [](uint32_t) {}, [](uint32_t recno) { orFail(stampHere(recno, "12:40")); },
     stampedWhole},
    {"Undeliver", "an undo of a delivery", [](uint32_t recno) { deliverHere(recno, "7000"); },
     [](uint32_t recno) { orFail(stampHere(recno, QString())); }, [](uint32_t recno) { return !stampedWhole(recno); }},
    {"GuestDelete", "a customer's deletion from the customer list", [](uint32_t) {},
     [](uint32_t recno) {
       // The list's tables, at the level the customer list opens them.
       xDataSet rows, events;
       OpenKVEVENT(xServerPath(), events, false);
       OpenDQMTable(xServerPath(), rows, false);
       rows.setOrderByName("KVM05");
       orFail(rows.seek(xPadLeft(QString::number(recno), 10)) && xDeleteGuest(rows, events, "N"));
     },
     guestDeletedWhole},
    {"LedgerRowDelete", "a ledger row's deletion from the receivables screen", addALaterLedgerRow,
     [](uint32_t recno) {
       // The screen's tables: the caller's customer master and the ledger
       // it opens on the customer's rows, standing on the last.
       xDataSet guests;
       OpenDQMTable(xServerPath(), guests, false);
       Receivables screen(guests, QString::number(recno));
       orFail(screen.open() && screen.DeleteCurrent());
     },
     ledgerRowDeletedWhole},
};

void PrintTo(const DayOrderCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class OneFlushDayOrderActions : public ::testing::TestWithParam<DayOrderCase> {};

// Each round takes the action on two orders, the first checkpointed before
// the second begins: the checkpoint, its ACTION folder flushed, makes the
// removal of the first's journal durable, so that a stop after it finds no
// journal left to make the first whole again. A long run takes two orders
// for each of some fifty flushes, killed and cut off.
TEST_P(OneFlushDayOrderActions, StoppedAfterAnyFlushIsWholeOrAbsentAndThereOnceAcknowledged) {
  const DayOrderCase& c = GetParam();
  ftest::RecordingMessages msgs;
  addCustomersWithAnOrder(300, 22000);
  everyStopOnTwoRecords<uint32_t>(c, "order");
}

// The same action cut off as its checkpoint begins, with what of its
// tables' files the kernel may have written back on its own.
TEST_P(OneFlushDayOrderActions, WithAnyOfItsWritesWrittenBackBeforeItsCheckpointIsWhole) {
  const DayOrderCase& c = GetParam();
  ftest::RecordingMessages msgs;
  addCustomersWithAnOrder(2, 22000);
  odtest::everyWriteBackOn<uint32_t>(c, 1, "order");
}

INSTANTIATE_TEST_SUITE_P(Actions, OneFlushDayOrderActions, ::testing::ValuesIn(kDayOrderCases),
                         [](const ::testing::TestParamInfo<DayOrderCase>& i) { return std::string(i.param.key); });

namespace {

// Customer 1 with an order of 22,000 delivered here, 7,000 of it unpaid:
// the row of its receivable in the ledger (0 when there is none).
uint32_t deliveredWithAReceivable() {
  addCustomersWithAnOrder(1, 22000);
  deliverHere(1, "7000");
  return ledgerRowOf(QStringLiteral("1"));
}

// In a program runStopped runs: pays `amounts` on the ledger row `row`
// one after another, as the payment screen books them, `between` run after
// each; then `then` runs with the customers and the ledger still open
// (their close would checkpoint them). A refused payment ends the program.
void payInTurn(uint32_t row, std::initializer_list<const char*> amounts, const std::function<void()>& between,
               const std::function<void()>& then) {
  xDataSet guests, dqs;
  OpenDQMTable(xServerPath(), guests, true);
  OpenDQSTable(xServerPath(), dqs, true);
  for (const char* paid : amounts) {
    dqs.table().goTo(row);
    if (!xBookMisuPayment(dqs, guests, {"2025.03.08", paid, QString(), QString(), {}})) _exit(3);
    between();
  }
  then();
}

}  // namespace

// Two payments on one customer's ledger row, both acknowledged, then the
// power goes before their checkpoint: the customer's balance, which both
// wrote, reached the disk torn between two sectors, the one before the
// tear as the second payment left it and the one after it as the first
// found it (7000 -> 5766 -> 2111 left "2000", a mix of neither payment's
// own two values). The books come back as the second payment left them.
TEST(OneFlushActions, ABalanceTwoPaymentsWroteTornBetweenSectorsByAPowerCutComesBackAsTheLastLeftIt) {
  ftest::RecordingMessages msgs;
  const QString customer = "1";
  const uint32_t row = deliveredWithAReceivable();
  ASSERT_GT(row, 0u);
  uint64_t balanceAt = 0, width = 0;
  {
    xDataSet dqm;
    OpenDQMTable(xServerPath(), dqm, false);
    dqm.setOrderByName("KVM05");
    ASSERT_TRUE(dqm.seek(xPadLeft(customer, 10)));
    xbase::Table& t = dqm.table();
    const xbase::Field& f = t.fields()[static_cast<size_t>(t.fieldIndex("DQM18"))];
    width = static_cast<uint64_t>(f.width);
    balanceAt = static_cast<uint64_t>(t.headerLength()) + (t.recNo() - 1) * static_cast<uint64_t>(t.recordLength()) +
                1 + static_cast<uint64_t>(f.offset);
  }
  ASSERT_GT(width, 4u);
  // The sector that ends three bytes before the field's end reached the disk.
  const uint64_t tear = balanceAt + width - 3;
  bool acknowledged = false;
  const bool stopped = runStopped(Stop::PowerCut, 0,
                                  [&] {
                                    // Both acknowledged; the power goes with the tables still open.
                                    payInTurn(
                                        row, {"1234", "4889"}, [] {}, [] { ::raise(SIGKILL); });
                                  },
                                  acknowledged, {{"DQM.DBF", tear > 512 ? tear - 512 : 0, tear}});
  ASSERT_TRUE(stopped);
  settleAsTheNextProgram(Stop::PowerCut);
  expectOneReceivableOf(customer, 2111);
}

// A delivery acknowledged, then the power goes before its checkpoint:
// the first sector of each page of the ledger's index (not its header)
// reached the disk as the delivery left it, the rest of the page and the
// ledger table did not (a leaf whose keys moved to make room for the
// delivery's, torn). After the power is
// back another program reads the ledger (DQS.DBF and its index open, a
// list or a report) while the next program writes the delivery again:
// its index cannot be taken away from under the reader, yet afterwards
// the index holds every row of the ledger once, and the books agree.
TEST(OneFlushActions, ALedgerIndexAnotherProgramReadsWhileALostDeliveryIsWrittenAgainHoldsEveryRowOnce) {
  ftest::RecordingMessages msgs;
  addCustomersWithAnOrder(3, 22000);
  deliverHere(1, "5000");
  {
    // Other customers' rows: the ledger's leaves hold more than a sector.
    xDataSet ledger;
    OpenDQSTable(xServerPath(), ledger, true);
    for (int i = 100; i < 400; ++i) {
      ledger.table().appendBlank();
      ledger.setFieldText("DQS01", xPadLeft(QString::number(i), 10));
      ledger.setFieldText("DQS02", "2025.03.01");
      ledger.table().replace("DQS05", 1000.0);
      ledger.table().commit();
      ledger.table().unlockRecord(ledger.table().recNo());
    }
  }
  const QString customer = "2";
  std::vector<Reached> firstSectors;
  for (uint64_t page = xbase::nsx::kHeaderPages; page < 400; ++page)
    firstSectors.push_back({"DQS.NSX", page * xbase::nsx::kPageSize, page * xbase::nsx::kPageSize + 512});
  bool acknowledged = false;
  const bool stopped = runStopped(
      Stop::PowerCut, 0,
      [&] {
        dtest::BoardTables t;
        t.day.table().goTo(2);
        Delivery d(kDay, t.guests, t.day, t.history);
        d.Deliver({"김배달", "010-1111-2222", "", "7000"}, t.dqs);
        // Acknowledged; the power goes with the tables still open.
        ::raise(SIGKILL);
      },
      acknowledged, firstSectors);
  ASSERT_TRUE(stopped);
  QProcess reader;
  // After the power cut every program runs in the boot that follows it.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ORDERDESK_BOOT_STAMP", "0badb007");
  reader.setProcessEnvironment(env);
  reader.start(ORDERS_PEER, {xServerPath(), "2025.03.08", "hold", "dqsread"});
  ASSERT_TRUE(reader.waitForReadyRead(10000)) << reader.readAllStandardError().toStdString();
  ASSERT_EQ(reader.readLine().trimmed(), "held");
  settleAsTheNextProgram(Stop::PowerCut);
  reader.write("go\n");
  ASSERT_TRUE(reader.waitForFinished(10000));
  EXPECT_TRUE(deliveredWhole(2, customer));
  EXPECT_EQ(std::llround(guestValue(customer, "DQM18")), ledgerOf(customer).balance);
  const std::string ledgerPath = xbase::resolvePath((xServerPath() + "/DQS.DBF").toStdString());
  {
    // As the next program finds it: an index it trusts holds every row
    // once; one it does not trust is built anew while nobody else uses it.
    xbase::Table shared;
    shared.open(ledgerPath);
    xbase::Index index(shared);
    bool trusted = true;
    try {
      index.open();
    } catch (const xbase::Error& e) {
      trusted = false;
      std::printf("not trusted: %s\n", e.what());
    }
    if (trusted) {
      const std::vector<std::string> faults = index.check();
      EXPECT_TRUE(faults.empty()) << faults.front();
    }
  }
  xbase::Table dqs;
  xbase::OpenOptions alone;
  alone.exclusive = true;
  dqs.open(ledgerPath, alone);
  xbase::Index index(dqs);
  index.open();
  const std::vector<std::string> faults = index.check();
  EXPECT_TRUE(faults.empty()) << faults.front();
  EXPECT_EQ(dqs.recCount(), 302u);
}

// A program killed after its payment returned and before its checkpoint
// leaves a done journal. This program then takes the payment back (the
// balance is again what the killed one's payment found), and the power
// goes. The killed program's journal went at this program's checkpoint
// (its tables flushed, its removal on the disk), so it is not written
// again over the later payment: the books stay as the later one left them.
TEST(OneFlushActions, ADoneJournalOfAKilledProgramGoesAtTheNextCheckpointSoThatAPowerCutKeepsLaterPayments) {
  ftest::RecordingMessages msgs;
  const QString customer = "1";
  const uint32_t row = deliveredWithAReceivable();
  ASSERT_GT(row, 0u);
  bool acknowledged = false;
  ASSERT_TRUE(runStopped(
      Stop::Kill, 0,
      [&] {
        // Acknowledged; killed with its tables open, before its checkpoint.
        payInTurn(
            row, {"3000"}, [] {}, [] { ::raise(SIGKILL); });
      },
      acknowledged));
  EXPECT_EQ(ledgerOf(customer).balance, 4000);
  payHere(row, "0");
  EXPECT_EQ(ledgerOf(customer).balance, 7000);
  EXPECT_EQ(std::llround(guestValue(customer, "DQM18")), 7000);
  ASSERT_TRUE(runStopped(
      Stop::PowerCut, 0, [] { ::raise(SIGKILL); }, acknowledged));
  settleAsTheNextProgram(Stop::PowerCut);
  expectOneReceivableOf(customer, 7000);
}

// Payments stopped after a flush picked at random, by kill or power cut,
// while the checkpoint's thread starts at once, after a few microseconds
// or milliseconds, or after its second (so that it flushes beside the
// closes of the payment's tables, or not): the books agree every time.
// Long runs only (ORDERDESK_KILL_POINTS=all); ORDERDESK_KILL_SEED repeats
// a run's choices.
TEST(OneFlushActions, PaymentsStoppedAtRandomWhileTheCheckpointThreadRunsAtAnyTimeKeepTheBooks) {
  const char* every = std::getenv("ORDERDESK_KILL_POINTS");
  if (!every || std::string(every) != "all") GTEST_SKIP() << "long runs only (ORDERDESK_KILL_POINTS=all)";
  ftest::RecordingMessages msgs;
  const int rounds = 60;
  addCustomersWithAnOrder(rounds, 22000);
  std::mt19937_64 pick(ftest::KillPoints::seed());
  const long long delaysUs[] = {0, 20, 100, 300, 1000, 3000, 10000, 1000000};
  for (int i = 1; i <= rounds; ++i) {
    const uint32_t order = static_cast<uint32_t>(i);
    const QString customer = QString::number(order);
    deliverHere(order, "7000");
    const uint32_t row = ledgerRowOf(customer);
    const int at = 1 + static_cast<int>(pick() % 16);
    const Stop how = pick() % 3 == 0 ? Stop::Kill : Stop::PowerCut;
    const long long delay = delaysUs[pick() % 8];
    xbase::setCheckpointDelay(std::chrono::microseconds(delay));
    SCOPED_TRACE("round " + std::to_string(i) + (how == Stop::Kill ? ", killed" : ", cut off") + " after flush " +
                 std::to_string(at) + ", the checkpoint thread after " + std::to_string(delay) + " us");
    bool acknowledged = false;
    runStopped(
        how, at, [&] { payHere(row, "3000"); }, acknowledged);
    settleAsTheNextProgram(how);
    const LedgerSum sum = ledgerOf(customer);
    EXPECT_TRUE(sum.balance == 7000 || sum.balance == 4000) << sum.balance;
    if (acknowledged) {
      EXPECT_EQ(sum.balance, 4000);
    }
    EXPECT_EQ(std::llround(guestValue(customer, "DQM18")), sum.balance);
    EXPECT_EQ(sum.receivables, 1);
    if (::testing::Test::HasFailure()) break;
  }
  xbase::setCheckpointDelay(std::chrono::seconds(1));
}

namespace {

// In a program runStopped runs: pays 3,000 on the ledger row `row`, its
// checkpoint held off and its tables kept open (their close would make
// it); then another program, its own process flushing every commit, pays
// `paidThere` on `otherRow`, its logs' limit one byte when `pastLimit` (its
// commits checkpoint the shared logs first); then `then` runs, the tables
// still open.
void payHereThenElsewhere(uint32_t row, uint32_t otherRow, const char* paidThere, bool pastLimit,
                          const std::function<void()>& then) {
  xbase::setCheckpointDelay(std::chrono::seconds(60));
  payInTurn(
      row, {"3000"}, [] {},
      [&] {
        const pid_t other = ::fork();
        if (other == 0) {
          xSetActionsFlushLater(false);
          if (pastLimit) xbase::setRedoLogLimit(1);
          odtest::neverStopAtFlush();
          _exit(payHere(otherRow, paidThere) ? 0 : 3);
        }
        int status = 0;
        ::waitpid(other, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(3);
        then();
      });
}

}  // namespace

// A payment acknowledged and not yet checkpointed; then another program
// (a PC that flushes every commit) takes it back, so that the balance is
// again exactly what the first payment found, and its commit flushes the
// shared redo logs, the first payment's entries with them; then the power
// goes before the first program's checkpoint. Its journal comes back from
// another boot, yet its writes reached the disk in the logs: they are not
// made again over the take-back, and the books stay as the later one left
// them.
TEST(OneFlushActions, APaymentWhoseLogAnotherWritersFlushMadeDurableIsNotWrittenAgainOverItsTakeBackAfterAPowerCut) {
  ftest::RecordingMessages msgs;
  const QString customer = "1";
  const uint32_t row = deliveredWithAReceivable();
  ASSERT_GT(row, 0u);
  bool acknowledged = false;
  ASSERT_TRUE(runStopped(
      Stop::PowerCut, 0,
      [&] {
        // Acknowledged, its journal done and its tables' logs not flushed;
        // the power goes before this program's checkpoint.
        payHereThenElsewhere(row, row, "0", false, [] { ::raise(SIGKILL); });
      },
      acknowledged));
  // The next program opens the customers' table to write first: its log
  // is given back and emptied before any journal is looked at.
  ::setenv("ORDERDESK_BOOT_STAMP", "0badb007", 1);
  {
    xbase::JournalQuiet first;
    xDataSet guests;
    OpenDQMTable(xServerPath(), guests, true);
  }
  ::unsetenv("ORDERDESK_BOOT_STAMP");
  settleAsTheNextProgram(Stop::PowerCut);
  expectOneReceivableOf(customer, 7000);
}

// A payment acknowledged and not yet checkpointed; then another program
// (a PC that flushes every commit) takes it back, and its commits find the
// shared logs past their limit: the logs are checkpointed first (the
// payment's writes flushed with the tables, its entries voided), and the
// take-back's entries are the logs' only ones. Then the power goes before
// the first program's checkpoint. Its journal comes back from another
// boot with nothing in the logs to say its writes reached the disk; the
// checkpoint that voided them said so: they are not made again over the
// take-back.
TEST(OneFlushActions, APaymentWhoseLogEntriesACheckpointVoidedIsNotWrittenAgainOverItsTakeBackAfterAPowerCut) {
  ftest::RecordingMessages msgs;
  const QString customer = "1";
  const uint32_t row = deliveredWithAReceivable();
  ASSERT_GT(row, 0u);
  bool acknowledged = false;
  ASSERT_TRUE(runStopped(
      Stop::PowerCut, 0, [&] { payHereThenElsewhere(row, row, "0", true, [] { ::raise(SIGKILL); }); }, acknowledged));
  settleAsTheNextProgram(Stop::PowerCut);
  expectOneReceivableOf(customer, 7000);
}

// The notes a checkpoint of another program made for a running program's
// payment go with its journal at its own checkpoint.
TEST(OneFlushActions, NotesOfWritesACheckpointVoidedGoWithTheirJournal) {
  ftest::RecordingMessages msgs;
  addCustomersWithAnOrder(2, 22000);
  deliverHere(1, "7000");
  deliverHere(2, "7000");
  const uint32_t row = ledgerRowOf("1"), other = ledgerRowOf("2");
  auto notes = [] { return QDir(xActionFolder(xServerPath())).entryList({"*.LOGGED"}, QDir::Files); };
  bool acknowledged = false;
  EXPECT_FALSE(runStopped(
      Stop::Kill, 0,
      [&] {
        payHereThenElsewhere(row, other, "1000", true, [&] {
          if (notes().isEmpty()) _exit(4);  // the other program's checkpoint noted the payment's writes
          xCheckpointActions();
          if (!notes().isEmpty()) _exit(5);
        });
      },
      acknowledged));
  EXPECT_TRUE(acknowledged);
  EXPECT_TRUE(notes().isEmpty()) << notes().join(",").toStdString();
  expectOneReceivableOf("1", 4000);
}

// Two payments of one customer in turn before their checkpoint, then the
// power goes: the second took the first back (the balance again what the
// first found), and its commits found their logs past their limit, so
// that the logs were checkpointed first (the first payment's writes
// flushed with the tables, its entries voided); another writer's flushes
// then made the second's entries durable. The first's journal comes back
// with nothing in the logs to say that its writes are on the disk, but the
// second's say that theirs are, and with them everything written before in
// the same records: the first is not made again over the second.
TEST(OneFlushActions, AnEarlierPaymentIsNotWrittenAgainOverALaterOneWhoseLogEntryCameBackAfterAPowerCut) {
  ftest::RecordingMessages msgs;
  addCustomersWithAnOrder(2, 22000);
  deliverHere(1, "7000");
  deliverHere(2, "7000");
  const uint32_t row = ledgerRowOf("1"), other = ledgerRowOf("2");
  ASSERT_GT(row, 0u);
  ASSERT_GT(other, 0u);
  bool acknowledged = false;
  ASSERT_TRUE(runStopped(
      Stop::PowerCut, 0,
      [&] {
        xbase::setCheckpointDelay(std::chrono::seconds(60));
        const uint64_t limit = xbase::redoLogLimit();
        payInTurn(
            row, {"3000", "0"}, [] { xbase::setRedoLogLimit(1); },
            [&] {
              xbase::setRedoLogLimit(limit);
              // A PC that flushes every commit pays on another customer.
              const pid_t pc = ::fork();
              if (pc == 0) {
                odtest::neverStopAtFlush();
                xSetActionsFlushLater(false);
                _exit(payHere(other, "1000") ? 0 : 3);
              }
              int status = 0;
              ::waitpid(pc, &status, 0);
              if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(3);
              ::raise(SIGKILL);
            });
      },
      acknowledged));
  const QStringList cameBack =
      QDir(xActionFolder(xServerPath())).entryList({"L*.ACT", "L*.DONE"}, QDir::Files, QDir::Name);
  EXPECT_EQ(cameBack.size(), 2) << cameBack.join(",").toStdString();
  settleAsTheNextProgram(Stop::PowerCut);
  EXPECT_EQ(ledgerOf("1").balance, 7000);
  EXPECT_EQ(std::llround(guestValue("1", "DQM18")), 7000);
  EXPECT_EQ(ledgerOf("2").balance, 6000);
  EXPECT_EQ(std::llround(guestValue("2", "DQM18")), 6000);
}

// Two payments on one customer's ledger row, both acknowledged, with the
// machine's clock set back an hour between them (NTP, or a clerk setting
// the date), then the power goes before their checkpoint. The next program
// makes them again in the order they were made, not in the order the wall
// clock gives them: the books come back as the second left them.
TEST(OneFlushActions, PaymentsWithTheClockSetBackBetweenThemComeBackInTheOrderTheyWereMadeAfterAPowerCut) {
  ftest::RecordingMessages msgs;
  const uint32_t row = deliveredWithAReceivable();
  ASSERT_GT(row, 0u);
  bool acknowledged = false;
  ASSERT_TRUE(runStopped(
      Stop::PowerCut, 0,
      [&] {
        xbase::setCheckpointDelay(std::chrono::seconds(60));
        payInTurn(
            row, {"1234", "4889"}, [] { odtest::stepWallClock(-std::chrono::hours(1)); }, [] { ::raise(SIGKILL); });
      },
      acknowledged));
  settleAsTheNextProgram(Stop::PowerCut);
  expectOneReceivableOf("1", 2111);
}

// The disk fills at any write of a delivery that makes a file larger (a
// journal that did not find a spare, a log, the receivable's row in the
// ledger): the clerk is told the disk is full, and the clerk's retry on
// the still full disk sets nothing aside and books nothing twice. Once
// there is room the next write of the ledger (another order's delivery)
// finishes a delivery whose journal was made; one that never began is
// delivered again by the clerk. Either way: delivered once, one
// receivable, the balance as it books it.
TEST(OneFlushActions, ADeliveryTheDiskFillsUnderIsWholeOnceThereIsRoomAgain) {
  ftest::RecordingMessages msgs;
  constexpr int kOrders = 240;
  addCustomersWithAnOrder(kOrders, 22000);
  // The writes of a delivery that make a file larger, on a first one with room.
  int growing = 0;
  {
    odtest::DiskFull counting(1 << 30);
    ASSERT_EQ(deliverHere(kOrders, "7000").Outcome, TDeliveryOutcome::Delivered);
    growing = counting.grown();
  }
  ASSERT_GT(growing, 0);
  ASSERT_LT(growing, kOrders / 2 - 1);
  const QString fullText = QStringLiteral("디스크에 빈 공간이 없어");
  int halfWay = 0;  // rounds whose delivery the next write finished
  uint32_t order = 0;
  // Every point under ORDERDESK_KILL_POINTS=all; otherwise every eighth
  // from one the run's seed picks (a plain run meets each file a delivery
  // makes larger: the tables' logs, the ledger), and the last.
  const char* every = std::getenv("ORDERDESK_KILL_POINTS");
  const int stride = every && std::string(every) == "all" ? 1 : 8;
  std::vector<int> points;
  for (int p = static_cast<int>(ftest::KillPoints::seed() % static_cast<uint64_t>(stride)); p < growing; p += stride)
    points.push_back(p);
  points.push_back(growing);
  for (const int point : points) {
    SCOPED_TRACE("the disk full after " + std::to_string(point) + " growing writes");
    const uint32_t mine = ++order, next = ++order;
    const QString customer = QString::number(mine), other = QString::number(next);
    msgs.texts.clear();
    bool refused = false;
    {
      odtest::DiskFull disk(point);
      for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        try {
          if (deliverHere(mine, "7000").Outcome == TDeliveryOutcome::Delivered) break;
        } catch (const std::exception& e) {
          refused = true;
          EXPECT_TRUE(xEngineErrorText(e).contains(fullText)) << e.what();
        }
      }
    }
    EXPECT_TRUE(QDir(xActionFolder(xServerPath())).entryList({"*.ASIDE"}, QDir::Files).isEmpty());
    EXPECT_EQ(deliverHere(next, "1000").Outcome, TDeliveryOutcome::Delivered);
    for (const QString& m : msgs.texts)
      EXPECT_FALSE(m.contains(QStringLiteral("마무리하지 못했습니다"))) << m.toStdString();
    if (!deliveredWhole(mine, customer)) {
      // It never began: the clerk delivers it again.
      EXPECT_EQ(std::llround(guestValue(customer, "DQM18")), 0);
      EXPECT_EQ(deliverHere(mine, "7000").Outcome, TDeliveryOutcome::Delivered);
    } else if (refused) {
      ++halfWay;
    }
    EXPECT_TRUE(deliveredWhole(mine, customer));
    expectOneReceivableOf(customer, 7000);
    expectOneReceivableOf(other, 1000);
    EXPECT_TRUE(QDir(xActionFolder(xServerPath())).entryList({"*.ACT", "*.ASIDE"}, QDir::Files).isEmpty());
    if (::testing::Test::HasFailure()) return;
  }
  std::printf("a delivery: %d writes that make a file larger, %d rounds finished by the next write\n", growing,
              halfWay);
}

// The power cut's disk itself: a journal removed after its folder's flush
// keeps its name and text on that disk, though the file system gives its
// inode's number to a spare made after it and flushed (the removal reaches
// the file system's journal first, so the disk never holds the old name
// over the new file). Taken for the same file, the removed journal came
// back as the spare's zeros, and the next program set it aside as empty.
TEST(PowerCutDisk, AFileRemovedKeepsWhatItHeldWhenANewFileTakesItsInodesNumber) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(xServerPath().toStdString()) / "ACTION";
  fs::create_directories(folder);
  odtest::PowerCutDisk disk(QDir::tempPath().toStdString() + "/inode-reuse-disk-" + std::to_string(::getpid()));
  // A journal flushed with its folder, removed, and a spare made at once:
  // ext4 hands the number just freed to the next file made in its folder,
  // unless another program's file took it first (then again, with the
  // next journal).
  fs::path journal, spare;
  for (int round = 0; round < 200 && spare.empty(); ++round) {
    journal = folder / ("L-removed-" + std::to_string(round) + ".DONE");
    ftest::writeFile(QString::fromStdString(journal.string()), "journal text\n");
    disk.flushed(journal.string());
    disk.flushed(folder.string());
    struct stat was {};
    ASSERT_EQ(::stat(journal.c_str(), &was), 0);
    fs::remove(journal);
    const fs::path made = folder / ("S-spare-" + std::to_string(round) + ".SPR");
    ftest::writeFile(QString::fromStdString(made.string()), QByteArray(4096, '\0'));
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    if (st.st_ino == was.st_ino) spare = made;
  }
  if (spare.empty()) GTEST_SKIP() << "this file system gave a removed file's number to none of 200 new files";
  disk.flushed(spare.string());
  disk.powerBack();
  EXPECT_EQ(ftest::readFile(QString::fromStdString(journal.string())), "journal text\n");
  EXPECT_FALSE(fs::exists(spare)) << "the spare's name was never flushed with its folder";
}
