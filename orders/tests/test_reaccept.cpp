// Cancelled orders: re-accept (number, SEQ, time, history rows, counters,
// another PC having re-accepted first), the list's rights and the print
// "금일 주문취소내역서" against a golden text.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "DeliveryTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "board/uDQDayBoard.h"
#include "delivery/uDQDayDelList.h"
#include "testsupport/TestPaths.h"

using namespace dtest;

namespace {

// The board's cancel of order `recno`.
void cancel(uint32_t recno) {
  // The two setOrderByName calls pick the index order on the customer and history sets before
  // xCancelDayOrder gets them. The day set keeps its own order, since the row is named by record
  // number.
  xDataSet day, guests, history;
  OpenDayTable(xServerPath(), day, true, dayName());
  OpenDQMTable(xServerPath(), guests, true);
  guests.setOrderByName("KVM05");
  OpenDQHTable(xServerPath(), history, true);
  history.setOrderByName("DQH1Q");
  // ASSERT_EQ returns from this helper alone. A failed cancel is reported, but the calling test
  // runs on with the order still live.
  ASSERT_EQ(xCancelDayOrder(day, recno, guests, history), TCancelOutcome::Cancelled);
}

// Re-accepts order `recno` through a list view of the cancelled rows.
TReacceptResult reaccept(uint32_t recno) {
  // The list is opened with false as its third argument, unlike the set in cancel().
  // xReacceptOrder also gets the root and the date next to it.
  xDataSet list;
  OpenDayTable(xServerPath(), list, false, dayName());
  return xReacceptOrder(xServerPath(), kDay, list, recno);
}

// The fields a re-accept may change, read as one snapshot of DQD00, DQD04, DQD1Q and DQDK3. A "D"
// in the last marks a cancelled row, an empty text a live one.
struct ReacceptRow {
  int seq;
  QString time, number, cancelled;
};
// Opens the day table afresh on each call, so the values come from what was written and not from a
// set the test still holds. The record must exist, because goTo is not checked.
ReacceptRow dayRow(uint32_t recno) {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.table().goTo(recno);
  return {static_cast<int>(day.table().number("DQD00")), day.fieldText("DQD04"), day.fieldText("DQD1Q"),
          day.fieldText("DQDK3")};
}

void threeOrdersOfOneCustomer() {
  // The 5, 50000 and 300 are the counters DQM02, DQM03 and DQM20 before the cancel. A cancel
  // followed by a re-accept has to end on the same three values.
  addGuests({{"1", "홍길동", "02-123-4567", "", "", "", 5, 50000, 300}});
  addOrders({{"1", "홍길동", "집", 10000, {{"짜장면", 1}}},
             {"1", "홍길동", "집", 12000, {{"짬뽕", 1}}},
             {"1", "홍길동", "집", 20000, {{"짜장면", 2}, {"탕수육", 1}, {"군만두", 1}}, "", 2000, 150, 50}});
  // One history row per filled slot of the third order. The cancel removes them, so rows found
  // after a re-accept must have been written by it.
  addLines({{"250308-0003", "1", "1"}, {"250308-0003", "2", "1"}, {"250308-0003", "3", "1"}});
  // Slot prices of the third order, so the fresh rows carry amounts.
  setDayFields(kDay, 3, {{"DQD12", "5000"}, {"DQD22", "7000"}, {"DQD32", "3000"}});
}

}  // namespace

TEST(Reaccept, RightAfterTheCancelTheOrderKeepsItsNumberAndCountersComeBack) {
  xFixedClock clock(dayAt("14:05:00"));
  threeOrdersOfOneCustomer();
  cancel(3);
  // Without this check, old rows that survived the cancel could pass for the rows the re-accept
  // has to write.
  ASSERT_TRUE(historyOf("250308-0003").empty());
  EXPECT_EQ(guestValue("1", "DQM02"), 4);
  const TReacceptResult r = reaccept(3);
  EXPECT_EQ(r.Outcome, TReacceptOutcome::Reaccepted);
  const ReacceptRow row = dayRow(3);
  EXPECT_EQ(row.seq, 3);  // last live SEQ 2 + 1
  EXPECT_EQ(row.time, "14:05");
  // No live order holds 0003 at this point, so the row may keep its number.
  EXPECT_EQ(row.number, "250308-0003");
  EXPECT_EQ(row.cancelled, "");
  const auto h = historyOf("250308-0003");
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].slot, "1");
  EXPECT_EQ(h[0].amount, 10000);  // 2 x 5,000
  EXPECT_EQ(h[1].amount, 7000);
  EXPECT_EQ(h[2].amount, 3000);
  EXPECT_EQ(guestValue("1", "DQM02"), 5);
  EXPECT_EQ(guestValue("1", "DQM03"), 50000);
  EXPECT_EQ(guestValue("1", "DQM20"), 300);
  // A second re-accept of the same row (another PC was first) does nothing.
  EXPECT_EQ(reaccept(3).Outcome, TReacceptOutcome::AlreadyLive);
  // A repeated re-accept that counted again would give 6 here, and 6 history rows instead of 3
  // below.
  EXPECT_EQ(guestValue("1", "DQM02"), 5);
  EXPECT_EQ(historyOf("250308-0003").size(), 3u);
}

TEST(Reaccept, NumberTakenByAnotherOrderGivesLastLiveNumberPlusOne) {
  xFixedClock clock(dayAt("14:05:00"));
  threeOrdersOfOneCustomer();
  cancel(3);
  // An order saved afterwards took the number 0003.
  addOrders({{"1", "홍길동", "집", 5000, {{"우동", 1}}}});
  // The new order is record 4. Giving it 0003 makes the number of the cancelled record 3 clash
  // with a live one.
  setDayFields(kDay, 4, {{"DQD1Q", "250308-0003"}});
  const TReacceptResult r = reaccept(3);
  // Live records 1, 2 and 4 hold 0001, 0002 and 0003, so the next number is 0004.
  EXPECT_EQ(r.OrderNo, "250308-0004");
  EXPECT_EQ(dayRow(3).number, "250308-0004");
  EXPECT_EQ(dayRow(3).seq, 5);  // record order: the last live row has SEQ 4
  EXPECT_EQ(historyOf("250308-0004").size(), 3u);
  EXPECT_TRUE(historyOf("250308-0003").empty());
}

TEST(Reaccept, WithNoLiveOrderLeftSeqIsOne) {
  xFixedClock clock(dayAt());
  addGuests({{"1", "홍길동"}});
  addOrders({{"1", "홍길동", "집", 10000, {{"짜장면", 1}}}});
  cancel(1);
  // The only order of the day is cancelled, so there is no live SEQ to add 1 to.
  EXPECT_EQ(reaccept(1).Seq, 1);
  EXPECT_EQ(dayRow(1).seq, 1);
}

TEST(CancelledList, WithoutTheChangeRightADoubleClickDoesNothing) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  threeOrdersOfOneCustomer();
  cancel(3);
  // The second flag is the one switched off. It is set before the list is built.
  ftest::signIn({true, false, true, true});
  TFormDQDayDelList list(kDay);
  list.show();
  EXPECT_FALSE(list.ButtonReaccept->isEnabled());
  ASSERT_EQ(list.model()->rowCount(), 1);
  const QModelIndex cell = list.model()->index(0, 1);
  // Qt item views take mouse events on their viewport, and visualRect gives coordinates of that
  // viewport. Sent to the grid itself, the double click would miss the cell.
  QTest::mouseDClick(list.Grid->viewport(), Qt::LeftButton, {}, list.Grid->visualRect(cell).center());
  // F4 is a second way to start a re-accept, so a disabled button alone would not prove that the
  // row stays cancelled.
  QTest::keyClick(list.Grid, Qt::Key_F4);
  list.close();
  EXPECT_EQ(dayRow(3).cancelled, "D");
  EXPECT_TRUE(msgs.texts.isEmpty());
}

TEST(CancelledList, F4AsksAndReacceptsTheCurrentRow) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  threeOrdersOfOneCustomer();
  cancel(3);
  // Record 1 is cancelled last, yet the list opens on record 3. The position follows the record
  // order and not the order of the cancels.
  cancel(1);
  TFormDQDayDelList list(kDay);
  list.show();
  ASSERT_EQ(list.model()->rowCount(), 2);
  // It stands on the last cancelled row (record 3).
  EXPECT_EQ(list.day().table().recNo(), 3u);
  // RecordingMessages answers in place of a dialog, and its answer is yes until the test sets it
  // to false.
  QTest::keyClick(list.Grid, Qt::Key_F4);
  ASSERT_EQ(msgs.questions.size(), 1);
  EXPECT_TRUE(msgs.questions[0].startsWith("확실히 재접수를 하겠습니까 ?"));
  EXPECT_EQ(list.model()->rowCount(), 1);
  EXPECT_EQ(dayRow(3).cancelled, "");
  // "No" leaves the other one cancelled; an empty list says so.
  msgs.answer = false;
  QTest::keyClick(list.Grid, Qt::Key_F4);
  EXPECT_EQ(dayRow(1).cancelled, "D");
  msgs.answer = true;
  QTest::keyClick(list.Grid, Qt::Key_F4);
  EXPECT_EQ(list.model()->rowCount(), 0);
  QTest::keyClick(list.Grid, Qt::Key_F4);
  // value(0) gives an empty string when no message was recorded, so the check fails normally
  // instead of indexing past the end.
  EXPECT_EQ(msgs.messages.value(0), "취소할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.");
  list.close();
}

namespace {

// The shipped template in the test's data root.
void installTemplate() {
  const QString src = QString(ORDERS_TEMPLATES) + "/DQPRT#14.txt";
  QDir().mkpath(xServerPath() + "/sys");
  // QFile::copy does not overwrite, so a template left by an earlier test has to go first.
  QFile::remove(xServerPath() + "/sys/DQPRT#14.txt");
  ASSERT_TRUE(QFile::copy(src, xServerPath() + "/sys/DQPRT#14.txt"));
}

}  // namespace

TEST(CancelledPrint, TwoPagesMatchTheGoldenText) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  ensureRoot();
  installTemplate();
  std::vector<Order> orders;
  for (int i = 1; i <= 45; ++i)
    orders.push_back(
        {QString::number(i), "고객" + QString::number(i), "장소" + QString::number(i), 1000 * i, {{"짜장면", 1}}});
  addOrders(orders);
  // The rows are marked cancelled directly in the fields instead of through cancel(). Order 7, for
  // example, gets the phone 02-000-0007.
  for (uint32_t r = 1; r <= 45; ++r)
    setDayFields(kDay, r, {{"DQDK3", "D"}, {"DQD1K", "02-000-" + xIntPadLeft(r, 4, '0')}});
  TFormDQDayDelList list(kDay);
  list.show();
  const QString out = printToText("cancelled.txt");
  list.Print();
  list.close();
  const QByteArray got = ftest::readFile(out);
  const QByteArray want = ftest::readFile(QString(ORDERS_FIXTURES) + "/dqprt14-two-pages.txt");
  // On a mismatch the printed bytes are kept under the golden file's name, so the two can be
  // compared.
  if (got != want) ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/dqprt14-two-pages.txt", got);
  EXPECT_EQ(xFromCP949(got).toStdString(), xFromCP949(want).toStdString());
}

TEST(CancelledPrint, MissingTemplateGivesTheLoadersMessageAndPrintsNothing) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  // Another test may have installed the template in the same data root.
  QFile::remove(xServerPath() + "/sys/DQPRT#14.txt");
  addOrders({{"1", "홍길동", "집", 10000, {{"짜장면", 1}}}});
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  TDQPrt14 prt;
  // Table is a plain pointer into day. Since day is declared first, it is destroyed after prt.
  prt.Table = &day.table();
  // Drops scripted choices left by other tests, so none of them can steer this print.
  xClearPageSetupChoices();
  EXPECT_FALSE(prt.Execute("금일 주문취소내역서 ( 2025.03.08 )"));
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].startsWith("출력양식이 존재하지않습니다"));
}
