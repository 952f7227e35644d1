// The MSoft gateway window against the fake HTTP server and the FTP peer:
// request bytes, the code tables, personalised group sends, the photo
// upload, and the kept message lines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/FtpTestPeer.h"
#include "testsupport/HttpTestServer.h"
#include "SmsGatewayRules.h"
#include "SmsMemo.h"
#include "SmsRecipients.h"
#include "testsupport/TestHome.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "sync/xHttpPost.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "uKVSmsMSoftCall.h"
#include "widgets/xEdit.h"
#include "widgets/xProgress.h"

using testsupport::FtpTestPeer;
using testsupport::HttpReply;
using testsupport::HttpTestServer;

namespace {

// The same path constants serve as keys for the fake server's replies and as the filter in to(),
// so a reply and its check cannot drift apart.
const std::string kMsoftLogin = "/member/Login_proc.asp";
const std::string kMsoftCash = "/member/CashCheck_proc.asp";
const std::string kPrice = "/member/price_proc.asp";
const std::string kMsoftSend = "/sendmsg/SendMsg_Proc.asp";
const std::string kMms = "/sendmsg/SendMMS_Proc.asp";
// The refused-photo test searches the recorded texts for this password, so it has to be a string
// that no ordinary message would contain.
const QString kFtpUser = QStringLiteral("shopftp");
const QString kFtpPass = QStringLiteral("Ftp#Secret9");

// Expected values built here use the same encoder as the window, so they check the text only. The
// byte literals elsewhere in the tests pin the encoding itself.
std::string cp949Encoded(const QString& s) { return xFormEncodeCP949(s).toStdString(); }

// Field names come back in body order. Comparing the whole vector therefore fails on a missing
// field, an extra field or a changed order.
std::vector<std::string> names(const testsupport::HttpRequest& r) {
  std::vector<std::string> out;
  for (const auto& p : r.formPairs()) out.push_back(p.first);
  return out;
}

// Each test gets its own fake server, with a gateway account written to KVUSER.INI and success
// replies in place. The tests then replace single replies and drive the real window, checking what
// was posted and what the user was told.
class MSoftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The timeouts are a process-wide setting. Short ones let the silence() cases end soon, and
    // TearDown has to put the saved ones back for later tests.
    xSetHttpPostTimeouts({500, 1500});
    xEnsureLogFolder();
    setIni("MSoftHost", QString::fromStdString(server.baseUrl()));
    setIni("User4ID", "ms1");
    // The plus sign is there on purpose: in a form body a bare "+" means a blank, so this password
    // only arrives intact when it is sent as %2b.
    setIni("User4Pass", "a+b");
    // A reply given with answer() stands until it is replaced, while one given with queue() is
    // used up by a single request and goes first. The tests rely on both.
    server.answer(kMsoftLogin, HttpReply::ok("1"));
    server.answer(kMsoftCash, HttpReply::ok("18000"));
    server.answer(kPrice, HttpReply::ok("18|45|200"));
    server.answer(kMsoftSend, HttpReply::ok("1"));
    server.answer(kMms, HttpReply::ok("1"));
  }
  void TearDown() override { xSetHttpPostTimeouts(saved); }
  static void setIni(const QString& key, const QString& value) { xIniWrite(xLogFile("KVUSER.INI"), "SMS", key, value); }
  // Picks the requests for one path out of everything received, in order of arrival. The result is
  // a copy, so a test that sends again must call it again to see the new requests.
  std::vector<testsupport::HttpRequest> to(const std::string& path) const {
    std::vector<testsupport::HttpRequest> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // The window is shown before its fields are filled. Showing it logs in and loads the kept
  // message lines, which would overwrite a text set earlier.
  void ready(TFormKVSmsMSoftCall& w, const QString& message, const QString& to = "010-1234-5678") {
    w.show();
    w.xEditFrom->setText("02-123-4567");
    w.xEditTo->setText(to);
    w.MemoMessage->setText(message);
  }
  // Sets up a group the way a loader would: the list, the visible lines and the recipient text
  // together. Item() counts from 1 and names from 0, so entry 1 is names[0] with 010-2000-1001.
  static void fillList(TFormKVSmsMSoftCall& w, const QStringList& names) {
    aSMSList& list = w.recipientList();
    list.Clear();
    QStringList lines;
    for (int i = 1; i <= names.size(); ++i) {
      list.Add({"", QString("010-2000-%1").arg(1000 + i), names[i - 1], "", ' '});
      lines << xSmsRecipientLine(i, ' ', list.Item(i).Phone, names[i - 1]);
    }
    w.setRecipientLines(lines);
    // This replaces the single number from ready() with the group text, the form that
    // xSmsIsGroupText recognises.
    w.setRecipient(xSmsGroupText(int(names.size())));
  }
  HttpTestServer server;
  // Read while the fixture is being constructed, which is before SetUp changes the timeouts.
  xHttpTimeouts saved = xHttpPostTimeouts();
  // Stands in for the message boxes and records them, so no test waits for a user. As a fixture
  // member it outlives the windows, which are locals of the test bodies.
  ftest::RecordingMessages messages;
};

}  // namespace

TEST_F(MSoftTest, LoginAndReservedLmsRequestBytes) {
  // With the clock held on 28 February the reservation for 1 March 12:30 lies ahead, whatever day
  // the test runs.
  xFixedClock clock(QDateTime(QDate(2026, 2, 28), QTime(9, 0)));
  TFormKVSmsMSoftCall w;
  ready(w, QStringLiteral("오늘 특가"));
  // Nothing but ready() has run so far, so this login request came from showing the window.
  ASSERT_FALSE(to(kMsoftLogin).empty());
  EXPECT_EQ(to(kMsoftLogin)[0].body, "sid=ms1&spw=a%2bb");
  EXPECT_EQ(w.GroupBoxBase->title(), QStringLiteral(" 전송정보 / ms1"));
  // The outer blanks are dropped, the inner one becomes "+", and a line feed is added at the end:
  // the bytes expected below finish in %b3%bb%0a.
  w.xEditHead->setText(QStringLiteral(" 행사 안내 "));
  w.RadioButtonMMS->setChecked(true);
  w.RadioButtonS1->setChecked(true);
  w.xEditDate->setText("2026.03.01");
  w.xEditTime->setText("12:30");
  // The message is 9 bytes in CP949, four two-byte characters and a blank, so sending it as LMS
  // raises that question first.
  w.SendClicked();  // the "below 90 bytes" question is answered yes
  const auto sends = to(kMsoftSend);
  ASSERT_EQ(sends.size(), 1u);
  // A reserved send carries dSendDate between sContent and sKind. The immediate SMS in the next
  // test has neither this field nor sTitle.
  EXPECT_EQ(names(sends[0]),
            (std::vector<std::string>{"sid", "spw", "sTitle", "sRecv", "sSend", "sContent", "dSendDate", "sKind"}));
  EXPECT_EQ(sends[0].formValue("sTitle"), "%c7%e0%bb%e7+%be%c8%b3%bb%0a");
  EXPECT_EQ(sends[0].formValue("sContent"), "%bf%c0%b4%c3+%c6%af%b0%a1");
  // The two boxes are joined and the dots turned into dashes: "2026.03.01" and "12:30" become
  // "2026-03-01 12:30", then the blank is sent as "+" and the colon as %3a.
  EXPECT_EQ(sends[0].formValue("dSendDate"), "2026-03-01+12%3a30");
  EXPECT_EQ(sends[0].formValue("sKind"), "LMS");
  EXPECT_EQ(sends[0].header("User-Agent"),
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; .NET CLR 2.0.50727; .NET CLR 1.1.4322)");
  EXPECT_EQ(messages.messages.last(), QStringLiteral("LMS 전송을 완료하였습니다"));
}

TEST_F(MSoftTest, ImmediateSmsHasNoDateAndTitleIsNeededForLms) {
  TFormKVSmsMSoftCall w;
  ready(w, QStringLiteral("hello"));
  w.SendClicked();
  auto sends = to(kMsoftSend);
  ASSERT_EQ(sends.size(), 1u);
  // An SMS has no title and an immediate send has no date, and both fields are left out altogether
  // rather than sent empty.
  EXPECT_EQ(names(sends[0]), (std::vector<std::string>{"sid", "spw", "sRecv", "sSend", "sContent", "sKind"}));
  EXPECT_EQ(sends[0].formValue("sRecv"), "010-1234-5678");
  EXPECT_EQ(sends[0].formValue("sKind"), "SMS");
  // LMS without a title: refused, nothing posted, the title box focused.
  w.RadioButtonMMS->setChecked(true);
  w.xEditHead->clear();
  w.SendClicked();
  // The count is still the one from the SMS above, so the refusal came before any post.
  EXPECT_EQ(to(kMsoftSend).size(), 1u);
  EXPECT_EQ(messages.messages.last(), QStringLiteral("LMS/MMS 문자전송에는 문자제목이 필요합니다"));
  // A blank sender is refused whatever its length would be.
  w.RadioButtonSMS->setChecked(true);
  w.xEditFrom->setText("  ");
  w.SendClicked();
  EXPECT_EQ(messages.messages.last(), QStringLiteral("오류 : 보내는 사람 전화번호가 공백이면 안됩니다"));
  // One digit is enough, since only blankness is refused. The total of 2 is the first SMS plus
  // this one, which also shows that the blank sender posted nothing.
  w.xEditFrom->setText("1");
  w.SendClicked();
  EXPECT_EQ(to(kMsoftSend).size(), 2u);
}

TEST_F(MSoftTest, SendAndLoginCodeTexts) {
  TFormKVSmsMSoftCall w;
  ready(w, QStringLiteral("hello"));
  struct Case {
    HttpReply reply;
    QString text;
  };
  // An unreadable reply is quoted back in brackets, and a positive number other than 1 still
  // counts as success. The last case has the body "1" but status 500, so the status must be looked
  // at before the body.
  const Case cases[] = {
      {HttpReply::ok("-5"),
       QStringLiteral("******** 전송실패: 단문 90바이트 초과 / 장문 2000바이트 초과 *************")},
      {HttpReply::ok("-6"), QStringLiteral("******** 전송실패: 사진첨부 전송실패 *************")},
      {HttpReply::ok("-3"), QStringLiteral("******** 전송실패: 보유캐쉬 모자름 ****************")},
      {HttpReply::ok("abc"), QStringLiteral("******** 전송실패: 알수없는 오류 (abc)")},
      {HttpReply::ok("7"), QStringLiteral("SMS 전송을 완료하였습니다")},
      {HttpReply::silence(), QStringLiteral("******** 전송실패: 서버접속불능 *************")},
      {HttpReply::withStatus(500, "1"), QStringLiteral("******** 전송실패: 서버접속불능 *************")},
  };
  for (const Case& c : cases) {
    // The queued reply serves this one send. Once it is used up the standing "1" applies again, so
    // the cases do not affect each other.
    server.queue(kMsoftSend, c.reply);
    messages.messages.clear();
    w.SendClicked();
    ASSERT_FALSE(messages.messages.isEmpty());
    EXPECT_EQ(messages.messages.first(), c.text);
  }
  // Each failed login ends in the same closing text. It is taken from the shared function, so the
  // cases below state only what differs.
  const QString tail = xSmsLoginFailTail();
  struct Login {
    HttpReply reply;
    QString text;
  };
  const Login logins[] = {
      {HttpReply::silence(), QStringLiteral("***** 로그인: 서버접속불능 *********")},
      {HttpReply::ok("2"), QStringLiteral("***** 로그인: 아이디 또는 비밀번호를 다시 확인하세요 *********")},
      {HttpReply::ok("0"), QStringLiteral("***** 로그인: 로그인을 실패하였습니다 **********")},
  };
  for (const Login& l : logins) {
    server.queue(kMsoftLogin, l.reply);
    messages.messages.clear();
    // A failed login must also disable the send button, and each failure gives exactly one
    // message. The login from ready() had succeeded, so the button's state is a result of this
    // call.
    EXPECT_FALSE(w.Login(true));
    EXPECT_EQ(messages.messages, QStringList({l.text + tail}));
    EXPECT_FALSE(w.SpeedButtonSendOK->isEnabled());
  }
  messages.messages.clear();
  // The queue is empty now and the standing "1" answers, so a login after three failures succeeds
  // in the same window.
  EXPECT_TRUE(w.Login(true));
  EXPECT_EQ(messages.messages, QStringList({QStringLiteral("\r로그인에 성공하였습니다.\r\r")}));
}

TEST_F(MSoftTest, BalanceLabelsFailedBalanceAndZeroPrices) {
  server.answer(kMsoftCash, HttpReply::ok("1000"));
  // The prices stand in the order SMS, LMS, MMS. LabelDanga and LabelCount are worked out from the
  // first.
  server.answer(kPrice, HttpReply::ok("18|45|200"));
  TFormKVSmsMSoftCall w;
  w.show();
  EXPECT_EQ(w.LabelCost->text(), "1,000");
  EXPECT_EQ(w.LabelCount->text(), "56");  // 55.6 to the nearest whole number
  EXPECT_EQ(w.LabelDanga->text(), "18");
  // Here the counts are cut, not rounded: 1000 / 18 = 55.6 gives 55 although the label above shows
  // 56, 1000 / 45 = 22.2 gives 22, and 1000 / 200 gives 5. The numbers are right-aligned, so the
  // blanks belong to the expected text.
  EXPECT_EQ(w.BalanceText(),
            QStringLiteral("사용 가능한 금액 :      1,000\r\r   SMS 건당 금액 :         18      가능 건수 :        55"
                           "\r\r   LMS 건당 금액 :         45      가능 건수 :        22"
                           "\r\r   MMS 건당 금액 :        200      가능 건수 :         5"));
  // A negative reply is an error code and not an amount, so the user gets a message instead of a
  // balance of -1.
  server.answer(kMsoftCash, HttpReply::ok("-1"));
  messages.messages.clear();
  w.CheckBalance();
  EXPECT_EQ(messages.messages, QStringList({QStringLiteral("현재 잔액조액가 안됩니다. 잠시후에 다시 시도하십시오")}));
  // Prices that could not be read: no division, a count of 0.
  server.answer(kMsoftCash, HttpReply::ok("5000"));
  server.answer(kPrice, HttpReply::withStatus(500));
  w.CheckBalance();
  EXPECT_EQ(w.LabelCount->text(), "0");
  EXPECT_EQ(w.LabelDanga->text(), "0");
  EXPECT_TRUE(w.BalanceText().contains(QStringLiteral("가능 건수 :         0")));
}

TEST_F(MSoftTest, GroupSendsOnePersonalisedCopyPerRecipient) {
  TFormKVSmsMSoftCall w;
  // fillList supplies no date, so .DATE is replaced by nothing and the text ends at the character
  // before it. The padded first name shows that names are trimmed before they go in.
  ready(w, QStringLiteral("안녕하세요 .NAME님.DATE"));
  fillList(w, {QStringLiteral("홍길동    "), QStringLiteral("김철수"), QStringLiteral("이영희")});
  // Only two replies are queued, so the third recipient gets the standing "1". The refusal of the
  // second must not end the run.
  server.queue(kMsoftSend, HttpReply::ok("1"));
  server.queue(kMsoftSend, HttpReply::ok("-3"));
  w.SendClicked();
  const auto sends = to(kMsoftSend);
  ASSERT_EQ(sends.size(), 3u);
  EXPECT_EQ(sends[0].formValue("sContent"), "%be%c8%b3%e7%c7%cf%bc%bc%bf%e4+%c8%ab%b1%e6%b5%bf%b4%d4");
  EXPECT_EQ(sends[1].formValue("sContent"), cp949Encoded(QStringLiteral("안녕하세요 김철수님")));
  EXPECT_EQ(sends[2].formValue("sRecv"), "010-2000-1003");
  // The 3 in brackets counts the copies posted, including the one refused with -3, which is then
  // reported on its own line.
  EXPECT_EQ(messages.messages.last(), QStringLiteral("단체발송을 완료하였습니다 ( 3 )\r\r"
                                                     "1개의 자료가 전송시에 오류가 발생하였습니다\r"
                                                     "성공여부는 [전송결과조회]에서 확인이 가능합니다"));
}

TEST(SmsPlaceholders, OnlyCapitalsTriggerThenAnyCaseIsReplaced) {
  struct Case {
    const char* message;
    const char* expected;
  };
  // A lower-case mark alone changes nothing. One capital mark switches replacement on for the
  // whole text, and then every spelling counts: in ".DATE/.Name" the capitals of .DATE also cause
  // .Name to be filled in.
  const Case cases[] = {
      {"안녕 .name", "안녕 .name"},
      {"Hi .NAME .name", "Hi 홍길동 홍길동"},
      {".DATE/.Name", "0301/홍길동"},
      {"no marks", "no marks"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xSmsPersonalise(QString::fromUtf8(c.message), QStringLiteral(" 홍길동  "), " 0301 "),
              QString::fromUtf8(c.expected))
        << c.message;
}

TEST_F(MSoftTest, GroupSkipsMarksAndStopsWhenCancelled) {
  TFormKVSmsMSoftCall w;
  ready(w, QStringLiteral("hello"));
  fillList(w, {"a", "b", "c", "d", "e"});
  // Entries marked 'x' and '*' are both passed over, leaving 1, 3 and 5. Setting a mark does not
  // change the counters, so the test sets them by hand.
  w.recipientList().Item(2).Mark = 'x';
  w.recipientList().ExcludedCount = 1;
  w.recipientList().Item(4).Mark = '*';
  w.recipientList().DupCount = 1;
  w.SendClicked();
  auto sends = to(kMsoftSend);
  ASSERT_EQ(sends.size(), 3u);
  EXPECT_EQ(sends[1].formValue("sRecv"), "010-2000-1003");
  // Only the duplicate is reported. The entry marked 'x' lowers the total to 3 but gets no line of
  // its own.
  EXPECT_EQ(messages.messages.last(), QStringLiteral("단체발송을 완료하였습니다 ( 3 )\r"
                                                     "1개의 자료가 중복되어 발송에서 제외되었습니다\r\r"
                                                     "성공여부는 [전송결과조회]에서 확인이 가능합니다"));
  // Cancelled once the second recipient was posted.
  fillList(w, {"a", "b", "c", "d"});
  // The three posts from above have to go, because the timer below counts posts to decide when to
  // cancel.
  server.clearRequests();
  QTimer watch;
  // An interval of 0 fires whenever events are processed. SendClicked processes them while it
  // sends, so the callback runs in the middle of the group send.
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (to(kMsoftSend).size() < 2) return;
    // The progress window is made inside SendClicked and the test holds no pointer to it, so it is
    // looked up among the visible top-level windows.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* bar = qobject_cast<TFormProgressTerm*>(top); bar && bar->isVisible()) bar->BitBtnCancel->click();
  });
  watch.start();
  w.SendClicked();
  watch.stop();
  // The cancel takes effect before the third post, and the two copies already posted are still
  // reported as sent.
  EXPECT_EQ(to(kMsoftSend).size(), 2u);
  EXPECT_TRUE(messages.messages.last().startsWith(QStringLiteral("단체발송을 완료하였습니다 ( 2 )")));
}

TEST_F(MSoftTest, ZeroPricesRefuseTheGroupWithoutPosting) {
  // The balance stays at 18000, so the refusal comes from the prices alone. With a price of 0 the
  // affordable count is 0 and not a division, and 3 recipients are more than 0.
  server.answer(kPrice, HttpReply::ok("0|0|0"));
  TFormKVSmsMSoftCall w;
  ready(w, QStringLiteral("hello"));
  EXPECT_EQ(w.LabelCount->text(), "0");
  fillList(w, {"a", "b", "c"});
  w.SendClicked();
  EXPECT_TRUE(to(kMsoftSend).empty());
  EXPECT_EQ(messages.messages.last(), QStringLiteral("단체발송 3건을 보내기에 잔액이 부족합니다\r\r"
                                                     "SMS 가능건수 :         0\r\r"
                                                     "잔액충전후 다시 보내거나 보낼 인원을 줄이셔야 합니다"));
}

TEST(MSoftPhotoName, TheFileNamesOwnExtension) {
  const QDateTime at(QDate(2026, 3, 1), QTime(12, 30, 0));
  struct Case {
    const char* path;
    const char* name;
  };
  // The name is "test", the time as yyMMddhhmmss, and the file name from its first dot on. So
  // a.b.jpeg adds ".b.jpeg", a dot in a folder name is ignored, and a file without a dot adds
  // nothing.
  const Case cases[] = {
      {"/home/a/사진.v2/가게.jpg", "test260301123000.jpg"},
      {"/x/a.b.jpeg", "test260301123000.b.jpeg"},
      {"/x.y/noext", "test260301123000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MSoftClient::RemotePhotoName(at, QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST_F(MSoftTest, MmsPhotoGoesUpByFtpThenPostsItsName) {
  // The uploaded name is made from the clock, so a fixed time is what makes it predictable.
  xFixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 30, 0)));
  FtpTestPeer peer(QDir(QString::fromStdString(odtest::home())).filePath("ftp-home"), kFtpUser, kFtpPass);
  ASSERT_TRUE(peer.running());
  setIni("MSoftFtpHost", peer.address());
  setIni("MSoftFtpUser", kFtpUser);
  setIni("MSoftFtpPass", kFtpPass);
  const QString photo = QDir(QString::fromStdString(odtest::home())).filePath(QStringLiteral("사진.v2/가게.jpg"));
  // The length is given because the data is binary: four bytes above 0x7f and 11 characters of
  // text. The comparison with the peer's copy would show a conversion on the way.
  const QByteArray bytes("\xff\xd8\xff\xe0 jpeg bytes", 15);
  ftest::writeFile(photo, bytes);
  TFormKVSmsMSoftCall w;
  ready(w, QStringLiteral("사진 보냅니다"));
  w.xEditHead->setText(QStringLiteral("사진"));
  // No radio button is set here. Attaching a photo is enough for the send to go out as MMS.
  w.AttachPhoto(photo);
  w.SendClicked();
  EXPECT_EQ(peer.file("test260301123000.jpg"), bytes);
  const auto mms = to(kMms);
  ASSERT_EQ(mms.size(), 1u);
  // The MMS page gets sFile where the other page gets sKind, since the page already tells the
  // kind.
  EXPECT_EQ(names(mms[0]), (std::vector<std::string>{"sid", "spw", "sTitle", "sRecv", "sSend", "sContent", "sFile"}));
  EXPECT_EQ(mms[0].formValue("sFile"), "test260301123000.jpg");
  EXPECT_TRUE(to(kMsoftSend).empty());
  EXPECT_EQ(messages.messages.last(), QStringLiteral("MMS 전송을 완료하였습니다"));

  // A group uploads once, every copy names the same photo.
  fillList(w, {"a", "b"});
  w.SendClicked();
  // One copy from the single send plus two from the group makes 3, so index 2 is the last
  // recipient's copy.
  ASSERT_EQ(to(kMms).size(), 3u);
  EXPECT_EQ(to(kMms)[2].formValue("sFile"), "test260301123000.jpg");
}

TEST_F(MSoftTest, RefusedPhotoStopsTheMmsAndNoMessageShowsThePassword) {
  // The last argument makes the peer refuse. The account is right, so the failure concerns the
  // photo and not the settings.
  FtpTestPeer peer(QDir(QString::fromStdString(odtest::home())).filePath("ftp-refuse"), kFtpUser, kFtpPass, true);
  ASSERT_TRUE(peer.running());
  setIni("MSoftFtpHost", peer.address());
  setIni("MSoftFtpUser", kFtpUser);
  setIni("MSoftFtpPass", kFtpPass);
  const QString photo = QDir(QString::fromStdString(odtest::home())).filePath("p.jpg");
  ftest::writeFile(photo, QByteArray(100, 'x'));
  TFormKVSmsMSoftCall w;
  ready(w, QStringLiteral("사진"));
  w.xEditHead->setText(QStringLiteral("사진"));
  w.AttachPhoto(photo);
  w.SendClicked();
  EXPECT_TRUE(to(kMms).empty());
  EXPECT_EQ(messages.messages.last(), QStringLiteral("******** 전송실패: 사진첨부 전송실패 *************"));
  // For a group the failed upload ends the send before the first copy, and the user gets a
  // different text from the one for a single message.
  fillList(w, {"a", "b"});
  w.SendClicked();
  EXPECT_TRUE(to(kMms).empty());
  EXPECT_EQ(
      messages.messages.last(),
      QStringLiteral("첨부된 사진파일을 서버로 전송하는 과정에서 오류가 발생하였습니다. 고객지원실로 문의주세요"));
  for (const QString& text : messages.texts) EXPECT_FALSE(text.contains(kFtpPass)) << text.toStdString();
}

TEST_F(MSoftTest, MessageLinesAreKeptAtCloseAndRestoredAtShow) {
  const QString ini = xLogFile("KVSMSMSG.INI");
  {
    TFormKVSmsMSoftCall w;
    w.show();
    w.CheckBoxSave->setChecked(true);
    w.MemoMessage->setText(QStringLiteral("첫째\n 둘째\n셋째"));
    w.close();
  }
  // Each line is stored behind a "/", so the blank before the second line is kept and a message
  // line reading END could not be taken for the end mark.
  EXPECT_EQ(xIniRead(ini, "SMS", "SENDMESS000", ""), QStringLiteral("/첫째"));
  EXPECT_EQ(xIniRead(ini, "SMS", "SENDMESS001", ""), QStringLiteral("/ 둘째"));
  EXPECT_EQ(xIniRead(ini, "SMS", "SENDMESS002", ""), QStringLiteral("/셋째"));
  EXPECT_EQ(xIniRead(ini, "SMS", "SENDMESS003", ""), QStringLiteral("END"));
  EXPECT_EQ(xReadString("MSoft", "UserSave", "N"), "Y");
  {
    TFormKVSmsMSoftCall w;
    w.show();
    EXPECT_EQ(w.MemoMessage->text(), QStringLiteral("첫째\n 둘째\n셋째"));
    // With no lines to keep, END moves up to key 000. Reading stops there, so whatever the later
    // keys still hold does not come back.
    w.MemoMessage->clear();
    w.close();
  }
  EXPECT_EQ(xIniRead(ini, "SMS", "SENDMESS000", ""), QStringLiteral("END"));
  {
    TFormKVSmsMSoftCall w;
    w.show();
    EXPECT_EQ(w.MemoMessage->text(), QString());
    // 251 lines, one of them 30 bytes long.
    QStringList lines;
    for (int i = 0; i < 251; ++i) lines << QStringLiteral("줄%1").arg(i);
    // Fourteen two-byte characters and the X make 29 bytes, and the Y added below makes 30. The
    // line has to come back whole.
    lines[5] = QStringLiteral("가나다라마바사아자차카타파하X");
    ASSERT_EQ(xStrLength(lines[5]), 29);
    lines[5] += QLatin1Char('Y');
    w.MemoMessage->setText(lines.join('\n'));
    w.close();
    // Emptied after closing, so the text found after show() can only have come from the stored
    // lines.
    w.MemoMessage->clear();
    w.show();
    const QStringList back = w.MemoMessage->text().split('\n');
    // At most 250 lines are kept. They are numbered from 0, so the last one is 줄249 and 줄250 is
    // dropped.
    ASSERT_EQ(back.size(), 250);
    EXPECT_EQ(back[5], lines[5]);
    EXPECT_EQ(back[249], QStringLiteral("줄249"));
  }
}

TEST(MSoftPages, EveryQueryValueEncodedAndNoPageWithoutAHost) {
  MSoftClient c;
  // The values hold what would break a query string: two-byte text, a blank, "&", "+" and "=". The
  // first two check the path through CP949, the others would split or alter a parameter if left as
  // they are.
  c.sid = QStringLiteral("가게 1&x");
  c.spw = QStringLiteral("p+w=");
  EXPECT_TRUE(c.PaymentUrl().isEmpty());
  EXPECT_TRUE(c.LoginPageUrl().isEmpty());
  // The slash at the end of the host must not be doubled in the page addresses.
  c.Host = QStringLiteral("http://sms.example.com/");
  EXPECT_EQ(c.PaymentUrl(), QStringLiteral("http://sms.example.com/payment/pay1.asp?sId=%b0%a1%b0%d4+1%26x"));
  EXPECT_EQ(c.LoginPageUrl(),
            QStringLiteral("http://sms.example.com/user/login.asp?sId=%b0%a1%b0%d4+1%26x&spw=p%2bw%3d"));
}
