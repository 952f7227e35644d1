#pragma once
// A second process forked from the test: another program that holds
// something (a table opened alone, a place in the data root) or keeps
// writing while the test works. The child does its part and tells the
// test through a pipe, so the test waits on that word, never on a sleep;
// then it waits to be stopped or killed.
//
//   odtest::ForkedChild holder([&](int ready) {
//     open(path);                       // in the child
//     odtest::ForkedChild::say(ready, "y");
//     return odtest::ForkedChild::waitForSignal();
//   });
//   EXPECT_EQ(holder.read(1), "y");     // in the test: the child holds it
//   holder.end(SIGKILL);                // gone without a word
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace odtest {

class ForkedChild {
 public:
  // Forks; the child runs `child` with the write end of the pipe and exits
  // with what it returns (without running the test's exit handlers); an
  // exception that leaves `child` ends it with 125 and never reaches the
  // test's own code in the child.
  explicit ForkedChild(const std::function<int(int pipe)>& child) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(fds[0]);
      int code = 125;
      try {
        code = child(fds[1]);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "forked child: %s\n", e.what());
      } catch (...) {
      }
      ::_exit(code);
    }
    ::close(fds[1]);
    m_pipe = fds[0];
  }
  // A test that ends early takes the child with it.
  ~ForkedChild() {
    end(SIGKILL);
    if (m_pipe >= 0) ::close(m_pipe);
  }
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  // In the child: writes `text` to the test.
  static void say(int pipe, std::string_view text) { (void)!::write(pipe, text.data(), text.size()); }
  // In the child: sleeps until a signal ends it; 0 after one that only
  // sets a flag.
  static int waitForSignal() {
    ::pause();
    return 0;
  }

  // What the child wrote: up to `bytes`, fewer when it closed its end.
  // Blocks until then.
  std::string read(size_t bytes) {
    std::string text;
    char buf[256];
    while (text.size() < bytes) {
      const ssize_t n = ::read(m_pipe, buf, std::min(sizeof buf, bytes - text.size()));
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    return text;
  }

  // Sends `signal` and reaps the child; its status as waitpid gives it
  // (-1 when it had already ended here).
  int end(int signal) {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, signal);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = 0;
    return status;
  }

 private:
  pid_t m_pid = 0;
  int m_pipe = -1;
};

}  // namespace odtest
