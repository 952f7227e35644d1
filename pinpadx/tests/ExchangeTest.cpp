// The five exchanges through the real stand-in PIN-pad library and the fake
// approval server on 127.0.0.1: golden requests, replies, errors, the
// generator and the exchange log.
#include "FakeApprovalServer.h"
#include "PinPadXTestSupport.h"
#include "testsupport/TestHome.h"

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <functional>
#include <thread>
#include <sys/stat.h>
#include "testsupport/TestPaths.h"

namespace pinpadx::test {
namespace {

// The number in the name is the track length: 37 characters here and 21 below. Both fall short of
// the 40 bytes that cryptCard receives.
const char* const kTrack37 = "9410123456789012=25121011234567890123";
const char* const kTrack21 = "9410123456789012=2512";
const char* const kDongle = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ab";
const char* const kSignInfo = "AB0123456789ABCDEFSIGNATURE-INFO-32-BYTES-ABCDEFGHWXYZ";

std::string blanks(std::size_t n) { return std::string(n, ' '); }

class Exchange : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test keeps its own pointer to the recorder, so it can read and clear the calls while x
    // uses the same object.
    library = std::make_shared<RecordingLibrary>(std::make_shared<DlPinPadLibrary>(PINPADX_STANDIN_LIB));
    // An exchange draws two numbers, so these six last for three exchanges before the sequence
    // wraps, unless a reseed rewinds it first.
    random = std::make_shared<ScriptedRandom>(std::vector<double>{0.5, 0.25, 0.0, 0.999, 0.1234, 0.5678});
    x.setLibrary(library);
    x.setClock(std::make_shared<FixedClock>());
    x.setRandom(random);
    logDir = odtest::home() + "/state/ZpLog";
    x.setLogFolder(logDir);
  }

  // The file name follows the default date of FixedClock, 2024-03-05. A file that does not exist
  // reads as an empty string.
  std::string log() const { return readFile(logDir + "/20240305.log"); }

  // Port -1 stands for the port of the fake server. That port is a non-static member's value, so
  // it cannot be written as a default argument and is filled in inside the body.
  short cardAuth(const char* track, const char* pass, CardOutputs& o, const char* money = "50000",
                 const char* user = "홍길동", int port = -1) {
    return x.Zepan_Card_Auth_Req("127.0.0.1", port < 0 ? server.port() : port, "1234567890", track, "00", money, "4545",
                                 pass, user, kDongle, o);
  }
  short cardSign(CardOutputs& o) {
    return x.Zepan_Card_Sign_Auth_Req("127.0.0.1", server.port(), "1234567890", kTrack21, "00", "50000", "4545",
                                      "홍길동", kDongle, kSignInfo, "SIGNDATA0123456789", o);
  }
  // The date passed is the day before the fixed clock's date, and 30012345 is the approval number
  // that the fake server puts into its card replies.
  short cardCancel(CardOutputs& o) {
    return x.Zepan_Card_Cancel_Req("127.0.0.1", server.port(), "1234567890", kTrack37, "00", "50000", "4545",
                                   "20240304", "30012345", "홍길동", kDongle, o);
  }
  // The identity may be a plain number or a card track with "="; the tests pass both, because they
  // are laid out differently for cryptCard.
  short cashAuth(const char* identity, const char* authType, CashOutputs& o) {
    return x.Zepan_Cash_Auth_Req("127.0.0.1", server.port(), "1234567890", identity, authType, "50000", "4545",
                                 "홍길동", kDongle, o);
  }
  short cashCancel(const char* identity, const char* authType, CashOutputs& o) {
    return x.Zepan_Cash_Cancel_Req("127.0.0.1", server.port(), "1234567890", identity, authType, "50000", "4545",
                                   "홍길동", kDongle, o);
  }
  // Gives an empty string when no request has arrived. Cutting a field out of that would throw or
  // read nothing, so the tests first assert that the call returned 0.
  std::string lastRequest() const {
    const auto r = server.requests();
    return r.empty() ? std::string() : r.back();
  }

  FakeApprovalServer server;
  std::shared_ptr<RecordingLibrary> library;
  std::shared_ptr<ScriptedRandom> random;
  ZpPinActiveX x;
  std::string logDir;
};

// Runs the five methods in turn against one server and compares each whole request with its golden
// file, so a field that shifts by one byte is caught.
TEST_F(Exchange, GoldenRequestsThroughTheStandIn) {
  CardOutputs card;
  CashOutputs cash;
  struct Case {
    const char* golden;
    std::function<short()> call;
    std::size_t size;
  } cases[] = {
      {"card10.txt", [&] { return cardAuth(kTrack37, "1234", card); }, 240},
      {"card19.txt", [&] { return cardSign(card); }, 1832},
      {"card20.txt", [&] { return cardCancel(card); }, 240},
      {"cash50.txt", [&] { return cashAuth("01012345678", "AB", cash); }, 204},
      {"cash51.txt", [&] { return cashCancel(kTrack37, "", cash); }, 204},
  };
  for (Case& c : cases) {
    // A fresh generator puts every case at 0.5, 0.25. Cancellations do not reseed, so with the
    // fixture's generator they would go on with later values and miss their golden files.
    random = std::make_shared<ScriptedRandom>(std::vector<double>{0.5, 0.25});
    x.setRandom(random);
    ASSERT_EQ(c.call(), 0) << c.golden;
    const std::string request = lastRequest();
    const std::string golden = goldenRequest(c.golden);
    // Checks the golden file before the request, so that a badly edited file is reported as such
    // and not as a wrong request.
    ASSERT_EQ(golden.size(), c.size) << c.golden;
    EXPECT_EQ(request.size(), c.size) << c.golden;
    EXPECT_EQ(request, golden) << c.golden;
  }
  // Each call overwrites its struct, so these values come from the last card call, the
  // cancellation, and the last cash call, also a cancellation.
  EXPECT_EQ(card.strRetCD, "0000");
  EXPECT_EQ(card.strRetMsg, "정상승인,국민카드");
  EXPECT_EQ(card.strAuthNo, "30012345");
  EXPECT_EQ(cash.strRetMsg, "현금영수증 승인");
  // The title is filled up to 16 characters, not 16 bytes: five Korean characters and 11 blanks.
  EXPECT_EQ(cash.strTitle, "현금영수증" + blanks(11));
}

// The PIN is trimmed before it is measured, and a PIN that is too short is left out without
// failing the exchange.
TEST_F(Exchange, PinBlockOnlyForFourCharactersOrMore) {
  CardOutputs o;
  // " 123 " is five characters long but only three after trimming, so PinBlockEncrypt is not
  // called and the 16 bytes at offset 133 stay blank.
  ASSERT_EQ(cardAuth(kTrack37, " 123 ", o), 0);
  EXPECT_EQ(lastRequest().substr(133, 16), blanks(16));
  EXPECT_EQ(library->functions(), (std::vector<std::string>{"cryptCard", "DataProcess"}));

  library->calls.clear();
  ASSERT_EQ(cardAuth(kTrack37, "1234", o), 0);
  // The order matters: the PIN block is made first, then the track is encrypted, and only then is
  // the request sent.
  ASSERT_EQ(library->functions(), (std::vector<std::string>{"PinBlockEncrypt", "cryptCard", "DataProcess"}));
  // The card number handed over for the PIN block is the part of the track before "=".
  EXPECT_EQ(library->calls[0].a, "9410123456789012");
  EXPECT_EQ(library->calls[0].b, "1234");
  EXPECT_EQ(library->calls[1].a, std::string(kTrack37) + blanks(3)) << "the track, blank-padded to 40";
}

// A cash identity is trimmed, and a plain number gets "=FFFF" added, while a card track keeps its
// leading blank. Whatever is longer than 40 characters is cut: the 45-digit identity loses its
// last five digits. The marker is 'K' for the texts of 16 and 23 characters and '@' for those of
// 25 and 40.
TEST_F(Exchange, TrackAndIdentityGoToCryptCardAsTheyShould) {
  CashOutputs cash;
  CardOutputs card;
  struct Case {
    std::function<short()> call;
    std::string toCryptCard;
    char marker;
  } cases[] = {
      {[&] { return cashAuth("01012345678", "1", cash); }, "01012345678=FFFF", 'K'},
      {[&] { return cashAuth("  9410123456789012=25121011  ", "1", cash); }, "9410123456789012=25121011", '@'},
      {[&] { return cashCancel("123456789012345678901234567890123456789012345", "1", cash); },
       "1234567890123456789012345678901234567890", '@'},
      {[&] { return cardAuth(" 9410123456789012=2512345678901234567890123456", "", card); },
       " 9410123456789012=2512345678901234567890", '@'},
      {[&] { return cardAuth("9410123456789012=251234", "", card); }, "9410123456789012=251234", 'K'},
  };
  for (Case& c : cases) {
    library->calls.clear();
    ASSERT_EQ(c.call(), 0) << c.toCryptCard;
    // The card cases pass an empty PIN and cash calls take none, so cryptCard must be the first
    // recorded call.
    ASSERT_EQ(library->calls.at(0).function, "cryptCard");
    // The recorder copies exactly 40 bytes, so the padding is compared too. The expected texts
    // must not exceed 40 characters, or the unsigned subtraction would wrap.
    EXPECT_EQ(library->calls[0].a, c.toCryptCard + blanks(40 - c.toCryptCard.size()));
    // The marker sits at offset 44, directly before the 40-byte track field that begins at 45.
    EXPECT_EQ(lastRequest()[44], c.marker) << c.toCryptCard;
  }
}

// A refusal by the server is still a completed exchange: the method returns 0 and the answer code
// carries the refusal. Callers therefore need to look at both.
TEST_F(Exchange, RepliesReachTheOutputs) {
  CardOutputs card;
  server.setScript(Script::Refuse);
  ASSERT_EQ(cardAuth(kTrack37, "1234", card), 0);
  EXPECT_EQ(card.strRetCD, "8037");
  EXPECT_EQ(card.strRetMsg, FakeApprovalServer::refusalMessage());

  CashOutputs cash;
  ASSERT_EQ(cashAuth("01012345678", "0", cash), 0);
  EXPECT_EQ(cash.strRetCD, "8037");
  EXPECT_EQ(cash.strRetMsg, FakeApprovalServer::refusalMessage());

  // The reply stops after 100 bytes. The answer code at offset 44 is still there, but the two
  // texts from 123 on and the device code at 211 are gone. The blank texts leave only their comma,
  // and the blank device code reads as "00".
  server.setScript(Script::Short);
  ASSERT_EQ(cardAuth(kTrack37, "1234", card), 0);
  EXPECT_EQ(card.strRetCD, "0000");
  EXPECT_EQ(card.strRetMsg, ",");
  EXPECT_EQ(card.strDongleRet, "00" + blanks(160));

  // From here on the raw reply replaces the script. The zero byte lies at offset 100, so the
  // answer code at 44 is read normally, while the title at 116 comes after the zero byte.
  server.setRawReply(std::string(100, 'A') + std::string(1, '\0') + std::string(50, '\xFF') + "\x80\xC9");
  ASSERT_EQ(cashAuth("01012345678", "0", cash), 0);
  EXPECT_EQ(cash.strRetCD, "AAAA");
  EXPECT_EQ(cash.strTitle, blanks(16)) << "bytes from the zero byte on read as blanks";
}

// Each way to fail must give its own result, stop at the right library call, leave the caller's
// outputs alone and log a start line without an end line.
TEST_F(Exchange, ErrorsLeaveTheOutputsAsTheyWere) {
  // Recognisable old values in all five fields, so that a field cleared or half written on failure
  // shows up.
  const CardOutputs before{"prev-cd", "prev-msg", "prev-van", "prev-auth", "prev-dongle"};
  const RefusingPort refusing;
  // The port is bound but not listening, so connecting is refused at once. The object has to live
  // through the loop to keep the port from being taken by another process.
  const int closedPort = refusing.port();
  // The silent server holds the connection until the caller gives up, so the length of that case
  // depends on this limit.
  setenv("ZPPIN_STANDIN_TIMEOUT", "1", 1);
  struct Case {
    const char* what;
    std::function<short(CardOutputs&)> call;
    short result;
    std::vector<std::string> functions;
    // Written in UTF-8 here and converted to CP949 before comparing. An empty tail means that
    // nothing may follow the start line.
    std::string logTail;  // the log after the start line
  } cases[] = {
      {"PIN of a letter",
       [&](CardOutputs& o) { return cardAuth(kTrack37, "12a4", o); },
       -10,
       {"PinBlockEncrypt"},
       "비밀번호 암호화 처리 오류 발생\r\n\r\n"},
      {"track with Korean",
       [&](CardOutputs& o) { return cardAuth("9410가123456789012=2512", "12", o); },
       -20,
       {"cryptCard"},
       "카드번호 암호화 처리 오류 발생\r\n\r\n"},
      {"nothing listening",
       [&](CardOutputs& o) { return cardAuth(kTrack37, "", o, "50000", "홍길동", closedPort); },
       -30,
       {"cryptCard", "DataProcess"},
       "ZEPAN 통신 오류 발생\r\n\r\n"},
      {"server closes",
       [&](CardOutputs& o) {
         server.setScript(Script::Close);
         return cardAuth(kTrack37, "", o);
       },
       -30,
       {"cryptCard", "DataProcess"},
       "ZEPAN 통신 오류 발생\r\n\r\n"},
      {"server silent",
       [&](CardOutputs& o) {
         server.setScript(Script::Silent);
         return cardAuth(kTrack37, "", o);
       },
       -30,
       {"cryptCard", "DataProcess"},
       "ZEPAN 통신 오류 발생\r\n\r\n"},
      {"track without =", [&](CardOutputs& o) { return cardAuth("9410123456789012", "1234", o); }, -999, {}, ""},
      {"amount of ten digits",
       [&](CardOutputs& o) { return cardAuth(kTrack37, "1234", o, "1234567890"); },
       -999,
       {},
       "입력값 오류 발생: strAuthMoney"},
      {"amount with a fraction",
       [&](CardOutputs& o) { return cardAuth(kTrack37, "1234", o, "12.5"); },
       -999,
       {},
       "입력값 오류 발생: strAuthMoney"},
      {"text CP949 cannot hold",
       [&](CardOutputs& o) { return cardAuth(kTrack37, "1234", o, "1", "홍😀"); },
       -999,
       {},
       "입력값 오류 발생: strUserInfo"},
      {"text that is not UTF-8",
       [&](CardOutputs& o) { return cardAuth(kTrack37, "1234", o, "1", "\xC3\x28"); },
       -999,
       {},
       "입력값 오류 발생: strUserInfo"},
  };
  for (Case& c : cases) {
    // The log appends within a day, so the file is removed to leave only this case's lines in it.
    std::remove((logDir + "/20240305.log").c_str());
    // Undoes the Close or Silent that an earlier case may have set; a case that needs another
    // script sets it inside its own call.
    server.setScript(Script::Approve);
    library->calls.clear();
    CardOutputs o = before;
    EXPECT_EQ(c.call(o), c.result) << c.what;
    EXPECT_EQ(o.strRetCD, before.strRetCD) << c.what;
    EXPECT_EQ(o.strRetMsg, before.strRetMsg) << c.what;
    EXPECT_EQ(o.strVanNo, before.strVanNo) << c.what;
    EXPECT_EQ(o.strAuthNo, before.strAuthNo) << c.what;
    EXPECT_EQ(o.strDongleRet, before.strDongleRet) << c.what;
    // Functions other than the network exchange never reach the server.
    EXPECT_EQ(library->functions(), c.functions) << c.what;

    const std::string text = log();
    const std::string start = ansi("▷ 2024-03-05 13:45:01 : >> ZEPAN 신용승인(PIN) 거래 시작\r\n");
    ASSERT_EQ(text.compare(0, start.size(), start), 0) << c.what;
    // An end line would claim a finished exchange, so it must be missing after any of these
    // errors.
    EXPECT_EQ(text.find(ansi("거래 종료")), std::string::npos) << c.what << ": no end line";
    const std::string tail = ansi(c.logTail);
    if (c.logTail.empty()) {
      EXPECT_EQ(text, start) << c.what << ": only the start line";
    } else if (c.result == -999) {
      // The 28 bytes skipped are the prefix of the second line in CP949: two for the triangle, one
      // blank, ten for the date, one blank, eight for the time and six for " : >> ". The text
      // after the field name is left open; only the closing blank line is checked below.
      EXPECT_EQ(text.compare(start.size() + 28, tail.size(), tail), 0) << c.what << "\n" << text;
      EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n") << c.what;
    } else {
      EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.what;
    }
  }
  unsetenv("ZPPIN_STANDIN_TIMEOUT");
}

// A library that cannot be loaded and one that lacks functions are treated alike: -999, outputs
// untouched and nothing sent, without ending the host process.
TEST_F(Exchange, MissingLibraryOrFunctionGivesMinus999FromEveryMethod) {
  const std::string missing = odtest::home() + "/no/libzppin.so";
  for (const std::string& path : {missing, std::string(PINPADX_PARTIAL_LIB)}) {
    // The path is set before the library object is made without an argument, so this object takes
    // it from the environment instead of from the fixture.
    setenv("PINPADX_PINPAD_LIB", path.c_str(), 1);
    x.setLibrary(std::make_shared<DlPinPadLibrary>());
    CardOutputs card{"c", "m", "v", "a", "d"};
    CashOutputs cash{"c", "m", "v", "a", "t", "1", "2", "3", "d"};
    EXPECT_EQ(cardAuth(kTrack37, "1234", card), -999) << path;
    EXPECT_EQ(cardSign(card), -999) << path;
    EXPECT_EQ(cardCancel(card), -999) << path;
    EXPECT_EQ(cashAuth("01012345678", "0", cash), -999) << path;
    EXPECT_EQ(cashCancel("01012345678", "0", cash), -999) << path;
    EXPECT_EQ(card.strRetCD, "c");
    EXPECT_EQ(cash.strinfo3, "3");
  }
  unsetenv("PINPADX_PINPAD_LIB");
  EXPECT_TRUE(server.requests().empty());
  // The host runs on: with the library back, the next call works.
  x.setLibrary(library);
  CardOutputs card;
  EXPECT_EQ(cardAuth(kTrack37, "1234", card), 0);
}

TEST_F(Exchange, GeneratorReseedsOnlyForApprovals) {
  CardOutputs card;
  CashOutputs cash;
  ASSERT_EQ(cardAuth(kTrack37, "1234", card), 0);      // reseeds: 0.5, 0.25
  ASSERT_EQ(cardCancel(card), 0);                      // goes on: 0.0, 0.999
  ASSERT_EQ(cashCancel("01012345678", "0", cash), 0);  // goes on: 0.1234, 0.5678
  ASSERT_EQ(cashAuth("01012345678", "0", cash), 0);    // reseeds: 0.5, 0.25
  EXPECT_EQ(random->reseeds, 2);
  // Requests are kept in order of arrival, so the indexes below match the four calls above.
  const auto r = server.requests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].substr(181, 2) + r[0].substr(38, 4), "500251");
  EXPECT_EQ(r[1].substr(181, 2) + r[1].substr(38, 4), "011000");
  EXPECT_EQ(r[2].substr(145, 2) + r[2].substr(38, 4), "130568");
  EXPECT_EQ(r[3].substr(145, 2) + r[3].substr(38, 4), "500251");
}

TEST_F(Exchange, RealGeneratorStaysInRange) {
  x.setRandom(std::make_shared<SystemRandom>());
  CardOutputs card;
  CashOutputs cash;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(cardAuth(kTrack37, "1234", card), 0);
    ASSERT_EQ(cashCancel("01012345678", "0", cash), 0);
  }
  for (const std::string& r : server.requests()) {
    // Card requests are 240 bytes long and cash requests 204, so the size tells where the two
    // digits are.
    const int key = std::stoi(r.substr(r.size() == 240 ? 181 : 145, 2));
    const int digits = std::stoi(r.substr(38, 4));
    EXPECT_GE(key, 1);
    EXPECT_LE(key, 99);
    EXPECT_GE(digits, 1);
    EXPECT_LE(digits, 1000);
  }
}

// Checks the full log text, including what is masked in it, then the file modes and the change of
// day.
TEST_F(Exchange, LogOfOneExchange) {
  CardOutputs o;
  ASSERT_EQ(cardAuth(kTrack37, "1234", o), 0);
  const std::string prefix = ansi("▷ 2024-03-05 13:45:01 : >> ");
  std::string request = goldenRequest("card10.txt");
  // The logged request hides the 40 track bytes at offset 45 and the 16 PIN block bytes at offset
  // 133 with asterisks of the same length, so the other offsets stay readable.
  request.replace(45, 40, 40, '*');
  request.replace(133, 16, 16, '*');
  std::string reply = FakeApprovalServer::approvalReply(lastRequest());
  // The reply is logged without its trailing blanks. An approval ends in blanks after the device
  // code, so the logged text stops at "00".
  reply.erase(reply.find_last_not_of(' ') + 1);
  // Only the Korean literals go through ansi(); request and reply are CP949 already, and
  // converting them again would damage them.
  const std::string expected =
      prefix + ansi("ZEPAN 신용승인(PIN) 거래 시작") + "\r\n" + prefix + "ZEPAN SERVER IP = [127.0.0.1], PORT = [" +
      std::to_string(server.port()) + "]\r\n" + prefix + ansi("신용승인요청 전문=[") + request + "]\r\n" + prefix +
      ansi("신용승인응답 전문=[") + reply + "]\r\n" + prefix + ansi("ZEPAN 신용승인(PIN) 거래 종료") + "\r\n\r\n";
  EXPECT_EQ(log(), expected);
  EXPECT_EQ(log().find("B64B7ABE2B16BDBC"), std::string::npos);
  EXPECT_EQ(log().find("kfcbcdefghijkbcdodgcd"), std::string::npos);

  // The keyword struct is needed because the function stat has the same name.
  struct stat st {};
  ASSERT_EQ(::stat(logDir.c_str(), &st), 0);
  // Only the owner may open the folder or read the file.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((logDir + "/20240305.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The next day goes into a file of its own; the same day appends.
  x.setClock(std::make_shared<FixedClock>(LocalTime{2024, 3, 6, 0, 0, 5}));
  x.WriteLog("next day");
  EXPECT_EQ(readFile(logDir + "/20240306.log"), ansi("▷ 2024-03-06 00:00:05 : >> next day\r\n"));
  EXPECT_EQ(log(), expected);
}

// Logging is secondary to the payment: when it fails, both a successful and a failed exchange keep
// their results.
TEST_F(Exchange, LogFolderThatCannotBeMadeChangesNoResult) {
  const std::string file = odtest::home() + "/plain-file";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // A folder cannot be created below a plain file, so this path fails whatever rights the user
  // has.
  x.setLogFolder(file + "/ZpLog");
  CardOutputs o;
  EXPECT_EQ(cardAuth(kTrack37, "1234", o), 0);
  EXPECT_EQ(o.strRetMsg, "정상승인,국민카드");
  server.setScript(Script::Close);
  EXPECT_EQ(cardAuth(kTrack37, "1234", o), -30);
}

// The recorder's list of calls has no lock of its own, so this test also relies on x letting one
// exchange through at a time.
TEST_F(Exchange, CallsFromSeveralThreadsRunOneAtATime) {
  x.setRandom(std::make_shared<SystemRandom>());
  std::vector<std::thread> threads;
  std::atomic<int> approved{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        CardOutputs o;
        // The threads only count, and the checks run after the join, because a failed assertion
        // here could not stop the whole test.
        if (cardAuth(kTrack37, "1234", o) == 0 && o.strRetCD == "0000") ++approved;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(approved, 20);
  ASSERT_EQ(server.requests().size(), 20u);
  for (const std::string& r : server.requests()) EXPECT_EQ(r.size(), 240u);
  // Every exchange left its five lines, none torn by another.
  const std::string text = log();
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  // Five log lines and the blank line after them make six line ends per exchange, 120 in all.
  EXPECT_EQ(lines, 20u * 6);
  std::size_t ends = 0;
  const std::string end = ansi("거래 종료\r\n\r\n");
  // An end line followed directly by the blank line shows that no other thread wrote in between.
  for (std::size_t at = 0; (at = text.find(end, at)) != std::string::npos; at += end.size()) ++ends;
  EXPECT_EQ(ends, 20u);
}

// Checks the order of precedence: PINPADX_LOG_DIR is taken as it stands, then XDG_STATE_HOME and
// last HOME, each with its own subfolder added.
TEST(ExchangeLog, DefaultFolder) {
  const char* state = std::getenv("XDG_STATE_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv; afterwards the
  // pointer only tells whether the variable was set.
  const std::string saved = state ? state : "";
  setenv("PINPADX_LOG_DIR", "/tmp/pinpadx-log", 1);
  EXPECT_EQ(ZpPinActiveX::defaultLogFolder(), "/tmp/pinpadx-log");
  unsetenv("PINPADX_LOG_DIR");
  setenv("XDG_STATE_HOME", "/var/state-home", 1);
  EXPECT_EQ(ZpPinActiveX::defaultLogFolder(), "/var/state-home/ZpLog");
  unsetenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(ZpPinActiveX::defaultLogFolder(), std::string(home) + "/.local/state/ZpLog");
  }
  if (state) setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace pinpadx::test
