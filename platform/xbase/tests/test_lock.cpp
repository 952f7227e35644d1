// Sharing between processes: exclusive against shared opens, record-lock
// time-out, eight processes appending and counting through the write
// bracket, and a writer killed in the middle of its appends.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;
using Clock = std::chrono::steady_clock;

namespace {

// Runs fn in a child process; the child's exit code is 0 when fn returned
// true without throwing.
template <class Fn>
pid_t spawn(Fn fn) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int rc = 1;
    try {
      rc = fn() ? 0 : 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      rc = 2;
    }
    _exit(rc);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `procs` processes, each with table `p` open at the normal level, run
// fn(table, its number from 0).
template <class Fn>
std::vector<pid_t> spawnWriters(int procs, const std::string& p, Fn fn) {
  std::vector<pid_t> kids;
  for (int w = 0; w < procs; ++w) {
    kids.push_back(spawn([&, w] {
      Table t;
      t.open(p);
      t.setCommitLevel(CommitLevel::Normal);
      return fn(t, w);
    }));
  }
  return kids;
}

struct Pipe {
  int fd[2];
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  void send(char c) { EXPECT_EQ(::write(fd[1], &c, 1), 1); }
  char receive() {
    char c = 0;
    return ::read(fd[0], &c, 1) == 1 ? c : 0;
  }
};

long msSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

std::string lockMakeTable(const std::string& name) {
  std::string p = odtest::home() + "/" + name;
  Table::create(p, {{"WHO", 'C', 2}, {"SEQ", 'N', 6}, {"CNT", 'N', 8}});
  return p;
}

}  // namespace

TEST(Lock, ExclusiveAndSharedOpensExcludeEachOtherAtOnce) {
  const std::string p = lockMakeTable("KVC.DBF");
  Pipe ready, done;
  for (bool childExclusive : {false, true}) {
    pid_t child = spawn([&] {
      Table t;
      t.open(p, {.exclusive = childExclusive});
      ready.send('r');
      done.receive();
      return true;
    });
    ASSERT_EQ(ready.receive(), 'r');
    Table t;
    auto start = Clock::now();
    try {
      t.open(p, {.exclusive = !childExclusive});
      ADD_FAILURE() << "open succeeded";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
    }
    EXPECT_LT(msSince(start), 1000);
    EXPECT_FALSE(t.isOpen());
    if (!childExclusive) {
      Table shared;  // a second shared open is fine
      EXPECT_NO_THROW(shared.open(p));
    }
    done.send('d');
    EXPECT_EQ(waitFor(child), 0);
  }
  Table t;
  EXPECT_NO_THROW(t.open(p, {.exclusive = true}));
}

TEST(Lock, RecordAndAppendLocksTimeOutWithTheLockFailure) {
  const std::string p = lockMakeTable("DQM.DBF");
  {
    Table t;
    t.open(p);
    t.appendBlank();
    t.commit();
  }
  Pipe ready, done;
  pid_t child = spawn([&] {
    Table t;
    t.open(p);
    t.lockRecord(1);
    t.lockAppend();
    ready.send('r');
    done.receive();
    return true;
  });
  ASSERT_EQ(ready.receive(), 'r');
  Table t;
  t.open(p);
  EXPECT_EQ(t.lockTimeoutMs(), 60000);
  t.setLockTimeoutMs(300);
  auto start = Clock::now();
  try {
    t.lockRecord(1);
    ADD_FAILURE() << "lock succeeded";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Unable to lock record 1 of " + p), std::string::npos) << e.what();
  }
  long waited = msSince(start);
  EXPECT_GE(waited, 300);
  EXPECT_LT(waited, 3000);
  EXPECT_FALSE(t.isLocked(1));
  EXPECT_THROW(t.lockAppend(), Error);
  // Other records stay free.
  t.appendBlank();
  EXPECT_EQ(t.claimAppendedRecNo(), 2u);
  EXPECT_TRUE(t.isLocked(2));
  t.commit();
  done.send('d');
  EXPECT_EQ(waitFor(child), 0);
  // Released with the other process: now it succeeds at once.
  t.lockRecord(1);
  t.lockAppend();
  EXPECT_TRUE(t.isLocked(1));
}

TEST(Lock, EightProcessesAppendAndCountWithoutLosingAnything) {
  const std::string p = lockMakeTable("KVG.DBF");
  {
    Table t;
    t.open(p);
    t.appendBlank();
    t.replace("WHO", "CT");
    t.replace("CNT", 0);
    t.commit();
  }
  uint32_t counterBefore = 0;
  {
    Table t;
    t.open(p);
    counterBefore = t.changeCounter();
  }
  constexpr int kProcs = 8, kEach = 500;
  const std::vector<pid_t> kids = spawnWriters(kProcs, p, [&](Table& t, int w) {
    for (int i = 0; i < kEach; ++i) {
      t.appendBlank();
      t.lockRecord(t.recNo());
      t.replace("WHO", std::string(1, static_cast<char>('A' + w)));
      t.replace("SEQ", i);
      t.unlockRecord(t.recNo());
      t.commit();

      t.goTo(1);
      t.lockRecord(1);  // re-reads the counter
      t.replace("CNT", t.number("CNT") + 1);
      t.commit();
      t.unlockRecord(1);
    }
    return true;
  });
  for (pid_t k : kids) EXPECT_EQ(waitFor(k), 0);
  Table t;
  t.open(p);
  ASSERT_EQ(t.recCount(), 1u + kProcs * kEach);
  // Every append and every commit counted once: the header's
  // read-modify-write never lost another process's update.
  EXPECT_EQ(t.changeCounter() - counterBefore, 3u * kProcs * kEach);
  t.goTo(1);
  EXPECT_EQ(t.number("CNT"), kProcs * kEach);
  std::map<char, std::set<int>> seen;
  int rows = 0;
  for (t.goTo(2); !t.eof(); t.skip()) {
    seen[t.text("WHO")[0]].insert(static_cast<int>(t.number("SEQ")));
    ++rows;
  }
  EXPECT_EQ(rows, kProcs * kEach);
  for (int w = 0; w < kProcs; ++w) EXPECT_EQ(seen[static_cast<char>('A' + w)].size(), size_t(kEach)) << w;
}

TEST(Lock, WriterKilledDuringAppendsLeavesEveryCommittedRecord) {
  const std::string p = lockMakeTable("KVEVENT.DBF");
  Pipe committed;
  pid_t child = spawn([&] {
    Table t;
    t.open(p);
    t.setCommitLevel(CommitLevel::Full);
    for (int i = 1;; ++i) {
      t.appendBlank();
      t.replace("SEQ", i);
      t.replace("WHO", "K");
      t.commit();
      unsigned char b[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 0, 0};
      if (::write(committed.fd[1], b, 4) != 4) return false;
    }
  });
  ::close(committed.fd[1]);
  committed.fd[1] = ::dup(2);  // keep the destructor's close harmless
  std::vector<int> done;
  unsigned char b[4];
  while (done.size() < 80 && ::read(committed.fd[0], b, 4) == 4) done.push_back(b[0] | (b[1] << 8));
  kill(child, SIGKILL);
  waitFor(child);
  while (::read(committed.fd[0], b, 4) == 4) done.push_back(b[0] | (b[1] << 8));
  ASSERT_GE(done.size(), 80u);

  for (bool exclusive : {false, true}) {
    Table t;
    t.open(p, {.exclusive = exclusive});
    std::set<int> have;
    for (t.goTop(); !t.eof(); t.skip()) have.insert(static_cast<int>(t.number("SEQ")));
    for (int s : done) EXPECT_TRUE(have.count(s)) << s;
    t.close();
  }
  Table t;
  t.open(p);
  t.appendBlank();  // the table keeps working
  t.replace("SEQ", 999999);
  t.commit();
  t.goBottom();
  EXPECT_EQ(t.number("SEQ"), 999999);
}

TEST(Lock, ProcessesCreatingOneTableAtOnceShareIt) {
  const std::string p = odtest::home() + "/P241213.DBF";
  const std::vector<Field> fields = {{"WHO", 'C', 2}, {"NOTE", 'M'}};
  Pipe go;
  constexpr int kProcs = 6;
  std::vector<pid_t> kids;
  for (int w = 0; w < kProcs; ++w) {
    kids.push_back(spawn([&, w] {
      go.receive();
      Table::createIfMissing(p, fields);
      Table t;
      t.open(p);
      t.appendBlank();
      t.replace("WHO", std::string(1, static_cast<char>('A' + w)));
      t.replace("NOTE", "memo of " + std::to_string(w));
      t.commit();
      return true;
    }));
  }
  for (int w = 0; w < kProcs; ++w) go.send('g');
  for (pid_t k : kids) EXPECT_EQ(waitFor(k), 0);
  EXPECT_FALSE(Table::createIfMissing(p, fields));
  Table t;
  t.open(p);
  ASSERT_EQ(t.recCount(), static_cast<uint32_t>(kProcs));
  std::set<std::string> memos;
  for (t.goTop(); !t.eof(); t.skip()) {
    int w = t.text("WHO")[0] - 'A';
    EXPECT_EQ(t.memo("NOTE"), "memo of " + std::to_string(w));
    memos.insert(t.memo("NOTE"));
  }
  EXPECT_EQ(memos.size(), static_cast<size_t>(kProcs));
}

// Record 0 names a shared append that waits for its number (the bracket
// lockRecord(recNo()) ... unlockRecord(recNo()) writes it in one commit);
// a 0 kept from before the commit that gave the number raises an error
// instead of leaving the new record locked without a word.
TEST(Lock, RecordZeroNamesOnlyAnAppendThatWaitsForItsNumber) {
  const std::string p = lockMakeTable("ZERO.DBF");
  Table t, other;
  t.open(p);
  other.open(p);
  other.setLockTimeoutMs(200);

  t.appendBlank();
  ASSERT_EQ(t.recNo(), 0u);
  t.lockRecord(t.recNo());
  t.replace("WHO", "A");
  t.unlockRecord(t.recNo());  // commits it and lets its lock go
  EXPECT_EQ(t.recNo(), 1u);
  EXPECT_FALSE(t.isLocked(1));
  other.lockRecord(1);
  other.unlockRecord(1);

  t.appendBlank();
  const uint32_t kept = t.recNo();  // 0: the number comes with the commit
  t.replace("WHO", "B");
  t.commit();
  ASSERT_EQ(t.recNo(), 2u);
  for (bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "lockRecord(0)" : "unlockRecord(0)");
    try {
      if (lock)
        t.lockRecord(kept);
      else
        t.unlockRecord(kept);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("record 0 of " + t.path()), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(t.isLocked(2)) << "the new record keeps its lock until it is let go by its number";
  t.unlockRecord(t.recNo());
  other.lockRecord(2);
}

// Four processes take the append lock over and over, each again as soon as
// it let it go (as four order PCs do). Every row holds when its writer
// asked for the lock and when it had it: a writer is never passed by one
// that asked after it, except in the instant both asked at once, so its
// wait is bounded by the work of those already waiting.
TEST(Lock, WaitersTakeTheAppendLockInTurn) {
  const std::string p = odtest::home() + "/TURN.DBF";
  Table::create(p, {{"WHO", 'C', 1}, {"ASKED", 'N', 12}, {"GOT", 'N', 12}});
  constexpr int kProcs = 4, kEach = 300;
  const auto start = Clock::now();
  auto micros = [&] {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  };
  Pipe go;
  const std::vector<pid_t> kids = spawnWriters(kProcs, p, [&](Table& t, int w) {
    // Once through the wait before the start: a process's first run
    // through the code (pages copied after the fork) would hold it back
    // between asking and queueing.
    Table other;
    other.open(p);
    other.lockAppend();
    t.setLockTimeoutMs(1);
    EXPECT_THROW(t.lockAppend(), Error);
    t.setLockTimeoutMs(60000);
    other.unlockAppend();
    (void)micros();
    go.receive();
    for (int i = 0; i < kEach; ++i) {
      const double asked = micros();
      t.lockAppend();
      const double got = micros();
      t.appendBlank();
      t.replace("WHO", std::string(1, static_cast<char>('A' + w)));
      t.replace("ASKED", asked);
      t.replace("GOT", got);
      t.commit();
      // The rest of a save's work under the lock, without the processor
      // (the four share two cores, and a writer the scheduler held back
      // would not be a waiter passed).
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      t.unlockAppend();
    }
    return true;
  });
  for (int w = 0; w < kProcs; ++w) go.send('g');
  for (pid_t k : kids) EXPECT_EQ(waitFor(k), 0);
  struct Row {
    char who;
    double asked, got;
  };
  std::vector<Row> rows;
  Table t;
  t.open(p);
  for (t.goTop(); !t.eof(); t.skip()) rows.push_back({t.text("WHO")[0], t.number("ASKED"), t.number("GOT")});
  ASSERT_EQ(rows.size(), size_t(kProcs * kEach));
  // Rows stand in the order the lock was had: count, for each, the rows
  // before it whose writer asked later. In turn, that is at most one row of
  // each other process (one that asked at the same instant); a process the
  // scheduler held back between asking and queueing may be passed more:
  // one row in a hundred is let pass for that, by at most five rows of each.
  std::vector<size_t> passedMore;
  int most = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    int passed = 0;
    for (size_t j = 0; j < i; ++j)
      if (rows[j].asked > rows[i].asked) ++passed;
    if (passed > kProcs - 1) passedMore.push_back(i);
    most = std::max(most, passed);
  }
  EXPECT_LE(most, 5 * (kProcs - 1));
  EXPECT_LE(passedMore.size(), rows.size() / 100)
      << "e.g. row " << passedMore.front() + 1 << " of " << rows[passedMore.front()].who << ", which waited "
      << (rows[passedMore.front()].got - rows[passedMore.front()].asked) / 1000 << " ms";
}
