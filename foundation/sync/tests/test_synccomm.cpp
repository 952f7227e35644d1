// The app-server client against a fake app server on 127.0.0.1.
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "sync/tests/SyncTestSupport.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"

using synctest::AppServerTest;
using testsupport::HttpReply;

namespace {

// The customer of the request-bytes fixture.
TSyncData fixture() {
  // SYNC04, SYNC06 and SYNC08 stay empty on purpose, so the request test can check that empty
  // members send no field. HEAD and DATA are counted from 0 here but from 1 outside: index 1 goes
  // out as subject02 and remark02, index 6 as subject07 and remark07.
  TSyncData d;
  d.SYNC01 = QStringLiteral("K0000000000042");
  d.SYNC02 = QStringLiteral("        42");
  d.SYNC03 = QStringLiteral("홍 길동");
  d.SYNC05 = QStringLiteral("0212345678");
  d.SYNC07 = QStringLiteral("서울 중구 1-2");
  d.SYNC09 = QStringLiteral("2024.03.05");
  d.SYNC10 = QStringLiteral("14:30");
  d.SYNC11 = QStringLiteral("R");
  d.SYNC12 = QStringLiteral("N");
  d.SYNC13 = QStringLiteral("DQM-42");
  d.SYNC14 = QStringLiteral("Y");
  // Mode R makes Send() log in and post at once; tests that want the queue alone replace it with
  // B.
  d.SendMode = QStringLiteral("R");
  d.HEAD[1] = QStringLiteral("누적금액");
  d.DATA[1] = QStringLiteral("    12,300");
  d.HEAD[6] = QStringLiteral("2024.03.05");
  d.DATA[6] = QStringLiteral("후라이드치킨 18,000 (2)    ");
  return d;
}

// Expected values built with this helper come from the encoder under test, so they prove where a
// value lands in the body, not how it is encoded. The encoding itself is pinned by the literal
// bytes in the SyncEncoding tests.
std::string synccommEnc(const QString& s) { return xFormEncodeCP949(s).toStdString(); }

// An answer as the server sends it: CP949 bytes.
std::string cp949(const char* utf8) { return xToCP949(QString::fromUtf8(utf8)).toStdString(); }

// The queue row of a key: its SYNC12, "" when there is none, "<none>" when
// the key has no row.
QString queueFlag(const QString& key, int* rows = nullptr) {
  xDataSet ds;
  OpenKVSYNC(xServerPath(), ds, false);
  // The placeholder tells a missing row from a row whose SYNC12 is empty. With duplicates the flag
  // of the last matching row wins, so a caller that cares about duplicates must pass rows and
  // check the count.
  QString flag = QStringLiteral("<none>");
  int n = 0;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip())
    if (ds.fieldText(QStringLiteral("SYNC01")) == key) {
      flag = ds.fieldText(QStringLiteral("SYNC12"));
      ++n;
    }
  if (rows) *rows = n;
  return flag;
}

// One KVSYME row with the columns the memo tests compare: SYME01, SYME02, SYME09, SYME10, SYME12
// and the memo text of SYME16, in that order. memoRows() fills it by position, so the order of the
// members matters.
struct MemoRow {
  QString key, number, date, time, done, memo;
};

std::vector<MemoRow> memoRows() {
  xDataSet ds;
  OpenKVSYME(xServerPath(), ds, false);
  std::vector<MemoRow> rows;
  xbase::Table& t = ds.table();
  // Rows come back in table order, which lets tests compare by index. The memo is read as raw
  // CP949 bytes through the table and converted here, unlike the other columns, which fieldText()
  // returns as text.
  for (t.goTop(); !t.eof(); t.skip())
    rows.push_back({ds.fieldText(QStringLiteral("SYME01")), ds.fieldText(QStringLiteral("SYME02")),
                    ds.fieldText(QStringLiteral("SYME09")), ds.fieldText(QStringLiteral("SYME10")),
                    ds.fieldText(QStringLiteral("SYME12")), xFromCP949(QByteArray::fromStdString(t.memo("SYME16")))});
  return rows;
}

}  // namespace

// The text is first turned into CP949 bytes and then escaped byte by byte. Letters, digits and
// !$'()*-.@_ pass unchanged, a blank becomes +, and the other bytes tested become % with two
// lower-case hex digits. A two-byte character can therefore come out half escaped: bytes 8c 63
// give %8c followed by a plain c.
TEST(SyncEncoding, FormValuesAreCp949WithLowerCaseHexAndPlusForBlank) {
  const struct {
    QString in;
    std::string out;
  } cases[] = {
      {QStringLiteral("홍 길동"), "%c8%ab+%b1%e6%b5%bf"},
      {QStringLiteral("aZ09!$'()*-.@_"), "aZ09!$'()*-.@_"},
      {QStringLiteral("a&b=c"), "a%26b%3dc"},
      {QStringLiteral("12,300 ~+/"), "12%2c300+%7e%2b%2f"},
      {QStringLiteral("\r\n"), "%0d%0a"},
      {QStringLiteral("똠"), "%8cc"},  // the trail byte 0x63 is a letter
  };
  for (const auto& c : cases) EXPECT_EQ(synccommEnc(c.in), c.out) << c.in.toStdString();
  bool ok = true;
  // A character that CP949 lacks makes the whole result empty and clears ok, so a caller that
  // ignores ok cannot tell this from an empty input.
  EXPECT_TRUE(xFormEncodeCP949(QStringLiteral("☃"), &ok).isEmpty());
  EXPECT_FALSE(ok);
}

TEST(SyncEncoding, MarkLeadingBlanksTurnsOnlyLeadingBlanks) {
  // The customer number is padded with blanks on the left; its eight blanks become eight
  // underscores. Blanks inside or at the end of a text stay as they are.
  EXPECT_EQ(TSyncComm::MarkLeadingBlanks(QStringLiteral("        42")), QStringLiteral("________42"));
  EXPECT_EQ(TSyncComm::MarkLeadingBlanks(QStringLiteral("  a b  ")), QStringLiteral("__a b  "));
  // QString compares null and empty as equal, so this pins an empty result, not a null one.
  EXPECT_EQ(TSyncComm::MarkLeadingBlanks(QString()), QString());
  EXPECT_EQ(TSyncComm::MarkLeadingBlanks(QStringLiteral("x")), QStringLiteral("x"));
}

TEST(SyncEncoding, FormBodyKeepsOrderAndLeavesEmptyPairsOut) {
  // The pairs go out in the order given, b before a, without sorting. The pair x has an empty
  // value and vanishes completely, leaving neither "x=" nor a doubled &.
  EXPECT_EQ(TSyncComm::FormBody({{QStringLiteral("b"), QStringLiteral("2")},
                                 {QStringLiteral("x"), QString()},
                                 {QStringLiteral("a"), QStringLiteral("1 1")}}),
            QByteArray("b=2&a=1+1"));
}

// Success depends on result being 200: an answer without msg still counts, while an HTML page
// gives false and two empty strings. Blanks are dropped inside the values too, so a message of
// three words comes out as one, and the expected texts here and in the login tests are written
// without them.
TEST(SyncReply, ParseReplyTable) {
  const struct {
    QString answer;
    bool ok;
    QString msg, biz;
  } cases[] = {
      {QStringLiteral("{ \"msg\" : \"OK\" , \"result\" : \"200\" , \"bizRegNo\" : \"1234567890\" }"), true,
       QStringLiteral("OK"), QStringLiteral("1234567890")},
      {QStringLiteral("{\"msg\":\"로그인 실패 입니다\",\"result\":\"500\",\"bizRegNo\":\"\"}"), false,
       QStringLiteral("로그인실패입니다"), QString()},
      {QStringLiteral("{\"result\":\"200\"}"), true, QString(), QString()},
      {QStringLiteral("<html><body>502 Bad Gateway</body></html>"), false, QString(), QString()},
      {QStringLiteral("{\n  \"msg\": \"OK\",\n  \"result\": \"200\",\n  \"bizRegNo\": \"99\"\n}\n"), true,
       QStringLiteral("OK"), QStringLiteral("99")},
  };
  for (const auto& c : cases) {
    // Fresh strings for each case keep the message or number of one answer from passing for that
    // of the next.
    QString msg, biz;
    EXPECT_EQ(TSyncComm::ParseReply(c.answer, msg, biz), c.ok) << c.answer.toStdString();
    EXPECT_EQ(msg, c.msg) << c.answer.toStdString();
    EXPECT_EQ(biz, c.biz) << c.answer.toStdString();
  }
}

TEST(SyncSettings, DefaultsAndOwnerOnlyFile) {
  // These reads expect the defaults, so they have to come before the write below. SERVER is the
  // one key here whose default is empty, which the client treats as having no server to reach.
  EXPECT_EQ(xReadVelota(QStringLiteral("BZ")), QStringLiteral("000-00-00000"));
  EXPECT_EQ(xReadVelota(QStringLiteral("ID")), QStringLiteral("HAYO"));
  EXPECT_EQ(xReadVelota(QStringLiteral("PW")), QStringLiteral("8069"));
  EXPECT_EQ(xReadVelota(QStringLiteral("ST")), QStringLiteral("N"));
  EXPECT_EQ(xReadVelota(QStringLiteral("A1")), QStringLiteral("Y"));
  EXPECT_EQ(xReadVelota(QStringLiteral("SERVER")), QString());
  ASSERT_TRUE(xWriteVelota(QStringLiteral("PW"), QStringLiteral("secret")));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(xVelotaIniPath()).constData(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions; 0600 means read and
  // write for the owner and nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TSyncComm c;
  // The password just written must arrive in the client through LoadSettings(), which ties the key
  // PW to the member Password.
  c.LoadSettings();
  EXPECT_EQ(c.Password, QStringLiteral("secret"));
  // A file someone made readable to all is closed again when read.
  ::chmod(QFile::encodeName(xVelotaIniPath()).constData(), 0644);
  xReadVelota(QStringLiteral("BZ"));
  ASSERT_EQ(::stat(QFile::encodeName(xVelotaIniPath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AppServerTest, CustomerUpdateRequestBytes) {
  ftest::writeFile(xServerPath() + "/MEMO/DQM-42.TXT", xToCP949(QStringLiteral("첫줄\r\n둘째 줄\r\n")));
  TSyncComm c;
  c.Data = fixture();
  EXPECT_TRUE(c.Send());
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
  const auto reqs = server->requests();
  // A fatal check, because the lines below index both requests. The login has to come first,
  // followed by the update.
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].path, "/CSlogin");
  // The password contains & and =. Unescaped, they would split the body into other fields.
  EXPECT_EQ(reqs[0].body, "uid=SHOP1&pwd=a%26b%3dc");
  const auto& r = reqs[1];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/customerUpdate");
  EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.header("User-Agent"),
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; .NET CLR 2.0.50727; .NET CLR 1.1.4322)");
  // The search starts at the blank line that ends the headers, so it also proves that nothing
  // precedes bizRegNo in the body.
  EXPECT_NE(r.raw.find("\r\n\r\nbizRegNo=1234567890&seqNo=K0000000000042&customerID=________42&"), std::string::npos);
  EXPECT_EQ(r.formValue("customerID"), "________42");
  EXPECT_EQ(r.formValue("customerName"), "%c8%ab+%b1%e6%b5%bf");
  // SYNC04, SYNC06 and HEAD[0] are empty in the fixture, so their fields are missing altogether
  // instead of being sent with an empty value.
  EXPECT_FALSE(r.hasFormField("customerInfo"));
  EXPECT_FALSE(r.hasFormField("mobile"));
  EXPECT_FALSE(r.hasFormField("subject01"));
  // Only leading blanks are marked: the four before 12,300 become four underscores, and the comma
  // becomes %2c. In remark07 below, the four trailing blanks are ordinary blanks and go out as
  // four plus signs.
  EXPECT_EQ(r.formValue("remark02"), "____12%2c300");
  EXPECT_EQ(r.formValue("remark07"), synccommEnc(QStringLiteral("후라이드치킨 18,000 (2)")) + "++++");
  // SYNC09 and SYNC10 travel as one field, joined by a blank that becomes +; the colon of the time
  // is escaped as %3a.
  EXPECT_EQ(r.formValue("eDPDateTime"), "2024.03.05+14%3a30");
  // The line break between the two memo lines is kept, the one at the end of the file is cut.
  EXPECT_EQ(r.formValue("memo"), synccommEnc(QStringLiteral("첫줄\r\n둘째 줄")));
  // Field order of the body.
  std::vector<std::string> names;
  for (const auto& p : r.formPairs()) names.push_back(p.first);
  // The order is fixed and differs from the SYNC numbering: the address of SYNC07 precedes the
  // phone of SYNC05. The subjects stand together before the remarks, and a new field has to be
  // entered here at its place.
  const std::vector<std::string> expected = {"bizRegNo",  "seqNo",     "customerID", "customerName",
                                             "address",   "telNo",     "memo",       "eDPDateTime",
                                             "subject02", "subject07", "remark02",   "remark07"};
  EXPECT_EQ(names, expected);
  // The row was queued by the same Send(); the accepted update turned its flag from N to Y.
  EXPECT_EQ(queueFlag(QStringLiteral("K0000000000042")), QStringLiteral("Y"));
}

TEST_F(AppServerTest, LoginTable) {
  // The cases fall into three groups: the server refuses and its own msg is shown without blanks;
  // the server accepts, but its business number differs from the one in the settings; or no usable
  // answer arrives, which gives one common message. A status of 500 counts as no answer even when
  // the body is a valid login reply.
  const struct {
    const char* name;
    HttpReply reply;
    bool ok;
    QString message;
  } cases[] = {
      {"blanks around colons and commas", HttpReply::ok(synctest::loginOk()), true, QString()},
      {"result 500", HttpReply::ok(cp949("{\"msg\" : \"비밀번호가 틀립니다\", \"result\" : \"500\"}")), false,
       QStringLiteral("비밀번호가틀립니다")},
      {"other business number", HttpReply::ok(synctest::loginOk("1111111111")), false,
       QStringLiteral("홈페이지의 사업자번호와 환경설정의 사업자번호가 다릅니다")},
      {"utf-8 refusal",
       HttpReply::ok("{\"msg\" : \"비밀번호가 틀립니다\", \"result\" : \"500\"}", "application/json; charset=UTF-8"),
       false, QStringLiteral("비밀번호가틀립니다")},
      {"quoted euc-kr",
       HttpReply::ok(cp949("{\"msg\":\"계정 없음\",\"result\":\"500\"}"), "text/html; charset=\"EUC-KR\""), false,
       QStringLiteral("계정없음")},
      {"unknown charset read as cp949",
       HttpReply::ok(cp949("{\"msg\":\"계정 없음\",\"result\":\"500\"}"), "text/html; charset=x-nothing"), false,
       QStringLiteral("계정없음")},
      {"html error page", HttpReply::ok("<html><body>Error</body></html>"), false,
       QStringLiteral("사이트접속이 안됩니다")},
      {"http error status", HttpReply::withStatus(500, synctest::loginOk()), false,
       QStringLiteral("사이트접속이 안됩니다")},
      {"connection closed", HttpReply::close(), false, QStringLiteral("사이트접속이 안됩니다")},
  };
  for (const auto& c : cases) {
    // Each case has its own server, so SERVER is written again in every round, before the client
    // is created.
    testsupport::HttpTestServer s;
    s.answer("/CSlogin", c.reply);
    ASSERT_TRUE(xWriteVelota(QStringLiteral("SERVER"), QString::fromStdString(s.baseUrl())));
    messages.texts.clear();
    TSyncComm comm;
    EXPECT_EQ(comm.Login(true), c.ok) << c.name;
    if (c.ok) {
      EXPECT_TRUE(messages.texts.isEmpty()) << c.name;
    } else {
      EXPECT_EQ(messages.texts, QStringList{c.message}) << c.name;
      // A refused login leaves the shown text in LastMessage() as well, so a caller can get at it
      // without reading the message box.
      EXPECT_EQ(comm.LastMessage(), c.message) << c.name;
    }
    // Without messages the same answer shows nothing.
    messages.texts.clear();
    s.answer("/CSlogin", c.reply);
    TSyncComm quiet;
    EXPECT_EQ(quiet.Login(false), c.ok) << c.name;
    EXPECT_TRUE(messages.texts.isEmpty()) << c.name;
  }
}

TEST_F(AppServerTest, SilentServerTimesOutAndTheRowStaysUnsent) {
  // Short limits keep the test quick. They have to be set before the first request, because the
  // server below accepts requests and does not answer.
  xSetHttpPostTimeouts({300, 600});
  testsupport::HttpTestServer s;
  s.setDefault(HttpReply::silence());
  ASSERT_TRUE(xWriteVelota(QStringLiteral("SERVER"), QString::fromStdString(s.baseUrl())));
  TSyncComm c;
  c.Data = fixture();
  // Send() returns true although nothing was delivered. The outcome has to be read from the
  // message and the queue flag, not from the return value.
  EXPECT_TRUE(c.Send());
  EXPECT_EQ(messages.texts, QStringList{QStringLiteral("사이트접속이 안됩니다")});
  ASSERT_TRUE(s.waitForRequests(1, 2000));
  // The failed login ends the sending: there is no customerUpdate after it.
  EXPECT_EQ(s.paths(), std::vector<std::string>{"/CSlogin"});
  // The row is in the queue although the server was never reached, and N keeps it marked as
  // unsent.
  EXPECT_EQ(queueFlag(QStringLiteral("K0000000000042")), QStringLiteral("N"));
}

TEST_F(AppServerTest, NoServerAddressFailsAtOnceWithoutNetwork) {
  ASSERT_TRUE(xWriteVelota(QStringLiteral("SERVER"), QString()));
  TSyncComm c;
  EXPECT_FALSE(c.Login(true));
  // Compared before the two calls below, which run with messages turned off; the text is the same
  // as for an unreachable server.
  EXPECT_EQ(messages.texts, QStringList{QStringLiteral("사이트접속이 안됩니다")});
  EXPECT_EQ(c.FetchMemos(false), 0);
  c.Data = fixture();
  EXPECT_FALSE(c.UpdateCustomer(false));
  // The fixture's server is still running, so a count of 0 proves that no call fell back to an
  // earlier address.
  EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(AppServerTest, BatchModeOnlyQueuesAndASecondSendUpdatesTheSameRow) {
  TSyncComm c;
  c.Data = fixture();
  // B replaces the R of the fixture: Send() writes the queue row and stops before the login.
  c.Data.SendMode = QStringLiteral("B");
  EXPECT_TRUE(c.Send());
  c.Data.SYNC03 = QStringLiteral("김철수");
  EXPECT_TRUE(c.Send());
  EXPECT_EQ(server->requestCount(), 0u);
  int rows = 0;
  EXPECT_EQ(queueFlag(QStringLiteral("K0000000000042"), &rows), QStringLiteral("N"));
  // The second Send() found the row by its SYNC01 and overwrote it. An appended row would give 2
  // and leave two states of one customer in the queue.
  EXPECT_EQ(rows, 1);
  xDataSet ds;
  OpenKVSYNC(xServerPath(), ds, false);
  ds.table().goTop();
  EXPECT_EQ(ds.fieldText(QStringLiteral("SYNC03")), QStringLiteral("김철수"));
  // The table keeps the leading blanks of the number; the underscores exist only in the request.
  EXPECT_EQ(ds.fieldText(QStringLiteral("SYNC02")), QStringLiteral("        42"));
  // DATA[6] is column DATA07. Its four trailing blanks do not come back when the column is read,
  // unlike the leading blanks of SYNC02.
  EXPECT_EQ(ds.fieldText(QStringLiteral("DATA07")), QStringLiteral("후라이드치킨 18,000 (2)"));
}

TEST_F(AppServerTest, DeleteActionPostsCustomerDelete) {
  TSyncComm c;
  c.Data = fixture();
  // The action in SYNC11 picks the address: R posts to /customerUpdate, D to /customerDelete.
  c.Data.SYNC11 = QStringLiteral("D");
  EXPECT_TRUE(c.Send());
  const auto reqs = server->requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[1].path, "/customerDelete");
  // A deletion carries just the business number and the key, even though the other members of Data
  // are filled.
  EXPECT_EQ(reqs[1].body, "bizRegNo=1234567890&seqNo=K0000000000042");
  EXPECT_EQ(queueFlag(QStringLiteral("K0000000000042")), QStringLiteral("Y"));
}

TEST_F(AppServerTest, RefusedUpdateShowsTheServerMessageAndLeavesTheRowUnsent) {
  // This replaces the fixture's answer for the one path; the login still succeeds, so the refusal
  // comes from the update itself.
  server->answer("/customerUpdate", HttpReply::ok(cp949("{\"msg\":\"고객 없음\",\"result\":\"404\"}")));
  TSyncComm c;
  c.Data = fixture();
  c.Send();
  EXPECT_EQ(messages.texts, QStringList{QStringLiteral("고객없음")});
  EXPECT_EQ(queueFlag(QStringLiteral("K0000000000042")), QStringLiteral("N"));
}

TEST_F(AppServerTest, MemoNotWantedIsLeftOutWhenTheRowExists) {
  ftest::writeFile(xServerPath() + "/MEMO/DQM-42.TXT", xToCP949(QStringLiteral("메모")));
  TSyncComm c;
  c.Data = fixture();
  // SYNC14 set to N drops the memo only when the queue already has a row for this customer.
  // Without a row the memo is sent in spite of the N.
  c.Data.SYNC14 = QStringLiteral("N");
  // UpdateCustomer() is called directly here, without Send(), so the login has to be made by hand
  // first.
  ASSERT_TRUE(c.Login(false));
  // No queue row yet: the memo goes along.
  ASSERT_TRUE(c.UpdateCustomer(false));
  EXPECT_TRUE(server->requests().back().hasFormField("memo"));
  c.Data.SendMode = QStringLiteral("B");
  // Sending in mode B creates the queue row without a request. That row is the only thing that
  // differs between the two updates.
  c.Send();
  ASSERT_TRUE(c.UpdateCustomer(false));
  EXPECT_FALSE(server->requests().back().hasFormField("memo"));
}

TEST_F(AppServerTest, FetchMemosStoresOnceAndDeletesWhatIsStoredOnTheServer) {
  // Records are separated by a double bar, fields by a single one: key, memo number, time of
  // writing, text. The second record repeats the first with an empty text.
  server->answer("/memo", HttpReply::ok("k1|x|2024-03-05 14:30:00|call back||k1|x|2024-03-05 14:30:00|"));
  TSyncComm c;
  // The look-up returns false for an unknown key; otherwise it fills its output parameters. The
  // number keeps its leading blanks, because it is compared below as stored in SYME02.
  c.OnFindGuest = [](const QString& key, QString& number, QString& name, QString& info, QString& tel, QString& mobile) {
    if (key != QLatin1String("k1")) return false;
    number = QStringLiteral("        42");
    name = QStringLiteral("홍길동");
    info = QStringLiteral("단골");
    tel = QStringLiteral("0212345678");
    mobile = QStringLiteral("01012345678");
    return true;
  };
  ASSERT_TRUE(c.Login(false));
  EXPECT_EQ(c.FetchMemos(true), 1);
  // The stored memo is named to the server; the second record (no text)
  // stays there.
  EXPECT_EQ(server->paths(), (std::vector<std::string>{"/CSlogin", "/memo", "/memoDelete"}));
  // The deletion repeats the time exactly as the server sent it, seconds included, while the
  // stored row has dots in the date and a time cut to minutes. Sending the stored form instead
  // would not name the memo by the server's own value.
  EXPECT_EQ(server->requests()[2].body, "bizRegNo=1234567890&seqNo=k1&memoNo=x&writeDate=2024-03-05+14%3a30%3a00");
  EXPECT_EQ(c.NotReceived().size(), 1);
  auto rows = memoRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, QStringLiteral("k1"));
  EXPECT_EQ(rows[0].number, QStringLiteral("        42"));
  EXPECT_EQ(rows[0].date, QStringLiteral("2024.03.05"));
  EXPECT_EQ(rows[0].time, QStringLiteral("14:30"));
  EXPECT_EQ(rows[0].done, QStringLiteral("N"));
  EXPECT_EQ(rows[0].memo, QStringLiteral("call back"));

  // The same answer again: nothing new, and the server is told again.
  server->clearRequests();
  // The count covers newly stored memos only. The deletion is repeated for a memo that is already
  // stored, so one that an earlier fetch could not remove gets another chance.
  EXPECT_EQ(c.FetchMemos(true), 0);
  EXPECT_EQ(server->paths(), (std::vector<std::string>{"/memo", "/memoDelete"}));
  EXPECT_EQ(memoRows().size(), 1u);
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(AppServerTest, LongMemoWithABarIsStoredWhole) {
  // One piece takes 19 bytes in CP949, two for each Hangul syllable, so 32 rounds give 608 bytes,
  // and 607 after the trim.
  QString memo;
  while (xCP949Length(memo) < 600) memo += QStringLiteral("배달전 전화|주세요 ");
  memo = memo.trimmed();
  server->answer("/memo", HttpReply::ok(xToCP949(QStringLiteral("k9|x|2024-12-31 23:59|") + memo).toStdString()));
  TSyncComm c;
  ASSERT_TRUE(c.Login(false));
  // The single bars inside the text must not split it: after the third bar, the rest of the record
  // up to a double bar is the memo.
  EXPECT_EQ(c.FetchMemos(false), 1);
  auto rows = memoRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].memo, memo);
  EXPECT_EQ(rows[0].number, QString());  // no look-up given
}

TEST_F(AppServerTest, MalformedMemoRecordsAreSkipped) {
  // One fault per record: dots in the date, a month 13, words in place of a date, and a missing
  // time. The last piece has too few fields to be a record.
  server->answer("/memo", HttpReply::ok("k1|x|2024.03.05 14:30|dots||k2|x|2024-13-05 14:30|month||"
                                        "k3|x|yesterday|words||k4|x|2024-03-05|no time||k5|x"));
  TSyncComm c;
  ASSERT_TRUE(c.Login(false));
  EXPECT_EQ(c.FetchMemos(true), 0);
  EXPECT_TRUE(memoRows().empty());
  // Nothing of the answer is in the table: the server keeps its memos, and
  // every one is named.
  EXPECT_EQ(server->paths(), (std::vector<std::string>{"/CSlogin", "/memo"}));
  // "k5|x" cannot begin a record: it is taken as the rest of the memo before
  // it, whose text then holds the separator.
  ASSERT_EQ(c.NotReceived().size(), 4);
  EXPECT_TRUE(c.NotReceived()[3].contains(QStringLiteral("구분 기호"))) << c.NotReceived()[3].toStdString();
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(AppServerTest, TheServerKeepsExactlyTheMemosThatWereNotStored) {
  // The key has 18 characters, two more than fit. Cutting it would store the memo under a key that
  // is not the customer's.
  const QString tooLongKey = QStringLiteral("K23456789012345678");  // SYME01 holds 16
  // K2 has two memos, one with the impossible 30 February and one that is valid. Deleting by key
  // alone would lose the refused one, so the memo number has to take part.
  synctest::MemoStore store(*server, {{"K1", "m1", "2024-03-05 14:30", QStringLiteral("문앞에 두세요")},
                                      {"K2", "m2", "2024-02-30 09:00", QStringLiteral("날짜가 없는 날")},
                                      {"K9", "m3", "2024-03-05 15:00", QStringLiteral("모르는 고객")},
                                      {tooLongKey.toStdString(), "m4", "2024-03-05 15:10", QStringLiteral("긴 키")},
                                      {"K2", "m5", "2024-03-06 10:00", QStringLiteral("다시 전화")}});
  TSyncComm c;
  c.OnFindGuest = [](const QString& key, QString& number, QString&, QString&, QString&, QString&) {
    number = key == QLatin1String("K9") ? QString() : QStringLiteral("         1");
    return key != QLatin1String("K9");
  };
  ASSERT_TRUE(c.Login(false));
  // Messages are on, yet the three refusals show none; they are reported through NotReceived() and
  // the log.
  EXPECT_EQ(c.FetchMemos(true), 2);
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
  // The stored memos are gone from the server, the three others stay.
  EXPECT_EQ(store.keys(), (std::vector<std::string>{"K2", "K9", tooLongKey.toStdString()}));
  const auto rows = memoRows();
  ASSERT_EQ(rows.size(), 2u);
  // The stored memos keep the order of the answer, and the refused records between them leave no
  // gap in the table.
  EXPECT_EQ(rows[0].memo, QStringLiteral("문앞에 두세요"));
  EXPECT_EQ(rows[1].memo, QStringLiteral("다시 전화"));
  ASSERT_EQ(c.NotReceived().size(), 3);
  EXPECT_TRUE(c.NotReceived()[0].contains(QStringLiteral("작성일시가 올바르지 않습니다")));
  EXPECT_TRUE(c.NotReceived()[1].contains(QStringLiteral("고객을 찾을 수 없습니다")));
  EXPECT_TRUE(c.NotReceived()[2].contains(QStringLiteral("16자를 넘습니다")));
  EXPECT_TRUE(TSyncComm::NotReceivedText(3).startsWith(QStringLiteral("3건은 받지 못하였습니다")));
  // Each is in the sync log, with its key and why.
  QFile log(xLogFile(QStringLiteral("KVSYNC.LOG")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = xFromCP949(log.readAll());
  EXPECT_EQ(logged.count(QStringLiteral("메모를 받지 못하였습니다")), 3) << logged.toStdString();
  EXPECT_TRUE(logged.contains(QStringLiteral("고객고유번호 K9, 메모번호 m3")));

  // The next fetch gets the same three again and stores nothing twice.
  EXPECT_EQ(c.FetchMemos(true), 0);
  EXPECT_EQ(store.keys().size(), 3u);
  EXPECT_EQ(memoRows().size(), 2u);
  EXPECT_EQ(c.NotReceived().size(), 3);
}

TEST_F(AppServerTest, FailedMemoDeleteReportsZeroAndKeepsTheStoredMemo) {
  server->answer("/memo", HttpReply::ok("k1|x|2024-03-05 14:30|call back"));
  server->answer("/memoDelete", HttpReply::withStatus(503));
  TSyncComm c;
  ASSERT_TRUE(c.Login(false));
  // The result is 0 although one memo was stored, so a caller must not take 0 to mean that nothing
  // changed. The number stored is in the message.
  EXPECT_EQ(c.FetchMemos(true), 0);
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_TRUE(messages.texts[0].startsWith(
      QStringLiteral("앱서버에서 받은 메모를 지우지 못하였습니다: 사이트접속이 안됩니다")));
  EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("이번에 1건을 저장하였습니다")));
  EXPECT_EQ(c.LastMessage(), messages.texts[0]);
  // The failed deletion does not undo the storing. The memo now exists on both sides until a later
  // fetch recognises it and sends the deletion again.
  EXPECT_EQ(memoRows().size(), 1u);
}

TEST_F(AppServerTest, UpdateMemoPostsTheFileNamedByItsFullPath) {
  const QString path = xServerPath() + "/MEMO/DQM-7.TXT";
  ftest::writeFile(path, xToCP949(QStringLiteral("2024.03.05앱 call back\r\n옛 메모\r\n")));
  TSyncComm c;
  ASSERT_TRUE(c.Login(false));
  c.Data.SYNC01 = QStringLiteral("k7");
  // UpdateMemo() takes SYNC13 as a full path, while the customer update takes it as a bare name
  // below MEMO.
  c.Data.SYNC13 = path;
  EXPECT_TRUE(c.UpdateMemo(true));
  const auto r = server->requests().back();
  EXPECT_EQ(r.path, "/memoUpdaterUpdate");
  EXPECT_EQ(r.body,
            "bizRegNo=1234567890&seqNo=k7&memo=" + synccommEnc(QStringLiteral("2024.03.05앱 call back\r\n옛 메모")));
  // A missing file: false at once, nothing posted.
  const size_t before = server->requestCount();
  c.Data.SYNC13 = xServerPath() + "/MEMO/NONE.TXT";
  EXPECT_FALSE(c.UpdateMemo(true));
  // A name of blanks counts as no file. Both refusals are silent even with messages on, so the
  // return value is the only sign.
  c.Data.SYNC13 = QStringLiteral("  ");
  EXPECT_FALSE(c.UpdateMemo(true));
  EXPECT_EQ(server->requestCount(), before);
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(AppServerTest, SendRefusesTextCp949CannotHoldAndWritesNothing) {
  TSyncComm c;
  c.Data = fixture();
  c.Data.SYNC03 = QStringLiteral("홍☃길동");
  // The text is checked before anything is stored or posted, hence no row at all instead of one
  // marked N. Send() still returns true; the message names the character in question.
  EXPECT_TRUE(c.Send());
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("저장할 수 없는 문자가 있습니다")))
      << messages.texts[0].toStdString();
  EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("☃")));
  EXPECT_EQ(queueFlag(QStringLiteral("K0000000000042")), QStringLiteral("<none>"));
  EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(AppServerTest, SendWithoutQueueTableShowsTheErrorAndPostsNothing) {
  // With the queue table gone, the row cannot be written, and Send() stops there: an update is not
  // posted unless it is queued first.
  ASSERT_TRUE(QFile::remove(xServerPath() + "/KVSYNC.DBF"));
  TSyncComm c;
  c.Data = fixture();
  EXPECT_TRUE(c.Send());
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("KVSYNC.DBF"))) << messages.texts[0].toStdString();
  EXPECT_EQ(server->requestCount(), 0u);
}

TEST(SyncHttpPost, TimeOutsStatusesAndSchemes) {
  // The limits outlive the test, so they are saved here and put back at the end. Keep to EXPECT in
  // between: a failed ASSERT would return early and leave the short limits to later tests.
  const xHttpTimeouts saved = xHttpPostTimeouts();
  xSetHttpPostTimeouts({500, 700});
  testsupport::HttpTestServer s;
  HttpReply slow = HttpReply::ok("late");
  // The delay of 1500 ms exceeds both limits and must fail; the 100 ms of the quick answer is
  // below both and must pass.
  slow.delayMs = 1500;
  HttpReply quick = HttpReply::ok("soon");
  quick.delayMs = 100;
  s.answer("/slow", slow);
  s.answer("/quick", quick);
  s.answer("/gone", HttpReply::withStatus(404, "no"));
  const QString base = QString::fromStdString(s.baseUrl());
  const xHttpResult a = xHttpPost(base + "/quick", "a=1", "application/x-www-form-urlencoded", "UA");
  EXPECT_TRUE(a.ok) << a.error.toStdString();
  EXPECT_EQ(a.body, QByteArray("soon"));
  const xHttpResult b = xHttpPost(base + "/slow", "a=1", "application/x-www-form-urlencoded", "UA");
  EXPECT_FALSE(b.ok);
  const xHttpResult c = xHttpPost(base + "/gone", "a=1", "application/x-www-form-urlencoded", "UA");
  EXPECT_FALSE(c.ok);
  // An error status gives ok as false but still hands over the status, so a caller can tell a
  // refusal from a dead connection.
  EXPECT_EQ(c.status, 404);
  // No other scheme is spoken, and https is not plain http.
  EXPECT_FALSE(xHttpPost("file:///etc/passwd", "", "text/plain", "UA").ok);
  // The host and port are the same as in the successful request above, so the failure is due to
  // the scheme alone.
  EXPECT_FALSE(xHttpPost(QString(base).replace("http:", "https:") + "/quick", "", "text/plain", "UA").ok);
  xSetHttpPostTimeouts(saved);
}
