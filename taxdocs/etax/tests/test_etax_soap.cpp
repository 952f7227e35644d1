// The e-tax client against a real loopback SOAP service: what each call
// sends, how each answer is read, and every way a call can fail.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <functional>

#include "ETaxTestSupport.h"
#include "etax/BaroSoap.h"
#include "etax/TI.h"

using testsupport::HttpReply;
using testsupport::SoapCall;

namespace {

// Drives the SOAP client against a scripted loopback service and checks both directions: the
// request as it arrived, and the value or failure made from the reply. A test scripts answers on
// svc.soap, makes a client from svc.settings, calls it, then reads the recorded calls. Scripted
// answers and recorded calls are separate state, so clearing the record leaves the answers in
// place. One operation table drives the request checks, and the later tests cover answers,
// failures, a blank host and the log.
struct OperationCase {
  const char* operation;
  std::vector<std::string> params;  // in the order sent
  std::function<void(BaroService_TISoap&, const QString& key, const QString& corp)> call;
};

QString etaxSoapQ(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// Each operation of the program: one POST to the endpoint, the SOAPAction
// of the namespace and the operation, the wrapper in the service namespace,
// CERTKEY first, CorpNum second (GetErrString has none), then the rest in
// the service's order.
TEST(ETaxSoap, EveryOperationSendsItsParametersInOrder) {
  etaxtest::Service svc;
  const TaxInvoice invoice;
  // The calls discard their results, because this test looks only at what was sent. Each lambda
  // receives the client, the partner key and the company number, so an entry spells out just the
  // remaining arguments.
  const std::vector<OperationCase> cases = {
      {"RegistTaxInvoice",
       {"CERTKEY", "CorpNum", "Invoice"},
       [&](auto& s, auto& k, auto& c) { s.RegistTaxInvoice(k, c, invoice); }},
      {"GetTaxInvoiceState",
       {"CERTKEY", "CorpNum", "MgtKey"},
       [](auto& s, auto& k, auto& c) { s.GetTaxInvoiceState(k, c, "tv1"); }},
      {"DeleteTaxInvoice",
       {"CERTKEY", "CorpNum", "MgtKey"},
       [](auto& s, auto& k, auto& c) { s.DeleteTaxInvoice(k, c, "tv1"); }},
      {"UpdateTaxInvoice",
       {"CERTKEY", "CorpNum", "Invoice"},
       [&](auto& s, auto& k, auto& c) { s.UpdateTaxInvoice(k, c, invoice); }},
      {"AttachFileByFTP",
       {"CERTKEY", "CorpNum", "MgtKey", "FileName", "DisplayFileName"},
       [](auto& s, auto& k, auto& c) { s.AttachFileByFTP(k, c, "tv1", "tv1", etaxSoapQ("거래내역서.txt")); }},
      {"GetCertificateExpireDate",
       {"CERTKEY", "CorpNum"},
       [](auto& s, auto& k, auto& c) { s.GetCertificateExpireDate(k, c); }},
      {"GetBaroBillURL",
       {"CERTKEY", "CorpNum", "ID", "PWD", "TOGO"},
       [](auto& s, auto& k, auto& c) { s.GetBaroBillURL(k, c, "id", "pw", "SALESBOX"); }},
      {"GetCertificateRegistURL",
       {"CERTKEY", "CorpNum", "ID", "PWD"},
       [](auto& s, auto& k, auto& c) { s.GetCertificateRegistURL(k, c, "id", "pw"); }},
      {"CheckMgtNumIsExists",
       {"CERTKEY", "CorpNum", "MgtKey"},
       [](auto& s, auto& k, auto& c) { s.CheckMgtNumIsExists(k, c, "tv1"); }},
      {"GetJicInRegistURL",
       {"CERTKEY", "CorpNum", "UserID", "PWD"},
       [](auto& s, auto& k, auto& c) { s.GetJicInRegistURL(k, c, "id", "pw"); }},
      {"CheckCorpIsMember",
       {"CERTKEY", "CorpNum", "CheckCorpNum"},
       [](auto& s, auto& k, auto& c) { s.CheckCorpIsMember(k, c, c); }},
      {"GetBalanceCostAmount", {"CERTKEY", "CorpNum"}, [](auto& s, auto& k, auto& c) { s.GetBalanceCostAmount(k, c); }},
      {"GetLoginURL",
       {"CERTKEY", "CorpNum", "ID", "PWD"},
       [](auto& s, auto& k, auto& c) { s.GetLoginURL(k, c, "id", "pw"); }},
      {"RegistCorp",
       {"CERTKEY", "CorpNum", "CorpName", "CEOName", "BizType", "BizClass", "PostNum", "Addr1", "Addr2", "MemberName",
        "JuminNum", "ID", "PWD", "Grade", "TEL", "HP", "Email"},
       [](auto& s, auto& k, auto& c) {
         // The single letters follow the parameter list above: "a" is CorpName, "k" is PWD, the
         // Korean text is Grade and "o" is Email. All of them are strings, so the compiler would
         // not notice two swapped arguments.
         s.RegistCorp(k, c, "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", etaxSoapQ("담당자"), "m", "n", "o");
       }},
      {"UpdateCorpInfo",
       {"CERTKEY", "CorpNum", "CorpName", "CEOName", "BizType", "BizClass", "PostNum", "Addr1", "Addr2"},
       [](auto& s, auto& k, auto& c) { s.UpdateCorpInfo(k, c, "a", "b", "c", "d", "e", "f", "g"); }},
      {"UpdateUserInfo",
       {"CERTKEY", "CorpNum", "ID", "MemberName", "JuminNum", "TEL", "HP", "Email", "Grade"},
       [](auto& s, auto& k, auto& c) { s.UpdateUserInfo(k, c, "a", "b", "c", "d", "e", "f", "g"); }},
      {"UpdateUserPWD",
       {"CERTKEY", "CorpNum", "ID", "newPWD"},
       [](auto& s, auto& k, auto& c) { s.UpdateUserPWD(k, c, "id", "new"); }},
      {"GetErrString", {"CERTKEY", "ErrCode"}, [](auto& s, auto& k, auto&) { s.GetErrString(k, -11000); }},
      {"GetChargeUnitCost",
       {"CERTKEY", "CorpNum", "ChargeCode"},
       [](auto& s, auto& k, auto& c) { s.GetChargeUnitCost(k, c, 11); }},
      {"GetCashChargeURL",
       {"CERTKEY", "CorpNum", "ID", "PWD"},
       [](auto& s, auto& k, auto& c) { s.GetCashChargeURL(k, c, "id", "pw"); }},
  };
  // Guards the table itself: an entry dropped by mistake would otherwise just go untested.
  ASSERT_EQ(cases.size(), 20u);
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.operation);
    // The SOAP record and the raw HTTP record are kept apart, so both are emptied to make the
    // counts below belong to this operation alone.
    svc.soap.clear();
    svc.soap.server().clearRequests();
    BaroService_TISoap soap = GetBaroService_TISoap(svc.settings);
    c.call(soap, svc.settings.CERTKEY, svc.settings.NO);
    const auto calls = svc.soap.calls();
    ASSERT_EQ(calls.size(), 1u);
    const SoapCall& call = calls.front();
    EXPECT_TRUE(call.wellFormed);
    EXPECT_EQ(call.operation, c.operation);
    // The header value includes its double quotes. Namespace and operation are joined with nothing
    // between them, so the namespace has to bring its own final separator.
    EXPECT_EQ(call.soapAction, std::string("\"") + etaxtest::kNs + c.operation + "\"");
    EXPECT_EQ(call.contentType, "text/xml; charset=utf-8");
    EXPECT_EQ(call.wrapperNs, etaxtest::kNs);
    // Comparing whole lists catches a missing, extra, renamed or misplaced parameter at once.
    EXPECT_EQ(call.paramNames(), c.params);
    EXPECT_EQ(call.param("CERTKEY"), svc.settings.CERTKEY.toStdString());
    // GetErrString sends no CorpNum, so its value is checked only where the parameter exists.
    if (call.hasParam("CorpNum")) {
      EXPECT_EQ(call.param("CorpNum"), "1234567890");
    }
    const auto requests = svc.soap.server().requests();
    // Counted at the HTTP level as well, so a repeated or additional request that is not a SOAP
    // call would show up too.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().method, "POST");
    EXPECT_EQ(requests.front().path, "/TI.asmx");
  }
}

// Texts go in as element text, never as markup: Korean and "<&>" come back
// intact, an empty text is an empty element, a control character becomes a
// blank (the body stays well-formed XML), numbers are decimal.
TEST(ETaxSoap, TextsAreSentAsElementText) {
  etaxtest::Service svc;
  svc.soap.answerResult("RegistCorp", "1");
  // The character 0x01 is not allowed in XML 1.0 even when escaped, so it has to be replaced
  // before sending. It sits between the Korean text and the quotes, where the expected value has
  // its blank.
  const QString company = etaxSoapQ("(주)한빛<&>상사") + QChar(0x01) + etaxSoapQ("\"'");
  const auto r = GetBaroService_TISoap(svc.settings)
                     .RegistCorp(svc.settings.CERTKEY, svc.settings.NO, company, etaxSoapQ("똠양꿍 대표"), "", "", "",
                                 "", "", "", "", "", "", "", "", "", "a\tb\r\nc");
  ASSERT_TRUE(r.ok()) << r.text.toStdString();
  const SoapCall call = svc.soap.calls().at(0);
  EXPECT_EQ(call.param("CorpName"), etaxSoapQ("(주)한빛<&>상사 \"'").toStdString());
  EXPECT_EQ(call.param("CEOName"), etaxSoapQ("똠양꿍 대표").toStdString());
  // The loop looks at the element itself: BizType was passed as "", and it must be present and
  // empty rather than left out.
  for (const auto& p : call.params) {
    if (p.name == "BizType") {
      EXPECT_TRUE(p.empty);
    }
  }
  // Tab, CR and LF are control characters that XML does allow, so they are not turned into blanks
  // like 0x01.
  EXPECT_EQ(call.param("Email"), "a\tb\nc");  // XML reads CR LF as LF

  // A strict XML reader accepts the body as it was sent.
  QXmlStreamReader reader(QByteArray::fromStdString(call.body));
  while (!reader.atEnd()) reader.readNext();
  // The reader stops at the first error and atEnd() then turns true, so the loop ends for a broken
  // body too and hasError() tells the two cases apart.
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();

  // The number lies below the 32-bit minimum of -2147483648, so passing it through an int on the
  // way to text would change it.
  const QByteArray env =
      BaroEnvelope(etaxSoapQ("urn:x/"), etaxSoapQ("GetErrString"), {{etaxSoapQ("ErrCode"), qint64(-5000000000)}});
  EXPECT_TRUE(env.contains("<ErrCode>-5000000000</ErrCode>"));
  EXPECT_TRUE(env.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
  EXPECT_EQ(BaroSoapAction(etaxSoapQ("urn:x/"), etaxSoapQ("GetErrString")), QByteArray("\"urn:x/GetErrString\""));
}

// What the program relies on in the answers.
TEST(ETaxSoap, ResultConventions) {
  etaxtest::Service svc;
  BaroService_TISoap soap = GetBaroService_TISoap(svc.settings);
  const QString k = svc.settings.CERTKEY, c = svc.settings.NO;

  // One row pairs the answer's text with the parsed number and the two readings of it. "1"
  // succeeds but its key is not free, while " 2 " is trimmed to 2 and is both.
  struct IntCase {
    const char* answer;
    int value;
    bool succeeded;
    bool free;
  };
  for (const IntCase& t : std::vector<IntCase>{{"0", 0, true, false},
                                               {"1", 1, true, false},
                                               {"-5", -5, false, false},
                                               {" 2 ", 2, true, true},
                                               {"-11000", -11000, false, false}}) {
    SCOPED_TRACE(t.answer);
    svc.soap.answerResult("CheckMgtNumIsExists", t.answer);
    const auto r = soap.CheckMgtNumIsExists(k, c, "tv2612141200000");
    // ok() says only that the call brought a readable answer. For "-5" it is still true, and
    // BaroSucceeded is what reports the refusal, so callers need both checks.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, t.value);
    EXPECT_EQ(BaroSucceeded(r.value), t.succeeded);
    EXPECT_EQ(BaroMgtKeyFree(r.value), t.free);
  }

  svc.soap.answerResult("GetCertificateExpireDate", " -31100 ");
  auto cert = soap.GetCertificateExpireDate(k, c);
  ASSERT_TRUE(cert.ok());
  EXPECT_EQ(cert.value, " -31100 ");  // shown as it came
  // The code is recognised despite the blanks around it, although the value itself keeps them.
  EXPECT_TRUE(BaroNoCertificate(cert.value));
  svc.soap.answerResult("GetCertificateExpireDate", "2027-03-01");
  EXPECT_FALSE(BaroNoCertificate(soap.GetCertificateExpireDate(k, c).value));

  svc.soap.answerResult("GetBalanceCostAmount", "5000000000");
  const auto balance = soap.GetBalanceCostAmount(k, c);
  ASSERT_TRUE(balance.ok());
  // 5000000000 does not fit in 32 bits, so the balance has to stay 64 bits wide from parsing to
  // the result.
  EXPECT_EQ(balance.value, Q_INT64_C(5000000000));

  svc.soap.answerResult("GetLoginURL", "http://pages.test/login?id=a&pw=b");
  // The "&" has to come back as a plain character, not as an entity, or the address could not be
  // opened as it is.
  EXPECT_EQ(soap.GetLoginURL(k, c, "a", "b").value, "http://pages.test/login?id=a&pw=b");

  // GetErrString goes without CorpNum, and its text comes back.
  svc.soap.answer("GetErrString", [&](const SoapCall& call) {
    // The reply depends on the code received, so a wrong or missing ErrCode gives "?" and fails
    // the comparison below.
    return svc.soap.result(
        "GetErrString", call.param("ErrCode") == "-11000" ? etaxSoapQ("인증서가 만료되었습니다.").toStdString() : "?");
  });
  // Drops the calls recorded so far, so that at(0) below is the GetErrString call; the answer
  // scripted just before stays in force.
  svc.soap.clear();
  EXPECT_EQ(BaroErrorText(svc.settings, -11000), etaxSoapQ("인증서가 만료되었습니다."));
  EXPECT_FALSE(svc.soap.calls().at(0).hasParam("CorpNum"));

  // The four values pin the range: 3000 and 3999 are inside, 2500 and 4000 outside.
  EXPECT_TRUE(BaroIssued(3000));
  EXPECT_TRUE(BaroIssued(3999));
  EXPECT_FALSE(BaroIssued(2500));
  EXPECT_FALSE(BaroIssued(4000));
}

// The state answer, field by field; the first result counts, unknown
// elements are passed over.
TEST(ETaxSoap, StateAndManyResultsAreReadByTheFirstResult) {
  etaxtest::Service svc;
  svc.soap.answer("GetTaxInvoiceState", [&](const SoapCall&) {
    HttpReply r = svc.soap.resultXml("GetTaxInvoiceState",
                                     "<MgtKey>tv1</MgtKey><Unknown>x</Unknown><BarobillState>3100</BarobillState>"
                                     "<IsOpened>1</IsOpened><NTSSendDT>20261214</NTSSendDT>");
    // A second result element after the first one.
    const std::string second =
        "<GetTaxInvoiceStateResult><BarobillState>4000</BarobillState></GetTaxInvoiceStateResult>";
    // The second result goes just before the closing tag of the response, making the two siblings.
    // If that tag were not found, insert would throw instead of quietly testing a single result.
    r.body.insert(r.body.find("</GetTaxInvoiceStateResponse>"), second);
    return r;
  });
  const auto st = GetBaroService_TISoap(svc.settings).GetTaxInvoiceState(svc.settings.CERTKEY, "1", "tv1");
  ASSERT_TRUE(st.ok()) << st.text.toStdString();
  // 3100 comes from the first result; 4000 would mean that the second had overwritten it.
  EXPECT_EQ(st.value.BarobillState, 3100);
  EXPECT_EQ(st.value.MgtKey, QStringLiteral("tv1"));
  EXPECT_EQ(st.value.IsOpened, 1);
  EXPECT_EQ(st.value.NTSSendDT, QStringLiteral("20261214"));
  // An element absent from the answer leaves the optional without a value, which a caller can tell
  // from an empty text.
  EXPECT_FALSE(st.value.NTSSendKey.has_value());

  // Feeds the reader directly, without HTTP. It must step over the header, the stray Other element
  // and the Note, find the result named after the operation, and keep "2" although "1" follows.
  const BaroAnswer two = BaroReadAnswer(
      "<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Header/><s:Body>"
      "<Other/><CheckMgtNumIsExistsResponse xmlns='urn:x'><Note>n</Note>"
      "<CheckMgtNumIsExistsResult>2</CheckMgtNumIsExistsResult>"
      "<CheckMgtNumIsExistsResult>1</CheckMgtNumIsExistsResult></CheckMgtNumIsExistsResponse>"
      "</s:Body></s:Envelope>",
      QStringLiteral("CheckMgtNumIsExists"));
  ASSERT_EQ(two.failure, BaroFailure::None);
  EXPECT_EQ(two.result, QStringLiteral("2"));
}

// Every failure is a value with its Korean text, within the test's time-out.
TEST(ETaxSoap, EveryFailureIsAValueWithItsText) {
  etaxtest::Service svc;
  // The silent case below lasts until a time-out fires, so the limits are shortened for this test.
  etaxtest::ShortTimeouts shortTimeouts(1000, 1500);
  // A good answer, reused below with status 500 and 202: the body is readable, so only the status
  // can be the reason for the failure.
  const std::string ok = svc.soap.result("DeleteTaxInvoice", "1").body;
  struct FailCase {
    const char* name;
    HttpReply reply;
    BaroFailure failure;
  };
  // The expected kinds also fix which check wins. A fault is a Fault even with status 200, while a
  // good result under any status but 200 shown here is an HttpStatus failure. A readable answer
  // whose text is not a number, "OK", counts as BadAnswer.
  const std::vector<FailCase> cases = {
      {"fault", testsupport::SoapTestService::fault("Server was unable to process request"), BaroFailure::Fault},
      {"fault with 200",
       [] {
         HttpReply r = testsupport::SoapTestService::fault("x");
         r.status = 200;
         return r;
       }(),
       BaroFailure::Fault},
      {"HTTP 500", HttpReply::withStatus(500, "Internal error"), BaroFailure::HttpStatus},
      {"HTTP 500 with a result",
       [&] {
         HttpReply r = HttpReply::withStatus(500, ok);
         return r;
       }(),
       BaroFailure::HttpStatus},
      {"HTTP 202",
       [&] {
         HttpReply r = HttpReply::withStatus(202, ok);
         return r;
       }(),
       BaroFailure::HttpStatus},
      {"not XML", HttpReply::ok("<html><body>Service Unavailable"), BaroFailure::BadAnswer},
      {"empty body", HttpReply::ok(""), BaroFailure::BadAnswer},
      {"no result element", svc.soap.resultXml("Other", "1"), BaroFailure::BadAnswer},
      {"result not a number", svc.soap.result("DeleteTaxInvoice", "OK"), BaroFailure::BadAnswer},
      {"closed connection", HttpReply::close(), BaroFailure::Transport},
      {"silence", HttpReply::silence(), BaroFailure::TimeOut},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reply is queued for the one call that follows, so each case meets its own.
    svc.soap.queue("DeleteTaxInvoice", c.reply);
    QElapsedTimer clock;
    clock.start();
    const auto r = GetBaroService_TISoap(svc.settings).DeleteTaxInvoice(svc.settings.CERTKEY, "1", "tv1");
    // A bound in milliseconds, well above the shortened time-outs, so that a call which hangs
    // fails the test.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failure, c.failure);
    // The user sees the same text for each kind in the table; only the failure field tells them
    // apart.
    EXPECT_EQ(r.text, etaxSoapQ("바로빌 접속오류"));
  }

  // A refused connection: nothing listens on the port any more.
  ETaxSettings gone = svc.settings;
  {
    // The server lives only inside this block. It supplies a loopback address that was really in
    // use, and its end leaves the port without a listener.
    testsupport::HttpTestServer closed;
    gone.HOST = QString::fromStdString(closed.baseUrl());
  }
  const auto refused = GetBaroService_TISoap(gone).GetBalanceCostAmount(gone.CERTKEY, "1");
  EXPECT_EQ(refused.failure, BaroFailure::Transport);
  EXPECT_EQ(refused.text, etaxSoapQ("바로빌 접속오류"));

  // ErrorText of a failed GetErrString is the failure's text.
  svc.soap.queue("GetErrString", HttpReply::withStatus(500));
  // The caller gets a text to show even when the lookup of the error text itself fails.
  EXPECT_EQ(BaroErrorText(svc.settings, -1), etaxSoapQ("바로빌 접속오류"));
}

// A blank HOST sends nothing.
TEST(ETaxSoap, BlankHostSendsNothing) {
  etaxtest::Service svc;
  ETaxSettings none = svc.settings;
  // Blanks alone count as no host; the key and the company number stay valid, so HOST is the only
  // cause of the refusal.
  none.HOST = QStringLiteral("   ");
  BaroService_TISoap soap = GetBaroService_TISoap(none);
  const auto a = soap.RegistTaxInvoice(none.CERTKEY, none.NO, TaxInvoice{});
  const auto b = soap.GetCertificateExpireDate(none.CERTKEY, none.NO);
  EXPECT_EQ(a.failure, BaroFailure::NoHost);
  EXPECT_EQ(a.text, etaxSoapQ("바로빌 서버주소 없음"));
  EXPECT_EQ(b.text, etaxSoapQ("바로빌 서버주소 없음"));
  EXPECT_EQ(BaroErrorText(none, -3), etaxSoapQ("바로빌 서버주소 없음"));
  // Checked last, so it covers the two client calls and the BaroErrorText lookup together.
  EXPECT_EQ(svc.soap.server().requestCount(), 0u);
}

namespace {
// Qt takes a plain function pointer as its message handler, which cannot capture a local list, so
// the list is reached through this pointer. It is null except while the log test is capturing.
QStringList* g_log = nullptr;
// Keeps the text alone, whatever the message type, so debug lines are searched as well as
// warnings. Messages that arrive with no list set are dropped.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (g_log) g_log->append(text);
}
}  // namespace

// The account's password, the resident number and the partner key reach no
// log line, whatever the calls meet.
TEST(ETaxSoap, SecretsNeverReachTheLog) {
  etaxtest::Service svc;
  etaxtest::ShortTimeouts shortTimeouts(1000, 1200);
  ETaxSettings s = svc.settings;
  // The three secrets are distinctive strings, so finding a piece of one in a log line cannot be
  // chance.
  s.PW = QStringLiteral("PwSecret77");
  s.JUMIN = QStringLiteral("801231-1234567");
  s.CERTKEY = QStringLiteral("C0FFEE00-1111-4222-8333-SECRETKEY999");
  // Saved to the settings file so that the Load below reads real secrets while the log is being
  // captured.
  ASSERT_TRUE(s.Save(true));
  // The service's fault and page texts echo what it was sent.
  svc.soap.queue("RegistCorp", testsupport::SoapTestService::fault("bad PWD PwSecret77 801231-1234567"));
  svc.soap.queue("RegistCorp", HttpReply::withStatus(500, "PwSecret77"));
  svc.soap.queue("RegistCorp", HttpReply::silence());
  svc.soap.answerResult("GetLoginURL", "http://pages.test/?pw=PwSecret77");
  // The body is not XML, so the reader fails on text that contains the password; an error message
  // quoting the answer would be caught.
  svc.soap.queue("GetErrString", HttpReply::ok("PwSecret77 not xml"));

  QStringList log;
  g_log = &log;
  // The previous handler is kept because it must be put back before the local list goes out of
  // scope.
  const QtMessageHandler previous = qInstallMessageHandler(captureLog);
  const ETaxSettings loaded = ETaxSettings::Load();
  ASSERT_EQ(loaded.PW, "PwSecret77");
  BaroService_TISoap soap = GetBaroService_TISoap(svc.settings);
  // Three rounds for the three queued replies, in order: the fault, the status 500 and the
  // silence. The secrets travel as arguments, so the client can be made from the plain settings.
  for (int i = 0; i < 3; ++i)
    soap.RegistCorp(s.CERTKEY, s.NO, "a", "b", "c", "d", "e", "f", "g", "h", s.JUMIN, s.ID, s.PW, "i", "j", "k", "l");
  soap.GetLoginURL(s.CERTKEY, s.NO, s.ID, s.PW);
  soap.UpdateUserPWD(s.CERTKEY, s.NO, s.ID, s.PW);  // unscripted: a fault
  // BaroErrorText takes the key from the settings, not as an argument, so this copy carries the
  // secret key to the working loopback host.
  ETaxSettings withKey = svc.settings;
  withKey.CERTKEY = s.CERTKEY;
  BaroErrorText(withKey, -1);
  // The handler is removed first and the pointer cleared after, so no message meets a list that is
  // gone.
  qInstallMessageHandler(previous);
  g_log = nullptr;

  // Three RegistCorp calls, UpdateUserPWD and GetErrString fail, which makes five. Without this
  // check an empty log would pass the search below.
  EXPECT_GE(log.size(), 5);  // the failures were logged
  for (const QString& line : log) {
    EXPECT_FALSE(line.contains("PwSecret77")) << line.toStdString();
    // Fragments are searched, so a partly printed secret is found too. This one is the tail of the
    // resident number, and it also matches the company number 1234567890, which therefore may not
    // be logged here either.
    EXPECT_FALSE(line.contains("1234567")) << line.toStdString();
    EXPECT_FALSE(line.contains("SECRETKEY")) << line.toStdString();
  }
}
