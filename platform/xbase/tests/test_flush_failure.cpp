// A flush the disk refuses (a full or failing device): the engine's error
// names the file, a change that failed is never reported as made, what was
// committed before it stays, and the table goes on working once the disk
// does.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "Index.h"
#include "RedoLog.h"
#include "Table.h"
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
