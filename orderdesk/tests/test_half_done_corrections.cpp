// A delivery killed at its writes by another PC, then a clerk who sets a
// customer's 미수금 by hand: on the customer screen (F3, the amount typed,
// F12), opened before the kill or after it, or by the customer sheet import
// writing over the customer. Then the next PC's delivery of another order
// and the clerk's retry. The killed delivery is finished before the clerk's
// value is written, never over it: the customer owes what the clerk set
// plus what the delivery adds after what the clerk saw, every other
// customer's DQM18 is the sum of their ledger rows, the order is booked
// once, and no journal is left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTest>
#include <string>

#include "customers/master/uDQGuest.h"
#include "customers/master/uDQMimport.h"
#include "foundation/tests/ActionKillSupport.h"
#include "orders/tests/ActionTestSupport.h"
#include "shell/xHandOff.h"
#include "tables/xActionJournal.h"

namespace halfdonefix {

using namespace atest;

QString root() { return xServerPath(); }

// Customers 1-4 with an order of 27,000 each; customer 2 delivered with
// 20,000 unpaid. What an earlier round left goes first.
void freshShop() {
  QDir r(root());
  for (const char* table : {"DQM", "DQS", "DQH"})
    for (const char* ext : {".DBF", ".NSX", ".SMT"}) r.remove(QString::fromLatin1(table) + QString::fromLatin1(ext));
  QDir(r.filePath("DATA")).removeRecursively();
  const QDir actions(xActionFolder(root()));
  for (const QString& name : actions.entryList({"*.ACT", "*.ASIDE", "*.NEW"}, QDir::Files))
    QFile::remove(actions.filePath(name));
  ensureRoot();
  std::vector<Guest> guests;
  std::vector<Order> orders;
  std::vector<Line> lines;
  for (int i = 1; i <= 4; ++i) {
    const QString no = QString::number(i);
    guests.push_back({no, "고객" + no, {}, {}, {}, {}, 1, 27000});
    orders.push_back({no, "고객" + no, "집", 27000, {{"짜장면", 2}, {"탕수육", 1}}});
    const QString order = "250308-" + xIntPadLeft(i, 4, '0');
    lines.push_back({order, "1", no});
    lines.push_back({order, "2", no});
  }
  addGuests(guests);
  addOrders(orders);
  addLines(lines);
  ASSERT_EQ(deliverHere(2, "20000").Outcome, TDeliveryOutcome::Delivered);
}

// Another PC's delivery of order 1 (customer 1, 30,000 unpaid), killed at
// `step`: -1 before its journal is whole, 0 once it is, then after each of
// its writes (1 the ledger row, 2 the balance, 3-4 the history rows, 5 the
// order row).
void killDelivery(int step) {
  ASSERT_TRUE(ftest::killedAtStep("delivery", step, [] { deliverHere(1, "30000"); }));
}

// The next PC's delivery of order 4 and the clerk's retry of order 1; then
// customer 1 owes `owed`, every other customer what their ledger rows add
// up to, order 1 is booked once and nothing is left half-done.
void expectBooksAfterTheNextActions(qint64 owed) {
  EXPECT_EQ(deliverHere(4, "1000").Outcome, TDeliveryOutcome::Delivered);
  const TDeliveryOutcome retry = deliverHere(1, "30000").Outcome;
  EXPECT_TRUE(retry == TDeliveryOutcome::Delivered || retry == TDeliveryOutcome::AlreadyDelivered);
  EXPECT_EQ(guestValue("1", "DQM18"), owed);
  EXPECT_EQ(ledgerOf("1").receivables, 1);
  EXPECT_EQ(ledgerOf("1").balance, 30000);
  expectBalancesAgree({"1"});
  EXPECT_EQ(ledgerOf("2").balance, 20000);
  EXPECT_EQ(ledgerOf("4").balance, 1000);
  EXPECT_EQ(xActionJournals(root()), QStringList());
  EXPECT_EQ(QDir(xActionFolder(root())).entryList({"*.ASIDE"}, QDir::Files), QStringList());
}

void key(QWidget* w, int k) { QTest::keyClick(w, Qt::Key(k)); }

// The clerk's correction of customer 1's 미수금 to 4,000 on the customer
// screen: F3, the amount typed over what is shown, F12.
void correctOnScreen(TFormDQGuest& f) {
  key(&f, Qt::Key_F3);
  TxEdit* misu = f.edit(QStringLiteral("DQM18"));
  misu->setFocus();
  misu->selectAll();
  key(misu, Qt::Key_Backspace);
  QTest::keyClicks(misu, QStringLiteral("4000"));
  key(misu, Qt::Key_F12);
}

void showCustomer(TFormDQGuest& f, const QString& no) {
  f.show();
  f.guests().setOrderByName(QStringLiteral("KVM05"));
  ASSERT_TRUE(f.guests().seek(xPadLeft(no, 10)));
  f.ShowGuest();
}

TEST(HalfDoneCorrections, TheCustomerScreensCorrectionOfMisuKeepsWhatTheKilledDeliveryAdds) {
  ftest::RecordingMessages msgs;
  struct Case {
    const char* name;
    bool openedBefore;  // the screen showed the customer before the kill
  };
  const Case cases[] = {{"the screen showing the customer before the kill", true},
                        {"the screen opened after the kill", false}};
  for (const Case& c : cases) {
    const ftest::KillPoints points(c.name, -1, 5);
    for (int step : points.steps()) {
      SCOPED_TRACE(std::string(c.name) + ", delivery killed at step " + std::to_string(step));
      freshShop();
      if (HasFatalFailure()) return;
      msgs.restart();
      const bool journaled = step >= 0;
      // What the clerk's screen showed when the clerk typed 4,000 over it.
      qint64 seen = 0;
      {
        TFormDQGuest f;
        if (c.openedBefore) {
          showCustomer(f, "1");
          if (HasFatalFailure()) return;
          killDelivery(step);
        } else {
          killDelivery(step);
          if (HasFatalFailure()) return;
          // Opening the customer master for writing finishes the dead delivery.
          showCustomer(f, "1");
          seen = journaled ? 30000 : 0;
        }
        if (HasFatalFailure()) return;
        EXPECT_EQ(xStrToInt(f.edit(QStringLiteral("DQM18"))->text()), seen);
        correctOnScreen(f);
        EXPECT_EQ(f.GroupBoxBasic->title(), QStringLiteral("조회"));
        // The save finished the delivery before it read the balance it
        // wrote: the clerk's 4,000 stands for what the screen showed, and
        // the delivery's 30,000 that came after it is kept.
        const qint64 owed = 4000 + (journaled ? 30000 - seen : 0);
        EXPECT_EQ(guestValue("1", "DQM18"), owed);
        EXPECT_EQ(xStrToInt(f.edit(QStringLiteral("DQM18"))->text()), owed);
        f.close();
      }
      EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join('|').toStdString();
      // The clerk's retry books the delivery that never got its journal.
      expectBooksAfterTheNextActions(4000 + 30000 - seen);
    }
  }
}

// The sheet import in mode "over" writes every column of the customers it
// names, 미수금 among them: the sheet's amount is what a shop loads a
// customer's balance from, and it stands. The dead delivery is finished
// first (or, had another writer changed its records, set aside), so that
// it never writes over what the sheet set.
TEST(HalfDoneCorrections, TheSheetImportWritesItsMisuOverAFinishedDelivery) {
  ftest::RecordingMessages msgs;
  const ftest::KillPoints points("sheet import over", -1, 5);
  for (int step : points.steps()) {
    SCOPED_TRACE("delivery killed at step " + std::to_string(step));
    freshShop();
    if (HasFatalFailure()) return;
    msgs.restart();
    {
      // The ledger's customer table, open before the other PC died.
      xDataSet dqm;
      OpenDQMTable(root(), dqm, false);
      killDelivery(step);
      if (HasFatalFailure()) return;
      QStringList one(21), added(21);
      one[0] = "1";
      one[1] = "고객1";
      one[18] = "27,000";
      one[19] = "1";
      one[20] = "7,000";
      added[0] = "9";
      added[1] = "새고객";
      added[20] = "0";
      TDQMimport import;
      import.Table = &dqm;
      import.BeginSheet({one, added});
      EXPECT_EQ(import.ImportRow(QStringLiteral("over"), one), QStringLiteral("U"));
      EXPECT_EQ(import.ImportRow(QStringLiteral("over"), added), QStringLiteral("N"));
    }
    EXPECT_EQ(guestValue("1", "DQM18"), 7000);
    EXPECT_EQ(guestValue("9", "DQM18"), 0);
    EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join('|').toStdString();
    // A delivery that never got its journal is the clerk's retry's to book,
    // on top of the sheet's amount.
    expectBooksAfterTheNextActions(7000 + (step >= 0 ? 0 : 30000));
  }
}

}  // namespace halfdonefix
