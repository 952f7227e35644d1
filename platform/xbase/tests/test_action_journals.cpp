// A dead action journal in a data root's ACTION folder, then every way of
// writing one of its tables (a table of the root, and one of a folder in
// it): the settler is handed the root (and the caller, for a table held
// exclusively) before the write goes on. A journal whose writer lives, a
// read-only open and a table outside any data root settle nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ActionJournals.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

const std::vector<Field> kJournalTableFields = {{"KEY", 'C', 10}, {"AMOUNT", 'N', 10}};

struct Root {
  std::string root;
  std::string rootTable, subTable;
  explicit Root(const std::string& name) {
    root = odtest::home() + "/" + name;
    fs::remove_all(root);
    fs::create_directories(root + "/ACTION");
    fs::create_directories(root + "/DATA");
    rootTable = root + "/DQM.DBF";
    subTable = root + "/DATA/P250308.DBF";
    for (const std::string& p : {rootTable, subTable}) {
      Table::create(p, kJournalTableFields);
      Table t;
      t.open(p);
      for (int i = 0; i < 3; ++i) {
        t.appendBlank();
        t.replace("KEY", "K" + std::to_string(i));
        t.replace("AMOUNT", 1000 * (i + 1));
        t.commit();
      }
      t.goTo(2);
      t.lockRecord(2);
      t.deleteRecord();
      t.commit();
      t.unlockRecord(2);
    }
  }
  std::string journal() const { return root + "/ACTION/123-1.ACT"; }
  void writeJournal() const { std::ofstream(journal()) << "ODACT2 x\n"; }
};

struct SettlerScope {
  explicit SettlerScope(JournalSettler s) { setJournalSettler(std::move(s)); }
  ~SettlerScope() { setJournalSettler({}); }
};

// The ways of writing, each on a table opened as it needs.
struct Way {
  const char* name;
  bool exclusive;
  std::function<void(Table&)> write;  // after the open (nothing: the open itself)
};

const std::vector<Way>& ways() {
  static const std::vector<Way> w = {
      {"shared open", false, nullptr},
      {"exclusive open", true, nullptr},
      {"record lock", false,
       [](Table& t) {
         t.goTo(1);
         t.lockRecord(1);
         t.replace("AMOUNT", 5);
         t.commit();
         t.unlockRecord(1);
       }},
      {"new record", false,
       [](Table& t) {
         t.appendBlank();
         t.replace("KEY", "NEW");
         t.commit();
       }},
      {"pack", true, [](Table& t) { t.pack(); }},
      {"zap", true, [](Table& t) { t.zap(); }},
  };
  return w;
}

// Opens `path` for the way; when the way writes after the open, the open
// itself happens before the journal is there.
void runWay(const Way& way, const std::string& path, const std::function<void()>& journalAppears, Table& t) {
  OpenOptions o;
  o.exclusive = way.exclusive;
  if (way.write) {
    t.open(path, o);
    journalAppears();
    way.write(t);
  } else {
    journalAppears();
    t.open(path, o);
  }
}

}  // namespace

TEST(ActionJournals, TheSettlerComesFirstAndGetsTheCallerOfAnExclusiveTable) {
  for (const Way& way : ways())
    for (bool sub : {false, true}) {
      SCOPED_TRACE(std::string(way.name) + (sub ? " of DATA" : " of the root"));
      Root r("settled");
      const std::string path = sub ? r.subTable : r.rootTable;
      std::vector<std::string> roots;
      std::vector<Table*> callers;
      Table t;
      SettlerScope scope([&](const std::string& root, const SettleCall& call) {
        Table* caller = call.caller;
        roots.push_back(root);
        callers.push_back(caller);
        // The settler writes before the caller does: as a finisher would.
        if (caller) {
          caller->goTo(1);
          caller->replace("KEY", "SETTLED");
          caller->commit();
        } else {
          Table own;
          own.open(path);
          own.goTo(1);
          own.lockRecord(1);
          own.replace("KEY", "SETTLED");
          own.commit();
          own.unlockRecord(1);
        }
        fs::remove(r.journal());
      });
      runWay(
          way, path, [&] { r.writeJournal(); }, t);
      ASSERT_EQ(roots.size(), 1u);
      EXPECT_EQ(roots[0], r.root);
      EXPECT_EQ(callers[0], way.exclusive ? &t : nullptr);
      t.close();
      Table reader;
      reader.open(path, {.readOnly = true});
      if (std::string(way.name) == "zap") {
        EXPECT_EQ(reader.recCount(), 0u);
      } else {
        reader.goTo(1);
        EXPECT_EQ(reader.text("KEY"), "SETTLED");
      }
    }
}

TEST(ActionJournals, ALiveJournalAReadOnlyOpenAndATableOutsideARootSettleNothing) {
  Root r("quiet");
  int settled = 0;
  SettlerScope scope([&](const std::string&, const SettleCall&) { ++settled; });
  // A journal whose writer holds its lock.
  r.writeJournal();
  const int fd = ::open(r.journal().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
  {
    Table t;
    t.open(r.rootTable);
    t.goTo(1);
    t.lockRecord(1);
    t.replace("AMOUNT", 7);
    t.commit();
    t.unlockRecord(1);
  }
  EXPECT_EQ(settled, 0);
  ::close(fd);  // the writer is gone
  {
    Table reader;
    reader.open(r.rootTable, {.readOnly = true});
  }
  EXPECT_EQ(settled, 0);
  // Two folders down is no table of the root.
  fs::create_directories(r.root + "/A/B");
  Table::create(r.root + "/A/B/T.DBF", kJournalTableFields);
  {
    Table t;
    t.open(r.root + "/A/B/T.DBF");
    t.appendBlank();
    t.commit();
  }
  EXPECT_EQ(settled, 0);
  {
    JournalQuiet quiet;
    Table t;
    t.open(r.rootTable);
  }
  EXPECT_EQ(settled, 0);
  Table t;
  t.open(r.rootTable);
  EXPECT_EQ(settled, 1);
}

// A tool that finishes no journals (no settler) may not move the records a
// dead journal names by number: its pack or zap is refused and the table
// stays; once the journal is gone it goes through.
TEST(ActionJournals, WithoutASettlerAPackOrZapUnderADeadJournalIsRefused) {
  Root r("refused");
  r.writeJournal();
  for (const bool zap : {false, true}) {
    SCOPED_TRACE(zap ? "zap" : "pack");
    Table t;
    t.open(r.rootTable, {.exclusive = true});
    EXPECT_THROW(zap ? t.zap() : t.pack(), Error);
    EXPECT_EQ(t.recCount(), 3u);
  }
  fs::remove(r.journal());
  Table t;
  t.open(r.rootTable, {.exclusive = true});
  t.pack();
  EXPECT_EQ(t.recCount(), 2u);
}

// The layout stamp: the same while records keep their numbers (writes,
// appends, a pack that moves nothing), another after a pack that moves
// records and after a zap, and (almost always) another for a table made
// anew under the same name.
TEST(ActionJournals, TheLayoutStampChangesWhenRecordNumbersMayNameOtherRecords) {
  Root r("stamp");
  Table t;
  t.open(r.rootTable, {.exclusive = true});
  const uint8_t first = t.layoutStamp();
  t.appendBlank();
  t.replace("KEY", "MORE");
  t.commit();
  EXPECT_EQ(t.layoutStamp(), first);
  t.pack();  // record 2 was deleted: records 3 and 4 move down
  const uint8_t packed = t.layoutStamp();
  EXPECT_NE(packed, first);
  t.pack();  // nothing to move
  EXPECT_EQ(t.layoutStamp(), packed);
  t.zap();
  EXPECT_NE(t.layoutStamp(), packed);
  t.close();
  // Another process sees the stamp in the header.
  Table reader;
  reader.open(r.rootTable, {.readOnly = true});
  EXPECT_EQ(reader.layoutStamp(), static_cast<uint8_t>(packed + 1));
  int same = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string p = r.root + "/NEW" + std::to_string(i) + ".DBF";
    Table::create(p, kJournalTableFields);
    Table n;
    n.open(p, {.readOnly = true});
    if (n.layoutStamp() == first) ++same;
  }
  EXPECT_LT(same, 3);
}
