// The authorisation window's requests and batch send against a real local
// approval server (rtest::FakeApprovalServer) through the RcptAuth library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <sys/stat.h>

#include "CashTestSupport.h"
#include "rcptauth/tests/FakeApprovalServer.h"
#include "platform/xbase/Filter.h"
#include "testsupport/TestHome.h"
#include "cash/CashReceiptAuthorizer.h"
#include "cash/ECashAuthorization.h"
#include "cash/ECashRecord.h"
#include "cash/ECashSender.h"
#include "settings/xIniFile.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

namespace {

using cashtest::addReceipt;
using cashtest::CashTable;
using cashtest::recnoOf;

using cashtest::answer;
using cashtest::cp;

// The library reads its settings from an empty folder of the test; the
// shop's server is the fake one.
class CashSend : public ::testing::Test {
 protected:
  rtest::FakeApprovalServer server;
  CashTable t;
  ftest::RecordingMessages messages;
  // The times of new requests come from here: 2025.03.08 in KVEC01, 20250308090503 in KVEC24 and
  // 250308090503 in the frame.
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(9, 5, 3))};
  std::unique_ptr<CashReceiptAuthorizer> library = xRcptAuthLibrary();

  void SetUp() override { cashtest::useApprovalServer(server.port()); }
  void settings(const QString& key, const QString& value) {
    QDir().mkpath(xServerPath() + "/LOG");
    xIniFile ini(xServerPath() + "/LOG/KVECASH.INI");
    ini.setValue("ECASH", key, value);
    ini.save();
  }
  // Adds a receipt ready to send; without KVEC10 and KVEC13 it has no state. A field in more
  // replaces the default of the same name or is added, so that no default is passed on beside its
  // replacement: KVEC06 with 1000000000 takes the place of 10000, while KVEC10 is new.
  void row(const QString& number, ftest::FieldTexts more = {}) {
    ftest::FieldTexts f = {{"KVEC18", number},  {"KVEC04", "010-1234-5678"}, {"KVEC03", "개인"},
                           {"KVEC06", "10000"}, {"KVEC07", "1000"},          {"KVEC09", "11000"}};
    for (const auto& m : more) {
      bool replaced = false;
      for (auto& x : f)
        if (x.first == m.first) x.second = m.second, replaced = true;
      if (!replaced) f.push_back(m);
    }
    addReceipt(t.ds, f);
  }
  QString field(const QString& number, const char* name) {
    t.ds.table().goTo(recnoOf(t.ds, number));
    return t.ds.fieldText(name);
  }
  // Sends one batch over the whole table, without a mark. The query is cleared afterwards because
  // field() must also find receipts that were not among the targets.
  ECashSender send() {
    ECashAuthorization auth(*library);
    ECashSender s(t.ds, auth);
    s.FilterECashTargets(QString(), 0, std::nullopt, false);
    s.Send();
    xbase::clearQuery(t.ds.table());
    return s;
  }
};

TEST_F(CashSend, GoldenApprovalFrameAndItsAnswer) {
  row("1000-00001");
  server.script({answer("0000", "123456789", "정상승인")});
  const ECashSender s = send();
  ASSERT_EQ(server.connections().size(), 1u);
  const rtest::Connection c = server.connections()[0];
  const std::string frame = c.header + c.frame;
  ASSERT_EQ(frame.size(), 210u);
  const std::string body = c.frame;
  EXPECT_EQ(body.substr(0, 4), "0200");
  // The shop's registration number stands in the body twice, here and at 31; both must follow the
  // stored setting.
  EXPECT_EQ(body.substr(4, 10), "1234567891");
  EXPECT_EQ(body.substr(18, 4), "0001");
  EXPECT_EQ(body.substr(31, 10), "1234567891");
  EXPECT_EQ(body.substr(41, 12), "250308090503");
  EXPECT_EQ(body.substr(53, 9), "000010000");
  EXPECT_EQ(body.substr(62, 9), "000001000");
  EXPECT_EQ(body.substr(80, 9), "000011000");
  EXPECT_EQ(body.substr(89, 1), "0");
  // 0 asks for an approval; the cancel of an approved receipt has the same 0200 at the start but a
  // 1 in this place.
  EXPECT_EQ(body.substr(90, 1), "0");
  EXPECT_EQ(body.substr(91, 20), "01012345678" + std::string(9, ' '));
  EXPECT_EQ(body.substr(111, 1), "1");
  EXPECT_EQ(body.substr(137, 3), "420");
  EXPECT_EQ(body.substr(159, 1), "N");
  const QString golden = QString(TAXDOCS_CASH_GOLDEN) + "/ecash_approval_frame.bin";
  QFile g(golden);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << golden.toStdString();
  // All 210 bytes, header included, must match the file, which also covers the positions not
  // picked out above.
  EXPECT_EQ(g.readAll().toStdString(), frame);

  EXPECT_EQ(s.done, 1);
  EXPECT_EQ(field("1000-00001", "KVEC10"), "승인완료");
  EXPECT_EQ(field("1000-00001", "KVEC05"), "123456789");
  EXPECT_EQ(field("1000-00001", "KVEC01"), "2025.03.08");
  EXPECT_EQ(field("1000-00001", "KVEC24"), "20250308090503");
  EXPECT_EQ(field("1000-00001", "KVEC13"), "정상승인");

  // The exchange log: owner-only, the identity as its last four digits.
  const QString log = ECashAuthorization::logPath();
  struct stat st {};
  ASSERT_EQ(::stat(log.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const QByteArray text = ftest::readFile(log);
  EXPECT_FALSE(text.contains("01012345678"));
  EXPECT_TRUE(text.contains("*******5678"));
}

// The batch sends network cancels first, then approvals in row order, then cancels of approved
// receipts. Row C takes part twice, since its network cancel makes it a send target. E and F cause
// no connection. The result line counts requests and not receipts: one network cancel and three
// approvals are done, and the refused cancel of D has failed.
TEST_F(CashSend, SendTableOverEveryState) {
  row("1000-00001");                                                                                  // A
  row("1000-00002", {{"KVEC10", "승인실패"}, {"KVEC13", "송신에러"}});                                // B
  row("1000-00003", {{"KVEC10", "승인실패"}, {"KVEC13", "자동취소"}, {"KVEC24", "20250301120000"}});  // C
  row("1000-00004", {{"KVEC10", "취소예정"}, {"KVEC05", "987654321"}, {"KVEC01", "2025.03.01"}});     // D
  row("1000-00005", {{"KVEC10", "승인완료"}, {"KVEC05", "111111111"}});                               // E
  row("1000-00006", {{"KVEC10", "승인취소"}});                                                        // F
  // Answers are played in the order of the connections, so this order also decides which receipt
  // gets which approval number.
  server.script({answer("0000", "500000003", "망취소"), answer("0000", "500000001", "정상승인A"),
                 answer("0000", "500000002", "정상승인B"), answer("0000", "500000033", "정상승인C"),
                 answer("9999", "000000000", "취소거절")});
  const ECashSender s = send();
  EXPECT_EQ(s.ResultText(), "전송결과: 완료(4), 실패(1)");
  const auto cs = server.connections();
  ASSERT_EQ(cs.size(), 5u);
  EXPECT_EQ(cs[0].frame.substr(0, 4), "0400");
  // A network cancel names the earlier request by its own time, KVEC24 20250301120000 as
  // 250301120000, and not by the clock.
  EXPECT_EQ(cs[0].frame.substr(41, 12), "250301120000");
  for (int i : {1, 2, 3}) EXPECT_EQ(cs[size_t(i)].frame.substr(0, 4), "0200") << i;
  EXPECT_EQ(cs[4].frame.substr(0, 4), "0200");
  // The cancel of row D: the 1 marks it, and the original approval number and the date from
  // KVEC01, 2025.03.01 as 250301, say which approval is meant.
  EXPECT_EQ(cs[4].frame.substr(90, 1), "1");
  EXPECT_EQ(cs[4].frame.substr(171, 9), "987654321");
  EXPECT_EQ(cs[4].frame.substr(180, 6), "250301");

  struct Expect {
    const char* number;
    std::vector<std::pair<const char*, const char*>> fields;
  } expected[] = {
      {"1000-00001",
       {{"KVEC10", "승인완료"},
        {"KVEC05", "500000001"},
        {"KVEC13", "정상승인A"},
        {"KVEC01", "2025.03.08"},
        {"KVEC24", "20250308090503"}}},
      {"1000-00002", {{"KVEC10", "승인완료"}, {"KVEC05", "500000002"}, {"KVEC13", "정상승인B"}}},
      {"1000-00003",
       {{"KVEC10", "승인완료"}, {"KVEC05", "500000033"}, {"KVEC13", "정상승인C"}, {"KVEC24", "20250308090503"}}},
      {"1000-00004", {{"KVEC10", "취소예정"}, {"KVEC23", "취소거절"}, {"KVEC05", "987654321"}, {"KVEC21", ""}}},
      {"1000-00005", {{"KVEC10", "승인완료"}, {"KVEC05", "111111111"}}},
      {"1000-00006", {{"KVEC10", "승인취소"}}},
  };
  // After the refused cancel row D stays in its state and keeps its approval number, so it is
  // still due for cancelling; the server's words go to KVEC23.
  for (const Expect& e : expected)
    for (const auto& f : e.fields)
      EXPECT_EQ(field(e.number, f.first), QString::fromUtf8(f.second)) << e.number << " " << f.first;
}

// Two of the three receipts fail before any connection. 1000000000 has ten digits where the
// message holds nine, and 2025030112 lacks the 14 digits a network cancel needs for the time of
// the earlier request.
TEST_F(CashSend, FailureWordsAndARefusedNetworkCancel) {
  row("1000-00001", {{"KVEC06", "1000000000"}});  // beyond the message's field
  row("1000-00002", {{"KVEC10", "승인실패"}, {"KVEC13", "자동취소"}, {"KVEC24", "2025030112"}});  // no 14 digits
  row("1000-00003", {{"KVEC10", "승인실패"}, {"KVEC13", "자동취소"}, {"KVEC24", "20250301120000"}});
  server.script({answer("9999", "000000000", "망취소거절")});
  ECashSender s = send();
  ASSERT_EQ(server.connections().size(), 1u);  // only the cancel of row 3 reached the server
  EXPECT_EQ(server.connections()[0].frame.substr(0, 4), "0400");
  EXPECT_EQ(field("1000-00001", "KVEC10"), "승인실패");
  EXPECT_EQ(field("1000-00001", "KVEC13"), "전문생성오류");
  // Whether the network cancel was refused or could not be sent, the receipt stays 자동취소. It must
  // not become a send target while the first request may still stand at the server.
  for (const char* n : {"1000-00002", "1000-00003"}) {
    EXPECT_EQ(field(n, "KVEC10"), "승인실패") << n;
    EXPECT_EQ(field(n, "KVEC13"), "자동취소") << n;
  }
  EXPECT_EQ(s.ResultText(), "전송결과: 완료(0), 실패(3)");

  // A port nobody listens on: "송신에러"; a blank host sends nowhere.
  for (const char* host : {"127.0.0.1", ""}) {
    settings("HOST", host);
    settings("PORT", "1");
    // host[0] is 0 for the blank host, so that pass uses row 2000-00002. Receipts that failed
    // before can be targets again, but only the new row is looked at.
    row(QStringLiteral("2000-0000%1").arg(host[0] ? 1 : 2));
    send();
    const QString n = QStringLiteral("2000-0000%1").arg(host[0] ? 1 : 2);
    EXPECT_EQ(field(n, "KVEC10"), "승인실패") << host;
    EXPECT_EQ(field(n, "KVEC13"), "송신에러") << host;
  }
  EXPECT_EQ(server.connections().size(), 1u);
}

// A server that reads the request and never answers: the library gives up
// after its receive limit.
TEST_F(CashSend, SilentServerGivesAutoCancelAndAnEmptyMerchantAnswer) {
  row("1000-00001");
  rtest::Behaviour silent;
  silent.kind = rtest::Behaviour::Kind::Silent;
  server.script({silent});
  const ECashSender s = send();
  EXPECT_EQ(server.connections().size(), 1u);
  EXPECT_EQ(s.ResultText(), "전송결과: 완료(0), 실패(1)");
  // Without an answer it is unknown whether the approval was booked. The receipt is therefore left
  // as 승인실패 with 자동취소, and the time of the request is kept in KVEC24, as a later network cancel
  // has to name it.
  const std::pair<const char*, const char*> expected[] = {{"KVEC10", "승인실패"},
                                                          {"KVEC13", "자동취소"},
                                                          {"KVEC01", "2025.03.08"},
                                                          {"KVEC24", "20250308090503"},
                                                          {"KVEC05", ""}};
  for (const auto& [f, v] : expected) EXPECT_EQ(field("1000-00001", f), QString::fromUtf8(v)) << f;

  ECashAuthorization auth(*library);
  // The reply has the form of words, then a code in brackets. With neither received both stay
  // empty, which leaves two blanks before the brackets.
  EXPECT_EQ(auth.CheckECashMerchant("123-45-67891"), "오류:  ()");
}

TEST_F(CashSend, MarkedRowsOnly) {
  row("1000-00001", {{"KVEC99", "A7"}});
  row("1000-00002", {{"KVEC99", "A7"}, {"KVEC10", "승인완료"}});
  row("1000-00003", {{"KVEC99", "A7"}});
  row("1000-00004");
  server.script({answer("0000", "123456789", "정상승인")});
  ECashAuthorization auth(*library);
  ECashSender s(t.ds, auth);
  // Three rows carry the mark A7 but one of them is approved already, so two are left to send. The
  // unmarked row 4 has no state either and would be sent if the mark were ignored.
  EXPECT_EQ(s.FilterECashTargets("A7", 3, std::nullopt, false), 2);
  s.Send();
  // The script holds one answer for two requests, so the test counts connections and leaves the
  // second outcome open.
  EXPECT_EQ(server.connections().size(), 2u);
  xbase::clearQuery(t.ds.table());
  EXPECT_EQ(field("1000-00004", "KVEC10"), "");
}

TEST_F(CashSend, MerchantCheckAndNumber) {
  rtest::Behaviour ok = answer("0000", "", "");
  ok.merchant = cp("좋은가게");
  rtest::Behaviour no = answer("1234", "", "미등록");
  server.script({ok, no});
  ECashAuthorization auth(*library);
  EXPECT_EQ(auth.CheckECashMerchant("123-45-67891"), "정상: 좋은가게");
  EXPECT_EQ(auth.CheckECashMerchant("123-45-67891"), "오류: 미등록 (1234)");

  // A refused number must leave the settings file byte for byte as it was.
  const QByteArray before = ftest::readFile(auth.settingsPath());
  QString refusal;
  EXPECT_FALSE(auth.SaveECashMerchantNo("12", refusal));
  EXPECT_EQ(refusal, "오류: 사업자등록번호");
  EXPECT_TRUE(messages.texts.isEmpty()) << "the authorization shows nothing";
  EXPECT_EQ(ftest::readFile(auth.settingsPath()), before);
  EXPECT_TRUE(auth.SaveECashMerchantNo("222-33-44444", refusal));
  EXPECT_TRUE(refusal.isEmpty());
  EXPECT_EQ(auth.merchantNo(), "2223344444");
  row("1000-00001");
  server.script({answer("0000", "123456789", "정상승인")});
  // send() builds an ECashAuthorization of its own, so the new number has to reach more than the
  // object that saved it. back() picks this request, as two merchant checks came before it.
  send();
  const std::string body = server.connections().back().frame;
  EXPECT_EQ(body.substr(4, 10), "2223344444");
  EXPECT_EQ(body.substr(31, 10), "2223344444");
}

TEST_F(CashSend, TwoPCsSendingTheSameRowsSendEachOnce) {
  for (int i = 1; i <= 20; ++i) row(QStringLiteral("1000-%1").arg(i, 5, 10, QLatin1Char('0')));
  std::vector<rtest::Behaviour> answers;
  // Forty answers for twenty receipts: if both PCs sent each row, the script would still suffice
  // and the count of connections would show it. Approval numbers run 700000001, 700000002 and so
  // on, so that they can be told apart at the end.
  for (int i = 1; i <= 40; ++i) {
    rtest::Behaviour b = answer("0000", "", "정상승인");
    b.approvalNo = QStringLiteral("7%1").arg(i, 8, 10, QLatin1Char('0')).toStdString();
    // The delay stretches each exchange, which gives the two processes more chance to meet on the
    // same row.
    b.delayMs = 20;
    answers.push_back(b);
  }
  server.script(answers);
  QProcess a, b;
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  a.start(TAXDOCS_PEER, {"cash-send"});
  b.start(TAXDOCS_PEER, {"cash-send"});
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  EXPECT_EQ(server.connections().size(), 20u);
  QSet<QString> approvals;
  t.ds.table().goTop();
  for (xbase::Table& tb = t.ds.table(); !tb.eof(); tb.skip(1)) {
    EXPECT_EQ(t.ds.fieldText("KVEC10"), "승인완료");
    approvals.insert(t.ds.fieldText("KVEC05"));
  }
  EXPECT_EQ(approvals.size(), 20);
}

}  // namespace
