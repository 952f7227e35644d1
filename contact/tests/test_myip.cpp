// The public-IP notifier: the page's text, the check of every minute with
// the clock seam, saving from the window, and a send end to end through the
// Mesora window and the fake server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/HttpTestServer.h"
#include "MyIPNotifier.h"
#include "SmsDispatcher.h"
#include "testsupport/TestHome.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "sync/xHttpPost.h"
#include "text/xClock.h"
#include "uContactScreens.h"
#include "uKVMyIP.h"
#include "widgets/xEdit.h"

using testsupport::HttpReply;
using testsupport::HttpTestServer;

namespace {

// The sender gets its request by reference, so the fields are copied here and can be checked after
// the call has returned.
struct SentRequest {
  QString Mode, Name, Phone, Message, Sender;
  bool AutoSend = false;
};

// Replaces the SMS sender with one that only records, and points the notifier at a page on the
// fake server. The tests call TimerOKTimer() themselves, so no check waits a real minute.
class MyIPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xSetHttpPostTimeouts({500, 1500});
    xEnsureLogFolder();
    // The callback writes into this fixture, so TearDown has to take it out again before the
    // fixture is gone. Returning true tells the notifier that the message was sent.
    xRegisterSMSSender([this](TxSMS& r, QWidget*) {
      sent.push_back({r.Mode, r.Name, r.Phone, r.Message, r.Sender, r.AutoSend});
      return true;
    });
    server.answer("/ip", HttpReply::ok("<html>Current IP: 203.0.113.7</body>"));
    set("PAGE", QString::fromStdString(server.baseUrl()) + "/ip");
  }
  void TearDown() override {
    xRegisterSMSSender({});
    xSetHttpPostTimeouts(saved);
  }
  static void set(const QString& key, const QString& value) { xIniWrite(MyIPNotifier::IniPath(), "SET", key, value); }
  // The "?" default sets a key that was never written apart from one stored empty.
  static QString get(const QString& key) { return xIniRead(MyIPNotifier::IniPath(), "SET", key, "?"); }
  HttpTestServer server;
  xHttpTimeouts saved = xHttpPostTimeouts();
  std::vector<SentRequest> sent;
};

}  // namespace

TEST(MyIPParse, OnlyAnAddressCounts) {
  struct Case {
    const char* text;
    const char* address;
  };
  const Case cases[] = {
      {"Current IP: 203.0.113.7</body>", "203.0.113.7"},
      {"203.0.113.7\n", "203.0.113.7"},
      {"IP: 2001:db8::1<br>", "2001:db8::1"},
      {"2001:db8::1\n", "2001:db8::1"},
      {"Error: blocked<br>", "ERROR"},
      {"<html><body>Log in to continue</body></html>", "ERROR"},
      {"IP: 203.0.113.7 <script>", "203.0.113.7"},
      {"IP: 999.1.1.1<br>", "ERROR"},
      {"", "ERROR"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MyIPNotifier::ParseAddress(QString::fromUtf8(c.text)), QString::fromUtf8(c.address)) << c.text;
}

TEST_F(MyIPTest, PageFailuresGiveError) {
  MyIPNotifier n;
  // PAGE comes from the ini that SetUp wrote, so nothing can be fetched before Load().
  n.Load();
  EXPECT_EQ(n.GetPublicIP(), "203.0.113.7");
  EXPECT_EQ(server.requests().back().method, "GET");
  // The body holds a good address, but an error status outweighs it.
  server.answer("/ip", HttpReply::withStatus(500, "IP: 203.0.113.7"));
  EXPECT_EQ(n.GetPublicIP(), "ERROR");
  server.answer("/ip", HttpReply::silence());
  EXPECT_EQ(n.GetPublicIP(), "ERROR");
  const size_t before = server.requestCount();
  // Only the loaded setting is emptied, the ini keeps its page. The unchanged request count proves
  // that the address was not asked for elsewhere.
  n.Set.PAGE.clear();
  EXPECT_EQ(n.GetPublicIP(), "ERROR");
  EXPECT_EQ(server.requestCount(), before);  // no network call
}

TEST_F(MyIPTest, DefaultsAndTheTimerArmedAtCreation) {
  {
    TFormKVMyIP w;
    // Without OKIP in the ini the timer stays off. The block destroys this window before the
    // second one is made with the key set.
    EXPECT_FALSE(w.TimerOK->isActive());
    EXPECT_EQ(w.Settings().PHONE, "010-");
    EXPECT_EQ(w.Settings().IP, "xxx.xxx.xxx");
    EXPECT_EQ(w.Settings().DATE, "0000.00.00");
    EXPECT_EQ(w.Settings().MSG, QStringLiteral("좋은 하루되세요"));
    // QTimer counts in milliseconds, so this is one check a minute.
    EXPECT_EQ(w.TimerOK->interval(), 60000);
  }
  set("OKIP", "Y");
  TFormKVMyIP w;
  // The window is never shown here: being created is enough to arm the timer when OKIP is "Y".
  EXPECT_TRUE(w.TimerOK->isActive());
  EXPECT_EQ(server.requestCount(), 0u);  // creation asks for nothing
}

TEST_F(MyIPTest, OneMessagePerDayOrPerChange) {
  xFixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
  set("OKIP", "Y");
  set("PHONE", "010-9876-5432");
  TFormKVMyIP w;
  // There is no stored date or address yet, so the defaults differ from today and from the page,
  // and the first check sends.
  w.TimerOKTimer();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Mode, "P");
  EXPECT_EQ(sent[0].Name, QStringLiteral("원격"));
  EXPECT_EQ(sent[0].Phone, "010-9876-5432");
  // The configured number is both receiver and sender, as the user is sending to himself.
  EXPECT_EQ(sent[0].Sender, "010-9876-5432");
  EXPECT_EQ(sent[0].Message, QStringLiteral("203.0.113.7\r\n좋은 하루되세요"));
  EXPECT_TRUE(sent[0].AutoSend);
  // The address and date are stored after the send, and later checks compare with them. Without
  // them each minute would bring another message.
  EXPECT_EQ(get("IP"), "203.0.113.7");
  EXPECT_EQ(get("DATE"), "2026.03.01");
  EXPECT_TRUE(w.TimerOK->isActive());
  clock.set(QDateTime(QDate(2026, 3, 1), QTime(23, 59)));
  w.TimerOKTimer();
  EXPECT_EQ(sent.size(), 1u);
  // One minute later it is a new day, so the unchanged address is sent again.
  clock.set(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
  w.TimerOKTimer();
  EXPECT_EQ(sent.size(), 2u);
  // The day is the same but the address is new, which is a reason of its own to send.
  server.answer("/ip", HttpReply::ok("IP: 2001:db8::1<br>"));
  w.TimerOKTimer();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(sent[2].Message.startsWith("2001:db8::1\r\n"));
  // A page error neither sends nor replaces the stored address. If "ERROR" were stored, the return
  // of the same address would look like a change and be sent again.
  server.answer("/ip", HttpReply::ok("Error: blocked<br>"));
  w.TimerOKTimer();
  EXPECT_EQ(sent.size(), 3u);
  EXPECT_TRUE(w.TimerOK->isActive());
  EXPECT_EQ(get("IP"), "2001:db8::1");
  // A restart on the same day with the same address sends nothing.
  server.answer("/ip", HttpReply::ok("IP: 2001:db8::1<br>"));
  // A second window starts with what the first one stored in the ini, as a restarted program
  // would.
  TFormKVMyIP again;
  again.TimerOKTimer();
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(MyIPTest, TickingTheBoxStoresTodayAndTheShownAddress) {
  xFixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
  TFormKVMyIP w;
  w.show();
  // Showing the window fetches the address, while creating it alone does not.
  EXPECT_EQ(w.LabelIP->text(), "203.0.113.7");
  EXPECT_EQ(w.LabelStat->text(), QStringLiteral("멈춤"));
  w.xEditPhone->setText("010-1111-2222");
  // The click goes near the left edge, where the box is drawn, because a checkbox wider than its
  // text ignores clicks beyond the text. A real click also runs the handler a user would trigger.
  QTest::mouseClick(w.CheckBoxOK, Qt::LeftButton, {}, QPoint(5, w.CheckBoxOK->height() / 2));
  EXPECT_TRUE(w.CheckBoxOK->isChecked());
  EXPECT_EQ(w.LabelStat->text(), QStringLiteral("동작중"));
  EXPECT_TRUE(w.TimerOK->isActive());
  EXPECT_EQ(get("OKIP"), "Y");
  EXPECT_EQ(get("PHONE"), "010-1111-2222");
  // Ticking stores today and the address on display as if they had just been sent, so the check
  // that follows finds nothing new and stays silent.
  EXPECT_EQ(get("DATE"), "2026.03.01");
  EXPECT_EQ(get("IP"), "203.0.113.7");
  w.TimerOKTimer();
  EXPECT_TRUE(sent.empty());
  // Esc closes without saving; "보내기 테스트" fills the window, not sent.
  w.xEditMessage->setText(QStringLiteral("테스트"));
  // The test button takes the values in the boxes, saved or not, and leaves AutoSend false so that
  // the user can still decide in the gateway window.
  w.SpeedButtonTest->click();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].AutoSend);
  EXPECT_EQ(sent[0].Phone, "010-1111-2222");
  EXPECT_EQ(sent[0].Message, QStringLiteral("203.0.113.7\r\n테스트"));
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  // Esc dropped the edited text. What remains is the message that was saved along with the other
  // settings when the box was ticked.
  EXPECT_EQ(get("MSG"), QStringLiteral("좋은 하루되세요"));
  w.show();
  w.xEditMessage->setText(QStringLiteral("바뀜"));
  // F12 also closes the window but saves first, so this edit reaches the ini.
  QTest::keyClick(&w, Qt::Key_F12);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(get("MSG"), QStringLiteral("바뀜"));
}

TEST_F(MyIPTest, EndToEndThroughTheMesoraWindow) {
  xFixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
  ftest::RecordingMessages messages;
  // Puts the real sender in place of the recording one from SetUp, so the check now passes through
  // a gateway window to the server.
  RegisterContactScreens();
  const QString base = QString::fromStdString(server.baseUrl());
  // No "SMS" key is written, so the default gateway "5" is used, which is why the account keys are
  // User5ID and User5Pass.
  xIniWrite(xLogFile("KVUSER.INI"), "SMS", "MesoraHost", base);
  xIniWrite(xLogFile("KVUSER.INI"), "SMS", "User5ID", "shop1");
  xIniWrite(xLogFile("KVUSER.INI"), "SMS", "User5Pass", "pw");
  server.answer("/csmember/Login_proc.asp", HttpReply::ok("1|C1"));
  server.answer("/csmember/CashCheck_proc.asp", HttpReply::ok("1|18000|18|45|200|0"));
  server.answer("/csmember/SendMsg_Proc.asp", HttpReply::ok("1|OK|1"));
  set("OKIP", "Y");
  set("PHONE", "010-9876-5432");
  TFormKVMyIP w;
  w.TimerOKTimer();
  std::vector<testsupport::HttpRequest> sends;
  for (const auto& r : server.requests())
    if (r.path == "/csmember/SendMsg_Proc.asp") sends.push_back(r);
  ASSERT_EQ(sends.size(), 1u);
  // The line break between the address and the greeting goes out as CR LF, and the Korean text as
  // CP949 bytes.
  EXPECT_EQ(sends[0].formValue("sContent"), "203.0.113.7%0d%0a%c1%c1%c0%ba+%c7%cf%b7%e7%b5%c7%bc%bc%bf%e4");
  EXPECT_EQ(sends[0].formValue("sRecv"), "010-9876-5432");
  EXPECT_EQ(sends[0].formValue("sSend"), "010-9876-5432");
  // A send started by the timer has nobody at the screen, so no step of it may open a message box.
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
  // The TearDown of this fixture removes only the sender, so the gateways registered above are
  // cleared here.
  xClearSmsGateways();
}
