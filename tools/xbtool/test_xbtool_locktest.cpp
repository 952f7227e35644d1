// xbtool locktest with its two roles in two processes: on one folder every
// kind of lock is carried; with the prober on a copy of the folder (where
// the holder's locks cannot reach, only its state file is shared) every
// kind is reported "NOT carried" and both exit non-zero.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "testsupport/TestHome.h"
#include "XbTool.h"
#include "testsupport/TestPaths.h"

// POSIX leaves this declaration to the program. It is passed on so that the child runs with the
// environment of the test.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// xbtool in a process of its own, its output in a file.
class Tool {
 public:
  // Starts the process and returns at once; wait() collects its exit code.
  Tool(const std::vector<std::string>& args, const fs::path& log) : m_log(log) {
    std::vector<std::string> argv{XBTOOL_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    // These pointers lead into the strings of argv, which must not change until posix_spawn has
    // returned.
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must come after the open above: descriptor 2 becomes a copy of what 1 is at that moment, so
    // both streams end in the log.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    EXPECT_EQ(posix_spawn(&m_pid, XBTOOL_EXE, &fa, nullptr, cargs.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
  }
  // Takes effect when a test leaves early, as a failed ASSERT does; otherwise the child could go
  // on waiting for its partner for up to a minute. The wait after the kill keeps it from staying
  // behind as a zombie.
  ~Tool() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      wait();
    }
  }
  // Gives the exit code, or -1 when a signal ended the process. Call it once per Tool: it resets
  // m_pid so that the destructor leaves the number alone, and waitpid would take -1 to mean any
  // child.
  int wait() {
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Reads the log as it stands, so the text is complete only after wait().
  std::string output() const {
    std::ifstream in(m_log);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  pid_t m_pid = -1;
  fs::path m_log;
};

size_t count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
  return n;
}

// Tests the condition before the clock, so one that already holds succeeds at once. The steady
// clock keeps the limit right when the system time is changed.
bool waitFor(const std::function<bool()>& ready, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

TEST(XbToolLockTest, OneFolderCarriesEveryKindAndTheScratchFilesGo) {
  const fs::path home = odtest::home(), data = home / "shop";
  fs::create_directories(data);
  // The prober starts first, on an empty folder, and has to wait for the holder to appear. Both
  // logs lie outside data, so the check for an empty folder at the end sees only what the tool
  // left there.
  Tool prober({"locktest", data.string(), "--probe", "--wait", "60"}, home / "probe.log");
  Tool holder({"locktest", data.string(), "--hold", "--wait", "60"}, home / "hold.log");
  const int probeRc = prober.wait();
  const int holdRc = holder.wait();
  const std::string report = prober.output();
  EXPECT_EQ(probeRc, 0) << report << holder.output();
  EXPECT_EQ(holdRc, 0) << holder.output();
  for (const char* kind : {"record lock", "header lock", "append lock", "shared-open usage lock", "exclusive open",
                           "write seen by the other side"}) {
    EXPECT_NE(report.find(kind), std::string::npos) << kind << "\n" << report;
  }
  // Five kinds of lock and the write make six. "NOT carried" at the end of a line would match here
  // as well, so the next check is needed to rule it out.
  EXPECT_EQ(count(report, " carried\n"), 6u) << report;
  EXPECT_EQ(count(report, "NOT carried"), 0u) << report;
  EXPECT_TRUE(fs::is_empty(data)) << "scratch files left behind";
}

TEST(XbToolLockTest, AFolderTheLocksCannotReachIsNotCarried) {
  const fs::path home = odtest::home(), data = home / "shop", copy = home / "elsewhere";
  fs::create_directories(data);
  fs::create_directories(copy);
  // The holder goes first here, because the copy can be made only once its table exists.
  Tool holder({"locktest", data.string(), "--hold", "--wait", "60"}, home / "hold.log");
  // Once the holder announces its table, the copy gets the table's bytes
  // but shares only the two state files with the holder's folder.
  ASSERT_TRUE(waitFor([&] { return fs::exists(data / "LOCKTEST.HLD"); }, 30)) << holder.output();
  // The copy is a file of its own, so a lock on the holder's table never meets a request on this
  // one, and a record written to one does not show in the other.
  fs::copy_file(data / "LOCKTEST.DBF", copy / "LOCKTEST.DBF");
  fs::create_symlink(data / "LOCKTEST.HLD", copy / "LOCKTEST.HLD");
  // A link may be made before its target exists. Through it the prober's answers reach the holder,
  // so the two keep in step and the run ends with a verdict, not a timeout.
  fs::create_symlink(data / "LOCKTEST.PRB", copy / "LOCKTEST.PRB");
  Tool prober({"locktest", copy.string(), "--probe", "--wait", "60"}, home / "probe.log");
  const int probeRc = prober.wait();
  const int holdRc = holder.wait();
  const std::string report = prober.output();
  EXPECT_EQ(probeRc, 1) << report;
  EXPECT_EQ(holdRc, 1) << holder.output();
  // The bracket opens the reason the prober gives; the two kinds of reason, for a lock and for the
  // write, are checked below.
  EXPECT_EQ(count(report, "NOT carried ("), 6u) << report;
  EXPECT_NE(report.find("granted here while the other side held it"), std::string::npos) << report;
  EXPECT_NE(report.find("not seen"), std::string::npos) << report;
  EXPECT_NE(holder.output().find("NOT carried"), std::string::npos) << holder.output();
}

TEST(XbToolLockTest, AProberWithoutAHolderGivesUpWithAClearMessage) {
  const fs::path data = fs::path(odtest::home()) / "shop";
  fs::create_directories(data);
  std::ostringstream out, err;
  // One role alone needs no second process, and a wait of one second keeps the timeout short. The
  // outcome is "NOT proven", as no lock was tried.
  EXPECT_EQ(xbtool::run({"locktest", data.string(), "--probe", "--wait", "1"}, out, err), 1);
  EXPECT_NE(err.str().find("did not reach \"start ready\""), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("NOT proven"), std::string::npos) << out.str();
}

TEST(XbToolLockTest, BadArgumentsShowTheUsage) {
  // In turn: no folder, no role, both roles, a wait of zero, and a wait that is not a number.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"locktest"},
           {"locktest", odtest::home()},
           {"locktest", odtest::home(), "--hold", "--probe"},
           {"locktest", odtest::home(), "--hold", "--wait", "0"},
           {"locktest", odtest::home(), "--hold", "--wait", "x"},
       }) {
    std::ostringstream out, err;
    EXPECT_EQ(xbtool::run(args, out, err), 2);
    EXPECT_NE(err.str().find("xbtool locktest FOLDER --hold"), std::string::npos);
  }
  std::ostringstream out, err;
  // The arguments are well formed here, so the missing folder gives 1 and not the usage code 2.
  EXPECT_EQ(xbtool::run({"locktest", odtest::home() + "/missing", "--hold"}, out, err), 1);
  EXPECT_NE(err.str().find("is not a folder"), std::string::npos);
}
