// Two PCs acting on one order or one ledger row at once: exactly one of them
// happens, the other is refused with its message and writes nothing, and the
// customer's counters agree with the live orders and the ledger. Also a
// delivery repeated after a failed ledger append, the SEQ of a new order
// after a re-accept, a consistent copy taken while orders are saved, and a
// random day of three PCs.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "DeliveryTestSupport.h"
#include "EntryTestSupport.h"
#include "OrderSaver.h"
#include "PeerTestSupport.h"
#include "board/uDQDayBoard.h"
#include "delivery/uDQDayBD.h"
#include "delivery/uDQDayDelList.h"
#include "history/uDQHistScan.h"
#include "history/uDqMisuOne.h"
#include "platform/xbase/TableCopy.h"
#include "testsupport/TestHome.h"
#include "text/xClock.h"
#include "testsupport/TestPaths.h"

using namespace dtest;
using ptest::Holder;
using ptest::ShortLocks;

namespace {

const QString kDate = "2025.03.08";

// Empties the test's data root (each case of a table starts afresh).
void freshRoot() {
  QDir root(xServerPath());
  for (const QFileInfo& f : root.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (f.isDir())
      QDir(f.absoluteFilePath()).removeRecursively();
    else
      QFile::remove(f.absoluteFilePath());
  }
}

void setGuestNumber(const QString& no, const char* field, double value) {
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  dqm.setOrderByName("KVM05");
  ASSERT_TRUE(dqm.seek(xPadLeft(no, 10)));
  xbase::Table& t = dqm.table();
  t.lockRecord(t.recNo());
  t.replace(field, value);
  t.commit();
  t.unlockRecord(t.recNo());
}

qint64 guest(const QString& no, const char* field) { return std::llround(guestValue(no, field)); }

QString dayField(uint32_t recno, const char* field) {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTo(recno);
  return day.fieldText(QString::fromLatin1(field));
}

// Customer 1 (12,000 receivable, one visit of 7,000) with its order of
// 7,000 (one history row) at record 1 of the test day.
void oneCountedOrder() {
  addGuests({{"1", "홍길동", "02-123-4567", "", "", "", 1, 7000, 0}});
  setGuestNumber("1", "DQM18", 12000);
  addOrders({{"1", "홍길동", "행복아파트", 7000, {{"짜장면", 1}}}});
  addLines({{"250308-0001", "1", "1", "11:30", "2025.03.08", 7000}});
}

int runPeer(const QStringList& args, QString* err = nullptr) {
  QProcess p;
  p.start(ORDERS_PEER, QStringList{xServerPath(), kDate} + args);
  EXPECT_TRUE(p.waitForFinished(60000));
  if (err) *err = QString::fromUtf8(p.readAllStandardError());
  return p.exitCode();
}

}  // namespace

// ---- delivery against cancel -------------------------------------------------------------

TEST(OrderRaces, DeliveryAndCancelInEitherOrderOnlyTheFirstHappens) {
  for (const bool cancelFirst : {true, false}) {
    SCOPED_TRACE(cancelFirst ? "cancel first" : "delivery first");
    freshRoot();
    xFixedClock clock(dayAt("12:40:00"));
    ftest::RecordingMessages msgs;
    oneCountedOrder();
    BoardTables t;
    t.day.table().goTo(1);
    Delivery delivery(kDay, t.guests, t.day, t.history);  // the dialog shows the order
    QString err;
    if (cancelFirst) {
      ASSERT_EQ(runPeer({"cancel", "1"}, &err), 0) << err.toStdString();
      const TDeliveryResult r = delivery.Deliver({"김배달", "", "", "5000"}, t.dqs);
      EXPECT_EQ(r.Outcome, TDeliveryOutcome::Cancelled);
      EXPECT_EQ(r.Message, Delivery::CancelledMessage());
      EXPECT_TRUE(msgs.messages.isEmpty()) << msgs.messages.join("|").toStdString();
      EXPECT_EQ(dayField(1, "DQDK3"), "D");
      EXPECT_EQ(dayField(1, "DQD05"), "");
      EXPECT_EQ(guest("1", "DQM02"), 0);
      EXPECT_EQ(guest("1", "DQM03"), 0);
      EXPECT_EQ(guest("1", "DQM18"), 12000);
      EXPECT_EQ(liveRows("DQS.DBF"), 0);
      EXPECT_TRUE(historyOf("250308-0001").empty());
    } else {
      EXPECT_EQ(delivery.Deliver({"김배달", "", "", "5000"}, t.dqs).Outcome, TDeliveryOutcome::Delivered);
      EXPECT_EQ(runPeer({"cancel", "1"}, &err), 1);
      EXPECT_TRUE(err.contains("배달처리된")) << err.toStdString();
      EXPECT_EQ(dayField(1, "DQDK3"), "");
      EXPECT_EQ(dayField(1, "DQD05"), "12:40");
      EXPECT_EQ(guest("1", "DQM02"), 1);
      EXPECT_EQ(guest("1", "DQM03"), 7000);
      EXPECT_EQ(guest("1", "DQM18"), 17000);
      EXPECT_EQ(liveRows("DQS.DBF"), 1);
      ASSERT_EQ(historyOf("250308-0001").size(), 1u);
      EXPECT_TRUE(msgs.messages.isEmpty()) << msgs.messages.join("|").toStdString();
    }
  }
}

// Two peers meet at the order's lock (a third holds it while both start):
// exactly one wins, the other exits refused.
TEST(OrderRaces, TwoPeersMeetingAtTheOrdersLockOneWins) {
  struct Case {
    const char* name;
    QStringList first, second;
    bool cancelled;  // the order starts cancelled (re-accepts)
  } cases[] = {
      {"deliver-cancel", {"deliver", "1", "박배달", "5000"}, {"cancel", "1"}, false},
      {"deliver-deliver", {"deliver", "1", "박배달", "5000"}, {"deliver", "1", "이배달", "5000"}, false},
      {"reaccept-reaccept", {"reaccept", "1"}, {"reaccept", "1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshRoot();
    oneCountedOrder();
    if (c.cancelled) {
      BoardTables t;
      ASSERT_EQ(xCancelDayOrder(t.day, 1, t.guests, t.history), TCancelOutcome::Cancelled);
    }
    int exits[2] = {-1, -1};
    {
      Holder holder({"dayrow", "1"});
      QProcess a, b;
      a.start(ORDERS_PEER, QStringList{xServerPath(), kDate} + c.first);
      b.start(ORDERS_PEER, QStringList{xServerPath(), kDate} + c.second);
      ASSERT_TRUE(a.waitForStarted(5000));
      ASSERT_TRUE(b.waitForStarted(5000));
      QThread::msleep(600);
      holder.release();
      ASSERT_TRUE(a.waitForFinished(60000));
      ASSERT_TRUE(b.waitForFinished(60000));
      exits[0] = a.exitCode();
      exits[1] = b.exitCode();
      EXPECT_EQ(std::min(exits[0], exits[1]), 0) << a.readAllStandardError().toStdString();
      EXPECT_EQ(std::max(exits[0], exits[1]), 1) << b.readAllStandardError().toStdString();
    }
    const bool cancelled = dayField(1, "DQDK3") == "D";
    const bool delivered = !xIsBlank(dayField(1, "DQD05"));
    EXPECT_FALSE(cancelled && delivered);
    // The counters follow the one action that happened.
    EXPECT_EQ(guest("1", "DQM02"), cancelled ? 0 : 1);
    EXPECT_EQ(guest("1", "DQM03"), cancelled ? 0 : 7000);
    EXPECT_EQ(guest("1", "DQM18"), delivered ? 17000 : 12000);
    EXPECT_EQ(liveRows("DQS.DBF"), delivered ? 1 : 0);
    EXPECT_EQ(historyOf(dayField(1, "DQD1Q").trimmed()).size(), cancelled ? 0u : 1u);
  }
}

// ---- a payment against the deletion of its ledger row ----------------------------------------

TEST(OrderRaces, PaymentAndDeletionOfOneLedgerRowInEitherOrderOnlyTheFirstHappens) {
  for (const bool payFirst : {true, false}) {
    SCOPED_TRACE(payFirst ? "payment first" : "deletion first");
    freshRoot();
    ftest::RecordingMessages msgs;
    addGuests({{"1", "홍길동"}});
    setGuestNumber("1", "DQM18", 5000);
    {
      xDataSet s;
      OpenDQSTable(xServerPath(), s, false);
      ftest::appendRow(s, {{"DQS01", xPadLeft("1", 10)},
                           {"DQS02", kDate},
                           {"DQS03", "11:30"},
                           {"DQS04", "7000"},
                           {"DQS05", "5000"},
                           {"DQS06", "5000"},
                           {"DQS09", "5000"},
                           {"DQS55", "B"}});
    }
    xDataSet guests;
    OpenDQMTable(xServerPath(), guests, true);
    Receivables screen(guests, "1");
    ASSERT_TRUE(screen.open());
    ASSERT_EQ(screen.rowCount(), 1);
    QString err;
    if (payFirst) {
      ASSERT_EQ(runPeer({"pay", "1", "3000"}, &err), 0) << err.toStdString();
      EXPECT_FALSE(screen.DeleteCurrent());
      ASSERT_EQ(msgs.messages.size(), 1);
      EXPECT_EQ(msgs.messages[0], xMisuRowChangedMessage());
      EXPECT_EQ(liveRows("DQS.DBF"), 1);
      EXPECT_EQ(guest("1", "DQM18"), 2000);
    } else {
      ASSERT_EQ(runPeer({"misudel", "1", "1"}, &err), 0) << err.toStdString();
      const auto paid =
          xBookMisuPayment(screen.ledger(), guests, {kDate, "3000", QString(), QString(), std::make_pair(0LL, 0LL)});
      EXPECT_FALSE(paid.has_value());
      ASSERT_EQ(msgs.messages.size(), 1);
      EXPECT_EQ(msgs.messages[0], xMisuRowGoneMessage());
      EXPECT_EQ(liveRows("DQS.DBF"), 0);
      EXPECT_EQ(guest("1", "DQM18"), 5000);
    }
  }
}

// ---- a delivery run again after its ledger append failed ---------------------------------------

TEST(Delivery, RunAgainAfterAFailedLedgerAppendRaisesTheBalanceOnce) {
  for (const bool sameDialog : {true, false}) {
    SCOPED_TRACE(sameDialog ? "F12 again" : "a new dialog");
    freshRoot();
    xFixedClock clock(dayAt("12:40:00"));
    ftest::RecordingMessages msgs;
    oneCountedOrder();
    std::unique_ptr<BoardTables> t;
    std::unique_ptr<Delivery> first;
    {
      ShortLocks shortLocks;
      t = std::make_unique<BoardTables>();
      t->day.table().goTo(1);
      first = std::make_unique<Delivery>(kDay, t->guests, t->day, t->history);
      Holder holder({"dqsheader"});
      EXPECT_THROW(first->Deliver({"김배달", "", "", "5000"}, t->dqs), std::exception);
    }
    // Its journal was on the disk: the next writable open of one of its
    // tables (this check's own) finishes it whole, the balance raised once.
    EXPECT_EQ(guest("1", "DQM18"), 17000);
    EXPECT_EQ(liveRows("DQS.DBF"), 1);
    EXPECT_EQ(dayField(1, "DQD05"), "12:40");
    t->day.table().goTo(1);
    std::unique_ptr<Delivery> fresh;
    if (!sameDialog) fresh = std::make_unique<Delivery>(kDay, t->guests, t->day, t->history);
    Delivery& again = sameDialog ? *first : *fresh;
    // The same dialog answers delivered, a new one finds the order
    // delivered already.
    EXPECT_EQ(again.Deliver({"김배달", "", "", "5000"}, t->dqs).Outcome,
              sameDialog ? TDeliveryOutcome::Delivered : TDeliveryOutcome::AlreadyDelivered);
    EXPECT_EQ(guest("1", "DQM18"), 17000);
    EXPECT_EQ(liveRows("DQS.DBF"), 1);
    EXPECT_EQ(dayField(1, "DQD05"), "12:40");
    // A third run finds the order delivered and books nothing.
    EXPECT_EQ(again.Deliver({"김배달", "", "", "5000"}, t->dqs).Outcome, TDeliveryOutcome::AlreadyDelivered);
    EXPECT_EQ(guest("1", "DQM18"), 17000);
    EXPECT_EQ(liveRows("DQS.DBF"), 1);
  }
}

// The order's sale changed on another PC after the dialog showed it.
TEST(Delivery, AnOrderChangedSinceTheDialogShowedItIsRefused) {
  ftest::RecordingMessages msgs;
  oneCountedOrder();
  BoardTables t;
  t.day.table().goTo(1);
  Delivery delivery(kDay, t.guests, t.day, t.history);
  QString err;
  ASSERT_EQ(runPeer({"change", "1", "3"}, &err), 0) << err.toStdString();
  const TDeliveryResult r = delivery.Deliver({"김배달", "", "", "5000"}, t.dqs);
  EXPECT_EQ(r.Outcome, TDeliveryOutcome::Changed);
  EXPECT_EQ(r.Message, Delivery::ChangedMessage());
  EXPECT_TRUE(msgs.messages.isEmpty()) << msgs.messages.join("|").toStdString();
  EXPECT_EQ(dayField(1, "DQD05"), "");
  EXPECT_EQ(guest("1", "DQM18"), 12000);
  EXPECT_EQ(liveRows("DQS.DBF"), 0);
}

// ---- SEQ of a new order after a re-accept ---------------------------------------------------------

TEST(OrderSeq, ANewOrderAfterACancelAndReacceptTakesTheHighestLiveSeqPlusOne) {
  xFixedClock clock(dayAt("12:40:00"));
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addOrders({{"1", "홍길동", "집", 6000, {{"짜장면", 1}}},
             {"1", "홍길동", "집", 6000, {{"짜장면", 1}}},
             {"1", "홍길동", "집", 6000, {{"짜장면", 1}}}});
  {
    BoardTables t;
    ASSERT_EQ(xCancelDayOrder(t.day, 2, t.guests, t.history), TCancelOutcome::Cancelled);
    const TReacceptResult r = xReacceptOrder(xServerPath(), kDay, t.day, 2);
    ASSERT_EQ(r.Outcome, TReacceptOutcome::Reaccepted);
    EXPECT_EQ(r.Seq, 4);
  }
  TOrderWindowArgs a = etest::knownCustomerArgs("1");
  a.OrderDate = dayAt("12:41:00");
  auto d = etest::loadDraft(a);
  for (int i = 1; i <= 14; ++i) d->Lines.Quantities[i] = 0;
  d->Lines.Names[1] = "짬뽕";
  d->Lines.Kinds[1] = "    ";
  d->Lines.Prices[1] = 7000;
  d->Lines.Quantities[1] = 1;
  OrderSaver saver(*d);
  ASSERT_EQ(saver.Save(), OrderSaver::Result::Saved);
  EXPECT_EQ(saver.seq(), 5);
  std::multiset<QString> seqs;
  for (uint32_t r = 1; r <= 4; ++r)
    if (xIsBlank(dayField(r, "DQDK3"))) seqs.insert(dayField(r, "DQD00").trimmed());
  EXPECT_EQ(seqs, (std::multiset<QString>{"1", "3", "4", "5"}));
}

// ---- an order's rows appear together ----------------------------------------------------------------

// A backup's consistent copy of the day table and the history, taken again
// and again while another PC saves orders: every order in a copy has its
// history rows in the same copy.
TEST(OrderSave, AConsistentCopyNeverHoldsAnOrderWithoutItsHistoryRows) {
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addOrders({{"1", "홍길동", "집", 6000, {{"짜장면", 1}}}});
  addLines({{"250308-0001", "1", "1"}});
  const QString copyDir = QString::fromStdString(odtest::home()) + "/copy";
  QDir().mkpath(copyDir);
  xDataSet day, dqh;
  OpenDayTable(xServerPath(), day, false, dayName());
  OpenDQHTable(xServerPath(), dqh, false);
  const std::string dayPath = day.table().path(), dqhPath = dqh.table().path();
  day.close();
  dqh.close();
  QProcess saver;
  saver.start(ORDERS_PEER, {xServerPath(), kDate, "save", "known", "40", "1"});
  ASSERT_TRUE(saver.waitForStarted(5000));
  int copies = 0, torn = 0;
  while (saver.state() != QProcess::NotRunning || copies == 0) {
    saver.waitForFinished(1);
    xbase::copyTablesConsistently(
        {{dayPath, (copyDir + "/DAY.DBF").toStdString(), ""}, {dqhPath, (copyDir + "/DQH.DBF").toStdString(), ""}});
    ++copies;
    std::set<std::string> orders, withRows;
    xbase::Table d, h;
    d.open((copyDir + "/DAY.DBF").toStdString());
    h.open((copyDir + "/DQH.DBF").toStdString());
    d.scanRecords(1, d.recCount(), [&](const xbase::RecordView& r) {
      if (!r.deleted()) orders.insert(std::string(r.raw(static_cast<size_t>(r.find("DQD1Q")))));
      return true;
    });
    h.scanRecords(1, h.recCount(), [&](const xbase::RecordView& r) {
      if (!r.deleted()) withRows.insert(std::string(r.raw(static_cast<size_t>(r.find("DQH1Q")))));
      return true;
    });
    d.close();
    h.close();
    for (const std::string& o : orders)
      if (!withRows.count(o)) ++torn;
  }
  EXPECT_EQ(saver.exitCode(), 0) << saver.readAllStandardError().toStdString();
  EXPECT_GT(copies, 5);
  EXPECT_EQ(torn, 0) << "of " << copies << " copies";
}

// ---- a random day of three PCs --------------------------------------------------------------------

// Three peers take, change, cancel, re-accept and deliver orders and book
// payments for a while (ORDERS_RANDOM_DAY_SECONDS, default 20); afterwards
// every customer's counters equal what the live orders and the ledger say.
TEST(OrderRaces, ARandomDayOfThreePeersEndsWithCountersMatchingTheRows) {
  addGuests({{"1", "홍길동"}, {"2", "김철수"}, {"3", "이영희"}});
  addOrders({{"1", "홍길동", "집", 6000, {{"짜장면", 1}}}});
  addLines({{"250308-0001", "1", "1"}});
  setGuestNumber("1", "DQM02", 1);
  setGuestNumber("1", "DQM03", 6000);
  const QByteArray env = qgetenv("ORDERS_RANDOM_DAY_SECONDS");
  const QString seconds = env.isEmpty() ? QStringLiteral("20") : QString::fromLatin1(env);
  std::vector<std::unique_ptr<QProcess>> peers;
  for (int i = 0; i < 3; ++i) {
    peers.push_back(std::make_unique<QProcess>());
    peers.back()->start(ORDERS_PEER, {xServerPath(), kDate, "random", seconds, QString::number(17 + i), "1", "2", "3"});
    ASSERT_TRUE(peers.back()->waitForStarted(5000));
  }
  std::map<QString, int> done;
  for (auto& p : peers) {
    ASSERT_TRUE(p->waitForFinished(seconds.toInt() * 1000 + 120000));
    EXPECT_EQ(p->exitCode(), 0);
    for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
      const QStringList f = line.split(' ');
      if (f.at(0) == "longest") continue;  // the peer's longest action
      done[f.at(0)] += f.at(1).toInt();
      EXPECT_EQ(f.at(3), "0") << line.toStdString() << "\n" << p->readAllStandardError().toStdString();
    }
  }
  for (const char* a : {"new", "change", "cancel", "reaccept", "deliver", "pay"}) EXPECT_GT(done[a], 0) << a;

  struct Expect {
    qint64 visits = 0, total = 0, receivable = 0;
  };
  std::map<QString, Expect> want;
  std::set<QString> liveNumbers;
  int delivered = 0;
  {
    xDataSet day;
    OpenDayTable(xServerPath(), day, false, dayName());
    xbase::Table& t = day.table();
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      const bool cancelled = !xIsBlank(day.fieldText("DQDK3"));
      const bool isDelivered = !xIsBlank(day.fieldText("DQD05"));
      EXPECT_FALSE(cancelled && isDelivered) << "row " << r;
      if (cancelled) continue;
      Expect& e = want[day.fieldText("DQD01").trimmed()];
      ++e.visits;
      e.total += std::llround(t.number("DQD10") - t.number("DQD1B"));
      if (isDelivered) ++delivered;
      liveNumbers.insert(day.fieldText("DQD1Q").trimmed());
    }
  }
  int booked = 0;
  {
    xDataSet s;
    OpenDQSTable(xServerPath(), s, false);
    s.setOrder(0);
    xbase::Table& t = s.table();
    for (t.goTop(); !t.eof(); t.skip()) {
      ++booked;
      want[s.fieldText("DQS01").trimmed()].receivable +=
          std::llround(t.number("DQS05") - t.number("DQS12") - t.number("DQS22"));
    }
  }
  EXPECT_EQ(booked, delivered);  // every delivery booked 1,000 once
  for (const char* n : {"1", "2", "3"}) {
    const QString no = QString::fromLatin1(n);
    SCOPED_TRACE(n);
    EXPECT_EQ(guest(no, "DQM02"), want[no].visits);
    EXPECT_EQ(guest(no, "DQM03"), want[no].total);
    EXPECT_EQ(guest(no, "DQM18"), want[no].receivable);
  }
  // Every live order has its line, and no history row belongs to no live order.
  for (const QString& no : liveNumbers) EXPECT_EQ(historyOf(no).size() >= 1, true) << no.toStdString();
  {
    xDataSet h;
    OpenDQHTable(xServerPath(), h, false);
    h.setOrder(0);
    for (h.table().goTop(); !h.table().eof(); h.table().skip())
      EXPECT_TRUE(liveNumbers.count(h.fieldText("DQH1Q").trimmed())) << h.fieldText("DQH1Q").toStdString();
  }
}

// The board's F6 without the dialog stamps or undoes a delivery only on an
// order in the state the board showed; another PC's cancel or delivery
// meanwhile leaves the order and its history rows as that PC wrote them.
TEST(OrderRaces, TheBoardsStampAndUndoRefuseAnOrderAnotherPcChanged) {
  struct Case {
    const char* name;
    QStringList peer;  // what the other PC did first
    bool stamp;        // the board stamps (else undoes)
    TStampOutcome outcome;
  } cases[] = {
      {"stamp after cancel", {"cancel", "1"}, true, TStampOutcome::Cancelled},
      {"stamp after delivery", {"stamp", "1", "12:00"}, true, TStampOutcome::AlreadyDelivered},
      {"undo of an undelivered order", {"stamp", "1", ""}, false, TStampOutcome::NotDelivered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshRoot();
    oneCountedOrder();
    if (!c.stamp) setDayFields(kDay, 1, {{"DQD05", "11:50"}});
    BoardTables t;
    t.day.table().goTo(1);
    QString err;
    runPeer(c.peer, &err);
    const QString before05 = dayField(1, "DQD05"), beforeK3 = dayField(1, "DQDK3");
    const size_t rows = historyOf("250308-0001").size();
    EXPECT_EQ(xStampDayDelivery(t.day, 1, t.history, kDate, c.stamp ? "12:40" : ""), c.outcome);
    EXPECT_EQ(dayField(1, "DQD05"), before05);
    EXPECT_EQ(dayField(1, "DQDK3"), beforeK3);
    EXPECT_EQ(historyOf("250308-0001").size(), rows);
  }
}

// ---- a new day's table made by several PCs at once ---------------------------------------

TEST(OrderRaces, SeveralPcsTakingTheFirstOrderOfANewDayAllSucceed) {
  // The first order of a day makes its table and builds its index; the
  // other PCs meet the table held exclusively for that moment and wait.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const QString date = QStringLiteral("2025.04.%1").arg(10 + round);
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int i = 0; i < 6; ++i) {
      peers.push_back(std::make_unique<QProcess>());
      peers.back()->start(ORDERS_PEER, {xServerPath(), date, "append", QString::number(i + 1), "손님", "집", "1000"});
    }
    for (auto& p : peers) {
      ASSERT_TRUE(p->waitForFinished(60000));
      EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    xDataSet day;
    OpenDayTable(xServerPath(), day, false, xDayTableName(2025, 4, 10 + round));
    std::set<QString> numbers;
    for (day.table().goTop(); !day.table().eof(); day.table().skip(1)) numbers.insert(day.fieldText("DQD1Q"));
    EXPECT_EQ(numbers.size(), 6u);
  }
}

// A customer's history list shows the row of an order that another PC then
// cancels (its history rows go with it): the list's deletion of that row
// writes nothing and says so.
TEST(OrderRaces, TheHistoryListsDeletionRefusesARowACancelTookAlong) {
  ftest::RecordingMessages msgs;
  oneCountedOrder();
  HistoryScan scan;
  ASSERT_TRUE(scan.open());
  ASSERT_EQ(scan.ShowCustomer("1").Count, 1);
  scan.history().table().goTop();
  QString err;
  ASSERT_EQ(runPeer({"cancel", "1"}, &err), 0) << err.toStdString();
  EXPECT_FALSE(scan.DeleteCurrent());
  EXPECT_EQ(msgs.messages, QStringList{xHistoryRowChangedMessage()});
  EXPECT_EQ(scan.ShowCustomer("1").Count, 0);
  EXPECT_EQ(guest("1", "DQM02"), 0);
}
