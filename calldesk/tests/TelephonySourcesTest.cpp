// The telephone-service sources of the call-log window against a local
// peer that speaks the stand-ins' line protocol, and without a peer.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "CallDeskFixture.h"
#include "testsupport/QtWait.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/TelephonyPeer.h"
#include "CallGrid.h"
#include "CallerLookup.h"
#include "TelephonyRules.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "sync/xBackgroundPosts.h"
#include "sync/xHttpPost.h"
#include "text/xClock.h"
#include "uKVCallerMain.h"

using namespace cdtest;

namespace {


// The operator's side: answers requests from a table and records them.
std::unique_ptr<odtest::TelephonyPeerThread> startPeer(odtest::TelephonyAnswer answer) {
  return odtest::startTelephonyPeer(std::move(answer));
}

// The call-log window with its log table opened under the test root. The log is declared before
// the window, so the window, which only borrows it through LogTable, is destroyed first. Tests
// write their settings before they build a Window and expect StartCallerSources to find them, so
// the prepareRoot() call here must leave them in place.
struct Window {
  xDataSet log;
  TFormKVCallerMain w;
  Window() {
    prepareRoot();
    OpenKVCIDT(root(), log, false);
    w.LogTable = &log;
  }
};

// QN is switched on but no Link is set, so the login has nobody to talk to. It must end like an
// HTTP failure, code 500, and leave the rest of the window working.
TEST(TelephonySources, NoPeerBehavesAsAFailedLogin) {
  prepareRoot();
  userIni("QN", "UserOK", "Y");
  xIniWrite(xLogFile("KVCALLER.INI"), "SET", "CIDP1", "N");
  Window win;
  QElapsedTimer t;
  t.start();
  win.w.StartCallerSources(true);
  // The failure has to show at once; a start that waited out an answer time-out would freeze the
  // window.
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_EQ(win.w.windowTitle(), QStringLiteral(" CID 수신내역 : ☏ QN OPEN API: 기타http실패"));
  EXPECT_FALSE(win.w.qnLoggedIn());
  // Action 11 fetches the missed calls, which needs a login.
  EXPECT_FALSE(win.w.PopupMenuGrid->actions().at(11)->isEnabled());
  // Other sources still record.
  win.w.recorder()->RecordIncomingCall(1, 1, QString(), "2026.12.13 10:00", "0212345678", QString(), QString());
  EXPECT_EQ(win.w.Grid->rowCount(), 1);
}

TEST(TelephonySources, LoginCodesEventsAndMissedCalls) {
  // The peer's answer function captures code and missedDates by reference. They are declared
  // before the peer so that they outlive it, and a later change to code alters the next login's
  // answer.
  int code = 200;
  QStringList missedDates = {"2026-12-13 08:00", "garbage", "2026-12-13 09:30"};
  auto peer = startPeer([&](const QJsonObject& r) -> QJsonValue {
    const QString op = r.value("op").toString();
    if (op == "login") return code;
    if (op == "entries") return QJsonArray{"a"};
    if (op == "missedCallCount") return 3;
    if (op == "missedCalls")
      return QJsonArray{
          QJsonObject{{"caller", "0211110001"}, {"callee", "070"}, {"seq", "501"}, {"date", missedDates[0]}},
          QJsonObject{{"caller", "0211110002"}, {"callee", "070"}, {"seq", "502"}, {"date", missedDates[1]}},
          QJsonObject{{"caller", "0211110003"}, {"callee", "070"}, {"seq", "503"}, {"date", missedDates[2]}}};
    if (op == "missedSmsCount") return 2;
    if (op == "missedSms")
      return QJsonArray{QJsonObject{{"caller", "01011112222"},
                                    {"callee", "070"},
                                    {"message", "첫째\n문자"},
                                    {"seq", "601"},
                                    {"date", "2026-12-13 10:00"}},
                        QJsonObject{{"caller", "01033334444"},
                                    {"callee", "070"},
                                    {"message", "둘째"},
                                    {"seq", "602"},
                                    {"date", "2026-12-13 10:01"}}};
    if (op == "ackCall" || op == "ackSms") return true;
    // Undefined means that the peer sends no answer to the request.
    return QJsonValue(QJsonValue::Undefined);
  });
  // The two customers carry the numbers of the two text-message senders in KVM65, so that the
  // lookup can put their names into the rows.
  addCustomer({{{"KVM05", "        71"}, {"KVM01", "첫문자"}, {"KVM65", "01011112222"}}});
  addCustomer({{{"KVM05", "        72"}, {"KVM01", "둘문자"}, {"KVM65", "01033334444"}}});
  userIni("QN", "UserOK", "Y");
  userIni("QN", "Link", peer->name());
  // The account is stored scrambled; the login request further down must carry it in plain form.
  userIni("QN", "UserID", xScrambleAccount("shop1"));
  userIni("QN", "UserPW", xScrambleAccount("secret"));
  xIniWrite(xLogFile("KVCALLER.INI"), "SET", "CIDP1", "N");
  // A fixed clock gives the missed call dated "garbage" a known replacement, 2026.12.14 09:41.
  xSetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 41)); });
  Window win;
  CallerLookup lookup(root());
  win.w.OnLookupCaller = [&](const QString& n, const QString& m, TCallerData& d) {
    lookup.LookupCallerCustomer(n, m, d);
  };
  win.w.StartCallerSources(true);
  EXPECT_EQ(win.w.windowTitle(), QStringLiteral(" CID 수신내역 : ☏ QN OPEN API: 서버요청성공"));
  ASSERT_TRUE(win.w.qnLoggedIn());
  {
    const QJsonObject login = peer->requests().at(0);
    EXPECT_EQ(login.value("op").toString(), QStringLiteral("login"));
    EXPECT_EQ(login.value("kind").toInt(), 1);
    EXPECT_EQ(login.value("key").toString(), xDefaultQnAuthKey());
    EXPECT_EQ(login.value("user").toString(), QStringLiteral("shop1"));
    EXPECT_EQ(login.value("password").toString(), QStringLiteral("secret"));
  }

  // Call events: "200" live, "404" missed; the same sequence twice is one row.
  peer->onPeer([&] {
    peer->peer->event({{"event", "call"},
                       {"caller", "0212345678"},
                       {"callee", "07011112222"},
                       {"result", "200"},
                       {"clSeq", "11"},
                       {"miSeq", "x"}});
  });
  // The event crosses a socket and is handled by the event loop, so the row count is waited for
  // and not read directly.
  OD_WAIT_EQ(win.w.Grid->rowCount(), 1);
  // The row's key is "q" followed by the call's clSeq; duplicates are recognised by it.
  EXPECT_EQ(win.w.Grid->at(0).row.key, QStringLiteral("q11"));
  EXPECT_TRUE(win.w.Grid->at(0).row.buff.isEmpty());
  EXPECT_TRUE(win.w.MemoCID_R->toPlainText().contains(QStringLiteral("수신번호")));
  peer->onPeer([&] {
    peer->peer->event({{"event", "call"},
                       {"caller", "0299990000"},
                       {"callee", "070"},
                       {"result", "404"},
                       {"clSeq", "12"},
                       {"miSeq", ""}});
  });
  OD_WAIT_EQ(win.w.Grid->rowCount(), 2);
  EXPECT_EQ(win.w.Grid->at(1).row.buff, QStringLiteral("B"));
  // Sequence 12 comes again with another result. It must add no row to the grid or to the table.
  peer->onPeer([&] {
    peer->peer->event({{"event", "call"},
                       {"caller", "0299990000"},
                       {"callee", "070"},
                       {"result", "200"},
                       {"clSeq", "12"},
                       {"miSeq", ""}});
  });
  // A row that should not appear cannot be waited for, so the event gets a fixed time to arrive
  // before the count is checked.
  QTest::qWait(200);
  EXPECT_EQ(win.w.Grid->rowCount(), 2);
  win.log.table().refresh();
  EXPECT_EQ(win.log.table().recCount(), 2u);

  // Missed calls: one key (q503) is already in the log.
  {
    win.log.table().appendBlank();
    xCommitLocked(win.log.table(), [&] {
      win.log.setFieldText("CIDDATE", "2026.12.13");
      win.log.setFieldText("CIDSNUM", "q503");
    });
  }
  // Three records at this point: the two calls from events and the q503 row just added. The fetch
  // adds calls 501 and 502 and both text messages, which makes seven.
  const int before = int(win.log.table().recCount());
  win.w.PopupMenuGrid->actions().at(11)->trigger();
  win.log.table().refresh();
  EXPECT_EQ(int(win.log.table().recCount()), before + 2 + 2);
  // The count covers the four new rows, not all five entries that the peer lists.
  EXPECT_EQ(win.w.missedCount(), 4);
  QStringList acks;
  for (const QJsonObject& o : peer->requests())
    if (o.value("op").toString().startsWith("ack")) acks << o.value("op").toString() + " " + o.value("seq").toString();
  // Call 503 is acknowledged although it was not stored again; otherwise the service would go on
  // listing it. Within each kind the acknowledgements run from the last entry of the list to the
  // first, calls before text messages.
  EXPECT_EQ(acks, QStringList({"ackCall 503", "ackCall 502", "ackCall 501", "ackSms 602", "ackSms 601"}));
  // The rows: "B", their dates (the bad one with the clock's), two names.
  QMap<QString, CallRow> byKey;
  for (int i = 0; i < win.w.Grid->rowCount(); ++i) byKey[win.w.Grid->at(i).row.key] = win.w.Grid->at(i).row;
  // Checked before the lookups below because QMap's operator[] would insert an empty row for a
  // missing key.
  ASSERT_TRUE(byKey.contains("q501") && byKey.contains("q503") && byKey.contains("q601") && byKey.contains("q602"));
  EXPECT_EQ(byKey["q501"].dateTime, QStringLiteral("2026.12.13 08:00"));
  EXPECT_EQ(byKey["q501"].buff, QStringLiteral("B"));
  EXPECT_EQ(byKey["q601"].stat, QStringLiteral("S"));
  // The customer's name comes first, then an empty line, then the message, whose single "\n" has
  // become "\r\n".
  EXPECT_EQ(byKey["q601"].info, QStringLiteral(" 고 객 명: 첫문자\r\n\r\n첫째\r\n문자"));
  EXPECT_EQ(byKey["q602"].info, QStringLiteral(" 고 객 명: 둘문자\r\n\r\n둘째"));
  {
    // A second data set on the same files shows what was really written, independent of the
    // window's own table. Record numbers run from 1 to recCount() inclusive.
    xDataSet check;
    OpenKVCIDT(root(), check, false);
    bool garbage = false;
    for (uint32_t r = 1; r <= check.table().recCount(); ++r) {
      check.table().goTo(r);
      if (check.fieldText("CIDDATA") == "0211110002") {
        garbage = true;
        EXPECT_EQ(check.fieldText("CIDDATE") + " " + check.fieldText("CIDTIME"), QStringLiteral("2026.12.14 09:41"));
      }
    }
    // Without this flag the loop would pass silently if the record were not there at all.
    EXPECT_TRUE(garbage);
  }

  // Log-in codes: a second start logs out first and shows the new code.
  for (int c : {301, 405, 999}) {
    code = c;
    win.w.StartCallerSources(false);
    EXPECT_EQ(win.w.windowTitle(), xQnLoginCaption(c));
    EXPECT_FALSE(win.w.qnLoggedIn());
  }
  // The clock is shared by the whole program; an empty function ends the override for the tests
  // that follow.
  xSetClock({});
}

TEST(TelephonySources, ABadPeer) {
  prepareRoot();
  // The time-out is static and applies to every link. It is shortened so that the silent peer
  // costs 300 ms instead of seconds, and set back to 5000 at the end.
  TelephonyLink::setAnswerTimeoutMs(300);
  auto peer = startPeer([](const QJsonObject&) -> QJsonValue { return QJsonValue(QJsonValue::Undefined); });
  userIni("QN", "UserOK", "Y");
  userIni("QN", "Link", peer->name());
  xIniWrite(xLogFile("KVCALLER.INI"), "SET", "CIDP1", "N");
  Window win;
  QElapsedTimer t;
  t.start();
  win.w.StartCallerSources(true);  // the peer never answers
  EXPECT_LT(t.elapsed(), 2000);
  // A peer that stays silent gives the same caption as no peer at all.
  EXPECT_EQ(win.w.windowTitle(), xQnLoginCaption(500));
  // Malformed lines, an unknown event and 1 MB without a line end: dropped.
  peer->onPeer([&] {
    peer->peer->client->write("not json\n{\"x\":1}\n{\"event\":\"what\"}\n");
    // 1 << 20 is 1,048,576 bytes. The line end written next closes the overlong line, so the event
    // after it starts on a line of its own.
    peer->peer->client->write(QByteArray(1 << 20, 'a'));
    peer->peer->client->write("\n");
    peer->peer->event(
        {{"event", "call"}, {"caller", "0212345678"}, {"callee", "070"}, {"result", "200"}, {"clSeq", "1"}});
    peer->peer->client->flush();
  });
  // One row proves two things: the rubbish produced none, and the link still reads events after
  // it, even though the login failed.
  OD_WAIT_EQ(win.w.Grid->rowCount(), 1);
  // The peer goes away: the caption says so.
  peer->onPeer([&] { peer->peer->client->disconnectFromServer(); });
  OD_WAIT_TRUE(win.w.windowTitle().contains(QStringLiteral("연결이 끊어졌습니다")));
  EXPECT_FALSE(win.w.qnLoggedIn());
  TelephonyLink::setAnswerTimeoutMs(5000);
}

TEST(TelephonySources, RingsAndTheOutgoingCall) {
  auto peer = startPeer([](const QJsonObject& r) -> QJsonValue {
    if (r.value("op").toString() == "lineLogin") return r.value("line").toString() == "03";
    return QJsonValue(QJsonValue::Undefined);
  });
  prepareRoot();
  userIni("LGCEN", "UserOK", "Y");
  userIni("LGCEN", "Link", peer->name());
  userIni("LGCEN", "LINE", "2");
  userIni("LGCEN", "US03", "Y");
  userIni("LGCEN", "ID03", xScrambleAccount("070-1234-5678"));
  userIni("LGCEN", "PW03", xScrambleAccount("pw 3"));
  xIniWrite(xLogFile("KVCALLER.INI"), "SET", "CIDP1", "N");
  Window win;
  win.w.StartCallerSources(true);
  EXPECT_TRUE(win.w.lgLoggedIn());
  EXPECT_TRUE(win.w.MemoCID_L->toPlainText().contains(QStringLiteral("LG U+ 로그인 성공함 전화번호(070-1234-5678)")));
  const QJsonObject login = peer->requests().at(0);
  // The login carries the number without its dashes and the password without its space, while the
  // message and the grid row keep the number as it was entered.
  EXPECT_EQ(login.value("user").toString(), QStringLiteral("07012345678"));
  EXPECT_EQ(login.value("password").toString(), QStringLiteral("pw3"));
  auto ring = [&](const char* text) {
    peer->onPeer([&] { peer->peer->event({{"event", "ring"}, {"line", "03"}, {"text", text}}); });
  };
  // Events arrive in the order sent. If the ISDIAL:1 event made a row, it would come first, so the
  // second number in row 0 shows that it was passed over.
  ring("ISDIAL:1|CALLERID:01099990000");
  ring("ISDIAL:0|CALLERID:01012345678");
  OD_WAIT_EQ(win.w.Grid->rowCount(), 1);
  EXPECT_EQ(win.w.Grid->at(0).row.number, QStringLiteral("01012345678"));
  EXPECT_EQ(win.w.Grid->at(0).row.line, QStringLiteral("070-1234-5678"));
  // The outgoing call goes to line LINE + 1 with the number's digits.
  win.w.AdvStringGrid1->setCurrentIndex(win.w.Grid->index(0, 1));
  win.w.PopupMenuGrid->actions().at(0)->trigger();
  OD_WAIT_TRUE(peer->received(QStringLiteral("dial")));
  for (const QJsonObject& o : peer->requests())
    if (o.value("op").toString() == "dial") {
      EXPECT_EQ(o.value("line").toString(), QStringLiteral("03"));
      EXPECT_EQ(o.value("number").toString(), QStringLiteral("01012345678"));
    }
}

TEST(TelephonySources, UsageReportsGoOutInTheBackground) {
  testsupport::HttpTestServer http;
  http.setDefault(testsupport::HttpReply::silence());  // a server that never answers
  // Time-outs the test never reaches: a report ends only when it is given up.
  const xHttpTimeouts saved = xHttpPostTimeouts();
  // 600000 ms is ten minutes, far beyond the test's own limits.
  xSetHttpPostTimeouts({600000, 600000});
  prepareRoot();
  auto peer = startPeer([](const QJsonObject& r) -> QJsonValue {
    if (r.value("op").toString() == "login") return 200;
    if (r.value("op").toString() == "entries") return QJsonArray{"가&게", "b"};
    return QJsonValue(QJsonValue::Undefined);
  });
  userIni("QN", "UserOK", "Y");
  userIni("QN", "Link", peer->name());
  userIni("QN", "UserID", xScrambleAccount(QStringLiteral("a b&한")));
  xIniWrite(xLogFile("KVCALLER.INI"), "SET", "CIDP1", "N");
  xIniWrite(xLogFile("KVCALLER.INI"), "SET", "CIDIS", "8");
  xIniWrite(xLogFile("KVCALLER.INI"), "SET", "REPORTHOST", QString::fromStdString(http.baseUrl()));
  Window win;
  QElapsedTimer t;
  t.start();
  win.w.StartCallerSources(true);
  // The start returns while both reports still hang on the silent server.
  EXPECT_LT(t.elapsed(), 1500);
  ASSERT_TRUE(http.waitForRequests(2, 5000));
  // The two reports run side by side and may arrive in either order, so they are looked up by
  // path.
  std::map<std::string, testsupport::HttpRequest> byPath;
  for (const auto& r : http.requests()) byPath[r.path] = r;
  ASSERT_EQ(byPath.count("/call/csprogram/csMemCall.asp"), 1u);
  const testsupport::HttpRequest& usage = byPath["/call/csprogram/csMemCall.asp"];
  EXPECT_EQ(usage.method, "POST");
  // The clock is not fixed here, so the expected date comes from xNow() as well.
  EXPECT_EQ(usage.body, "MODE=GUEST&PCIDIS=8&QNOAIS=H&QNOALM=" + xNow().toString("yyyy.MM.dd").toStdString() +
                            "&QNOAID=a+b%26%c7%d1");
  EXPECT_EQ(usage.header("User-Agent"), xReportUserAgent().toStdString());
  EXPECT_EQ(usage.header("Content-Type"), "application/x-www-form-urlencoded");
  ASSERT_EQ(byPath.count("/call/csprogram/csMemCallTarn.asp"), 1u);
  EXPECT_EQ(byPath["/call/csprogram/csMemCallTarn.asp"].body, "MODE=GUEST&QNOATL=%b0%a1%26%b0%d4%2cb");

  // No host: nothing is sent.
  http.clearRequests();
  xIniWrite(xLogFile("KVCALLER.INI"), "SET", "REPORTHOST", QString());
  win.w.StartCallerSources(false);
  // The absence of a request can only be shown by letting a time pass, here half a second.
  EXPECT_FALSE(http.waitForRequests(1, 500));

  // CallDesk closing gives up the reports the silent server holds, and
  // nothing of them keeps running.
  EXPECT_EQ(xBackgroundPosts::program().running(), 2);
  xBackgroundPosts::program().stop();
  EXPECT_EQ(xBackgroundPosts::program().running(), 0);
  xSetHttpPostTimeouts(saved);
}

}  // namespace
