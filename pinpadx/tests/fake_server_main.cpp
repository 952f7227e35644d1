// zppin-fake-server: the tests' fake approval server, started by hand.
//   zppin-fake-server [--port N] [--script approve|refuse|silent|close|short]
// Prints the address it listens on and one line per request; ends on
// SIGINT or SIGTERM.
#include "FakeApprovalServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
// The handler does no more than set this flag; volatile sig_atomic_t is the type that C and C++
// let a signal handler write. The loop in main reads it.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

int usage() {
  std::fprintf(stderr, "usage: zppin-fake-server [--port N] [--script approve|refuse|silent|close|short]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  using pinpadx::test::FakeApprovalServer;
  using pinpadx::test::Script;
  int port = 0;
  std::string scriptName = "approve";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      // The whole argument must be a number: "70x" stops at the x and is refused, as is a port
      // outside 0 to 65535.
      if (*end != '\0' || v < 0 || v > 65535) return usage();
      port = static_cast<int>(v);
    } else if (arg == "--script" && i + 1 < argc) {
      scriptName = argv[++i];
    } else {
      return usage();
    }
  }
  const auto script = FakeApprovalServer::scriptNamed(scriptName);
  if (!script) return usage();

  // Installed before the address is printed, so a signal sent by someone who has just read that
  // line already finds the handler.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  try {
    FakeApprovalServer server(*script, port);
    std::printf("zppin-fake-server: listening on 127.0.0.1:%d (%s)\n", server.port(), scriptName.c_str());
    // Standard output into a pipe is buffered in blocks; without the flush, a program waiting for
    // the address would not get it yet.
    std::fflush(stdout);
    // Counts the requests already printed, so each pass of the loop prints only the new ones.
    std::size_t seen = 0;
    while (!g_stop) {
      const auto requests = server.requests();
      for (; seen < requests.size(); ++seen)
        std::printf("request %zu: type %.2s, %zu bytes\n", seen + 1, requests[seen].c_str(), requests[seen].size());
      std::fflush(stdout);
      usleep(100 * 1000);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zppin-fake-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
