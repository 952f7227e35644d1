// Scheduled repeat orders: the slot rules (due date, unset dates, cycle
// text, days left by the clock), the product look-up, the save (a new row
// for a customer without one, nothing on Esc, read-only without the change
// right) and the window's screenshot.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QTest>
#include <deque>

#include "DeliveryTestSupport.h"
#include "testsupport/TestHome.h"
#include "tables/xTableModel.h"
#include "history/uDQGuestAuto.h"
#include "widgets/xEdit.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"

using namespace dtest;

namespace {

void addGuestautoProducts() {
  xDataSet dqg;
  OpenDQGTable(xServerPath(), dqg, true);
  ftest::appendRow(dqg, {{"DQG01", "A1"}, {"DQG02", "생수 18.9L"}});
  ftest::appendRow(dqg, {{"DQG01", "B2"}, {"DQG02", "쌀 20kg"}});
}

TLibAutoData readSlots(const QString& no) {
  xDataSet dqa;
  OpenDQATable(xServerPath(), dqa, false);
  dqa.setOrderByName("DQA01");
  return ReadGuestAuto(dqa, xPadLeft(no, 10));
}

}  // namespace

TEST(RepeatOrders, SlotRulesForCycleDatesAndDaysLeft) {
  xFixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(13, 0)));
  GuestAutoSlots s;
  s.Data.LastDates[1] = "2026.03.01";
  s.SetCycle(1, "14");
  EXPECT_EQ(s.Data.DueDates[1], "2026.03.15");
  EXPECT_EQ(s.Data.DaysLeft[1], 4);  // 4.46 days
  s.Data.LastDates[2] = "0000.00.00";
  s.Data.DueDates[2] = "2026.04.01";
  s.SetCycle(2, "14");
  EXPECT_EQ(s.Data.DueDates[2], "2026.04.01");
  EXPECT_EQ(s.Data.DaysLeft[2], 0);
  s.SetCycle(3, "  7");
  EXPECT_EQ(s.Data.Cycles[3], 7);
  s.SetLastDate(3, "2026.03.03");
  EXPECT_EQ(s.Data.DueDates[3], "2026.03.10");
  // A due date of today: -1 at 13:00 (-0.54 days), 0 at 09:00 (-0.375).
  EXPECT_EQ(s.Data.DaysLeft[3], -1);
  clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  s.SetDueDate(3, "2026.03.10");
  EXPECT_EQ(s.Data.DaysLeft[3], 0);
  // A date typed that is no date is kept as typed and counts as today.
  s.SetDueDate(3, "2026.13.45");
  EXPECT_EQ(s.Data.DueDates[3], "2026.13.45");
  EXPECT_EQ(s.Data.DaysLeft[3], 0);
}

TEST(RepeatOrders, UnknownCodeKeepsTheSlotAndSaveCreatesTheRow) {
  xFixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addGuestautoProducts();
  xDataSet dqg;
  OpenDQGTable(xServerPath(), dqg, false);
  dqg.setOrderByName("DQG01");
  GuestAutoSlots s;
  EXPECT_TRUE(s.SetCode(1, "A1", dqg));
  EXPECT_EQ(s.Data.Names[1], "생수 18.9L");
  EXPECT_FALSE(s.SetCode(1, "ZZ", dqg));
  EXPECT_EQ(msgs.messages.value(0),
            "제품약명(코드): ZZ는 등록안된 제품입니다.\r\r{ 판매제품등록 } 메뉴에서 \r제품명을 등록시켜야 합니다.");
  EXPECT_EQ(s.Data.Codes[1], "A1");
  s.SetCycle(1, "14");
  s.SetLastDate(1, "2026.03.01");
  xDataSet dqa;
  OpenDQATable(xServerPath(), dqa, true);
  GuestAutoSlots::SaveSlots(dqa, xPadLeft("1", 10), s.Data);
  GuestAutoSlots::SaveSlots(dqa, xPadLeft("1", 10), s.Data);  // the second save finds the row
  dqa.setOrder(0);
  int rows = 0;
  for (dqa.table().goTop(); !dqa.table().eof(); dqa.table().skip()) ++rows;
  EXPECT_EQ(rows, 1);
  const TLibAutoData back = readSlots("1");
  EXPECT_EQ(back.Codes[1], "A1");
  EXPECT_EQ(back.Cycles[1], 14);
  EXPECT_EQ(back.DueDates[1], "2026.03.15");
  EXPECT_EQ(back.DaysLeft[1], 5);
}

TEST(RepeatOrdersWindow, EscWritesNothingF12SavesAndNoChangeRightIsReadOnly) {
  xFixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addGuestautoProducts();
  addLines({{"A-1", "1", "1", "10:00", "2026.03.01", 3000}});
  {
    TFormDQGuestAuto f("1", "홍길동");
    ftest::whenModal<TFormDQGuestAuto>([](TFormDQGuestAuto* d) {
      d->EditCode[1]->setText("B2");
      QTest::keyClick(d->EditCode[1], Qt::Key_Return);
      QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(f.exec(), QDialog::Rejected);
  }
  EXPECT_TRUE(readSlots("1").Codes[1].isEmpty());
  {
    TFormDQGuestAuto f("1", "홍길동");
    QString name;
    int historyRows = -1;
    ftest::whenModal<TFormDQGuestAuto>([&](TFormDQGuestAuto* d) {
      d->EditCode[2]->setText("B2");
      QTest::keyClick(d->EditCode[2], Qt::Key_Return);
      name = d->EditName[2]->text();
      d->EditCycle[2]->setFocus();
      d->EditCycle[2]->setText("30");
      d->EditLast[2]->setFocus();  // the cycle is taken when its focus leaves
      historyRows = d->Model->rowCount();
      QImage shot = d->grab().toImage();
      shot.save(QString::fromStdString(odtest::artefactDir()) + "/repeat-orders.png");
      QTest::keyClick(d, Qt::Key_F12);
    });
    EXPECT_EQ(f.exec(), QDialog::Accepted);
    EXPECT_EQ(name, "쌀 20kg");
    EXPECT_EQ(historyRows, 1);
  }
  EXPECT_EQ(readSlots("1").Codes[2], "B2");
  EXPECT_EQ(readSlots("1").Cycles[2], 30);
  ftest::signIn({true, false, true, true});
  TFormDQGuestAuto ro("1", "홍길동");
  ro.show();
  EXPECT_FALSE(ro.ButtonSave->isEnabled());
  EXPECT_TRUE(ro.EditCycle[1]->isReadOnly());
  ro.close();
}

// The customer's row of repeat orders is deleted or moved by another PC (a
// second process) between the window's opening and its F12: an order saved
// there moves a slot's dates, a renumbering the row's number. A deletion is
// refused in Korean (the slots can be saved as a new row), a slot moved is
// asked about (written over, loaded again or kept); a refusal keeps the
// typing on screen and leaves DQA.DBF byte for byte as the other PC left
// it. The number alone moved asks nothing: the slots go to the row as
// renumbered.
TEST(RepeatOrdersWindow, ARowDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  xFixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  ftest::RecordingMessages messages;
  addGuests({{"1", "홍길동"}});
  addGuestautoProducts();
  enum class End { Kept, Reloaded, Written };
  const struct {
    const char* name;
    QStringList peer;
    std::deque<bool> answers;
    const char* asked;
    End end;
    const char* owner;  // Written: the customer whose row holds the slots
    const char* last;   // Reloaded and Written: slot 1's latest order
  } cases[] = {
      {"deleted, kept", {"delete"}, {false}, "다른 컴퓨터에서 삭제된 주문예정 홍길동입니다.", End::Kept, "", ""},
      {"deleted, saved as new",
       {"delete"},
       {true},
       "다른 컴퓨터에서 삭제된 주문예정 홍길동입니다.",
       End::Written,
       "1",
       "2026.03.01"},
      {"an order elsewhere, kept",
       {"DQA16", "2026.03.09"},
       {false, false},
       "다른 컴퓨터에서 바뀐 주문예정 홍길동입니다 (최근주문 1).",
       End::Kept,
       "",
       ""},
      {"an order elsewhere, loaded again",
       {"DQA16", "2026.03.09"},
       {false, true},
       "다른 컴퓨터에서 바뀐 주문예정 홍길동입니다 (최근주문 1).",
       End::Reloaded,
       "",
       "2026.03.09"},
      {"an order elsewhere, written over",
       {"DQA16", "2026.03.09"},
       {true},
       "다른 컴퓨터에서 바뀐 주문예정 홍길동입니다 (최근주문 1).",
       End::Written,
       "1",
       "2026.03.01"},
      {"renumbered elsewhere", {"DQA01", xPadLeft("2", 10)}, {}, "", End::Written, "2", "2026.03.01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* ext : {".DBF", ".NSX"}) QFile::remove(xServerPath() + "/DQA" + ext);
    {
      xDataSet made;
      ASSERT_TRUE(xCreateTable(made, xServerPath() + "/DQA.DBF", "DQA"));
    }
    {
      GuestAutoSlots s;
      s.Data.Codes[1] = "A1";
      s.Data.Names[1] = "생수 18.9L";
      s.Data.Cycles[1] = 14;
      s.Data.LastDates[1] = "2026.03.01";
      s.Data.DueDates[1] = "2026.03.15";
      xDataSet dqa;
      OpenDQATable(xServerPath(), dqa, true);
      GuestAutoSlots::SaveSlots(dqa, xPadLeft("1", 10), s.Data);
    }
    TFormDQGuestAuto f("1", "홍길동");
    f.show();
    ASSERT_EQ(f.EditLast[1]->text(), "2026.03.01");
    f.EditCycle[1]->setText("30");
    odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "DQA.DBF", 1, c.peer);
    const QByteArray before = ftest::readFile(xServerPath() + "/DQA.DBF");
    messages.restart(c.answers);
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_TRUE(messages.firstShown(QString::fromUtf8(c.asked)));
    switch (c.end) {
      case End::Kept:
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.EditCycle[1]->text().trimmed(), "30");
        EXPECT_TRUE(f.ButtonSave->isEnabled()) << "F12 saves again";
        EXPECT_EQ(ftest::readFile(xServerPath() + "/DQA.DBF"), before);
        break;
      case End::Reloaded:
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.EditLast[1]->text(), c.last);
        EXPECT_EQ(f.EditCycle[1]->text().trimmed(), "14");
        EXPECT_EQ(ftest::readFile(xServerPath() + "/DQA.DBF"), before);
        // The row loaded again is the one the next F12 writes into.
        messages.restart();
        QTest::keyClick(&f, Qt::Key_F12);
        EXPECT_TRUE(messages.firstShown(QString()));
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(readSlots("1").LastDates[1], c.last);
        break;
      case End::Written: {
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Accepted);
        const TLibAutoData back = readSlots(c.owner);
        EXPECT_EQ(back.Cycles[1], 30);
        EXPECT_EQ(back.LastDates[1], c.last);
        EXPECT_EQ(back.DueDates[1], "2026.03.31");
        xDataSet dqa;
        OpenDQATable(xServerPath(), dqa, false);
        int live = 0;
        for (dqa.table().goTop(); !dqa.table().eof(); dqa.table().skip()) ++live;
        EXPECT_EQ(live, 1);
        break;
      }
    }
    f.close();
  }
}

// Two PCs open the repeat orders of a customer that has none; the other PC
// (orders_peer) saves first. This PC's F12 never wipes what it saved: it is
// asked about, naming the slot the other PC filled in, and kept (DQA.DBF
// byte for byte as the other PC left it), loaded again, or written over;
// the customer keeps one row.
TEST(RepeatOrdersWindow, ARowMadeElsewhereForACustomerFoundEmptyIsAskedAbout) {
  xFixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  ftest::RecordingMessages messages;
  addGuests({{"1", "홍길동"}});
  addGuestautoProducts();
  const struct {
    const char* name;
    std::deque<bool> answers;
    bool closed;
    const char* screen;  // slot 1's code on the screen afterwards
    const char* stored;  // and in the customer's one row
  } cases[] = {
      {"kept", {false, false}, false, "A1", "B2"},
      {"loaded again", {false, true}, false, "B2", "B2"},
      {"written over", {true}, true, "A1", "A1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* ext : {".DBF", ".NSX"}) QFile::remove(xServerPath() + "/DQA" + ext);
    {
      xDataSet made;
      ASSERT_TRUE(xCreateTable(made, xServerPath() + "/DQA.DBF", "DQA"));
    }
    TFormDQGuestAuto f("1", "홍길동");
    f.show();
    ASSERT_TRUE(f.EditCode[1]->text().trimmed().isEmpty());
    f.EditCode[1]->setText("A1");
    QTest::keyClick(f.EditCode[1], Qt::Key_Return);
    f.EditCycle[1]->setFocus();
    f.EditCycle[1]->setText("30");
    f.EditLast[1]->setFocus();  // the cycle is taken when its focus leaves
    odtest::f12AfterRowMadeElsewhere(
        f, &f, messages, ORDERS_PEER, {xServerPath(), "2026.03.10", "repeat", "1", "B2", "쌀 20kg", "14", "2026.03.01"},
        xServerPath() + "/DQA.DBF", c.answers, "다른 컴퓨터에서 만든 주문예정 홍길동입니다 (약명 1", c.closed);
    EXPECT_EQ(f.EditCode[1]->text().trimmed(), c.screen);
    f.close();
    xDataSet dqa;
    OpenDQATable(xServerPath(), dqa, false);
    int live = 0;
    for (dqa.table().goTop(); !dqa.table().eof(); dqa.table().skip()) ++live;
    EXPECT_EQ(live, 1);
    EXPECT_EQ(readSlots("1").Codes[1], c.stored);
  }
}
