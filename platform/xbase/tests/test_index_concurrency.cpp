// Several processes write one indexed table at the same time: every tag must
// still walk in sorted order, hold exactly one entry per record and find
// every record by seek.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Index.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

std::vector<Field> fields() {
  return {{"CIDDATE", 'C', 10}, {"CIDTIME", 'C', 8}, {"CIDSERI", 'C', 10}, {"CIDSNUM", 'C', 23}, {"CIDNOTE", 'C', 20}};
}
std::vector<TagDef> tags() {
  return {{"CIDDATE", "CIDDATE+CIDTIME"}, {"CIDSERI", "CIDSERI+CIDDATE+CIDTIME"}, {"CIDSNUM", "CIDSNUM"}};
}

std::string pick(std::mt19937& rng, int n, int width) {
  std::string s = std::to_string(rng() % n);
  return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

// One writer: appends, changes key fields, deletes and recalls, and seeks
// and walks between its writes. Returns a process exit code.
int writer(const std::string& path, int seed, int ops) {
  try {
    std::mt19937 rng(static_cast<unsigned>(seed));
    Table t;
    Index idx(t);
    openIndexed(t, idx, path, tags());
    t.setCommitLevel(CommitLevel::Normal);
    for (int i = 0; i < ops; ++i) {
      int what = static_cast<int>(rng() % 10);
      uint32_t n = t.recCount();
      if (what < 4 || n == 0) {
        t.appendBlank();
        t.replace("CIDDATE", "2024.01." + pick(rng, 28, 2));
        t.replace("CIDTIME", pick(rng, 100000, 8));
        t.replace("CIDSERI", pick(rng, 30, 10));
        t.replace("CIDSNUM", "c" + std::to_string(seed) + "-" + std::to_string(i));
        t.commit();
        // A shared append takes its number (and that record's lock) at the
        // commit; before it recNo() is 0. Holding the new record would let
        // two writers each wait for the other's newest record.
        t.unlockRecord(t.recNo());
      } else if (what < 7) {
        uint32_t r = 1 + static_cast<uint32_t>(rng() % n);
        t.goTo(r);
        t.lockRecord(r);
        if (rng() % 2)
          t.replace("CIDSERI", pick(rng, 30, 10));
        else
          t.replace("CIDDATE", "2024.02." + pick(rng, 28, 2));
        t.replace("CIDTIME", pick(rng, 100000, 8));
        t.commit();
        t.unlockRecord(r);
      } else if (what < 8) {
        uint32_t r = 1 + static_cast<uint32_t>(rng() % n);
        t.goTo(r);
        t.lockRecord(r);
        if (t.deleted())
          t.recall();
        else
          t.deleteRecord();
        t.commit();
        t.unlockRecord(r);
      } else {
        // Readers between the writes (another process may change the
        // record between the look-up and the read, so nothing is asserted
        // here; the walk and seeks must simply work).
        idx.setOrder(1 + static_cast<int>(rng() % 3));
        idx.seek(pick(rng, 30, 10), rng() % 2 == 0);
        for (int k = 0; k < 5 && !t.eof(); ++k) t.skip();
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "writer %d: %s\n", seed, e.what());
    return 2;
  }
}

// The table with its three tags, made anew.
void makeTable(const std::string& path) {
  Table::create(path, fields());
  Table t;
  Index idx(t);
  openIndexed(t, idx, path, tags());
}

// Runs `body(k)` for k = 0..n-1, each in a process of its own, all at once,
// and waits for them: each must end with 0.
void runWriters(int n, const std::function<int(int)>& body) {
  std::vector<pid_t> kids;
  for (int k = 0; k < n; ++k) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(body(k));
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
}

}  // namespace

TEST(IndexConcurrency, FourProcessesWriteOneTableWithThreeTags) {
  const std::string path = odtest::home() + "/KVCIDT.DBF";
  makeTable(path);
  runWriters(4, [&](int k) { return writer(path, k + 1, 400); });

  Table t;
  Index idx(t);
  openIndexed(t, idx, path, tags());
  ASSERT_GT(t.recCount(), 400u);
  std::vector<std::string> faults = idx.check();
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << (faults.empty() ? "" : faults[0]);
  // Every tag: sorted walk over exactly the visible records; each one found
  // by seek on its own key.
  uint32_t visible = 0;
  for (t.goTop(); !t.eof(); t.skip()) ++visible;
  for (int tag = 1; tag <= 3; ++tag) {
    idx.setOrder(tag);
    std::vector<std::string> keys;
    std::vector<uint32_t> recs;
    for (t.goTop(); !t.eof(); t.skip()) {
      keys.push_back(idx.currentKey(tag));
      recs.push_back(t.recNo());
    }
    EXPECT_EQ(keys.size(), visible) << tag;
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << tag;
    std::sort(recs.begin(), recs.end());
    EXPECT_TRUE(std::adjacent_find(recs.begin(), recs.end()) == recs.end()) << tag;
    for (uint32_t r : recs) {
      t.goTo(r);
      std::string key = idx.currentKey(tag);
      ASSERT_TRUE(idx.seek(key, false)) << tag << " " << r;
      bool hit = false;
      for (; !t.eof() && idx.currentKey(tag) == key; t.skip()) hit = hit || t.recNo() == r;
      EXPECT_TRUE(hit) << "record " << r << " not found by seek on tag " << tag;
    }
  }
}

// Two processes append at once, each row under its own key: afterwards every
// row a writer committed is in the table once, with its own bytes.
TEST(IndexConcurrency, TwoAppendingProcessesKeepEveryRow) {
  const std::string path = odtest::home() + "/KVCIDT.DBF";
  makeTable(path);
  constexpr int kRows = 200;
  runWriters(2, [&](int k) {
    try {
      Table t;
      Index idx(t);
      openIndexed(t, idx, path, tags());
      t.setCommitLevel(CommitLevel::Normal);
      for (int i = 0; i < kRows; ++i) {
        t.appendBlank();
        // Every other row asks for its number before the commit (the
        // blank record is then written in a bracket of its own).
        if (i % 2) (void)t.recNo();
        t.replace("CIDDATE", "2026.12.13");
        t.replace("CIDTIME", std::to_string(k));
        t.replace("CIDSNUM", "p" + std::to_string(k) + "-" + std::to_string(i));
        t.commit();
        t.unlockRecord(t.recNo());
      }
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "writer %d: %s\n", k, e.what());
      return 2;
    }
  });
  Table t;
  Index idx(t);
  openIndexed(t, idx, path, tags());
  ASSERT_EQ(t.recCount(), 2u * kRows);
  std::vector<std::string> seen;
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    seen.push_back(t.text("CIDSNUM"));
  }
  std::sort(seen.begin(), seen.end());
  std::vector<std::string> want;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < kRows; ++i) want.push_back("p" + std::to_string(k) + "-" + std::to_string(i));
  std::sort(want.begin(), want.end());
  std::vector<std::string> missing;
  std::set_difference(want.begin(), want.end(), seen.begin(), seen.end(), std::back_inserter(missing));
  EXPECT_TRUE(missing.empty()) << missing.size() << " rows lost, first " << (missing.empty() ? "" : missing[0]);
  EXPECT_TRUE(idx.check().empty());
}
