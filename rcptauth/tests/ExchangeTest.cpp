/*
 * Drives the engine over real loopback sockets against a fake approval server and checks what the
 * caller gets and what went over the wire. A script tells the server how to treat successive
 * connections: answer, stay silent, close, reset or send slowly. When an answer is lost,
 * authRequest opens further connections to cancel the request on the network, so the number of
 * connections is as much a part of the result as the return code. The dial-up tests put a counting
 * dialer under the same exchange.
 */
#include "AuthEngine.h"
#include "FakeApprovalServer.h"
#include "RcptTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

using namespace rcptauth;
using rtest::Behaviour;
using rtest::blanks;
using rtest::cp;
using rtest::FakeApprovalServer;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The calls OrderDesk makes before each request.
std::unique_ptr<AuthEngine> orderDeskEngine(int port, bool plain = true) {
  auto e = std::make_unique<AuthEngine>(odtest::home());
  e->setServer("127.0.0.1", port);
  e->setLogFile(1, odtest::home() + "/log/rcpt.log");
  e->setEncrypt(plain ? "N" : "Y");
  e->setBussinessCode("1234567890");
  e->setCorpNum("420");
  e->setJumCode("1234567890");
  return e;
}

// An untouched Behaviour answers with code 0000, so setting the message is enough for an approval.
Behaviour approve(const std::string& message = cp("정상승인되었습니다")) {
  Behaviour b;
  b.message = message;
  return b;
}

Behaviour of(Behaviour::Kind k) {
  Behaviour b;
  b.kind = k;
  return b;
}

// The port in the address is left 0, so the system picks a free one, which getsockname then reads
// back. The socket never listens and is closed at once, so a later connect to that port is
// refused.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

std::string fixtureFrame() {
  // The golden frame with OrderDesk's shop code and the default POS.
  std::string f = rtest::goldenFrame();
  // The frame starts with 20 header bytes; in the body the shop code takes 4 to 13 and the POS
  // number 14 to 17.
  f.replace(20 + 4, 10, "1234567890");
  f.replace(20 + 14, 4, "0001");
  return f;
}

TEST(RcptExchange, ApprovalRoundTrip) {
  FakeApprovalServer server;
  const std::string msg = cp("정상승인되었습니다");
  server.script({approve(msg)});
  auto e = orderDeskEngine(server.port());
  char result[kApprovalResultSize];
  ASSERT_EQ(e->userRequest(result, false, rtest::goldenArgs(), "", "", ""), 0);
  // This text stands in the name field, bytes 9 to 28 of the result, on success as well as on the
  // failures tested below.
  const std::string name = cp("INI 미사용");
  EXPECT_EQ(std::string(result, 53),
            "123456789" + name + blanks(20 - name.size()) + "0000" + msg + blanks(20 - msg.size()));
  ASSERT_EQ(server.connections().size(), 1u);
  const rtest::Connection c = server.connections()[0];
  EXPECT_EQ(c.header + c.frame, fixtureFrame());

  // A point identity is sent once, then blank again.
  e->setPointJumin("ABCD");
  ASSERT_EQ(e->userRequest(result, false, rtest::goldenArgs(), "", "", ""), 0);
  EXPECT_EQ(e->state().pointIdentity, blanks(13));
  ASSERT_EQ(e->userRequest(result, false, rtest::goldenArgs(), "", "", ""), 0);
  const auto cs = server.connections();
  ASSERT_EQ(cs.size(), 3u);
  // The first request after setPointJumin carries the identity padded to 13 bytes, the second one
  // blanks.
  EXPECT_EQ(cs[1].frame.substr(140, 13), "ABCD" + blanks(9));
  EXPECT_EQ(cs[2].frame.substr(140, 13), blanks(13));
}

// Runs userRequest against one kind of trouble at a time and checks return value, result code,
// text, duration and number of connections. The return value tells the stage that failed: -1
// connecting, -3 building, -5 receiving. A build fault is folded into -3 here, whereas
// buildApproval itself returns -5 for the same zero supply; the code 2029 still tells which fault
// it was.
TEST(RcptExchange, EveryFailureHasItsResultCodeAndText) {
  struct Case {
    const char* name;
    std::vector<Behaviour> script;
    bool refused;
    bool buildFails;
    int want;
    const char* code;
    const char* text;
    double minSeconds;
    double maxSeconds;
    std::size_t connections;
    int limit = 1;  // receive time limit, seconds
  };
  // A refusal by the server is a completed exchange and returns 0, so callers must read the code
  // at offset 29 to learn whether the request was approved.
  Behaviour refuse = approve(cp("거절"));
  refuse.code = "9999";
  // Header and body may arrive in one piece, and body bytes must not get lost when the header is
  // read.
  Behaviour oneWrite = approve();
  oneWrite.oneWrite = true;
  // A lower bound of 0.9 s proves that the limit of 1 s was really waited out. In the slow case
  // the gaps of 200 ms are far below the limit, so a limit that started again with every byte
  // would not expire; it has to cover the header as a whole.
  const Case cases[] = {
      {"refused port", {}, true, false, -1, "2302", "승인서버 Connect에러", 0, 2, 0},
      // A closed peer ends the wait at once, well before the limit of 5 s.
      {"close after the request",
       {of(Behaviour::Kind::CloseAfterRequest)},
       false,
       false,
       -5,
       "3206",
       "Head Receive Err",
       0,
       2.5,
       1,
       5},
      {"header only", {of(Behaviour::Kind::HeaderOnly)}, false, false, -5, "3206", "Data Receive Err", 0.9, 3.0, 1},
      {"silent", {of(Behaviour::Kind::Silent)}, false, false, -5, "3206", "Head Receive Err", 0.9, 3.0, 1},
      {"one byte every 200 ms",
       {of(Behaviour::Kind::SlowBytes)},
       false,
       false,
       -5,
       "3206",
       "Head Receive Err",
       0.9,
       3.0,
       1},
      {"header and body in one write", {oneWrite}, false, false, 0, "0000", "정상승인되었습니다", 0, 2, 1},
      {"code 9999", {refuse}, false, false, 0, "9999", "거절", 0, 2, 1},
      {"build failure", {approve()}, false, true, -3, "2029", "전문(공급가액에러)", 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApprovalServer server;
    server.script(c.script);
    auto e = orderDeskEngine(c.refused ? freePort() : server.port());
    e->setTimeout(c.limit);
    RequestArgs a = rtest::goldenArgs();
    // The fault is found before anything is sent, which is why this case expects no connection.
    if (c.buildFails) a.supply = 0;
    char result[kApprovalResultSize];
    const auto t0 = Clock::now();
    EXPECT_EQ(e->userRequest(result, false, a, "", "", ""), c.want);
    const double took = secondsSince(t0);
    EXPECT_GE(took, c.minSeconds);
    EXPECT_LE(took, c.maxSeconds);
    EXPECT_EQ(std::string(result + 29, 4), c.code);
    const std::string t = cp(c.text);
    // Texts must fit into 20 bytes: the subtraction is unsigned and would wrap for a longer one.
    EXPECT_EQ(std::string(result + 33, 20), t + blanks(20 - t.size()));
    const std::string name = cp("INI 미사용");
    EXPECT_EQ(std::string(result + 9, 20), name + blanks(20 - name.size()));
    server.waitFor(c.connections, std::chrono::milliseconds(200));
    EXPECT_EQ(server.connections().size(), c.connections);
  }
  // The connect text fills its field exactly (8 + 1 + 7 + 4 bytes in CP949), so it is followed by
  // no blank.
  EXPECT_EQ(cp("승인서버 Connect에러").size(), 20u);
}

TEST(RcptExchange, OpenRequestAndItsLostAnswer) {
  FakeApprovalServer server;
  Behaviour b = approve(cp("가맹점확인"));
  b.merchant = cp("가나상회");
  server.script({b, of(Behaviour::Kind::Silent)});
  auto e = orderDeskEngine(server.port());
  e->setTimeout(1);
  char open[kOpenResultSize];
  std::memset(open, '#', sizeof open);
  ASSERT_EQ(e->openRequest(open), 0);
  const std::string name = cp("가나상회");
  const std::string msg = cp("가맹점확인");
  EXPECT_EQ(std::string(open, 44), name + blanks(20 - name.size()) + "0000" + msg + blanks(20 - msg.size()));
  ASSERT_EQ(server.connections().size(), 1u);
  EXPECT_EQ(server.connections()[0].header, std::string("0100") + '\0' + "CR_OPEN_SVR" + std::string(4, '\0'));

  std::memset(open, '#', sizeof open);
  // Unlike userRequest, a failed openRequest writes no code or text: the buffer keeps its old
  // content and the return value is the sole sign of failure.
  EXPECT_EQ(e->openRequest(open), -2);
  EXPECT_EQ(std::string(open, 44), std::string(44, '#'));
}

// The body a network cancel rebuilds from a stored request.
std::string cancelOf(const std::string& request, char flag) {
  std::string b = request;
  // Turns the 0200 request into a 0400 one, sets the cancel mark at 136 and resets the block from
  // 153 to 186, so text, original number and date are dropped. The flag lands at 153 + 6 = 159.
  // Everything else, amounts and time included, stays as sent.
  b.replace(0, 4, "0400");
  b[136] = '1';
  b.replace(153, 34, " 1.29 " + std::string(1, flag) + blanks(27));
  return b;
}

TEST(RcptExchange, LostAnswerIsCancelledOnTheNetwork) {
  FakeApprovalServer server;
  // One entry has to serve three connections, so the last entry of a script goes on applying to
  // later ones.
  server.script({of(Behaviour::Kind::Silent)});
  auto e = orderDeskEngine(server.port());
  e->setTimeout(1);
  char result[kApprovalResultSize];
  RequestArgs a = rtest::goldenArgs();
  a.dateTime.clear();  // the current time is taken
  // The caller gets the failure of the request itself; the two cancels that follow do not change
  // it.
  ASSERT_EQ(e->authRequest(result, a), -5);
  EXPECT_EQ(std::string(result + 29, 4), "3206");
  ASSERT_TRUE(server.waitFor(3, std::chrono::milliseconds(500)));
  const auto cs = server.connections();
  ASSERT_EQ(cs.size(), 3u);
  const std::string& req = cs[0].frame;
  EXPECT_EQ(req.substr(0, 4), "0200");
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cs[i].header, cs[0].header);
    EXPECT_EQ(cs[i].frame.substr(0, 4), "0400");
    // The request took its time from the clock, so the cancel must repeat these 12 bytes from the
    // stored request. Reading the clock again could give another second and no match.
    EXPECT_EQ(cs[i].frame.substr(41, 12), req.substr(41, 12));
    EXPECT_EQ(cs[i].frame, cancelOf(req, 'N'));
  }
}

TEST(RcptExchange, NoNetworkCancelWithoutTheCounter) {
  char result[kApprovalResultSize];
  // No counter, no cancel; CaUserRequest never cancels.
  for (bool user : {false, true}) {
    FakeApprovalServer s2;
    s2.script({of(Behaviour::Kind::Silent)});
    auto e2 = orderDeskEngine(s2.port());
    e2->setTimeout(1);
    if (!user) e2->setAutoCancelCounter(0);
    const int rc = user ? e2->userRequest(result, false, rtest::goldenArgs(), "", "", "")
                        : e2->authRequest(result, rtest::goldenArgs());
    EXPECT_EQ(rc, -5);
    // Leaves time for a cancel sent by mistake to arrive before the connections are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s2.connections().size(), 1u);
  }
}

TEST(RcptExchange, AnAnsweredCancelEndsTheLoop) {
  char result[kApprovalResultSize];
  FakeApprovalServer s3;
  s3.script({of(Behaviour::Kind::Silent), approve()});
  auto e3 = orderDeskEngine(s3.port());
  e3->setTimeout(1);
  // The second connection is the cancel, and its answer stops further attempts, so two connections
  // are made instead of three. The approval still counts as failed.
  EXPECT_EQ(e3->authRequest(result, rtest::goldenArgs()), -5);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(s3.connections().size(), 2u);
}

TEST(RcptExchange, EncipheredRequestAnswerAndCancel) {
  FakeApprovalServer server;
  const std::string msg = cp("승인");
  server.script({approve(msg), of(Behaviour::Kind::Silent), approve()});
  auto e = orderDeskEngine(server.port(), false);
  e->setTimeout(1);
  char result[kApprovalResultSize];
  ASSERT_EQ(e->userRequest(result, false, rtest::goldenArgs(), "", "", "TEXT"), 0);
  EXPECT_EQ(std::string(result + 29, 4 + msg.size()), "0000" + msg);
  auto cs = server.connections();
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_TRUE(cs[0].enciphered);
  EXPECT_EQ(cs[0].header.substr(0, 4), "0192");

  ASSERT_EQ(e->authRequest(result, rtest::goldenArgs()), -5);
  ASSERT_TRUE(server.waitFor(3, std::chrono::milliseconds(500)));
  cs = server.connections();
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[2].header, cs[1].header);
  EXPECT_EQ(cs[2].frame.size(), 192u);
  // The recorded plain text includes the two fill bytes. They are cut off before the cancel is
  // worked out and added again, since the cancel is enciphered anew from 190 bytes.
  EXPECT_EQ(cs[2].plain, cancelOf(cs[1].plain.substr(0, 190), 'Y') + std::string(2, '\0'));
}

// Takes the place of a modem: up decides whether dialling succeeds, and the counters show how
// often the engine dialled and hung up.
class FakeDialer : public Dialer {
 public:
  bool dial(const DialParams& p, std::string& error) override {
    ++dials;
    number = p.number;
    if (!up) error = "no carrier";
    linked = up;
    return up;
  }
  void hangUp() override {
    ++hangUps;
    linked = false;
  }
  bool up = true;
  bool linked = false;
  int dials = 0;
  int hangUps = 0;
  std::string number;
};

TEST(RcptExchange, DialUpCheckBytesAndOwnLink) {
  FakeApprovalServer server;
  Behaviour wrong = approve();
  wrong.wrongCheckBytes = true;
  server.script({approve(), wrong, approve()});
  auto e = orderDeskEngine(server.port());
  e->setModem("0801234567", "ATZ", "3", 1, 0, 60);
  // Must come after setModem, which would otherwise leave its own port in place of the server's.
  e->setServer("127.0.0.1", server.port());
  e->setTimeout(1);
  auto dialer = std::make_unique<FakeDialer>();
  // The engine takes ownership of the dialer below; this pointer stays usable as long as the
  // engine keeps it.
  FakeDialer* d = dialer.get();
  e->setDialer(std::move(dialer));
  char result[kApprovalResultSize];
  ASSERT_EQ(e->userRequest(result, false, rtest::goldenArgs(), "", "", ""), 0);
  EXPECT_EQ(d->dials, 1);
  EXPECT_EQ(d->hangUps, 1);
  EXPECT_EQ(d->number, "0801234567");
  auto cs = server.connections();
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].frame[187], 'C');
  // The frame passed in already contains its check bytes, so they must not count towards the
  // result.
  EXPECT_EQ(cs[0].frame.substr(188, 2), checkBytes(cs[0].frame));

  // An answer with wrong check bytes is cancelled on the network even by userRequest, which sends
  // no cancel after a lost answer.
  EXPECT_EQ(e->userRequest(result, false, rtest::goldenArgs(), "", "", ""), -5);
  EXPECT_EQ(std::string(result + 29, 4), "3207");
  EXPECT_EQ(std::string(result + 33, 20), "Data Checksum Err" + blanks(3));
  ASSERT_TRUE(server.waitFor(3, std::chrono::milliseconds(500)));
  cs = server.connections();
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[2].frame.substr(0, 4), "0400");
  // Two dials for three connections: the request and its cancel share one link, which is hung up
  // once after both.
  EXPECT_EQ(d->dials, 2);
  EXPECT_EQ(d->hangUps, 2);

  // A failed dial: a notice, then the connection fails as a dial-up error;
  // nothing to hang up.
  d->up = false;
  std::vector<std::string> notices;
  e->setMessageHandler([&](int kind, const std::string& text) {
    if (kind == 0) notices.push_back(text);
    return 0;
  });
  // A failed dial does not stop the attempt to connect, so the port has to be a dead one for the
  // request to fail.
  e->setServer("127.0.0.1", freePort());
  EXPECT_EQ(e->userRequest(result, false, rtest::goldenArgs(), "", "", ""), -1);
  EXPECT_EQ(std::string(result + 29, 4), "2302");
  const std::string t = cp("전화접속에러");
  EXPECT_EQ(std::string(result + 33, 20), t + blanks(20 - t.size()));
  EXPECT_EQ(notices, std::vector<std::string>{"no carrier"});
  EXPECT_EQ(e->state().dialResult, 0);
  EXPECT_EQ(d->hangUps, 2);
}

TEST(RcptExchange, ResetPeerNeverKillsTheHost) {
  FakeApprovalServer server;
  server.script({of(Behaviour::Kind::Reset)});
  auto e = orderDeskEngine(server.port());
  e->setTimeout(1);
  char result[kApprovalResultSize];
  for (int i = 0; i < 5; ++i) {
    // Writing to a connection the peer has reset raises SIGPIPE, which ends the process by
    // default, so getting through the loop is the real test. Either code is accepted because the
    // moment at which the reset is noticed varies.
    const int rc = e->userRequest(result, false, rtest::goldenArgs(), "", "", "");
    EXPECT_TRUE(rc == -1 || rc == -5) << rc;
  }
}

}  // namespace
