// The send run, the state check and the withdrawal against the fake e-tax
// service and the FTP peer, on small KVTAX.DBF fixtures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <set>

#include "forms/tests/FormsTestSupport.h"
#include "ETaxTestSupport.h"
#include "testsupport/FtpTestPeer.h"
#include "etax/ETaxSender.h"
#include "receivers/xTaxReceivers.h"
#include "tables/xScheduleLines.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

// Declared by hand for the withdrawal test alone: its call puts back the receiver that
// xTaxWithdraw hands out once xClearTaxReceivers has emptied the list.
void RegisterETaxScreens();

namespace {

QString etaxSenderQ(const char* s) { return QString::fromUtf8(s); }

// The milliseconds are not zero on purpose: a management key is "tv" and the clock as
// yyMMddhhmmsszzz, so this moment gives tv260301123000123 and a lost or misplaced part would show.
const QDateTime kAt(QDate(2026, 3, 1), QTime(12, 30, 0, 123));

// One shop with a fake service, empty tax tables and a stopped clock. SetUp arranges for a new
// document to go through, so a test changes just the answer or the setting it is about. The usual
// path is add(), then run(), then field() for what the row holds afterwards and count() for what
// the service was asked.
class ETaxSend : public ::testing::Test {
 protected:
  etaxtest::Service svc;
  etaxtest::ShortTimeouts timeouts;
  taxtest::TaxTables t;
  xFixedClock clock{kAt};

  void SetUp() override {
    svc.settings.ID = "shop1";
    svc.settings.PW = "s3cret-pw";
    // The sender is given tables and inputs but no account settings; it takes those from
    // KVETAX.INI. A change to svc.settings therefore has no effect on a run until saveAll writes
    // it again.
    etaxtest::saveAll(svc.settings);
    // 2 means the key is unknown to the service, which a registration needs; 1 means it is in use,
    // which an update needs. Tests of updates replace this answer.
    svc.soap.answerResult("CheckMgtNumIsExists", "2");
    svc.soap.answerResult("RegistTaxInvoice", "1");
    svc.soap.answerResult("UpdateTaxInvoice", "1");
    svc.soap.answerResult("AttachFileByFTP", "1");
    svc.soap.answerResult("GetErrString", "service says no");
  }

  // A document with one line, in a state, marked or not.
  void add(const QString& number, const char* state, const QString& mark = "", const QString& key = "",
           const QString& date = "2026.02.27") {
    // The header amounts agree with the single line: 10000 + 1000 = 11000. The document's date
    // differs from the clock's, so a 2026.03.01 in KVTAX27 can have come from the run only.
    taxtest::addDocument(t.head, number, date, "7", "123-45-67891", etaxSenderQ("한빛상사"), false,
                         {{"KVTAX13", "10000"},
                          {"KVTAX14", "1000"},
                          {"KVTAX15", "11000"},
                          {"KVTAX21", etaxSenderQ("청구")},
                          {"KVTAX29", etaxSenderQ(state)},
                          {"KVTAX99", mark},
                          {"KVTAX28", key}});
    formtest::addLine(t.lines, number, {"1", etaxSenderQ("배달 도시락"), 10000, 1, 10000, 1000, false, ""});
  }

  // A mark with a count of 0 does not narrow the targets, so inputs() without arguments lets every
  // waiting document through.
  TTaxBaroInputs inputs(const QString& mark = "", int markCount = 0) {
    TTaxBaroInputs in;
    in.Settings = formtest::settings();
    in.Mark = mark;
    in.MarkCount = markCount;
    return in;
  }

  // The fields of the row of a document number.
  QString field(const QString& number, const char* name) {
    // Opens the table a second time instead of moving t.head, which still carries the filter of
    // the last run; a row that filter hides, such as an unmarked one, can be read here too.
    xDataSet ds;
    OpenKVTAX(xServerPath(), ds, false);
    ds.setOrderByName("KVTAX01");
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns a QString.
    EXPECT_TRUE(ds.seek(number)) << number.toStdString();
    return ds.fieldText(QString::fromLatin1(name));
  }

  // Counts over all calls recorded since the service started or was last cleared, so after two
  // runs it gives their sum.
  int count(const char* op) {
    int n = 0;
    for (const auto& o : svc.soap.operations()) n += o == op;
    return n;
  }

  // The order matters: the inputs decide what the filter shows, and the send then works through
  // the rows shown. The sender is returned for its counts and texts; shown receives the filter's
  // row count.
  ETaxSender run(const TTaxBaroInputs& in, int* shown = nullptr) {
    ETaxSender s(t.head);
    s.setInputs(in);
    const int n = s.FilterBaroTargets();
    if (shown) *shown = n;
    s.SendBaroInvoices(t.lines);
    return s;
  }
};

// Walks the rows in the order and under the filter now in force on the data set, and leaves it at
// its end.
QStringList shownNumbers(xDataSet& ds) {
  QStringList out;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1)) out << ds.fieldText("KVTAX01");
  return out;
}

}  // namespace

TEST_F(ETaxSend, OnlyTheMarkedDocumentIsRegistered) {
  add("1000-00001", "연동예정", "0042");
  add("1000-00002", "연동예정", "1111");
  int shown = 0;
  const ETaxSender s = run(inputs("0042", 1), &shown);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(count("RegistTaxInvoice"), 1);
  EXPECT_EQ(field("1000-00001", "KVTAX27"), "2026.03.01");
  // The key spells out the stopped clock: 260301 the day, 123000 the time, 123 the milliseconds.
  EXPECT_EQ(field("1000-00001", "KVTAX28"), "tv260301123000123");
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxSenderQ("연동완료"));
  EXPECT_EQ(field("1000-00002", "KVTAX29"), etaxSenderQ("연동예정"));
  EXPECT_EQ(field("1000-00002", "KVTAX27"), "");
  // The document with the other mark counts neither as done nor as failed, since the filter never
  // showed it to the send.
  EXPECT_EQ(s.ResultText(), etaxSenderQ("전송결과: 완료(1), 실패(0)"));
  // The registration carried the key as the supplier's management number.
  for (const auto& c : svc.soap.calls())
    if (c.operation == "RegistTaxInvoice") {
      EXPECT_NE(c.body.find("<MgtNum>tv260301123000123</MgtNum>"), std::string::npos);
      EXPECT_EQ(c.param("CorpNum"), "1234567890");
    }
}

// Which rows the target filter shows, and in which order.
TEST_F(ETaxSend, TargetsAreTheTwoWaitingStatesNarrowedByMarkOrRange) {
  // The numbers are added out of order and the dates run against them, so the expected lists can
  // come about only through the order KVTAX01, not through record order or date.
  add("1000-00009", "연동예정", "0042", "", "2026.02.01");
  add("1000-00003", "수정예정", "0042", "tvA", "2026.02.02");
  add("1000-00005", "연동예정", "", "", "2026.02.02");
  add("1000-00004", "연동완료", "0042", "tvB", "2026.02.02");
  add("1000-00006", "발행안함", "0042", "", "2026.02.02");
  add("1000-00007", "수정예정", "", "tvC", "2026.02.01");
  // Deleted, though its state, mark and date would all qualify: it may appear in none of the
  // cases.
  taxtest::addDocument(t.head, "1000-00002", "2026.02.02", "7", "123-45-67891", etaxSenderQ("지운것"), true,
                       {{"KVTAX29", etaxSenderQ("연동예정")}, {"KVTAX99", "0042"}});
  const xbase::Condition day = xbase::Condition::equals("KVTAX02", "2026.02.02");
  const struct {
    const char* name;
    int markCount;
    std::optional<xbase::Condition> range;
    int rangeCount;
    QStringList want;
  } cases[] = {
      {"nothing handed over", 0, std::nullopt, 0, {"1000-00003", "1000-00005", "1000-00007", "1000-00009"}},
      {"marked rows", 2, std::nullopt, 0, {"1000-00003", "1000-00009"}},
      {"a range", 0, day, 3, {"1000-00003", "1000-00005"}},
      {"a range no longer in force", 0, day, 0, {"1000-00003", "1000-00005", "1000-00007", "1000-00009"}},
      {"the mark wins over the range", 2, day, 3, {"1000-00003", "1000-00009"}},
  };
  for (const auto& c : cases) {
    // The mark is handed over in every case, so the cases with a count of 0 prove that the count,
    // not the text, puts it in force. The counts need not match the rows shown: the range case
    // says 3 and shows two.
    TTaxBaroInputs in = inputs("0042", c.markCount);
    in.Range = c.range;
    in.RangeCount = c.rangeCount;
    ETaxSender s(t.head);
    s.setInputs(in);
    EXPECT_EQ(s.FilterBaroTargets(), c.want.size()) << c.name;
    EXPECT_EQ(shownNumbers(t.head), c.want) << c.name;
    EXPECT_EQ(t.head.orderName().toUpper(), "KVTAX01") << c.name;
  }
}

TEST_F(ETaxSend, AChangedDocumentIsUpdatedUnderItsTrimmedKey) {
  // The two leading blanks must be gone in all three places checked below: the question about the
  // key, the invoice, and the row after the run.
  add("1000-00001", "수정예정", "", "  tv250101010101001");
  svc.soap.answerResult("CheckMgtNumIsExists", "1");
  const ETaxSender s = run(inputs());
  ASSERT_EQ(count("UpdateTaxInvoice"), 1);
  EXPECT_EQ(count("RegistTaxInvoice"), 0);
  for (const auto& c : svc.soap.calls()) {
    if (c.operation == "CheckMgtNumIsExists") {
      EXPECT_EQ(c.param("MgtKey"), "tv250101010101001");
    }
    if (c.operation == "UpdateTaxInvoice") {
      EXPECT_NE(c.body.find("<MgtNum>tv250101010101001</MgtNum>"), std::string::npos);
    }
  }
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxSenderQ("연동완료"));
  EXPECT_EQ(field("1000-00001", "KVTAX28"), "tv250101010101001");
  EXPECT_EQ(s.done, 1);
}

TEST_F(ETaxSend, AnUpdateWhoseKeyTheServiceDoesNotKnowFails) {
  add("1000-00001", "수정예정", "", "tv250101010101001");
  // The service's denial stops the update before it is sent. The row keeps its state and key, so
  // the next run's filter shows it again.
  const ETaxSender s = run(inputs());  // CheckMgtNumIsExists answers 2
  EXPECT_EQ(count("UpdateTaxInvoice"), 0);
  EXPECT_EQ(field("1000-00001", "KVTAX27"), etaxSenderQ("연동문서번호없음"));
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxSenderQ("수정예정"));
  EXPECT_EQ(field("1000-00001", "KVTAX28"), "tv250101010101001");
  EXPECT_EQ(s.ResultText(), etaxSenderQ("전송결과: 완료(0), 실패(1)"));
}

TEST_F(ETaxSend, NoTargetsCountNothing) {
  add("1000-00001", "연동완료", "", "tvA");
  // Starts at -1 so that the 0 expected below must come from the filter.
  int shown = -1;
  const ETaxSender s = run(inputs(), &shown);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(s.ResultText(), etaxSenderQ("전송결과: 완료(0), 실패(0)"));
  EXPECT_TRUE(svc.soap.calls().empty());
}

TEST_F(ETaxSend, AKeyTakenHundredTimesEndsWithTheLastAnswer) {
  add("1000-00001", "연동예정");
  svc.soap.answerResult("CheckMgtNumIsExists", "1");
  // Each reading of the clock is a millisecond later, and a key ends in the milliseconds, so each
  // attempt asks for a different key. Under the fixture's stopped clock the time would give the
  // same key again and again.
  QDateTime now = kAt;
  xSetClock([&now] {
    now = now.addMSecs(1);
    return now;
  });
  const ETaxSender s = run(inputs());
  // The clock function refers to the local variable now, so it has to be taken out before the test
  // returns.
  xSetClock({});
  std::set<std::string> keys;
  int asked = 0;
  for (const auto& c : svc.soap.calls())
    if (c.operation == "CheckMgtNumIsExists") {
      ++asked;
      keys.insert(c.param("MgtKey"));
    }
  EXPECT_EQ(asked, 100);
  EXPECT_EQ(keys.size(), 100u);
  EXPECT_EQ(count("RegistTaxInvoice"), 0);
  // The number in brackets is the service's last answer, here 1 for a key in use. No registration
  // was tried, so KVTAX28 stays empty.
  EXPECT_EQ(field("1000-00001", "KVTAX27"), etaxSenderQ("연동번호오류(1)"));
  EXPECT_EQ(field("1000-00001", "KVTAX28"), "");
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxSenderQ("연동예정"));
  EXPECT_EQ(s.failed, 1);
}

TEST_F(ETaxSend, ARefusedRegistrationWritesTheServiceTextAndGoesOn) {
  add("1000-00001", "연동예정");
  add("1000-00002", "연동예정");
  // The queued answer serves the first registration only; the second falls back to the standing
  // answer 1 from SetUp.
  svc.soap.queue("RegistTaxInvoice", svc.soap.result("RegistTaxInvoice", "-10002"));
  const ETaxSender s = run(inputs());
  EXPECT_EQ(field("1000-00001", "KVTAX27"), "service says no");
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxSenderQ("연동예정"));
  // A refusal is a definite answer: the service does not hold the document, so the key is not
  // kept. After a registration without an answer it is kept.
  EXPECT_EQ(field("1000-00001", "KVTAX28"), "");
  EXPECT_EQ(field("1000-00002", "KVTAX29"), etaxSenderQ("연동완료"));
  EXPECT_EQ(s.ResultText(), etaxSenderQ("전송결과: 완료(1), 실패(1)"));
  for (const auto& c : svc.soap.calls())
    if (c.operation == "GetErrString") {
      EXPECT_EQ(c.param("ErrCode"), "-10002");
    }
}

// A closed connection at the second of three: the first stays done, the
// second carries the failure, the third is not reached.
TEST_F(ETaxSend, ATransportFailureEndsTheRunAtItsRow) {
  add("1000-00001", "연동예정");
  add("1000-00002", "연동예정");
  add("1000-00003", "연동예정");
  etaxtest::closeAtCall(svc.soap, "RegistTaxInvoice", 2, "1");
  const ETaxSender s = run(inputs());
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxSenderQ("연동완료"));
  EXPECT_EQ(field("1000-00002", "KVTAX27"), etaxSenderQ("바로빌 접속오류"));
  EXPECT_EQ(field("1000-00002", "KVTAX29"), etaxSenderQ("연동예정"));
  EXPECT_EQ(field("1000-00003", "KVTAX27"), "");
  EXPECT_EQ(field("1000-00003", "KVTAX29"), etaxSenderQ("연동예정"));
  EXPECT_EQ(s.StopText(), etaxSenderQ("바로빌 접속오류"));
  // The third document is in neither count: 1 done and 1 failed out of three rows.
  EXPECT_EQ(s.ResultText(), etaxSenderQ("전송결과: 완료(1), 실패(1)"));
  EXPECT_EQ(count("RegistTaxInvoice"), 2);  // the third document was not sent
}

// A registration that got no answer may have reached the service: its key
// stays on the row, and the next run asks for that key before it registers
// the document again.
TEST_F(ETaxSend, AnUnansweredRegistrationIsNeverRegisteredTwice) {
  for (const bool serviceHasIt : {true, false}) {
    // Empties the record of calls, so that the counts below belong to one round. Otherwise the
    // second round would find three registrations instead of two.
    svc.soap.clear();
    const QString number = serviceHasIt ? "1000-00001" : "1000-00002";
    add(number, "연동예정");
    clock.set(kAt);
    // Also replaces the answer function of the round before, which refers to that round's own
    // variables.
    svc.soap.answerResult("CheckMgtNumIsExists", "2");
    // No reply at all, so the call ends by the fixture's time-out of 1500 ms. The sender cannot
    // tell whether the document arrived.
    svc.soap.queue("RegistTaxInvoice", testsupport::HttpReply::silence());
    const ETaxSender first = run(inputs());
    EXPECT_EQ(field(number, "KVTAX27"), etaxSenderQ("바로빌 접속오류"));
    EXPECT_EQ(field(number, "KVTAX28"), "tv260301123000123");
    EXPECT_EQ(field(number, "KVTAX29"), etaxSenderQ("연동예정"));
    EXPECT_FALSE(first.StopText().isEmpty());

    // A minute later a fresh key would read tv260301123100123, which tells it apart from the kept
    // tv260301123000123.
    clock.set(kAt.addSecs(60));
    svc.soap.answer("CheckMgtNumIsExists", [&](const testsupport::SoapCall& c) {
      const bool known = serviceHasIt && c.param("MgtKey") == "tv260301123000123";
      return svc.soap.result("CheckMgtNumIsExists", known ? "1" : "2");
    });
    run(inputs());
    EXPECT_EQ(field(number, "KVTAX29"), etaxSenderQ("연동완료"));
    // If the service has the document, the second run updates it under the kept key: one
    // registration, one update. If not, it registers again under a new key: two registrations, no
    // update.
    EXPECT_EQ(count("RegistTaxInvoice"), serviceHasIt ? 1 : 2) << serviceHasIt;
    EXPECT_EQ(count("UpdateTaxInvoice"), serviceHasIt ? 1 : 0) << serviceHasIt;
    EXPECT_EQ(field(number, "KVTAX28"), serviceHasIt ? "tv260301123000123" : "tv260301123100123");
  }
}

TEST_F(ETaxSend, NoServiceAddressSendsNothing) {
  add("1000-00001", "연동예정");
  svc.settings.HOST.clear();
  etaxtest::saveAll(svc.settings);
  const ETaxSender s = run(inputs());
  EXPECT_TRUE(svc.soap.calls().empty());
  EXPECT_EQ(field("1000-00001", "KVTAX27"), etaxSenderQ("바로빌 서버주소 없음"));
  EXPECT_EQ(s.StopText(), etaxSenderQ("바로빌 서버주소 없음"));
}

// Without the shop's own registration in the account settings the run
// sends nothing and says why, on the row and as the run's end.
TEST_F(ETaxSend, ABlankSupplierRefusesTheSend) {
  add("1000-00001", "연동예정");
  for (QString ETaxSettings::*emptied : {&ETaxSettings::NO, &ETaxSettings::COMP}) {
    // Each round starts from the full settings, so exactly one of the two fields is blank. The
    // refused row stays waiting, which lets the next round and the final run find it again.
    ETaxSettings blank = svc.settings;
    blank.*emptied = "";
    etaxtest::saveAll(blank);
    const ETaxSender s = run(inputs());
    EXPECT_TRUE(svc.soap.calls().empty());
    EXPECT_EQ(s.StopText(), BaroSupplierBlankText());
    EXPECT_EQ(field("1000-00001", "KVTAX27").trimmed(), BaroSupplierBlankText());
    EXPECT_EQ(field("1000-00001", "KVTAX29").trimmed(), etaxSenderQ("연동예정"));
    EXPECT_EQ(s.done, 0);
  }
  // With it the same rows go.
  etaxtest::saveAll(svc.settings);
  const ETaxSender s = run(inputs());
  EXPECT_EQ(s.done, 1);
  EXPECT_EQ(field("1000-00001", "KVTAX29").trimmed(), etaxSenderQ("연동완료"));
}

// ---- the statement attachment ---------------------------------------------------------

class ETaxAttach : public ETaxSend {
 protected:
  QString ftpHome = xServerPath() + "/ftp-home";
  QStringList templ;
  void SetUp() override {
    ETaxSend::SetUp();
    QDir().mkpath(ftpHome);
    // The name placeholder takes the buyer's name, and the .EOF line ends the statement without
    // being written.
    templ = {"거래명세서 .NAME", ".C1 .F1", ".EOF"};
    add("1000-00001", "연동예정");
  }
  // Stands in for run(), because the template must be set before the send and the peer's address
  // is known only once it is up. The peer's login is the ID and PW that SetUp put into the
  // settings.
  ETaxSender runWith(testsupport::FtpTestPeer& peer) {
    svc.settings.FILE = "Y";
    svc.settings.FTPHOST = peer.address();
    etaxtest::saveAll(svc.settings);
    ETaxSender s(t.head);
    s.setInputs(inputs());
    s.setStatementTemplate(templ);
    s.FilterBaroTargets();
    s.SendBaroInvoices(t.lines);
    return s;
  }
};

TEST_F(ETaxAttach, TheStatementIsUploadedUnderTheKeyAndAttached) {
  testsupport::FtpTestPeer peer(ftpHome, "shop1", "s3cret-pw");
  ASSERT_TRUE(peer.running());
  const ETaxSender s = runWith(peer);
  const QString key = "tv260301123000123";
  ASSERT_TRUE(peer.has(key));
  const QByteArray sent = peer.file(key);
  // The upload is the local DOC file byte for byte, so CP949 and the line ends survive the
  // transfer.
  EXPECT_EQ(sent, ftest::readFile(BaroStatementPath(key)));
  EXPECT_TRUE(sent.contains(xToCP949(etaxSenderQ("거래명세서 한빛상사"))));
  ASSERT_EQ(count("AttachFileByFTP"), 1);
  for (const auto& c : svc.soap.calls())
    if (c.operation == "AttachFileByFTP") {
      EXPECT_EQ(c.param("MgtKey"), key.toStdString());
      // On the FTP side the file is named by the bare key, without the .TXT of the local file; the
      // display name is the same whatever the key.
      EXPECT_EQ(c.param("FileName"), key.toStdString());
      EXPECT_EQ(c.param("DisplayFileName"), "거래내역서.txt");
    }
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxSenderQ("연동완료"));
  EXPECT_EQ(s.done, 1);
}

// A refused upload keeps the key; the next run updates and attaches, and
// the document is registered once over both runs.
TEST_F(ETaxAttach, ARefusedUploadIsAttachedByTheNextRunWithoutASecondRegistration) {
  {
    testsupport::FtpTestPeer refusing(ftpHome, "shop1", "s3cret-pw", true);
    ASSERT_TRUE(refusing.running());
    const ETaxSender s = runWith(refusing);
    EXPECT_EQ(s.failed, 1);
  }
  // The registration itself went through, so the row moves to the state for updates and keeps its
  // key. That sends the next run down the update path instead of registering again.
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxSenderQ("수정예정"));
  EXPECT_EQ(field("1000-00001", "KVTAX28"), "tv260301123000123");
  EXPECT_EQ(field("1000-00001", "KVTAX27"), etaxSenderQ("첨부파일 전송오류"));
  EXPECT_EQ(count("AttachFileByFTP"), 0);

  clock.set(kAt.addSecs(3600));
  svc.soap.answerResult("CheckMgtNumIsExists", "1");  // the key is in use now
  testsupport::FtpTestPeer good(ftpHome, "shop1", "s3cret-pw");
  const ETaxSender s = runWith(good);
  EXPECT_EQ(s.done, 1);
  // The calls were not cleared between the runs, so this 1 is the registration of the first run.
  EXPECT_EQ(count("RegistTaxInvoice"), 1);
  EXPECT_EQ(count("UpdateTaxInvoice"), 1);
  EXPECT_EQ(count("AttachFileByFTP"), 1);
  EXPECT_TRUE(good.has("tv260301123000123"));
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxSenderQ("연동완료"));
  EXPECT_EQ(field("1000-00001", "KVTAX27"), "2026.03.01");
}

// ---- the state check -------------------------------------------------------------------

TEST_F(ETaxSend, StateCheckWritesTheStateWordAndIssuesOnlyThe3000s) {
  add("1000-00001", "연동완료", "", "tvA");
  add("1000-00002", "연동완료", "", "tvB");
  add("1000-00003", "연동완료", "", "tvC");
  add("1000-00004", "연동예정", "", "tvD");
  // Answers by key, giving one state in progress, one issued and one error. The fourth document is
  // still waiting to be sent and must not be asked about.
  svc.soap.answer("GetTaxInvoiceState", [&](const testsupport::SoapCall& c) {
    const std::string k = c.param("MgtKey");
    const char* state = k == "tvA" ? "2500" : k == "tvB" ? "3100" : "-11000";
    return svc.soap.resultXml("GetTaxInvoiceState",
                              "<MgtKey>" + k + "</MgtKey><BarobillState>" + state + "</BarobillState>");
  });
  svc.soap.answerResult("GetErrString", "인증서가 만료되었습니다");
  ETaxSender s(t.head);
  s.CheckBaroStates();
  EXPECT_EQ(field("1000-00001", "KVTAX27"), etaxSenderQ("2026.03.01발행진행"));
  EXPECT_EQ(field("1000-00001", "KVTAX29"), etaxSenderQ("연동완료"));
  EXPECT_EQ(field("1000-00002", "KVTAX27"), etaxSenderQ("2026.03.01발행완료"));
  EXPECT_EQ(field("1000-00002", "KVTAX29"), etaxSenderQ("발행완료"));
  EXPECT_EQ(field("1000-00003", "KVTAX27"), etaxSenderQ("인증서가 만료되었습니다"));
  EXPECT_EQ(field("1000-00003", "KVTAX29"), etaxSenderQ("연동완료"));
  EXPECT_EQ(field("1000-00004", "KVTAX27"), "");
  // The second document stays in view although its state has just become 발행완료; the fourth, which
  // the check leaves alone, is not shown.
  EXPECT_EQ(shownNumbers(t.head), (QStringList{"1000-00001", "1000-00002", "1000-00003"}));
}

TEST(ETaxStateText, WordOfTheFirstDigit) {
  xFixedClock clock(kAt);
  const std::pair<int, const char*> cases[] = {{1000, "2026.03.01임시저장"},
                                               {2500, "2026.03.01발행진행"},
                                               {3999, "2026.03.01발행완료"},
                                               {4001, "2026.03.01발행거부"},
                                               {5000, "2026.03.01발행취소"},
                                               {6000, "2026.03.01"},
                                               {0, "2026.03.01"},
                                               {-3000, "2026.03.01"}};
  // The thousands digit picks the word, so 3999 still counts as 3. Zero, 6000 and a negative
  // number such as -3000 give the bare date.
  for (const auto& [state, text] : cases) EXPECT_EQ(BaroStateText(state), etaxSenderQ(text)) << state;
}

// KVTAX27 holds 30 bytes: a long service text is cut between characters,
// and a failure text never begins with a digit.
TEST_F(ETaxSend, ResultTextsAreCutWithinTheFieldAndFailuresNeverLookLikeADate) {
  add("1000-00001", "연동예정");
  svc.soap.answerResult("RegistTaxInvoice", "-1");
  svc.soap.answerResult("GetErrString", "가나다라마바사아자차카타파하가나다");  // 34 bytes
  run(inputs());
  // Korean characters take two bytes in CP949: the 17 characters of the answer need 34, and the 15
  // that remain fill the 30 exactly.
  EXPECT_EQ(field("1000-00001", "KVTAX27"), etaxSenderQ("가나다라마바사아자차카타파하가"));
  // A success writes a date into the same field, so a text starting with a digit gets a prefix. A
  // blank text is replaced by the error number.
  EXPECT_EQ(BaroRowFailureText("2026 limit", -5), etaxSenderQ("오류: 2026 limit"));
  EXPECT_EQ(BaroRowFailureText("  ", -5), etaxSenderQ("오류(-5)"));
}

// ---- the withdrawal ---------------------------------------------------------------------

TEST_F(ETaxSend, TheListsWithdrawalIsRegisteredAndSendsTheTrimmedKey) {
  xClearTaxReceivers();
  RegisterETaxScreens();
  const TTaxWithdrawReceiver withdraw = xTaxWithdraw();
  ASSERT_TRUE(bool(withdraw));
  svc.soap.answerResult("DeleteTaxInvoice", "1");
  QString text;
  // The text is filled either way: the day of the withdrawal on success, the reason on failure.
  EXPECT_TRUE(withdraw(xServerPath(), " tvA  ", text));
  EXPECT_EQ(text, "2026.03.01");
  EXPECT_EQ(svc.soap.calls().back().param("MgtKey"), "tvA");
  svc.soap.answerResult("DeleteTaxInvoice", "-20001");
  EXPECT_FALSE(withdraw(xServerPath(), "tvA", text));
  EXPECT_EQ(text, "service says no");
  svc.soap.answer("DeleteTaxInvoice", [](const testsupport::SoapCall&) { return testsupport::HttpReply::close(); });
  EXPECT_FALSE(withdraw(xServerPath(), "tvA", text));
  EXPECT_EQ(text, etaxSenderQ("바로빌 접속오류"));
  // The receivers are shared by the whole program, so they are cleared again for the tests that
  // follow.
  xClearTaxReceivers();
}

// ---- another PC sends at the same moment ------------------------------------------------

TEST_F(ETaxSend, TwoPCsSendingAtOnceRegisterEachDocumentOnce) {
  for (int i = 1; i <= 4; ++i) add(QString("1000-0000%1").arg(i), "연동예정");
  // Slow answers, so that both runs overlap.
  svc.soap.answer("RegistTaxInvoice", [&](const testsupport::SoapCall&) {
    testsupport::HttpReply r = svc.soap.result("RegistTaxInvoice", "1");
    // Four registrations at 150 ms each keep a run busy for at least 600 ms, unless the other
    // takes some of them over.
    r.delayMs = 150;
    return r;
  });
  QProcess peer;
  peer.start(TAXDOCS_PEER, {"etax-send"});
  ASSERT_TRUE(peer.waitForStarted());
  ETaxSender mine(t.head);
  mine.setInputs(inputs());
  mine.FilterBaroTargets();
  mine.SendBaroInvoices(t.lines);
  ASSERT_TRUE(peer.waitForFinished(30000));
  const QString peerOut = QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
  EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
  // The service runs in this process and records the calls of both senders, so the 4 covers the
  // two together.
  EXPECT_EQ(count("RegistTaxInvoice"), 4);
  std::set<std::string> documents;
  for (const auto& c : svc.soap.calls())
    if (c.operation == "RegistTaxInvoice") {
      const size_t at = c.body.find("<SerialNum>");
      // The tag takes 11 of the 30 characters and leaves 19, enough for a number like 1000-00001.
      // The set is needed besides the count, since four calls could also be one document sent
      // twice and another not at all.
      documents.insert(c.body.substr(at, 30));
    }
  EXPECT_EQ(documents.size(), 4u);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(field(QString("1000-0000%1").arg(i), "KVTAX29"), etaxSenderQ("연동완료"));
  // Every document was done by one of the two, and passed over by the other.
  const int peerDone = peerOut.section(' ', 0, 0).toInt();
  EXPECT_EQ(mine.done + peerDone, 4) << peerOut.toStdString();
  // Not an equality: a document the peer finished before this run set its filter was never shown
  // here, so it was not passed over either.
  EXPECT_LE(mine.passedOver, peerDone);
}
