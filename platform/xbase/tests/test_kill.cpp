// Writers killed at random moments: six processes append, change indexed
// keys, change a field no tag holds and delete on one shared indexed table,
// half at the full commit level (through the table's redo log) and half at
// the normal one, while random writers are SIGKILLed. After every
// round the surviving writers have had no failed operation, every record
// whose commit returned is in the table as committed, the index checks clean
// without a rebuild, and every key is found by seek. A second table of the
// same kind changes memos (0 to 3,000 bytes, most of them to a text of the
// same block count) while writers are killed: every committed record's
// memo reads back exactly as committed.
//
// A short run is part of the tests; a long one by hand:
//   XBASE_KILL_ROUNDS=500 build/platform/xbase/xbase_tests --gtest_filter='Kill.*'
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Index.h"
#include "MemoFile.h"
#include "RedoLog.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

const std::vector<Field> kKillFields = {
    {"KEY", 'C', 16}, {"OWNER", 'N', 6}, {"SEQ", 'N', 8}, {"TEL", 'C', 12}, {"NOTE", 'C', 30}};
const std::vector<TagDef> kKillTags = {{"KEY", "KEY"}, {"OWNER", "STR(OWNER,6)+STR(SEQ,8)"}, {"TEL", "TEL", true}};

volatile sig_atomic_t gStop = 0;
volatile sig_atomic_t gHold = 0;
std::string gLogPath;  // the log of this writer process
void onTerm(int) { gStop = 1; }
void onHold(int) { gHold = 1; }

// After each commit (holding no lock): a writer tells the round once that
// it committed (its number on the round's pipe), since a round lasts until
// every writer did; and once the round asked it to hold (SIGUSR1), it
// waits there for its stop, so that the writers still to commit are not
// starved of the locks on a loaded machine.
int gCommitPipe = -1;
bool gToldCommit = false;
int gOwner = 0;
void toldCommitted() {
  if (!gToldCommit && gCommitPipe >= 0) {
    gToldCommit = true;
    const int32_t who = gOwner;
    if (::write(gCommitPipe, &who, sizeof who) != static_cast<ssize_t>(sizeof who)) _exit(6);
  }
  if (!gHold) return;
  sigset_t block, before;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &block, &before);
  while (!gStop) ::sigsuspend(&before);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void logLine(int fd, const std::string& s) {
  std::string line = s + "\n";
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
}

// One writer incarnation: works on its own records until SIGTERM.
[[noreturn]] void killWriter(const std::string& table, const std::string& logPath, int owner, bool full) {
  int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) _exit(5);
  setRepairHandler([log](const Repair& r) { logLine(log, "R " + r.what); });
  try {
    Table t;
    Index idx(t);
    openIndexed(t, idx, table, kKillTags);
    t.setCommitLevel(full ? CommitLevel::Full : CommitLevel::Normal);
    std::mt19937 rng(static_cast<unsigned>(owner * 7919 + ::getpid()));
    std::vector<uint32_t> mine;
    for (int seq = 1; !gStop; ++seq) {
      int op = static_cast<int>(rng() % 100);
      if (op < 55 || mine.empty()) {
        std::string key = "K" + std::to_string(owner) + "-" + std::to_string(seq);
        logLine(log, "IA " + key);
        t.appendBlank();
        // Now and then the number is claimed at once, as callers that need
        // it before the commit do: the blank record is then written in a
        // bracket of its own before the commit.
        if (seq % 3 == 0) (void)t.claimAppendedRecNo();
        t.replace("KEY", key);
        t.replace("OWNER", owner);
        t.replace("SEQ", seq);
        t.replace("TEL", std::to_string(rng() % 1000000));
        t.replace("NOTE", "note-" + std::to_string(seq));
        t.commit();
        uint32_t r = t.recNo();
        t.unlockRecord(r);
        mine.push_back(r);
        logLine(log, "DA " + std::to_string(r) + " " + key);
        toldCommitted();
      } else if (op < 75) {
        // A change that moves no key: the index is not touched.
        uint32_t r = mine[rng() % mine.size()];
        std::string note = "changed-" + std::to_string(seq);
        logLine(log, "IN " + std::to_string(r) + " " + note);
        t.goTo(r);
        t.lockRecord(r);
        t.replace("NOTE", note);
        t.commit();
        t.unlockRecord(r);
        logLine(log, "DN " + std::to_string(r) + " " + note);
        toldCommitted();
      } else if (op < 85) {
        uint32_t r = mine[rng() % mine.size()];
        std::string key = "C" + std::to_string(owner) + "-" + std::to_string(seq);
        logLine(log, "IC " + std::to_string(r) + " " + key);
        t.goTo(r);
        t.lockRecord(r);
        t.replace("KEY", key);
        t.replace("SEQ", seq);
        t.commit();
        t.unlockRecord(r);
        logLine(log, "DC " + std::to_string(r) + " " + key);
        toldCommitted();
      } else {
        size_t at = rng() % mine.size();
        uint32_t r = mine[at];
        logLine(log, "ID " + std::to_string(r));
        t.goTo(r);
        t.lockRecord(r);
        t.deleteRecord();
        t.commit();
        t.unlockRecord(r);
        mine.erase(mine.begin() + static_cast<long>(at));
        logLine(log, "DD " + std::to_string(r));
        toldCommitted();
      }
    }
    idx.close();
    t.close();
  } catch (const std::exception& e) {
    logLine(log, std::string("E ") + e.what());
    _exit(3);
  }
  _exit(0);
}

struct Expected {
  std::string key;
  std::string note;
  std::optional<std::string> maybeNote;
  bool deleted = false;
  // What a writer killed in the middle may have committed after that.
  std::optional<std::string> maybeKey;
  bool maybeDeleted = false;
};

// Reads every writer's log into what the table must hold.
int gRepairs = 0;  // repairs the writers reported (journals rolled back, counts mended)

void readLog(const std::string& path, std::map<uint32_t, Expected>& want, std::vector<std::string>& errors) {
  std::ifstream in(path);
  std::string line;
  std::string pendingOp;
  uint32_t pendingRec = 0;
  std::string pendingKey;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string op;
    s >> op;
    if (op.empty()) continue;
    if (op == "E") {
      errors.push_back(path + ": " + line);
      continue;
    }
    if (op == "R") {
      ++gRepairs;
      continue;
    }
    if (op[0] == 'I') {
      pendingOp = op;
      pendingRec = 0;
      pendingKey.clear();
      if (op == "IA") s >> pendingKey;
      if (op == "IC") s >> pendingRec >> pendingKey;
      if (op == "ID") s >> pendingRec;
      if (op == "IN") s >> pendingRec >> pendingKey;
      continue;
    }
    pendingOp.clear();
    uint32_t r = 0;
    s >> r;
    if (op == "DA") {
      std::string k;
      s >> k;
      want[r] = Expected{};
      want[r].key = k;
      want[r].note = "note-" + k.substr(k.find('-') + 1);
    } else if (op == "DC") {
      std::string k;
      s >> k;
      want[r].key = k;
    } else if (op == "DN") {
      std::string n;
      s >> n;
      want[r].note = n;
    } else if (op == "DD") {
      want[r].deleted = true;
    }
  }
  if (pendingOp == "IC") want[pendingRec].maybeKey = pendingKey;
  if (pendingOp == "ID") want[pendingRec].maybeDeleted = true;
  if (pendingOp == "IN") want[pendingRec].maybeNote = pendingKey;
}

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// A new table `name` in the test's folder with its index made.
std::string indexedTable(const std::string& name, const std::vector<Field>& fields, const std::vector<TagDef>& tags) {
  const std::string p = odtest::home() + "/" + name;
  Table::create(p, fields);
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, tags);
  return p;
}

// Rounds of `writers` writer processes (`work(owner, full)`: half of them
// at the full commit level) on one table while a random one is SIGKILLed
// every few milliseconds and started again. Once the round's time is up
// the kills stop and the round goes on until each writer then running has
// committed at least once (on a loaded machine a writer may not get that
// far before its kill); then the survivors are asked to stop and none may
// have failed. After each round `check(round, logs)` looks at the table
// (the logs of every writer so far); false stops.
void killRounds(
    int writers, const std::function<void(int owner, bool full)>& work,
    const std::function<bool(int round, int rounds, int kills, const std::vector<std::string>& logs)>& check) {
  // Writers inherit the stop handler from the moment they exist.
  struct sigaction stop {
  }, hold{}, before{}, beforeHold{};
  stop.sa_handler = onTerm;
  stop.sa_flags = SA_RESTART;
  hold.sa_handler = onHold;
  hold.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &stop, &before);
  ::sigaction(SIGUSR1, &hold, &beforeHold);
  struct Restore {
    struct sigaction* s;
    struct sigaction* h;
    ~Restore() {
      ::sigaction(SIGTERM, s, nullptr);
      ::sigaction(SIGUSR1, h, nullptr);
    }
  } restore{&before, &beforeHold};
  const int rounds = envInt("XBASE_KILL_ROUNDS", 3);
  const int roundMs = envInt("XBASE_KILL_ROUND_MS", 400);
  // How long the writers of a round may take for their first commit once
  // the kills stopped (a writer that never commits is stuck).
  const int commitWaitMs = envInt("XBASE_KILL_COMMIT_WAIT_MS", 120000);
  int commits[2] = {-1, -1};
  if (::pipe2(commits, O_CLOEXEC | O_NONBLOCK) != 0) {
    ADD_FAILURE() << "no pipe";
    return;
  }
  struct ClosePipe {
    int* fds;
    ~ClosePipe() {
      ::close(fds[0]);
      ::close(fds[1]);
    }
  } closePipe{commits};
  std::mt19937 rng(12345);
  int incarnation = 0, kills = 0;
  std::vector<std::string> logs;
  std::set<int> committed;  // owners that told they committed
  auto drain = [&] {
    int32_t who = 0;
    while (::read(commits[0], &who, sizeof who) == static_cast<ssize_t>(sizeof who)) committed.insert(who);
  };
  auto spawn = [&]() -> std::pair<pid_t, int> {
    int owner = ++incarnation;
    logs.push_back(odtest::home() + "/writer-" + std::to_string(owner) + ".log");
    bool full = owner % 2 == 0;
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      gLogPath = logs.back();
      gCommitPipe = commits[1];
      gToldCommit = false;
      gHold = 0;
      gOwner = owner;
      work(owner, full);
      _exit(0);
    }
    return {pid, owner};
  };

  for (int round = 1; round <= rounds; ++round) {
    std::vector<std::pair<pid_t, int>> pids;  // process, owner
    for (int i = 0; i < writers; ++i) pids.push_back(spawn());
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(roundMs);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 60));
      size_t victim = rng() % pids.size();
      ::kill(pids[victim].first, SIGKILL);
      int status = 0;
      ::waitpid(pids[victim].first, &status, 0);
      ++kills;
      pids[victim] = spawn();
    }
    // No more kills: each writer now running commits at least once (one
    // that stopped by itself failed, which is told below).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(commitWaitMs);
    std::map<pid_t, int> ended;  // writers that stopped by themselves, with their status
    std::set<pid_t> held;
    for (;;) {
      drain();
      int waiting = 0;
      for (auto& [pid, owner] : pids) {
        if (committed.count(owner) && held.insert(pid).second) ::kill(pid, SIGUSR1);
        if (committed.count(owner) || ended.count(pid)) continue;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
          ended[pid] = status;
        else
          ++waiting;
      }
      if (waiting == 0) break;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        ADD_FAILURE() << "round " << round << ": " << waiting << " writers committed nothing in " << commitWaitMs
                      << " ms";
        break;
      }
      pollfd pfd{commits[0], POLLIN, 0};
      ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 1000)));
    }
    // The survivors finish what they do and stop; none may have failed.
    for (auto& [pid, owner] : pids)
      if (!ended.count(pid)) ::kill(pid, SIGTERM);
    for (auto& [pid, owner] : pids) {
      int status = 0;
      if (ended.count(pid))
        status = ended[pid];
      else
        ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "round " << round << ": a surviving writer failed (status " << status << ")";
    }
    if (!check(round, rounds, kills, logs)) {
      ADD_FAILURE() << "stopped after round " << round << " of " << rounds << " (" << kills << " kills)";
      break;
    }
  }
}

}  // namespace

TEST(Kill, WritersKilledAtRandomLoseNothingAndLeaveTheIndexClean) {
  const std::string p = indexedTable("KILL.DBF", kKillFields, kKillTags);
  killRounds(
      6, [&](int owner, bool full) { killWriter(p, gLogPath, owner, full); },
      [&](int round, int rounds, int kills, const std::vector<std::string>& logs) {
        std::map<uint32_t, Expected> want;
        std::vector<std::string> errors;
        gRepairs = 0;
        for (const std::string& log : logs) readLog(log, want, errors);
        for (const std::string& e : errors) ADD_FAILURE() << "round " << round << ": " << e;

        Table t;
        Index idx(t);
        openIndexed(t, idx, p, kKillTags);
        EXPECT_EQ(idx.problem(), "") << "round " << round << ": the index was rebuilt";
        std::vector<std::string> faults = idx.check();
        for (const std::string& f : faults) ADD_FAILURE() << "round " << round << ": " << f;
        t.setShowDeleted(true);
        idx.setOrder("KEY");
        int checked = 0;
        for (auto& [r, e] : want) {
          t.goTo(r);
          [&] { ASSERT_FALSE(t.eof()) << "round " << round << ": committed record " << r << " is missing"; }();
          if (::testing::Test::HasFailure()) break;
          std::string key = t.text("KEY");
          bool keyOk = key == e.key || (e.maybeKey && key == *e.maybeKey);
          EXPECT_TRUE(keyOk) << "round " << round << ": record " << r << " holds " << key << ", committed " << e.key;
          std::string note = t.text("NOTE");
          EXPECT_TRUE(note == e.note || (e.maybeNote && note == *e.maybeNote))
              << "round " << round << ": record " << r << " holds note " << note << ", committed " << e.note;
          bool delOk = t.deleted() == e.deleted || (e.maybeDeleted && t.deleted());
          EXPECT_TRUE(delOk) << "round " << round << ": record " << r << " deletion mark";
          EXPECT_TRUE(idx.seek(key, false)) << "round " << round << ": key " << key << " not found";
          EXPECT_EQ(t.recNo(), r) << "round " << round << ": key " << key;
          ++checked;
          if (::testing::Test::HasFailure()) break;
        }
        EXPECT_GT(checked, 0);
        if (::testing::Test::HasFailure()) return false;
        if (round == rounds)
          std::printf(
              "[   KILL   ] %d rounds, %d writers killed, %d repairs by the survivors, %u records, %d committed "
              "records checked\n",
              rounds, kills, gRepairs, t.recCount(), checked);
        return true;
      });
}

namespace {

const std::vector<Field> kMemoFields = {{"KEY", 'C', 16}, {"OWNER", 'N', 6}, {"SEQ", 'N', 8}, {"TEXT", 'M', 10}};
const std::vector<TagDef> kMemoTags = {{"KEY", "KEY"}};

// Memo text `seq` of writer `owner`, `len` bytes: every version of every
// record reads differently, so a memo of another moment (or a torn one)
// never passes for the committed one.
std::string memoText(int owner, int seq, size_t len) {
  std::string s;
  const std::string piece = std::to_string(owner) + ":" + std::to_string(seq) + "|";
  while (s.size() < len) s += piece;
  s.resize(len);
  return s;
}

// A memo writer: appends records with a memo and changes the memos of its
// own records, most of the time to a text of the same block count (32
// bytes a block) as the one the record holds, so that a writer that wrote
// a memo over its old blocks would be caught.
void memoWriter(const std::string& table, int owner, bool full) {
  int log = ::open(gLogPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) _exit(5);
  try {
    Table t;
    Index idx(t);
    openIndexed(t, idx, table, kMemoTags);
    t.setCommitLevel(full ? CommitLevel::Full : CommitLevel::Normal);
    std::mt19937 rng(static_cast<unsigned>(owner * 7919 + ::getpid()));
    std::vector<std::pair<uint32_t, size_t>> mine;  // record, memo length
    for (int seq = 1; !gStop; ++seq) {
      if (rng() % 100 < 25 || mine.empty()) {
        const size_t len = rng() % 3001;
        const std::string key = "M" + std::to_string(owner) + "-" + std::to_string(seq);
        logLine(log, "IA " + key + " " + std::to_string(owner) + " " + std::to_string(seq) + " " + std::to_string(len));
        t.appendBlank();
        t.replace("KEY", key);
        t.replace("OWNER", owner);
        t.replace("SEQ", seq);
        t.replace("TEXT", memoText(owner, seq, len));
        t.commit();
        const uint32_t r = t.recNo();
        t.unlockRecord(r);
        mine.emplace_back(r, len);
        logLine(log, "DA " + std::to_string(r));
        toldCommitted();
        continue;
      }
      auto& [r, oldLen] = mine[rng() % mine.size()];
      size_t len;
      if (oldLen > 0 && rng() % 10 < 8) {
        const size_t blocks = (oldLen + 31) / 32;
        len = (blocks - 1) * 32 + 1 + rng() % 32;  // the same block count
      } else {
        len = rng() % 3001;
      }
      logLine(log, "IM " + std::to_string(r) + " " + std::to_string(owner) + " " + std::to_string(seq) + " " +
                       std::to_string(len));
      t.goTo(r);
      t.lockRecord(r);
      t.replace("TEXT", memoText(owner, seq, len));
      t.commit();
      t.unlockRecord(r);
      oldLen = len;
      logLine(log, "DM " + std::to_string(r));
      toldCommitted();
    }
    idx.close();
    t.close();
  } catch (const std::exception& e) {
    logLine(log, std::string("E ") + e.what());
    _exit(3);
  }
}

struct MemoWant {
  std::string key;
  std::string text;
  std::optional<std::string> maybe;  // a change whose writer was killed at its commit
};

// What the memo writers' logs say each record must hold.
void readMemoLog(const std::string& path, std::map<uint32_t, MemoWant>& want, std::vector<std::string>& errors) {
  std::ifstream in(path);
  std::string line, pendingOp, pendingKey, pendingText;
  uint32_t pendingRec = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string op;
    s >> op;
    if (op == "E") {
      errors.push_back(path + ": " + line);
    } else if (op == "IA" || op == "IM") {
      int owner = 0, seq = 0;
      size_t len = 0;
      pendingOp = op;
      pendingRec = 0;
      if (op == "IA")
        s >> pendingKey;
      else
        s >> pendingRec;
      s >> owner >> seq >> len;
      pendingText = memoText(owner, seq, len);
    } else if (op == "DA") {
      uint32_t r = 0;
      s >> r;
      want[r] = MemoWant{pendingKey, pendingText, std::nullopt};
      pendingOp.clear();
    } else if (op == "DM") {
      uint32_t r = 0;
      s >> r;
      want[r].text = pendingText;
      pendingOp.clear();
    }
  }
  if (pendingOp == "IM") want[pendingRec].maybe = pendingText;
}

}  // namespace

TEST(Kill, MemosChangedWhileWritersAreKilledReadBackAsCommitted) {
  const std::string p = indexedTable("MEMOK.DBF", kMemoFields, kMemoTags);
  killRounds(
      4, [&](int owner, bool full) { memoWriter(p, owner, full); },
      [&](int round, int rounds, int kills, const std::vector<std::string>& logs) {
        std::map<uint32_t, MemoWant> want;
        std::vector<std::string> errors;
        for (const std::string& log : logs) readMemoLog(log, want, errors);
        for (const std::string& e : errors) ADD_FAILURE() << "round " << round << ": " << e;
        Table t;
        t.open(p);
        int checked = 0;
        for (auto& [r, w] : want) {
          t.goTo(r);
          if (t.eof() || t.text("KEY") != w.key) {
            ADD_FAILURE() << "round " << round << ": committed record " << r << " (" << w.key << ") is missing";
            return false;
          }
          const std::string memo = t.memo("TEXT");
          if (memo != w.text && !(w.maybe && memo == *w.maybe)) {
            ADD_FAILURE() << "round " << round << ": record " << r << " reads a memo of " << memo.size() << " bytes ("
                          << memo.substr(0, 24) << "...), committed " << w.text.size() << " bytes ("
                          << w.text.substr(0, 24) << "...)";
            return false;
          }
          ++checked;
        }
        EXPECT_GT(checked, 0);
        if (round == rounds)
          std::printf(
              "[   KILL   ] %d rounds, %d memo writers killed, %d records with their memos checked, memo file "
              "%lld bytes\n",
              rounds, kills, checked, static_cast<long long>(std::filesystem::file_size(t.memoPath())));
        return !::testing::Test::HasFailure();
      });
}

// A writer that dies right after it wrote a changed memo of the same
// length (before its commit) leaves the old memo; one that dies after its
// commit leaves the new one. Both commit levels, shared and indexed.
TEST(Kill, AWriterKilledBeforeItsCommitLeavesTheOldMemoAndAfterItTheNewOne) {
  const std::string oldText = memoText(1, 1, 1000), newText = memoText(2, 2, 1000);
  int n = 0;
  for (CommitLevel level : {CommitLevel::Full, CommitLevel::Normal}) {
    for (bool killedBeforeCommit : {true, false}) {
      SCOPED_TRACE(std::string(level == CommitLevel::Full ? "full" : "normal") +
                   (killedBeforeCommit ? ", killed before the commit" : ", killed after the commit"));
      const std::string p = odtest::home() + "/MEMO" + std::to_string(++n) + ".DBF";
      Table::create(p, kMemoFields);
      {
        Table t;
        Index idx(t);
        openIndexed(t, idx, p, kMemoTags);
        t.appendBlank();
        t.replace("KEY", "A");
        t.replace("TEXT", oldText);
        t.commit();
        t.close();
      }
      std::fflush(nullptr);
      const pid_t pid = ::fork();
      if (pid == 0) {
        Table t;
        Index idx(t);
        openIndexed(t, idx, p, kMemoTags);
        t.setCommitLevel(level);
        if (killedBeforeCommit) setMemoWriteObserver([](const std::string&) { _exit(0); });
        t.goTo(1);
        t.lockRecord(1);
        t.replace("TEXT", newText);
        t.commit();
        _exit(killedBeforeCommit ? 7 : 0);  // dies with the table open
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      Table t;
      Index idx(t);
      openIndexed(t, idx, p, kMemoTags);
      t.goTo(1);
      EXPECT_EQ(t.memo("TEXT"), killedBeforeCommit ? oldText : newText);
      EXPECT_EQ(idx.problem(), "");
    }
  }
}

namespace {
// The temporary files of creations in `folder`.
int creationLeftovers(const std::string& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind(".xbtmp", 0) == 0) ++n;
  return n;
}
}  // namespace

// A creator killed after it wrote a temporary file (the table's, the memo
// file's, or the table's after its memo file got its name) leaves that file
// beside the tables; the next creation in the folder removes it. The
// temporary file of a creator still at work (another process stopped in
// the middle of its creation) stays and becomes its table.
TEST(Kill, TheNextCreationClearsWhatAKilledCreatorLeftAndNothingOfALiveOne) {
  const std::vector<Field> plain = {{"NAME", 'C', 8}}, withMemo = {{"NAME", 'C', 8}, {"NOTE", 'M', 10}};
  struct Case {
    const char* name;
    const std::vector<Field>& fields;
    int diesAtFlush;  // of a temporary file: 1 the first
  };
  const Case cases[] = {{"PLAIN", plain, 1}, {"MEMO", withMemo, 1}, {"MEMOTABLE", withMemo, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = odtest::home() + "/CREATE-" + c.name;
    std::filesystem::create_directory(folder);
    // Stops at the `at`th flush of a temporary file: `then` runs there.
    auto creator = [&](const std::string& table, int at, const std::function<void()>& then) {
      std::fflush(nullptr);
      const pid_t pid = ::fork();
      if (pid == 0) {
        int seen = 0;
        setFlushObserver([&](const std::string& file) {
          if (file.find("/.xbtmp") != std::string::npos && ++seen == at) then();
        });
        Table::create(table, c.fields);
        _exit(0);
      }
      return pid;
    };
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t live = creator(folder + "/LIVE.DBF", 1, [&] {
      char b = 'r';
      (void)!::write(ready[1], &b, 1);
      (void)!::read(go[0], &b, 1);
    });
    char b = 0;
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    ASSERT_EQ(creationLeftovers(folder), 1);
    // The killed creator's own creation leaves the live one's file alone.
    const pid_t killed = creator(folder + "/T.DBF", c.diesAtFlush, [] { _exit(0); });
    int status = 0;
    ::waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(creationLeftovers(folder), 2);
    Table::create(folder + "/OTHER.DBF", c.fields);
    EXPECT_EQ(creationLeftovers(folder), 1);  // the live creator's
    ASSERT_EQ(::write(go[1], &b, 1), 1);
    ::waitpid(live, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    EXPECT_EQ(creationLeftovers(folder), 0);
    // Every table made is whole, and the killed one can be made again (a
    // memo file it left without its table is replaced).
    Table::create(folder + "/T.DBF", c.fields);
    for (const char* name : {"/LIVE.DBF", "/OTHER.DBF", "/T.DBF"}) {
      Table t;
      t.open(folder + name);
      t.appendBlank();
      t.replace("NAME", "x");
      t.commit();
      EXPECT_EQ(t.recCount(), 1u) << name;
    }
  }
}
