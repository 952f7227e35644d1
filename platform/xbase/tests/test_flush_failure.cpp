// A flush or write the disk refuses (a full or failing device): the
// engine's error names the file, a change that failed is never reported as
// made, what was committed before it stays, and the table goes on working
// once the disk does.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Index.h"
#include "RedoLog.h"
#include "Table.h"
#include "testsupport/FaultyDisk.h"
#include "testsupport/TestHome.h"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

const std::vector<Field> kFields = {{"KEY", 'C', 10}, {"NOTE", 'M'}};
const std::vector<TagDef> kTags = {{"KEY", "KEY"}};

// Every flush of a file or folder whose path contains `part` fails with
// EIO while this lives.
struct FailingFlush {
  explicit FailingFlush(const std::string& part) {
    setFlushFault([part](const std::string& f) { return f.find(part) != std::string::npos ? EIO : 0; });
  }
  ~FailingFlush() { setFlushFault(nullptr); }
  FailingFlush(const FailingFlush&) = delete;
  FailingFlush& operator=(const FailingFlush&) = delete;
};

// The error `work` throws; empty (and a failure) when it throws none.
template <class F>
std::string errorOf(F&& work) {
  try {
    work();
  } catch (const Error& e) {
    return e.what();
  }
  ADD_FAILURE() << "no error";
  return {};
}

// An indexed table with one committed record (KEY "OLD", a memo).
std::string tableWithOneRecord(const std::string& name) {
  const std::string p = odtest::home() + "/" + name + ".DBF";
  Table::create(p, kFields);
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, kTags);
  t.appendBlank();
  t.replace("KEY", "OLD");
  t.replace("NOTE", "the old memo");
  t.commit();
  return p;
}

std::string withExtension(const std::string& dbf, const std::string& ext) {
  return dbf.substr(0, dbf.size() - 4) + ext;
}

// Record 1 as another user reads it, found through the index.
void expectRecord(const std::string& p, const std::string& key, const std::string& memo, const OpenOptions& options) {
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, kTags, options);
  for (const std::string& f : idx.check()) ADD_FAILURE() << f;
  ASSERT_EQ(t.recCount(), 1u);
  ASSERT_TRUE(idx.seek(key, false)) << key;
  EXPECT_EQ(t.recNo(), 1u);
  EXPECT_EQ(t.memo("NOTE"), memo);
}

// Files of this process cannot grow past `bytes` while this lives (the
// kernel refuses the write with EFBIG, as a full disk refuses it).
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before);
    oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit l = before;
    l.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  rlimit before{};
  void (*oldSignal)(int) = SIG_DFL;
};

}  // namespace

// The memo file is flushed before the log entry, and the log entry's flush
// is the commit point: either failing leaves the record as committed before
// for every other user. Around the log (an exclusive table) the flush comes
// after the writes, so only the error is promised. Once the disk works
// again the same commit goes through.
TEST(FlushFailure, ACommitWhoseFlushFailsThrowsNamingTheFile) {
  struct Case {
    const char* name;
    const char* failing;  // extension of the file whose flush fails
    bool exclusive;
    bool beforeCommitPoint;
  };
  const Case cases[] = {
      {"the redo log", ".NSW", false, true},
      {"the memo file, through the log", ".SMT", false, true},
      {"the memo file, around the log", ".SMT", true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = tableWithOneRecord("F" + std::to_string(++n));
    OpenOptions options;
    options.exclusive = c.exclusive;
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kTags, options);
    t.setCommitLevel(CommitLevel::Full);
    t.goTo(1);
    t.lockRecord(1);
    t.replace("KEY", "NEW");
    t.replace("NOTE", "the new memo");
    {
      FailingFlush fault(c.failing);
      const std::string error = errorOf([&] { t.commit(); });
      EXPECT_NE(error.find(withExtension(p, c.failing)), std::string::npos) << error;
    }
    if (c.beforeCommitPoint) expectRecord(p, "OLD", "the old memo", OpenOptions{});
    t.commit();
    t.unlockRecord(1);
    if (!c.exclusive) expectRecord(p, "NEW", "the new memo", OpenOptions{});
    idx.close();
    t.close();
    expectRecord(p, "NEW", "the new memo", options);
  }
}

// A close whose last flush fails reports it, and still lets the table go:
// its locks are released (an exclusive open succeeds) and the records
// committed before are there.
TEST(FlushFailure, ACloseWhoseFlushFailsReportsItAndLetsTheTableGo) {
  const std::string p = tableWithOneRecord("CLOSING");
  Table t;
  t.open(p);
  t.setCommitLevel(CommitLevel::Full);
  t.goTo(1);
  t.lockRecord(1);
  t.replace("NOTE", "written before the close");
  t.commit();
  {
    FailingFlush fault(".DBF");
    const std::string error = errorOf([&] { t.close(); });
    EXPECT_NE(error.find(p), std::string::npos) << error;
  }
  EXPECT_FALSE(t.isOpen());
  OpenOptions exclusive;
  exclusive.exclusive = true;
  expectRecord(p, "OLD", "written before the close", exclusive);
}

// A new table is written under a temporary name and flushed before it gets
// its own: a failed flush names the table and leaves no file behind, and
// the table can be made once the disk works.
TEST(FlushFailure, ACreateWhoseFlushFailsLeavesNoFile) {
  struct Case {
    const char* name;
    std::vector<Field> fields;
    const char* named;  // extension the error names
  };
  const Case cases[] = {
      {"without memos", {{"KEY", 'C', 10}}, ".DBF"},
      {"with memos (the memo file is made first)", kFields, ".SMT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = odtest::home() + "/NEW.DBF";
    {
      FailingFlush fault("/.xbtmp");
      const std::string error = errorOf([&] { Table::create(p, c.fields); });
      EXPECT_NE(error.find(withExtension(p, c.named)), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_empty(odtest::home())) << "a failed create left files";
    Table::create(p, c.fields);
    Table t;
    t.open(p);
    EXPECT_EQ(t.recCount(), 0u);
    t.close();
    for (const auto& e : fs::directory_iterator(odtest::home())) fs::remove(e.path());
  }
}

// A write the kernel refuses part-way. Through the log the entry cannot
// grow the log: the commit fails naming the log, and others see the record
// as before. Around the log (exclusive) an append's record cannot grow the
// table: the commit fails naming it. Either way the same commit goes
// through once files may grow, and nothing committed before is touched.
TEST(FlushFailure, AWriteTheDiskRefusesFailsTheCommitNamingTheFile) {
  struct Case {
    const char* name;
    bool exclusive;
    const char* named;  // extension the error names
  };
  const Case cases[] = {
      {"a key change through the log", false, ".NSW"},
      {"an append around the log", true, ".DBF"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = tableWithOneRecord("W" + std::to_string(++n));
    OpenOptions options;
    options.exclusive = c.exclusive;
    Table t;
    Index idx(t);
    if (c.exclusive) {
      t.open(p, options);  // the index stays closed: its pages lie past any small limit
    } else {
      openIndexed(t, idx, p, kTags, options);
    }
    t.setCommitLevel(CommitLevel::Full);
    if (c.exclusive) {
      t.appendBlank();
      t.replace("KEY", "NEW");
    } else {
      t.goTo(1);
      t.lockRecord(1);
      t.replace("KEY", "NEW");
    }
    {
      FileSizeLimit limit(c.exclusive ? fs::file_size(p) : 32u << 10);
      const std::string error = errorOf([&] { t.commit(); });
      EXPECT_NE(error.find(withExtension(p, c.named)), std::string::npos) << error;
    }
    if (!c.exclusive) expectRecord(p, "OLD", "the old memo", OpenOptions{});
    t.commit();
    if (!c.exclusive) t.unlockRecord(1);
    idx.close();
    t.close();
    Table back;
    back.open(p);
    ASSERT_EQ(back.recCount(), c.exclusive ? 2u : 1u);
    back.goTo(back.recCount());
    EXPECT_EQ(back.text("KEY"), "NEW");
    back.goTo(1);
    EXPECT_EQ(back.memo("NOTE"), "the old memo");
  }
}

// A read the disk fails for a moment (a failing sector, a share whose
// server went away) is no end of the file. A table whose header counts
// fewer records than the file holds (its writer killed between its records
// and its header) is opened to itself, which mends it, while some of its
// reads fail: the open fails naming the file, or goes on where the failed
// read decided nothing, but it never mends the table from what it could
// not read. Once the disk reads again, every record is kept.
TEST(FlushFailure, AReadTheDiskFailsIsNoEndOfTheFile) {
  const std::string p = odtest::home() + "/R1.DBF";
  Table::create(p, {{"KEY", 'C', 10}});
  {
    Table t;
    t.open(p);
    for (const char* key : {"ONE", "TWO", "THREE"}) {
      t.appendBlank();
      t.replace("KEY", key);
      t.commit();
    }
  }
  // The header's count says one record.
  std::string bytes;
  {
    std::ifstream in(p, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bytes[4] = 1;
  bytes[5] = bytes[6] = bytes[7] = 0;
  OpenOptions exclusive;
  exclusive.exclusive = true;
  // One read fails, after `passed` that did not, up to one past every read
  // the open makes.
  for (int passed = 0; passed <= 16; ++passed) {
    SCOPED_TRACE("the read after " + std::to_string(passed) + " failed");
    for (const auto& e : fs::directory_iterator(odtest::home()))
      if (e.path().filename().string().rfind("R1", 0) == 0) fs::remove(e.path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    {
      odtest::ReadErrors errors("/R1.DBF", 1, passed);
      try {
        Table t;
        t.open(p, exclusive);
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
        EXPECT_NE(e.kind(), ErrorKind::TableDamaged) << e.what();
      }
    }
    Table back;
    back.open(p, exclusive);
    ASSERT_EQ(back.recCount(), 3u);
    back.goTo(3);
    EXPECT_EQ(back.text("KEY"), "THREE");
  }
}

// A disk with no room left under a table a report or a label run fills
// alone at the normal level (its appends go through a mapping of the
// file's end): the append that finds no room fails, saying the disk is
// full, and every record before it is there once the disk has room again;
// the program is never killed by the kernel in the middle of a store. A real file system that fills: a
// small tmpfs, mounted in a mount namespace of a child process of its own.
TEST(FlushFailure, AppendsOfATableHeldAloneOnADiskThatFillsUpSayItIsFull) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const std::string where = odtest::home() + "/full";
  fs::create_directories(where);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    auto say = [&](const std::string& text, int code) {
      (void)!::write(out[1], text.data(), text.size());
      ::_exit(code);
    };
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      say(std::string("no mount namespace: ") + std::strerror(errno), 77);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=256k") != 0)
      say(std::string("no tmpfs: ") + std::strerror(errno), 77);
    // Room taken by another file, made again below.
    const std::string ballast = where + "/BALLAST";
    std::ofstream(ballast, std::ios::binary) << std::string(64 << 10, 'b');
    const std::string p = where + "/FULL.DBF";
    uint32_t made = 0;
    std::string error;
    try {
      Table::create(p, {{"KEY", 'C', 100}, {"N", 'N', 10}});
      Table t;
      OpenOptions alone;
      alone.exclusive = true;
      t.open(p, alone);
      t.setCommitLevel(CommitLevel::Normal);
      for (;; ++made) {
        t.appendBlank();
        t.replace("KEY", "ROW" + std::to_string(made));
        t.replace("N", static_cast<double>(made));
        t.commit();
      }
    } catch (const Error& e) {
      if (e.kind() != ErrorKind::DiskFull) say(std::string("not a full disk: ") + e.what(), 1);
      error = e.what();
    }
    // Once there is room again, every record committed before is there.
    fs::remove(ballast);
    try {
      Table back;
      back.open(p);
      if (back.recCount() < made)
        say("records kept: " + std::to_string(back.recCount()) + " of " + std::to_string(made), 1);
      back.goTo(made);
      if (back.text("KEY") != "ROW" + std::to_string(made - 1)) say("the last record: " + back.text("KEY"), 1);
    } catch (const std::exception& e) {
      say(std::string("reopened: ") + e.what(), 1);
    }
    say(std::to_string(made) + " records, then: " + error, 0);
  }
  ::close(out[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << said;
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
  EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
  std::printf("%s\n", said.c_str());
}
