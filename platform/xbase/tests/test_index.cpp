// The .NSX compound index: tags and their order, seek, navigation in key
// order, maintenance through every kind of change, and rebuilds of missing,
// stale, foreign and damaged index files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Filter.h"
#include "Index.h"
#include "Nsx.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

std::string at(const std::string& name) { return odtest::home() + "/" + name; }

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Writes one record through the write bracket.
void add(Table& t, const std::vector<std::pair<std::string, std::string>>& values) {
  t.appendBlank();
  t.lockRecord(t.recNo());
  for (auto& [f, v] : values) t.replace(f, v);
  t.commit();
  t.unlockRecord(t.recNo());
}

void edit(Table& t, uint32_t recno, const std::string& field, const std::string& value) {
  t.goTo(recno);
  t.lockRecord(recno);
  t.replace(field, value);
  t.commit();
  t.unlockRecord(recno);
}

std::vector<uint32_t> indexWalk(Table& t) {
  std::vector<uint32_t> out;
  for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.recNo());
  return out;
}

std::vector<uint32_t> walkBack(Table& t) {
  std::vector<uint32_t> out;
  for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) out.push_back(t.recNo());
  return out;
}

// The corporate master's shape: eleven tags, one named apart from its key.
std::vector<Field> kvcFields() {
  return {{"KVM01", 'C', 20}, {"KVM04", 'C', 10}, {"KVM05", 'C', 10}, {"KVC06", 'C', 10},
          {"KVM07", 'C', 10}, {"KVM17", 'C', 10}, {"KVM21", 'C', 10}, {"KVM31", 'C', 7},
          {"KVM64", 'C', 30}, {"KVM65", 'C', 60}, {"KVM66", 'C', 30}};
}
std::vector<TagDef> kvcTags() {
  return {{"KVM01", "KVM01"}, {"KVM04", "KVM04"}, {"KVM05", "KVM05"}, {"KVC06", "KVC06"},
          {"KVM07", "KVM07"}, {"KVM17", "KVM17"}, {"KVM21", "KVM21"}, {"KVM31", "KVM31"},
          {"KVC41", "KVM64"}, {"KVM65", "KVM65"}, {"KVM66", "KVM66"}};
}

// Sales history: date, customer, time, line, amount.
std::vector<Field> dqhFields() {
  return {{"DQH01", 'C', 10}, {"DQH02", 'C', 10}, {"DQH03", 'C', 1},
          {"DQH08", 'C', 5},  {"DQH10", 'N', 9},  {"DQH1Q", 'C', 11}};
}
std::vector<TagDef> dqhTags() {
  return {{"DQH01", "DQH01+DQH08+DQH02"},
          {"DQH02", "DQH02+DQH01+DQH08"},
          {"DQH10", "DQH10", true},
          {"DQH1Q", "DQH1Q+DQH03"}};
}

void expectClean(Index& idx) {
  std::vector<std::string> faults = idx.check();
  EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front()) << " (+" << faults.size() << ")";
}

}  // namespace

TEST(Index, ReopenedWithoutItsIndexGetsExactlyTheOpenersTagsInOrder) {
  const std::string p = at("KVC.DBF");
  Table::create(p, kvcFields());
  {
    Table t;
    t.open(p);
    add(t, {{"KVM01", "나회사"}, {"KVM05", "         2"}, {"KVM64", "b"}});
    add(t, {{"KVM01", "가회사"}, {"KVM05", "         1"}, {"KVM64", "c"}});
    add(t, {{"KVM01", "다회사"}, {"KVM05", "         3"}, {"KVM64", "a"}});
  }
  ASSERT_FALSE(exists(at("KVC.NSX")));
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, kvcTags(), {}, false, 1);
  EXPECT_TRUE(exists(at("KVC.NSX")));
  EXPECT_FALSE(t.isExclusive());  // built exclusively, then opened shared
  ASSERT_EQ(idx.tagCount(), 11);
  for (int i = 1; i <= 11; ++i) {
    EXPECT_EQ(idx.tag(i).name, kvcTags()[static_cast<size_t>(i - 1)].name);
    EXPECT_EQ(idx.tag(i).expression, kvcTags()[static_cast<size_t>(i - 1)].expression);
  }
  EXPECT_EQ(idx.order(), 1);
  EXPECT_EQ(indexWalk(t), (std::vector<uint32_t>{2, 1, 3}));  // tag 1 (KVM01) by default

  idx.setOrder(3);
  EXPECT_EQ(indexWalk(t), (std::vector<uint32_t>{2, 1, 3}));
  idx.setOrder("kvm05");
  EXPECT_EQ(idx.order(), 3);
  idx.setOrder("KVC41");  // named apart from its key KVM64
  EXPECT_EQ(idx.order(), 9);
  EXPECT_EQ(indexWalk(t), (std::vector<uint32_t>{3, 1, 2}));
  EXPECT_EQ(idx.tagNumber("KVM64"), 0);
  EXPECT_THROW(idx.setOrder("KVM64"), Error);
  idx.setOrder(0);
  EXPECT_EQ(indexWalk(t), (std::vector<uint32_t>{1, 2, 3}));
  expectClean(idx);

  // The opener selecting tag 3 (as for the corporate master).
  Table t2;
  Index idx2(t2);
  openIndexed(t2, idx2, p, kvcTags(), {}, false, 3);
  EXPECT_EQ(idx2.order(), 3);
  EXPECT_EQ(t2.text("KVM05"), "         1");
}

TEST(Index, SeekFindsTheFirstOfEqualKeysAndSoftSeekTheNextGreater) {
  const std::string p = at("DQH.DBF");
  Table::create(p, dqhFields());
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, dqhTags(), OpenOptions{true, {}, false});
  // Two customers, several sales; equal keys on DQH02 prefixes.
  add(t, {{"DQH01", "2024.03.02"}, {"DQH02", "       200"}, {"DQH08", "10:00"}, {"DQH10", "500"}});   // 1
  add(t, {{"DQH01", "2024.03.01"}, {"DQH02", "       100"}, {"DQH08", "09:00"}, {"DQH10", "1500"}});  // 2
  add(t, {{"DQH01", "2024.03.01"}, {"DQH02", "       100"}, {"DQH08", "09:00"}, {"DQH10", "700"}});   // 3
  add(t, {{"DQH01", "2024.03.01"}, {"DQH02", "       100"}, {"DQH08", "08:30"}, {"DQH10", "-20"}});   // 4
  add(t, {{"DQH01", "2024.03.05"}, {"DQH02", "       300"}, {"DQH08", "11:00"}, {"DQH10", "1500"}});  // 5

  idx.setOrder("DQH01");
  // Keys made of several padded fields order as their concatenated bytes.
  EXPECT_EQ(indexWalk(t), (std::vector<uint32_t>{4, 2, 3, 1, 5}));
  EXPECT_EQ(walkBack(t), (std::vector<uint32_t>{5, 1, 3, 2, 4}));

  // Exact: the first of equal keys (record order among equals).
  EXPECT_TRUE(idx.seek("2024.03.0109:00       100"));
  EXPECT_EQ(t.recNo(), 2u);
  t.skip();
  EXPECT_EQ(t.recNo(), 3u);
  // A shorter text matches keys that begin with it.
  EXPECT_TRUE(idx.seek("2024.03.01"));
  EXPECT_EQ(t.recNo(), 4u);
  // Soft: lands on the next greater key, reports not found.
  EXPECT_FALSE(idx.seek("2024.03.03"));
  EXPECT_FALSE(t.eof());
  EXPECT_EQ(t.recNo(), 5u);
  EXPECT_FALSE(idx.seek("2024.03.03", false));
  EXPECT_TRUE(t.eof());
  EXPECT_FALSE(idx.seek("2025"));
  EXPECT_TRUE(t.eof());

  idx.setOrder("DQH02");
  EXPECT_TRUE(idx.seek("       100"));
  EXPECT_EQ(t.recNo(), 4u);  // 2024.03.01 08:30 first
  std::vector<uint32_t> same;
  for (; !t.eof() && t.text("DQH02") == "       100"; t.skip()) same.push_back(t.recNo());
  EXPECT_EQ(same, (std::vector<uint32_t>{4, 2, 3}));

  // A descending numeric tag orders high to low; equal keys by record.
  idx.setOrder("DQH10");
  EXPECT_EQ(indexWalk(t), (std::vector<uint32_t>{2, 5, 3, 1, 4}));
  EXPECT_TRUE(idx.seek(700.0));
  EXPECT_EQ(t.recNo(), 3u);
  EXPECT_FALSE(idx.seek(800.0));  // soft: the next in tag order is 700
  EXPECT_EQ(t.recNo(), 3u);
  EXPECT_TRUE(idx.seek("1500"));
  EXPECT_EQ(t.recNo(), 2u);
  expectClean(idx);

  // A descending text tag: high to low, a prefix finds the greatest key
  // that begins with it, a soft seek the next lower key.
  idx.createTag({"DESC", "DQH01+DQH08", true});
  idx.setOrder("DESC");
  EXPECT_EQ(indexWalk(t), (std::vector<uint32_t>{5, 1, 2, 3, 4}));
  EXPECT_TRUE(idx.seek("2024.03.01"));
  EXPECT_EQ(t.recNo(), 2u);  // 09:00 before 08:30
  EXPECT_FALSE(idx.seek("2024.03.04"));
  EXPECT_EQ(t.recNo(), 1u);  // 2024.03.02 follows in this order
}

TEST(Index, SeekSkipsRecordsTheTableHides) {
  const std::string p = at("DQH.DBF");
  Table::create(p, dqhFields());
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, dqhTags());
  add(t, {{"DQH02", "         7"}, {"DQH01", "2024.01.01"}});
  add(t, {{"DQH02", "         7"}, {"DQH01", "2024.01.02"}});
  add(t, {{"DQH02", "         8"}, {"DQH01", "2024.01.03"}});
  t.goTo(1);
  t.lockRecord(1);
  t.deleteRecord();
  t.commit();
  t.unlockRecord(1);
  idx.setOrder("DQH02");
  EXPECT_TRUE(idx.seek("         7"));
  EXPECT_EQ(t.recNo(), 2u);  // the deleted first match is skipped
  setQuery(t, "DQH01 >= \"2024.01.03\"");
  EXPECT_FALSE(idx.seek("         7"));  // soft: on to customer 8
  EXPECT_EQ(t.recNo(), 3u);
  t.setShowDeleted(true);
  clearQuery(t);
  EXPECT_TRUE(idx.seek("         7"));
  EXPECT_EQ(t.recNo(), 1u);
}

TEST(Index, EveryChangeKeepsEveryTagRight) {
  const std::string p = at("DQH.DBF");
  Table::create(p, dqhFields());
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, dqhTags());
  t.setCommitLevel(CommitLevel::Normal);  // no write-through: the test is about the trees
  std::mt19937 rng(5);
  auto date = [&] { return "2024.0" + std::to_string(1 + rng() % 9) + "." + std::to_string(10 + rng() % 19); };
  auto cust = [&] {
    std::string s = std::to_string(rng() % 40);
    return std::string(10 - s.size(), ' ') + s;
  };
  // Enough rows to split leaves and branches several times.
  for (int i = 0; i < 3000; ++i)
    add(t, {{"DQH01", date()},
            {"DQH02", cust()},
            {"DQH08", "12:00"},
            {"DQH10", std::to_string(rng() % 1000)},
            {"DQH1Q", "240301-" + std::to_string(1000 + i)},
            {"DQH03", "1"}});
  expectClean(idx);
  for (int i = 0; i < 800; ++i) {
    uint32_t r = 1 + rng() % t.recCount();
    switch (rng() % 4) {
      case 0:
        edit(t, r, "DQH02", cust());
        break;
      case 1:
        edit(t, r, "DQH01", date());
        break;
      case 2:
        t.goTo(r);
        t.lockRecord(r);
        if (t.deleted())
          t.recall();
        else
          t.deleteRecord();
        t.commit();
        t.unlockRecord(r);
        break;
      default:
        edit(t, r, "DQH10", std::to_string(rng() % 1000));
        break;
    }
  }
  expectClean(idx);
  // Every tag walks sorted, forwards and backwards alike.
  for (int tag = 1; tag <= idx.tagCount(); ++tag) {
    idx.setOrder(tag);
    std::vector<uint32_t> fwd = indexWalk(t), back = walkBack(t);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(fwd, back) << tag;
    std::vector<std::string> keys;
    for (t.goTop(); !t.eof(); t.skip()) keys.push_back(idx.currentKey(tag));
    if (idx.tag(tag).descending) std::reverse(keys.begin(), keys.end());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << tag;
  }

  // Pack renumbers: the index is rebuilt; zap empties it. Both exclusive.
  uint32_t live = visibleCount(t);
  openIndexed(t, idx, p, dqhTags(), OpenOptions{true, {}, false});
  t.pack();
  EXPECT_EQ(t.recCount(), live);
  expectClean(idx);
  idx.setOrder("DQH01");
  EXPECT_EQ(indexWalk(t).size(), live);
  t.zap();
  expectClean(idx);
  t.goTop();
  EXPECT_TRUE(t.eof());
  add(t, {{"DQH01", "2024.05.05"}});
  expectClean(idx);
}

// The blank keys a shared append files (moved again by its commit) change
// a few bytes of the index, not the rest of the leaf they land in: the leaf
// is split at their place once. Records that keep a blank key, a
// descending tag (blanks last) and keys filed around them stay right.
TEST(Index, TheBlankKeysOfAnAppendChangeFewBytesOfTheIndex) {
  const std::string p = at("NT.DBF");
  Table::create(p, {{"NAME", 'C', 20}, {"TEL", 'C', 12}});
  const std::vector<TagDef> tags = {{"NAME", "NAME"}, {"TEL", "TEL", true}, {"NT", "NAME+TEL"}};
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, tags);
  t.setCommitLevel(CommitLevel::Normal);
  std::mt19937 rng(11);
  int made = 0;  // names unique, in random order
  auto name = [&] { return "N" + std::to_string(100000 + rng() % 900000) + "-" + std::to_string(made++); };
  auto tel = [&](int i) { return i % 7 == 0 ? std::string() : "0" + std::to_string(1000000 + rng() % 9000000); };
  for (int i = 0; i < 600; ++i) add(t, {{"NAME", name()}, {"TEL", tel(i)}});
  auto slurp = [&] {
    std::ifstream in(at("NT.NSX"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (int i = 600; i < 640; ++i) {
    const std::string before = slurp();
    t.appendBlank();
    const std::string after = slurp();
    ASSERT_EQ(before.size() % nsx::kPageSize, 0u);
    size_t changed = 0;
    for (size_t k = 0; k < std::min(before.size(), after.size()); ++k) changed += before[k] != after[k];
    // The first one splits the leaves (a new page each); then a count, an
    // entry and a checksum per tag, and the header.
    if (i > 600) {
      EXPECT_LT(changed, 400u) << "append " << i;
    }
    t.lockRecord(t.recNo());
    if (i % 5 != 0) t.replace("NAME", name());  // every fifth keeps a blank name
    t.replace("TEL", tel(i));
    t.commit();
    t.unlockRecord(t.recNo());
  }
  expectClean(idx);
  for (int tag = 1; tag <= idx.tagCount(); ++tag) {
    idx.setOrder(tag);
    std::vector<std::string> keys;
    for (t.goTop(); !t.eof(); t.skip()) keys.push_back(idx.currentKey(tag));
    EXPECT_EQ(keys.size(), 640u) << tag;
    if (idx.tag(tag).descending) std::reverse(keys.begin(), keys.end());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << tag;
  }
  idx.setOrder("NAME");
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    const std::string n = t.text("NAME");
    ASSERT_TRUE(idx.seek(n, false)) << r;
    if (!n.empty()) {
      EXPECT_EQ(t.recNo(), r);
    }
  }
}

TEST(Index, ExclusiveNormalCommitBuffersAndStaysRight) {
  const std::string p = at("DQH.DBF");
  Table::create(p, dqhFields());
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, dqhTags(), OpenOptions{true, {}, false});
    t.setCommitLevel(CommitLevel::Normal);
    for (int i = 0; i < 5000; ++i) {
      char d[16];
      std::snprintf(d, sizeof d, "2024.%02d.%02d", 1 + i % 12, 1 + i % 28);
      add(t, {{"DQH01", d}, {"DQH02", std::to_string(i % 97)}, {"DQH10", std::to_string(i)}});
    }
    expectClean(idx);
  }  // closing writes the pages and the header
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, dqhTags());
  EXPECT_EQ(t.recCount(), 5000u);
  expectClean(idx);
}

namespace {
// A shared open that finds the index unusable says so, naming the table and
// how the index gets rebuilt.
void expectRebuildNeeded(const Error& e, const std::string& table) {
  std::string what = e.what();
  EXPECT_EQ(what.rfind(kErrExclusive, 0), 0u) << what;
  EXPECT_NE(what.find(table), std::string::npos) << what;
  EXPECT_NE(what.find("xbtool reindex"), std::string::npos) << what;
}
}  // namespace

TEST(Index, CreatingTagsNeedsExclusiveUseAndAGoodExpression) {
  const std::string p = at("DQH.DBF");
  Table::create(p, dqhFields());
  Table t;
  t.open(p);
  Index idx(t);
  try {
    idx.createTag({"DQH01", "DQH01"});
    ADD_FAILURE() << "a shared table built a tag";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), kErrExclusive);
  }
  // Opening shared when the index is missing and tags are wanted: the same.
  try {
    idx.open({{"DQH01", "DQH01"}});
    ADD_FAILURE() << "a shared table built its index";
  } catch (const Error& e) {
    expectRebuildNeeded(e, p);
  }
  t.close();
  t.open(p, OpenOptions{true, {}, false});
  try {
    idx.createTag({"BAD", "DQH01+NOSUCH"});
    ADD_FAILURE() << "a bad key was accepted";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Invalid index expression [DQH01+NOSUCH]");
  }
  EXPECT_THROW(idx.createTag({"MIX", "DQH01+DQH10"}), Error);
  for (int i = 0; i < 2000; ++i)
    add(t, {{"DQH01", "2024.01." + std::to_string(10 + i % 20)}, {"DQH02", std::to_string(i % 300)}});
  idx.createTag({"DQH01", "DQH01"});
  idx.createTag({"DQH02", "DQH02"});
  idx.createTag({"dqh01", "DQH01+DQH08"});  // same name: replaced in place
  ASSERT_EQ(idx.tagCount(), 2);
  EXPECT_EQ(idx.tag(1).expression, "DQH01+DQH08");
  EXPECT_EQ(idx.keyLength(1), 15);
  expectClean(idx);
  add(t, {{"DQH01", "2023.12.31"}, {"DQH02", "first"}});
  idx.setOrder(1);
  t.goTop();
  EXPECT_EQ(t.text("DQH02"), "first");
  expectClean(idx);
}

TEST(Index, StaleForeignAndDamagedIndexesAreRebuiltNeverTrusted) {
  const std::string p = at("DQH.DBF");
  const std::string nsxPath = at("DQH.NSX");
  Table::create(p, dqhFields());
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, dqhTags());
    for (int i = 0; i < 50; ++i) add(t, {{"DQH02", std::to_string(i)}});
  }
  // A writer that kept no index (killed before it updated it).
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Table w;
    w.open(p);
    w.appendBlank();
    w.replace("DQH02", "late");
    w.commit();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  {
    // A shared open finds it stale and cannot rebuild by itself.
    Table t;
    t.open(p);
    Index idx(t);
    try {
      idx.open();
      ADD_FAILURE() << "a stale index was used";
    } catch (const Error& e) {
      expectRebuildNeeded(e, p);
    }
  }
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, dqhTags());  // rebuilds exclusively, opens shared
    EXPECT_FALSE(t.isExclusive());
    expectClean(idx);
    idx.setOrder("DQH02");
    EXPECT_TRUE(idx.seek("late"));
    EXPECT_EQ(t.recNo(), 51u);
  }
  // A foreign file under the index's name.
  {
    std::ofstream f(nsxPath, std::ios::binary | std::ios::trunc);
    f << std::string(20000, 'x');
  }
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, dqhTags());
    EXPECT_EQ(idx.tagCount(), 4);
    expectClean(idx);
  }
  // One byte of the (single, root) leaf flipped: seen at the open, rebuilt.
  auto flip = [&](uint64_t offset) {
    int fd = ::open(nsxPath.c_str(), O_RDWR);
    char c;
    ASSERT_EQ(::pread(fd, &c, 1, static_cast<off_t>(offset)), 1);
    c = static_cast<char>(c ^ 0x55);
    ASSERT_EQ(::pwrite(fd, &c, 1, static_cast<off_t>(offset)), 1);
    ::close(fd);
  };
  flip(nsx::kHeaderSize + 100);
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, dqhTags());
    expectClean(idx);
    EXPECT_EQ(indexWalk(t).size(), 51u);
  }
  // A leaf deep in a bigger tree: seen when the page is read; the file is
  // then marked and the next open rebuilds it.
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, dqhTags());
    t.setCommitLevel(CommitLevel::Normal);
    for (int i = 0; i < 3000; ++i) add(t, {{"DQH02", std::to_string(i)}, {"DQH01", "2024.02.02"}});
  }
  flip(nsx::kHeaderSize + 3 * nsx::kPageSize + 200);
  {
    Table t;
    Index idx(t);
    bool seen = false;
    try {
      openIndexed(t, idx, p, dqhTags());
      for (int tag = 1; tag <= idx.tagCount(); ++tag) {
        idx.setOrder(tag);
        indexWalk(t);
      }
    } catch (const Error& e) {
      seen = std::string(e.what()).find("Damaged index file") != std::string::npos;
    }
    EXPECT_TRUE(seen);
  }
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, dqhTags());
    expectClean(idx);
    EXPECT_EQ(indexWalk(t).size(), 3051u);
  }
  // A truncated file.
  ASSERT_EQ(::truncate(nsxPath.c_str(), 5000), 0);
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, dqhTags());
    expectClean(idx);
  }
  // The rebuild flag deletes and rebuilds even a good index.
  struct stat before;
  ::stat(nsxPath.c_str(), &before);
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, {{"DQH02", "DQH02"}}, {}, true);
    EXPECT_EQ(idx.tagCount(), 1);
  }
}

TEST(Index, AWriterKilledInTheMiddleLeavesAnIndexThatIsRightOrRebuilt) {
  const std::string p = at("DQH.DBF");
  Table::create(p, dqhFields());
  {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, dqhTags());
  }
  for (int round = 0; round < 3; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      Table w;
      Index idx(w);
      openIndexed(w, idx, p, dqhTags());
      w.setCommitLevel(CommitLevel::Normal);
      for (int i = 0;; ++i) {
        add(w, {{"DQH02", std::to_string(i % 50)}, {"DQH01", "2024.01.01"}});
        if (i == 20 && ::write(ready[1], "x", 1) != 1) _exit(1);
      }
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);  // the writer is well under way
    ::close(ready[0]);
    usleep(static_cast<useconds_t>(round * 7000));
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, dqhTags());
    expectClean(idx);
    EXPECT_GT(t.recCount(), 0u);
  }
}

TEST(Index, AnotherProcessesChangesAreSeenAtTheNextRead) {
  const std::string p = at("DQH.DBF");
  Table::create(p, dqhFields());
  Table a;
  Index ia(a);
  openIndexed(a, ia, p, dqhTags());
  Table b;
  Index ib(b);
  openIndexed(b, ib, p, dqhTags());
  a.setCommitLevel(CommitLevel::Normal);
  ia.setOrder("DQH02");
  ib.setOrder("DQH02");
  for (int i = 0; i < 400; ++i) add(a, {{"DQH02", std::to_string(1000 - i)}});
  EXPECT_TRUE(ib.seek("601"));  // written by the other table object
  edit(a, 400, "DQH02", "0000");
  EXPECT_TRUE(ib.seek("0000"));
  EXPECT_EQ(b.recNo(), 400u);
  EXPECT_EQ(indexWalk(b).size(), 400u);
  expectClean(ib);
}

namespace {
// Resident memory of this process, in bytes.
long residentBytes() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}
}  // namespace

// Building tags over a large table takes memory in proportion to it (the
// keys, their sorting, the pages); afterwards it is given back to the
// system instead of staying with the allocator.
TEST(Index, ALargeBuildGivesItsMemoryBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer holds freed memory in its quarantine";
#endif
  const std::string p = at("BIG.DBF");
  Table::create(p, {{"A", 'C', 30}, {"B", 'C', 30}, {"N", 'N', 10}});
  constexpr uint32_t kRows = 200000;
  {
    Table t;
    t.open(p, {.exclusive = true});
    t.setCommitLevel(CommitLevel::Normal);
    t.beginAppendBatch();
    for (uint32_t i = 0; i < kRows; ++i) {
      t.appendBlank();
      t.replace("A", "a" + std::to_string(i * 7919 % kRows));
      t.replace("B", "b" + std::to_string(i * 104729 % kRows));
      t.replace("N", static_cast<double>(i));
      t.commit();
    }
  }
  Table t;
  t.open(p, {.exclusive = true});
  Index idx(t);
  const long before = residentBytes();
  idx.createTags({{"A", "A"}, {"B", "B"}, {"AB", "A+B"}, {"N", "STR(N,10)"}});
  const long grown = residentBytes() - before;
  // The keys alone of the four tags take some 40 MB while they are built.
  EXPECT_LT(grown, 12L << 20) << "still held after the build: " << (grown >> 20) << " MB";
  EXPECT_TRUE(idx.check().empty());
}

// A window on another thread shows how a build goes: every build path tells
// the records read, then the pages written, in calls that never overlap,
// never go back, and end at the total.
TEST(Index, ABuildTellsItsProgressFromNoneToTheTotal) {
  const std::string p = at("PROG.DBF");
  // Records of 305 bytes: several chunks of records are read.
  Table::create(p, {{"A", 'C', 20}, {"B", 'C', 20}, {"N", 'N', 10}, {"REST", 'C', 254}});
  constexpr uint32_t kRows = 60000;  // tags on several threads
  {
    Table t;
    t.open(p, {.exclusive = true});
    t.setCommitLevel(CommitLevel::Normal);
    t.beginAppendBatch();
    for (uint32_t i = 0; i < kRows; ++i) {
      t.appendBlank();
      t.replace("A", "a" + std::to_string(i * 7919 % kRows));
      t.replace("B", "b" + std::to_string(i * 104729 % kRows));
      t.replace("N", static_cast<double>(i));
      t.commit();
    }
  }
  const std::vector<TagDef> tags = {{"A", "A"}, {"B", "B"}, {"AB", "A+B"}, {"N", "STR(N,10)", true}};
  struct Seen {
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    std::atomic<int> inside{0};
    bool overlapped = false;
  };
  auto recorder = [](Seen& seen) {
    return [&seen](uint64_t done, uint64_t total) {
      if (seen.inside++ != 0) seen.overlapped = true;
      seen.calls.emplace_back(done, total);
      --seen.inside;
    };
  };
  auto expectWhole = [&](const Seen& seen, Index& idx) {
    ASSERT_GT(seen.calls.size(), 4u);
    EXPECT_FALSE(seen.overlapped);
    uint64_t pages = 0;
    for (int i = 1; i <= idx.tagCount(); ++i) pages += nsx::Tree::pagesFor(idx.keyLength(i), kRows);
    const uint64_t total = kRows + pages;
    EXPECT_EQ(seen.calls.front(), std::make_pair(uint64_t{0}, total));
    EXPECT_EQ(seen.calls.back(), std::make_pair(total, total));
    for (size_t i = 1; i < seen.calls.size(); ++i) {
      EXPECT_GE(seen.calls[i].first, seen.calls[i - 1].first) << "call " << i;
      EXPECT_EQ(seen.calls[i].second, total) << "call " << i;
    }
    // Some calls fall between the reading and the writing.
    EXPECT_TRUE(
        std::any_of(seen.calls.begin(), seen.calls.end(), [&](auto c) { return c.first > 0 && c.first < kRows; }));
    EXPECT_TRUE(
        std::any_of(seen.calls.begin(), seen.calls.end(), [&](auto c) { return c.first > kRows && c.first < total; }));
  };
  {
    SCOPED_TRACE("the opener meeting a missing index");
    Seen seen;
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, tags, {}, false, 1, recorder(seen));
    expectWhole(seen, idx);
    expectClean(idx);
  }
  {
    SCOPED_TRACE("an index opened good builds nothing");
    Seen seen;
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, tags, {}, false, 1, recorder(seen));
    EXPECT_TRUE(seen.calls.empty());
  }
  {
    SCOPED_TRACE("a rebuild asked for");
    Seen seen;
    Table t;
    t.open(p, {.exclusive = true});
    Index idx(t);
    idx.open(tags);
    idx.rebuild({}, recorder(seen));
    expectWhole(seen, idx);
  }
  {
    SCOPED_TRACE("tags created in a new file");
    ::unlink(at("PROG.NSX").c_str());
    Seen seen;
    Table t;
    t.open(p, {.exclusive = true});
    Index idx(t);
    idx.createTags(tags, recorder(seen));
    expectWhole(seen, idx);
    expectClean(idx);
  }
}

namespace {
std::string fileBytes(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

// Keys beyond the build's buffer are sorted in runs and merged while the
// pages are written: whatever the number of runs (one, a few, many; a run
// that ends with the table), the file is the one a build in memory writes.
TEST(Index, ABuildThatSortsInRunsWritesTheSameFileAsOneSortInMemory) {
  const std::string p = at("RUNS.DBF");
  Table::create(p, {{"A", 'C', 6}, {"N", 'N', 8}});
  constexpr uint32_t kRows = 50000;
  {
    Table t;
    t.open(p, {.exclusive = true});
    t.setCommitLevel(CommitLevel::Normal);
    t.beginAppendBatch();
    for (uint32_t i = 0; i < kRows; ++i) {
      t.appendBlank();
      t.replace("A", "k" + std::to_string(i * 7919 % 997));  // many equal keys
      t.replace("N", static_cast<double>(i * 104729 % kRows));
      t.commit();
    }
  }
  const std::vector<TagDef> tags = {{"A", "A"}, {"N", "N", true}, {"AN", "A+STR(N,8)"}};
  auto build = [&](size_t runBytes) {
    setIndexBuildRunBytes(runBytes);
    ::unlink(at("RUNS.NSX").c_str());
    Table t;
    t.open(p, {.exclusive = true});
    Index idx(t);
    idx.createTags(tags);
    expectClean(idx);
    idx.close();
    t.close();
    setIndexBuildRunBytes(0);
    return fileBytes(at("RUNS.NSX"));
  };
  const std::string inMemory = build(0);
  ASSERT_GT(inMemory.size(), 0u);
  // Entries are 10, 12 and 22 bytes; 3 tags share the buffer.
  for (size_t runBytes : {size_t{3} * 10 * kRows / 2, size_t{3} * 12 * 5000, size_t{4096}, size_t{1}}) {
    SCOPED_TRACE(runBytes);
    EXPECT_TRUE(build(runBytes) == inMemory);
  }
}

namespace {

// A table of `rows` customers as a shop has them, the same on every run:
// Korean (CP949) and Latin names in both cases, many of them equal, blank
// names and telephones, amounts below, at and above zero, dates, addresses
// that share long beginnings.
void fillFixedCustomers(const std::string& path, uint32_t rows) {
  Table::create(path, {{"NAME", 'C', 12}, {"TEL", 'C', 14}, {"AMT", 'N', 12, 2}, {"DAY", 'C', 10}, {"ADDR", 'C', 40}});
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto draw = [&seed](uint64_t below) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed % below;
  };
  auto syllable = [&] {  // a Hangul syllable of KS X 1001: two bytes
    std::string s;
    s += static_cast<char>(0xB0 + draw(25));
    s += static_cast<char>(0xA1 + draw(94));
    return s;
  };
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back(syllable() + syllable() + syllable());
  for (const char* latin : {"kim", "KIM", "Kim", "lee", "LEE mina", "park"}) names.push_back(latin);
  std::vector<std::string> places;
  for (int i = 0; i < 12; ++i)
    places.push_back("\xBC\xAD\xBF\xEF\xBD\xC3 " + syllable() + syllable() + " " + syllable());
  Table t;
  t.open(path, {.exclusive = true});
  t.setCommitLevel(CommitLevel::Normal);
  t.beginAppendBatch();
  for (uint32_t i = 0; i < rows; ++i) {
    t.appendBlank();
    if (draw(10) != 0) t.replace("NAME", names[draw(names.size())]);
    if (draw(8) != 0) t.replace("TEL", "0" + std::to_string(10 + draw(60)) + std::to_string(1000000 + draw(9000000)));
    if (draw(6) != 0) t.replace("AMT", static_cast<double>(static_cast<int64_t>(draw(2000001)) - 1000000) / 100.0);
    t.replace("DAY", std::to_string(2015 + draw(10)) + "." + std::to_string(10 + draw(3)) + "." +
                         std::to_string(10 + draw(19)));
    t.replace("ADDR", places[draw(places.size())] + " " + std::to_string(draw(400)));
    t.commit();
  }
  t.endAppendBatch();
}

const std::vector<TagDef>& fixedTags() {
  static const std::vector<TagDef> tags = {
      {"NAME", "NAME"},        {"NAMEDOWN", "NAME", true},       {"UNAME", "UPPER(NAME)"}, {"TEL", "TEL"},
      {"AMT", "AMT"},          {"AMTDOWN", "AMT", true},         {"DAYNAME", "DAY+NAME"},  {"ADDR", "ADDR"},
      {"ADDRTEL", "ADDR-TEL"}, {"AMTNAME", "STR(AMT,12,2)+NAME"}};
  return tags;
}

// FNV-1a over the bytes: a file's digest.
uint64_t digestOf(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace

// The bytes of the index file are a format other builds of this program
// read: a build writes, for the same records and tags, exactly the file the
// builds before it wrote. The digests are those of the files written by the
// build that sorted 16-byte prefixes of each tag's entries on a thread per
// tag; a build on one thread (3,000 rows) and on several (30,000), each
// sorted at once and in many runs, must all come to them.
TEST(Index, ABuildWritesTheBytesEarlierBuildsWrote) {
  struct Case {
    uint32_t rows;
    size_t runBytes;
    uint64_t digest;
  };
  constexpr uint64_t k3000 = 0x2404bbb5ec80d93dull, k30000 = 0x4505c15bcd61869full;
  for (const Case& c :
       {Case{3000, 0, k3000}, Case{3000, 64 * 1024, k3000}, Case{30000, 0, k30000}, Case{30000, 64 * 1024, k30000}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, run bytes " + std::to_string(c.runBytes));
    const std::string p = at("FIXED" + std::to_string(c.rows) + ".DBF");
    if (!exists(p)) fillFixedCustomers(p, c.rows);
    ::unlink(indexPathFor(p).c_str());
    setIndexBuildRunBytes(c.runBytes);
    {
      Table t;
      t.open(p, {.exclusive = true});
      Index idx(t);
      idx.createTags(fixedTags());
      expectClean(idx);
    }
    setIndexBuildRunBytes(0);
    EXPECT_EQ(digestOf(fileBytes(indexPathFor(p))), c.digest);
  }
}

// While a table's index is being made a screen shows the record the index
// will begin or end on, found by one pass over the records. For every tag
// of the fixed customers (many equal keys, descending tags, numbers, blank
// keys), with records deleted (the ends of some tags among them) and under a
// filter, the pass finds the record goTop and goBottom of the made index go
// to, and counts the records the walk shows.
TEST(Index, TheEndsOfAnOrderFoundWithoutTheIndexAreTheIndexsOwn) {
  const std::string p = at("ENDS.DBF");
  fillFixedCustomers(p, 3000);
  Table t;
  t.open(p, {.exclusive = true});
  Index idx(t);
  idx.createTags(fixedTags());
  const auto drop = [&t] {
    t.lockRecord(t.recNo());
    t.deleteRecord();
    t.commit();
    t.unlockRecord(t.recNo());
  };
  for (const char* tag : {"NAME", "AMTDOWN", "ADDRTEL"}) {
    idx.setOrder(tag);
    t.goTop();
    drop();
    t.goBottom();
    drop();
  }
  for (uint32_t r = 5; r <= 3000; r += 97) {
    t.goTo(r);
    if (!t.deleted()) drop();
  }
  struct Case {
    const char* filter;  // empty: none
    bool showDeleted;
  };
  for (const Case& c : {Case{"", false}, Case{"", true}, Case{"AMT > 0 .AND. NAME <> \" \"", false}}) {
    SCOPED_TRACE(std::string(c.filter) + (c.showDeleted ? " (deleted shown)" : ""));
    t.setShowDeleted(c.showDeleted);
    if (*c.filter)
      setQuery(t, c.filter);
    else
      clearQuery(t);
    for (const TagDef& tag : fixedTags()) {
      SCOPED_TRACE(tag.name);
      idx.setOrder(tag.name);
      const std::vector<uint32_t> walk = indexWalk(t);
      ASSERT_GT(walk.size(), 100u);
      const OrderEnd first = orderEndWithoutIndex(t, tag, false), last = orderEndWithoutIndex(t, tag, true);
      t.goTop();
      EXPECT_EQ(first.recno, t.recNo());
      t.goBottom();
      EXPECT_EQ(last.recno, t.recNo());
      EXPECT_EQ(first.shown, walk.size());
      EXPECT_EQ(last.shown, walk.size());
    }
  }
  // A table that shows nothing has no end.
  setQuery(t, "AMT > 1000000");
  EXPECT_EQ(orderEndWithoutIndex(t, fixedTags()[0], true).recno, 0u);
  EXPECT_EQ(orderEndWithoutIndex(t, fixedTags()[0], true).shown, 0u);
}
