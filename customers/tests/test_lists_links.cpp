// The lists' neighbours reached by class name: the history sort and batch
// delete of the all-sales list, the period dialog of the analyses, the
// re-order dialog of the scheduled-order list, and the DM request of the
// scheduled-order list.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "ListsTestSupport.h"
#include "shell/xDM.h"
#include "shell/xHandOff.h"
#include "text/xClock.h"
#include "analysis/uDQAuto.h"
#include "analysis/uDQData.h"
#include "orders/history/uDQGuestAuto.h"
#include "orders/history/uDQHistComp.h"
#include "orders/history/uDQHistSort.h"
#include "analysis/uOrderDialogLinks.h"
#include "widgets/xEdit.h"
#include "analysis/xDQListScreen.h"
#include "orders/history/xDQScope.h"

using namespace ltest;

namespace {

// Registers the links for one test and removes them afterwards, so other
// tests of the binary see the lists without their neighbours.
struct Links {
  Links() { RegisterOrderDialogLinks(); }
  ~Links() {
    // An empty entry under a name takes its link back. A name added to RegisterOrderDialogLinks
    // has to be added here too, or later tests would still find that window.
    for (const char* n : {"TFormDQHistSort", "TFormDQHistComp", "TFormDQGuestAuto", "TFormDqMisuOne", "TFormDQScope36"})
      xRegisterScreen(QString::fromLatin1(n), {});
  }
};

// Compares the whole caption, key hint included, and gives the first match or null, so callers
// check the result before they use it.
QPushButton* captioned(QWidget& w, const QString& caption) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == caption) return b;
  return nullptr;
}

void historyLine(xDataSet& dqh, int n, const QString& date, int amount) {
  ftest::appendRow(dqh, {{"DQH01", date}, {"DQH02", no(n)}, {"DQH05", "짜장면"}, {"DQH10", QString::number(amount)}});
}

// Lists date and customer as "2024.05.08/1" in record order, which is the order of appending. The
// filter is cleared first, so lines that a list had hidden are counted too.
QStringList datesOf(xDataSet& dqh) {
  QStringList out;
  xbase::clearQuery(dqh.table());
  dqh.setOrder(0);
  for (dqh.table().goTop(); !dqh.table().eof(); dqh.table().skip(1))
    out << QString::fromStdString(dqh.table().text("DQH01")) + "/" +
               QString::fromStdString(dqh.table().text("DQH02")).trimmed();
  return out;
}

}  // namespace

TEST(OrderDialogLinks, WithoutThemTheButtonsStayOffAndWithThemTheyOpen) {
  ctest::Tables t;
  TFormDQData w;
  w.show();
  EXPECT_FALSE(w.button(Qt::Key_F6)->isEnabled());
  EXPECT_FALSE(w.button(Qt::Key_F7)->isEnabled());
  w.close();
  Links links;
  TFormDQData again;
  again.show();
  EXPECT_TRUE(again.button(Qt::Key_F6)->isEnabled());
  EXPECT_TRUE(again.button(Qt::Key_F7)->isEnabled());
  again.close();
}

TEST(OrderDialogLinks, BatchDeleteWithAllRemovesOnlyTheTypedDatesOfEveryCustomer) {
  ctest::Tables t;
  ctest::addCustomer(t.dqm, 1, {{"KVM01", "홍길동"}, {"DQM02", "3"}});
  ctest::addCustomer(t.dqm, 2, {{"KVM01", "김철수"}});
  historyLine(t.dqh, 1, "2024.05.08", 1000);
  historyLine(t.dqh, 1, "2024.05.09", 2000);
  historyLine(t.dqh, 2, "2024.05.10", 4000);
  historyLine(t.dqh, 2, "2024.05.11", 8000);
  historyLine(t.dqh, 1, "2024.05.10", 16000);
  Links links;
  ftest::RecordingMessages msgs(true);
  TFormDQData w;
  w.show();
  QString caption;
  // The action is set up before the key press, because F7 opens a modal dialog and comes back only
  // once that is closed. The caption is copied inside, while the dialog still exists.
  ftest::whenModal<TFormDQHistComp>([&](TFormDQHistComp* d) {
    caption = d->windowTitle();
    d->EditStart->setText("2024.05.09");
    d->EditEnd->setText("2024.05.10");
    d->ButtonOK->click();
  });
  QTest::keyClick(&w, Qt::Key_F7);
  EXPECT_EQ(caption, "자료정리 ( 전체 )");
  // Both typed ends are included and the customer does not matter: 05.09 and both lines of 05.10
  // go, 05.08 and 05.11 stay.
  EXPECT_EQ(datesOf(t.dqh), QStringList({"2024.05.08/1", "2024.05.11/2"}));
  // Customer 1 keeps the 3 in DQM02 although two of the lines are gone; the batch delete leaves
  // that counter as it was.
  EXPECT_EQ(trimmed(ftest::columnOf(t.dqm, "DQM02")), QStringList({"3", ""}));
  // The list shows what is left.
  xTableModel* m = w.model();
  m->fetchAll();
  EXPECT_EQ(m->rowCount(), 2);
  // Cancel deletes nothing.
  ftest::whenModal<TFormDQHistComp>([](TFormDQHistComp* d) {
    // This period covers both remaining lines, so only the cancel can explain that they are still
    // there.
    d->EditStart->setText("2024.01.01");
    d->EditEnd->setText("2024.12.31");
    d->ButtonCancel->click();
  });
  QTest::keyClick(&w, Qt::Key_F7);
  EXPECT_EQ(datesOf(t.dqh).size(), 2);
  w.close();
}

TEST(OrderDialogLinks, TheSortChooserSelectsTheTagOfTheChosenItem) {
  ctest::Tables t;
  ctest::addCustomer(t.dqm, 1, {{"KVM01", "홍길동"}});
  ctest::addCustomer(t.dqm, 2, {{"KVM01", "김철수"}});
  // Customer 2's line is both the first appended and the earliest, so neither record order nor
  // date order puts customer 1 on top; only the order by DQH02 does.
  historyLine(t.dqh, 2, "2024.05.08", 1000);
  historyLine(t.dqh, 1, "2024.05.09", 2000);
  Links links;
  TFormDQData w;
  w.show();
  ftest::whenModal<TFormDQHistSort>([](TFormDQHistSort* d) { QTest::keyClick(d, Qt::Key_2); });
  QTest::keyClick(&w, Qt::Key_F6);
  EXPECT_EQ(w.history().orderName(), "DQH02");
  xTableModel* m = w.model();
  m->fetchAll();
  ASSERT_EQ(m->rowCount(), 2);
  w.history().table().goTop();
  EXPECT_EQ(QString::fromStdString(w.history().table().text("DQH02")).trimmed(), "1");
  w.close();
}

TEST(OrderDialogLinks, ThePeriodDialogStartsFromThePresetAndHandsBackTheTypedDates) {
  ctest::Tables t;
  // With the clock fixed at 2024.05.10 the preset runs from the first of that month to that day.
  // The empty clock at the end of the test takes the fixed time away again.
  xSetClock([] { return QDateTime(QDate(2024, 5, 10), QTime(9, 0)); });
  Links links;
  QString shownFrom, shownTo;
  ftest::whenModal<TFormDQScope>([&](TFormDQScope* d) {
    shownFrom = d->EditStart->text();
    shownTo = d->EditEnd->text();
    d->EditStart->setText("2024.03.01");
    d->EditEnd->setText("2024.03.31");
    QTest::keyClick(d, Qt::Key_F12);
  });
  QString from, to;
  EXPECT_TRUE(xAskPeriod(nullptr, from, to));
  EXPECT_EQ(shownFrom, "2024.05.01");
  EXPECT_EQ(shownTo, "2024.05.10");
  EXPECT_EQ(from, "2024.03.01");
  EXPECT_EQ(to, "2024.03.31");
  ftest::whenModal<TFormDQScope>([](TFormDQScope* d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_FALSE(xAskPeriod(nullptr, from, to));
  xSetClock({});
}

TEST(OrderDialogLinks, TheReorderButtonOpensTheCurrentCustomersSlots) {
  ctest::Tables t;
  ctest::addCustomer(t.dqm, 1, {{"KVM01", "주문1"}});
  ctest::addCustomer(t.dqm, 2, {{"KVM01", "주문2"}});
  for (const char* name : {"DQA", "DQG"}) {
    xDataSet ds;
    xCreateTable(ds, xServerPath() + "/" + name + ".DBF", name);
  }
  ftest::RecordingMessages msgs;
  Links links;
  TFormDQAuto w;
  w.show();
  w.guests().setOrderByName("KVM05");
  // A dialog opened for the first record would carry 주문1 in its title, so the last customer is the
  // one to test with. syncCurrent has to follow, because the table is moved directly and not
  // through the grid.
  w.guests().table().goBottom();
  w.model()->syncCurrent();
  w.ShowDetail();
  QPushButton* f4 = captioned(w, "주문예정[F4]");
  ASSERT_NE(f4, nullptr);
  ASSERT_TRUE(f4->isEnabled());
  QString title;
  ftest::whenModal<TFormDQGuestAuto>([&](TFormDQGuestAuto* d) {
    title = d->windowTitle();
    d->reject();
  });
  f4->click();
  EXPECT_EQ(title, " 주문2 - 주문예정");
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("|").toStdString();
  w.reject();
}

TEST(ScheduledOrdersDM, TheLabelWindowGetsTheMarkedCustomersAndTheListComesBack) {
  ctest::Tables t;
  // Each customer starts with "1" in KVM39, the field the request names as Choice. The window must
  // still get only the two marked below, so values from before must not count as marks.
  for (int i = 1; i <= 4; ++i)
    ctest::addCustomer(t.dqm, i, {{"KVM01", QStringLiteral("주문%1").arg(i)}, {"KVM39", "1"}});
  {
    xDataSet ds;
    xCreateTable(ds, xServerPath() + "/DQA.DBF", "DQA");
  }
  {
    TFormDQAuto w;
    w.show();
    QPushButton* f10 = captioned(w, "우편라벨(D.M)인쇄[F10]");
    ASSERT_NE(f10, nullptr);
    EXPECT_FALSE(f10->isEnabled());  // no label window registered
    w.reject();
  }
  QStringList seen;
  TxDM got;
  // Plays the label window: it applies the handed filter to the handed table and notes the rows
  // while the call runs. The copy in got is used afterwards only for its texts.
  xRegisterDMWindow([&](TxDM& dm, QWidget*) {
    got = dm;
    xSetFilter(*dm.Table, dm.Filter);
    seen = kept(*dm.Table);
    return true;
  });
  TFormDQAuto w;
  w.show();
  w.guests().setOrderByName("KVM05");
  w.guests().table().goTop();
  w.model()->syncCurrent();
  QTest::keyClick(w.DBGrid1, Qt::Key_Space);  // 1 marked, now on 2
  QTest::keyClick(w.DBGrid1, Qt::Key_Space);  // 2 marked, now on 3
  QPushButton* f10 = captioned(w, "우편라벨(D.M)인쇄[F10]");
  ASSERT_TRUE(f10->isEnabled());
  f10->click();
  // Has to happen before the test ends, since the callback holds references to local variables.
  xRegisterDMWindow({});
  EXPECT_EQ(seen, QStringList({"1", "2"}));
  EXPECT_EQ(got.Choice, "KVM39");
  EXPECT_EQ(got.PostCode, "KVM31");
  EXPECT_EQ(got.Address1, "KVM32");
  EXPECT_EQ(got.Address2, "KVM33");
  EXPECT_EQ(got.Name, "KVM01");
  EXPECT_EQ(got.Number, "KVM05");
  EXPECT_TRUE(got.PostCode2.isEmpty());
  // The list shows every customer again.
  xTableModel* m = w.model();
  m->fetchAll();
  // The callback left its filter on the handed table; four rows show that the list is not narrowed
  // to the two marked customers.
  EXPECT_EQ(m->rowCount(), 4);
  w.reject();
}
