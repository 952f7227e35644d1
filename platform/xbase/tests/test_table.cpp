// Records: create, append, replace, navigate, delete/recall, zap/pack and
// the round trip of text, numbers and memos through close and reopen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "HeadMap.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

std::vector<Field> sampleFields() {
  return {{"KVM01", 'C', 20}, {"KVM02", 'N', 10}, {"KVM03", 'N', 12, 2}, {"KVM04", 'M', 10}};
}

std::string dir() { return odtest::home(); }

void put(Table& t, const std::string& name, long amount, const std::string& memo = {}) {
  t.appendBlank();
  t.lockRecord(t.recNo());
  t.replace("KVM01", name);
  t.replace("KVM02", amount);
  if (!memo.empty()) t.replace("KVM04", memo);
  t.commit();
  t.unlockRecord(t.recNo());
}

}  // namespace

TEST(Table, CreateAppendReopenAndNavigate) {
  const std::string p = dir() + "/KVM.DBF";
  Table::create(p, sampleFields());
  {
    Table t;
    t.open(p);
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recCount(), 0u);
    put(t, "alpha", 1);
    put(t, "beta", 2);
    put(t, "gamma", 3);
    t.close();
  }
  Table t;
  t.open(p);
  EXPECT_EQ(t.recCount(), 3u);
  EXPECT_EQ(t.fieldIndex("kvm02"), 1);
  EXPECT_EQ(t.fieldIndex("NOPE"), -1);
  std::vector<std::string> seen;
  for (t.goTop(); !t.eof(); t.skip()) seen.push_back(t.text("KVM01"));
  EXPECT_EQ(seen, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(t.recNo(), 4u);
  t.skip(-1);
  EXPECT_EQ(t.recNo(), 3u);
  EXPECT_FALSE(t.eof());
  t.goBottom();
  EXPECT_EQ(t.text("KVM01"), "gamma");
  t.skip(-5);
  EXPECT_TRUE(t.bof());
  EXPECT_EQ(t.recNo(), 1u);
  t.goTo(2);
  EXPECT_EQ(t.number("KVM02"), 2);
  EXPECT_EQ(t.rawField(0), std::string("beta") + std::string(16, ' '));
  t.goTo(99);
  EXPECT_TRUE(t.eof());
}

namespace {
// "홍길동" and "똠햏" (an extension syllable pair) in CP949.
const std::string kHong = "\xC8\xAB\xB1\xE6\xB5\xBF";
const std::string kDdom = "\x8C\x63\xC1\x64";

std::string memoOf(size_t n) {
  std::string s;
  s.reserve(n);
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i % 7 == 0 ? 0x1A : (i * 31 + 7) % 256));
  if (n >= kHong.size()) s.replace(0, kHong.size(), kHong);
  return s;
}
}  // namespace

TEST(Table, RoundTripOfKoreanTextNumbersAndMemos) {
  const std::string p = dir() + "/DQM.DBF";
  Table::create(p, sampleFields());
  const std::vector<size_t> sizes = {0, 1, 511, 512, 100000, 33, 32};
  {
    Table t;
    t.open(p);
    for (size_t i = 0; i < sizes.size(); ++i) {
      t.appendBlank();
      t.replace("KVM01", kHong + " " + kDdom);
      t.replace("KVM02", static_cast<long>(i) * 1000 - 3);
      t.replace("KVM03", 12345.675 + static_cast<double>(i));
      t.replace("KVM04", memoOf(sizes[i]));
      t.commit();
    }
    // A memo rewritten larger moves; one rewritten smaller stays readable.
    t.goTo(6);
    t.lockRecord(6);
    t.replace("KVM04", memoOf(5000));
    t.commit();
    t.goTo(7);
    t.lockRecord(7);
    t.replace("KVM04", "x");
    t.commit();
    t.unlockAll();
  }
  Table t;
  t.open(p);
  ASSERT_EQ(t.recCount(), sizes.size());
  for (uint32_t r = 1; r <= sizes.size(); ++r) {
    t.goTo(r);
    SCOPED_TRACE(r);
    EXPECT_EQ(t.text("KVM01"), kHong + " " + kDdom);
    EXPECT_EQ(t.number("KVM02"), static_cast<double>(r - 1) * 1000 - 3);
    EXPECT_NEAR(t.number("KVM03"), 12345.68 + (r - 1), 0.001);
    size_t want = r == 6 ? 5000 : sizes[r - 1];
    std::string expect = r == 7 ? std::string("x") : memoOf(want);
    EXPECT_EQ(t.memo("KVM04"), expect);
  }
  t.goTo(1);
  EXPECT_EQ(t.rawField(3), std::string(10, ' '));  // empty memo: ten blanks
}

// number() reads a field's text as strtod reads it, to the last bit: the
// plain shapes it reads itself and the ones it hands to strtod.
TEST(Table, ANumberReadsAFieldsTextAsStrtodDoes) {
  const std::string p = dir() + "/NUMBERS.DBF";
  Table::create(p, {{"TXT", 'C', 24}, {"AMT", 'N', 20, 4}});
  const std::vector<std::string> texts = {"",  // blank: 0
                                          "0",
                                          "-0",
                                          "+7",
                                          "5.",
                                          ".5",
                                          "  -12.50",
                                          "0.1",
                                          "0.3",
                                          "123456789.123456",
                                          "999999999999999",
                                          "1234567890123456",
                                          "12345678901234567890",
                                          "0.0000000000000000000001",
                                          "0.00000000000000000000001",
                                          "000000000000000000012.5",
                                          "1.7976931348623157",
                                          "4503599627370497.5",
                                          "1e5",
                                          "-2.5E-3",
                                          "0x1A",
                                          "12abc",
                                          "1 2",
                                          "1.2.3",
                                          "-",
                                          ".",
                                          "+-1",
                                          "\t42",
                                          "inf",
                                          "**********"};
  {
    Table t;
    t.open(p);
    for (const std::string& x : texts) {
      t.appendBlank();
      t.replace("TXT", x);
      t.replace("AMT", -98765.4321);
      t.commit();
    }
  }
  Table t;
  t.open(p);
  for (uint32_t r = 1; r <= texts.size(); ++r) {
    t.goTo(r);
    const std::string raw = t.rawField(0);
    size_t a = raw.find_first_not_of(' ');
    const std::string trimmed =
        a == std::string::npos ? std::string() : raw.substr(a, raw.find_last_not_of(' ') - a + 1);
    const double want = trimmed.empty() ? 0.0 : std::strtod(trimmed.c_str(), nullptr);
    const double got = t.number("TXT");
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "\"" << texts[r - 1] << "\": " << got << " against " << want;
    EXPECT_EQ(t.number("AMT"), -98765.4321);
  }
  t.goBottom();
  t.skip();
  ASSERT_TRUE(t.eof());
  EXPECT_EQ(t.number("AMT"), 0.0) << "past the end: a blank record";
}

TEST(Table, TextIsCutWithoutSplittingATwoByteCharacter) {
  const std::string p = dir() + "/CUT.DBF";
  Table::create(p, {{"A", 'C', 5}, {"N", 'N', 4}});
  Table t;
  t.open(p);
  t.appendBlank();
  t.replace("A", "a" + kHong);  // 1 + 2 + 2 fits, the third character does not
  EXPECT_EQ(t.rawField(0), "a" + kHong.substr(0, 4));
  t.replace("A", "ab" + kHong);  // 2 + 2 = 4, the next would need 6
  EXPECT_EQ(t.rawField(0), "ab" + kHong.substr(0, 2) + " ");
  EXPECT_THROW(t.replace("N", 12345), Error);
  EXPECT_THROW(t.replace("N", "12x"), Error);
  EXPECT_THROW(t.replace("A", 3), Error);
  t.replace("N", " 42 ");
  EXPECT_EQ(t.rawField(1), "  42");
  t.replace("N", "");
  EXPECT_EQ(t.rawField(1), "    ");
  EXPECT_EQ(t.number(1), 0);
  EXPECT_THROW(t.replace("NOPE", "x"), Error);
}

TEST(Table, DeletedRecordsAreHiddenUntilShownAndRecallKeepsData) {
  const std::string p = dir() + "/DEL.DBF";
  Table::create(p, sampleFields());
  Table t;
  t.open(p);
  for (int i = 1; i <= 5; ++i) put(t, "n" + std::to_string(i), i);
  for (uint32_t r : {1u, 3u, 5u}) {
    t.goTo(r);
    t.lockRecord(r);
    t.deleteRecord();
    t.unlockRecord(r);  // commits before it unlocks
  }
  std::vector<uint32_t> seen;
  for (t.goTop(); !t.eof(); t.skip()) seen.push_back(t.recNo());
  EXPECT_EQ(seen, (std::vector<uint32_t>{2, 4}));
  t.goBottom();
  EXPECT_EQ(t.recNo(), 4u);
  t.setShowDeleted(true);
  seen.clear();
  for (t.goTop(); !t.eof(); t.skip()) seen.push_back(t.recNo());
  EXPECT_EQ(seen.size(), 5u);
  t.goTo(3);
  EXPECT_TRUE(t.deleted());
  EXPECT_EQ(t.text("KVM01"), "n3");
  t.lockRecord(3);
  t.recall();
  t.commit();
  t.unlockRecord(3);
  t.setShowDeleted(false);
  seen.clear();
  for (t.goTop(); !t.eof(); t.skip()) seen.push_back(t.recNo());
  EXPECT_EQ(seen, (std::vector<uint32_t>{2, 3, 4}));
}

TEST(Table, ZapAndPackNeedExclusiveUse) {
  const std::string p = dir() + "/PACK.DBF";
  Table::create(p, sampleFields());
  {
    Table t;
    t.open(p);
    for (int i = 1; i <= 6; ++i) put(t, "n" + std::to_string(i), i, "memo " + std::to_string(i));
    for (uint32_t r : {2u, 5u}) {
      t.goTo(r);
      t.lockRecord(r);
      t.deleteRecord();
      t.unlockRecord(r);
    }
    try {
      t.pack();
      FAIL() << "pack on a shared table";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Table must be opened in Exclusive mode to perform this operation");
    }
    EXPECT_THROW(t.zap(), Error);
  }
  Table t;
  t.open(p, {.exclusive = true});
  t.pack();
  EXPECT_EQ(t.recCount(), 4u);
  std::vector<std::string> names, memos;
  for (t.goTop(); !t.eof(); t.skip()) {
    names.push_back(t.text("KVM01"));
    memos.push_back(t.memo("KVM04"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"n1", "n3", "n4", "n6"}));
  EXPECT_EQ(memos, (std::vector<std::string>{"memo 1", "memo 3", "memo 4", "memo 6"}));
  t.zap();
  EXPECT_EQ(t.recCount(), 0u);
  EXPECT_TRUE(t.eof());
  t.close();
  t.open(p);
  EXPECT_EQ(t.recCount(), 0u);
  put(t, "again", 1, "m");
  EXPECT_EQ(t.memo("KVM04"), "m");
}

TEST(Table, ClosedTableAndUnlockedRecordAreRefused) {
  Table t;
  try {
    t.goTop();
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed table");
  }
  EXPECT_THROW(t.appendBlank(), Error);
  EXPECT_THROW(t.recCount(), Error);
  const std::string p = dir() + "/LCK.DBF";
  Table::create(p, sampleFields());
  t.open(p);
  put(t, "a", 1);
  t.goTo(1);
  EXPECT_THROW(t.replace("KVM01", "b"), Error);  // shared: lock first
  EXPECT_THROW(t.deleteRecord(), Error);
  EXPECT_THROW(Table::create(p, sampleFields()), Error);  // never overwrites
}

TEST(Table, FileNamesAreFoundWithoutRegardToCase) {
  const std::string sub = dir() + "/Data";
  ASSERT_EQ(::mkdir(sub.c_str(), 0777), 0);
  Table::create(sub + "/KvC.dbf", sampleFields());
  EXPECT_EQ(resolvePath(dir() + "/DATA/kvc.DBF"), sub + "/KvC.dbf");
  EXPECT_EQ(resolvePath(dir() + "/data/NEW.DBF"), sub + "/NEW.DBF");
  EXPECT_EQ(resolvePath(dir() + "/nothere/X.DBF"), dir() + "/nothere/X.DBF");
  Table t;
  t.open(dir() + "/data/KVC.DBF");
  EXPECT_EQ(t.path(), sub + "/KvC.dbf");
  EXPECT_EQ(t.memoPath(), sub + "/KvC.smt");
  put(t, "x", 1, "memo");
  t.close();
  t.open(dir() + "/DATA/kvc.dbf");
  EXPECT_EQ(t.memo("kvm04"), "memo");
}

namespace {
// Sets the modification time of `path` to `t`.
void setChanged(const std::string& path, const struct timespec& t) {
  struct timespec times[2] = {t, t};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
struct timespec changedOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mtim;
}
void touchFile(const std::string& path) { std::ofstream(path) << "x"; }
}  // namespace

// A name missing as spelled is looked for among its folder's names, which
// are kept between look-ups while the folder stays as it was: a name
// another program adds, renames or removes meanwhile is seen at the next
// look-up, also when the folder was replaced by one of the same time, and
// also when a change fell in the same tick of the folder's clock as a
// look-up.
TEST(Table, NamesOfAFolderKeptBetweenLookUpsFollowItsChanges) {
  const std::string memo = dir() + "/MEMO";
  ASSERT_EQ(::mkdir(memo.c_str(), 0777), 0);
  const struct timespec old = {std::time(nullptr) - 60, 0};
  setChanged(memo, old);
  EXPECT_EQ(resolvePath(memo + "/dqm-7.txt"), memo + "/dqm-7.txt");

  touchFile(memo + "/DQM-7.TXT");
  EXPECT_EQ(resolvePath(memo + "/dqm-7.txt"), memo + "/DQM-7.TXT");
  ASSERT_EQ(::rename((memo + "/DQM-7.TXT").c_str(), (memo + "/Dqm-7.Txt").c_str()), 0);
  EXPECT_EQ(resolvePath(memo + "/dqm-7.txt"), memo + "/Dqm-7.Txt");
  setChanged(memo, old);
  EXPECT_EQ(resolvePath(memo + "/dqm-7.txt"), memo + "/Dqm-7.Txt");  // kept now
  ASSERT_EQ(::unlink((memo + "/Dqm-7.Txt").c_str()), 0);
  EXPECT_EQ(resolvePath(memo + "/dqm-7.txt"), memo + "/dqm-7.txt");

  // Another folder in its place, with the same time.
  setChanged(memo, old);
  EXPECT_EQ(resolvePath(memo + "/dqm-8.txt"), memo + "/dqm-8.txt");
  ASSERT_EQ(::rename(memo.c_str(), (dir() + "/MEMO.old").c_str()), 0);
  ASSERT_EQ(::mkdir(memo.c_str(), 0777), 0);
  touchFile(memo + "/DQM-8.TXT");
  setChanged(memo, old);
  EXPECT_EQ(resolvePath(memo + "/dqm-8.txt"), memo + "/DQM-8.TXT");

  // A folder changed just now: a name added within the same tick (the
  // folder's time as it was) is found all the same.
  const std::string fresh = dir() + "/LOG";
  ASSERT_EQ(::mkdir(fresh.c_str(), 0777), 0);
  const struct timespec now = changedOf(fresh);
  EXPECT_EQ(resolvePath(fresh + "/kvuser.ini"), fresh + "/kvuser.ini");
  touchFile(fresh + "/KVUSER.INI");
  setChanged(fresh, now);
  EXPECT_EQ(resolvePath(fresh + "/kvuser.ini"), fresh + "/KVUSER.INI");
}

namespace {
struct Recorder : ChangeListener {
  std::vector<std::string> log;
  void recordAppended(uint32_t r, std::string_view rec) override {
    log.push_back("append " + std::to_string(r) + " [" + std::string(rec.substr(1, 3)) + "]");
  }
  void recordChanged(uint32_t r, std::string_view before, std::string_view after) override {
    log.push_back("change " + std::to_string(r) + " [" + std::string(before.substr(0, 4)) + "] -> [" +
                  std::string(after.substr(0, 4)) + "]");
  }
  void tableZapped() override { log.push_back("zap"); }
  void tablePacked() override { log.push_back("pack"); }
};

struct Reverse : RecordOrder {
  Table* t;
  explicit Reverse(Table* table) : t(table) {}
  uint32_t first() override { return t->recCount(); }
  uint32_t last() override { return t->recCount() ? 1 : 0; }
  uint32_t next(uint32_t r) override { return r > 1 ? r - 1 : 0; }
  uint32_t prev(uint32_t r) override { return r < t->recCount() ? r + 1 : 0; }
};
}  // namespace

TEST(Table, ChangeHookOrderAndFilter) {
  const std::string p = dir() + "/HOOK.DBF";
  Table::create(p, {{"A", 'C', 4}, {"N", 'N', 3}});
  Recorder rec;  // outlives the table, which tells it of its closing
  Table t;
  t.open(p, {.exclusive = true});
  t.setChangeListener(&rec);
  uint32_t c0 = t.changeCounter();
  t.appendBlank();
  t.replace("A", "ab");
  t.commit();
  t.appendBlank();
  t.replace("A", "cd");
  t.replace("N", 7);
  t.deleteRecord();
  t.commit();
  EXPECT_GE(t.changeCounter(), c0 + 4);
  t.setShowDeleted(true);
  t.setOrder(std::make_shared<Reverse>(&t));
  t.setFilter([](const RecordView& v) { return v.raw(0)[0] != 'x'; });
  std::vector<uint32_t> seen;
  for (t.goTop(); !t.eof(); t.skip()) seen.push_back(t.recNo());
  EXPECT_EQ(seen, (std::vector<uint32_t>{2, 1}));
  t.setFilter([](const RecordView& v) { return v.raw(0) == "ab  "; });
  t.goTop();
  EXPECT_EQ(t.recNo(), 1u);
  t.pack();
  t.zap();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"append 1 [   ]", "change 1 [    ] -> [ ab ]", "append 2 [   ]",
                                               "change 2 [    ] -> [*cd ]", "pack", "zap"}));
}

TEST(Table, PasswordEnciphersRecords) {
  const std::string p = dir() + "/KVPASS21.DBF";
  Table::create(p, {{"ID", 'C', 12}, {"PASS", 'C', 20}}, {.password = "s3cret"});
  {
    Table t;
    t.open(p, {.password = "s3cret"});
    EXPECT_TRUE(t.isEnciphered());
    t.appendBlank();
    t.replace("ID", "manager");
    t.replace("PASS", "visible-if-plain");
    t.commit();
  }
  std::ifstream in(p, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.find("manager"), std::string::npos);
  EXPECT_EQ(bytes.find("visible-if-plain"), std::string::npos);
  Table t;
  EXPECT_THROW(t.open(p, {.password = "wrong"}), Error);
  EXPECT_FALSE(t.isOpen());
  EXPECT_THROW(t.open(p), Error);
  t.open(p, {.password = "s3cret"});
  EXPECT_EQ(t.text("ID"), "manager");
  EXPECT_EQ(t.text("PASS"), "visible-if-plain");
  EXPECT_THROW(Table::create(dir() + "/SHORT.DBF", {{"A", 'C', 8}}, {.password = "x"}), Error);
}

TEST(Table, ExclusiveNormalLevelAppendsManyAndLosesNothing) {
  const std::string p = dir() + "/WIDE.DBF";
  Table::create(p, {{"A", 'C', 250}, {"B", 'C', 250}, {"C", 'C', 250}, {"N", 'N', 8}});
  const uint32_t n = 2500;  // about 1.9 MB: crosses the 1 MiB write-out
  {
    Table t;
    t.open(p, {.exclusive = true});
    t.setCommitLevel(CommitLevel::Normal);
    for (uint32_t i = 1; i <= n; ++i) {
      t.appendBlank();
      t.replace("A", "row " + std::to_string(i));
      t.replace("N", static_cast<long>(i));
      t.commit();
    }
    EXPECT_EQ(t.recCount(), n);
    // Change one record already written out and one still buffered.
    for (uint32_t r : {5u, n - 1}) {
      t.goTo(r);
      EXPECT_EQ(t.text("A"), "row " + std::to_string(r));
      t.replace("B", "changed");
      t.commit();
    }
    long sum = 0;
    for (t.goTop(); !t.eof(); t.skip()) sum += static_cast<long>(t.number("N"));
    EXPECT_EQ(sum, static_cast<long>(n) * (n + 1) / 2);
  }
  Table t;
  t.open(p);
  ASSERT_EQ(t.recCount(), n);
  long sum = 0;
  for (t.goTop(); !t.eof(); t.skip()) {
    sum += static_cast<long>(t.number("N"));
    EXPECT_EQ(t.text("A"), "row " + std::to_string(t.recNo()));
    bool changed = t.recNo() == 5 || t.recNo() == n - 1;
    EXPECT_EQ(t.text("B"), changed ? "changed" : "");
  }
  EXPECT_EQ(sum, static_cast<long>(n) * (n + 1) / 2);
}

// Once commit() returns the record is in the file, at the normal level
// too. An exclusive writer at that level writes its appends without the
// header, whose count it marks as lagging: killed, it leaves records past
// the count, and whoever opens the table next (shared, exclusive or only
// to read) counts every whole one in without a report; a writer sets the
// count in the header, and the next append comes after them.
TEST(Table, ExclusiveNormalCommitsSurviveAKilledProgram) {
  struct Case {
    const char* name;
    OpenOptions next;
  };
  const Case cases[] = {{"SHARED", {}}, {"EXCLUSIVE", {.exclusive = true}}, {"READONLY", {.readOnly = true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = dir() + "/KILLX" + c.name + ".DBF";
    Table::create(p, {{"A", 'C', 20}, {"N", 'N', 8}});
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      Table t;
      t.open(p, {.exclusive = true});
      t.setCommitLevel(CommitLevel::Normal);
      for (int i = 1; i <= 200; ++i) {
        t.appendBlank();
        t.replace("A", "row " + std::to_string(i));
        t.replace("N", i);
        t.commit();
      }
      if (::write(ready[1], "x", 1) != 1) _exit(1);
      t.appendBlank();  // never committed
      t.replace("A", "lost");
      ::pause();
      _exit(0);
    }
    ::close(ready[1]);
    char ch;
    ASSERT_EQ(::read(ready[0], &ch, 1), 1);
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::vector<Repair> reports;
    setRepairHandler([&](const Repair& r) { reports.push_back(r); });
    {
      Table t;
      t.open(p, c.next);
      ASSERT_EQ(t.recCount(), 200u);
      long sum = 0;
      for (t.goTop(); !t.eof(); t.skip()) sum += static_cast<long>(t.number("N"));
      EXPECT_EQ(sum, 200L * 201 / 2);
      if (!c.next.readOnly) {
        t.appendBlank();
        t.replace("A", "after");
        t.commit();
        EXPECT_EQ(t.recNo(), 201u);
      }
    }
    setRepairHandler(nullptr);
    EXPECT_TRUE(reports.empty()) << reports.front().what;
    std::ifstream in(p, std::ios::binary);
    unsigned char head[32] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const uint32_t count = head[4] | head[5] << 8 | head[6] << 16 | static_cast<uint32_t>(head[7]) << 24;
    EXPECT_EQ(count, c.next.readOnly ? 1u : 201u);    // a reader writes nothing
    EXPECT_EQ((head[24] & 2) != 0, c.next.readOnly);  // the lagging mark
    // Nothing but the records and the end mark stays for other readers.
    const uint32_t headerLength = head[8] | head[9] << 8, recordLength = head[10] | head[11] << 8;
    if (!c.next.readOnly) {
      EXPECT_EQ(std::filesystem::file_size(p), headerLength + 201u * recordLength + 1);
    }
    Table t;
    t.open(p);
    EXPECT_EQ(t.recCount(), c.next.readOnly ? 200u : 201u);
  }
}

// An exclusive writer killed during its appends at the normal level leaves
// zeros past its records, behind a header that marks its count lagging.
// The opener counts the records up to the last one whole, sets a record
// cut short aside with a report, and (when it may write) cuts the zeros
// off; a reader writes nothing.
TEST(Table, ZerosPastALaggingCountAreNoRecords) {
  struct Case {
    const char* name;
    size_t fourth;  // bytes of a fourth record before the zeros
    bool mark;      // the end mark after them
    uint32_t records;
    bool cut;
  };
  const Case cases[] = {
      {"zeros after the mark", 0, false, 3, false},
      {"a record cut short", 9, false, 3, true},
      {"a whole record without its mark", 29, false, 4, false},
      {"a whole record with its mark", 29, true, 4, false},
  };
  for (const Case& c : cases) {
    for (bool readOnly : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (readOnly ? ", read-only" : ", exclusive"));
      const std::string p = dir() + "/ZEROS.DBF";
      std::remove(p.c_str());
      Table::create(p, {{"A", 'C', 20}, {"N", 'N', 8}});
      {
        Table t;
        t.open(p, {.exclusive = true});
        for (int i = 1; i <= 3; ++i) {
          t.appendBlank();
          t.replace("A", "row " + std::to_string(i));
          t.replace("N", i);
          t.commit();
        }
      }
      std::string bytes;
      {
        std::ifstream in(p, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
      }
      const size_t headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
      ASSERT_EQ(bytes.size(), headerLength + 3 * 29 + 1);
      bytes[4] = 1;  // the count the header held since the first append
      bytes[24] = static_cast<char>(bytes[24] | 2);
      std::string fourth = " row 4               " + std::string("       4");
      ASSERT_EQ(fourth.size(), 29u);
      bytes.pop_back();  // the end mark goes under the fourth record, if any
      bytes += c.fourth ? fourth.substr(0, c.fourth) : std::string("\x1A");
      if (c.mark) bytes += '\x1A';
      bytes += std::string(100000, '\0');
      {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      }
      std::vector<Repair> reports;
      setRepairHandler([&](const Repair& r) { reports.push_back(r); });
      {
        Table t;
        t.open(p, {.exclusive = !readOnly, .readOnly = readOnly});
        EXPECT_EQ(t.recCount(), c.records);
        long sum = 0;
        for (t.goTop(); !t.eof(); t.skip()) sum += static_cast<long>(t.number("N"));
        EXPECT_EQ(sum, long(c.records) * (c.records + 1) / 2);
      }
      setRepairHandler(nullptr);
      EXPECT_EQ(reports.size(), c.cut && !readOnly ? 1u : 0u);
      if (!reports.empty()) {
        EXPECT_EQ(reports[0].kind, RepairKind::RecordCut) << reports[0].what;
      }
      EXPECT_EQ(std::filesystem::file_size(p), readOnly ? bytes.size() : headerLength + c.records * 29 + 1);
    }
  }
}

// Bulk appends of a table open exclusively at the normal level gather in
// memory and go to the file a batch at a time. What the writer reads back
// (the records gathered too), changes and closes is all there; a writer
// killed while it gathers loses only the batch being gathered.
TEST(Table, BulkAppendsGoInBatchesAndAKillLosesOnlyTheBatchBeingGathered) {
  struct Case {
    const char* name;
    std::string password;
  };
  const Case cases[] = {{"plain", ""}, {"enciphered", "secret"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = dir() + "/BULK" + std::to_string(++n) + ".DBF";
    Table::create(p, {{"A", 'C', 20}, {"N", 'N', 8}}, {.password = c.password});
    const OpenOptions exclusive{.exclusive = true, .password = c.password};
    {
      Table t;
      t.open(p, exclusive);
      t.setCommitLevel(CommitLevel::Normal);
      t.beginAppendBatch(100);
      for (int i = 1; i <= 250; ++i) {
        t.appendBlank();
        t.replace("A", "row " + std::to_string(i));
        t.replace("N", i);
        t.commit();
        if (i == 230) {
          // A record still gathered is read and changed.
          t.goTo(220);
          ASSERT_EQ(t.text("A"), "row 220");
          t.replace("A", "changed");
          t.commit();
          t.goBottom();
          ASSERT_EQ(t.number("N"), 230);
        }
      }
      EXPECT_EQ(t.recCount(), 250u);
    }  // closed with 20 records gathered
    {
      Table t;
      t.open(p, {.password = c.password});
      ASSERT_EQ(t.recCount(), 250u);
      long sum = 0;
      for (t.goTop(); !t.eof(); t.skip()) {
        sum += static_cast<long>(t.number("N"));
        EXPECT_EQ(t.text("A"), t.recNo() == 220 ? "changed" : "row " + std::to_string(t.recNo()));
      }
      EXPECT_EQ(sum, 250L * 251 / 2);
      EXPECT_TRUE(t.repairs().empty());
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      Table t;
      t.open(p, exclusive);
      t.setCommitLevel(CommitLevel::Normal);
      t.beginAppendBatch(100);
      for (int i = 251; i <= 500; ++i) {
        t.appendBlank();
        t.replace("A", "row " + std::to_string(i));
        t.replace("N", i);
        t.commit();
      }
      if (::write(ready[1], "x", 1) != 1) _exit(1);
      ::pause();
      _exit(0);
    }
    ::close(ready[1]);
    char ch;
    ASSERT_EQ(::read(ready[0], &ch, 1), 1);
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Table t;
    t.open(p, exclusive);
    ASSERT_EQ(t.recCount(), 450u) << "two batches of 100 written, 50 records gathered and lost";
    EXPECT_TRUE(t.repairs().empty());
    for (uint32_t r : {1u, 220u, 251u, 450u}) {
      t.goTo(r);
      EXPECT_EQ(t.text("A"), r == 220 ? "changed" : "row " + std::to_string(r));
    }
  }
}

// A writer stopped inside a batch's write (here the disk refuses the
// records past a size, as a full disk would, and the program ends): the
// header already counts the whole batch. The next exclusive open sets the
// count to the whole records the file holds, keeps the cut bytes aside and
// reports it; every record written before stays.
TEST(Table, ABulkBatchCutInItsWriteKeepsItsWholeRecordsAndReportsTheCut) {
  const std::string p = dir() + "/BULKCUT.DBF";
  Table::create(p, {{"A", 'C', 20}, {"N", 'N', 8}});
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Table t;
    t.open(p, {.exclusive = true});
    t.setCommitLevel(CommitLevel::Normal);
    t.beginAppendBatch(100);
    for (int i = 1; i <= 200; ++i) {
      if (i == 101) {
        // Room for one and a half records of the next batch.
        std::signal(SIGXFSZ, SIG_IGN);
        struct stat st;
        if (::stat(p.c_str(), &st) != 0) _exit(2);
        rlimit l{};
        ::getrlimit(RLIMIT_FSIZE, &l);
        l.rlim_cur = static_cast<rlim_t>(st.st_size - 1 + t.recordLength() * 3 / 2);
        if (::setrlimit(RLIMIT_FSIZE, &l) != 0) _exit(2);
      }
      try {
        t.appendBlank();
        t.replace("A", "row " + std::to_string(i));
        t.replace("N", i);
        t.commit();
      } catch (const Error&) {
        _exit(i == 200 ? 0 : 3);  // the second batch's write failed
      }
    }
    _exit(4);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  Table t;
  t.open(p, {.exclusive = true});
  EXPECT_EQ(t.recCount(), 101u);
  ASSERT_FALSE(t.repairs().empty());
  EXPECT_EQ(t.repairs().back().kind, RepairKind::RecordCut);
  long sum = 0;
  for (t.goTop(); !t.eof(); t.skip()) {
    sum += static_cast<long>(t.number("N"));
    EXPECT_EQ(t.text("A"), "row " + std::to_string(t.recNo()));
  }
  EXPECT_EQ(sum, 101L * 102 / 2);
}

TEST(Table, WalkingBackwardsReadsAheadAndSeesEveryRecord) {
  const std::string p = dir() + "/BACK.DBF";
  Table::create(p, {{"A", 'C', 100}, {"N", 'N', 8}});
  const int n = 3000;  // several read-ahead blocks
  {
    Table t;
    t.open(p, {.exclusive = true});
    t.setCommitLevel(CommitLevel::Normal);
    for (int i = 1; i <= n; ++i) {
      t.appendBlank();
      t.replace("N", i);
      if (i % 7 == 0) t.deleteRecord();
      t.commit();
    }
  }
  Table t;
  t.open(p);
  Table other;
  other.open(p);
  std::vector<int> seen;
  for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) {
    seen.push_back(static_cast<int>(t.number("N")));
    if (seen.size() == 10) {
      // Another user's change of a record further back is seen.
      other.goTo(1500);
      other.lockRecord(1500);
      other.replace("A", "changed");
      other.commit();
      other.unlockRecord(1500);
    }
    if (t.recNo() == 1500) {
      EXPECT_EQ(t.text("A"), "changed");
    }
  }
  std::vector<int> want;
  for (int i = n; i >= 1; --i)
    if (i % 7 != 0) want.push_back(i);
  EXPECT_EQ(seen, want);
}

// A shared table reads its header through read calls at first and maps it
// once it has been looked at often: another user's appends and changes are
// seen on both sides of that switch, by a walk and by the lock of a record
// read before the change (the other user at either commit level).
TEST(Table, AnotherUsersChangesAreSeenBeforeAndAfterTheHeaderIsMapped) {
  const std::string p = dir() + "/SEEN.DBF";
  Table::create(p, {{"A", 'C', 10}, {"N", 'N', 8}});
  Table writer;
  writer.open(p);
  writer.setCommitLevel(CommitLevel::Normal);
  writer.appendBlank();
  writer.replace("A", "v0");
  writer.commit();
  Table reader;
  reader.open(p);
  for (int i = 1; i <= static_cast<int>(3 * HeadMap::kMapAfter); ++i) {
    writer.setCommitLevel(i % 2 ? CommitLevel::Full : CommitLevel::Normal);
    writer.appendBlank();
    writer.replace("N", i);
    writer.commit();
    // Read, then locked with nobody writing in between.
    reader.goTo(1);
    reader.lockRecord(1);
    ASSERT_EQ(reader.text("A"), "v" + std::to_string(i - 1)) << "round " << i;
    reader.unlockRecord(1);
    reader.goTo(1);  // read before the change, locked after it
    writer.goTo(1);
    writer.lockRecord(1);
    writer.replace("A", "v" + std::to_string(i));
    writer.commit();
    writer.unlockRecord(1);
    reader.lockRecord(1);
    ASSERT_EQ(reader.text("A"), "v" + std::to_string(i)) << "round " << i;
    reader.unlockRecord(1);
    ASSERT_EQ(reader.recCount(), static_cast<uint32_t>(i + 1)) << "round " << i;
    reader.goTop();
    ASSERT_EQ(reader.text("A"), "v" + std::to_string(i)) << "round " << i;
    reader.goBottom();
    ASSERT_EQ(reader.number("N"), i) << "round " << i;
  }
}

// Another user's change moves the header's change counter before it writes
// the record. A record read between the two writes holds the old bytes
// under the new counter: its lock must read it again, or an increment made
// under that lock is lost. The writer's commit is stopped there by putting
// the record's old bytes back until the reader has read it.
TEST(Table, ARecordReadInTheMiddleOfAnotherUsersCommitIsReadAgainWhenLocked) {
  const std::string p = dir() + "/MIDWAY.DBF";
  Table::create(p, {{"A", 'C', 10}, {"N", 'N', 8}});
  Table writer;
  writer.open(p);
  writer.appendBlank();
  writer.replace("N", 0);
  writer.commit();
  const off_t at = writer.headerLength();
  const size_t len = static_cast<size_t>(writer.recordLength());
  const int fd = ::open(p.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  Table reader;
  reader.open(p);
  // On both sides of the header's mapping, the writer at either level.
  for (int i = 1; i <= static_cast<int>(3 * HeadMap::kMapAfter); ++i) {
    std::string before(len, '\0'), after(len, '\0');
    ASSERT_EQ(::pread(fd, before.data(), len, at), static_cast<ssize_t>(len));
    writer.setCommitLevel(i % 2 ? CommitLevel::Full : CommitLevel::Normal);
    writer.goTo(1);
    writer.lockRecord(1);
    writer.replace("N", i);
    writer.commit();
    ASSERT_EQ(::pread(fd, after.data(), len, at), static_cast<ssize_t>(len));
    ASSERT_EQ(::pwrite(fd, before.data(), len, at), static_cast<ssize_t>(len));  // header written, record not yet
    reader.goTo(1);
    ASSERT_EQ(reader.number("N"), i - 1) << "round " << i;
    ASSERT_EQ(::pwrite(fd, after.data(), len, at), static_cast<ssize_t>(len));  // the commit ends
    writer.unlockRecord(1);
    reader.lockRecord(1);
    EXPECT_EQ(reader.number("N"), i) << "round " << i;
    reader.unlockRecord(1);
  }
  ::close(fd);
}

// Every file that belongs to a table is named by one rule: the table's name
// without its extension (of any length) and the side file's extension in
// the case of the table's; the pack's side files keep the whole name.
TEST(Table, SideFilesAreNamedByOneRule) {
  struct Case {
    std::string table, memo, index, journal, log, pack;
  };
  const Case cases[] = {
      {"/d/DQH.DBF", "/d/DQH.SMT", "/d/DQH.NSX", "/d/DQH.NSJ", "/d/DQH.NSW", "/d/DQH.DBF.pack"},
      {"/d/dqh.dbf", "/d/dqh.smt", "/d/dqh.nsx", "/d/dqh.nsj", "/d/dqh.nsw", "/d/dqh.dbf.pack"},
      {"/d/T.D", "/d/T.SMT", "/d/T.NSX", "/d/T.NSJ", "/d/T.NSW", "/d/T.D.pack"},
      {"/d/T.TABLE", "/d/T.SMT", "/d/T.NSX", "/d/T.NSJ", "/d/T.NSW", "/d/T.TABLE.pack"},
      {"/d.v1/T", "/d.v1/T.SMT", "/d.v1/T.NSX", "/d.v1/T.NSJ", "/d.v1/T.NSW", "/d.v1/T.pack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(sideFilePath(c.table, SideFile::Memo), c.memo);
    EXPECT_EQ(sideFilePath(c.table, SideFile::Index), c.index);
    EXPECT_EQ(sideFilePath(sideFilePath(c.table, SideFile::Index), SideFile::Journal), c.journal);
    EXPECT_EQ(sideFilePath(c.table, SideFile::RedoLog), c.log);
    EXPECT_EQ(sideFilePath(c.table, SideFile::Pack), c.pack);
    EXPECT_EQ(sideFilePath(c.table, SideFile::PackInProgress), c.pack + "-new");
  }
  // A table whose extension is not three letters gets its memo file by the
  // same rule as its index.
  const std::string p = odtest::home() + "/T.D";
  Table::create(p, {{"KEY", 'C', 8}, {"TEXT", 'M', 10}});
  Table t;
  t.open(p);
  EXPECT_EQ(t.memoPath(), odtest::home() + "/T.SMT");
  struct stat st;
  EXPECT_EQ(::stat((odtest::home() + "/T.SMT").c_str(), &st), 0);
}
