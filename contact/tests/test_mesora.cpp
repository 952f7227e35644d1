// The Mesora gateway window against the fake HTTP server: request bytes,
// the answer tables, group batches, the photo, the checks, automatic sends
// and what the window keeps.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/HttpTestServer.h"
#include "SmsDispatcher.h"
#include "SmsMemo.h"
#include "SmsRecipients.h"
#include "testsupport/TestHome.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "sync/xHttpPost.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "uContactScreens.h"
#include "uKVSmsMesora.h"
#include "widgets/xEdit.h"

using testsupport::HttpReply;
using testsupport::HttpTestServer;

namespace {

// These paths serve twice: to set the fake server's answers and to pick the recorded requests with
// to().
const std::string kLogin = "/csmember/Login_proc.asp";
const std::string kCash = "/csmember/CashCheck_proc.asp";
const std::string kSend = "/csmember/SendMsg_Proc.asp";
const std::string kGroup = "/csmember/SendGroupMsg_Proc.asp";
const std::string kUpload = "/csmember/csUpload.asp";

// The gateway's answers are CP949, so Korean reply text must be encoded before the fake server
// returns it.
std::string cp949(const QString& s) { return xToCP949(s).toStdString(); }

// Points the window at the fake server through the INI file and gives a good login and balance by
// default. A test replaces just the answers it is about, and must do so before the step that makes
// the request.
class MesoraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xSetHttpPostTimeouts({500, 1500});
    xEnsureLogFolder();
    setIni("MesoraHost", QString::fromStdString(server.baseUrl()));
    setIni("User5ID", "shop1");
    // The & and = would break a form body if sent raw, so the request tests can see the escaping:
    // p%26w%3d1.
    setIni("User5Pass", "p&w=1");
    // The first field 1 means success; the second is the cid that later requests carry.
    server.answer(kLogin, HttpReply::ok("1|C77"));
    // After the status come the cash, the SMS, LMS and MMS prices, and the free count. 18000 / 18
    // gives 1,000 possible SMS, 18000 / 45 gives 400 LMS and 18000 / 200 gives 90 MMS.
    server.answer(kCash, HttpReply::ok("1|18000|18|45|200|0"));
  }
  void TearDown() override { xSetHttpPostTimeouts(saved); }
  static void setIni(const QString& key, const QString& value) { xIniWrite(xLogFile("KVUSER.INI"), "SMS", key, value); }
  // The requests to one path.
  std::vector<testsupport::HttpRequest> to(const std::string& path) const {
    // Holds copies, so a result stays usable after clearRequests().
    std::vector<testsupport::HttpRequest> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // A window shown and ready for a single send.
  void ready(TFormKVSmsMesora& w, const QString& message, const QString& to = "010-1234-5678") {
    // Resets sender, recipient and message on each call, so a test can spoil one field and start
    // again from a good state. The date, title and radio buttons are not set directly.
    w.show();
    w.xEditFrom->setText("02-123-4567");
    w.xEditTo->setText(to);
    w.MemoMessage->setText(message);
  }
  // A list of n recipients in the window.
  static void fillList(TFormKVSmsMesora& w, int n) {
    // Fills both the list that is sent from and the lines that are shown, which must agree. Item()
    // counts from 1, so the first number is 010-10000001. Duplicates are not looked for: tests set
    // the marks and DupCount by hand.
    aSMSList& list = w.recipientList();
    list.Clear();
    QStringList lines;
    for (int i = 1; i <= n; ++i) {
      list.Add({"", QString("010-%1").arg(10000000 + i), "n", "", ' '});
      lines << xSmsRecipientLine(i, ' ', list.Item(i).Phone, "n");
    }
    w.setRecipientLines(lines);
    w.setRecipient(xSmsGroupText(n));
  }
  // Counts the escaped "|" between phone numbers, so n numbers give n - 1.
  static int bars(const std::string& body) {
    int n = 0;
    for (size_t p = body.find("%7c"); p != std::string::npos; p = body.find("%7c", p + 1)) ++n;
    return n;
  }
  HttpTestServer server;
  // Initialised when the fixture is built, before SetUp shortens the time-outs, so TearDown can
  // put the earlier values back.
  xHttpTimeouts saved = xHttpPostTimeouts();
  // Records the window's messages and questions. A question is answered yes unless a test puts
  // another answer in first.
  ftest::RecordingMessages messages;
};

}  // namespace

TEST_F(MesoraTest, SingleReservedSmsRequestBytes) {
  // Puts the reservation below in the future, 1 March 12:30 against 28 February 9:00.
  xFixedClock clock(QDateTime(QDate(2026, 2, 28), QTime(9, 0)));
  TFormKVSmsMesora w;
  ready(w, QStringLiteral("주문 감사합니다!"));
  // Selects reserved sending. Without it a later date raises a question first, as
  // LaterReservationWhileImmediateAsks shows.
  w.RadioButtonS1->setChecked(true);
  w.xEditDate->setText("2026.03.01");
  w.xEditTime->setText("12:30");
  server.answer(kSend, HttpReply::ok("1|OK|1"));
  w.SendClicked();
  const auto sends = to(kSend);
  ASSERT_EQ(sends.size(), 1u);
  // The comparison fixes the field order too. Date and time join into 14 digits with 00 seconds,
  // and the text is CP949 with lower-case hex, "+" for a space and "!" left as it is.
  EXPECT_EQ(sends[0].body,
            "sid=shop1&spw=p%26w%3d1&cid=C77&sRecv=010-1234-5678&sSend=02-123-4567&dSendDate=20260301123000"
            "&sKind=SMS&sContent=%c1%d6%b9%ae+%b0%a8%bb%e7%c7%d5%b4%cf%b4%d9!");
  EXPECT_EQ(sends[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(sends[0].header("User-Agent"),
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; .NET CLR 2.0.50727; .NET CLR 1.1.4322)");
  // The test clicks no login button: the window logs in by itself before the send.
  EXPECT_EQ(to(kLogin)[0].body, "sid=shop1&spw=p%26w%3d1");
  EXPECT_TRUE(messages.messages.contains(QStringLiteral("SMS 전송을 완료하였습니다")));
}

TEST_F(MesoraTest, LmsTitleTwoLinesAndEmptyCid) {
  // A successful login with an empty cid. The field is then left out of the send altogether, not
  // sent empty.
  server.answer(kLogin, HttpReply::ok("1|"));
  server.answer(kSend, HttpReply::ok("1|OK|1"));
  TFormKVSmsMesora w;
  ready(w, QStringLiteral("첫 줄\n둘째 줄"));
  w.xEditHead->setText(QStringLiteral(" 행사 안내 "));
  // The MMS button without a photo gives the kind LMS; PhotoCopiedUploadedAndSent covers the kind
  // MMS.
  w.RadioButtonMMS->setChecked(true);
  w.SendClicked();  // the "below 90 bytes" question is answered yes
  const auto sends = to(kSend);
  ASSERT_EQ(sends.size(), 1u);
  std::vector<std::string> names;
  for (const auto& p : sends[0].formPairs()) names.push_back(p.first);
  EXPECT_EQ(names, (std::vector<std::string>{"sid", "spw", "sRecv", "sSend", "sKind", "sTitle", "sContent"}));
  EXPECT_EQ(sends[0].formValue("sKind"), "LMS");
  // formValue gives the text still escaped. The outer spaces of the title are gone and a line feed
  // (%0a) is added at its end.
  EXPECT_EQ(sends[0].formValue("sTitle"), "%c7%e0%bb%e7+%be%c8%b3%bb%0a");
  // The single LF typed in the message goes out as CR LF.
  EXPECT_NE(sends[0].formValue("sContent").find("%0d%0a"), std::string::npos);
  EXPECT_FALSE(sends[0].hasFormField("cid"));
  EXPECT_TRUE(messages.messages.contains(QStringLiteral("LMS 전송을 완료하였습니다")));
}

// An answer that can't be split into the expected fields gives -23, while silence or an HTTP error
// gives -21. The 500 case carries a success body to show that the status counts first. For -10 the
// second field is the word named in the text.
TEST_F(MesoraTest, SingleSendAnswers) {
  struct Case {
    HttpReply reply;
    QString text;
  } cases[] = {
      {HttpReply::ok("1|OK|1"), QStringLiteral("SMS 전송을 완료하였습니다")},
      {HttpReply::ok("-3|x|0"), QStringLiteral("******** 전송실패(-3) 보유캐쉬 모자름 ****************")},
      {HttpReply::ok(cp949(QStringLiteral("-10|바보|0"))),
       QStringLiteral("******** 전송실패(-10) 금지어필터링 : <바보> ***********")},
      {HttpReply::ok("1"), QStringLiteral("******** 기타전송실패(-23)  ****************")},
      {HttpReply::ok("<html>500</html>"), QStringLiteral("******** 기타전송실패(-23)  ****************")},
      {HttpReply::silence(), QStringLiteral("******** 기타전송실패(-21) 접속오류 ****************")},
      {HttpReply::withStatus(500, "1|OK|1"), QStringLiteral("******** 기타전송실패(-21) 접속오류 ****************")},
  };
  // One window serves all the cases, so a failure must leave it able to send again.
  TFormKVSmsMesora w;
  ready(w, "hello");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    server.answer(kSend, c.reply);
    messages.messages.clear();
    w.SendClicked();
    // Comparing the whole list also proves that there was a single message.
    EXPECT_EQ(messages.messages, QStringList({c.text}));
    // A failed send keeps the message.
    EXPECT_EQ(w.MemoMessage->text(), "hello");
  }
}

// The number in brackets is not the server's code: 2 shows as (1), 3 as (2), 9 as (3) and -1 as
// (9). An answer that can't be read shows as (0) with its text in < >.
TEST_F(MesoraTest, LoginAnswers) {
  const QString tail = QStringLiteral(
      "\r\r인터넷에 정상적으로 연결되는지 확인하시고\r"
      "{ 부가서비스-문자메시지 회원가입 및 이용안내 }에서 아이디/패스워드를 확인하세요");
  struct Case {
    const char* answer;
    QString text;
  } cases[] = {{"2|", QStringLiteral("***** 로그인(1) 아이디 또는 비밀번호를 다시 확인하세요 *********")},
               {"3|", QStringLiteral("***** 로그인(2) 일시정지회원 *********")},
               {"9|", QStringLiteral("***** 로그인(3) 시스템오류 *********")},
               {"-1|", QStringLiteral("***** 로그인(9) 로그인을 실패하였습니다 **********")},
               {"x", QStringLiteral("***** 로그인(0) 반환값 오류 <x> *********")}};
  TFormKVSmsMesora w;
  w.show();
  for (const Case& c : cases) {
    server.answer(kLogin, HttpReply::ok(c.answer));
    messages.messages.clear();
    w.SpeedButtonLogin->click();
    EXPECT_EQ(messages.messages, QStringList({c.text + tail})) << c.answer;
    // A refused login leaves the balance button off, and the good one further down turns it on.
    EXPECT_FALSE(w.SpeedButtonCashRefer->isEnabled());
  }
  server.answer(kLogin, HttpReply::ok("1|C77"));
  messages.messages.clear();
  w.SpeedButtonLogin->click();
  EXPECT_EQ(messages.messages, QStringList({QStringLiteral("\r로그인에 성공하였습니다.\r\r")}));
  EXPECT_TRUE(w.SpeedButtonCashRefer->isEnabled());
  // The title shows the account that is now logged in.
  EXPECT_EQ(w.GroupBoxBase->title(), QStringLiteral(" 전송정보 / shop1"));
  // An empty account asks for one and posts nothing.
  setIni("User5ID", " ");
  server.clearRequests();
  messages.messages.clear();
  // The account is read at the click, so the INI change counts for a window that is already open.
  // A single space is treated as empty.
  w.SpeedButtonLogin->click();
  EXPECT_EQ(server.requestCount(), 0u);
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("오류 : 아이디/패스워드가 공백이면 안됩니다")));
}

TEST_F(MesoraTest, BalanceLabelsAndText) {
  TFormKVSmsMesora w;
  w.show();
  // The labels are filled by showing the window, without a click.
  EXPECT_EQ(w.LabelCost->text(), "18,000");
  EXPECT_EQ(w.LabelDanga->text(), "18");
  EXPECT_EQ(w.LabelCount->text(), "1,000");
  w.SpeedButtonCashRefer->click();
  EXPECT_EQ(messages.messages.last(),
            QStringLiteral("사용 가능한 금액 : 18,000\r\r   SMS 단가(가능건수) : 18.00 (1,000)\r\r"
                           "   LMS 단가(가능건수) : 45.00 (400)\r\r   MMS 단가(가능건수) : 200.00 (90)"));
  // A price of 0 gives a possible count of 0.
  server.answer(kCash, HttpReply::ok("1|18000|18|0|200|3"));
  w.SpeedButtonCashRefer->click();
  EXPECT_TRUE(messages.messages.last().contains(QStringLiteral("LMS 단가(가능건수) : .00 (0)")) ||
              messages.messages.last().contains(QStringLiteral("LMS 단가(가능건수) : 0.00 (0)")))
      << messages.messages.last().toStdString();
  // The last field was 0 in the first answer, and the full text above has no line for it; with 3
  // the line appears.
  EXPECT_TRUE(messages.messages.last().contains(QStringLiteral("    무료 건수 : 3")));
}

TEST_F(MesoraTest, GroupRefusedForLowBalance) {
  TFormKVSmsMesora w;
  ready(w, "hello");
  // One more than the balance allows: 18000 / 18 = 1000.
  fillList(w, 1001);
  w.SendClicked();
  EXPECT_EQ(messages.messages.last(),
            QStringLiteral("단체발송 1001건을 보내기에 잔액이 부족합니다\r\rSMS 가능건수 : 1,000\r\r"
                           "잔액충전후 다시 보내거나 보낼 인원을 줄이셔야 합니다"));
  EXPECT_TRUE(to(kGroup).empty());
}

// Of 1001 recipients two are marked as duplicates and one is excluded, which leaves 998. That is
// within the 1,000 the balance allows, and goes out as a batch of 500 and one of 498.
TEST_F(MesoraTest, GroupBatchesSkipMarksAndReportEveryBatch) {
  TFormKVSmsMesora w;
  ready(w, "hello");
  fillList(w, 1001);
  aSMSList& list = w.recipientList();
  list.Item(10).Mark = '*';
  list.Item(700).Mark = '*';
  // The marks decide who is skipped, and this count supplies the 2 in the closing message.
  // fillList sets neither, so both are set here.
  list.DupCount = 2;
  // Rows count from 0 and Item() from 1, so row 4 is Item(5).
  w.ListBoxNames->setCurrentRow(4);
  QTest::keyClick(w.ListBoxNames, Qt::Key_F4);
  EXPECT_EQ(list.Item(5).Mark, QChar('x'));
  EXPECT_EQ(list.ExcludedCount, 1);
  EXPECT_TRUE(w.ListBoxNames->item(4)->text().startsWith('x'));
  // Queued answers are used in order, one for each batch.
  server.queue(kGroup, HttpReply::ok("1|500|500"));
  server.queue(kGroup, HttpReply::ok("1|498|498"));
  w.SendClicked();
  auto groups = to(kGroup);
  ASSERT_EQ(groups.size(), 2u);
  // 500 numbers have 499 separators, and the 498 of the second batch have 497.
  EXPECT_EQ(bars(groups[0].formValue("sRecv")), 499);
  EXPECT_EQ(bars(groups[1].formValue("sRecv")), 497);
  EXPECT_EQ(groups[0].formValue("sRecv").substr(0, 15), "010-10000001%7c");
  EXPECT_EQ(messages.messages.last(),
            QStringLiteral("단체발송을 완료하였습니다 ( 998 )\r2개의 자료가 중복되어 발송에서 제외되었습니다\r"
                           "998개의 자료가 전송되었습니다\r성공여부는 [전송결과조회]에서 확인이 가능합니다"));

  // The second batch refused: its text and the numbers not sent.
  server.clearRequests();
  server.queue(kGroup, HttpReply::ok("1|500|500"));
  // The first batch has already gone out, so the message counts just the 498 numbers of this one
  // as not sent.
  server.queue(kGroup, HttpReply::ok("-3|0|0"));
  w.SendClicked();
  EXPECT_EQ(to(kGroup).size(), 2u);
  EXPECT_EQ(messages.messages.last(), QStringLiteral("******** 전송실패(-3) 보유캐쉬 모자름 ****************\r"
                                                     "498개의 번호는 전송되지 않았습니다"));
  // The list and its marks stay.
  EXPECT_EQ(w.recipientList().Count(), 1001);
  // The marks survive a partly failed send, so the user's exclusions need not be made again.
  EXPECT_EQ(w.recipientList().Item(5).Mark, QChar('x'));
}

TEST_F(MesoraTest, DuplicatesSentWithoutTheOption) {
  // Set before the window is made. With "N" the mark '*' no longer keeps a number back: all 3 go
  // out, and the line about duplicates stays empty in the message.
  setIni("DUPE", "N");
  TFormKVSmsMesora w;
  ready(w, "hello");
  fillList(w, 3);
  w.recipientList().Item(2).Mark = '*';
  w.recipientList().DupCount = 1;
  server.answer(kGroup, HttpReply::ok("1|3|3"));
  w.SendClicked();
  ASSERT_EQ(to(kGroup).size(), 1u);
  EXPECT_EQ(bars(to(kGroup)[0].formValue("sRecv")), 2);
  EXPECT_EQ(messages.messages.last(), QStringLiteral("단체발송을 완료하였습니다 ( 3 )\r\r3개의 자료가 전송되었습니다\r"
                                                     "성공여부는 [전송결과조회]에서 확인이 가능합니다"));
}

TEST_F(MesoraTest, PhotoCopiedUploadedAndSent) {
  // The name of the copied photo is made from the clock, so it has to be fixed for the checks
  // below.
  xFixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 30, 30)));
  const QString folder = QString::fromStdString(odtest::home()) + QStringLiteral("/사진");
  QDir().mkpath(folder);
  const QString photo = folder + QStringLiteral("/가게.jpg");
  // The length is given because the data holds a zero byte, at which a plain C string would end: 4
  // + 11 + 2 = 17 bytes.
  const QByteArray bytes("\xff\xd8\xff\xe0 fake jpeg \x00\x01", 17);
  ftest::writeFile(photo, bytes);
  // The second field is the photo's path on the server. The send passes it back as sFile, with the
  // slash escaped as %2f.
  server.answer(kUpload, HttpReply::ok("1|m/abc.jpg"));
  server.answer(kSend, HttpReply::ok("1|OK|1"));
  TFormKVSmsMesora w;
  ready(w, "hello");
  w.AttachPhoto(photo);
  EXPECT_EQ(w.StaticTextPic->text(), QStringLiteral("사진첨부(1)"));
  // Attaching a photo switches the window from SMS to MMS by itself.
  EXPECT_TRUE(w.RadioButtonMMS->isChecked());
  w.SendClicked();
  const QString copy = xProgramFolder() + "/DOC/26030112303030.jpg";
  EXPECT_EQ(ftest::readFile(copy), bytes);
  const auto uploads = to(kUpload);
  ASSERT_EQ(uploads.size(), 1u);
  // The upload carries the name of the copy, not the Korean name of the original.
  EXPECT_NE(uploads[0].body.find("name=\"FILE\"; filename=\"26030112303030.jpg\""), std::string::npos);
  // The photo's bytes must follow the part's blank line unchanged, the zero byte included.
  EXPECT_NE(uploads[0].body.find("Content-Type: application/unknown\r\n\r\n" + bytes.toStdString()), std::string::npos);
  const auto sends = to(kSend);
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].formValue("sFile"), "m%2fabc.jpg");
  EXPECT_EQ(sends[0].formValue("sKind"), "MMS");
  EXPECT_EQ(messages.messages.last(), QStringLiteral("MMS 전송을 완료하였습니다"));

  // A refused upload: -22 for one, the upload message for a group.
  server.answer(kUpload, HttpReply::ok("2|x"));
  server.clearRequests();
  // The photo is still attached after the successful send, so this click uploads it again and
  // meets the refusal.
  w.SendClicked();
  EXPECT_TRUE(to(kSend).empty());
  EXPECT_EQ(messages.messages.last(), QStringLiteral("******** 기타전송실패(-22) 사진첨부오류 ****************"));
  // Turns the same window to group sending, where a refused upload has a message of its own.
  fillList(w, 3);
  w.SendClicked();
  EXPECT_TRUE(to(kGroup).empty());
  EXPECT_EQ(messages.messages.last(),
            QStringLiteral("첨부된 사진파일을 서버로 전송하는 과정에서 오류가 발생하였습니다. "
                           "고객지원실로 문의주세요"));
}

TEST_F(MesoraTest, ChecksBeforeSending) {
  TFormKVSmsMesora w;
  w.show();
  // 90 is the last length that fits an SMS. One more turns the counter red and moves the choice to
  // MMS.
  w.MemoMessage->setText(QString(90, 'a'));
  EXPECT_EQ(w.LabelMessage->text(), "90");
  EXPECT_EQ(w.LabelMessage->palette().color(QPalette::WindowText), QColor(Qt::black));
  EXPECT_TRUE(w.RadioButtonSMS->isChecked());
  w.MemoMessage->setText(QString(91, 'a'));
  EXPECT_EQ(w.LabelMessage->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_TRUE(w.RadioButtonMMS->isChecked());
  w.RadioButtonSMS->setChecked(true);
  ready(w, QString(91, 'a'));
  // Set again after ready(), because a text over 90 moves the choice to MMS. The length check is
  // reached just when SMS is chosen.
  w.RadioButtonSMS->setChecked(true);
  w.SendClicked();
  EXPECT_EQ(messages.messages.last(), QStringLiteral("SMS 문자전송 글자수(90)를 초과하였습니다"));

  ready(w, "hi");
  // Three digits, one below the minimum of 4. ready() has made the other fields good, so this one
  // causes the message.
  w.xEditFrom->setText("123");
  w.SendClicked();
  EXPECT_EQ(messages.messages.last(), QStringLiteral("오류 : 보내는 사람 전화번호를 4자리 이상 입력하세요"));
  ready(w, "hi", "010-123");
  w.SendClicked();
  EXPECT_EQ(messages.messages.last(), QStringLiteral("오류 : 받을사람 전화번호가 올바르지 않습니다"));
  EXPECT_TRUE(to(kSend).empty());

  // MMS with a blank title takes the first two lines.
  server.answer(kSend, HttpReply::ok("1|OK|1"));
  ready(w, QStringLiteral(" 첫째 \n 둘째\n셋째"));
  w.xEditHead->clear();
  w.RadioButtonMMS->setChecked(true);
  w.SendClicked();
  // The first two lines are trimmed and joined with nothing between them; the third is left out.
  EXPECT_EQ(w.xEditHead->text(), QStringLiteral("첫째둘째"));
  ASSERT_EQ(to(kSend).size(), 1u);
}

TEST_F(MesoraTest, LaterReservationWhileImmediateAsks) {
  xFixedClock clock(QDateTime(QDate(2026, 2, 28), QTime(9, 0)));
  server.answer(kSend, HttpReply::ok("1|OK|1"));
  TFormKVSmsMesora w;
  ready(w, "hello");
  w.xEditDate->setText("2026.03.01");
  w.xEditTime->setText("12:30");
  // Holds one answer, a no for the first question. The second question finds none left and gets
  // the usual yes.
  messages.answers = {false};
  w.SendClicked();
  EXPECT_EQ(messages.questions.last(), QStringLiteral("바로 전송하지않고 2026.03.01 12:30 예약전송하시겠습니까 ?"));
  EXPECT_TRUE(to(kSend).empty());
  w.SendClicked();  // yes
  // The yes also moves the window to reserved sending, so the request carries the date.
  EXPECT_TRUE(w.RadioButtonS1->isChecked());
  ASSERT_EQ(to(kSend).size(), 1u);
  EXPECT_EQ(to(kSend)[0].formValue("dSendDate"), "20260301123000");
}

TEST_F(MesoraTest, ExclusionToggleTwiceRestores) {
  TFormKVSmsMesora w;
  w.show();
  fillList(w, 3);
  w.recipientList().Item(2).Mark = '*';
  w.recipientList().DupCount = 1;
  // Takes a row counted from 0, so 1 means Item(2).
  w.ToggleExclusion(1);
  EXPECT_EQ(w.recipientList().Item(2).Mark, QChar('x'));
  w.ToggleExclusion(1);
  EXPECT_EQ(w.recipientList().Item(2).Mark, QChar(' '));  // an excluded duplicate comes back as " "
  EXPECT_EQ(w.recipientList().ExcludedCount, 0);
  // An unmarked recipient goes from ' ' to 'x' and back, and the excluded count returns to 0 with
  // it.
  w.ToggleExclusion(0);
  w.ToggleExclusion(0);
  EXPECT_EQ(w.recipientList().Item(1).Mark, QChar(' '));
  EXPECT_EQ(w.recipientList().ExcludedCount, 0);
  // The shown line starts with the mark, so it has to be rewritten along with the list.
  EXPECT_TRUE(w.ListBoxNames->item(0)->text().startsWith(' '));
}

TEST_F(MesoraTest, AutomaticSendIsSilentAndEndsTheFlag) {
  // Set before the window exists, so that no login succeeds until the answer is changed.
  server.answer(kLogin, HttpReply::withStatus(500));
  TFormKVSmsMesora w;
  TxSMS r;
  // With "P" the phone and message are the values themselves; EndToEndThroughTheRegistration uses
  // "A", where Name and Phone name table fields.
  r.Mode = "P";
  r.Phone = "010-1234-5678";
  r.Message = "away";
  r.Sender = "02-123-4567";
  r.AutoSend = true;
  SmsDispatcher::FillForm(w, "5", r, nullptr);
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
  // The flag must end even though the send failed, or the user's next send would hide its messages
  // too.
  EXPECT_FALSE(w.autoFlag());
  // The user's next send from the still open window shows its failure.
  w.SendClicked();
  ASSERT_EQ(messages.messages.size(), 1);
  // The HTTP error leaves no answer to show, hence the empty < >.
  EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("***** 로그인(0) 반환값 오류 <>")));
  // With ANSW "Y" the automatic send still asks.
  server.answer(kLogin, HttpReply::ok("1|C77"));
  server.answer(kSend, HttpReply::ok("1|OK|1"));
  // Changed while the window is open, and still followed by the next send.
  setIni("ANSW", "Y");
  messages.texts.clear();
  w.AutoSend();
  // The questions were not cleared before, so the single entry also shows that the earlier sends
  // asked nothing.
  EXPECT_EQ(messages.questions, QStringList({QStringLiteral("확실히 전송하겠습니까 ?")}));
  EXPECT_EQ(to(kSend).size(), 1u);
}

TEST_F(MesoraTest, MessageKeptAcrossARestart) {
  {
    TFormKVSmsMesora w;
    w.show();
    w.CheckBoxSave->setChecked(true);
    w.xEditHead->setText(QStringLiteral("제목"));
    w.MemoMessage->setText(QStringLiteral("오늘 휴무\n내일=영업"));
    // Closing the window writes the message, title and check box.
    w.close();
    EXPECT_FALSE(w.isVisible());
  }
  EXPECT_EQ(ftest::readFile(TFormKVSmsMesora::KeptMessagePath()),
            xToCP949(QStringLiteral("오늘 휴무\r\n내일=영업\r\n")));
  const QByteArray ini = ftest::readFile(xLogFile("KVSMSMSG.INI"));
  // An INI value has to stay on one line, so the line break becomes a space here, while the "="
  // inside the text is kept.
  EXPECT_TRUE(ini.contains(xToCP949(QStringLiteral("SENDMESS=오늘 휴무 내일=영업\r\n")))) << ini.toStdString();
  EXPECT_FALSE(ini.contains(xToCP949(QStringLiteral("\r\n내일"))));
  TFormKVSmsMesora again;
  again.show();
  EXPECT_TRUE(again.CheckBoxSave->isChecked());
  // The line break is back, so the text comes from the kept message file and not from the one-line
  // INI copy.
  EXPECT_EQ(again.MemoMessage->text(), QStringLiteral("오늘 휴무\n내일=영업"));
  EXPECT_EQ(again.xEditHead->text(), QStringLiteral("제목"));
}

TEST_F(MesoraTest, EndToEndThroughTheRegistration) {
  // Must come first: the action and the gateway looked up below exist once this has run.
  RegisterContactScreens();
  EXPECT_TRUE(xSMSSenderRegistered());
  EXPECT_TRUE(xActionRegistered("TxSMS.SendFree"));
  ASSERT_TRUE(xRunAction("TxSMS.SendFree", nullptr));
  // Returns the window that the action has just opened. r.Send() below fills the same one, so w
  // shows the result.
  auto* w = dynamic_cast<TFormKVSmsMesora*>(xSmsGateway("5", nullptr));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->xEditTo->text().isEmpty());
  EXPECT_EQ(w->ListBoxNames->count(), 0);

  xDataSet ds;
  ASSERT_TRUE(xCreateTable(ds, xServerPath() + "/DQM.DBF", "DQM"));
  ds.setDatabaseName(xServerPath());
  ds.setTableName("DQM.DBF");
  ds.open();
  ftest::appendRow(ds, {{"KVM01", QStringLiteral("홍길동")}, {"KVM27", "010-1111-2222"}});
  ftest::appendRow(ds, {{"KVM01", QStringLiteral("김철수")}, {"KVM27", "010-3333-4444"}});
  ftest::appendRow(ds, {{"KVM01", QStringLiteral("이영희")}, {"KVM27", "010-5555-6666"}});
  TxSMS r;
  // Takes the recipients from the table, one for each row, with Name and Phone giving the field
  // names. Three rows become three lines and the group text with (3).
  r.Mode = "A";
  r.Table = &ds;
  r.Name = "KVM01";
  r.Phone = "KVM27";
  r.Message = QStringLiteral("이번 주말 전 메뉴 10% 할인합니다.\n많은 이용 바랍니다.");
  EXPECT_TRUE(r.Send());
  EXPECT_EQ(w->ListBoxNames->count(), 3);
  EXPECT_EQ(w->xEditTo->text(), QStringLiteral("단체발송(3)"));
  w->xEditFrom->setText("02-123-4567");
  // Lets pending paint and layout events run before the picture is taken.
  QTest::qWait(50);
  EXPECT_TRUE(w->grab().save(QString::fromStdString(odtest::artefactDir()) + "/mesora_window.png"));
  w->close();
  // The registrations are shared by the whole process, so they are removed before another test
  // runs.
  xClearScreenRegistry();
  xClearSmsGateways();
}

// "도 움 말" opens the SMS help page of the support site; while no site is
// set it is off and its tip says where to set one.
TEST_F(MesoraTest, HelpIsOffWithoutASupportSite) {
  // The site is read when a window is made, which is why each setting gets a window of its own.
  xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "SiteAddress", "");
  {
    TFormKVSmsMesora w;
    EXPECT_FALSE(w.SpeedButtonHelp->isEnabled());
    EXPECT_TRUE(w.SpeedButtonHelp->toolTip().contains("SiteAddress")) << w.SpeedButtonHelp->toolTip().toStdString();
  }
  xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "SiteAddress", "help.example.com");
  QStringList opened;
  // Catches the address instead of starting a browser. It refers to the local list, so it must be
  // removed before the test ends.
  xSetUrlOpener([&](const QUrl& u) {
    opened << u.toString();
    return true;
  });
  TFormKVSmsMesora w;
  ASSERT_TRUE(w.SpeedButtonHelp->isEnabled());
  w.SpeedButtonHelp->click();
  xSetUrlOpener({});
  // Blank again, so later tests don't find a site in the shared INI file.
  xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "SiteAddress", "");
  EXPECT_EQ(opened, QStringList{"http://help.example.com/rozaVedu/upgrade/co/u_cow194.htm"});
}
