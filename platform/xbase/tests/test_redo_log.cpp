// The redo log of full-level shared commits (<NAME>.NSW): one flush per
// commit, a power loss after that flush loses no returned commit, a writer
// killed after it is completed by the next one; and a commit that moves no
// key leaves the index file as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Index.h"
#include "RedoLog.h"
#include "Table.h"
#include "PowerLoss.h"
#include "testsupport/FaultyDisk.h"
#include "testsupport/TestHome.h"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

const std::vector<Field> kRedoLogFields = {{"KEY", 'C', 12}, {"TEL", 'C', 12}, {"NOTE", 'C', 40}};
const std::vector<TagDef> kRedoLogTags = {{"KEY", "KEY"}, {"TEL", "TEL", true}, {"KT", "KEY+TEL"}};

std::string redoLogSlurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string base(const std::string& path) { return fs::path(path).filename().string(); }

// The table holds what a run of `ops` operations made of it (see run()).
struct Model {
  std::vector<std::string> keys;  // per record
  std::vector<std::string> notes;
  void apply(int i) {
    switch (i % 5) {
      case 3:
        keys[static_cast<size_t>(i) % keys.size()] = "C" + std::to_string(i);
        break;
      case 4:
        notes[static_cast<size_t>(i) % notes.size()] = "note " + std::to_string(i);
        break;
      default:
        keys.push_back("A" + std::to_string(i));
        notes.push_back("");
    }
  }
};

std::string telOf(int i) { return "0" + std::to_string(10000 + i * 7); }

// Operation i on an open table: appends, key changes and changes of a field
// no tag holds, one commit each.
void run(Table& t, int i) {
  if (i % 5 == 3 || i % 5 == 4) {
    const uint32_t r = static_cast<uint32_t>(i) % t.recCount() + 1;
    t.goTo(r);
    t.lockRecord(r);
    if (i % 5 == 3)
      t.replace("KEY", "C" + std::to_string(i));
    else
      t.replace("NOTE", "note " + std::to_string(i));
    t.commit();
    t.unlockRecord(r);
    return;
  }
  t.appendBlank();
  t.replace("KEY", "A" + std::to_string(i));
  t.replace("TEL", telOf(i));
  t.commit();
  t.unlockRecord(t.recNo());
}

// Every record as the model says, the index right, every key found.
void expectTable(const std::string& path, const Model& m, bool blankMayFollow, const OpenOptions& options = {}) {
  Table t;
  Index idx(t);
  openIndexed(t, idx, path, kRedoLogTags, options);
  EXPECT_EQ(idx.problem(), "");
  for (const std::string& f : idx.check()) ADD_FAILURE() << f;
  const uint32_t n = t.recCount();
  ASSERT_TRUE(n == m.keys.size() || (blankMayFollow && n == m.keys.size() + 1)) << n << " records";
  idx.setOrder("KEY");
  for (uint32_t r = 1; r <= m.keys.size(); ++r) {
    t.goTo(r);
    EXPECT_EQ(t.text("KEY"), m.keys[r - 1]) << "record " << r;
    EXPECT_EQ(t.text("NOTE"), m.notes[r - 1]) << "record " << r;
    EXPECT_TRUE(idx.seek(m.keys[r - 1], false)) << m.keys[r - 1];
    EXPECT_EQ(t.recNo(), r);
  }
  if (n > m.keys.size()) {
    t.goTo(n);
    EXPECT_EQ(t.text("KEY"), "") << "the append cut short left more than a blank record";
  }
}

std::string redoLogMakeTable() {
  const std::string p = odtest::home() + "/WAL.DBF";
  Table::create(p, kRedoLogFields);
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, kRedoLogTags);
  return p;
}

struct FlushCount {
  std::map<std::string, int> byFile;
  FlushCount() {
    setFlushObserver([this](const std::string& f) { ++byFile[base(f)]; });
  }
  ~FlushCount() { setFlushObserver(nullptr); }
  int total() const {
    int n = 0;
    for (auto& [f, c] : byFile) n += c;
    return n;
  }
};


// The files of the table at `p` (its index and its log) once `ops` of
// run's commits were made at the full level and the power failed after
// the last flush, the log's size limit set to `logLimit` first (0: as it
// is).
std::vector<std::string> committedThenThePowerFailed(const std::string& p, int ops, uint64_t logLimit = 0) {
  const std::vector<std::string> files = {p, odtest::home() + "/WAL.NSX", odtest::home() + "/WAL.NSW"};
  odtest::runUntilPowerLoss(files, odtest::home() + "/durable", [&] {
    if (logLimit) setRedoLogLimit(logLimit);
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kRedoLogTags);
    t.setCommitLevel(CommitLevel::Full);
    for (int i = 0; i < ops; ++i) run(t, i);
    odtest::powerFails();
  });
  return files;
}

}  // namespace

TEST(RedoLog, AFullCommitOnASharedIndexedTableFlushesOnce) {
  const std::string p = redoLogMakeTable();
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, kRedoLogTags);
  t.setCommitLevel(CommitLevel::Full);
  FlushCount flushes;
  run(t, 0);  // the first entry: table and index reach the disk before it
  EXPECT_EQ(flushes.byFile["WAL.DBF"], 1);
  EXPECT_EQ(flushes.byFile["WAL.NSX"], 1);
  EXPECT_EQ(flushes.byFile["WAL.NSW"], 1);
  for (int i = 1; i < 15; ++i) {  // appends, key changes, a note changed
    flushes.byFile.clear();
    run(t, i);
    EXPECT_EQ(flushes.total(), 1) << "operation " << i;
    EXPECT_EQ(flushes.byFile["WAL.NSW"], 1) << "operation " << i;
  }
  EXPECT_FALSE(fs::exists(odtest::home() + "/WAL.NSJ")) << "a logged change needs no roll-back journal";

  // A normal-level commit writes around the log: the log is emptied first
  // (table and index flushed), then nothing is flushed any more.
  t.setCommitLevel(CommitLevel::Normal);
  flushes.byFile.clear();
  run(t, 15);
  EXPECT_EQ(flushes.byFile["WAL.DBF"], 1);
  EXPECT_EQ(flushes.byFile["WAL.NSX"], 1);
  EXPECT_EQ(flushes.byFile["WAL.NSW"], 1);
  flushes.byFile.clear();
  run(t, 16);
  run(t, 17);
  EXPECT_EQ(flushes.total(), 0);
  t.setCommitLevel(CommitLevel::Full);
  run(t, 18);
  // The log's marks live in header bytes dBASE leaves unused: the language
  // driver that other readers go by stays.
  EXPECT_EQ(static_cast<unsigned char>(redoLogSlurp(p)[29]), 0x79);
  EXPECT_EQ(redoLogSlurp(p)[28], '\0');
  idx.close();
  t.close();
  EXPECT_EQ(fs::file_size(odtest::home() + "/WAL.NSW"), 0u) << "the last writer leaves no bytes in the log";
  Model m;
  for (int i = 0; i < 19; ++i) m.apply(i);
  expectTable(p, m, false);
}

// A power loss right after the last flush: the table and index files keep
// only what was flushed into them, the log what was flushed into it. The
// first open replays the log: every returned commit is there, the index
// checks clean. A log entry cut in the middle (the power failed while it
// was written) is ignored, and so is its commit, which never returned.
TEST(RedoLog, APowerLossAfterTheLogFlushLosesNoReturnedCommit) {
  struct Case {
    const char* name;
    bool cutLastEntry;
    bool openExclusive;
    uint64_t logLimit;
  };
  const Case cases[] = {
      {"whole log, shared open", false, false, 4u << 20},
      {"whole log, exclusive open", false, true, 4u << 20},
      {"last entry cut, shared open", true, false, 4u << 20},
      // Small: a commit's entry is a few KiB, so the log is emptied (and
      // used again from its start) several times on the way.
      {"emptied on the way", false, false, 8u << 10},
      {"emptied on the way, last entry cut", true, true, 8u << 10},
  };
  constexpr int kOps = 41;  // the last one an append
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(odtest::home());
    fs::create_directories(odtest::home());
    const std::string p = redoLogMakeTable();
    const std::vector<std::string> files = committedThenThePowerFailed(p, kOps, c.logLimit);
    if (HasFatalFailure()) return;
    Model m;
    for (int i = 0; i < kOps; ++i) m.apply(i);
    if (c.cutLastEntry) {
      odtest::cutLastLogEntry(files[2]);
      if (HasFatalFailure()) return;
      m = Model{};
      for (int i = 0; i < kOps - 1; ++i) m.apply(i);
    }
    OpenOptions o;
    o.exclusive = c.openExclusive;
    expectTable(p, m, c.cutLastEntry, o);
    // The changes of notes moved no key.
    Table t;
    t.open(p);
    uint32_t quiet = 0;
    for (int i = 0; i < (c.cutLastEntry ? kOps - 1 : kOps); ++i) quiet += i % 5 == 4;
    EXPECT_EQ(t.keyCounter(), t.changeCounter() - quiet);
  }
}

// A power loss after the last flush, then the first open's reads of the
// log fail once, at any of them (a failing sector, a share whose server
// went away for a moment): a read that failed is no end of the log, whose
// entries after it would be lost when the replay empties it. The open
// fails; the next one replays every returned commit.
TEST(RedoLog, AReadOfTheLogTheDiskFailsIsNoEndOfTheLog) {
  constexpr int kOps = 12;
  const std::string p = redoLogMakeTable();
  const std::vector<std::string> files = committedThenThePowerFailed(p, kOps);
  if (HasFatalFailure()) return;
  Model m;
  for (int i = 0; i < kOps; ++i) m.apply(i);
  std::map<std::string, std::string> lost;
  for (const std::string& f : files) {
    std::ifstream in(f, std::ios::binary);
    lost[f].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (int passed = 0; passed <= 2 * kOps + 2; ++passed) {
    SCOPED_TRACE("the log's read after " + std::to_string(passed) + " failed");
    for (const auto& [f, bytes] : lost) std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
    {
      odtest::ReadErrors errors("/WAL.NSW", 1, passed);
      try {
        Table t;
        t.open(p);
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot read the log " + files[2]), std::string::npos) << e.what();
      }
    }
    expectTable(p, m, false);
    if (HasFailure()) return;
  }
}

// A writer killed after its entry reached the disk and before it wrote the
// files: the next writer finds the entry and applies it.
// The next writer finds the dead one's entry at the header's mark: one
// that opens after it, and one that committed before it (and looks at the
// mark through its mapping of the log).
TEST(RedoLog, AWriterKilledAfterTheLogFlushIsCompletedByTheNextWriter) {
  for (bool committedBefore : {false, true}) {
    SCOPED_TRACE(committedBefore ? "a writer that committed before" : "a writer's first commit");
    fs::remove(odtest::home() + "/WAL.DBF");
    fs::remove(odtest::home() + "/WAL.NSX");
    fs::remove(odtest::home() + "/WAL.NSW");
    fs::remove(odtest::home() + "/WAL.NSJ");
    const std::string p = redoLogMakeTable();
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kRedoLogTags);
    t.setCommitLevel(CommitLevel::Full);
    Model m;
    if (committedBefore) {
      run(t, 10);
      m.apply(10);
    }
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      int logFlushes = 0;
      setFlushObserver([&](const std::string& f) {
        if (base(f) == "WAL.NSW" && ++logFlushes == 4) _exit(0);  // the fourth commit
      });
      try {
        Table w;
        Index wi(w);
        openIndexed(w, wi, p, kRedoLogTags);
        w.setCommitLevel(CommitLevel::Full);
        for (int i = 0; i < 10; ++i) run(w, i);
      } catch (...) {
        _exit(3);
      }
      _exit(4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    run(t, 5);  // this writer's commit comes after the dead one's
    for (int i = 0; i < 4; ++i) m.apply(i);
    m.apply(5);
    idx.close();
    t.close();
    expectTable(p, m, false);
  }
}

// A commit that changes only fields no tag holds leaves the index file as
// it was (no journal, no page, no header), and the index stays right for
// every later opener and writer.
TEST(RedoLog, ACommitThatMovesNoKeyLeavesTheIndexFileAsItWas) {
  for (CommitLevel level : {CommitLevel::Normal, CommitLevel::Full}) {
    SCOPED_TRACE(level == CommitLevel::Full ? "full" : "normal");
    fs::remove_all(odtest::home());
    fs::create_directories(odtest::home());
    const std::string p = redoLogMakeTable();
    const std::string nsx = odtest::home() + "/WAL.NSX";
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kRedoLogTags);
    t.setCommitLevel(level);
    for (int i = 0; i < 3; ++i) run(t, i);
    const std::string before = redoLogSlurp(nsx), journal = redoLogSlurp(odtest::home() + "/WAL.NSJ");
    const uint32_t counter = t.changeCounter(), keyCounter = t.keyCounter();
    for (int i = 4; i < 20; i += 5) run(t, i);  // notes only
    EXPECT_EQ(redoLogSlurp(nsx), before);
    EXPECT_EQ(redoLogSlurp(odtest::home() + "/WAL.NSJ"), journal);
    EXPECT_EQ(t.changeCounter(), counter + 4);
    EXPECT_EQ(t.keyCounter(), keyCounter);
    {
      // Another user sees the new notes and an index that needs nothing.
      Table o;
      Index oi(o);
      openIndexed(o, oi, p, kRedoLogTags);
      EXPECT_EQ(oi.problem(), "");
      EXPECT_TRUE(oi.check().empty());
      o.goTo(2);
      EXPECT_EQ(o.text("NOTE"), "note 19");
    }
    run(t, 3);  // a key moves: the index follows
    EXPECT_NE(redoLogSlurp(nsx), before);
    idx.close();
    t.close();
    Model m;
    for (int i = 0; i < 3; ++i) m.apply(i);
    for (int i = 4; i < 20; i += 5) m.apply(i);
    m.apply(3);
    expectTable(p, m, false);
  }
}

// The log grows in steps of zeros flushed with an entry (a flush that
// changes the file's size also writes its inode), and entries of the next
// step overwrite bytes the file has. The zeros are never taken for an
// entry: a writer killed with its entries in a step half used is completed
// and nothing past them is applied.
TEST(RedoLog, TheLogGrowsInStepsAndItsZerosHoldNoEntry) {
  const std::string p = redoLogMakeTable();
  const std::string log = odtest::home() + "/WAL.NSW";
  setRedoLogLimit(256u << 10);  // steps of 64 KiB
  constexpr int kOps = 200;
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    try {
      Table w;
      Index wi(w);
      openIndexed(w, wi, p, kRedoLogTags);
      w.setCommitLevel(CommitLevel::Full);
      std::set<uintmax_t> sizes;
      uintmax_t grown = 0;
      for (int i = 0; i < kOps; ++i) {
        run(w, i);
        const uintmax_t size = fs::file_size(log);
        if (size % (64u << 10) != 0) code = 5;
        if (sizes.insert(size).second) ++grown;
      }
      // Far more commits than steps (a commit writes a KiB or two).
      if (grown < 2 || grown > kOps / 10) code = 6;
    } catch (...) {
      code = 3;
    }
    _exit(code);  // killed: no close, the log keeps its entries
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  setRedoLogLimit(4u << 20);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0) << "5: a size off the step, 6: the log did not grow in steps";
  Model m;
  for (int i = 0; i < kOps; ++i) m.apply(i);
  expectTable(p, m, false);
}

// A journal is looked for once per span of the redo log. A writer at the
// normal level writes around the log (ending the span) and dies with its
// journal live: an index that worked in the earlier span finds the journal
// at its next change, in the new span, and rolls it back.
TEST(RedoLog, AJournalLeftAroundTheLogIsFoundByAWriterOfAnEarlierSpan) {
  const std::string p = redoLogMakeTable();
  const std::string journal = odtest::home() + "/WAL.NSJ";
  std::vector<Repair> seen;
  setRepairHandler([&](const Repair& r) { seen.push_back(r); });
  Table a;
  Index ai(a);
  openIndexed(a, ai, p, kRedoLogTags);
  a.setCommitLevel(CommitLevel::Full);
  for (int i = 0; i < 4; ++i) run(a, i);  // a span of the log; a's index looked for a journal in it
  {
    Table b;
    Index bi(b);
    openIndexed(b, bi, p, kRedoLogTags);
    b.setCommitLevel(CommitLevel::Normal);
    run(b, 8);  // a key moves around the log, with a journal
  }
  // The journal as that writer left it had it died before spending it:
  // only its magic is cleared when it is spent.
  {
    std::fstream f(journal, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good());
    f.seekp(0);
    f.write("ODNSJ02\n", 8);
  }
  run(a, 10);  // an append at the full level: a new span
  setRepairHandler(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, RepairKind::IndexRolledBack);
  EXPECT_EQ(redoLogSlurp(journal).substr(0, 8), std::string(8, '\0')) << "the journal is spent";
  ai.close();
  a.close();
  Model m;
  for (int i = 0; i < 4; ++i) m.apply(i);
  m.apply(8);
  m.apply(10);
  expectTable(p, m, false);
}

// The writer of an entry may write its first pieces itself (once the entry
// is in the log): the log writes the rest, and a replay writes all of it.
TEST(RedoLog, ACallerWritesThePiecesBeforeItsMarkAndTheLogTheRest) {
  const std::string p = odtest::home() + "/OWN.DBF";
  {
    std::ofstream out(p, std::ios::binary);
    out << std::string(64, '.');
  }
  const int fd = ::open(p.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  RedoLog log;
  log.attach(p);
  LogEntry e;
  e.clear("");
  e.add(LogEntry::kTable, 0, "AAAA", 4);
  const size_t mark = e.size();
  e.add(LogEntry::kTable, 8, "BBBB", 4);
  e.add(LogEntry::kTable, 12, "CCCC", 4);  // next to the one before: one write
  const uint32_t gen = log.generation();
  int owned = 0;
  log.write(
      e, fd, gen, RedoLog::kFirst, false, [&] { ++owned; }, mark);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(redoLogSlurp(p).substr(0, 16), "........BBBBCCCC") << "the caller's piece is left to the caller";
  log.replay(fd, gen, RedoLog::kFirst);
  EXPECT_EQ(redoLogSlurp(p).substr(0, 16), "AAAA....BBBBCCCC");
  ::close(fd);
}

// A shared append is written whole by its commit: other handles see
// nothing before it, the number is the one after the records at that
// moment, and the record stays locked by its writer. A number claimed
// earlier is taken at once (the blank record is written then, the edits
// stay pending), and a commit that cannot take a number leaves the append
// to be made. At both levels, with an index kept by every handle.
TEST(RedoLog, ASharedAppendIsWrittenWholeByItsCommit) {
  for (CommitLevel level : {CommitLevel::Normal, CommitLevel::Full}) {
    const bool full = level == CommitLevel::Full;
    SCOPED_TRACE(full ? "full" : "normal");
    const std::string p = odtest::home() + (full ? "/APPF.DBF" : "/APPN.DBF");
    Table::create(p, kRedoLogFields);
    Table a, b;
    Index ia(a), ib(b);
    openIndexed(a, ia, p, kRedoLogTags);
    openIndexed(b, ib, p, kRedoLogTags);
    a.setCommitLevel(level);
    b.setCommitLevel(level);
    auto add = [](Table& t, const std::string& key) {
      t.appendBlank();
      t.replace("KEY", key);
      t.replace("TEL", "0" + key);
    };
    const uint64_t sizeBefore = fs::file_size(p);
    add(a, "A1");
    EXPECT_EQ(b.recCount(), 0u);
    EXPECT_EQ(fs::file_size(p), sizeBefore) << "appendBlank wrote something";
    add(b, "B1");
    b.commit();
    EXPECT_EQ(b.recNo(), 1u);
    a.commit();
    EXPECT_EQ(a.recNo(), 2u);
    EXPECT_TRUE(a.isLocked(2));
    b.setLockTimeoutMs(50);
    EXPECT_THROW(b.lockRecord(2), Error);
    b.goTo(2);
    EXPECT_EQ(b.text("KEY"), "A1");
    a.unlockRecord(2);
    b.unlockRecord(1);

    // The number claimed before the commit.
    add(a, "A3");
    EXPECT_EQ(a.claimAppendedRecNo(), 3u);
    EXPECT_EQ(b.recCount(), 3u);
    b.goTo(3);
    EXPECT_EQ(b.text("KEY"), "");
    EXPECT_TRUE(a.dirty());
    a.commit();
    b.goTo(3);
    EXPECT_EQ(b.text("KEY"), "A3");
    a.unlockRecord(3);

    // The next number is locked by another handle: the commit fails, takes
    // nothing, and succeeds once the lock is gone.
    b.lockRecord(4);
    a.setLockTimeoutMs(50);
    add(a, "A4");
    EXPECT_THROW(a.commit(), Error);
    EXPECT_EQ(b.recCount(), 3u);
    EXPECT_TRUE(a.dirty());
    b.unlockRecord(4);
    a.commit();
    EXPECT_EQ(a.recNo(), 4u);
    a.unlockRecord(4);
    // A close whose commit cannot take a number loses that append only:
    // the table opens again as it was.
    b.lockRecord(5);
    add(a, "AX");
    EXPECT_THROW(a.close(), Error);
    EXPECT_FALSE(a.isOpen());
    openIndexed(a, ia, p, kRedoLogTags);
    EXPECT_EQ(a.recCount(), 4u);
    EXPECT_FALSE(a.dirty());
    b.unlockRecord(5);
    // Closing commits an append still pending (with its index entries).
    add(b, "B5");
    b.close();
    a.close();

    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kRedoLogTags);
    EXPECT_EQ(idx.problem(), "");
    for (const std::string& f : idx.check()) ADD_FAILURE() << f;
    ASSERT_EQ(t.recCount(), 5u);
    idx.setOrder("KEY");
    const std::vector<std::string> keys = {"B1", "A1", "A3", "A4", "B5"};
    for (uint32_t r = 1; r <= keys.size(); ++r) {
      EXPECT_TRUE(idx.seek(keys[r - 1], false)) << keys[r - 1];
      EXPECT_EQ(t.recNo(), r);
    }
  }
}

// What a shared append waiting for its commit shows: recNo() 0, current()
// the record being made, no lock; none of them writes or waits, even while
// another handle holds the header lock. Claiming the number is the step
// that waits (and times out), and the usual bracket around the new record
// writes it in one commit and lets its lock go.
TEST(RedoLog, APendingAppendIsSeenWithoutWritingOrWaiting) {
  const std::string p = odtest::home() + "/PEND.DBF";
  Table::create(p, kRedoLogFields);
  Table a, b;
  a.open(p);
  b.open(p);
  const uint64_t sizeBefore = fs::file_size(p);
  a.appendBlank();
  a.replace("KEY", "P1");
  b.lockHeader();
  a.setLockTimeoutMs(50);
  EXPECT_EQ(a.recNo(), 0u);
  EXPECT_EQ(a.current().recno, 0u);
  EXPECT_EQ(a.text("KEY"), "P1");
  EXPECT_FALSE(a.isLocked(1));
  EXPECT_EQ(fs::file_size(p), sizeBefore) << "an accessor wrote the pending record";
  EXPECT_THROW(a.claimAppendedRecNo(), Error);
  EXPECT_TRUE(a.appendPending());
  b.unlockHeader();

  a.lockRecord(a.recNo());
  EXPECT_TRUE(a.appendPending());
  a.replace("TEL", "0P1");
  a.unlockRecord(a.recNo());
  EXPECT_FALSE(a.appendPending());
  EXPECT_EQ(a.recNo(), 1u);
  EXPECT_FALSE(a.isLocked(1));
  b.setLockTimeoutMs(50);
  b.goTo(1);
  EXPECT_NO_THROW(b.lockRecord(1));
  EXPECT_EQ(b.text("KEY"), "P1");
  EXPECT_EQ(b.text("TEL"), "0P1");
  EXPECT_EQ(b.recCount(), 1u);
  b.unlockRecord(1);
}

namespace {

const std::vector<Field> kMemoLogFields = {{"KEY", 'C', 10}, {"NOTE", 'M'}, {"TEXT", 'M'}};
const std::vector<TagDef> kMemoLogTags = {{"KEY", "KEY"}};

// The two memos of each record as the operations leave them.
using MemoModel = std::map<uint32_t, std::pair<std::string, std::string>>;

std::string memoLogText(int op, size_t length) {
  std::string s;
  while (s.size() < length) s += "\xB8\xDE\xB8\xF0 " + std::to_string(op) + " ";
  s.resize(length);
  return s;
}

// Operation `op`: appends (both memos, one long) and changes of one or both
// memos of an earlier record, a change writing the same note again.
struct MemoOp {
  bool append;
  uint32_t record;
  std::string note, text;
};
MemoOp memoOp(const MemoModel& m, int op) {
  const uint32_t n = static_cast<uint32_t>(m.size());
  MemoOp o{op % 3 == 0 || n == 0, 0, memoLogText(op, 40 + static_cast<size_t>(op % 3) * 100),
           memoLogText(op, 1500 + static_cast<size_t>(op) * 10)};
  o.record = o.append ? n + 1 : static_cast<uint32_t>(op) % n + 1;
  if (!o.append && op % 3 == 1) o.text = m.at(o.record).second;
  if (!o.append && op % 3 == 2) o.note = m.at(o.record).first;
  return o;
}

MemoModel memoModelAfter(int ops) {
  MemoModel m;
  for (int op = 0; op < ops; ++op) {
    const MemoOp o = memoOp(m, op);
    m[o.record] = {o.note, o.text};
  }
  return m;
}

void memoLogRun(Table& t, MemoModel& m, int op) {
  const MemoOp o = memoOp(m, op);
  if (o.append) {
    t.appendBlank();
    t.replace("KEY", "K" + std::to_string(op));
  } else {
    t.goTo(o.record);
    t.lockRecord(o.record);
  }
  t.replace("NOTE", o.note);
  t.replace("TEXT", o.text);
  t.commit();
  if (!o.append) t.unlockRecord(o.record);
  m[o.record] = {o.note, o.text};
}

void expectMemos(const std::string& p, const MemoModel& m) {
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, kMemoLogTags);
  for (const std::string& f : idx.check()) ADD_FAILURE() << f;
  ASSERT_EQ(t.recCount(), m.size());
  for (const auto& [r, memos] : m) {
    t.goTo(r);
    EXPECT_EQ(t.memo("NOTE"), memos.first) << "record " << r;
    EXPECT_EQ(t.memo("TEXT"), memos.second) << "record " << r;
  }
}

}  // namespace

// A full-level commit whose memos changed flushes once: the memos' blocks
// ride in its log entry and reach the memo file after the log's flush. A
// power loss after the commit returned leaves them in the log only, and a
// writer killed right after the log's flush leaves its last entry there
// only: the next open puts them into the memo file, and every committed
// memo reads back (the killed writer's last one too: its entry was whole).
TEST(RedoLog, AFullCommitWithMemosFlushesOnceAndItsBlocksComeBackFromTheLog) {
  constexpr int kOps = 12;
  {
    const std::string p = odtest::home() + "/MLOG.DBF";
    Table::create(p, kMemoLogFields);
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kMemoLogTags);
    t.setCommitLevel(CommitLevel::Full);
    MemoModel m;
    memoLogRun(t, m, 0);  // makes the log live
    FlushCount flushes;
    for (int op = 1; op < kOps; ++op) {
      flushes.byFile.clear();
      memoLogRun(t, m, op);
      EXPECT_EQ(flushes.total(), 1) << "operation " << op;
      EXPECT_EQ(flushes.byFile["MLOG.NSW"], 1) << "operation " << op;
    }
    idx.close();
    t.close();
    expectMemos(p, m);
  }
  // The log's flushes are numbered from 1, one per commit from the first.
  struct Case {
    const char* name;
    int killedAtLogFlush;  // 0: the power fails after the last commit returned
  };
  const Case cases[] = {{"power loss after the last commit", 0},
                        {"killed right after the log's flush of an append", 7},
                        {"killed right after the log's flush of a change of both memos", 9}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = odtest::home() + "/ML" + std::to_string(++n), p = stem + ".DBF";
    Table::create(p, kMemoLogFields);
    auto work = [&] {
      Table t;
      Index idx(t);
      openIndexed(t, idx, p, kMemoLogTags);
      t.setCommitLevel(CommitLevel::Full);
      MemoModel m;
      for (int op = 0; op < kOps; ++op) memoLogRun(t, m, op);
      odtest::powerFails();
    };
    if (c.killedAtLogFlush == 0) {
      odtest::runUntilPowerLoss({p, stem + ".SMT", stem + ".NSX", stem + ".NSW"}, stem + "-durable", work);
      if (HasFatalFailure()) return;
      expectMemos(p, memoModelAfter(kOps));
      continue;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      int logFlushes = 0;
      setFlushObserver([&](const std::string& f) {
        if (base(f) == base(stem + ".NSW") && ++logFlushes == c.killedAtLogFlush) _exit(0);
      });
      try {
        work();
      } catch (...) {
        _exit(3);
      }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    expectMemos(p, memoModelAfter(c.killedAtLogFlush));
  }
}
