// The consistent copy of several tables while another process writes to
// them: a writer appends record n to A and then record n to B, again and
// again, at the full commit level (through the redo log). Every copy must
// hold one moment: B has n or n-1 records when A has n, every memo reads
// back, and the writer never fails.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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
