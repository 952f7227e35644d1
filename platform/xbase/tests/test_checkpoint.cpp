// Commits made durable later (Checkpoint.h): under FlushLater a full-level
// commit through the redo log flushes nothing and is noted as owed; the
// checkpoint flushes each owed log once and only then runs what waited for
// it; a power loss before the checkpoint takes such commits (which is why
// only an action whose journal is on the disk uses it), one after it keeps
// them; closing a table that owes a flush checkpoints.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Checkpoint.h"
#include "Index.h"
#include "PowerLoss.h"
#include "RedoLog.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

const std::vector<Field> kLaterFields = {{"KEY", 'C', 12}, {"NOTE", 'C', 20}};
const std::vector<TagDef> kLaterTags = {{"KEY", "KEY"}};

std::string laterTable(const std::string& name) {
  const std::string p = odtest::home() + "/" + name + ".DBF";
  Table::create(p, kLaterFields);
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, kLaterTags);
  return p;
}

void appendKey(Table& t, const std::string& key) {
  t.appendBlank();
  t.replace("KEY", key);
  t.commit();
  t.unlockRecord(t.recNo());
}

// Table `p` opened with its index at the full level: `durable` committed
// and flushed, then `later` committed under FlushLater (owed to the
// checkpoint).
void openAndAppendDurableThenLater(Table& t, Index& idx, const std::string& p, const std::string& durable,
                                   const std::vector<std::string>& later) {
  openIndexed(t, idx, p, kLaterTags);
  t.setCommitLevel(CommitLevel::Full);
  appendKey(t, durable);
  FlushLater flushLater;
  for (const std::string& k : later) appendKey(t, k);
}

std::vector<std::string> keysOf(const std::string& p) {
  Table t;
  t.open(p);
  std::vector<std::string> out;
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    out.push_back(t.text("KEY"));
  }
  return out;
}

std::string fileName(const std::string& p) { return fs::path(p).filename().string(); }

}  // namespace

TEST(Checkpoint, CommitsUnderFlushLaterFlushNothingUntilTheCheckpointFlushesEachLogOnce) {
  const std::string a = laterTable("LATERA"), b = laterTable("LATERB");
  Table ta, tb;
  Index ia(ta), ib(tb);
  openIndexed(ta, ia, a, kLaterTags);
  openIndexed(tb, ib, b, kLaterTags);
  ta.setCommitLevel(CommitLevel::Full);
  tb.setCommitLevel(CommitLevel::Full);
  appendKey(ta, "FIRST");  // the logs made live: their flushes come before
  appendKey(tb, "FIRST");
  std::map<std::string, int> flushes;
  setFlushObserver([&](const std::string& f) { ++flushes[fileName(f)]; });
  bool done = false;
  {
    FlushLater later;
    for (int i = 0; i < 5; ++i) {
      appendKey(ta, "A" + std::to_string(i));
      appendKey(tb, "B" + std::to_string(i));
    }
  }
  afterCheckpoint([&] { done = true; });
  EXPECT_TRUE(flushes.empty());
  EXPECT_EQ(owedFlushCount(), 2u);
  EXPECT_FALSE(done);
  checkpointOwed();
  EXPECT_EQ(flushes, (std::map<std::string, int>{{"LATERA.NSW", 1}, {"LATERB.NSW", 1}}));
  EXPECT_TRUE(done);
  EXPECT_EQ(owedFlushCount(), 0u);
  // With nothing owed a task runs at once; a commit outside flushes as ever.
  bool atOnce = false;
  afterCheckpoint([&] { atOnce = true; });
  EXPECT_TRUE(atOnce);
  appendKey(ta, "AFTER");
  EXPECT_EQ(flushes["LATERA.NSW"], 2);
  setFlushObserver(nullptr);
}

// A commit under FlushLater that moves a memo field's pointer (a new text,
// or none) flushes its log at once: the record and the memo's blocks lie in
// two files that the kernel may write back one without the other, or the
// pointer torn, before the checkpoint. One that leaves every pointer where
// it was (another field, the same text) waits for the checkpoint.
TEST(Checkpoint, ACommitThatMovesAMemoPointerFlushesItsLogAtOnce) {
  const std::string p = odtest::home() + "/LATERM.DBF";
  Table::create(p, {{"KEY", 'C', 12}, {"NOTE", 'M', 10}});
  Table t;
  t.open(p);
  t.setCommitLevel(CommitLevel::Full);
  appendKey(t, "FIRST");  // the log made live: its flushes come before
  checkpointOwed();
  struct Step {
    const char* what;
    const char* field;
    std::string value;
    int flushes;  // of the log, at the commit
  };
  const Step steps[] = {{"a new text", "NOTE", std::string(300, 'a'), 1},
                        {"another field", "KEY", "SECOND", 0},
                        {"the same text", "NOTE", std::string(300, 'a'), 0},
                        {"another text", "NOTE", "b", 1},
                        {"no text", "NOTE", "", 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    int flushes = 0;
    setFlushObserver([&](const std::string& f) { flushes += fileName(f) == "LATERM.NSW" ? 1 : 0; });
    {
      FlushLater later;
      t.goTo(1);
      t.lockRecord(1);
      t.replace(step.field, step.value);
      t.commit();
      t.unlockRecord(1);
    }
    setFlushObserver(nullptr);
    EXPECT_EQ(flushes, step.flushes);
    checkpointOwed();
  }
  t.goTo(1);
  EXPECT_EQ(t.memo("NOTE"), "");
  EXPECT_EQ(t.text("KEY"), "SECOND");
}

TEST(Checkpoint, APowerLossBeforeTheCheckpointTakesTheLaterCommitsAndOneAfterItKeepsThem) {
  for (bool checkpointed : {false, true}) {
    SCOPED_TRACE(checkpointed ? "after the checkpoint" : "before the checkpoint");
    fs::remove_all(odtest::home());
    fs::create_directories(odtest::home());
    const std::string p = laterTable("LATERP");
    const std::string stem = odtest::home() + "/LATERP";
    odtest::runUntilPowerLoss({p, stem + ".NSX", stem + ".NSW"}, odtest::home() + "/durable", [&] {
      Table t;
      Index idx(t);
      openAndAppendDurableThenLater(t, idx, p, "DURABLE", {"LATER1", "LATER2"});
      if (checkpointed) checkpointOwed();
      odtest::powerFails();
    });
    if (HasFatalFailure()) return;
    const std::vector<std::string> want =
        checkpointed ? std::vector<std::string>{"DURABLE", "LATER1", "LATER2"} : std::vector<std::string>{"DURABLE"};
    EXPECT_EQ(keysOf(p), want);
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kLaterTags);
    for (const std::string& k : want) EXPECT_TRUE(idx.seek(k, false)) << k;
  }
}

// A window closed after its action's save: the close of a table that owes
// a flush waits for none (the action's journal covers its commits until
// the checkpoint). The checkpoint flushes the log, runs what waited, and
// then, where the close was the table's last writer's, empties the log;
// where another writer still holds the table (the program's main window,
// another PC) the log stays live, and that writer's close empties it. An
// exclusive open of the table meanwhile (a pack) lets the checkpoint go
// first: its thread opens the table for a moment to empty the log.
TEST(Checkpoint, ClosingATableThatOwesAFlushWaitsForNoneAndTheCheckpointEmptiesItsLog) {
  struct Case {
    const char* what;
    const char* name;
    bool heldElsewhere;
    bool packed;  // opened alone before the checkpoint
  };
  const Case cases[] = {{"the last writer closes", "LATERC", false, false},
                        {"another writer holds the table", "LATERH", true, false},
                        {"the last writer closes, then a pack", "LATERX", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = laterTable(c.name);
    const std::string log = p.substr(0, p.size() - 4) + ".NSW";
    Table other;
    if (c.heldElsewhere) other.open(p);
    bool done = false;
    std::vector<std::string> flushed;
    {
      Table t;
      Index idx(t);
      openAndAppendDurableThenLater(t, idx, p, "FIRST", {"LATER"});
      afterCheckpoint([&] { done = true; });
      setFlushObserver([&](const std::string& f) { flushed.push_back(fileName(f)); });
      idx.close();
      t.close();
      setFlushObserver(nullptr);
    }
    EXPECT_TRUE(flushed.empty()) << flushed.front();
    EXPECT_FALSE(done);
    EXPECT_TRUE(owesFlush(log));
    EXPECT_GT(fs::file_size(log), 0u);
    if (c.packed) {
      Table alone;
      OpenOptions o;
      o.exclusive = true;
      alone.open(p, o);
      EXPECT_TRUE(done);
      alone.pack();
    } else {
      checkpointOwed();
    }
    EXPECT_TRUE(done);
    EXPECT_FALSE(owesFlush(log));
    EXPECT_EQ(fs::file_size(log) == 0, !c.heldElsewhere);
    other.close();
    EXPECT_EQ(fs::file_size(log), 0u);
    EXPECT_EQ(keysOf(p), (std::vector<std::string>{"FIRST", "LATER"}));
  }
}

// A folder owed (a file an action renamed in it) is flushed by the
// checkpoint, once, before what waited for it runs; one removed since is
// passed by.
TEST(Checkpoint, AnOwedFolderIsFlushedOnceBeforeTheTasksThatWaitForIt) {
  const std::string folder = odtest::home() + "/IMAGE", gone = odtest::home() + "/GONE";
  fs::create_directories(folder);
  fs::create_directories(gone);
  std::vector<std::string> told;
  setFlushObserver([&](const std::string& f) { told.push_back(fileName(f)); });
  oweFolderFlush(folder);
  oweFolderFlush(folder);
  oweFolderFlush(gone);
  fs::remove(gone);
  EXPECT_TRUE(flushesOwed());
  afterCheckpoint([&] { told.push_back("task"); });
  EXPECT_TRUE(told.empty());
  checkpointOwed();
  EXPECT_EQ(told, (std::vector<std::string>{"IMAGE", "task"}));
  EXPECT_FALSE(flushesOwed());
  setFlushObserver(nullptr);
}

namespace {

// A lock that a fork handler of the program takes, as the pool of spare
// journal files does, and that the work at a checkpoint's end takes too.
std::mutex g_heldAtFork;

// In a process of its own: the checkpoint thread, at the end of its work,
// takes g_heldAtFork a moment after the process began a fork. 0 once the
// fork went through.
int forkWhileACheckpointEnds() {
  static std::once_flag once;
  oweFolderFlush(odtest::home());  // the checkpoint's own fork handler first
  std::call_once(once, [] {
    ::pthread_atfork([] { g_heldAtFork.lock(); }, [] { g_heldAtFork.unlock(); }, [] { g_heldAtFork.unlock(); });
  });
  setCheckpointDelay(std::chrono::microseconds(0));
  std::atomic<bool> ending{false};
  afterCheckpoint([] {}, "end",
                  [&] {
                    ending = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    std::lock_guard<std::mutex> hold(g_heldAtFork);
                  });
  while (!ending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child ? 0 : 2;
}

}  // namespace

// The work a checkpoint ends with (the spare journal files made again)
// may take a lock that the program's fork handlers take too: the
// checkpoint holds none of its own locks then, so a fork waits for
// nobody who waits for it.
TEST(Checkpoint, AForkWhileTheCheckpointThreadEndsItsWorkGoesThrough) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) ::_exit(forkWhileACheckpointEnds());
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the fork waited for the checkpoint, which waited for the fork's lock";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
