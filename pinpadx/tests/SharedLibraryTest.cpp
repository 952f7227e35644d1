// libpinpadx.so as outside hosts see it: its exported symbols, a C program,
// the late-bound call, and pinpadx-cli against zppin-fake-server.
#include "FakeApprovalServer.h"
#include "PinPadXTestSupport.h"
#include "testsupport/TestHome.h"
#include "pinpadx.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include "testsupport/TestPaths.h"

namespace pinpadx::test {
namespace {

// Wraps the text in single quotes so that the shell passes it on unchanged. A quote inside closes
// the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (const char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a command line through the shell; its exit status and output.
std::pair<int, std::string> run(const std::string& command) {
  // popen with "r" captures standard output only; what the command writes to standard error goes
  // to the test's own.
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return {-1, {}};
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int status = ::pclose(p);
  // -1 stands for an end other than a normal exit. No exit status can equal it, since those run
  // from 0 to 255.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Gives the front part of a command line. env sets the two variables for that one command, so the
// test process keeps its own environment, and the closing blank lets the caller append the
// program.
std::string withLibrary(const std::string& library) {
  return "env PINPADX_PINPAD_LIB=" + quoted(library) + " PINPADX_LOG_DIR=" + quoted(odtest::home() + "/log") + " ";
}

TEST(SharedLibrary, ExportsTheFiveMethodsAndInvokeOnly) {
  const auto [status, out] = run("nm -D --defined-only " + quoted(PINPADX_SHARED_LIB));
  ASSERT_EQ(status, 0) << out;
  std::set<std::string> names;
  std::istringstream lines(out);
  // A defined symbol is printed by nm as three words, so reading by blanks keeps the three
  // variables in step.
  std::string address, kind, name;
  while (lines >> address >> kind >> name) names.insert(name);
  // The whole sets are compared, so an additional export fails the test just as a missing one
  // does.
  EXPECT_EQ(names, (std::set<std::string>{"PinPadX_Invoke", "Zepan_Card_Auth_Req", "Zepan_Card_Cancel_Req",
                                          "Zepan_Card_Sign_Auth_Req", "Zepan_Cash_Auth_Req", "Zepan_Cash_Cancel_Req"}));
}

TEST(SharedLibrary, CProgramCallsCashAuthThroughTheHeader) {
  FakeApprovalServer server;
  const auto [status, out] =
      run(withLibrary(PINPADX_STANDIN_LIB) + quoted(PINPADX_C_CALLER) + " " + std::to_string(server.port()));
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("result=0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("strRetCD=[0000]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("strRetMsg=[현금영수증 승인]\n"), std::string::npos) << out;
  // The eleven blanks before the bracket are part of the expected value: the title must come back
  // padded, not trimmed.
  EXPECT_NE(out.find("strTitle=[현금영수증" + std::string(11, ' ') + "]\n"), std::string::npos) << out;
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  EXPECT_EQ(request.size(), 204u);
  EXPECT_EQ(request.substr(0, 2), "50");
  // The C program passes the name as its source bytes; the request must hold it converted by
  // ansi() and filled up to 32 bytes, at offsets 113 to 144.
  EXPECT_EQ(request.substr(113, 32), fitBytes(ansi("홍길동"), 32));
  EXPECT_EQ(request.substr(165, 38), std::string(38, ' ')) << "a null pointer is the empty text";
}

// The library loaded into this process, as a late-bound host would.
class LoadedLibrary : public ::testing::Test {
 protected:
  // The variables are set before dlopen, so they are in place whether the library reads them while
  // loading or at the first call.
  void SetUp() override {
    setenv("PINPADX_PINPAD_LIB", PINPADX_STANDIN_LIB, 1);
    setenv("PINPADX_LOG_DIR", (odtest::home() + "/log").c_str(), 1);
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a call. RTLD_LOCAL
    // keeps the exports out of the global scope, so the tests reach them only through dlsym.
    handle = dlopen(PINPADX_SHARED_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    // The cast takes its type from the member, and the compiler cannot compare that with the
    // library. The two pointer declarations below must therefore follow the exported signatures by
    // hand.
    cancel = reinterpret_cast<decltype(cancel)>(dlsym(handle, "Zepan_Card_Cancel_Req"));
    invoke = reinterpret_cast<decltype(invoke)>(dlsym(handle, "PinPadX_Invoke"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(invoke, nullptr);
  }
  void TearDown() override {
    // The handle is null when the load failed or when a test has already closed the library
    // itself.
    if (handle) dlclose(handle);
    unsetenv("PINPADX_PINPAD_LIB");
    unsetenv("PINPADX_LOG_DIR");
  }
  void* handle = nullptr;
  short (*cancel)(const char*, int, const char*, const char*, const char*, const char*, const char*, const char*,
                  const char*, const char*, const char*, PinPadXCardOut*) = nullptr;
  short (*invoke)(const char*, int, const char* const*, void*) = nullptr;
};

// A request with the parts that depend on the time and the generator blanked.
std::string withoutTimeAndRandom(std::string r) {
  // Each replacement puts in as many dots as it takes out, so the text keeps its length and the
  // offsets that follow still hold.
  r.replace(2, 14, 14, '.');   // date and time
  r.replace(26, 16, 16, '.');  // transaction number
  r.replace(45, 40, 40, '.');  // track enciphered under the key index
  r.replace(181, 2, 2, '.');   // key index
  return r;
}

// A host that unloads the library unloads with it the PIN-pad library it
// loaded, and leaves none of its memory behind.
TEST_F(LoadedLibrary, UnloadingItUnloadsThePinPadLibraryItLoaded) {
  FakeApprovalServer server;
  PinPadXCardOut out;
  // A complete call is made first, because the test needs the library to have loaded its PIN-pad
  // library by then.
  ASSERT_EQ(cancel("127.0.0.1", server.port(), "SITE000001", "9410123456789012=2512", "03", "15000", "1364", "20240304",
                   "30012345", "홍길동", nullptr, &out),
            0);
  const auto loaded = [] {
    // RTLD_NOLOAD never loads anything; it gives a handle only if the library is already in the
    // process.
    void* h = dlopen(PINPADX_STANDIN_LIB, RTLD_NOW | RTLD_NOLOAD);  // takes a reference when loaded
    // Gives back the reference just taken. Kept, it would hold the PIN-pad library in memory and
    // the last expectation could not be met.
    if (h) dlclose(h);
    return h != nullptr;
  };
  // Without this check the final one would also pass if the PIN-pad library had never been loaded.
  ASSERT_TRUE(loaded());
  dlclose(handle);
  // Cleared so that TearDown does not close the same handle a second time.
  handle = nullptr;
  EXPECT_FALSE(loaded());
}

TEST_F(LoadedLibrary, InvokeSendsWhatTheDirectCallSends) {
  FakeApprovalServer server;
  const std::string port = std::to_string(server.port());
  PinPadXCardOut direct;
  // The two structs start with different filler, 'x' here and 'y' below, so texts that agree
  // afterwards must have been written by the calls.
  std::memset(&direct, 'x', sizeof direct);
  ASSERT_EQ(cancel("127.0.0.1", server.port(), "SITE000001", "9410123456789012=2512", "03", "15000", "1364", "20240304",
                   "30012345", "홍길동", nullptr, &direct),
            0);
  // The late-bound call takes its inputs as texts in the order of the direct call, the port too,
  // as decimal digits. The null at the end matches the null passed directly.
  const char* argv[] = {"127.0.0.1", port.c_str(), "SITE000001", "9410123456789012=2512",
                        "03",        "15000",      "1364",       "20240304",
                        "30012345",  "홍길동",     nullptr};
  PinPadXCardOut late;
  std::memset(&late, 'y', sizeof late);
  // 11 counts the inputs alone; the output struct is passed separately.
  ASSERT_EQ(invoke("Zepan_Card_Cancel_Req", 11, argv, &late), 0);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(withoutTimeAndRandom(requests[0]), withoutTimeAndRandom(requests[1]));
  // The cancel date 20240304 and the approval number 30012345 stand side by side, 8 + 8 = 16 bytes
  // from offset 117.
  EXPECT_EQ(requests[1].substr(117, 16), "2024030430012345");
  EXPECT_STREQ(late.strRetMsg, "정상승인,국민카드");
  EXPECT_STREQ(direct.strRetMsg, late.strRetMsg);
  EXPECT_STREQ(direct.strAuthNo, "30012345");

  // Failures leave the struct byte for byte as it was.
  PinPadXCardOut before;
  std::memset(&before, 'z', sizeof before);
  const char* badPort[] = {"127.0.0.1", "12x", "S", "9410123456789012=2512", "03", "1", "1", "", "", "", ""};
  // One refused call for each reason: an unknown method, a count of 10 instead of 11, a port that
  // is not a number, no method name, and no output struct.
  struct Bad {
    const char* method;
    int argc;
    const char* const* argv;
    void* out;
  } bad[] = {
      {"Zepan_Card_Refund_Req", 11, argv, &late},    {"Zepan_Card_Cancel_Req", 10, argv, &late},
      {"Zepan_Card_Cancel_Req", 11, badPort, &late}, {nullptr, 11, argv, &late},
      {"Zepan_Card_Cancel_Req", 11, argv, nullptr},
  };
  for (const Bad& b : bad) {
    // Refilled before each call, so that one case cannot hide what another wrote.
    std::memcpy(&late, &before, sizeof late);
    EXPECT_EQ(invoke(b.method, b.argc, b.argv, b.out), -999) << (b.method ? b.method : "(null)");
    EXPECT_EQ(std::memcmp(&late, &before, sizeof late), 0);
  }
  EXPECT_EQ(cancel("127.0.0.1", server.port(), "", "", "", "", "", "", "", "", "", nullptr), -999);
  // Still the two requests from the start: none of the refused calls reached the server.
  EXPECT_EQ(server.requests().size(), 2u);
}

// pinpadx-cli against zppin-fake-server, both started as programs.
TEST(SharedLibrary, CliAgainstTheFakeServerProgram) {
  const char* program = PINPADX_FAKE_SERVER;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The child sends its standard output into the pipe and becomes the server. If execl fails,
  // _exit ends it with 127 without running the test program's exit handlers.
  const pid_t server = ::fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execl(program, program, "--port", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::FILE* banner = ::fdopen(pipeFds[0], "r");
  char line[256] = {};
  // Waits until the server has printed its address, so the CLI is not started too early. If the
  // server ends first, the pipe closes and fgets returns null instead of waiting on.
  ASSERT_NE(std::fgets(line, sizeof line, banner), nullptr);
  int port = 0;
  ASSERT_EQ(std::sscanf(line, "zppin-fake-server: listening on 127.0.0.1:%d", &port), 1) << line;

  const auto [status, out] = run(withLibrary(PINPADX_STANDIN_LIB) + quoted(PINPADX_CLI) +
                                 " Zepan_Card_Auth_Req strZepanIP=127.0.0.1 lZepanPort=" + std::to_string(port) +
                                 " strSiteID=SITE000001 strTrack2Data=9410123456789012=2512 strInstall=00"
                                 " strAuthMoney=15000 strTax=1364 strPass=1234 " +
                                 quoted("strUserInfo=홍길동"));
  ::kill(server, SIGTERM);
  // Waiting collects the exit status checked below and leaves no zombie process behind.
  int ended = 0;
  ::waitpid(server, &ended, 0);
  // Closed only after the server has ended: it prints a line for each request, and writing to a
  // pipe without a reader would end it by SIGPIPE.
  std::fclose(banner);

  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("result=0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("strRetMsg=[정상승인,국민카드]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("strDongleRet=[00" + std::string(160, ' ') + "]\n"), std::string::npos) << out;
  EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << "the server ends cleanly on SIGTERM";
}

TEST(SharedLibrary, EveryMethodGivesMinus999WithoutTheLibrary) {
  const char* methods[] = {"Zepan_Card_Auth_Req", "Zepan_Card_Sign_Auth_Req", "Zepan_Card_Cancel_Req",
                           "Zepan_Cash_Auth_Req", "Zepan_Cash_Cancel_Req"};
  // Two ways for the PIN-pad library to fail: a path where no file is expected, and a library that
  // loads but has no DataProcess.
  for (const std::string& library : {odtest::home() + "/missing.so", std::string(PINPADX_PARTIAL_LIB)}) {
    for (const char* method : methods) {
      const auto [status, out] = run(withLibrary(library) + quoted(PINPADX_CLI) + " " + method +
                                     " strZepanIP=127.0.0.1 lZepanPort=1 strTrack2Data=9410123456789012=2512");
      EXPECT_EQ(status, 1) << method << " " << library;
      // 12 is the length of "result=-999" with its line end, so the result must be the very first
      // thing printed.
      EXPECT_EQ(out.substr(0, 12), "result=-999\n") << method << " " << library << "\n" << out;
    }
  }
}

}  // namespace
}  // namespace pinpadx::test
