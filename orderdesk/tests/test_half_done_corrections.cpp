// A delivery or a payment killed at its writes by another PC, then a clerk
// who sets the customer's 미수금 by hand: on the customer screen (F3, the
// amount typed, F12), opened before the kill or after it, or by the
// customer sheet import writing over the customer. Then the next PC's delivery of another order
// and the clerk's retry. The killed action is finished before the clerk's
// value is written, never over it: the customer owes what the clerk set
// plus what the action adds after what the clerk saw, every other
// customer's DQM18 is the sum of their ledger rows, the action is booked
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
#include "widgets/xEdit.h"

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
  addCustomersWithAnOrder(4, 27000);
  ASSERT_EQ(deliverHere(2, "20000").Outcome, TDeliveryOutcome::Delivered);
}

// An action another PC is killed in, and what it does to its customer's
// 미수금: the delivery of order 1 (customer 1, 30,000 unpaid; steps -1
// before its journal is whole, 0 once it is, 1 the ledger row, 2 the
// balance, 3-4 the history rows, 5 the order row) and a payment of 5,000 on
// customer 2's receivable of 20,000 (1 the ledger row, 2 the balance).
struct Killed {
  const char* kind;
  int last;
  QString customer;
  qint64 before;  // the customer's 미수금 before the action
  qint64 adds;    // what the action adds to it
  qint64 ledger;  // what the customer's ledger rows add up to after it
};
const Killed kKilled[] = {{"delivery", 5, "1", 0, 30000, 30000}, {"payment", 2, "2", 20000, -5000, 15000}};

// The action, as this program makes it (the clerk's retry makes it again).
void act(const Killed& k) {
  if (QString::fromLatin1(k.kind) == QLatin1String("delivery")) {
    const TDeliveryOutcome o = deliverHere(1, "30000").Outcome;
    EXPECT_TRUE(o == TDeliveryOutcome::Delivered || o == TDeliveryOutcome::AlreadyDelivered);
    return;
  }
  xDataSet dqs;
  OpenDQSTable(root(), dqs, false);
  dqs.setOrder(0);
  uint32_t row = 0;
  for (dqs.table().goTop(); !dqs.table().eof(); dqs.table().skip())
    if (dqs.fieldText("DQS01").trimmed() == k.customer) row = dqs.table().recNo();
  EXPECT_TRUE(payHere(row, "5000").has_value());
}

void kill(const Killed& k, int step) {
  ASSERT_TRUE(ftest::killedAtStep(k.kind, step, [&] { act(k); }));
}

// The next PC's delivery of order 4 and the clerk's retry of the killed
// action; then the action's customer owes `owed`, every other customer
// what their ledger rows add up to, the action is booked once and nothing
// is left half-done.
void expectBooksAfterTheNextActions(const Killed& k, qint64 owed) {
  EXPECT_EQ(deliverHere(4, "1000").Outcome, TDeliveryOutcome::Delivered);
  act(k);
  EXPECT_EQ(guestValue(k.customer, "DQM18"), owed);
  EXPECT_EQ(ledgerOf(k.customer).receivables, 1);
  EXPECT_EQ(ledgerOf(k.customer).balance, k.ledger);
  expectBalancesAgree({k.customer});
  EXPECT_EQ(ledgerOf("2").balance, k.customer == "2" ? k.ledger : 20000);
  EXPECT_EQ(ledgerOf("4").balance, 1000);
  EXPECT_EQ(xActionJournals(root()), QStringList());
  EXPECT_EQ(QDir(xActionFolder(root())).entryList({"*.ASIDE"}, QDir::Files), QStringList());
}

void key(QWidget* w, int k) { QTest::keyClick(w, Qt::Key(k)); }

// The clerk's correction of the shown customer's 미수금 to 4,000 on the customer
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

TEST(HalfDoneCorrections, TheCustomerScreensCorrectionOfMisuKeepsWhatTheKilledActionAdds) {
  ftest::RecordingMessages msgs;
  struct Case {
    const char* name;
    bool openedBefore;  // the screen showed the customer before the kill
  };
  const Case cases[] = {{"the screen showing the customer before the kill", true},
                        {"the screen opened after the kill", false}};
  for (const Killed& k : kKilled) {
    for (const Case& c : cases) {
      const ftest::KillPoints points(std::string(k.kind) + ", " + c.name, -1, k.last);
      for (int step : points.steps()) {
        SCOPED_TRACE(std::string(k.kind) + " killed at step " + std::to_string(step) + ", " + c.name);
        freshShop();
        if (HasFatalFailure()) return;
        msgs.restart();
        const bool journaled = step >= 0;
        // What the clerk's screen showed when the clerk typed 4,000 over it.
        qint64 seen = k.before;
        {
          TFormDQGuest f;
          if (c.openedBefore) {
            showCustomer(f, k.customer);
            if (HasFatalFailure()) return;
            kill(k, step);
          } else {
            kill(k, step);
            if (HasFatalFailure()) return;
            // Opening the customer master for writing finishes the dead action.
            showCustomer(f, k.customer);
            if (journaled) seen += k.adds;
          }
          if (HasFatalFailure()) return;
          EXPECT_EQ(xStrToInt(f.edit(QStringLiteral("DQM18"))->text()), seen);
          correctOnScreen(f);
          EXPECT_EQ(f.GroupBoxBasic->title(), QStringLiteral("조회"));
          // The save finished the action before it read the balance it
          // wrote: the clerk's 4,000 stands for what the screen showed, and
          // what the action added after it is kept.
          const qint64 owed = 4000 + (journaled ? k.before + k.adds : k.before) - seen;
          EXPECT_EQ(guestValue(k.customer, "DQM18"), owed);
          EXPECT_EQ(xStrToInt(f.edit(QStringLiteral("DQM18"))->text()), owed);
          f.close();
        }
        EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join('|').toStdString();
        // The clerk's retry makes the action that never got its journal.
        expectBooksAfterTheNextActions(k, 4000 + k.before + k.adds - seen);
      }
    }
  }
}

// The sheet import in mode "over" writes every column of the customers it
// names, 미수금 among them: the sheet's amount is what a shop loads a
// customer's balance from, and it stands. The dead action is finished
// first (or, had another writer changed its records, set aside), so that
// it never writes over what the sheet set.
TEST(HalfDoneCorrections, TheSheetImportWritesItsMisuOverAFinishedAction) {
  ftest::RecordingMessages msgs;
  for (const Killed& k : kKilled) {
    const ftest::KillPoints points(std::string(k.kind) + ", sheet import over", -1, k.last);
    for (int step : points.steps()) {
      SCOPED_TRACE(std::string(k.kind) + " killed at step " + std::to_string(step));
      freshShop();
      if (HasFatalFailure()) return;
      msgs.restart();
      {
        // The ledger's customer table, open before the other PC died.
        xDataSet dqm;
        OpenDQMTable(root(), dqm, false);
        kill(k, step);
        if (HasFatalFailure()) return;
        QStringList named(21), added(21);
        named[0] = k.customer;
        named[1] = "고객" + k.customer;
        named[18] = "27,000";
        named[19] = "1";
        named[20] = "7,000";
        added[0] = "9";
        added[1] = "새고객";
        added[20] = "0";
        TDQMimport import;
        import.Table = &dqm;
        import.BeginSheet({named, added});
        EXPECT_EQ(import.ImportRow(QStringLiteral("over"), named), QStringLiteral("U"));
        EXPECT_EQ(import.ImportRow(QStringLiteral("over"), added), QStringLiteral("N"));
      }
      EXPECT_EQ(guestValue(k.customer, "DQM18"), 7000);
      EXPECT_EQ(guestValue("9", "DQM18"), 0);
      EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join('|').toStdString();
      // An action that never got its journal is the clerk's retry's to
      // make, on top of the sheet's amount.
      expectBooksAfterTheNextActions(k, 7000 + (step >= 0 ? 0 : k.adds));
    }
  }
}

}  // namespace halfdonefix
