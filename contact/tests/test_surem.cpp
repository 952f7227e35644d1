// The Surem and Namoo windows and the stand-ins of their send components,
// against the testsupport peer that plays both services.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/tests/FoundationTestSupport.h"
#include "platform/smscom/SmsCom.h"
#include "testsupport/SmsComPeer.h"
#include "SmsMemo.h"
#include "SmsRecipients.h"
#include "SuremRules.h"
#include "testsupport/TestHome.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "uKVSmsNamooCall.h"
#include "uKVSmsSuremCall.h"
#include "widgets/xEdit.h"

using testsupport::SmsComPeer;
using testsupport::SmsComReply;

namespace {

// Writes into the [SMS] section that both gateways read their settings from. The tests change a
// key this way and then show the window or log in again, so that the new value is taken up.
void suremSetIni(const QString& key, const QString& value) { xIniWrite(xLogFile("KVUSER.INI"), "SMS", key, value); }

// An argument that was not sent reads as empty text, so an expected "" does not tell an empty
// argument from an absent one.
QString text(const testsupport::SmsComCall& c, const char* key) { return c.args.value(QLatin1String(key)).toString(); }

// A list of recipients with marks, as the dispatcher hands it over.
void fillList(SmsGatewayWindow& w, const QStringList& names, const QString& marks = QString()) {
  // The list belongs to the window and is filled in place through the reference, hence the Clear
  // before the first Add.
  aSMSList& list = w.recipientList();
  list.Clear();
  QStringList lines;
  // Counts from 1 because Item(i) does, while names and marks count from 0. Entry 1 gets phone
  // 010-3000-1001, entry 3 gets 010-3000-1003.
  for (int i = 1; i <= names.size(); ++i) {
    // Marks may be shorter than names, even empty; the entries beyond its end get a blank, which
    // is an ordinary recipient.
    const QChar mark = i - 1 < marks.size() ? marks[i - 1] : QLatin1Char(' ');
    list.Add({"", QString("010-3000-%1").arg(1000 + i), names[i - 1], "", mark});
    // The two counters are raised here in step with the marks and have to agree with them: " * *x"
    // gives DupCount 2 and ExcludedCount 1.
    if (mark == QLatin1Char('*')) ++list.DupCount;
    if (mark == QLatin1Char('x')) ++list.ExcludedCount;
    lines << xSmsRecipientLine(i, mark, list.Item(i).Phone, names[i - 1]);
  }
  w.setRecipientLines(lines);
  // The group text is built from the full number of names, marked entries included, so it can be
  // higher than the number of copies sent.
  w.setRecipient(xSmsGroupText(int(names.size())));
}

// Common ground of both gateways' fixtures. The peer is a member, so it exists before SetUp runs
// and its name can be written as a link there; the messages object collects what the windows would
// tell the user, for the tests to compare.
class SmsComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each silent answer costs the full timeout, so it is cut to 400 ms to keep those tests short.
    smscom::xSetSmsComAnswerTimeoutMs(400);
    xEnsureLogFolder();
  }
  // The timeout is set through a free function and would outlast this fixture, so later tests get
  // 5000 ms back.
  void TearDown() override { smscom::xSetSmsComAnswerTimeoutMs(5000); }
  SmsComPeer peer;
  ftest::RecordingMessages messages;
};

// Sets up two Surem accounts with different ids and passwords, so a test can see which one was
// used. The answers given with answer() stand for the whole test; a test puts single replies in
// front of them with queue(), and each queued reply serves one call.
class SuremTest : public SmsComTest {
 protected:
  void SetUp() override {
    // The base comes first: it makes sure of the log folder that holds the ini file written next.
    SmsComTest::SetUp();
    suremSetIni("SuremLink", peer.name());
    suremSetIni("UserSID", "sure1");
    suremSetIni("UserSPass", "pw1");
    suremSetIni("UserMID", "sure2");
    suremSetIni("UserMPass", "pw2");
    // Balance 18000 at a unit price of 20 makes the 900 messages that the login test expects in
    // the count label.
    peer.answer("suremLogin",
                QJsonObject{{"code", 1}, {"texts", QJsonArray{"REF9"}}, {"balance", 18000}, {"price", 20}});
    peer.answer("suremBalance", QJsonObject{{"code", 1}, {"balance", 18000}, {"price", 20}});
    peer.answer("suremSendSms", QJsonObject{{"code", 1}});
    peer.answer("suremSendMms", QJsonObject{{"code", 1}});
  }
  // Shows the window before filling it, because the show logs in and brings back kept values,
  // which would otherwise overwrite the text set here.
  void ready(TFormKVSmsSuremCall& w, const QString& message, const QString& to = "010-1234-5678") {
    w.show();
    w.xEditFrom->setText("02-123-4567");
    w.xEditTo->setText(to);
    w.MemoMessage->setText(message);
  }
};

}  // namespace

// ---- the stand-ins ----------------------------------------------------------------

TEST(SmsComStandIn, WithoutALinkSuremFailsToConnectAndNamooIsMissing) {
  // A link of blanks counts as none, like an empty one. The Surem factories still return an object
  // whose calls give 21, while the Namoo factory returns a null pointer that its caller has to
  // test for.
  auto sms = smscom::xMakeSuremSms(" ");
  QString ref, t2, t3, t4, t5, text;
  int balance = 5, price = 7, a = 0, b = 0;
  EXPECT_EQ(sms->Login("u", "p", ref, t2, t3, t4, t5, balance, price), 21);
  EXPECT_EQ(sms->Balance("u", "p", ref, "s", balance, price, text, a, b), 21);
  // The failed calls leave the caller's balance as it was, at 5, and do not reset it to 0.
  EXPECT_EQ(balance, 5);
  EXPECT_EQ(smscom::xMakeSuremMms("")->SendMms("0", "D", "u", "r", "1", "2", "s", "m", "", "", 0, 0), 21);
  EXPECT_EQ(smscom::xMakeNamooSms(""), nullptr);
}

// Whatever goes wrong between program and service ends in the same result as a missing link, 21
// for Surem. The queued replies are used up in order, one per call, so the order of queue() lines
// and calls has to match.
TEST_F(SmsComTest, SilentLostAndMalformedAnswersAreFailedCalls) {
  auto sms = smscom::xMakeSuremSms(peer.name());
  QString ref, t2, t3, t4, t5;
  int balance = 0, price = 0;
  // Silence, a line that is no JSON, a result without a code.
  peer.queue("suremLogin", SmsComReply::silence());
  peer.queue("suremLogin", SmsComReply::rawLine("not json"));
  peer.queue("suremLogin", QJsonObject{{"balance", 5}});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sms->Login("u", "p", ref, t2, t3, t4, t5, balance, price), 21) << i;
  // The entries of texts fill the text parameters from the first on: "R" goes to ref and "x" to
  // t2.
  peer.queue("suremLogin", QJsonObject{{"code", 1}, {"texts", QJsonArray{"R", "x"}}, {"price", 30}});
  // A value that no reply contains, so that a balance overwritten by a default would be noticed.
  balance = 77;
  EXPECT_EQ(sms->Login("u", "p", ref, t2, t3, t4, t5, balance, price), 1);
  EXPECT_EQ(ref, "R");
  EXPECT_EQ(t2, "x");
  EXPECT_EQ(balance, 77);  // not in the answer: the in-out value stays
  EXPECT_EQ(price, 30);
  // A lost peer fails the call; the next call connects again.
  peer.dropClient();
  // Queued after the connection was dropped. The first login fails with 21 without using this
  // reply up; the second connects again and receives the 99.
  peer.queue("suremLogin", QJsonObject{{"code", 99}});
  EXPECT_EQ(sms->Login("u", "p", ref, t2, t3, t4, t5, balance, price), 21);
  EXPECT_EQ(sms->Login("u", "p", ref, t2, t3, t4, t5, balance, price), 99);

  auto namoo = smscom::xMakeNamooSms(peer.name());
  smscom::NamooSendResult result;
  peer.queue("namooSend", SmsComReply::silence());
  EXPECT_FALSE(namoo->Send("", "0101", "0202", 0, "m", 0, result));
  // Without an answer there is no code from the service, so the result carries -1 and a text of
  // its own, and LastErrorCode agrees with it.
  EXPECT_EQ(result.code, -1);
  EXPECT_FALSE(result.text.isEmpty());
  EXPECT_EQ(namoo->LastErrorCode(), -1);
  // A refusal that does arrive keeps the service's own code and text, unlike the silent call
  // before it.
  peer.queue("namooSend", QJsonObject{{"ok", false}, {"code", 31}, {"text", QStringLiteral("잔액 없음")}});
  EXPECT_FALSE(namoo->Send("", "0101", "0202", 0, "m", 0, result));
  EXPECT_EQ(result.code, 31);
  EXPECT_EQ(result.text, QStringLiteral("잔액 없음"));
  const auto calls = peer.calls("namooSend");
  // The peer also records the call it left unanswered, so there are two, and index 1 is the
  // refused one. ASSERT stops the test here, as the lines below index into the list.
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(text(calls[1], "recv"), "0101");
  EXPECT_EQ(text(calls[1], "message"), "m");
}

// ---- Surem rules --------------------------------------------------------------------

TEST(SuremRules, NumberSplitReservationAndSubject) {
  struct Split {
    const char* digits;
    const char* parts[3];
  };
  // Both prefix and length decide the split. 0131234567 and 0161234567 have ten digits each, yet
  // the first splits 4-3-3 and the second 3-3-4. Eleven digits give 3-4-4; with twelve the middle
  // part is three digits again and the last part takes the remaining six.
  const Split splits[] = {
      {"021234567", {"02", "123", "4567"}},       {"0131234567", {"0131", "234", "567"}},
      {"0161234567", {"016", "123", "4567"}},     {"01012345678", {"010", "1234", "5678"}},
      {"010123456789", {"010", "123", "456789"}},
  };
  for (const Split& s : splits) {
    const auto p = xSuremSplitNumber(QLatin1String(s.digits));
    EXPECT_EQ(p[0], s.parts[0]) << s.digits;
    EXPECT_EQ(p[1], s.parts[1]) << s.digits;
    EXPECT_EQ(p[2], s.parts[2]) << s.digits;
  }
  // Without a reservation the given date and time are ignored and both parts are zeros, 8 and 6 of
  // them, so joined() still has 14 digits.
  const SuremReservation now = xSuremReservation(false, "2026.03.01", "12:30");
  EXPECT_EQ(now.date, "00000000");
  EXPECT_EQ(now.time, "000000");
  EXPECT_EQ(now.joined(), "00000000000000");
  // The separators drop out and the seconds are added as 00: 12:30 becomes 123000.
  const SuremReservation later = xSuremReservation(true, "2026.03.01", "12:30");
  EXPECT_EQ(later.date, "20260301");
  EXPECT_EQ(later.time, "123000");
  EXPECT_EQ(later.joined(), "20260301123000");
  // The limit is 90 bytes and a Hangul syllable takes two. Fifty syllables are cut to 45, exactly
  // 90 bytes. With one ASCII letter in front, 44 syllables make 89, and a further one would reach
  // 91, so the cut stays before it and does not halve a character.
  EXPECT_EQ(xStrLength(xSuremSubject(QString(50, QChar(0xAC00)))), 90);
  EXPECT_EQ(xStrLength(xSuremSubject(QStringLiteral("a") + QString(50, QChar(0xAC00)))), 89);
}

// ---- the Surem window ----------------------------------------------------------------

TEST_F(SuremTest, LoginWithTheChosenAccountAndItsCodes) {
  TFormKVSmsSuremCall w;
  // Has to come before the show, which logs in with the account chosen by then.
  w.setAccountNo("2");
  w.show();
  const auto logins = peer.calls("suremLogin");
  ASSERT_EQ(logins.size(), 1);
  // Account 2 takes its id and password from UserMID and UserMPass; UserSID and UserSPass belong
  // to account 1.
  EXPECT_EQ(text(logins[0], "user"), "sure2");
  EXPECT_EQ(text(logins[0], "password"), "pw2");
  EXPECT_EQ(w.LoginRef(), "REF9");
  // The labels show the balance with a thousands separator, the number of messages it pays for,
  // 18000 / 20 = 900, and the unit price.
  EXPECT_EQ(w.LabelCost->text(), "18,000");
  EXPECT_EQ(w.LabelCount->text(), "900");
  EXPECT_EQ(w.LabelDanga->text(), "20");
  EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral(" 문자메시지-슈어엠2")));
  EXPECT_TRUE(w.SpeedButtonSendOK->isEnabled());
  peer.queue("suremLogin", QJsonObject{{"code", 99}});
  messages.messages.clear();
  EXPECT_FALSE(w.Login(true));
  // Compares the whole list, so the failed login may raise this one message and no other. Code 99
  // is reported as a wrong password.
  EXPECT_EQ(
      messages.messages,
      QStringList({QStringLiteral("***** 로그인: 패스워드가 틀립니다 **********\r\r인터넷에 정상적으로 연결되는지 "
                                  "확인하시고\r{ 환경정보-서버지정 }에서 문자서비스(SMS)의 아이디/패스워드를 "
                                  "확인하세요")}));
  // The earlier login had enabled the button; a failed one has to take that back.
  EXPECT_FALSE(w.SpeedButtonSendOK->isEnabled());
  // A unit price of 0: the count is 0, nothing divides by it.
  peer.queue("suremLogin", QJsonObject{{"code", 1}, {"texts", QJsonArray{"R"}}, {"balance", 500}, {"price", 0}});
  EXPECT_TRUE(w.Login(false));
  // A count of 0 is shown as an empty label, while the balance of 500 still appears.
  EXPECT_EQ(w.LabelCount->text(), "");
  EXPECT_EQ(w.LabelCost->text(), "500");
}

TEST_F(SuremTest, WithoutALinkTheShowSaysOnceWhichSettingIsMissing) {
  // Overwrites the link written by the fixture. The peer keeps running, so an empty list of calls
  // further down means that the window did not try to reach it.
  suremSetIni("SuremLink", "");
  TFormKVSmsSuremCall w;
  ready(w, "hello");
  // The exact list proves that neither the show nor the filling of the fields repeats the message.
  EXPECT_EQ(messages.messages, QStringList({TFormKVSmsSuremCall::MissingText()}));
  EXPECT_TRUE(TFormKVSmsSuremCall::MissingText().contains("KVUSER.INI [SMS] SuremLink"));
  EXPECT_FALSE(messages.texts.join("|").contains(".DLL"));
  // A show without a link does not count as an attempt to log in, and so the later show, with the
  // link set, still logs in.
  EXPECT_FALSE(w.LoginAttempted());
  EXPECT_FALSE(w.SpeedButtonSendOK->isEnabled());
  // The send and the log-in button say the same, and nothing reaches the service.
  messages.messages.clear();
  w.SendClicked();
  EXPECT_FALSE(w.Login(true));
  EXPECT_EQ(messages.messages, QStringList({TFormKVSmsSuremCall::MissingText(), TFormKVSmsSuremCall::MissingText()}));
  EXPECT_TRUE(peer.calls().isEmpty());
  // Once the link is set, the next show logs in without a word.
  suremSetIni("SuremLink", peer.name());
  // A window that is already visible gets no new show event, so it has to be hidden before the
  // show that should log in.
  w.hide();
  messages.messages.clear();
  w.show();
  EXPECT_TRUE(w.LoginAttempted());
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// 100 syllables are 200 bytes, which go out as 88 + 88 + 24. The pauses between the pieces are
// real time, so this test runs for over two seconds.
TEST_F(SuremTest, LongSmsGoesInPiecesASecondApart) {
  TFormKVSmsSuremCall w;
  ready(w, QString(100, QChar(0xAC00)));  // 200 bytes
  w.RadioButtonSMS->setChecked(true);     // the counter chose MMS
  peer.queue("suremSendSms", QJsonObject{{"code", 1}});
  peer.queue("suremSendSms", QJsonObject{{"code", 1}});
  // The last piece fails after two went out, and the user is told of a failure, not of a success.
  peer.queue("suremSendSms", QJsonObject{{"code", 67}});
  w.SendClicked();
  const auto sends = peer.calls("suremSendSms");
  ASSERT_EQ(sends.size(), 3);
  EXPECT_EQ(xStrLength(text(sends[0], "message")), 88);
  EXPECT_EQ(xStrLength(text(sends[1], "message")), 88);
  EXPECT_EQ(xStrLength(text(sends[2], "message")), 24);
  // Measured at the peer's side: the time between two arrivals has to exceed 1000 ms.
  EXPECT_GT(sends[1].atMs - sends[0].atMs, 1000);
  EXPECT_GT(sends[2].atMs - sends[1].atMs, 1000);
  // An SMS call carries the recipient in three parts, and the sender both in parts and as one run
  // of digits. The ref is the one the login returned.
  EXPECT_EQ(text(sends[0], "recv1"), "010");
  EXPECT_EQ(text(sends[0], "recv2"), "1234");
  EXPECT_EQ(text(sends[0], "send1"), "02");
  EXPECT_EQ(text(sends[0], "sender"), "021234567");
  EXPECT_EQ(text(sends[0], "ref"), "REF9");
  EXPECT_EQ(text(sends[0], "date"), "00000000");
  EXPECT_EQ(text(sends[0], "time"), "000000");
  EXPECT_EQ(messages.messages.last(), QStringLiteral("******** 전송실패: 잔액부족 ****************"));
  // The first piece failing stops the rest.
  peer.clearCalls();
  // One failure is queued, and the pieces after it would meet the fixture's standing success. The
  // single recorded call shows that they were not sent.
  peer.queue("suremSendSms", QJsonObject{{"code", 67}});
  w.SendClicked();
  EXPECT_EQ(peer.calls("suremSendSms").size(), 1);
  EXPECT_EQ(messages.messages.last(), QStringLiteral("******** 전송실패: 잔액부족 ****************"));
}

TEST_F(SuremTest, ReservedMmsWithItsSubjectCut) {
  TFormKVSmsSuremCall w;
  ready(w, QStringLiteral("사진 안내"));
  // Chosen by hand, since a text this short leaves the byte counter on SMS.
  w.RadioButtonMMS->setChecked(true);
  // Turns the reservation on; without it the date and time fields have no effect.
  w.RadioButtonS1->setChecked(true);
  w.xEditDate->setText("2026.03.01");
  w.xEditTime->setText("12:30");
  w.xEditHead->setText(QString(50, QChar(0xAC00)));
  w.SendClicked();
  const auto mms = peer.calls("suremSendMms");
  ASSERT_EQ(mms.size(), 1);
  // An MMS takes date and time as one joined value and the recipient's number undivided, where an
  // SMS has separate arguments for the parts.
  EXPECT_EQ(text(mms[0], "when"), "20260301123000");
  // A single MMS has the number 0; copies of a group are numbered from 1.
  EXPECT_EQ(text(mms[0], "seq"), "0");
  EXPECT_EQ(text(mms[0], "kind"), "D");
  EXPECT_EQ(text(mms[0], "recv"), "01012345678");
  EXPECT_EQ(xStrLength(text(mms[0], "subject")), 90);
  EXPECT_EQ(messages.messages.last(), QStringLiteral("MMS 전송을 완료하였습니다."));
}

TEST_F(SuremTest, GroupNeedsTheCountLabelAndSendsEachCopy) {
  // 10 entries, 2 duplicates, 1 excluded: 7 to send.
  const QStringList names = {"가", "나", "다", "라", "마", "바", "사", "아", "자", "차"};
  // Entries 2 and 4 are duplicates and entry 5 is excluded, so the copies go to 1, 3 and 6 to 10.
  const QString marks = " * *x     ";
  // Replaces the standing answers before the window logs in. 120 / 20 pays for 6 messages, one
  // fewer than the 7 needed.
  peer.answer("suremLogin", QJsonObject{{"code", 1}, {"texts", QJsonArray{"R"}}, {"balance", 120}, {"price", 20}});
  peer.answer("suremBalance", QJsonObject{{"code", 1}, {"balance", 120}, {"price", 20}});
  TFormKVSmsSuremCall w;
  ready(w, QStringLiteral("안녕 .NAME님"));
  fillList(w, names, marks);
  EXPECT_EQ(w.LabelCount->text(), "6");
  w.SendClicked();
  // The number is checked before the first copy, so a group that cannot be paid in full sends
  // nothing, not even the 6 it could afford.
  EXPECT_TRUE(peer.calls("suremSendSms").isEmpty());
  EXPECT_EQ(messages.messages.last(),
            QStringLiteral(
                "단체발송 7건을 보내기에 잔액이 부족합니다\r잔액충전후 다시 보내거나 보낼 인원을 줄이셔야 합니다"));
  peer.answer("suremLogin", QJsonObject{{"code", 1}, {"texts", QJsonArray{"R"}}, {"balance", 140}, {"price", 20}});
  peer.answer("suremBalance", QJsonObject{{"code", 1}, {"balance", 140}, {"price", 20}});
  // 140 / 20 is 7, exactly the number needed, so a count equal to the group is enough.
  w.CheckBalance();
  w.SendClicked();
  const auto sends = peer.calls("suremSendSms");
  ASSERT_EQ(sends.size(), 7);
  // Each copy gets its own recipient's name in place of .NAME, while the text behind the mark
  // stays.
  EXPECT_EQ(text(sends[0], "message"), QStringLiteral("안녕 가님"));
  EXPECT_EQ(text(sends[0], "name"), QStringLiteral("가"));
  // The second copy goes to entry 3, as entry 2 is a duplicate.
  EXPECT_EQ(text(sends[1], "recv3"), "1003");
  EXPECT_EQ(messages.messages.last(),
            QStringLiteral("SMS 전송을 완료하였습니다 ( 7 )\r2개의 자료가 중복되어 발송에서 "
                           "제외되었습니다\r\r성공여부는 [전송결과조회]에서 확인이 가능합니다"));
  // Without the duplicate option 9 are needed.
  suremSetIni("DUPE", "N");
  w.Login(false);
  // Drops the seven earlier sends, which would otherwise hide whether this click sent anything.
  peer.clearCalls();
  w.SendClicked();
  EXPECT_TRUE(peer.calls("suremSendSms").isEmpty());
  EXPECT_TRUE(messages.messages.last().startsWith(QStringLiteral("단체발송 9건을")));
  // An MMS group numbers the copies it sends.
  suremSetIni("DUPE", "Y");
  w.Login(false);
  w.RadioButtonMMS->setChecked(true);
  w.xEditHead->setText(QStringLiteral("제목"));
  w.SendClicked();
  const auto mms = peer.calls("suremSendMms");
  ASSERT_EQ(mms.size(), 7);
  // The number is padded with four blanks and runs over the copies sent, 1 to 7, so skipped
  // entries leave no gap.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(text(mms[i], "seq"), QStringLiteral("    %1").arg(i + 1));
}

// At a price of 0 the count is 0, and a group of 2 is refused although the balance is 5000.
TEST_F(SuremTest, ZeroPriceRefusesTheGroup) {
  peer.answer("suremLogin", QJsonObject{{"code", 1}, {"texts", QJsonArray{"R"}}, {"balance", 5000}, {"price", 0}});
  peer.answer("suremBalance", QJsonObject{{"code", 1}, {"balance", 5000}, {"price", 0}});
  TFormKVSmsSuremCall w;
  ready(w, "hi");
  fillList(w, {"a", "b"});
  w.SendClicked();
  EXPECT_TRUE(peer.calls("suremSendSms").isEmpty());
  EXPECT_TRUE(messages.messages.last().startsWith(QStringLiteral("단체발송 2건을 보내기에 잔액이 부족합니다")));
}

TEST_F(SuremTest, AutomaticSendIsSilentThenTheNextManualSendShows) {
  TFormKVSmsSuremCall w;
  ready(w, "hi");
  peer.queue("suremSendSms", QJsonObject{{"code", 67}});
  // Clears what the show and the login may have said, so that an empty list speaks for the
  // automatic send alone.
  messages.messages.clear();
  w.AutoSend();
  EXPECT_EQ(peer.calls("suremSendSms").size(), 1);
  EXPECT_TRUE(messages.messages.isEmpty());
  // The flag has to be down again after the send. If it stayed up, the same failure would be
  // swallowed on the manual click below.
  EXPECT_FALSE(w.autoFlag());
  peer.queue("suremSendSms", QJsonObject{{"code", 67}});
  w.SendClicked();
  EXPECT_EQ(messages.messages.last(), QStringLiteral("******** 전송실패: 잔액부족 ****************"));
}

TEST_F(SuremTest, CounterSwitchesAt89AndKeptLinesComeBack) {
  TFormKVSmsSuremCall w;
  w.show();
  // 88 bytes are the most that one SMS piece holds; the 89th moves the choice to MMS without a
  // click.
  w.MemoMessage->setText(QString(88, 'a'));
  EXPECT_TRUE(w.RadioButtonSMS->isChecked());
  w.MemoMessage->setText(QString(89, 'a'));
  EXPECT_TRUE(w.RadioButtonMMS->isChecked());
  w.CheckBoxSave->setChecked(true);
  // Two lines, the first longer than 16 bytes: they have to come back with the typed line break
  // and without any added by wrapping.
  w.MemoMessage->setText(QStringLiteral("긴 줄은 열여섯 바이트를 넘어도 그대로\n둘째"));
  w.close();
  EXPECT_EQ(xReadString("SureM", "UserSave", "N"), "Y");
  // Emptied, so that the text seen after the next show can only come from the stored values.
  w.MemoMessage->clear();
  w.show();
  EXPECT_EQ(w.MemoMessage->text(), QStringLiteral("긴 줄은 열여섯 바이트를 넘어도 그대로\n둘째"));
}

// ---- the Namoo window ------------------------------------------------------------------

namespace {

// Gives Namoo its link, account and reseller number but leaves NamooKey unset, so the login uses
// the built-in key. The balance arrives in two parts, a and b, and the unit price through a call
// of its own.
class NamooTest : public SmsComTest {
 protected:
  void SetUp() override {
    SmsComTest::SetUp();
    suremSetIni("NamooLink", peer.name());
    suremSetIni("UserNID", "namu1");
    suremSetIni("UserNPass", "npw");
    suremSetIni("NamooReseller", "123");
    peer.answer("namooLogin", QJsonObject{{"ok", true}});
    peer.answer("namooBalance", QJsonObject{{"ok", true}, {"a", 2000}, {"b", 3}});
    peer.answer("namooUnitPrice", QJsonObject{{"price", 20}});
    peer.answer("namooSend", QJsonObject{{"ok", true}, {"code", 0}, {"text", ""}});
    peer.answer("namooLastError", QJsonObject{{"code", 7}, {"text", QStringLiteral("아이디 없음")}});
  }
  // Fills the fields after the show for the same reason as the Surem fixture: the show restores
  // kept values.
  void ready(TFormKVSmsNamooCall& w, const QString& message, const QString& to = "010-1234-5678") {
    w.show();
    w.xEditFrom->setText("02-123-4567");
    w.xEditTo->setText(to);
    w.MemoMessage->setText(message);
  }
};

}  // namespace

TEST_F(NamooTest, LoginArgumentsBalanceAndTheChargeButton) {
  TFormKVSmsNamooCall w;
  w.show();
  const auto logins = peer.calls("namooLogin");
  ASSERT_EQ(logins.size(), 1);
  EXPECT_EQ(logins[0].args.value("a").toInt(), 0);
  EXPECT_EQ(logins[0].args.value("b").toInt(), 0);
  EXPECT_EQ(text(logins[0], "reseller"), "123");
  EXPECT_EQ(text(logins[0], "key"), "3C71D0AF-2E8B-4F96-A1D4-7B20C5E9F318");
  EXPECT_EQ(text(logins[0], "user"), "namu1");
  EXPECT_EQ(text(logins[0], "password"), "npw");
  // The two parts of the balance are used differently. The amount is their sum, 2000 + 3, but the
  // count is 2000 / 20 + 3 = 103: b is added as messages and not divided by the price.
  EXPECT_EQ(w.LabelCost->text(), "2,003");
  EXPECT_EQ(w.LabelCount->text(), "103");
  EXPECT_EQ(w.LabelDanga->text(), "20");
  EXPECT_FALSE(w.SpeedButtonPayMent->isEnabled());  // UserCash is not "Y"
  EXPECT_TRUE(w.SpeedButtonCashRefer->isEnabled());
  // Closed so that the next show logs in again and takes up the settings changed in between.
  w.close();
  suremSetIni("UserCash", "Y");
  suremSetIni("NamooKey", "K-1");
  peer.queue("namooLogin", QJsonObject{{"ok", false}});
  messages.messages.clear();
  w.show();
  EXPECT_TRUE(w.SpeedButtonPayMent->isEnabled());
  // The calls add up over both shows, so the second login is the last one.
  EXPECT_EQ(text(peer.calls("namooLogin").last(), "key"), "K-1");
  ASSERT_FALSE(messages.messages.isEmpty());
  // The failed login reply holds no reason. The 7 and its text come from the namooLastError answer
  // and are put in front of the general advice.
  EXPECT_TRUE(messages.messages.last().startsWith(QStringLiteral("7:아이디 없음\r\r인터넷에 정상적으로")));
}

TEST_F(NamooTest, SixFullLinesArePaddedAndCutTo80Bytes) {
  TFormKVSmsNamooCall w;
  QStringList lines;
  // Six lines of 16 letters, a different letter in each, so that a wrong order would show.
  for (int i = 0; i < 6; ++i) lines << QString(16, QChar('a' + i));
  ready(w, lines.join('\n'));
  // The counter includes the line breaks: 6 x 16 + 5 = 101 bytes, over the 80 allowed, hence the
  // red.
  EXPECT_EQ(w.LabelMessage->text(), "101 / 80");
  EXPECT_EQ(w.LabelMessage->palette().color(QPalette::WindowText), QColor(Qt::red));
  w.SendClicked();
  const auto sends = peer.calls("namooSend");
  // Namoo cuts a long text and sends it once, where Surem sends an SMS in pieces.
  ASSERT_EQ(sends.size(), 1);
  const QString padded = xMemoText(lines.join('\n'), 16);
  // left(80) counts characters, which equals 80 bytes here because the text is plain ASCII.
  EXPECT_EQ(text(sends[0], "message"), padded.left(80));
  EXPECT_EQ(text(sends[0], "recv"), "01012345678");
  EXPECT_EQ(text(sends[0], "sender"), "021234567");
  // Sending at once is an empty time for Namoo, where Surem expects zeros.
  EXPECT_EQ(text(sends[0], "when"), "");
  EXPECT_TRUE(messages.messages.last().startsWith(QStringLiteral("문자메시지 전송을 완료하였습니다.")));
  w.MemoMessage->setText("short");
  EXPECT_EQ(w.LabelMessage->palette().color(QPalette::WindowText), QColor(Qt::black));
  // A failed send shows the service's code and text.
  peer.queue("namooSend", QJsonObject{{"ok", false}, {"code", 31}, {"text", QStringLiteral("잔액 없음")}});
  w.SendClicked();
  EXPECT_EQ(messages.messages.last(), QStringLiteral("******** 전송실패: 31-잔액 없음 ****************"));
}

TEST_F(NamooTest, TheSuccessMessageNamesTheWebAddressOnlyWhenOneIsSet) {
  const struct {
    const char* web;
    const char* message;
  } cases[] = {
      {"", "문자메시지 전송을 완료하였습니다.\r\r전송내역은 홈페이지에서 확인이 가능합니다"},
      {"www.sms.example",
       "문자메시지 전송을 완료하였습니다.\r\r전송내역은 홈페이지(www.sms.example)에서 확인이 가능합니다"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.web);
    suremSetIni("NamooWeb", c.web);
    // A new window for each case, created after the address is written, so that it starts with
    // that setting.
    TFormKVSmsNamooCall w;
    ready(w, "short");
    w.SendClicked();
    ASSERT_FALSE(messages.messages.isEmpty());
    EXPECT_EQ(messages.messages.last(), QString::fromUtf8(c.message));
  }
}

TEST_F(NamooTest, WithoutALinkNothingIsCreatedAndSendsAreRefused) {
  suremSetIni("NamooLink", "");
  TFormKVSmsNamooCall w;
  ready(w, "hello");
  // The Namoo factory gives no object without a link, so the window has nothing to call and shows
  // zeros.
  EXPECT_FALSE(w.HasInstance());
  ASSERT_FALSE(messages.messages.isEmpty());
  EXPECT_EQ(messages.messages.first(), TFormKVSmsNamooCall::MissingText());
  EXPECT_TRUE(TFormKVSmsNamooCall::MissingText().contains("NamooLink"));
  EXPECT_EQ(w.LabelCost->text(), "0");
  EXPECT_EQ(w.LabelCount->text(), "0");
  messages.messages.clear();
  w.SendClicked();
  // A click on send repeats the message once and stops there; the peer receives nothing.
  EXPECT_EQ(messages.messages, QStringList({TFormKVSmsNamooCall::MissingText()}));
  EXPECT_TRUE(peer.calls().isEmpty());
}

TEST_F(NamooTest, KeptValuesComeBackAsTypedAndGroupListsKeepTheSender) {
  // A stored line carries a leading slash that is taken off on loading and put back on saving, so
  // an empty line is stored as a single slash.
  xWriteString("Namoo", "SENDMESS0", "/Hello World");
  xWriteString("Namoo", "SENDFROM", "02-Abc");
  // A sender with letters in it comes back unchanged.
  xWriteString("Namoo", "UserSave", "Y");
  TFormKVSmsNamooCall w;
  w.show();
  EXPECT_EQ(w.MemoMessage->text(), "Hello World");
  EXPECT_EQ(w.xEditFrom->text(), "02-Abc");
  w.xEditFrom->setText("031-555");
  w.close();
  EXPECT_EQ(xIniRead(xLogFile("KVSTRING.INI"), "Namoo", "SENDFROM", ""), "031-555");
  EXPECT_EQ(xIniRead(xLogFile("KVSTRING.INI"), "Namoo", "SENDMESS0", ""), "/Hello World");
  EXPECT_EQ(xIniRead(xLogFile("KVSTRING.INI"), "Namoo", "SENDMESS1", ""), "/");
  // After a group list the sender is neither restored nor kept.
  w.setGroupFlag(true);
  w.xEditFrom->setText("010-1");
  w.show();
  // If the kept sender were restored, 031-555 would stand here in place of the number set before
  // the show.
  EXPECT_EQ(w.xEditFrom->text(), "010-1");
  w.xEditFrom->setText("010-2");
  w.close();
  // Closing with 010-2 in the field leaves the stored 031-555 alone.
  EXPECT_EQ(xIniRead(xLogFile("KVSTRING.INI"), "Namoo", "SENDFROM", ""), "031-555");
}

TEST_F(NamooTest, GroupWithDuplicatesSentWhenTheSwitchIsOff) {
  xWriteString("Namoo", "UserDupe", "N");
  TFormKVSmsNamooCall w;
  ready(w, QStringLiteral("안녕 .NAME"));
  fillList(w, {"a", "b", "c"}, " * ");
  w.SendClicked();
  const auto sends = peer.calls("namooSend");
  // The duplicate, entry 2, is sent as well, and the message leaves its lines for duplicates and
  // errors empty.
  ASSERT_EQ(sends.size(), 3);
  EXPECT_EQ(text(sends[1], "message"), QStringLiteral("안녕 b"));
  EXPECT_EQ(messages.messages.last(), QStringLiteral("문자메시지 전송을 완료하였습니다 ( 3 )\r\r\r"
                                                     "성공여부는 [전송결과조회]에서 확인이 가능합니다"));
  // With the switch on the duplicate is skipped and counted.
  w.CheckBoxDupe->setChecked(true);
  peer.clearCalls();
  // The first copy fails and the second meets the standing success, so a failure does not end a
  // group.
  peer.queue("namooSend", QJsonObject{{"ok", false}, {"code", 3}, {"text", "x"}});
  w.SendClicked();
  EXPECT_EQ(peer.calls("namooSend").size(), 2);
  // The 2 counts the copies tried, the failed one included; the failure is reported on a line of
  // its own.
  EXPECT_EQ(messages.messages.last(),
            QStringLiteral("문자메시지 전송을 완료하였습니다 ( 2 )\r1개의 자료가 중복되어 "
                           "발송에서 제외되었습니다\r1개의 자료가 전송시에 오류가 발생하였습니다"
                           "\r성공여부는 [전송결과조회]에서 확인이 가능합니다"));
}

TEST_F(NamooTest, AutomaticSendIsSilentThenTheNextManualSendShows) {
  TFormKVSmsNamooCall w;
  ready(w, "hi");
  peer.queue("namooSend", QJsonObject{{"ok", false}, {"code", 9}, {"text", "busy"}});
  // As with Surem, the queued failure has to stay unseen in the automatic send and be shown on the
  // next click.
  messages.messages.clear();
  w.AutoSend();
  EXPECT_EQ(peer.calls("namooSend").size(), 1);
  EXPECT_TRUE(messages.messages.isEmpty());
  peer.queue("namooSend", QJsonObject{{"ok", false}, {"code", 9}, {"text", "busy"}});
  w.SendClicked();
  EXPECT_EQ(messages.messages.last(), QStringLiteral("******** 전송실패: 9-busy ****************"));
}

TEST_F(SuremTest, ServicePagesFollowTheAccountAndNeedTheWebAddress) {
  TFormKVSmsSuremCall w;
  w.show();
  EXPECT_FALSE(w.SpeedButtonPayMent->isEnabled());  // no SuremWeb
  EXPECT_TRUE(w.PageUrl("cash").isEmpty());
  // The address is set while the window is open and reaches the button and the title with the next
  // login.
  suremSetIni("SuremWeb", "http://sms.example.com");
  w.setAccountNo("2");
  ASSERT_TRUE(w.Login(false));
  EXPECT_TRUE(w.SpeedButtonPayMent->isEnabled());
  EXPECT_EQ(w.windowTitle(), QStringLiteral(" 문자메시지-슈어엠2 (http://sms.example.com)"));
  // The account decides both the folder in the address and the usercode; the main page uses
  // neither.
  EXPECT_EQ(w.PageUrl("cash"), "http://sms.example.com/client/tolvenco1/cash.asp?usercode=sure2");
  EXPECT_EQ(w.PageUrl("result"), "http://sms.example.com/client/tolvenco1/result.asp?usercode=sure2");
  EXPECT_EQ(w.PageUrl("main"), "http://sms.example.com/main.asp");
  w.setAccountNo("1");
  ASSERT_TRUE(w.Login(false));
  EXPECT_EQ(w.PageUrl("cash"), "http://sms.example.com/client/tolvenco/cash.asp?usercode=sure1");
  // With a link the registration asks first; "no" registers nothing.
  messages.answers = {false, false};
  messages.messages.clear();
  w.SpeedButtonSystem->click();
  // Both questions come although the first is answered with no, so each needs its own entry in
  // answers.
  EXPECT_EQ(messages.questions.size(), 2);
  EXPECT_TRUE(messages.questions[0].startsWith(QStringLiteral("SMSCall.DLL - 레지스터에 이미 등록되어있습니다.")));
  EXPECT_TRUE(messages.messages.isEmpty());
}
