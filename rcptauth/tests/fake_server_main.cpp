// rcptauth-fake-server: the tests' fake approval server, for trying the
// library by hand.
//   rcptauth-fake-server [--port N] [--mode answer|silent|close|header|slow|reset]
//                        [--code 0000] [--message TEXT] [--approval NUMBER]
//                        [--merchant NAME] [--key KEY]
// Texts are given in UTF-8 and sent in CP949. Runs until interrupted.
#include "FakeApprovalServer.h"

#include "platform/cp949/cp949.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {
// The handler does nothing but set this flag, which main polls; volatile sig_atomic_t is the type
// the standard lets a signal handler write for the interrupted code to read.
volatile std::sig_atomic_t stopped = 0;
void onSignal(int) { stopped = 1; }
}  // namespace

namespace {
void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: rcptauth-fake-server [--port N] [--mode answer|silent|close|header|slow|reset]\n"
               "                            [--code 0000] [--message TEXT] [--approval NUMBER]\n"
               "                            [--merchant NAME] [--key KEY]\n"
               "A fake cash-receipt approval server on 127.0.0.1; texts in UTF-8 are sent in CP949.\n"
               "Runs until interrupted.\n");
}
}  // namespace

int main(int argc, char** argv) {
  // Help is looked for first and at every position, because a lone --help makes argc 2 and would
  // fail the pair check below.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage(stdout);
      return 0;
    }
  // Options come as name and value, so with the program name argc is odd; an even count means a
  // value is missing.
  if (argc % 2 == 0) {
    usage(stderr);
    return 2;
  }
  int port = 0;
  std::string key = "86419753";
  rtest::Behaviour b;
  b.message = cp949::fromUtf8("정상승인").value();
  b.merchant = cp949::fromUtf8("가나상회").value();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    const std::string val = argv[i + 1];
    // Stores val in CP949, or ends the program with 2 when a character has no place in that code
    // page.
    auto text = [&](std::string& out) {
      auto c = cp949::fromUtf8(val);
      if (!c) {
        std::fprintf(stderr, "CP949에 없는 문자가 있습니다: %s\n", val.c_str());
        std::exit(2);
      }
      out = *c;
    };
    if (opt == "--port")
      port = std::atoi(val.c_str());
    else if (opt == "--code")
      b.code = val;
    else if (opt == "--approval")
      b.approvalNo = val;
    else if (opt == "--message")
      text(b.message);
    else if (opt == "--merchant")
      text(b.merchant);
    else if (opt == "--key")
      key = val;
    else if (opt == "--mode") {
      using K = rtest::Behaviour::Kind;
      // Words not listed here, "answer" among them, select K::Answer.
      b.kind = val == "silent"   ? K::Silent
               : val == "close"  ? K::CloseAfterRequest
               : val == "header" ? K::HeaderOnly
               : val == "slow"   ? K::SlowBytes
               : val == "reset"  ? K::Reset
                                 : K::Answer;
    } else {
      std::fprintf(stderr, "unknown option %s\n", opt.c_str());
      return 2;
    }
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  rtest::FakeApprovalServer server(key, port);
  server.script({b});
  // The port is asked of the server, since the default 0 names none to connect to.
  std::printf("listening on 127.0.0.1:%d\n", server.port());
  // Flushed at once because a piped stdout is buffered, and a script waiting for the port would
  // see nothing yet.
  std::fflush(stdout);
  std::size_t shown = 0;
  while (!stopped) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto cs = server.connections();
    // shown keeps its value between polls, so each connection is printed once, as long as the list
    // only grows at its end.
    for (; shown < cs.size(); ++shown)
      std::printf("connection %zu: %zu bytes%s, kind %.4s\n", shown + 1, cs[shown].frame.size(),
                  cs[shown].enciphered ? " (enciphered)" : "", cs[shown].plain.c_str());
    std::fflush(stdout);
  }
  return 0;
}
