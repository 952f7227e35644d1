// The day-table repair tools on the board's pop-up menu: the history
// rebuild, SEQ renumbering and the order-number check, their questions and
// messages, the view they return to, and the administrator right.
#include <gtest/gtest.h>

#include "platform/xbase/Filter.h"

#include <QAction>
#include <QTableView>

#include "DeliveryTestSupport.h"
#include "testsupport/TestHome.h"
#include "board/uDQDay.h"
#include "board/uDQDayBoard.h"

using namespace dtest;

namespace {

// Order 1 of the test day: slot 1 "적용" 1 x 12,345, slot 2 "쿠폰" 2 x 1,500,
// slot 3 plain 1 x 6,000; rate 15 %, order discount 1,000.
void pricedOrder() {
  addGuests({{"1", "홍길동"}});
  addOrders({{"1", "홍길동", "집", 16493, {{"짜장면", 1}, {"쿠폰할인", 2}, {"짬뽕", 1}}}});
  setDayFields(kDay, 1,
               {{"DQD09", "15"},
                {"DQD1A", "1000"},
                {"DQD12", "12345"},
                {"DQD15", "적용"},
                {"DQD22", "1500"},
                {"DQD25", "쿠폰"},
                {"DQD32", "6000"}});
}

struct Board {
  Registered reg;
  TFormDQDay form;
  Board() { form.show(); }
  ~Board() { form.close(); }
  void popup(int item) { form.popupItems().at(item - 1)->trigger(); }
};

}  // namespace

TEST(HistoryRebuild, LineAmountsMissingAndEmptiedSlotsAndASecondRunReportsZero) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  pricedOrder();
  // Rows as saved, with wrong amounts; slot 1's row was deleted elsewhere.
  addLines({{"250308-0001", "1", "1", "11:30", "2025.03.08", 1},
            {"250308-0001", "2", "1", "11:30", "2025.03.08", 2},
            {"250308-0001", "3", "1", "11:30", "2025.03.08", 3}});
  {
    xDataSet dqh;
    OpenDQHTable(xServerPath(), dqh, true);
    dqh.table().goTo(1);
    dqh.table().lockRecord(1);
    dqh.table().deleteRecord();
    dqh.table().commit();
    dqh.table().unlockRecord(1);
  }
  // Slot 3 was emptied after saving.
  setDayFields(kDay, 1, {{"DQD31", ""}, {"DQD34", ""}, {"DQD33", "0"}});
  Board b;
  b.popup(4);
  ASSERT_EQ(msgs.questions.size(), 1);
  EXPECT_TRUE(msgs.questions[0].startsWith("{ 자료관리-전체판매내역 }에서"));
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_EQ(msgs.messages[0], "1건의 자료가 복구되었습니다" + QString(34, '.'));
  const auto h = historyOf("250308-0001");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].slot, "1");
  EXPECT_EQ(h[0].amount, 9493);  // 10,493.25 rounded, less the 1,000 discount
  EXPECT_EQ(h[1].slot, "2");
  EXPECT_EQ(h[1].amount, -3000);
  b.popup(4);
  EXPECT_EQ(msgs.messages.value(1), "0건의 자료가 복구되었습니다" + QString(34, '.'));
  EXPECT_EQ(historyOf("250308-0001").size(), 2u);
  // "No" changes nothing and says nothing.
  msgs.answer = false;
  b.popup(4);
  EXPECT_EQ(msgs.messages.size(), 2);
}

// SEQ of the day's live orders in order-number order, as the board shows
// them.
static QStringList liveSeqs() {
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.setOrderByName("DQD1Q");
  xbase::setQuery(day.table(), xBoardAllFilter().toStdString());
  QStringList seq;
  for (const QString& n : ftest::columnOf(day, "DQD00")) seq << n.trimmed();
  return seq;
}

TEST(SeqRenumbering, TwoCancelsAmongTenOrdersGiveOneToEight) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  std::vector<Order> orders(10, Order{"1", "홍길동", "집", 1000, {{"짜장면", 1}}});
  addOrders(orders);
  setDayFields(kDay, 3, {{"DQDK3", "D"}});
  setDayFields(kDay, 7, {{"DQDK3", "D"}});
  Board b;
  b.popup(5);
  ASSERT_EQ(msgs.questions.size(), 1);
  const QStringList seq = liveSeqs();
  EXPECT_EQ(seq, QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(b.form.board().grid().rowCount(), 8);
}

// More live orders than SEQ's three digits number: the renumbering counts
// up to 999 and the orders after it keep 999.
TEST(SeqRenumbering, OrdersPastTheWidestSeqCarryIt) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addOrders(std::vector<Order>(1002, Order{"1", "홍길동", "집", 1000, {{"짜장면", 1}}}));
  setDayFields(kDay, 2, {{"DQDK3", "D"}});
  Board b;
  b.popup(5);
  ASSERT_EQ(msgs.questions.size(), 1);
  const QStringList seq = liveSeqs();
  EXPECT_TRUE(msgs.messages.isEmpty()) << msgs.messages.join('\n').toStdString();
  ASSERT_EQ(seq.size(), 1001);
  EXPECT_EQ(seq.mid(0, 3), QStringList({"1", "2", "3"}));
  EXPECT_EQ(seq.mid(997), QStringList({"998", "999", "999", "999"}));
}

TEST(OrderNumberCheck, RenumbersEveryHistoryRowAndKeepsTheWaitingView) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}, {"2", "김철수"}, {"3", "이영희"}});
  addOrders({{"2", "김철수", "집", 1000, {{"짜장면", 1}}, "12:00"},
             {"1", "홍길동", "집", 9000, {{"짜장면", 1}, {"짬뽕", 1}, {"우동", 1}}},
             {"3", "이영희", "집", 1000, {{"짜장면", 1}}},
             {"3", "이영희", "집", 1000, {{"짬뽕", 1}}}});
  // Numbers from an older version, which the history does not match.
  setDayFields(kDay, 1, {{"DQD04", "10:00"}, {"DQD1Q", "250308-0009"}});
  setDayFields(kDay, 2, {{"DQD04", "11:30"}, {"DQD1Q", "250308-0007"}});
  setDayFields(kDay, 3, {{"DQD04", "12:00"}, {"DQD1Q", "250308-0005"}});
  setDayFields(kDay, 4, {{"DQD04", "12:00"}, {"DQD1Q", "250308-0006"}});
  addLines({{"OLD-1", "1", "1"},
            {"OLD-1", "2", "1"},
            {"OLD-1", "3", "1"},
            {"OLD-1", "P", "1"},
            {"OLD-2", "1", "2", "10:00"},
            {"OLD-3", "1", "3", "12:00"},
            {"OLD-4", "1", "3", "12:00"}});
  Board b;
  b.form.board().toggleView();
  ASSERT_TRUE(b.form.board().waiting());
  b.popup(6);
  ASSERT_EQ(msgs.questions.size(), 1);
  EXPECT_TRUE(msgs.questions[0].startsWith("업그레이드 작업으로 인하여"));
  // Record order: row 1 becomes 0001, row 2 (three lines and "P") 0002.
  const auto h = historyOf("250308-0002");
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[3].slot, "P");
  EXPECT_EQ(historyOf("250308-0001").size(), 1u);
  // Rows 3 and 4 share date, time and customer: unchanged and reported.
  EXPECT_EQ(historyOf("OLD-3").size(), 1u);
  EXPECT_EQ(historyOf("OLD-4").size(), 1u);
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].endsWith("250308-0005, 250308-0006")) << msgs.messages[0].toStdString();
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  day.setOrder(0);
  EXPECT_EQ(ftest::columnOf(day, "DQD1Q"), QStringList({"250308-0001", "250308-0002", "250308-0005", "250308-0006"}));
  // Back in the waiting view: the delivered order 1 stays hidden.
  EXPECT_TRUE(b.form.board().waiting());
  EXPECT_EQ(b.form.board().grid().rowCount(), 3);
  EXPECT_EQ(b.form.board().day().orderName(), "DQD1Q");
}

TEST(RepairTools, WithRightsOnAndNoAdministratorRightTheyAreDisabled) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  ftest::signIn({true, true, true, false});
  Board b;
  const auto items = b.form.popupItems();
  EXPECT_TRUE(items[0]->isEnabled());
  EXPECT_FALSE(items[3]->isEnabled());
  EXPECT_FALSE(items[4]->isEnabled());
  EXPECT_FALSE(items[5]->isEnabled());
  ftest::signIn({true, true, true, true});
  b.form.ApplyRights();
  EXPECT_TRUE(items[3]->isEnabled());
}
