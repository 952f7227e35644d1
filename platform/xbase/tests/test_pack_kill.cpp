// A pack killed at random moments: a child process packs a table of 50,000
// records with memos, a tenth of them deleted, and is SIGKILLed somewhere
// between its start and shortly after its usual end. After every kill the
// next opener must find exactly the records before the pack (deletion marks
// included) or exactly the packed records, every memo readable and the
// index clean; no side file may be left once the table was opened.
//
// A short run is part of the tests; a long one by hand:
//   XBASE_PACK_KILL_ROUNDS=200 build/platform/xbase/xbase_tests --gtest_filter='PackKill.*'
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Index.h"
#include "PackGuard.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

const std::vector<Field> kPackKillFields = {{"KEY", 'C', 10}, {"TEL", 'C', 12}, {"NOTE", 'M', 10}};
const std::vector<TagDef> kPackKillTags = {{"KEY", "KEY"}, {"TEL", "TEL", true}};

struct PackKillRow {
  bool deleted;
  std::string key, memo;
  bool operator==(const PackKillRow& o) const { return deleted == o.deleted && key == o.key && memo == o.memo; }
};

std::string keyOf(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "K%08d", i);
  return b;
}

void packKillMakeTable(const std::string& p, int n, std::vector<PackKillRow>& before,
                       std::vector<PackKillRow>& packed) {
  Table::create(p, kPackKillFields);
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, kPackKillTags, {.exclusive = true});
  t.setCommitLevel(CommitLevel::Normal);
  for (int i = 1; i <= n; ++i) {
    std::string memo = "memo " + std::to_string(i) + std::string(static_cast<size_t>(i % 90), 'x');
    t.appendBlank();
    t.replace("KEY", keyOf(i));
    t.replace("TEL", std::to_string(1000000 + (i * 7919) % 999983));
    t.replace("NOTE", memo);
    const bool del = i % 10 == 3;
    if (del) t.deleteRecord();
    t.commit();
    before.push_back({del, keyOf(i), memo});
    if (!del) packed.push_back({false, keyOf(i), memo});
  }
  idx.close();
  t.close();
}

std::vector<PackKillRow> readRows(Table& t) {
  std::vector<PackKillRow> out;
  t.setOrder(nullptr);
  t.setShowDeleted(true);
  for (t.goTop(); !t.eof(); t.skip()) out.push_back({t.deleted(), t.text("KEY"), t.memo("NOTE")});
  return out;
}

[[noreturn]] void packer(const std::string& p) {
  try {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kPackKillTags, {.exclusive = true});
    t.pack();
    idx.close();
    t.close();
  } catch (...) {
    _exit(3);
  }
  _exit(0);
}

int packKillEnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

}  // namespace

TEST(PackKill, APackKilledAnywhereLeavesTheTableAsBeforeOrPacked) {
  const std::string dir = odtest::home() + "/packkill";
  fs::create_directories(dir);
  const std::string tpl = dir + "/TPL.DBF";
  std::vector<PackKillRow> before, packed;
  packKillMakeTable(tpl, 50000, before, packed);

  const std::string p = dir + "/PACK.DBF";
  auto fresh = [&] {
    for (const char* ext : {".DBF", ".SMT", ".NSX"}) {
      fs::remove(dir + "/PACK" + ext);
      fs::copy_file(dir + "/TPL" + ext, dir + "/PACK" + ext);
    }
  };

  // One uncut pack gives the time a pack takes here.
  fresh();
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) packer(p);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  EXPECT_FALSE(fs::exists(packguard::sideFile(p)));

  const int rounds = packKillEnvInt("XBASE_PACK_KILL_ROUNDS", 6);
  std::mt19937 rng(4242);
  int kills = 0, asBefore = 0, asPacked = 0;
  for (int round = 0; round <= rounds; ++round) {
    if (round > 0) {
      fresh();
      std::fflush(nullptr);
      pid = ::fork();
      if (pid == 0) packer(p);
      const auto wait = std::chrono::microseconds(rng() % static_cast<unsigned>(full.count() * 12 / 10 + 1));
      std::this_thread::sleep_for(wait);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      if (WIFSIGNALED(status)) ++kills;
    }
    Table t;
    Index idx(t);
    ASSERT_NO_THROW(openIndexed(t, idx, p, kPackKillTags)) << "round " << round;
    EXPECT_FALSE(fs::exists(packguard::sideFile(p))) << "round " << round;
    std::vector<PackKillRow> rows = readRows(t);
    if (rows == before) {
      ++asBefore;
    } else if (rows == packed) {
      ++asPacked;
    } else {
      ADD_FAILURE() << "round " << round << ": " << rows.size() << " records, neither before nor packed";
    }
    EXPECT_TRUE(idx.check().empty()) << "round " << round;
    idx.setOrder("KEY");
    for (int i = 1; i <= 50000; i += 997) {
      if (i % 10 == 3) continue;
      EXPECT_TRUE(idx.seek(keyOf(i), false)) << "round " << round << " key " << keyOf(i);
      EXPECT_EQ(t.text("KEY"), keyOf(i));
    }
  }
  std::printf("pack kill: %d rounds, %d kills, %d found as before, %d packed (a pack takes %lld ms)\n", rounds, kills,
              asBefore, asPacked, static_cast<long long>(full.count() / 1000));
}

TEST(PackKill, ASideFileCutShortIsIgnoredAndAFullOneUndoesThePack) {
  const std::string dir = odtest::home() + "/packside";
  fs::create_directories(dir);
  const std::string p = dir + "/T.DBF";
  std::vector<PackKillRow> before, packed;
  packKillMakeTable(p, 200, before, packed);
  // A side file still being written (never renamed) is left where it is
  // and changes nothing; the next pack replaces it.
  {
    FILE* f = std::fopen(packguard::sideFileInProgress(p).c_str(), "wb");
    std::fputs("ODPACK01", f);
    std::fclose(f);
  }
  // A complete side file from a pack that had already moved records:
  // the table is put back as it was.
  {
    Table t;
    t.open(p, {.exclusive = true});
    t.pack();
    t.close();
  }
  ASSERT_FALSE(fs::exists(packguard::sideFile(p)));
  ASSERT_FALSE(fs::exists(packguard::sideFileInProgress(p)));
  // Same pack again from the template, this time keeping the side file as
  // a killed pack would leave it after its moves.
  fs::remove(p);
  fs::remove(dir + "/T.SMT");
  fs::remove(dir + "/T.NSX");
  before.clear();
  packed.clear();
  packKillMakeTable(p, 200, before, packed);
  {
    int fd = ::open(p.c_str(), O_RDWR);
    const uint64_t size = fs::file_size(p);
    Table probe;
    probe.open(p, {.readOnly = true});
    const uint64_t from = static_cast<uint64_t>(probe.headerLength()) + 2 * probe.recordLength();  // record 3
    probe.close();
    packguard::save(fd, p, from, size);
    // Wreck what follows, as the moves and the cut would.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(from + 5)), 0);
    ::close(fd);
  }
  std::vector<Repair> seen;
  setRepairHandler([&](const Repair& r) { seen.push_back(r); });
  Table t;
  t.open(p, {.readOnly = true});
  setRepairHandler(nullptr);
  EXPECT_EQ(readRows(t), before);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, RepairKind::PackUndone);
  EXPECT_FALSE(fs::exists(packguard::sideFile(p)));
}
