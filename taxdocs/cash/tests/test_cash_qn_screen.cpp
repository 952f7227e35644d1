// The authorisation window under the offscreen platform, against the fake
// approval server.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "CashTestSupport.h"
#include "rcptauth/tests/FakeApprovalServer.h"
#include "testsupport/TestHome.h"
#include "cash/uKVECashQN.h"
#include "settings/xIniFile.h"
#include "shell/xHandOff.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "widgets/xEdit.h"

// Drives the authorisation window with real key presses and clicks while a fake approval server
// answers. The fixture points the settings at that server before a window is created, and tests
// then add receipts, script replies and show the window. Results are read from its labels and
// buttons, the server's connection count and the saved settings file. The InfoMode property, set
// before show, opens the registration tab instead of the sending tab.
void RegisterCashReceiptScreens();

namespace {

using cashtest::addReceipt;
using cashtest::CashTable;

class CashQNScreen : public ::testing::Test {
 protected:
  rtest::FakeApprovalServer server;
  CashTable t;
  ftest::RecordingMessages messages;
  // Pins the time for the whole test, so nothing under test depends on the day it runs.
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(9, 5, 3))};

  void SetUp() override { cashtest::useApprovalServer(server.port()); }
  rtest::Behaviour ok(int delayMs = 0) {
    rtest::Behaviour b;
    b.message = xToCP949(QStringLiteral("정상승인")).toStdString();
    b.delayMs = delayMs;
    return b;
  }
};

TEST_F(CashQNScreen, MenuRunsItOnTheRegistrationTabWithoutSending) {
  RegisterCashReceiptScreens();
  ASSERT_TRUE(xScreenRegistered("TFormKVECashQN"));
  std::unique_ptr<QWidget> w(xCreateScreen("TFormKVECashQN", nullptr));
  auto* d = qobject_cast<TFormKVECashQN*>(w.get());
  ASSERT_NE(d, nullptr);
  d->setProperty("InfoMode", "1");
  d->show();
  QApplication::processEvents();
  EXPECT_EQ(d->PageControl1->currentIndex(), 1);
  EXPECT_FALSE(d->SpeedButtonSend->isEnabled());
  EXPECT_EQ(d->xEditECashNo->text(), "123-45-67891");
  // Gives F5 a receipt it could send; with an empty table, the lack of connections would prove
  // nothing.
  addReceipt(t.ds, {{"KVEC18", "1000-00001"}, {"KVEC04", "010-1234-5678"}, {"KVEC03", "개인"}});
  QTest::keyClick(d, Qt::Key_F5);
  EXPECT_TRUE(server.connections().empty());
}

TEST_F(CashQNScreen, SendKeepsTheWindowAliveAndRefusesASecondSendAndEsc) {
  for (int i = 1; i <= 3; ++i)
    addReceipt(t.ds, {{"KVEC18", QStringLiteral("1000-0000%1").arg(i)},
                      {"KVEC04", "010-1234-5678"},
                      {"KVEC03", "개인"},
                      {"KVEC06", "10000"},
                      {"KVEC07", "1000"},
                      {"KVEC09", "11000"},
                      {"KVEC15", "손님"}});
  // Already approved, so it must stay out of the count: the label shows 3 of the 4 rows.
  addReceipt(t.ds, {{"KVEC18", "1000-00004"}, {"KVEC10", "승인완료"}, {"KVEC05", "111111111"}});
  // The 300 ms delay outlasts several 50 ms timer ticks, so the handler below is sure to run in
  // mid-send.
  server.script({ok(300)});
  TFormKVECashQN d;
  d.show();
  QApplication::processEvents();
  EXPECT_EQ(d.PageControl1->currentIndex(), 0);
  EXPECT_EQ(d.LabelCount->text(), "3");
  int ticks = 0;
  bool disabledDuringSend = false, secondF5Done = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    // Ticks before the send starts or after it ends prove only that events run; the checks below
    // need a send in progress.
    if (!d.sending()) return;
    disabledDuringSend = !d.SpeedButtonSend->isEnabled();
    if (!secondF5Done) {
      // Set before the keys are pressed, since handling them may let the timer fire again and
      // repeat them.
      secondF5Done = true;
      QTest::keyClick(&d, Qt::Key_F5);
      QTest::keyClick(&d, Qt::Key_Escape);
    }
  });
  timer.start(50);
  // Returns only when the send is over; the timer can fire meanwhile only because the window keeps
  // handling events.
  QTest::keyClick(&d, Qt::Key_F5);
  timer.stop();
  EXPECT_GT(ticks, 0);
  EXPECT_TRUE(disabledDuringSend);
  EXPECT_TRUE(secondF5Done);
  EXPECT_TRUE(d.isVisible());  // Esc during the send did not close it
  // One connection for each open receipt; the second F5 must have added none.
  EXPECT_EQ(server.connections().size(), 3u);
  EXPECT_EQ(d.LabelQuery->text(), "전송결과: 완료(3), 실패(0)");
  EXPECT_TRUE(d.SpeedButtonSend->isEnabled());
  d.resize(1000, 500);
  QApplication::processEvents();
  d.grab().save(QString::fromStdString(odtest::artefactDir()) + "/cash_qn_after_send.png");
  // The same key that was refused during the send has to close the window now.
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
}

TEST_F(CashQNScreen, MerchantCheckAndSaveByButtons) {
  rtest::Behaviour open;
  open.merchant = xToCP949(QStringLiteral("좋은가게")).toStdString();
  server.script({open});
  TFormKVECashQN d;
  d.setProperty("InfoMode", "1");
  d.show();
  QApplication::processEvents();
  d.SpeedButtonCheck->click();
  EXPECT_EQ(d.LabelMsg->text(), "정상: 좋은가게");
  d.xEditECashNo->setText("222-33-44444");
  d.SpeedButtonLoginRep->click();
  // Opened after the click so that it reads what the button saved. The file keeps the dashes,
  // while merchantNo() gives digits only: 222-33-44444 becomes 2223344444.
  const xIniFile ini(xServerPath() + "/LOG/KVECASH.INI");
  EXPECT_EQ(ini.value("ECASH", "NO", QString()), "222-33-44444");
  EXPECT_EQ(d.authorization().merchantNo(), "2223344444");
}

}  // namespace
