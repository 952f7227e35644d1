// The daily order board: the day table, the refresh that follows other PCs,
// cancel, delivery, remark, the delivery person's SMS, F10, the day total
// and the window's keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "BoardTestSupport.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestHome.h"
#include "shell/xDBSong.h"
#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "text/xClock.h"
#include "board/uDQDay.h"
#include "board/uDQDayBoard.h"

using namespace btest;

namespace {

// Only the time of day varies between tests. The date comes from dayAt, and the expected 250308
// order numbers and the P250308.DBF name rest on it.
QDateTime at(const QString& hms = "10:11:12") { return dayAt(hms); }

// A message handler whose questions run a step before they answer.
class HookedMessages : public TxMessageHandler {
 public:
  // Installs itself at once and keeps the handler it displaced, which the destructor puts back.
  // Handlers must therefore be destroyed in the reverse order of their construction, as nested
  // scopes do.
  explicit HookedMessages(std::function<bool(const QString&)> onQuestion) : m_q(std::move(onQuestion)) {
    m_before = xSetMessageHandler(this);
  }
  ~HookedMessages() override { xSetMessageHandler(m_before); }
  void message(const QString& text) override { messages << text; }
  // The question's text is not recorded. The callback runs while the caller is still waiting for
  // its answer, so it can change the tables in the middle of an action.
  bool messageYN(const QString& text) override { return m_q(text); }
  QStringList messages;

 private:
  std::function<bool(const QString&)> m_q;
  TxMessageHandler* m_before = nullptr;
};

// Opens the guest table afresh, so the number comes from the stored row and not from what a board
// holds. The key is padded to ten places because KVM05 is sought that way. A failed seek marks the
// test failed but does not stop it.
qint64 guestNumber(const QString& no, const char* field) {
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  dqm.setOrderByName("KVM05");
  EXPECT_TRUE(dqm.seek(xPadLeft(no, 10)));
  return static_cast<qint64>(dqm.table().number(field));
}

// Finds the column by field name, so a test survives a reordering of the columns. The "?" for a
// field without a column keeps a missing column from passing as an empty cell.
QString cell(BoardModel& b, int row, const QString& field) {
  const auto cols = b.grid().columns();
  for (int c = 0; c < cols.size(); ++c)
    if (cols[c].field == field) return b.grid().index(row, c).data().toString();
  return "?";
}

}  // namespace

TEST(BoardDay, MissingTableIsCreatedAndTheClockReads) {
  ensureRoot();
  xFixedClock clock(at());
  ftest::RecordingMessages r;
  BoardModel b;
  b.open();
  EXPECT_TRUE(r.texts.isEmpty()) << r.texts.join("|").toStdString();
  const QString path = xServerPath() + "/DATA/" + dayName() + ".DBF";
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(b.day().table().fields().size(), 102u);
  EXPECT_EQ(b.day().table().recCount(), 0u);
  // The expected text carries both calendars: Saturday 8 March 2025 is the ninth day of the second
  // lunar month.
  EXPECT_EQ(b.clockText(), "2025.03.08(토) 음력 2025.02.09 10:11:12");
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.positionText(), "0 / 0");
}

TEST(BoardDay, EmptyDayKeysShowTheirTextsAndTheTimerRuns) {
  ensureRoot();
  xFixedClock clock(at());
  // With DQS_BIGOK off the remark key is refused for that reason, so it must be on for F5 to reach
  // its message about an empty day.
  otest::writeLogIni("[SET]\nDQS_BIGOK=Y\nDQS_BIGTEXT=회수\n");
  xRegisterSMSSender([](TxSMS&, QWidget*) { return true; });
  ftest::RecordingMessages r;
  {
    // The inner block destroys the window before the sender is unregistered and the recorded
    // messages are compared.
    TFormDQDay board;
    board.show();
    ASSERT_TRUE(board.TimerDQD->isActive());
    // The order of the keys matters: the first five expected messages are listed as change,
    // cancel, remark, deliver and undo delivery, and the sixth belongs to the image button clicked
    // afterwards.
    for (int key : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7})
      QTest::keyClick(board.DBGrid1, static_cast<Qt::Key>(key));
    auto* img = board.findChild<QPushButton*>("SpeedButtonImg");
    ASSERT_NE(img, nullptr);
    ASSERT_TRUE(img->isEnabled());
    img->click();
    // Every refusal above has to leave the refresh running and the hold released, or the board
    // would stop following other PCs after one useless key.
    EXPECT_TRUE(board.TimerDQD->isActive());
    EXPECT_FALSE(board.board().held());
    board.close();
  }
  xRegisterSMSSender({});
  EXPECT_EQ(r.messages, QStringList({"변경할 자료가 없습니다.\r확인 후 다시 작업바랍니다.",
                                     "취소할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.",
                                     "비고처리할 자료가 없습니다.\r확인 후 다시 작업바랍니다.",
                                     "배달처리할 자료가 없습니다.\r확인 후 다시 작업바랍니다.",
                                     "배달처리된 자료가 없습니다.\r확인 후 다시 작업바랍니다.",
                                     "주문입력후에 약도그리기 작업이 가능합니다.\r확인 후 다시 작업바랍니다."}));
}

TEST(BoardDay, UnreadableTableGivesItsMessageAndAnEmptyBoard) {
  ensureRoot();
  xFixedClock clock(at());
  // The file exists but holds no table, so the path that creates a missing table does not apply
  // and opening has to fail.
  ftest::writeFile(xServerPath() + "/DATA/" + dayName() + ".DBF", QByteArray("not a table at all"));
  ftest::RecordingMessages r;
  BoardModel b;
  b.open();
  ASSERT_EQ(r.messages.size(), 1);
  EXPECT_TRUE(r.messages[0].contains("P250308.DBF")) << r.messages[0].toStdString();
  EXPECT_FALSE(b.dayOpen());
  // The board stays usable without a day table: a tick reports nothing new, the grid has no rows,
  // and cancelling gives the same message as on an empty day.
  EXPECT_FALSE(b.tick());
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.grid().rowCount(), 0);
  b.cancelOrder();
  EXPECT_EQ(r.messages.last(), "취소할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.");
}

TEST(BoardRefresh, FollowsAnotherProcess) {
  ensureRoot();
  xFixedClock clock(at());
  addOrders({{"1", "가", "A"}, {"2", "나", "B"}});
  BoardModel b;
  b.open();
  // Opening puts the board on the last order, here record 2 of 2. Other tests rely on this when
  // they act without moving first, or call goTo to leave it.
  ASSERT_EQ(b.day().table().recNo(), 2u);
  EXPECT_EQ(peer({"append", "3", "다", "C", "9000", "짜장면=1"}), "3");
  EXPECT_TRUE(b.tick());
  // An appended order pulls the board onto it. Record 3 is grid row 2, since records count from
  // one and rows from zero.
  EXPECT_EQ(b.day().table().recNo(), 3u);
  EXPECT_EQ(b.day().fieldText("DQD1Q"), "250308-0003");
  EXPECT_EQ(b.grid().currentRow(), 2);

  // Another PC stamps row 2 while the board stands on row 3.
  EXPECT_EQ(cell(b, 1, "DQD05"), "");
  // Both cells are read before the stamp, so a grid that went on showing text it had already
  // fetched would fail the checks after the tick.
  EXPECT_EQ(cell(b, 0, "DQD05"), "");
  int code = -1;
  peer({"stamp", "2", "12:34"}, &code);
  EXPECT_EQ(code, 0);
  b.tick();
  EXPECT_EQ(cell(b, 1, "DQD05"), "12:34");
  EXPECT_EQ(cell(b, 0, "DQD05"), "");
  // A change to an existing row refreshes its cells without moving the current record, unlike an
  // append.
  EXPECT_EQ(b.day().table().recNo(), 3u);

  // Paused, neither an append nor a change shows.
  b.setPaused(true);
  peer({"append", "4", "라", "D", "1000"});
  peer({"stamp", "1", "12:40"});
  // While paused, a tick reports false even though an append and a stamp are both waiting. One
  // tick after the pause ends must pick up both.
  EXPECT_FALSE(b.tick());
  EXPECT_EQ(b.day().table().recNo(), 3u);
  EXPECT_EQ(cell(b, 0, "DQD05"), "");
  EXPECT_EQ(b.grid().rowCount(), 3);
  b.setPaused(false);
  b.tick();
  EXPECT_EQ(b.day().table().recNo(), 4u);
  EXPECT_EQ(cell(b, 0, "DQD05"), "12:40");
}

TEST(BoardRefresh, HeldWhileAnActionRuns) {
  ensureRoot();
  xFixedClock clock(dayAt());
  addOrders({{"1", "가", "A"}});
  BoardModel b;
  b.open();
  peer({"append", "2", "나", "B", "1000"});
  {
    // The hold lasts as long as this object. The order appended beforehand is not lost: the first
    // tick after the block finds it.
    BoardModel::Hold hold(b);
    EXPECT_FALSE(b.tick());
  }
  EXPECT_TRUE(b.tick());
  EXPECT_EQ(b.day().table().recNo(), 2u);
}

// Guest 7 starts with 5 orders, 100000 in DQM03 and 1000 in DQM20, and has three orders today. The
// tests cancel among them and compare the counters with these starting values.
class BoardCancel : public ::testing::Test {
 protected:
  xFixedClock clock{dayAt()};
  void SetUp() override {
    ensureRoot();
    otest::writeLogIni("[SET]\nDQS_SEQNO=Y\n");
    addGuests({{"7", "홍길동", "02-123-4567"}});
    xDataSet dqm;
    OpenDQMTable(xServerPath(), dqm, true);
    dqm.table().goTop();
    // The row is locked before the replaces and committed before the unlock, so the three counters
    // are written while the lock is still held.
    dqm.table().lockRecord(1);
    dqm.table().replace("DQM02", 5);
    dqm.table().replace("DQM03", 100000);
    dqm.table().replace("DQM20", 1000);
    dqm.table().commit();
    dqm.table().unlockRecord(1);
    // Order 2 has four different amounts so that each counter's reversal can be told apart: 12000
    // - 2000 = 10000 comes off DQM03, and 120 earned - 50 used = 70 comes off DQM20.
    Order o{"7", "홍길동", "행복아파트", 12000};
    o.actual = 2000;
    o.earned = 120;
    o.used = 50;
    addOrders({{"7", "홍길동", "A", 5000}, o, {"7", "홍길동", "C", 7000}});
    // Order 2 gets two history rows and order 1 gets one, which shows that a cancel removes all
    // rows of its own order and none of another's.
    addHistory("250308-0002", 2);
    addHistory("250308-0001", 1);
  }
  // Walks the whole history through a table opened for this call, so the count does not depend on
  // the position or state of the board's own tables.
  static int historyRows(const QString& orderNo) {
    xDataSet dqh;
    OpenDQHTable(xServerPath(), dqh, false);
    int n = 0;
    for (dqh.table().goTop(); !dqh.table().eof(); dqh.table().skip())
      if (dqh.fieldText("DQH1Q") == orderNo) ++n;
    return n;
  }
};

TEST_F(BoardCancel, ReversesTheCountersOnceAndRenumbers) {
  BoardModel b;
  b.open();
  // The board opens on record 3, so the order to cancel has to be selected first.
  b.day().table().goTo(2);
  ftest::RecordingMessages r(true);
  EXPECT_TRUE(b.cancelOrder());
  EXPECT_EQ(guestNumber("7", "DQM02"), 4);
  EXPECT_EQ(guestNumber("7", "DQM03"), 100000 - 10000);
  EXPECT_EQ(guestNumber("7", "DQM20"), 1000 - 70);
  EXPECT_EQ(historyRows("250308-0002"), 0);
  EXPECT_EQ(historyRows("250308-0001"), 1);
  ASSERT_EQ(b.grid().rowCount(), 2);
  // DQD00 is renumbered without a gap: the orders left are records 1 and 3, and they show 1 and 2.
  EXPECT_EQ(cell(b, 0, "DQD00"), "1");
  EXPECT_EQ(cell(b, 1, "DQD00"), "2");
  // Record numbers do not close up after a cancel, so the following order is still record 3
  // although it is now the second grid row.
  EXPECT_EQ(b.day().table().recNo(), 3u);  // one row on
  EXPECT_EQ(r.questions.size(), 1);
  EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("|").toStdString();
}

TEST_F(BoardCancel, DeliveredOrderIsRefused) {
  peer({"stamp", "2", "12:00"});
  BoardModel b;
  b.open();
  b.day().table().goTo(2);
  ftest::RecordingMessages r(true);
  EXPECT_FALSE(b.cancelOrder());
  EXPECT_EQ(r.messages,
            QStringList("이미 배달처리된 내용은 주문취소가 안됩니다.\r\r배달취소후 주문취소작업은 가능합니다."));
  // The refusal comes before the question, so the clerk is never asked to confirm a cancel that
  // cannot happen.
  EXPECT_TRUE(r.questions.isEmpty());
  EXPECT_EQ(guestNumber("7", "DQM02"), 5);
}

TEST_F(BoardCancel, AnswerNoChangesNothing) {
  BoardModel b;
  b.open();
  b.day().table().goTo(2);
  ftest::RecordingMessages r(false);
  EXPECT_FALSE(b.cancelOrder());
  EXPECT_EQ(guestNumber("7", "DQM02"), 5);
  EXPECT_EQ(b.grid().rowCount(), 3);
}

// The board asks; meanwhile another PC cancels (or delivers) the same
// order. The board's cancel then changes nothing.
TEST_F(BoardCancel, AnotherPcActedDuringTheQuestion) {
  // Both passes work on the same fixture data. The first pass cancels record 2, so the second
  // needs a row that still exists and uses record 3.
  for (const char* what : {"cancel", "stamp"}) {
    SCOPED_TRACE(what);
    BoardModel b;
    b.open();
    b.day().table().goTo(what[0] == 'c' ? 2 : 3);
    const QString rec = what[0] == 'c' ? "2" : "3";
    // The other process finishes its write before this returns yes. The board must therefore look
    // at the row again after the answer, because what it checked before asking is out of date.
    HookedMessages h([&](const QString&) {
      int code = -1;
      peer(what[0] == 'c' ? QStringList{"cancel", rec} : QStringList{"stamp", rec, "12:00"}, &code);
      EXPECT_EQ(code, 0);
      return true;
    });
    EXPECT_FALSE(b.cancelOrder());
    ASSERT_EQ(h.messages.size(), 1);
    // Only the wording for the delivered order is checked. For the order cancelled elsewhere it is
    // enough that exactly one message appears.
    if (what[0] == 's') {
      EXPECT_TRUE(h.messages[0].startsWith("이미 배달처리된"));
    }
  }
  // Counted once: the peer's cancel of order 2 only.
  EXPECT_EQ(guestNumber("7", "DQM02"), 4);
  EXPECT_EQ(guestNumber("7", "DQM03"), 90000);
  EXPECT_EQ(guestNumber("7", "DQM20"), 930);
  EXPECT_EQ(historyRows("250308-0002"), 0);
}

TEST(BoardDelivery, OneKeyStampAndUndo) {
  ensureRoot();
  xFixedClock clock(at("13:45:00"));
  addOrders({{"1", "가", "A", 1000}});
  addHistory("250308-0001", 2);
  BoardModel b;
  b.open();
  ftest::RecordingMessages r(true);
  EXPECT_TRUE(b.deliver(nullptr));
  // The stamp keeps hours and minutes only: 13:45:00 is stored as 13:45. The order's history rows
  // get the same time, and the date as well.
  EXPECT_EQ(b.day().fieldText("DQD05"), "13:45");
  xDataSet dqh;
  OpenDQHTable(xServerPath(), dqh, false);
  for (dqh.table().goTop(); !dqh.table().eof(); dqh.table().skip()) {
    EXPECT_EQ(dqh.fieldText("DQH13"), "2025.03.08");
    EXPECT_EQ(dqh.fieldText("DQH14"), "13:45");
  }
  EXPECT_TRUE(b.deliver(nullptr));  // asks, then undoes
  // The count covers both calls, so the first stamp asked nothing and only the undo needed a yes.
  EXPECT_EQ(r.questions.size(), 1);
  EXPECT_EQ(b.day().fieldText("DQD05"), "");
  dqh.table().goTop();
  // This history table was open before the undo, so its row is read again before the cleared time
  // is checked.
  dqh.table().refresh();
  EXPECT_EQ(dqh.fieldText("DQH14"), "");
}

TEST(BoardRemark, TogglesAndNeedsTheSetting) {
  ensureRoot();
  xFixedClock clock(dayAt());
  addOrders({{"1", "가", "A", 1000}});
  BoardModel b;
  b.open();
  EXPECT_FALSE(b.toggleRemark());  // DQS_BIGOK off
  otest::writeLogIni("[SET]\nDQS_BIGOK=Y\nDQS_BIGTEXT=회수\n");
  // The settings file changed after the board was opened, so the board has to load it again before
  // the remark key works.
  b.loadSettings();
  EXPECT_TRUE(b.toggleRemark());
  EXPECT_EQ(b.day().fieldText("DQD1C"), "회수");
  EXPECT_TRUE(b.toggleRemark());
  EXPECT_EQ(b.day().fieldText("DQD1C"), "");
}

// Another PC deletes the row, or remarks or clears it, between the board's
// showing it and the remark key: a deleted row is refused in Korean with
// the day table untouched, and the remark ends as this clerk asked, not
// flipped back over the other PC's.
TEST(BoardRemark, GoesByTheRowAsShownAndNeverIntoARowDeletedElsewhere) {
  struct Case {
    const char* name;
    QString shown;          // DQD1C as the board shows it
    // Either the single word "delete", or a field name followed by its new value.
    QStringList elsewhere;  // what the other PC does to the row
    QString after;          // DQD1C stored after the key ("*" = untouched)
    const char* told;
  } cases[] = {
      {"deleted elsewhere", "", {"delete"}, "*", "다른 컴퓨터에서 지워진 주문입니다."},
      {"remarked elsewhere, marked here", "", {"DQD1C", "회수"}, "회수", ""},
      {"cleared elsewhere, cleared here", "회수", {"DQD1C", ""}, "", ""},
      {"nothing elsewhere, marked", "", {"DQD07", "배달원"}, "회수", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ensureRoot();
    xFixedClock clock(dayAt());
    otest::writeLogIni("[SET]\nDQS_BIGOK=Y\nDQS_BIGTEXT=회수\n");
    // Every case needs order 1 to be record 1 of a new day. With the earlier case's files left in
    // place, the new order would be added after the old row.
    for (const char* ext : {".DBF", ".NSX", ".SMT"}) QFile::remove(xServerPath() + "/DATA/" + dayName() + ext);
    addOrders({{"1", "가", "A", 1000}});
    if (!c.shown.isEmpty())
      odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "DATA/" + dayName() + ".DBF", 1, {"DQD1C", c.shown});
    BoardModel b;
    b.open();
    ASSERT_EQ(b.day().fieldText("DQD1C").trimmed(), c.shown);
    // Runs after the board has read the row, with no tick in between, so the board still shows the
    // old remark when the key is pressed.
    odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "DATA/" + dayName() + ".DBF", 1, c.elsewhere);
    const QString path = xServerPath() + "/DATA/" + dayName() + ".DBF";
    // Read after the other process has written, so any difference later on comes from the board's
    // own key.
    const QByteArray before = ftest::readFile(path);
    ftest::RecordingMessages r;
    // The wish is taken from the remark as shown. In the second case the board shows none, so the
    // key means "mark". Flipping the stored value instead would erase the remark the other PC had
    // just set.
    EXPECT_EQ(b.toggleRemark(), c.after != "*");
    EXPECT_EQ(r.texts.join("|"), QString::fromUtf8(c.told));
    if (c.after == "*") {
      EXPECT_EQ(ftest::readFile(path), before);
      continue;
    }
    // Checked through a newly opened table, since the board's own copy could look right without
    // having been written.
    xDataSet day;
    OpenDayTable(xServerPath(), day, false, dayName());
    day.table().goTo(1);
    EXPECT_EQ(day.fieldText("DQD1C").trimmed(), c.after);
  }
}

// The full message joins name and phone with a comma and lists all dishes. When it is too long, a
// short form joins them with a slash and ends in "..." before the amount. In the last case even
// the first dish goes: with its 20 units the short form would be 90, without it 70.
TEST(BoardSms, CourierMessageRule) {
  ensureRoot();
  xFixedClock clock(dayAt());
  const QString line1 = "짜장면(2),짬뽕(1),탕수육(1),만두(1)";
  struct Case {
    QString place;
    QString line1;
    QString expected;
  } cases[] = {
      {"행복아파트 101동", line1, "홍길동/02-123-4567/행복아파트 101동/짜장면(2)...[25,000]"},
      {"행복아파트 11동", line1, "홍길동,02-123-4567/행복아파트 11동/" + line1 + ",[25,000]"},
      {"행복아파트 101동 가나다라마바사아자차카", "짜장면곱빼기특별주문",
       "홍길동/02-123-4567/행복아파트 101동 가나다라마바사아자차카/...[25,000]"},
  };
  for (const Case& c : cases) {
    const QString m = xCourierMessage("홍길동", "02-123-4567", c.place, c.line1, "", 25000);
    EXPECT_EQ(m, c.expected);
  }
  // A Hangul syllable counts as two, so the full form with 11동 comes to 79 and is kept. One more
  // digit, as in 101동, makes 80 and brings on the short form.
  EXPECT_EQ(xStrLength(xCourierMessage("홍길동", "02-123-4567", "행복아파트 11동", line1, "", 25000)), 79);
}

TEST(BoardSms, CourierRequestFromTheOrder) {
  ensureRoot();
  xFixedClock clock(dayAt());
  addGuests({{"7", "홍길동", "02-123-4567", "010-1111-2222"}});
  Order o{"7", "홍길동", "행복아파트 101동", 25000, {{"짜장면", 2}, {"짬뽕", 1}, {"탕수육", 1}, {"만두", 1}}};
  o.courier = "김배달";
  o.courierMobile = "010-9999-8888";
  addOrders({o});
  TxSMS seen;
  xRegisterSMSSender([&](TxSMS& r, QWidget*) {
    // Copies the request so that it can be examined after the call. The lambda refers to a local
    // variable, so it has to be unregistered before the test ends.
    seen = r;
    return true;
  });
  BoardModel b;
  b.open();
  const TBoardPanel p = b.panel();
  // The panel builds this line from the order's items as name(count), and the courier message
  // takes its dishes from it.
  EXPECT_EQ(p.Line1, "짜장면(2),짬뽕(1),탕수육(1),만두(1)");
  EXPECT_TRUE(b.courierSms(nullptr));
  EXPECT_EQ(seen.Mode, "P");
  EXPECT_EQ(seen.Name, "김배달");
  EXPECT_EQ(seen.Phone, "010-9999-8888");
  // The sender's number on the courier's message is the customer's phone number, while the message
  // itself goes to the courier's mobile.
  EXPECT_EQ(seen.Sender, "02-123-4567");
  EXPECT_EQ(seen.Message, "홍길동/02-123-4567/행복아파트 101동/짜장면(2)...[25,000]");
  EXPECT_EQ(xStrLength("홍길동,02-123-4567/행복아파트 101동/짜장면(2),짬뽕(1),탕수육(1),만두(1),[25,000]"), 80);

  EXPECT_TRUE(b.customerSms(nullptr));
  // The customer's message is handed over with the board's own guest table, compared here by
  // address, and with no text filled in.
  EXPECT_EQ(seen.Table, &b.guests());
  EXPECT_EQ(seen.Name, "홍길동");
  EXPECT_EQ(seen.Phone, "010-1111-2222");
  EXPECT_EQ(seen.Message, "");
  xRegisterSMSSender({});
}

TEST(BoardSms, NoCourierIsRefused) {
  ensureRoot();
  xFixedClock clock(dayAt());
  addOrders({{"1", "가", "A", 1000}});
  xRegisterSMSSender([](TxSMS&, QWidget*) {
    // Any call to the sender fails the test, so the refusal has to come before the message is
    // handed over.
    ADD_FAILURE() << "sent";
    return true;
  });
  BoardModel b;
  b.open();
  ftest::RecordingMessages r;
  EXPECT_FALSE(b.courierSms(nullptr));
  EXPECT_EQ(r.messages, QStringList("배달자명과 배달자 휴대폰번호가 없으므로\r문자메세지 호출이 불가능합니다."));
  xRegisterSMSSender({});
}

TEST(BoardF10, ReceiptOrWaybill) {
  ensureRoot();
  xFixedClock clock(dayAt());
  addOrders({{"1", "가", "A", 1000}});
  int receipts = 0, waybills = 0;
  xRegisterBoardReceiptPrinter([&](QWidget*, const QDate&, const QString& no, const TDQSet&) {
    EXPECT_EQ(no, "250308-0001");
    ++receipts;
  });
  xRegisterDBSongExecutor([&](TxDBSong& r, QWidget*) {
    // These checks run inside the executor, on the request as the board passes it. The counter
    // next to them proves that it was called.
    EXPECT_NE(r.Table, nullptr);
    EXPECT_FALSE(r.Selected);
    EXPECT_EQ(r.Flag, 0);
    EXPECT_TRUE(r.FillRecord && r.StoreWaybill);
    ++waybills;
  });
  // A receipt needs both DQS_BILON=Y and form 36 or 56. Form 37, or DQS_BILON=N even with form 36,
  // leads to the waybill.
  struct Case {
    const char* ini;
    int receipts, waybills;
  } cases[] = {{"DQS_BILON=Y\nDQS_B2FORM=36\n", 1, 0},
               {"DQS_BILON=Y\nDQS_B2FORM=56\n", 1, 0},
               {"DQS_BILON=Y\nDQS_B2FORM=37\n", 0, 1},
               {"DQS_BILON=N\nDQS_B2FORM=36\n", 0, 1}};
  for (const Case& c : cases) {
    receipts = waybills = 0;
    otest::writeLogIni(QString("[SET]\n") + c.ini);
    // A new board for each case, so that it starts from the settings just written.
    BoardModel b;
    b.open();
    EXPECT_TRUE(b.f10(nullptr));
    EXPECT_EQ(receipts, c.receipts) << c.ini;
    EXPECT_EQ(waybills, c.waybills) << c.ini;
    // The caption follows DQS_BILON alone: in the third case, Y with form 37, it names the receipt
    // although F10 makes a waybill.
    EXPECT_EQ(b.f10Caption(), QString(c.ini).contains("BILON=Y") ? "영수증출력[F10]" : "택배운송장[F10]");
  }
  // Both callbacks refer to this test's local counters, so they must not outlive it. The board
  // opened next also shows that F10 and the receipt are unavailable with nothing registered.
  xRegisterBoardReceiptPrinter({});
  xRegisterDBSongExecutor({});
  BoardModel b;
  b.open();
  EXPECT_FALSE(b.canF10());
  EXPECT_FALSE(b.canReceipt());
}

TEST(BoardViews, DayTotalAndFilters) {
  ensureRoot();
  xFixedClock clock(dayAt());
  addOrders({{"1", "가", "A", 1000}, {"2", "나", "B", 20000}, {"3", "다", "C", 300}});
  peer({"stamp", "1", "12:00"});
  peer({"cancel", "3"});
  BoardModel b;
  b.open();
  EXPECT_EQ(b.grid().rowCount(), 2);
  // Moves off the last order, so the check after the total can tell a restored position from a
  // fresh opening.
  b.day().table().goTo(1);
  // The delivered order counts and the cancelled one does not: 1000 + 20000 = 21,000, without the
  // 300.
  EXPECT_EQ(b.dayTotalText(), "판매총액     21,000");
  EXPECT_EQ(b.day().table().recNo(), 1u);
  EXPECT_EQ(b.grid().rowCount(), 2);
  b.toggleView();
  EXPECT_TRUE(b.waiting());
  EXPECT_EQ(b.grid().rowCount(), 1);
  // The total still includes order 1, which the waiting view hides. It has to look past the filter
  // and then restore both the filter and the position on record 2.
  EXPECT_EQ(b.dayTotal(), 21000);
  EXPECT_EQ(b.grid().rowCount(), 1);
  EXPECT_EQ(b.day().table().recNo(), 2u);
  b.nextDay();
  EXPECT_EQ(b.grid().rowCount(), 0);
  b.previousDay();
  // The waiting view belongs to the board and not to one day, so it survives going to the next day
  // and back.
  EXPECT_TRUE(b.waiting());
  EXPECT_EQ(b.grid().rowCount(), 1);
  b.toggleView();
  EXPECT_EQ(b.grid().rowCount(), 2);
}

TEST(BoardOrderWindows, NewAndChangeWindows) {
  ensureRoot();
  xFixedClock clock(dayAt());
  addOrders({{"1", "가", "A", 1000}, {"2", "나", "B", 2000}});
  std::vector<TOrderWindowArgs> made;
  // Stands in for the real order window: it records the arguments and returns a plain window
  // without a parent, which the test deletes itself.
  xRegisterOrderWindow([&](QWidget*, const TOrderWindowArgs& a) -> QWidget* {
    made.push_back(a);
    return new QWidget(nullptr, Qt::Window);
  });
  {
    BoardModel b;
    b.open();
    QWidget* n1 = b.newOrder(nullptr, "FOUND", "", "         1");
    QWidget* n2 = b.newOrder(nullptr, "NEW", "홍길동 010", "");
    // A cancelled customer search opens nothing, and the factory is not called: only the two
    // earlier windows are in the list.
    EXPECT_EQ(b.newOrder(nullptr, "CANCEL", "", ""), nullptr);
    ASSERT_TRUE(n1 && n2);
    EXPECT_NE(n1, n2);
    EXPECT_EQ(b.orderWindows("DayFormNew").size(), 2);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(made[0].NewCustomer);
    EXPECT_EQ(made[0].CustomerNo, "         1");
    EXPECT_TRUE(made[1].NewCustomer);
    // A new customer has no number yet, so the window gets "0" and the searched text as its
    // prefill.
    EXPECT_EQ(made[1].CustomerNo, "0");
    EXPECT_EQ(made[1].PrefillText, "홍길동 010");
    EXPECT_EQ(made[1].OrderDate.date(), b.date());
    QWidget* c = b.changeOrder(nullptr);
    ASSERT_TRUE(c);
    // The object name is the order number without its dash, 250308-0002 giving DayForm2503080002.
    // One order thus keeps to one change window, while new-order windows may be open side by side.
    EXPECT_EQ(c->objectName(), "DayForm2503080002");
    EXPECT_EQ(made.back().OrderNo, "250308-0002");
    EXPECT_FALSE(made.back().NewOrder);
    EXPECT_EQ(b.changeOrder(nullptr), c);  // focused, not made again
    EXPECT_EQ(made.size(), 3u);
    delete n1;
    delete n2;
    delete c;
  }
  xRegisterOrderWindow({});
}

TEST(BoardWindow, RegisteredForTheMainWindow) {
  ensureRoot();
  xFixedClock clock(dayAt());
  // Starts from an empty registry, so the names found below can only come from
  // RegisterBoardScreens. It is cleared again at the end so that later tests do not inherit them.
  xClearScreenRegistry();
  RegisterBoardScreens();
  EXPECT_TRUE(xScreenRegistered("TFormDQDay"));
  EXPECT_TRUE(xScreenRegistered("TFormDQGuestSeek"));
  QWidget* w = xCreateScreen("TFormDQDay", nullptr);
  ASSERT_NE(dynamic_cast<TFormDQDay*>(w), nullptr);
  EXPECT_EQ(w->windowTitle(), " 주문접수");
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  delete w;
  xClearScreenRegistry();
}

TEST(BoardWindow, ScreenshotWithThreeOrdersOneWaiting) {
  ensureRoot();
  xFixedClock clock(at("12:30:00"));
  otest::writeLogIni("[SET]\nDQS_WaitOn=Y\n");
  addGuests({{"7", "홍길동", "02-123-4567", "010-1111-2222", "행복아파트 101동"}});
  // Orders 1 and 3 carry a delivery time and order 2 does not, which makes it the one still
  // waiting.
  addOrders({{"7", "홍길동", "행복아파트 101동", 25000, {{"짜장면", 2}, {"짬뽕", 1}}, "12:05"},
             {"8", "김철수", "중앙빌딩 3층", 18000, {{"탕수육", 1}}},
             {"7", "홍길동", "행복아파트 101동", 9000, {{"만두", 2}}, "12:20"}});
  TFormDQDay board;
  board.resize(1300, 700);
  board.show();
  // Lets the pending show and layout events run before the fields are read and the window is
  // grabbed.
  QApplication::processEvents();
  // The entry fields show the last order, record 3, whose only dish gives 만두(2).
  EXPECT_EQ(board.field("EditName")->text(), "홍길동");
  EXPECT_EQ(board.field("EditLine1")->text(), "만두(2)");
  const QString path = QString::fromStdString(odtest::artefactDir()) + "/board-three-orders.png";
  EXPECT_TRUE(board.grab().save(path));
  board.close();
}
