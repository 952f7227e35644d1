// Scheduled repeat orders: the slot rules (due date, unset dates, cycle
// text, days left by the clock), the product look-up, the save (a new row
// for a customer without one, nothing on Esc, read-only without the change
// right) and the window's screenshot.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "DeliveryTestSupport.h"
#include "testsupport/TestHome.h"
#include "tables/xTableModel.h"
#include "history/uDQGuestAuto.h"
#include "widgets/xEdit.h"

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
