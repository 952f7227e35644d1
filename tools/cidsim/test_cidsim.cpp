// The commands of the stand-in device, and its frames read back by the
// decoder of its model.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "CidSim.h"
#include "text/xClock.h"
#include "testsupport/TestPaths.h"

TEST(CidSim, CommandsGiveTheModelsFrames) {
  xFixedClock clock(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
  struct Case {
    const char* model;
    const char* line;
    int calls;  // calls the model's decoder finds in the bytes
    const char* number;
    bool error;
  };
  const Case cases[] = {
      {"7", "call 2 0212345678", 1, "0212345678", false},
      {"7", "stored 1 12311230 01012345678", 1, "01012345678", false},
      {"8", "stored 1 12311230 01012345678", 0, "", true},
      {"4", "raw 50 70 71 5f", 1, "01", false},
      {"4", "raw 50 7g", 0, "", true},
      {"4", "raw 100", 0, "", true},
      {"5", "call 1 0311112222", 1, "0311112222", false},
      {"9", "call 12 01012345678", 1, "01012345678", false},
      {"8", "call x 02", 0, "", true},
      {"8", "dial 1 02", 0, "", true},
  };
  for (const Case& c : cases) {
    CidSim sim(QString::fromLatin1(c.model));
    const CidSim::Reply r = sim.command(QString::fromLatin1(c.line));
    EXPECT_EQ(!r.message.isEmpty(), c.error) << c.line;
    auto d = xMakeCallerDecoder(QString::fromLatin1(c.model), false, QString());
    int calls = 0;
    for (const CallerEvent& e : d->decode(1, r.bytes))
      if (e.kind == CallerEvent::Kind::Call) {
        ++calls;
        EXPECT_EQ(e.number.trimmed(), QString::fromLatin1(c.number)) << c.line;
      }
    EXPECT_EQ(calls, c.calls) << c.line;
  }
  CidSim sim(QStringLiteral("8"));
  EXPECT_EQ(sim.command(QStringLiteral("split 3")).bytes, QByteArray());
  EXPECT_EQ(sim.command(QStringLiteral("call 1 02")).pieces, 3);
  EXPECT_TRUE(sim.command(QStringLiteral("quit")).quit);
  // The test query is answered; other bytes are not.
  EXPECT_FALSE(sim.answer(SendUsbCallStarQuery()).isEmpty());
  EXPECT_TRUE(sim.answer("SIE").isEmpty());
  EXPECT_FALSE(CidSim(QStringLiteral("7")).answer("SME").isEmpty());
}

// A model 7 box stamps a live call with its own clock, which runs with the
// PC's: CallDesk, which takes the box's stamp, logs the minute it rang; a
// stamp given with the call is the clock of a box set otherwise.
TEST(CidSim, ALiveCallCarriesTheBoxsClock) {
  xFixedClock clock(QDateTime(QDate(2027, 3, 4), QTime(12, 16, 40)));
  const struct {
    const char* command;
    const char* dateTime;
  } cases[] = {
      {"call 1 0212345678", "2027.03.04 12:16"},
      {"call 2 0212345678 12311230", "2027.12.31 12:30"},
  };
  for (const auto& c : cases) {
    const CidSim::Reply r = CidSim(QStringLiteral("7")).command(QString::fromLatin1(c.command));
    ASSERT_TRUE(r.message.isEmpty()) << c.command;
    const CallerEvents events = xMakeCallerDecoder(QStringLiteral("7"), false, QString())->decode(1, r.bytes);
    const auto call = std::find_if(events.begin(), events.end(),
                                   [](const CallerEvent& e) { return e.kind == CallerEvent::Kind::Call; });
    ASSERT_NE(call, events.end()) << c.command;
    EXPECT_EQ(call->dateTime, QString::fromLatin1(c.dateTime)) << c.command;
  }
  // Other models carry no clock: a stamp is no part of their call.
  EXPECT_FALSE(CidSim(QStringLiteral("8")).command(QStringLiteral("call 1 02 12311230")).message.isEmpty());
}

#include <QJsonArray>

#include "ServiceSim.h"

TEST(ServiceSim, AnswersEventsAndMissedLists) {
  ServiceSim sim;
  EXPECT_EQ(sim.command("code 405").message, QStringLiteral("log-in answer: 405"));
  QString note;
  EXPECT_EQ(sim.answer({{"op", "login"}, {"user", "shop"}, {"password", "secret"}}, &note).toInt(), 405);
  EXPECT_FALSE(note.contains("secret"));
  EXPECT_TRUE(note.contains("user=shop"));
  const ServiceSim::Reply call = sim.command("call 0212345678 07011112222 200 7");
  EXPECT_EQ(call.event.value("event").toString(), QStringLiteral("call"));
  EXPECT_EQ(call.event.value("clSeq").toString(), QStringLiteral("7"));
  EXPECT_EQ(sim.command("ring 03 ISDIAL:0|CALLERID:01012345678").event.value("text").toString(),
            QStringLiteral("ISDIAL:0|CALLERID:01012345678"));
  EXPECT_EQ(sim.command("sms 01011112222 070 9 두 줄 문자").event.value("message").toString(),
            QStringLiteral("두 줄 문자"));
  sim.command("missed 0211110001 070 501 2026-12-13 08:00");
  sim.command("missed 0211110002 070 502 garbage x");
  EXPECT_EQ(sim.answer({{"op", "missedCallCount"}, {"kind", 1}}, nullptr).toInt(), 2);
  EXPECT_EQ(sim.answer({{"op", "missedCalls"}, {"kind", 1}, {"from", 0}, {"count", 2}}, nullptr).toArray().size(), 2);
  sim.apply({{"op", "ackCall"}, {"seq", "501"}});
  EXPECT_EQ(sim.answer({{"op", "missedCallCount"}, {"kind", 1}}, nullptr).toInt(), 1);
  sim.command("lines off");
  EXPECT_FALSE(sim.answer({{"op", "lineLogin"}, {"line", "01"}}, nullptr).toBool());
  EXPECT_TRUE(sim.command("quit").quit);
  EXPECT_TRUE(sim.command("what").message.contains("commands:"));
}

namespace {
// Runs cidsim with `args` (stdin closed); its exit status, stdout in `out`.
int runCidSim(const std::string& args, std::string* out) {
  FILE* p = ::popen((std::string(CIDSIM_EXE) + " " + args + " </dev/null 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out->append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

// --help prints the usage on stdout and ends; a wrong command line ends with
// 2 and opens no device (whose path would be the first line of stdout).
TEST(CidSim, HelpAndWrongCommandLines) {
  struct Case {
    const char* args;
    int exitCode;
  };
  for (const Case& c :
       {Case{"--help", 0}, Case{"-h", 0}, Case{"--model 7 --help", 0}, Case{"--bogus x", 2}, Case{"--model 6", 2},
        Case{"--model", 2}, Case{"--map LPT1", 2}, Case{"--service", 2}, Case{"--service S --code x", 2}}) {
    std::string out;
    EXPECT_EQ(runCidSim(c.args, &out), c.exitCode) << c.args;
    if (c.exitCode == 0)
      EXPECT_NE(out.find("usage: cidsim"), std::string::npos) << c.args << ": " << out;
    else
      EXPECT_EQ(out, "") << c.args;
  }
}
