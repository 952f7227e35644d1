// Batch writes (RecordBatch): many records of a shared indexed table written
// as one commit each batch. Another handle sees all or nothing of a batch;
// every moved key is found by seek; a batch with a record another handle
// holds is done record by record; a stopped pass keeps what came before;
// a power loss or a killed writer leaves the table and index before or after
// each batch, never between.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Index.h"
#include "RecordBatch.h"
#include "RedoLog.h"
#include "Table.h"
#include "PowerLoss.h"
#include "testsupport/TestHome.h"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

const std::vector<Field> kRecordBatchFields = {
    {"KEY", 'C', 12}, {"LEAST", 'N', 5}, {"MARK", 'C', 4}, {"NOTE", 'C', 200}};
const std::vector<TagDef> kRecordBatchTags = {{"KEY", "KEY"}, {"LEAST", "LEAST", true}};
constexpr int kKey = 0, kLeast = 1, kMark = 2;

std::string recordBatchKeyOf(uint32_t r) { return "K" + std::to_string(100000 + r); }

// A shared indexed table of `n` records: KEY K<100000+r>, LEAST r % 97.
std::string recordBatchMakeTable(uint32_t n, const std::string& name = "BATCH") {
  const std::string p = odtest::home() + "/" + name + ".DBF";
  Table::create(p, kRecordBatchFields);
  Table t;
  OpenOptions o;
  o.exclusive = true;
  t.open(p, o);
  t.setCommitLevel(CommitLevel::Normal);
  for (uint32_t r = 1; r <= n; ++r) {
    t.appendBlank();
    t.replace("KEY", recordBatchKeyOf(r));
    t.replace("LEAST", static_cast<int>(r % 97));
    t.replace("NOTE", "note " + std::to_string(r));
    t.commit();
  }
  t.close();
  Index idx(t);
  openIndexed(t, idx, p, kRecordBatchTags, {}, true);
  return p;
}

std::vector<uint32_t> allOf(uint32_t n) {
  std::vector<uint32_t> v;
  for (uint32_t r = 1; r <= n; ++r) v.push_back(r);
  return v;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The table opened shared with its index.
struct Opened {
  Table t;
  Index idx{t};
  explicit Opened(const std::string& p) { openIndexed(t, idx, p, kRecordBatchTags); }
};

// The index was found right (not rebuilt) and checks clean.
void expectIndexRight(const std::string& p) {
  Opened o(p);
  EXPECT_EQ(o.idx.problem(), "");
  for (const std::string& f : o.idx.check()) ADD_FAILURE() << f;
}

}  // namespace

TEST(RecordBatch, EditsAreEncodedAsTheTableEncodesThem) {
  const std::string p = recordBatchMakeTable(2);
  Table t;
  t.open(p);
  struct Case {
    int field;
    const char* text;  // text value, or nullptr for `number`
    double number;
  };
  const Case cases[] = {
      {kKey, "short", 0},
      {kKey, "longer than twelve", 0},
      {kKey, "\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0", 0},
      {kLeast, nullptr, 42},
      {kLeast, nullptr, -7},
      {kLeast, " 12 ", 0},
      {kLeast, "", 0},
      {kMark, "0042", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : std::to_string(c.number));
    t.goTo(1);
    t.lockRecord(1);
    if (c.text)
      t.replace(c.field, std::string_view(c.text));
    else
      t.replace(c.field, c.number);
    const std::string byTable = t.rawField(c.field);
    t.refresh();
    t.unlockRecord(1);
    RecordBatch batch(t);
    batch.run({2}, [&](RecordEdit& r) {
      if (c.text)
        r.replace(c.field, std::string_view(c.text));
      else
        r.replace(c.field, c.number);
      return true;
    });
    t.goTo(2);
    EXPECT_EQ(t.rawField(c.field), byTable);
  }
  // The table's errors, and nothing written by a failed edit.
  RecordBatch batch(t);
  EXPECT_THROW(batch.run({2},
                         [&](RecordEdit& r) {
                           r.replace(kLeast, 123456.0);
                           return true;
                         }),
               Error);
  EXPECT_THROW(batch.run({2},
                         [&](RecordEdit& r) {
                           r.replace(kLeast, "abc");
                           return true;
                         }),
               Error);
  EXPECT_THROW(batch.run({2},
                         [&](RecordEdit& r) {
                           r.replace(9, "x");
                           return true;
                         }),
               Error);
  t.goTo(2);
  EXPECT_EQ(t.text("MARK"), "0042");
}

// Records of several batches with keys moved: another handle sees a batch
// whole once it is committed and nothing of it before; seeks find every
// moved key; the change counter moved once per changed record and the key
// counter only for the records whose keys moved.
TEST(RecordBatch, AnotherHandleSeesAllOrNothingOfABatchAndSeeksFindEveryMovedKey) {
  constexpr uint32_t kN = 600;
  const std::string p = recordBatchMakeTable(kN);
  Opened o(p);
  Table& t = o.t;
  Index& idx = o.idx;
  t.setCommitLevel(CommitLevel::Normal);
  Table other;
  Index otherIdx(other);
  openIndexed(other, otherIdx, p, kRecordBatchTags);
  const uint32_t counter0 = t.changeCounter(), keys0 = t.keyCounter();

  BatchLimits limits;
  limits.records = 100;
  RecordBatch batch(t, limits);
  std::vector<uint32_t> records;
  for (uint32_t r = 3; r <= kN; r += 3) records.push_back(r);  // 200 records, 2 or 3 per batch window... spread
  uint32_t seenInBatch = 0;
  uint32_t n = batch.run(records, [&](RecordEdit& r) {
    // Before its batch is committed nothing of it shows (the first record
    // of a window is 3 records after the last one of the window before).
    other.goTo(r.recno());
    if (other.text("MARK") == "B") ++seenInBatch;
    r.replace(kMark, "B");
    if (r.recno() % 2 == 0) r.replace(kLeast, 500 + static_cast<int>(r.recno() % 50));  // a key moves
    return true;
  });
  EXPECT_EQ(n, records.size());
  EXPECT_EQ(seenInBatch, 0u);
  EXPECT_GE(batch.batchesWritten(), 6u);
  EXPECT_EQ(batch.recordsAlone(), 0u);
  EXPECT_EQ(t.changeCounter(), counter0 + records.size());
  EXPECT_EQ(t.keyCounter(), keys0 + records.size() / 2);

  // The other handle sees every change and finds every moved key.
  otherIdx.setOrder("LEAST");
  for (uint32_t r = 1; r <= kN; ++r) {
    other.goTo(r);
    const bool changed = r % 3 == 0;
    EXPECT_EQ(other.text("MARK"), changed ? "B" : "") << r;
    const int least = changed && r % 2 == 0 ? 500 + static_cast<int>(r % 50) : static_cast<int>(r % 97);
    EXPECT_EQ(other.number("LEAST"), least) << r;
    EXPECT_EQ(other.text("NOTE"), "note " + std::to_string(r)) << "record " << r << " kept its other fields";
  }
  for (uint32_t r = 6; r <= kN; r += 6) {
    ASSERT_TRUE(otherIdx.seek(500.0 + r % 50, false)) << r;
    std::set<uint32_t> found;
    while (!other.eof() && other.number("LEAST") == 500 + r % 50) {
      found.insert(other.recNo());
      other.skip();
    }
    EXPECT_TRUE(found.count(r)) << r;
  }
  idx.close();
  t.close();
  otherIdx.close();
  other.close();
  expectIndexRight(p);
}

// Each batch is visible to another handle while the pass goes on.
TEST(RecordBatch, EachCommittedBatchIsSeenWhileThePassGoesOn) {
  constexpr uint32_t kN = 300;
  const std::string p = recordBatchMakeTable(kN);
  Opened o(p);
  Table& t = o.t;
  Table other;
  other.open(p);
  BatchLimits limits;
  limits.records = 50;
  RecordBatch batch(t, limits);
  std::vector<uint32_t> seenAt;  // marked records the other handle sees at each window's start
  batch.run(allOf(kN), [&](RecordEdit& r) {
    if (r.recno() % 50 == 1) {
      uint32_t seen = 0;
      other.scanRecords(1, kN, [&](const RecordView& v) {
        seen += v.raw(kMark) == "X   ";
        return true;
      });
      seenAt.push_back(seen);
    }
    r.replace(kMark, "X");
    return true;
  });
  EXPECT_EQ(seenAt, (std::vector<uint32_t>{0, 50, 100, 150, 200, 250}));
}

// Another handle holds record 55: its window is done record by record, the
// pass waits for that record as a single write would, and every record is
// written. Held past the lock time-out, the pass stops with the lock error
// and what came before that record is committed.
TEST(RecordBatch, ARangeWithARecordLockedByAnotherHandleFallsBackToOneByOne) {
  constexpr uint32_t kN = 200;
  const std::string p = recordBatchMakeTable(kN);
  Opened o(p);
  Table& t = o.t;
  Index& idx = o.idx;
  Table holder;
  holder.open(p);
  holder.goTo(55);
  holder.lockRecord(55);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.unlockRecord(55);
  });
  BatchLimits limits;
  limits.records = 40;
  RecordBatch batch(t, limits);
  const uint32_t n = batch.run(allOf(kN), [&](RecordEdit& r) {
    r.replace(kLeast, 900 + static_cast<int>(r.recno() % 7));
    return true;
  });
  release.join();
  EXPECT_EQ(n, kN);
  EXPECT_EQ(batch.recordsAlone(), 40u) << "records 41..80, one by one";
  EXPECT_EQ(batch.batchesWritten(), 4u);
  for (uint32_t r = 1; r <= kN; ++r) {
    t.goTo(r);
    EXPECT_EQ(t.number("LEAST"), 900 + r % 7) << r;
  }

  // Held for good: the lock error, records before 55 written, 55 on not.
  holder.goTo(55);
  holder.lockRecord(55);
  t.setLockTimeoutMs(200);
  EXPECT_THROW(batch.run(allOf(kN),
                         [&](RecordEdit& r) {
                           r.replace(kMark, "Z");
                           return true;
                         }),
               Error);
  holder.unlockRecord(55);
  for (uint32_t r = 1; r <= kN; ++r) {
    t.goTo(r);
    EXPECT_EQ(t.text("MARK"), r < 55 ? "Z" : "") << r;
  }
  idx.close();
  t.close();
  holder.close();
  expectIndexRight(p);
}

// `edit` returning false stops the pass before that record; what came
// before is committed, and the pass ends with one full-level flush of the
// log. An exclusive table writes record by record with the same outcome.
TEST(RecordBatch, AStoppedPassKeepsWhatCameBeforeAndEndsWithOneFullCommit) {
  for (bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    fs::remove_all(odtest::home());
    fs::create_directories(odtest::home());
    constexpr uint32_t kN = 120;
    const std::string p = recordBatchMakeTable(kN);
    Table t;
    Index idx(t);
    OpenOptions o;
    o.exclusive = exclusive;
    openIndexed(t, idx, p, kRecordBatchTags, o);
    t.setCommitLevel(CommitLevel::Normal);
    t.goTo(7);
    int logFlushes = 0;
    setFlushObserver([&](const std::string& f) { logFlushes += f.size() > 4 && f.substr(f.size() - 4) == ".NSW"; });
    BatchLimits limits;
    limits.records = 32;
    RecordBatch batch(t, limits);
    const uint32_t n = batch.run(allOf(kN), [&](RecordEdit& r) {
      if (r.recno() == 90) return false;
      r.replace(kLeast, 700);
      return true;
    });
    setFlushObserver(nullptr);
    EXPECT_EQ(n, 89u);
    if (!exclusive) {
      EXPECT_EQ(logFlushes, 1) << "one full commit at the end";
    }
    EXPECT_EQ(t.commitLevel(), CommitLevel::Normal);
    for (uint32_t r = 1; r <= kN; ++r) {
      t.goTo(r);
      EXPECT_EQ(t.number("LEAST"), r < 90 ? 700 : r % 97) << r;
    }
    idx.close();
    t.close();
    expectIndexRight(p);
  }
}

// A power loss in the middle of a pass: the disk holds what the last flush
// put there. The first open replays the log: every batch up to the last
// flushed one is there whole; a batch whose log entry was cut is not there
// at all; the index checks clean either way.
TEST(RecordBatch, APowerLossLeavesEveryBatchWholeOrAbsent) {
  constexpr uint32_t kN = 400;
  constexpr int kNote = 3;
  // Every record (runs of records in the log), or every other one with two
  // stretches of each changed (the mark and the end of the note).
  for (auto [cutLast, sparse] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    SCOPED_TRACE(std::string(cutLast ? "last entry cut" : "whole log") + (sparse ? ", every other record" : ""));
    fs::remove_all(odtest::home());
    fs::create_directories(odtest::home());
    const std::string p = recordBatchMakeTable(kN);
    const std::vector<std::string> files = {p, odtest::home() + "/BATCH.NSX", odtest::home() + "/BATCH.NSW"};
    odtest::runUntilPowerLoss(files, odtest::home() + "/durable", [&] {
      Opened o(p);
      Table& t = o.t;
      t.setCommitLevel(CommitLevel::Normal);
      BatchLimits limits;
      limits.records = 100;
      RecordBatch batch(t, limits);
      std::vector<uint32_t> records;
      for (uint32_t r = 1; r <= kN; r += sparse ? 2 : 1) records.push_back(r);
      batch.run(records, [&](RecordEdit& r) {
        if (sparse) {
          std::string note = "note " + std::to_string(r.recno());
          note.resize(199, ' ');
          r.replace(kNote, note + "Z");
        } else {
          r.replace(kLeast, 800 + static_cast<int>((r.recno() - 1) / 100));
        }
        r.replace(kMark, "P");
        return true;
      });
      odtest::powerFails();
    });
    if (HasFatalFailure()) return;
    uint32_t lastWhole = 4;  // batches that must be there
    if (cutLast) {
      odtest::cutLastLogEntry(files[2]);
      if (HasFatalFailure()) return;
      lastWhole = 3;
    }
    // Batches reached the disk whole or not at all (in order).
    Opened o(p);
    Table& t = o.t;
    Index& idx = o.idx;
    EXPECT_EQ(idx.problem(), "");
    for (const std::string& f : idx.check()) ADD_FAILURE() << f;
    for (uint32_t r = 1; r <= kN; ++r) {
      t.goTo(r);
      const uint32_t b = (r - 1) / 100;
      const bool there = b < lastWhole && (!sparse || r % 2 == 1);
      EXPECT_EQ(t.number("LEAST"), there && !sparse ? 800 + b : r % 97) << r;
      EXPECT_EQ(t.text("MARK"), there ? "P" : "") << r;
      EXPECT_EQ(t.text("NOTE").back(), there && sparse ? 'Z' : std::to_string(r).back()) << r;
    }
    idx.setOrder("LEAST");
    if (!sparse && lastWhole == 4) {
      EXPECT_TRUE(idx.seek(803.0, false));
    }
    if (!sparse && lastWhole == 3) {
      EXPECT_FALSE(idx.seek(803.0, false));
    }
  }
}

// Writers SIGKILLed at random moments of passes at the normal level: every
// batch is in the table whole or not at all, and the index checks clean.
TEST(RecordBatch, AWriterKilledInAPassLeavesEachBatchWholeOrAbsent) {
  constexpr uint32_t kN = 1500;
  const int rounds = std::max(1, std::atoi(std::getenv("XBASE_KILL_ROUNDS") ? std::getenv("XBASE_KILL_ROUNDS") : "6"));
  std::mt19937 rng(4242);
  const std::string p = recordBatchMakeTable(kN);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      try {
        Opened o(p);
        Table& t = o.t;
        t.setCommitLevel(CommitLevel::Normal);
        BatchLimits limits;
        limits.records = 100;
        RecordBatch batch(t, limits);
        // Pass k writes LEAST = 1000*k + batch number and MARK k into every record.
        for (int pass = 1;; ++pass) {
          const std::string mark = std::to_string(pass % 10000);
          batch.run(
              allOf(kN),
              [&](RecordEdit& r) {
                r.replace(kLeast, (pass % 60) * 1000 + static_cast<int>((r.recno() - 1) / 100));
                r.replace(kMark, mark);
                return true;
              },
              CommitLevel::Normal);
        }
      } catch (...) {
        _exit(3);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 200));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";
    Opened o(p);
    Table& t = o.t;
    Index& idx = o.idx;
    expectIndexRight(p);
    // Within each batch every record carries the same mark and LEAST.
    std::map<uint32_t, std::set<std::string>> marks;
    t.scanRecords(1, kN, [&](const RecordView& v) {
      const uint32_t b = (v.recno - 1) / 100;
      const std::string mark(v.raw(kMark));
      marks[b].insert(mark == "    " ? std::string("as made") : mark + "/" + std::string(v.raw(kLeast)));
      return true;
    });
    for (auto& [b, seen] : marks) EXPECT_EQ(seen.size(), 1u) << "batch " << b << " is torn";
    idx.close();
    t.close();
  }
}

// An enciphered table: the batch writes each record enciphered under its
// own number, and another handle with the password reads the new values.
TEST(RecordBatch, AnEncipheredTableIsWrittenInBatchesToo) {
  const std::string p = odtest::home() + "/SECRET.DBF";
  CreateOptions c;
  c.password = "s3cret";
  Table::create(p, kRecordBatchFields, c);
  OpenOptions o;
  o.password = "s3cret";
  Table t;
  t.open(p, o);
  for (uint32_t r = 1; r <= 50; ++r) {
    t.appendBlank();
    t.replace("KEY", recordBatchKeyOf(r));
    t.commit();
    t.unlockRecord(r);
  }
  RecordBatch batch(t);
  EXPECT_EQ(batch.run(allOf(50),
                      [](RecordEdit& r) {
                        if (r.recno() % 5 != 0) r.replace(kMark, "E" + std::to_string(r.recno() % 10));
                        return true;
                      }),
            50u);
  EXPECT_EQ(batch.batchesWritten(), 1u);
  Table other;
  other.open(p, o);
  for (uint32_t r = 1; r <= 50; ++r) {
    other.goTo(r);
    EXPECT_EQ(other.text("KEY"), recordBatchKeyOf(r));
    EXPECT_EQ(other.text("MARK"), r % 5 ? "E" + std::to_string(r % 10) : "") << r;
  }
  EXPECT_EQ(slurp(p).find(recordBatchKeyOf(7)), std::string::npos) << "the bytes on the disk are enciphered";
}

// A table whose listener cannot go through the log edits record by record
// through its own lock and commit. A commit that fails there lets the
// record's lock go, drops the edit (it is not tried again behind the
// caller) and puts the table's commit level back; the error is raised.
TEST(RecordBatch, ACommitThatFailsRecordByRecordLetsTheRecordGoAndKeepsItAsItWas) {
  const std::string p = recordBatchMakeTable(5, "ALONE");
  struct Refuses : ChangeListener {
    uint32_t refused = 3, current = 0;
    void recordChanged(uint32_t recno, std::string_view, std::string_view) override { current = recno; }
    void prepareWrite(CommitLevel) override {
      if (current == refused) throw Error("the listener refuses record " + std::to_string(current));
    }
  } refuses;
  Table t, other;
  t.open(p);
  other.open(p);
  other.setLockTimeoutMs(300);
  t.setChangeListener(&refuses);
  t.setCommitLevel(CommitLevel::Normal);
  RecordBatch batch(t);
  EXPECT_THROW(batch.run(allOf(5),
                         [](RecordEdit& e) {
                           e.replace(kMark, "DONE");
                           return true;
                         }),
               Error);
  EXPECT_EQ(t.commitLevel(), CommitLevel::Normal);
  EXPECT_FALSE(t.dirty());
  for (uint32_t r = 1; r <= 5; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    EXPECT_FALSE(t.isLocked(r));
    other.goTo(r);
    EXPECT_EQ(other.text("MARK"), r < 3 ? "DONE" : "") << "as committed";
    EXPECT_NO_THROW(other.lockRecord(r)) << "the record's lock was let go";
    other.unlockRecord(r);
  }
  t.setChangeListener(nullptr);
}
