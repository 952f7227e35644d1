// Writers killed at random moments: six processes append, change indexed
// keys, change a field no tag holds and delete on one shared indexed table,
// half at the full commit level (through the table's redo log) and half at
// the normal one, while random writers are SIGKILLed. After every
// round the surviving writers have had no failed operation, every record
// whose commit returned is in the table as committed, the index checks clean
// without a rebuild, and every key is found by seek.
//
// A short run is part of the tests; a long one by hand:
//   XBASE_KILL_ROUNDS=500 build/platform/xbase/xbase_tests --gtest_filter='Kill.*'
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Index.h"
#include "Table.h"
#include "TestHome.h"

using namespace xbase;

namespace {

const std::vector<Field> kFields = {
    {"KEY", 'C', 16}, {"OWNER", 'N', 6}, {"SEQ", 'N', 8}, {"TEL", 'C', 12}, {"NOTE", 'C', 30}};
const std::vector<TagDef> kTags = {
    {"KEY", "KEY"}, {"OWNER", "STR(OWNER,6)+STR(SEQ,8)"}, {"TEL", "TEL", true}};

volatile sig_atomic_t gStop = 0;
void onTerm(int) { gStop = 1; }

void logLine(int fd, const std::string& s) {
  std::string line = s + "\n";
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
}

// One writer incarnation: works on its own records until SIGTERM.
[[noreturn]] void writer(const std::string& table, const std::string& logPath, int owner, bool full) {
  int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) _exit(5);
  setRepairHandler([log](const Repair& r) { logLine(log, "R " + r.what); });
  try {
    Table t;
    Index idx(t);
    openIndexed(t, idx, table, kTags);
    t.setCommitLevel(full ? CommitLevel::Full : CommitLevel::Normal);
    std::mt19937 rng(static_cast<unsigned>(owner * 7919 + ::getpid()));
    std::vector<uint32_t> mine;
    for (int seq = 1; !gStop; ++seq) {
      int op = static_cast<int>(rng() % 100);
      if (op < 55 || mine.empty()) {
        std::string key = "K" + std::to_string(owner) + "-" + std::to_string(seq);
        logLine(log, "IA " + key);
        t.appendBlank();
        // Now and then the number is asked for at once: the blank record is
        // then written in a bracket of its own before the commit.
        if (seq % 3 == 0) (void)t.recNo();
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

}  // namespace

TEST(Kill, WritersKilledAtRandomLoseNothingAndLeaveTheIndexClean) {
  const std::string p = odtest::home() + "/KILL.DBF";
  Table::create(p, kFields);
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kTags);
  }
  // Writers inherit the stop handler from the moment they exist.
  struct sigaction stop {}, before {};
  stop.sa_handler = onTerm;
  ::sigaction(SIGTERM, &stop, &before);
  struct Restore {
    struct sigaction* s;
    ~Restore() { ::sigaction(SIGTERM, s, nullptr); }
  } restore{&before};
  const int rounds = envInt("XBASE_KILL_ROUNDS", 3);
  const int roundMs = envInt("XBASE_KILL_ROUND_MS", 400);
  constexpr int kWriters = 6;
  std::mt19937 rng(12345);
  int incarnation = 0, kills = 0;
  std::vector<std::string> logs;
  auto spawn = [&]() -> pid_t {
    int owner = ++incarnation;
    std::string log = odtest::home() + "/writer-" + std::to_string(owner) + ".log";
    logs.push_back(log);
    bool full = owner % 2 == 0;
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) writer(p, log, owner, full);
    return pid;
  };

  for (int round = 1; round <= rounds; ++round) {
    std::vector<pid_t> pids;
    for (int i = 0; i < kWriters; ++i) pids.push_back(spawn());
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(roundMs);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 60));
      size_t victim = rng() % pids.size();
      ::kill(pids[victim], SIGKILL);
      int status = 0;
      ::waitpid(pids[victim], &status, 0);
      ++kills;
      pids[victim] = spawn();
    }
    // The survivors finish what they do and stop; none may have failed.
    for (pid_t pid : pids) ::kill(pid, SIGTERM);
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "round " << round << ": a surviving writer failed (status " << status << ")";
    }

    std::map<uint32_t, Expected> want;
    std::vector<std::string> errors;
    gRepairs = 0;
    for (const std::string& log : logs) readLog(log, want, errors);
    for (const std::string& e : errors) ADD_FAILURE() << "round " << round << ": " << e;

    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kTags);
    EXPECT_EQ(idx.problem(), "") << "round " << round << ": the index was rebuilt";
    std::vector<std::string> faults = idx.check();
    for (const std::string& f : faults) ADD_FAILURE() << "round " << round << ": " << f;
    t.setShowDeleted(true);
    idx.setOrder("KEY");
    int checked = 0;
    for (auto& [r, e] : want) {
      t.goTo(r);
      ASSERT_FALSE(t.eof()) << "round " << round << ": committed record " << r << " is missing";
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
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "stopped after round " << round << " of " << rounds << " (" << kills << " kills)";
      break;
    }
    if (round == rounds)
      std::printf("[   KILL   ] %d rounds, %d writers killed, %d repairs by the survivors, %u records, %d committed "
                  "records checked\n",
                  rounds, kills, gRepairs, t.recCount(), checked);
  }
}
