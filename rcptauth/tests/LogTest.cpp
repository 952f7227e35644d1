/*
 * Tests the log that AuthEngine writes after setLogFile(): its line format, its masking of
 * identities, its file modes and the paths it accepts. Most tests run real exchanges, against a
 * FakeApprovalServer where an answer is needed, then read the file back and search its bytes.
 * Searches for text that must be absent are backed by checks that the log is not empty or that the
 * data was really sent, so they cannot pass on nothing. Two tests call maskFrame() and
 * maskForLog() directly with frames built by hand.
 */
#include "AuthEngine.h"
#include "FakeApprovalServer.h"
#include "RcptTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

using namespace rcptauth;
using rtest::cp;

namespace {

// A file that cannot be opened gives an empty string, so callers check for content before they
// search for something absent. Binary mode keeps each CR LF as written.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The log without the numbers the exchange writes on its own, which may
// share a run of digits with a buyer's by chance: the fake server's port
// and the clock's "YYYYMMDDHHMMSS" of a request sent between `from` and `to`.
std::string withoutOwnNumbers(std::string log, int port, std::time_t from, std::time_t to) {
  // Replaces every occurrence. The loop ends only because no replacement contains the text it
  // stands for, which a new pair must keep to.
  auto blank = [&log](const std::string& what, const std::string& by) {
    for (std::size_t at; (at = log.find(what)) != std::string::npos;) log.replace(at, what.size(), by);
  };
  blank("ServerPort: " + std::to_string(port), "ServerPort: <port>");
  // Tries every second from the first to the last inclusive, as the exchange may have taken its
  // clock at any of them. Each stamp is 14 digits in local time.
  for (std::time_t t = from; t <= to; ++t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
    blank(stamp, "<stamp>");
  }
  return log;
}

TEST(RcptLog, OneApprovalLoggedMaskedWithNoSecrets) {
  // Server and settings file must hold the same key, or the enciphered round could not be read by
  // the server.
  rtest::FakeApprovalServer server("K9x7Q2w8");  // the key of the settings below
  rtest::Behaviour b;
  b.message = cp("정상승인");
  server.script({b});
  rtest::writeFile(odtest::home() + "/rcptauth.ini", "[Dialup]\nPassword=Sesame-4711\n[Encrypt]\nKey=K9x7Q2w8\n");
  for (bool enciphered : {false, true}) {
    SCOPED_TRACE(enciphered);
    AuthEngine e(odtest::home());
    // The test makes neither of these folders itself, so setLogFile() has to create both levels.
    const std::string path = odtest::home() + "/logs/deep/" + (enciphered ? "enc.log" : "plain.log");
    ASSERT_EQ(e.setLogFile(1, path), 1);
    e.setServer("127.0.0.1", server.port());
    e.setEncrypt(enciphered ? "Y" : "N");
    e.setBussinessCode("1234567890");
    e.setCorpNum("420");
    const RequestArgs a = rtest::goldenArgs();
    char result[kApprovalResultSize];
    e.setPointJumin("X001011234568");  // a keyed identity refuses a numeric point identity
    ASSERT_EQ(e.userRequest(result, false, a, "", "", ""), 0);
    EXPECT_EQ(std::string(result + 29, 4), "0000");

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string log = readAll(path);
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(log.substr(log.size() - 2), "\r\n");
    // Every entry starts with its stamp and ends in CR LF.
    std::size_t pos = 0;
    int lines = 0;
    const std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )");
    while (pos < log.size()) {
      const auto end = log.find("\r\n", pos);
      ASSERT_NE(end, std::string::npos);
      const std::string line = log.substr(pos, end - pos);
      EXPECT_TRUE(std::regex_search(line, stamp)) << line;
      // A line feed without its carriage return would hide a second, unstamped line inside this
      // entry.
      EXPECT_EQ(line.find('\n'), std::string::npos);
      pos = end + 2;
      ++lines;
    }
    EXPECT_GT(lines, 8);
    EXPECT_EQ(log.find("01098765432"), std::string::npos);
    // Masking leaves the last four digits: 11 digits become seven stars and 5432. The point
    // identity keeps its X as well, so its 12 digits become eight stars and 4568. Finding the
    // masked forms proves that the fields were logged at all.
    EXPECT_NE(log.find("*******5432"), std::string::npos);
    EXPECT_EQ(log.find("001011234568"), std::string::npos);
    EXPECT_NE(log.find("X********4568"), std::string::npos);
    EXPECT_EQ(log.find("Sesame-4711"), std::string::npos);
    EXPECT_EQ(log.find("K9x7Q2w8"), std::string::npos);
    EXPECT_EQ(log.find("quietfrog"), std::string::npos);
    EXPECT_NE(log.find(cp("서버 연결 성공")), std::string::npos);
    EXPECT_NE(log.find(cp("정상승인")), std::string::npos);
  }
}

TEST(RcptLog, PathRules) {
  AuthEngine e(odtest::home());
  const std::string first = odtest::home() + "/a/first.log";
  const std::string second = odtest::home() + "\\b\\second.log";
  // With the flag at 0 the call succeeds but touches nothing on disk, not even the folder.
  EXPECT_EQ(e.setLogFile(0, first), 1);
  EXPECT_FALSE(exists(odtest::home() + "/a"));
  ASSERT_EQ(e.setLogFile(1, first), 1);
  e.setServer("127.0.0.1", 1);
  char result[kApprovalResultSize];
  e.setEncrypt("N");
  e.setBussinessCode("1234567890");
  e.setCorpNum("420");
  // The outcome of the request does not matter here and is not checked; the attempt alone has to
  // leave entries in the log.
  e.userRequest(result, false, rtest::goldenArgs(), "", "", "");
  const std::size_t firstSize = readAll(first).size();
  EXPECT_GT(firstSize, 0u);
  // "\" separators, and only the second file grows afterwards.
  ASSERT_EQ(e.setLogFile(1, second), 1);
  e.userRequest(result, false, rtest::goldenArgs(), "", "", "");
  EXPECT_EQ(readAll(first).size(), firstSize);
  EXPECT_GT(readAll(odtest::home() + "/b/second.log").size(), 0u);

  rtest::writeFile(odtest::home() + "/plainfile", "x");
  // A plain file stands where a folder would be needed, so the path cannot be created. The two
  // calls after it are refused for a drive letter and for a name without a folder.
  EXPECT_EQ(e.setLogFile(1, odtest::home() + "/plainfile/sub/x.log"), -1);
  EXPECT_EQ(e.setLogFile(1, "C:\\TEST.TXT"), -1);
  EXPECT_EQ(e.setLogFile(1, "TEST.TXT"), -1);
  // A refused path does not leave the earlier log in use: second.log was open before these calls,
  // and nothing is open after them.
  EXPECT_FALSE(e.log().isOpen());
  EXPECT_FALSE(exists("TEST.TXT"));
}

TEST(RcptLog, MaskKeepsTheLastFourDigits) {
  std::string f(190, ' ');
  f.replace(91, 11, "01098765432");
  f.replace(140, 13, "9001011234568");
  const std::string m = maskFrame(f);
  // The field at 91 is 20 bytes wide: seven stars, the last four digits and nine blanks. The one
  // at 140 is 13 wide and full. A frame too short to reach either field comes back unchanged.
  EXPECT_EQ(m.substr(91, 20), "*******5432" + std::string(9, ' '));
  EXPECT_EQ(m.substr(140, 13), "*********4568");
  EXPECT_EQ(maskFrame("0190"), "0190");
}

// Reports a connected line at once without dialling, so an engine set up with setModem() goes on
// to the fake server over TCP.
class LinkDialer : public Dialer {
 public:
  bool dial(const DialParams&, std::string&) override { return true; }
  void hangUp() override {}
};

// Every road an exchange can take, plain and enciphered, with a telephone
// identity, a 16-digit card number and a point identity: the log shows none
// of their leading digits (no run of five), whatever was sent or received.
TEST(RcptLog, NoIdentityInClearOnAnyRoad) {
  enum class Road { Approved, LostThenCancelAnswered, CancelUnanswered, CheckBytesThenCancel, Open, MerchantCheck };
  const struct {
    Road road;
    const char* what;
  } roads[] = {
      {Road::Approved, "approved"},
      {Road::LostThenCancelAnswered, "answer lost, cancel answered"},
      {Road::CancelUnanswered, "answer lost, cancel unanswered"},
      {Road::CheckBytesThenCancel, "check bytes wrong, cancel"},
      {Road::Open, "open"},
      {Road::MerchantCheck, "merchant check"},
  };
  // A telephone is a keyed identity, whose point identity is keyed too; a
  // card number is read, and takes a numeric point identity.
  const struct {
    std::string identity;
    int kind;
    std::string point;
  } buyers[] = {{"01098765432", 1, "X001011234568"}, {"9410123456789012", 0, "8001011234567"}};
  // Numbers the log files, so each of the 24 combinations of road, cipher and buyer reads only its
  // own entries.
  int run = 0;
  for (const auto& r : roads)
    for (bool enciphered : {false, true})
      for (const auto& buyer : buyers) {
        const std::string& identity = buyer.identity;
        const std::string& point = buyer.point;
        SCOPED_TRACE(std::string(r.what) + (enciphered ? " enciphered " : " plain ") + identity);
        rtest::FakeApprovalServer server;
        // Numbers of the exchange that share no run of digits with the buyer's.
        rtest::Behaviour answer;
        answer.message = cp("정상승인");
        answer.approvalNo = "777888999";
        rtest::Behaviour silent;
        silent.kind = rtest::Behaviour::Kind::Silent;
        rtest::Behaviour wrong = answer;
        wrong.wrongCheckBytes = true;
        switch (r.road) {
          case Road::Approved:
            server.script({answer});
            break;
          case Road::LostThenCancelAnswered:
            // The first behaviour meets the request and the second meets the cancel that the
            // engine sends by itself once the answer fails to come.
            server.script({silent, answer});
            break;
          case Road::CancelUnanswered:
            server.script({silent, silent});
            break;
          case Road::CheckBytesThenCancel:
            server.script({wrong, answer});
            break;
          case Road::Open:
          case Road::MerchantCheck:
            server.script({answer});
            break;
        }
        // Every stamp the road's log may carry, from its opening line on.
        const std::time_t sentFrom = std::time(nullptr);
        AuthEngine e(odtest::home());
        const std::string path = odtest::home() + "/roads/" + std::to_string(++run) + ".log";
        ASSERT_EQ(e.setLogFile(1, path), 1);
        e.setServer("127.0.0.1", server.port());
        e.setEncrypt(enciphered ? "Y" : "N");
        e.setBussinessCode("5559998880");
        e.setCorpNum("420");
        // A small limit keeps the roads with a silent server short, and a single cancel attempt
        // makes two frames the expected number.
        e.setTimeout(1);
        e.setAutoCancelCounter(1);
        if (r.road == Road::CheckBytesThenCancel) {
          e.setModem("0801234567", "ATZ", "3", 1, 0, 60);
          e.setServer("127.0.0.1", server.port());
          e.setDialer(std::make_unique<LinkDialer>());
        }
        RequestArgs a = rtest::goldenArgs();
        a.identity = identity;
        a.identityKind = buyer.kind;
        a.supply = 7000;
        a.vat = 700;
        char result[kApprovalResultSize];
        char open[kOpenResultSize];
        std::size_t frames = 1;
        switch (r.road) {
          case Road::Approved:
            e.setPointJumin(point);
            EXPECT_EQ(e.userRequest(result, false, a, "", "", ""), 0);
            break;
          case Road::LostThenCancelAnswered:
          case Road::CancelUnanswered:
            e.setPointJumin(point);
            // The caller gets -5 whether the cancel was answered or not, so both roads share this
            // check.
            EXPECT_EQ(e.authRequest(result, a), -5);
            frames = 2;
            break;
          case Road::CheckBytesThenCancel:
            e.setPointJumin(point);
            EXPECT_EQ(e.userRequest(result, false, a, "", "", ""), -5);
            EXPECT_EQ(std::string(result + 29, 4), "3207");
            frames = 2;
            break;
          case Road::Open:
            EXPECT_EQ(e.openRequest(open, 0), 0);
            break;
          case Road::MerchantCheck:
            EXPECT_EQ(e.openRequest(open, 1), 0);
            break;
        }
        // The server records on its own thread, so the test waits for the expected frames before
        // it looks at them. It also makes the access to the first connection below valid.
        ASSERT_TRUE(server.waitFor(frames, std::chrono::milliseconds(2000)));
        e.setLogFile(1, odtest::home() + "/roads/other.log");  // closes the road's log
        const std::string log = withoutOwnNumbers(readAll(path), server.port(), sentFrom, std::time(nullptr));
        ASSERT_FALSE(log.empty());
        if (r.road != Road::Open && r.road != Road::MerchantCheck) {
          // The identity really crossed the wire: the check below means something.
          const std::string sent =
              server.connections()[0].plain.empty() ? server.connections()[0].frame : server.connections()[0].plain;
          EXPECT_EQ(sent.substr(91, identity.size()), identity);
          EXPECT_EQ(sent.substr(140, 13), point);
        }
        // Taken by copy, because the X is removed to leave only digits for the search.
        for (std::string secret : {identity, point}) {
          if (secret[0] == 'X') secret.erase(0, 1);
          // Slides a window of five over the digits that must be masked and stops before the last
          // four, which may be shown. For 01098765432 that gives 01098, 10987 and 09876.
          for (std::size_t i = 0; i + 5 <= secret.size() - 4; ++i)
            EXPECT_EQ(log.find(secret.substr(i, 5)), std::string::npos) << secret.substr(i, 5);
        }
      }
}

TEST(RcptLog, MaskFollowsTheLayoutOfWhatWasReceived) {
  std::string body(190, ' ');
  body.replace(91, 11, "01098765432");
  body.replace(140, 13, "8001011234567");
  // The area is 20 header bytes and the first 170 of the body, so both identity fields, which end
  // at 111 and 153, are complete. The last argument tells where the body starts.
  const std::string area = std::string(20, 'H') + body.substr(0, 170);
  const std::string m = maskForLog(area, FrameLayout::Approval, 20);
  EXPECT_EQ(m.substr(20 + 91, 20), "*******5432" + std::string(9, ' '));
  EXPECT_EQ(m.substr(20 + 140, 13), "*********4567");
  // A field the area holds only in part shows none of its digits.
  EXPECT_EQ(maskForLog(area.substr(0, 20 + 145), FrameLayout::Approval, 20).substr(20 + 140), "*****");
  // An open body holds no identity.
  std::string open(100, '7');
  EXPECT_EQ(maskForLog(open, FrameLayout::Open), open);
}

TEST(RcptLog, ExistingLogFileAndNewFoldersAreTheOwnersOnly) {
  const std::string folder = odtest::home() + "/made/deeper";
  const std::string path = odtest::home() + "/old.log";
  rtest::writeFile(path, "earlier\r\n");
  // Loosens the mode on purpose, so the check below proves that opening an existing file tightens
  // it to 0600 and that the mode is not just applied to new files.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  AuthEngine e(odtest::home());
  ASSERT_EQ(e.setLogFile(1, path), 1);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(e.setLogFile(1, folder + "/x.log"), 1);
  // Both new levels are checked, since the folder in between could be made with a wider mode than
  // the last one. The mask 0077 looks only at the bits of group and others.
  for (const std::string& f : {odtest::home() + "/made", folder}) {
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << f;
  }
}

}  // namespace
