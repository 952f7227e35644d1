// The consistent copy of several tables while another process writes to
// them: a writer appends record n to A and then record n to B, again and
// again, at the full commit level (through the redo log). Every copy must
// hold one moment: B has n or n-1 records when A has n, every memo reads
// back, and the writer never fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "DbfHeader.h"
#include "Table.h"
#include "TableCopy.h"
#include "testsupport/TestHome.h"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

const std::vector<Field> kTableCopyFields = {{"SEQ", 'N', 8}, {"NOTE", 'M', 10}};

volatile sig_atomic_t gTableCopyStop = 0;

[[noreturn]] void writer(const std::string& a, const std::string& b, int readyFd) {
  signal(SIGTERM, [](int) { gTableCopyStop = 1; });
  try {
    Table ta, tb;
    ta.open(a);
    tb.open(b);
    char c = 'r';
    (void)!::write(readyFd, &c, 1);
    for (int n = 1; !gTableCopyStop; ++n) {
      for (Table* t : {&ta, &tb}) {
        t->appendBlank();
        t->replace("SEQ", n);
        t->replace("NOTE", "memo of " + std::to_string(n) + std::string(static_cast<size_t>(n % 70), '*'));
        t->commit();
        t->unlockRecord(t->recNo());
      }
    }
    ta.close();
    tb.close();
  } catch (...) {
    _exit(3);
  }
  _exit(0);
}

uint32_t checkCopy(const std::string& path) {
  Table t;
  t.open(path, {.exclusive = true});
  uint32_t n = 0;
  for (t.goTop(); !t.eof(); t.skip()) {
    ++n;
    EXPECT_EQ(static_cast<uint32_t>(t.number("SEQ")), n) << path;
    EXPECT_EQ(t.memo("NOTE"), "memo of " + std::to_string(n) + std::string(n % 70, '*')) << path;
  }
  t.close();
  return n;
}

}  // namespace

TEST(TableCopy, CopiesTakenWhileAnotherProcessWritesHoldOneMoment) {
  const std::string dir = odtest::home() + "/copy";
  fs::create_directories(dir + "/out");
  const std::string a = dir + "/A.DBF", b = dir + "/B.DBF";
  Table::create(a, kTableCopyFields);
  Table::create(b, kTableCopyFields);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) writer(a, b, ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  uint32_t last = 0;
  for (int round = 0; round < 15; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // B comes first in the list; the locks still go in path order.
    copyTablesConsistently({{b, dir + "/out/B.DBF", ""}, {a, dir + "/out/A.DBF", ""}});
    const uint32_t na = checkCopy(dir + "/out/A.DBF");
    const uint32_t nb = checkCopy(dir + "/out/B.DBF");
    EXPECT_TRUE(nb == na || nb + 1 == na) << "round " << round << ": A " << na << ", B " << nb;
    EXPECT_GE(na, last);
    last = na;
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
  EXPECT_GT(last, 0u);
}

TEST(TableCopy, ATableHeldExclusivelyFailsTheCopyWithTheEnginesText) {
  const std::string dir = odtest::home() + "/copyx";
  fs::create_directories(dir);
  const std::string a = dir + "/A.DBF";
  Table::create(a, kTableCopyFields);
  Table holder;
  holder.open(a, {.exclusive = true});
  try {
    copyTablesConsistently({{a, dir + "/A2.DBF", ""}}, 100);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("A.DBF"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(dir + "/A2.DBF"));
}

// The copy's memo file is named from the copy's own name by the table's one
// rule, whatever case or extension the source's files have: opening the copy
// by that name finds it even where a folder tells letter case apart and the
// name in the other case exists too.
TEST(TableCopy, TheCopysMemoFileIsNamedFromTheCopyByTheTablesRule) {
  struct Case {
    const char* source;
    const char* target;
  } cases[] = {
      {"S1.DBF", "t1.dbf"},
      {"s2.dbf", "T2.DBF"},
      {"S3.DBF", "T3.D"},
      {"S4.DBF", "t4"},
  };
  const std::string dir = odtest::home() + "/copynames";
  fs::create_directories(dir + "/out");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string source = dir + "/" + c.source, target = dir + "/out/" + c.target;
    Table::create(source, kTableCopyFields);
    {
      Table t;
      t.open(source);
      t.appendBlank();
      t.replace("SEQ", 1);
      t.replace("NOTE", "memo of 1*");
      t.commit();
      t.unlockRecord(t.recNo());
      t.close();
    }
    copyTablesConsistently({{source, target, ""}});
    EXPECT_TRUE(fs::exists(sideFilePath(target, SideFile::Memo)));
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir + "/out"))
      files += e.path().filename().string().compare(0, 2, c.target, 2) == 0;
    EXPECT_EQ(files, 2u) << "the copy and its memo file only";
    EXPECT_EQ(checkCopy(target), 1u);
  }
}

namespace {

std::string fileBytes(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 14];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

void putFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

// The table's bytes as a copy holds them: no redo log pending.
std::string withoutLog(std::string dbf) {
  if (dbf.size() > static_cast<size_t>(kDbfLogStateAt))
    dbf[kDbfLogStateAt] = static_cast<char>(dbf[kDbfLogStateAt] & ~kDbfLogLive);
  return dbf;
}

void commitSeq(Table& t, int seq, const std::string& note) {
  t.replace("SEQ", seq);
  t.replace("NOTE", note);
  t.commit();
  t.unlockRecord(t.recNo());
}

}  // namespace

// A copy taken while a writer's commits go through the redo log is brought
// up to the table from the log alone: appends with memos, changes and a
// deletion between the two marks leave the copy with the table's bytes and
// its memo file's. Where the log cannot tell (a write around it emptied it,
// an entry between the marks is damaged) the catch-up says so and writes
// nothing.
TEST(TableCopy, ACopyCaughtUpFromTheRedoLogHoldsTheTableOrSaysItCannot) {
  enum class Between { Commits, ANormalLevelCommit, ADamagedEntry };
  const struct Case {
    const char* what;
    Between between;
    bool caughtUp;
  } cases[] = {
      {"commits through the log", Between::Commits, true},
      {"a commit around the log", Between::ANormalLevelCommit, false},
      {"a damaged entry", Between::ADamagedEntry, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = odtest::home() + "/catchup" + std::to_string(++round);
    fs::create_directories(dir);
    const std::string path = dir + "/A.DBF", memo = sideFilePath(path, SideFile::Memo);
    Table::create(path, kTableCopyFields);
    Table t;
    t.open(path);
    for (int n = 1; n <= 5; ++n) {
      t.appendBlank();
      commitSeq(t, n, "memo of " + std::to_string(n));
    }
    // The copy, and where the log stood when it was taken.
    const LogMark from = logMarkOf(path);
    ASSERT_TRUE(from.live);
    const std::string copy = dir + "/copy.dbf", memoCopy = dir + "/copy.smt";
    putFile(copy, fileBytes(path));
    putFile(memoCopy, fileBytes(memo));
    const std::string copied = fileBytes(copy);

    for (int n = 6; n <= 9; ++n) {
      t.appendBlank();
      commitSeq(t, n, std::string(static_cast<size_t>(40 * n), 'm'));
    }
    t.goTo(2);
    t.lockRecord(2);
    commitSeq(t, 20, "a memo that grew " + std::string(300, '+'));
    t.goTo(3);
    t.lockRecord(3);
    t.deleteRecord();
    t.commit();
    t.unlockRecord(3);
    if (c.between == Between::ANormalLevelCommit) {
      t.setCommitLevel(CommitLevel::Normal);
      t.goTo(4);
      t.lockRecord(4);
      commitSeq(t, 40, "around the log");
    }
    if (c.between == Between::ADamagedEntry) {
      const std::string log = sideFilePath(path, SideFile::RedoLog);
      std::string bytes = fileBytes(log);
      ASSERT_GT(bytes.size(), from.end + 40u);
      bytes[from.end + 40] = static_cast<char>(bytes[from.end + 40] ^ 0x5A);
      putFile(log, bytes);
    }
    const LogMark to = logMarkOf(path);

    const int dbfFd = ::open(copy.c_str(), O_RDWR | O_CLOEXEC);
    const int memoFd = ::open(memoCopy.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(dbfFd, 0);
    ASSERT_GE(memoFd, 0);
    EXPECT_EQ(catchUpCopy(path, from, to, dbfFd, memoFd), c.caughtUp);
    ::close(dbfFd);
    ::close(memoFd);
    if (c.caughtUp) {
      EXPECT_EQ(withoutLog(fileBytes(copy)), withoutLog(fileBytes(path)));
      EXPECT_EQ(fileBytes(memoCopy), fileBytes(memo));
    } else {
      EXPECT_EQ(fileBytes(copy), copied) << "nothing written";
    }
    t.close();
  }
}
