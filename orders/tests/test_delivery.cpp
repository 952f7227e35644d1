// Delivery processing: the order row and its own history rows stamped, the
// unpaid part booked as a receivable (DQM18 and a "B" ledger row), the
// dialog's options, the picker, and two PCs delivering at once.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>

#include "DeliveryTestSupport.h"
#include "testsupport/TestHome.h"
#include "shell/xSMS.h"
#include "board/uDQDay.h"
#include "delivery/uDQDayBD.h"
#include "delivery/uDQDayBDItem.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

using namespace dtest;

namespace {

// One row of the receivables ledger as the tests compare it. Amounts are cast to whole numbers, so
// a balance can be checked with exact equality.
struct LedgerRow {
  QString customer, date, time, person, name, payDate, mark;
  qint64 sale = 0, unpaid = 0, balance = 0, before = 0, paid = 0;
};

// Opens the table anew on each call, so rows booked through another handle or by the peer process
// are read too. Order 0 is record order, which makes the last element the row appended last; the
// first test relies on that when it takes `l.back()`.
std::vector<LedgerRow> ledger() {
  std::vector<LedgerRow> out;
  xDataSet dqs;
  OpenDQSTable(xServerPath(), dqs, false);
  dqs.setOrder(0);
  xbase::Table& t = dqs.table();
  for (t.goTop(); !t.eof(); t.skip()) {
    LedgerRow r;
    // The customer number is stored left-padded to ten characters, so the blanks are trimmed to
    // compare it with a plain "1".
    r.customer = dqs.fieldText("DQS01").trimmed();
    r.date = dqs.fieldText("DQS02");
    r.time = dqs.fieldText("DQS03");
    r.sale = static_cast<qint64>(t.number("DQS04"));
    r.unpaid = static_cast<qint64>(t.number("DQS05"));
    r.balance = static_cast<qint64>(t.number("DQS06"));
    r.person = dqs.fieldText("DQS07");
    r.name = dqs.fieldText("DQS08");
    r.before = static_cast<qint64>(t.number("DQS09"));
    r.payDate = dqs.fieldText("DQS11");
    r.paid = static_cast<qint64>(t.number("DQS12"));
    r.mark = dqs.fieldText("DQS55");
    out.push_back(r);
  }
  return out;
}

// The board's tables standing on order `recno` of the test day.
struct Tables {
  xDataSet guests, day, history, dqs;
  // The guest, history and day tables get their index order here, before any Delivery is built on
  // them. The date picks the day table, and it has to agree with the date later given to
  // `deliver`, which is a separate argument with the test day as its default.
  explicit Tables(const QDate& date = kDay) {
    OpenDQMTable(xServerPath(), guests, true);
    guests.setOrderByName("KVM05");
    OpenDQHTable(xServerPath(), history, true);
    history.setOrderByName("DQH1Q");
    OpenDayTable(xServerPath(), day, true, xDayTableName(date.year(), date.month(), date.day()));
    day.setOrderByName("DQD1Q");
    OpenDQSTable(xServerPath(), dqs, true);
  }
  TDeliveryResult deliver(uint32_t recno, const QString& unpaid, const QString& person = "김배달",
                          const QString& date = "2025.03.08") {
    // The delivery works on the day table's current row, so the move comes first. `recno` is the
    // physical record number, whatever index order is set: 2 is the second order appended.
    day.table().goTo(recno);
    Delivery d(QDate::fromString(date, "yyyy.MM.dd"), guests, day, history);
    return d.Deliver({person, "010-1111-2222", "회수", unpaid}, dqs);
  }
};

}  // namespace

// Six orders of one customer are delivered in turn, so the balance carries over from case to case:
// 12,000 after the first, 17,000 after the second, and still 17,000 after the other four. A
// thousands comma is accepted; zero, empty, non-numeric and negative input book nothing and raise
// no message.
TEST(Delivery, UnpaidPartBecomesTheReceivableWithoutPaymentFields) {
  xFixedClock clock(dayAt("10:11:12"));
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동", "02-123-4567"}});
  struct Case {
    const char* unpaid;
    qint64 booked;
  } cases[] = {{"12,000", 12000}, {"5000", 5000}, {"0", 0}, {"", 0}, {"abc", 0}, {"-300", 0}};
  std::vector<Order> orders;
  std::vector<Line> lines;
  for (size_t i = 0; i < std::size(cases); ++i) {
    orders.push_back({"1", "홍길동", "행복아파트", 12000, {{"짜장면", 2}, {"탕수육", 1}}});
    // Builds 250308-0001 to 250308-0006, the numbers the orders get from `addOrders`. The history
    // rows belong to an order through this number, and two lines per order are why two stamped
    // rows are expected below.
    const QString no = "250308-" + xIntPadLeft(static_cast<int>(i) + 1, 4, '0');
    lines.push_back({no, "1", "1"});
    lines.push_back({no, "2", "1"});
  }
  addOrders(orders);
  addLines(lines);
  qint64 balance = 0;
  size_t rows = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].unpaid);
    Tables t;
    const TDeliveryResult r = t.deliver(static_cast<uint32_t>(i + 1), cases[i].unpaid);
    balance += cases[i].booked;
    EXPECT_EQ(r.Stamped, 2);
    EXPECT_EQ(r.Booked, cases[i].booked > 0);
    EXPECT_EQ(r.Message, "");
    EXPECT_EQ(static_cast<qint64>(guestValue("1", "DQM18")), balance);
    const auto l = ledger();
    if (cases[i].booked > 0) ++rows;
    ASSERT_EQ(l.size(), rows);
    if (cases[i].booked > 0) {
      const LedgerRow& b = l.back();
      EXPECT_EQ(b.customer, "1");
      EXPECT_EQ(b.date, "2025.03.08");
      // The ledger row takes the time the order was placed, not the clock's 10:11, which goes into
      // the order and history rows as the delivery time.
      EXPECT_EQ(b.time, "11:30");
      EXPECT_EQ(b.sale, 12000);
      EXPECT_EQ(b.unpaid, cases[i].booked);
      EXPECT_EQ(b.balance, balance);
      // DQS09 is expected to hold the same figure as DQS06, the balance with this booking
      // included: both are 17,000 after the second case.
      EXPECT_EQ(b.before, balance);
      EXPECT_EQ(b.person, "김배달");
      EXPECT_EQ(b.name, "홍길동");
      EXPECT_EQ(b.payDate, "");
      EXPECT_EQ(b.paid, 0);
      EXPECT_EQ(b.mark, "B");
    }
    // The order and its history rows are stamped whatever was booked.
    t.day.table().goTo(static_cast<uint32_t>(i + 1));
    EXPECT_EQ(t.day.fieldText("DQD05"), "10:11");
    EXPECT_EQ(t.day.fieldText("DQD07"), "김배달");
    EXPECT_EQ(t.day.fieldText("DQD1F"), "010-1111-2222");
    EXPECT_EQ(t.day.fieldText("DQD1C"), "회수");
    // This loop would pass on an empty result; the check that two rows were stamped is what proves
    // there are rows to look at.
    for (const HistoryRow& h : historyOf(t.day.fieldText("DQD1Q"))) {
      EXPECT_EQ(h.person, "김배달");
      EXPECT_EQ(h.date, "2025.03.08");
      EXPECT_EQ(h.time, "10:11");
    }
  }
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("|").toStdString();
}

// Neither a guest nor a history row is written here. The delivery still counts as delivered and
// the 9,000 is still booked, but with balance 0 and no name, since there is no customer row to
// take them from. The damage text comes back in the result and is not shown by the delivery
// itself.
TEST(Delivery, CustomerMissingBooksBalanceZeroAndNoHistoryGivesTheDamageMessage) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  ensureRoot();
  addOrders({{"77", "없는고객", "어딘가", 9000, {{"만두", 1}}}});
  Tables t;
  const TDeliveryResult r = t.deliver(1, "9000");
  EXPECT_EQ(r.Stamped, 0);
  EXPECT_EQ(r.Outcome, TDeliveryOutcome::Delivered);
  EXPECT_TRUE(r.Message.startsWith("데이타베이스파일의 조작에 문제가 발생하였습니다.")) << r.Message.toStdString();
  EXPECT_TRUE(msgs.messages.isEmpty()) << msgs.messages.join("|").toStdString();
  const auto l = ledger();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].balance, 0);
  EXPECT_EQ(l[0].name, "");
  EXPECT_EQ(l[0].unpaid, 9000);
}

// Record 2 is delivered with nothing unpaid. A match on date, time and customer would stamp all
// three history rows; matching on the order number leaves the two rows of 250308-0001 without a
// person.
TEST(Delivery, SecondOrderOfTheSameMinuteStampsOnlyItsOwnHistoryRows) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addOrders({{"1", "홍길동", "집", 8000, {{"짜장면", 1}, {"군만두", 1}}}, {"1", "홍길동", "집", 6000, {{"짬뽕", 1}}}});
  // Both orders taken at 11:30 by customer 1: same date, time and customer.
  addLines({{"250308-0001", "1", "1"}, {"250308-0001", "2", "1"}, {"250308-0002", "1", "1"}});
  Tables t;
  t.deliver(2, "0", "이신속");
  for (const HistoryRow& h : historyOf("250308-0001")) EXPECT_EQ(h.person, "") << h.slot.toStdString();
  const auto second = historyOf("250308-0002");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].person, "이신속");
}

// The peer books 4,000 on order 2 while this process books 3,000 on order 1. If either side added
// to a balance it had read before the other's write, one amount would be lost and DQM18 would end
// at 3,000 or 4,000 instead of 7,000.
TEST(Delivery, BoardAndPeerDeliveringOneCustomerAtOnceAddBothAmounts) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addOrders({{"1", "홍길동", "집", 8000, {{"짜장면", 1}}}, {"1", "홍길동", "집", 6000, {{"짬뽕", 1}}}});
  addLines({{"250308-0001", "1", "1"}, {"250308-0002", "1", "1"}});
  // A third handle holds the customer's row while the peer starts, so the
  // two deliveries meet at the lock.
  xDataSet holder;
  OpenDQMTable(xServerPath(), holder, false);
  holder.setOrderByName("KVM05");
  // The seek key is padded to the stored width of ten. It also places the handle on the row whose
  // record number the lock needs.
  ASSERT_TRUE(holder.seek(xPadLeft("1", 10)));
  const uint32_t guestRow = holder.table().recNo();
  holder.table().lockRecord(guestRow);
  QProcess p;
  p.start(ORDERS_PEER, {xServerPath(), "2025.03.08", "deliver", "2", "박안전", "4000"});
  ASSERT_TRUE(p.waitForStarted(5000));
  // Gives the peer time to reach the held row. The release comes before this process delivers,
  // because its own delivery needs the same row and runs on the very thread that has to free it.
  QThread::msleep(400);
  holder.table().unlockRecord(guestRow);
  Tables t;
  t.deliver(1, "3000");
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(static_cast<qint64>(guestValue("1", "DQM18")), 7000);
  const auto l = ledger();
  ASSERT_EQ(l.size(), 2u);
  // Either side may win the lock, so the ledger balances are 3,000 and 7,000 or 4,000 and 7,000.
  // The larger one is the same both ways.
  EXPECT_EQ(std::max(l[0].balance, l[1].balance), 7000);
}

TEST(DeliveryDialog, BoardF6OpensItWithTheOptionsOnTheDayBefore) {
  xFixedClock clock(dayAt("10:11:12"));
  ftest::RecordingMessages msgs;
  Registered reg;
  addGuests({{"1", "홍길동"}});
  // Both settings files are written before the board and the dialog exist, so the options are in
  // place whenever they are read.
  otest::writeLogIni("[SET]\nDQS_BAEDAL=Y\n");
  otest::writeLogIni("[SET]\nBIGO=Y\nMISU=Y\n", "DQDAYBD.INI");
  const QDate before = kDay.addDays(-1);
  {
    // An order of the day before, with a remark already written.
    xDataSet day;
    QDir().mkpath(xServerPath() + "/DATA");
    OpenDayTable(xServerPath(), day, true, xDayTableName(before.year(), before.month(), before.day()));
    ftest::appendRow(day, {{"DQD01", xPadLeft("1", 10)},
                           {"DQD04", "09:00"},
                           {"DQD1Q", "250307-0001"},
                           {"DQD03", "짜장면(1)"},
                           {"DQD11", "1"},
                           {"DQD14", "짜장면"},
                           {"DQD1C", "회수"},
                           {"DQD07", "김배달"},
                           {"DQD1F", "010-1234-5678"}});
    // DQD10 is the amount the dialog later offers as unpaid and shows on its "all" button. The row
    // is locked for the change and committed before the lock is released.
    day.table().goTo(1);
    day.table().lockRecord(1);
    day.table().replace("DQD10", 12000.0);
    day.table().replace("DQD13", 1.0);
    day.table().commit();
    day.table().unlockRecord(1);
  }
  addLines({{"250307-0001", "1", "1", "09:00", "2025.03.07"}});
  QString misu, name, allCaption;
  bool remarkReadOnly = false;
  TFormDQDay board;
  board.show();
  board.button("SpeedButtonPrev")->click();
  // The poller has to be set up before F6 is sent, because the key press does not return until the
  // modal dialog closes. Values are copied out inside it and checked afterwards; F12 confirms the
  // delivery.
  ftest::ModalPoller<TFormDQDayBD> poller([&](TFormDQDayBD& d) {
    misu = d.EditMisu->text();
    name = d.EditName->text();
    allCaption = d.ButtonAll->text();
    remarkReadOnly = d.EditBigo->isReadOnly();
    QTest::keyClick(&d, Qt::Key_F12);
  });
  QTest::keyClick(board.DBGrid1, Qt::Key_F6);
  EXPECT_EQ(poller.seen, 1);
  board.close();
  EXPECT_EQ(xStrToInt(misu), 12000);
  EXPECT_EQ(allCaption, "12,000");
  EXPECT_EQ(name, "김배달");
  EXPECT_TRUE(remarkReadOnly);
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, xDayTableName(before.year(), before.month(), before.day()));
  day.table().goTo(1);
  EXPECT_EQ(day.fieldText("DQD05"), "10:11");
  // With the options on, the remark written earlier is cleared by the delivery, matching the
  // read-only field seen in the dialog.
  EXPECT_EQ(day.fieldText("DQD1C"), "");
  const auto l = ledger();
  ASSERT_EQ(l.size(), 1u);
  // The ledger and history rows carry the order's own day, 2025.03.07, although the clock stands
  // on the 8th; just the delivery time comes from the clock.
  EXPECT_EQ(l[0].date, "2025.03.07");
  EXPECT_EQ(l[0].unpaid, 12000);
  const auto h = historyOf("250307-0001");
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].date, "2025.03.07");
  EXPECT_EQ(h[0].time, "10:11");
  EXPECT_EQ(static_cast<qint64>(guestValue("1", "DQM18")), 12000);
  // The options are written back.
  EXPECT_EQ(xIniRead(xLogFile("DQDAYBD.INI"), "SET", "MISU", ""), "Y");
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("|").toStdString();
}

TEST(DeliveryDialog, EscWritesNothingAndTheQuickButtonsSetTheUnpaidAmount) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addOrders({{"1", "홍길동", "집", 15000, {{"짜장면", 3}}}});
  Tables t;
  t.day.table().goTo(1);
  TFormDQDayBD d(kDay, t.guests, t.day, t.history);
  QString start, all, zero;
  QColor tabbedIn;
  ftest::whenModal<TFormDQDayBD>([&](TFormDQDayBD* dlg) {
    start = dlg->EditMisu->text();
    // Tabbed into, its amount selected, the unpaid amount shows the cursor
    // is there.
    QApplication::setActiveWindow(dlg);
    dlg->EditMisu->setFocus(Qt::TabFocusReason);
    // The colour is recorded only if the field has the focus and its text is selected. Otherwise
    // `tabbedIn` stays an invalid colour and the comparison with yellow fails.
    if (dlg->EditMisu->hasFocus() && dlg->EditMisu->hasSelectedText()) tabbedIn = dlg->EditMisu->color();
    dlg->ButtonAll->click();
    all = dlg->EditMisu->text();
    dlg->ButtonZero->click();
    zero = dlg->EditMisu->text();
    QTest::keyClick(dlg, Qt::Key_Escape);
  });
  EXPECT_EQ(d.exec(), QDialog::Rejected);
  // No MISU option is written in this test, so the dialog starts at 0 instead of the order's
  // 15,000.
  EXPECT_EQ(xStrToInt(start), 0);
  EXPECT_EQ(tabbedIn, QColor(Qt::yellow));
  EXPECT_EQ(xStrToInt(all), 15000);
  EXPECT_EQ(xStrToInt(zero), 0);
  t.day.table().goTo(1);
  EXPECT_EQ(t.day.fieldText("DQD05"), "");
  EXPECT_TRUE(ledger().empty());
}

TEST(DeliveryPicker, ChoosesTheCurrentPersonAndTextsTheMobileNotTheName) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  {
    xDataSet dqb;
    OpenDQBTable(xServerPath(), dqb, true);
    ftest::appendRow(dqb, {{"DQB01", "김배달"}, {"DQB02", "010-1111-1111"}});
    ftest::appendRow(dqb, {{"DQB01", "이신속"}, {"DQB02", "010-2222-2222"}});
  }
  QString smsName, smsPhone, smsMode;
  // Stands in for the real sender and notes what it is given. Down moves to the second person, F7
  // sends the text and F12 chooses the same row.
  xRegisterSMSSender([&](TxSMS& s, QWidget*) {
    smsName = s.Name;
    smsPhone = s.Phone;
    smsMode = s.Mode;
    return true;
  });
  TFormDQDayBDItem picker;
  ftest::whenModal<TFormDQDayBDItem>([&](TFormDQDayBDItem* p) {
    QTest::keyClick(p->Grid, Qt::Key_Down);
    QTest::keyClick(p->Grid, Qt::Key_F7);
    QTest::keyClick(p->Grid, Qt::Key_F12);
  });
  EXPECT_EQ(picker.exec(), QDialog::Accepted);
  // The registered sender captures local strings by reference, so it is replaced with an empty one
  // before they go out of scope.
  xRegisterSMSSender({});
  EXPECT_EQ(picker.chosenName(), "이신속");
  EXPECT_EQ(picker.chosenMobile(), "010-2222-2222");
  EXPECT_EQ(smsMode, "P");
  EXPECT_EQ(smsName, "이신속");
  EXPECT_EQ(smsPhone, "010-2222-2222");
}
