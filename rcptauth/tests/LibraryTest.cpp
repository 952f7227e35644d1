/*
 * Tests the library from the outside, as its host programs meet it: the exported symbols listed by
 * nm, a C program and command-line tools run as child processes, and functions looked up with
 * dlsym(). Requests go to a FakeApprovalServer inside the test process, whose records show what
 * was received and whether clients overlapped. Expected results are compared as exact printed text
 * or as bytes at fixed offsets of the result buffer. The last test also drives AuthEngine objects
 * directly, as a counterpart to the calls through the library.
 */
#include "FakeApprovalServer.h"
#include "RcptTestSupport.h"
#include "rcptauth.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include "testsupport/TestPaths.h"

namespace {

// Runs the command through the shell and reads until the child closes its output. The status is
// the raw one from pclose(), so 0 means a normal exit with code 0. Callers add 2>&1 to have error
// text in the result too.
std::string run(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

std::set<std::string> exportedNames() {
  int status = 0;
  const std::string out = run(std::string("nm -D --defined-only ") + RCPTAUTH_SO, &status);
  EXPECT_EQ(status, 0);
  std::set<std::string> names;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string addr, type, name;
    f >> addr >> type >> name;
    if (name.empty()) continue;
    // With symbol versions nm prints names such as GetVer@@NODE, and only the part before the
    // first @ is compared.
    if (const auto at = name.find('@'); at != std::string::npos) name.resize(at);
    if (type == "A") continue;  // the version node itself
    names.insert(name);
  }
  return names;
}

TEST(RcptLibrary, ExportsExactlyTheCFunctions) {
  std::set<std::string> want;
  for (const char* n : {"SetServer",
                        "SetTimeout",
                        "SetDelayTime",
                        "SetSwShowMsg",
                        "SetAutoCancelCounter",
                        "SetBussinessCode",
                        "GetVer",
                        "SetPos",
                        "SetCorpNum",
                        "SetEncrypt",
                        "SetModem",
                        "SetProtocol",
                        "FindComPort",
                        "SetPointJumin",
                        "SetRasLogin",
                        "SetTelNum",
                        "SetLimitAmt",
                        "SetAmtCheck",
                        "SetJumCode",
                        "MakeOpenReq",
                        "MakeAuthReq",
                        "MakeAuthCancel",
                        "GetRetData",
                        "SetLogFile",
                        "CaCallAuthRequest",
                        "CaAuthRequest",
                        "CaAuthOpenRequest",
                        "CaUserRequest",
                        "CaUserCancelRequest",
                        "CaLocalAuthRequest",
                        "CaUserCancelRequestW",
                        "CaFlagOpenRequest",
                        "CaFlagUserRequest",
                        "CaFlagUserCancelRequest"}) {
    want.insert(n);
    want.insert(std::string(n) + "A");
  }
  // The 34 names, each with its A twin, make 68. A name listed twice would shrink the set and fail
  // here. The message handler function has no twin and is added afterwards.
  EXPECT_EQ(want.size(), 68u);
  want.insert("RcptAuthSetMessageHandler");
  // Comparing whole sets catches a missing function as well as a symbol exported by accident.
  EXPECT_EQ(exportedNames(), want);
}

TEST(RcptLibrary, AC99ProgramBuildsTheGoldenFrame) {
  int status = 0;
  const std::string out = run("RCPTAUTH_CONF_DIR=" + odtest::home() + " " + RCPTAUTH_C_CHECK + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "OK\n");
}

TEST(RcptLibrary, AC99ProgramRequestsAnApproval) {
  rtest::FakeApprovalServer server;
  int status = 0;
  const std::string out = run(
      "RCPTAUTH_CONF_DIR=" + odtest::home() + " " + RCPTAUTH_C_CHECK + " " + std::to_string(server.port()) + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  // The code and approval number are the defaults of Behaviour, since this server was given no
  // script.
  EXPECT_EQ(out, "request 0 0000 123456789\nOK\n");
  ASSERT_EQ(server.connections().size(), 1u);
  EXPECT_EQ(server.connections()[0].frame.substr(0, 4), "0200");
}

TEST(RcptLibrary, CliApprovesAgainstTheFakeServer) {
  rtest::FakeApprovalServer server;
  rtest::Behaviour b;
  b.message = rtest::cp("정상승인");
  server.script({b});
  int status = 0;
  const std::string out = run("RCPTAUTH_CONF_DIR=" + odtest::home() + " " + RCPTAUTH_CLI +
                                  " --server 127.0.0.1:" + std::to_string(server.port()) +
                                  " --encrypt N --business 1234567890 --corp 420 --shop 1234567890"
                                  " approve 1000 90 0 01098765432 2>&1",
                              &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "결과: 0\n코드: 0000\n승인번호: 123456789\n가맹점: INI 미사용\n메시지: 정상승인\n");
  // Text CP949 cannot hold is refused before anything is sent.
  const std::string bad = run(std::string(RCPTAUTH_CLI) + " --shop 😀 approve 1000 90 0 01098765432 2>&1", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(bad.find("CP949"), std::string::npos);
  EXPECT_EQ(server.connections().size(), 1u);
}

TEST(RcptLibrary, ToolsPrintNoSecretAndTheFakeServerHasUsage) {
  int status = 0;
  rtest::writeFile(odtest::home() + "/rcptauth.ini", "[Dialup]\nUser=Gatekeeper-99\n");
  const std::string set = run("RCPTAUTH_CONF_DIR=" + odtest::home() + " " + RCPTAUTH_CLI + " settings 2>&1", &status);
  EXPECT_EQ(status, 0) << set;
  // The listing may say that the user is set, but the value written to the file above must not
  // appear. With the file removed, the same entry has to be reported as unset.
  EXPECT_NE(set.find("[Dialup] User: 설정됨"), std::string::npos) << set;
  EXPECT_EQ(set.find("Gatekeeper-99"), std::string::npos);
  ::unlink((odtest::home() + "/rcptauth.ini").c_str());
  const std::string unset = run("RCPTAUTH_CONF_DIR=" + odtest::home() + " " + RCPTAUTH_CLI + " settings 2>&1", &status);
  EXPECT_NE(unset.find("[Dialup] User: 설정 안 됨 (기본값)"), std::string::npos) << unset;
  EXPECT_EQ(unset.find("quietfrog"), std::string::npos);
  const std::string help = run(std::string(RCPTAUTH_FAKE_SERVER) + " --help 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(help.find("usage: rcptauth-fake-server"), std::string::npos) << help;
}

// The C functions of the shared library, loaded as a host would.
struct Lib {
  // The folder is put into the environment before loading, so the library finds it whenever it
  // looks. RTLD_NOW makes an unresolved symbol fail here and not in the middle of a call, and
  // RTLD_LOCAL keeps the library's names out of later symbol lookups, so the tests go through
  // dlsym().
  Lib() {
    setenv("RCPTAUTH_CONF_DIR", odtest::home().c_str(), 1);
    h = dlopen(RCPTAUTH_SO, RTLD_NOW | RTLD_LOCAL);
  }
  ~Lib() {
    if (h) dlclose(h);
  }
  // F is a function type, taken with decltype from the declaration in the header, so a call is
  // checked against the real signature. An unknown name gives a null pointer, and a returned
  // pointer is valid only while this Lib lives.
  template <typename F>
  F* fn(const char* name) {
    return reinterpret_cast<F*>(dlsym(h, name));
  }
  void* h = nullptr;
};

// Filled by collect(), which copies the text so that nothing here depends on how long the library
// keeps its buffer.
std::vector<std::pair<int, std::string>> g_messages;
int collect(int kind, const char* text, void*) {
  g_messages.emplace_back(kind, text);
  return 0;
}

TEST(RcptLibrary, DialUpWithoutAServiceTellsTheHost) {
  Lib lib;
  ASSERT_NE(lib.h, nullptr) << dlerror();
  lib.fn<decltype(RcptAuthSetMessageHandler)>("RcptAuthSetMessageHandler")(collect, nullptr);
  lib.fn<decltype(SetModem)>("SetModem")("0800", "ATZ", "3", 1, 0, 60);
  lib.fn<decltype(SetServer)>("SetServer")("127.0.0.1", 1);
  lib.fn<decltype(SetEncrypt)>("SetEncrypt")("N");
  lib.fn<decltype(SetBussinessCode)>("SetBussinessCode")("1234567890");
  lib.fn<decltype(SetCorpNum)>("SetCorpNum")("420");
  char result[53];
  const int rc = lib.fn<decltype(CaUserRequest)>("CaUserRequest")(result, 1, 1000, 90, 0, 0, 0, "01098765432", 1,
                                                                  "20240305134501", "", "", "");
  EXPECT_EQ(rc, -1);
  // The result is 53 bytes long: the code takes 29 to 32 and the message 33 to 52. The six Korean
  // characters make 12 bytes in CP949, so 8 blanks follow.
  EXPECT_EQ(std::string(result + 29, 4), "2302");
  const std::string t = rtest::cp("전화접속에러");
  EXPECT_EQ(std::string(result + 33, 20), t + rtest::blanks(20 - t.size()));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].first, 0);
  EXPECT_EQ(g_messages[0].second, rtest::cp("이 시스템에서는 전화접속을 사용할 수 없습니다"));
}

TEST(RcptLibrary, TwoThreadsAreServedOneAfterTheOther) {
  Lib lib;
  ASSERT_NE(lib.h, nullptr) << dlerror();
  rtest::FakeApprovalServer server;
  rtest::Behaviour slow;
  // The delay holds the first connection long enough for a second request to reach the listen
  // queue, which would mark the first as overlapped if the library let both calls run at once.
  slow.delayMs = 300;
  server.script({slow});
  lib.fn<decltype(SetServer)>("SetServer")("127.0.0.1", server.port());
  lib.fn<decltype(SetEncrypt)>("SetEncrypt")("N");
  lib.fn<decltype(SetBussinessCode)>("SetBussinessCode")("1234567890");
  lib.fn<decltype(SetCorpNum)>("SetCorpNum")("420");
  auto request = lib.fn<decltype(CaUserRequest)>("CaUserRequest");
  // Starts at a value that differs from the expected 0, so a call that stored no result would
  // show.
  int rc[2] = {9, 9};
  auto work = [&](int i) {
    char result[53];
    rc[i] = request(result, i + 1, 1000, 90, 0, 0, 0, "01098765432", 1, "20240305134501", "", "", "");
  };
  std::thread a(work, 0);
  std::thread b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(rc[0], 0);
  EXPECT_EQ(rc[1], 0);
  const auto cs = server.connections();
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_FALSE(cs[0].overlapped);
  EXPECT_FALSE(cs[1].overlapped);

  // The server does see two engines of their own that nothing serialises.
  rtest::FakeApprovalServer s2;
  s2.script({slow});
  auto own = [&](int i) {
    rcptauth::AuthEngine e(odtest::home());
    e.setServer("127.0.0.1", s2.port());
    e.setEncrypt("N");
    e.setBussinessCode("1234567890");
    e.setCorpNum("420");
    char result[53];
    rc[i] = e.userRequest(result, false, rtest::goldenArgs(), "", "", "");
  };
  std::thread c(own, 0);
  std::thread d(own, 1);
  c.join();
  d.join();
  const auto cs2 = s2.connections();
  ASSERT_EQ(cs2.size(), 2u);
  // This counterpart shows that the overlap check can see two clients at all. Only the first
  // connection is tested, since nobody is left waiting while the second is served.
  EXPECT_TRUE(cs2[0].overlapped);
}

}  // namespace
