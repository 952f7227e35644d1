// A customer's renumbering or deletion killed at each of its writes (the
// master's row, the change-log row, every row and file that carries the
// number, in every table and every day table), then another PC doing what
// the clerk does next: renumber (or delete) again, then take a payment on
// the customer's receivable. Afterwards no row stands under the old number,
// every customer's DQM18 is the sum of their ledger rows, no order has two
// receivables, the change log holds the change once and no journal is left.
// Each run visits a sample of the kill points, a long run every one
// (ftest::KillPoints).
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "CustomersTestSupport.h"
#include "GuestCarriers.h"
#include "foundation/tests/ActionKillSupport.h"
#include "ledger/LedgerListKit.h"
#include "orders/history/uDqMisuOne.h"
#include "orderlib/uLibDQPrt.h"
#include "tables/xActionJournal.h"
#include "tables/xFirstStart.h"
#include "tables/xMemoFiles.h"
#include "testsupport/TestPaths.h"

namespace {

using ctest::eventsOf;
using ctest::kGuestKillDays;
using ctest::no;
using ctest::rowsOf;
using ctest::seedGuest;

// DQM18 of the live customer n.
qint64 balanceOf(int n) {
  ctest::Tables tt;
  tt.dqm.setOrder(0);
  for (tt.dqm.table().goTop(); !tt.dqm.table().eof(); tt.dqm.table().skip(1))
    if (tt.dqm.fieldText("KVM05") == no(n)) return std::llround(tt.dqm.table().number("DQM18"));
  return -1;
}

// Every live customer's DQM18 against the sum of their ledger rows, and
// their receivables (rows booking an amount) one per order time.
void expectBalancesMatchTheLedger() {
  ctest::Tables tt;
  std::map<QString, qint64> balance;
  std::map<QString, QStringList> booked;
  tt.dqs.setOrder(0);
  for (tt.dqs.table().goTop(); !tt.dqs.table().eof(); tt.dqs.table().skip(1)) {
    xbase::Table& t = tt.dqs.table();
    const QString who = tt.dqs.fieldText("DQS01");
    balance[who] += std::llround(t.number("DQS05") - t.number("DQS12") - t.number("DQS22"));
    if (t.number("DQS05") > 0) booked[who] << tt.dqs.fieldText("DQS02") + " " + tt.dqs.fieldText("DQS03");
  }
  tt.dqm.setOrder(0);
  for (tt.dqm.table().goTop(); !tt.dqm.table().eof(); tt.dqm.table().skip(1)) {
    const QString who = tt.dqm.fieldText("KVM05");
    EXPECT_EQ(std::llround(tt.dqm.table().number("DQM18")), balance[who]) << who.toStdString();
    QStringList times = booked[who];
    EXPECT_EQ(times.removeDuplicates(), 0) << who.toStdString();
  }
}

int customersPeer(const QStringList& args) { return QProcess::execute(CUSTOMERS_PEER, args); }

class GuestKill : public ::testing::Test {
 protected:
  void SetUp() override {
    xLayOutDataRoot(xServerPath());
    ctest::ensureTables({"KVDOC", "DQA", "KVCID", "KVCIDT"});
  }
  ftest::RecordingMessages messages;
};

}  // namespace

// The ledger's F2 (one customer's new number) killed at each step, then the
// clerk renumbers the customer again and takes a payment of 3,000 on its
// first receivable. The steps: -1 the journal being made, 0 the journal, 1
// the master's row, 2 the change-log row, 3-4 the sales, 5-6 the
// receivables, 7 the anniversary, 8 the registration, 9 the document slot,
// 10 the repeat-order slot, 11-12 the calls, 13-14 the two day tables'
// orders, 15 the picture, 16 the memo left at the new number put aside, 17
// the memo.
TEST_F(GuestKill, ARenumberingKilledAtAnyStepIsFinishedWholeByTheNextPc) {
  ftest::killAtSteps("renumbering", 19, [&](int step, bool& killed) {
    const int oldNo = 20 + step, newNo = 900 + step;
    SCOPED_TRACE("renumbering killed at step " + std::to_string(step));
    seedGuest(oldNo, newNo);
    killed = ftest::killedAtStep("renumber", step, [&] {
      xDataSet dqm, events;
      OpenDQMTable(xServerPath(), dqm, false);
      OpenKVEVENT(xServerPath(), events, false);
      dqm.setOrderByName("KVM05");
      if (!dqm.seek(no(oldNo))) std::_Exit(3);
      xWithLedgerRenumbering<xCustomerRenumbering>(dqm, events, xServerPath(), [&](TLibProcChange& p) {
        return p.ChangeOneTo(dqm.table().recNo(), no(oldNo), no(newNo));
      });
    });
    // The clerk renumbers the customer again on another PC: it stands under
    // its old number when nothing was written, and is renumbered then; once
    // the journal stands, that PC's first open of the master finishes the
    // dead program's change, so the old number is gone.
    const int rc = customersPeer({"renumber", QString::number(oldNo), QString::number(newNo)});
    EXPECT_EQ(rc, step < 0 && killed ? 0 : 3);
    // Then opens the customer's receivables under the new number (which
    // finishes what a dead program left) and books a payment on the first.
    uint32_t receivable = 0;
    {
      xDataSet dqm;
      OpenDQMTable(xServerPath(), dqm, true);
      Receivables ledger(dqm, no(newNo));
      ASSERT_TRUE(ledger.open());
      ledger.ledger().table().goTop();
      if (!ledger.ledger().table().eof()) receivable = ledger.ledger().table().recNo();
    }
    ASSERT_GT(receivable, 0u);
    EXPECT_EQ(QProcess::execute(ORDERS_PEER, {xServerPath(), "2025.03.10", "pay", QString::number(receivable), "3000"}),
              0);

    for (const auto& [table, rows] : rowsOf(oldNo))
      EXPECT_EQ(rows, 0) << table.toStdString() << " under the old number";
    const std::map<QString, int> carried = rowsOf(newNo);
    for (const auto& [table, rows] : carried)
      EXPECT_EQ(rows, table == "DQH" || table == "DQS" ? 2 : 1) << table.toStdString() << " under the new number";
    EXPECT_EQ(balanceOf(newNo), 9000);
    EXPECT_EQ(xReadMemoLines(xCustomerMemoPath(no(newNo))), QStringList{"메모" + QString::number(oldNo)});
    const QStringList aside =
        QDir(xServerPath() + "/MEMO").entryList({"DQM-" + QString::number(newNo) + ".replaced-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(xReadMemoLines(xServerPath() + "/MEMO/" + aside[0]), QStringList{"남은메모"});
    EXPECT_EQ(eventsOf("변경", oldNo), 1);
    expectBalancesMatchTheLedger();
    EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
  });
}

// A customer's deletion (the customer screen's or the ledger's) killed at
// each step, then the clerk deletes the customer again on another PC. The
// steps: -1 the journal being made, 0 the journal, 1 the change-log row, 2
// the anniversary, 3 the registration, 4 the document slot, 5 the picture,
// 6 the master's row. Afterwards the customer and its linked rows and
// picture are gone, the deletion is logged once, and its sales, receivables,
// calls and memo stay.
TEST_F(GuestKill, ADeletionKilledAtAnyStepIsFinishedWholeByTheNextPc) {
  ftest::killAtSteps("deletion", 8, [&](int step, bool& killed) {
    const int n = 60 + step;
    SCOPED_TRACE("deletion killed at step " + std::to_string(step));
    seedGuest(n, 0);
    killed = ftest::killedAtStep("guestdel", step, [&] {
      ctest::Tables tt;
      CustomerWriter writer(tt.dqm, tt.dqs, tt.kvms, tt.events);
      tt.dqm.setOrderByName("KVM05");
      if (!tt.dqm.seek(no(n)) || !writer.Delete()) std::_Exit(3);
    });
    // The clerk deletes the customer on another PC: done at once when
    // nothing was written; otherwise the other PC's first write of the data
    // root (its tables' open) finishes the dead program's deletion, and the
    // customer is found gone.
    const int rc = customersPeer({"delete", QString::number(n)});
    EXPECT_EQ(rc, step < 0 && killed ? 0 : 3);
    // A customer already gone leaves the clerk nothing to do: the next
    // action of any PC (here a backup's moment) removes the spent journal.
    if (rc == 3) xActionMoment moment(xServerPath());
    const std::map<QString, int> left = rowsOf(n);
    for (const auto& [table, rows] : left) {
      const bool stays = table == "DQH" || table == "DQS" || table == "DQA" || table == "KVCIDT" || table == "KVCID" ||
                         table == "memo" || kGuestKillDays.contains(table);
      EXPECT_EQ(rows, !stays ? 0 : table == "DQH" || table == "DQS" ? 2 : 1) << table.toStdString();
    }
    EXPECT_EQ(eventsOf("삭제", n), 1);
    EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
  });
}
