// Damaged files give an error naming the file and never crash or read out
// of bounds; a header count ahead of the records is mended on the next
// exclusive open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

std::string tableDamagedSlurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}
void spit(const std::string& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << s;
}

// A table of three records with a memo each; returns the .DBF path.
std::string goodTable(const std::string& name) {
  std::string p = odtest::home() + "/" + name + ".DBF";
  Table::create(p, {{"NAME", 'C', 8}, {"AMT", 'N', 5}, {"NOTE", 'M'}});
  Table t;
  t.open(p);
  for (int i = 1; i <= 3; ++i) {
    t.appendBlank();
    t.replace("NAME", "n" + std::to_string(i));
    t.replace("AMT", i);
    t.replace("NOTE", std::string(40 * i, 'm'));
    t.commit();
  }
  return p;
}

// The error text of opening `p`; empty (and a failure) when it opened.
std::string openError(const std::string& p) {
  Table t;
  try {
    t.open(p);
  } catch (const Error& e) {
    return e.what();
  }
  ADD_FAILURE() << p << " opened";
  return {};
}

void readAll(Table& t) {
  for (t.goTop(); !t.eof(); t.skip()) {
    for (size_t i = 0; i < t.fields().size(); ++i) t.rawField(static_cast<int>(i));
    t.memo("NOTE");
  }
}

}  // namespace

TEST(Damaged, BrokenHeadersAreRefusedNamingTheFile) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"empty file", [](std::string& s) { s.clear(); }},
      {"short header", [](std::string& s) { s.resize(20); }},
      {"header length past the end",
       [](std::string& s) {
         s[8] = '\xFF';
         s[9] = '\x7F';
       }},
      {"header length too small",
       [](std::string& s) {
         s[8] = 40;
         s[9] = 0;
       }},
      {"record length too long", [](std::string& s) { s[10] = static_cast<char>(s[10] + 1); }},
      {"record length too short", [](std::string& s) { s[10] = static_cast<char>(s[10] - 3); }},
      {"unknown field type", [](std::string& s) { s[32 + 11] = 'X'; }},
      {"field without a name", [](std::string& s) { s[32] = 0; }},
      {"memo of the wrong width", [](std::string& s) { s[96 + 16] = 4; }},
      {"no end of the field list", [](std::string& s) { s[128] = 'A'; }},
      {"enciphered by an unknown method", [](std::string& s) { s[15] = 1; }},
      {"zero record length",
       [](std::string& s) {
         s[10] = 0;
         s[11] = 0;
       }},
      {"version byte zeroed", [](std::string& s) { s[0] = 0; }},
      {"version byte 0xFF", [](std::string& s) { s[0] = '\xFF'; }},
      {"version byte of no dBASE-family table", [](std::string& s) { s[0] = 0x42; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string p = goodTable("T");
    std::string bytes = tableDamagedSlurp(p);
    c.damage(bytes);
    spit(p, bytes);
    Table t;
    try {
      t.open(p);
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
      EXPECT_EQ(e.kind(), ErrorKind::TableDamaged) << e.what();
    }
    EXPECT_FALSE(t.isOpen());
    std::remove(p.c_str());
    std::remove((odtest::home() + "/T.SMT").c_str());
  }
}

TEST(Damaged, CountAheadOfTheRecordsIsBoundedAndMendedWhenExclusive) {
  std::string p = goodTable("CNT");
  std::string bytes = tableDamagedSlurp(p);
  bytes[4] = 50;                   // header says 50 records, the file holds 3 and a partial one
  bytes.resize(bytes.size() - 1);  // drop the end mark
  bytes += "garbage";
  spit(p, bytes);
  {
    Table t;
    t.open(p);
    EXPECT_EQ(t.recCount(), 3u);
    readAll(t);
    t.goTo(4);
    EXPECT_TRUE(t.eof());
  }
  EXPECT_EQ(tableDamagedSlurp(p)[4], 50);  // a shared open does not write
  {
    Table t;
    t.open(p, {.exclusive = true});
    EXPECT_EQ(t.recCount(), 3u);
  }
  EXPECT_EQ(tableDamagedSlurp(p)[4], 3);
  Table t;
  t.open(p);
  t.appendBlank();  // the next record goes where the partial one was
  t.replace("NAME", "n4");
  t.commit();
  t.close();
  t.open(p);
  EXPECT_EQ(t.recCount(), 4u);
  t.goBottom();
  EXPECT_EQ(t.text("NAME"), "n4");
}

TEST(Damaged, MemoProblemsNameTheMemoFile) {
  std::string p = goodTable("MEM");
  std::string smt = odtest::home() + "/MEM.SMT";
  Table probe;
  probe.open(p);
  const size_t rec2 = static_cast<size_t>(probe.headerLength() + probe.recordLength() + 1 + 8 + 5);
  probe.close();

  struct Case {
    const char* what;
    std::function<void()> damage;
    bool failsAtOpen;
  };
  const std::vector<Case> cases = {
      {"pointer past the end",
       [&] {
         std::string b = tableDamagedSlurp(p);
         b[rec2 + 6] = '\x7F';  // first block far away
         spit(p, b);
       },
       false},
      {"length past the end",
       [&] {
         std::string b = tableDamagedSlurp(p);
         b[rec2 + 4] = '\x7F';
         spit(p, b);
       },
       false},
      {"pointer into the header",
       [&] {
         std::string b = tableDamagedSlurp(p);
         b[rec2 + 6] = 1;
         b[rec2 + 7] = b[rec2 + 8] = b[rec2 + 9] = 0;
         spit(p, b);
       },
       false},
      {"zero block size in the pointer",
       [&] {
         std::string b = tableDamagedSlurp(p);
         b[rec2] = b[rec2 + 1] = 0;
         spit(p, b);
       },
       false},
      {"memo file cut short", [&] { spit(smt, tableDamagedSlurp(smt).substr(0, 600)); }, false},
      {"memo file missing", [&] { std::remove(smt.c_str()); }, true},
      {"memo header block size zero",
       [&] {
         std::string b = tableDamagedSlurp(smt);
         b[4] = b[5] = b[6] = b[7] = 0;
         spit(smt, b);
       },
       true},
      {"memo file empty", [&] { spit(smt, ""); }, true},
  };
  const std::string goodDbf = tableDamagedSlurp(p), goodSmt = tableDamagedSlurp(smt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spit(p, goodDbf);
    spit(smt, goodSmt);
    c.damage();
    Table t;
    try {
      t.open(p);
      EXPECT_FALSE(c.failsAtOpen);
      t.goTo(2);
      EXPECT_EQ(t.text("NAME"), "n2");  // the record itself still reads
      t.memo("NOTE");
      ADD_FAILURE() << "memo read";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(smt), std::string::npos) << e.what();
    }
  }
}

TEST(Damaged, CipherParametersOfADamagedHeaderAreBounded) {
  std::string p = odtest::home() + "/KVPASS21.DBF";
  Table::create(p, {{"ID", 'C', 12}, {"PASS", 'C', 20}}, {.password = "pw"});
  std::string bytes = tableDamagedSlurp(p);
  const size_t iterations = 32 + 2 * 32 + 1 + 4;  // after the end mark and the magic
  ASSERT_EQ(bytes.substr(iterations - 4, 4), "OXC1");
  for (uint32_t rounds : {0u, 999u, 200001u, 0x80000000u, 0xFFFFFFFFu}) {
    for (int k = 0; k < 4; ++k) bytes[iterations + k] = static_cast<char>((rounds >> (8 * k)) & 0xFF);
    spit(p, bytes);
    Table t;
    auto start = std::chrono::steady_clock::now();
    try {
      t.open(p, {.password = "pw"});
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

namespace {

// Collects the engine's repair reports for one test.
struct Repairs {
  std::vector<Repair> seen;
  Repairs() {
    setRepairHandler([this](const Repair& r) { seen.push_back(r); });
  }
  ~Repairs() { setRepairHandler(nullptr); }
};

// A writer's next append of a record named "new" to the table at `p`: its
// number.
uint32_t appendNew(const std::string& p) {
  Table t;
  t.open(p);
  t.appendBlank();
  t.replace("NAME", "new");
  t.commit();
  return t.recNo();
}

std::vector<std::string> names(Table& t) {
  std::vector<std::string> out;
  for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.text("NAME"));
  return out;
}

}  // namespace

TEST(Damaged, RecordsPastAWrongHeaderCountAreKeptByTheNextAppend) {
  // The header says 2, the file holds 5: an append, by a shared or an
  // exclusive writer, keeps all five and becomes the sixth.
  for (bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    const std::string p = odtest::home() + (exclusive ? "/CNTX.DBF" : "/CNTS.DBF");
    Table::create(p, {{"NAME", 'C', 8}});
    {
      Table t;
      t.open(p);
      for (int i = 1; i <= 5; ++i) {
        t.appendBlank();
        t.replace("NAME", "n" + std::to_string(i));
        t.commit();
      }
    }
    std::string bytes = tableDamagedSlurp(p);
    bytes[4] = 2;
    spit(p, bytes);
    Repairs repairs;
    {
      Table t;
      t.open(p, {.exclusive = exclusive});
      t.appendBlank();
      t.replace("NAME", "new");
      t.commit();
      EXPECT_EQ(t.recNo(), 6u);
    }
    Table t;
    t.open(p);
    EXPECT_EQ(names(t), (std::vector<std::string>{"n1", "n2", "n3", "n4", "n5", "new"}));
    ASSERT_EQ(repairs.seen.size(), 1u);
    EXPECT_EQ(repairs.seen[0].table, t.path());
    EXPECT_NE(repairs.seen[0].what.find(t.path()), std::string::npos) << repairs.seen[0].what;
    EXPECT_NE(repairs.seen[0].what.find("5 complete records"), std::string::npos) << repairs.seen[0].what;
  }
}

// A writer that appended last knows where the file ended; whatever another
// writer left there since (a whole append, or a header written ahead of a
// record it was killed before writing, whole or cut short) is found again
// by its next append: every record stays, the cut bytes go aside with a
// report, and the new record comes after them.
TEST(Damaged, AnAppendAfterAnotherWritersTraceKeepsEveryRecord) {
  struct Case {
    const char* name;
    const char* left;  // the other writer's record as far as it got ("": none)
    bool whole;        // its append went through
    std::vector<std::string> names;
    size_t reports;
  };
  const Case cases[] = {
      {"WHOLE", "b1", true, {"a1", "a2", "b1", "a3"}, 0},
      {"AHEAD", "", false, {"a1", "a2", "a3"}, 1},
      {"CUT", " b1 ", false, {"a1", "a2", "a3"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = odtest::home() + "/OWN" + c.name + ".DBF";
    Table::create(p, {{"NAME", 'C', 8}});
    Repairs repairs;
    Table a;
    a.open(p);
    auto append = [](Table& t, const std::string& name) {
      t.appendBlank();
      t.replace("NAME", name);
      t.commit();
    };
    append(a, "a1");
    append(a, "a2");
    if (c.whole) {
      Table b;
      b.open(p);
      append(b, c.left);
    } else {
      // What a writer killed after its header leaves: the count and the
      // change counter moved, the record missing or cut short.
      std::string bytes = tableDamagedSlurp(p);
      bytes[4] = static_cast<char>(bytes[4] + 1);
      bytes[16] = static_cast<char>(bytes[16] + 2);
      bytes.pop_back();  // the end mark
      bytes += c.left;
      std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
      f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    append(a, "a3");
    EXPECT_EQ(a.recNo(), c.names.size());
    a.close();
    Table t;
    t.open(p);
    EXPECT_EQ(names(t), c.names);
    EXPECT_EQ(repairs.seen.size(), c.reports);
    EXPECT_EQ(tableDamagedSlurp(p).back(), '\x1A');
  }
}

// After a power cut the disk may hold a sector of records appended past
// the count without the sectors before it (the kernel writes pages back
// in any order): the file reaches past those records, with zeros where
// the disk never got their bytes. A record past the count is kept only
// where every sector of it was written (its mark byte a mark, no sector
// of it zeros); from the first that is not, the rest goes aside with a
// report, and the next append comes after the records kept.
TEST(Damaged, RecordsPastTheCountThatTheDiskGotOnlyInPartGoAside) {
  struct Case {
    const char* name;
    uint64_t from, to;              // the bytes of the appends that reached the disk
    std::vector<std::string> kept;  // past a1..a3
    bool aside;
  };
  // Records of 200 bytes from byte 65: a4 at 665, a5 at 865, a6 at 1065,
  // a7 at 1265, the end mark at 1465.
  const Case cases[] = {
      {"a4 whole, a5 begun", 512, 1024, {"a4"}, true},
      {"a5 ended, a6 and a7 whole", 1024, 1536, {}, true},
      {"every sector", 512, 1536, {"a4", "a5", "a6", "a7"}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = odtest::home() + "/PART" + std::to_string(++n) + ".DBF";
    Table::create(p, {{"NAME", 'C', 199}});
    std::string before, after;
    {
      Table t;
      t.open(p);
      auto append = [&](const std::string& name) {
        t.appendBlank();
        t.replace("NAME", name);
        t.commit();
      };
      for (const char* name : {"a1", "a2", "a3"}) append(name);
      ASSERT_EQ(t.recordLength(), 200);
      ASSERT_EQ(t.headerLength(), 65);
      before = tableDamagedSlurp(p);
      for (const char* name : {"a4", "a5", "a6", "a7"}) append(name);
      after = tableDamagedSlurp(p);
    }
    std::string disk = before;
    disk.resize(std::max<size_t>(disk.size(), std::min<size_t>(c.to, after.size())), '\0');
    for (uint64_t i = c.from; i < std::min<uint64_t>(c.to, after.size()); ++i) disk[i] = after[i];
    spit(p, disk);
    Repairs repairs;
    appendNew(p);
    Table t;
    t.open(p);
    std::vector<std::string> want{"a1", "a2", "a3"};
    want.insert(want.end(), c.kept.begin(), c.kept.end());
    want.push_back("new");
    EXPECT_EQ(names(t), want);
    EXPECT_FALSE(repairs.seen.empty());
    bool wentAside = false;
    for (const Repair& r : repairs.seen) wentAside = wentAside || !r.keptIn.empty();
    EXPECT_EQ(wentAside, c.aside);
  }
}

// Records past the count that the disk got whole are all kept, also where
// a sector of the file begins with the last byte of a record, the high
// byte of a memo pointer's first block: a zero that a written record holds.
TEST(Damaged, RecordsPastTheCountWithZerosOfTheirOwnAtASectorsStartAreKept) {
  const std::string p = odtest::home() + "/OWNZERO.DBF";
  Table::create(p, {{"NAME", 'C', 189}, {"NOTE", 'M', 10}});
  uint64_t header = 0;
  {
    Table t;
    t.open(p);
    ASSERT_EQ(t.recordLength(), 200);
    header = static_cast<uint64_t>(t.headerLength());
    for (int i = 1; i <= 120; ++i) {
      t.appendBlank();
      t.replace("NAME", "n" + std::to_string(i));
      t.replace("NOTE", "memo " + std::to_string(i));
      t.commit();
    }
  }
  std::string bytes = tableDamagedSlurp(p);
  // A record past the lagging count that ends with the first byte of a
  // sector (a zero).
  uint32_t r = 41;
  while (r <= 120 && (header + r * 200 - 1) % 512 != 0) ++r;
  ASSERT_LE(r, 120u);
  ASSERT_EQ(bytes[header + r * 200 - 1], '\0');
  bytes[4] = 40;  // the count on the disk lags
  bytes[5] = 0;
  spit(p, bytes);
  Repairs repairs;
  EXPECT_EQ(appendNew(p), 121u);
  Table t;
  t.open(p);
  t.goTo(r);
  EXPECT_EQ(t.text("NAME"), "n" + std::to_string(r));
  EXPECT_EQ(t.memo("NOTE"), "memo " + std::to_string(r));
  for (const Repair& rep : repairs.seen) EXPECT_TRUE(rep.keptIn.empty()) << rep.what;
}

// A count that reached the disk with a later record's page but not an
// earlier one's: the record in between holds zeros. It reads as unwritten
// (so does one whose mark byte never arrived), the others do not; made
// blank and written under its lock, it is a record like any other.
TEST(Damaged, ARecordTheCountTakesInWhosePageNeverArrivedReadsAsUnwritten) {
  const std::string p = odtest::home() + "/HOLE.DBF";
  Table::create(p, {{"NAME", 'C', 199}});
  std::string after;
  {
    Table t;
    t.open(p);
    for (const char* name : {"a1", "a2", "a3", "a4", "a5", "a6"}) {
      t.appendBlank();
      t.replace("NAME", name);
      t.commit();
    }
    after = tableDamagedSlurp(p);
  }
  // a4 at 665..865 and a5 at 865..1065: the sector 512..1024 never arrived.
  for (size_t i = 512; i < 1024; ++i) after[i] = '\0';
  spit(p, after);
  Table t;
  t.open(p);
  ASSERT_EQ(t.recCount(), 6u);
  std::vector<bool> unwritten;
  for (uint32_t r = 1; r <= 6; ++r) {
    t.goTo(r);
    unwritten.push_back(t.unwritten());
  }
  EXPECT_EQ(unwritten, (std::vector<bool>{false, false, true, true, true, false}));
  t.goTo(4);
  t.lockRecord(4);
  t.blankRecord();
  t.replace("NAME", "again");
  t.commit();
  t.unlockRecord(4);
  t.goTo(4);
  EXPECT_FALSE(t.unwritten());
  EXPECT_FALSE(t.deleted());
  EXPECT_EQ(t.text("NAME"), "again");
}

TEST(Damaged, ARecordCutShortIsKeptInASideFileAndReported) {
  std::string p = goodTable("CUT");
  std::string bytes = tableDamagedSlurp(p);
  bytes.resize(bytes.size() - 1);    // drop the end mark
  const std::string cut = " n4   ";  // the start of a fourth record
  bytes += cut;
  spit(p, bytes);
  Repairs repairs;
  {
    Table t;
    t.open(p, {.exclusive = true});
    EXPECT_EQ(t.recCount(), 3u);
    EXPECT_EQ(t.repairs().size(), 1u);
  }
  ASSERT_EQ(repairs.seen.size(), 1u);
  const Repair& r = repairs.seen[0];
  EXPECT_NE(r.what.find(p), std::string::npos) << r.what;
  ASSERT_FALSE(r.keptIn.empty());
  EXPECT_EQ(r.keptIn.rfind(p + ".cut-", 0), 0u) << r.keptIn;
  EXPECT_EQ(tableDamagedSlurp(r.keptIn), cut);
  std::string now = tableDamagedSlurp(p);
  EXPECT_EQ(now.size(), bytes.size() - cut.size() + 1);
  EXPECT_EQ(now.back(), '\x1A');
  Table t;
  t.open(p, {.exclusive = true});  // nothing left to mend
  EXPECT_TRUE(t.repairs().empty());
  EXPECT_EQ(names(t), (std::vector<std::string>{"n1", "n2", "n3"}));
}

TEST(Damaged, MemoTablesOfOtherDbaseFamiliesAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    char version;         // 0: keep ours
    const char* memoExt;  // what the .SMT is renamed to
    const char* want;
  };
  const Case cases[] = {
      {"D3", 0, ".DBT", "memo format dBASE III (.DBT) not supported"},
      {"D3L", 0, ".dbt", "memo format dBASE III (.DBT) not supported"},
      {"FOX", static_cast<char>(0xF5), ".FPT", "memo format FoxPro (.FPT) not supported"},
      {"D4", static_cast<char>(0x8B), ".DBT", "memo format dBASE IV (.DBT) not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string p = goodTable(c.name);
    std::string smt = p.substr(0, p.size() - 4) + ".SMT";
    ASSERT_EQ(std::rename(smt.c_str(), (p.substr(0, p.size() - 4) + c.memoExt).c_str()), 0);
    if (c.version) {
      std::string bytes = tableDamagedSlurp(p);
      bytes[0] = c.version;
      spit(p, bytes);
    }
    std::string what = openError(p);
    EXPECT_NE(what.find(c.want), std::string::npos) << what;
    EXPECT_NE(what.find(p), std::string::npos) << what;
  }
}

// A table whose header is damaged is only read: opening it (shared,
// exclusive, read-only) fails naming the file and changes nothing of it,
// even where the damage says that a redo log may hold entries.
TEST(Damaged, ADamagedHeaderIsNeverWritten) {
  std::mt19937 rng(80);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string p = goodTable("DQM");
    std::string bytes = tableDamagedSlurp(p);
    for (int i = 0; i < 32; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(rng());
    bytes[24] = static_cast<char>(bytes[24] | 1);  // "the log may hold entries"
    bytes[8] = static_cast<char>(0xF0);            // a header longer than the file
    bytes[9] = static_cast<char>(0x7F);
    spit(p, bytes);
    const std::string memo = tableDamagedSlurp(odtest::home() + "/DQM.SMT");
    const std::string log = odtest::home() + "/DQM.NSW";
    const bool hadLog = std::filesystem::exists(log);
    const std::string logBytes = tableDamagedSlurp(log);
    for (OpenOptions o : {OpenOptions{}, OpenOptions{.exclusive = true}, OpenOptions{.readOnly = true}}) {
      Table t;
      try {
        t.open(p, o);
        ADD_FAILURE() << "opened";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
        EXPECT_EQ(e.kind(), ErrorKind::TableDamaged) << e.what();
        EXPECT_EQ(e.file(), p);
      }
    }
    EXPECT_EQ(tableDamagedSlurp(p), bytes) << "the damaged table was written";
    EXPECT_EQ(tableDamagedSlurp(odtest::home() + "/DQM.SMT"), memo);
    EXPECT_EQ(std::filesystem::exists(log), hadLog);
    EXPECT_EQ(tableDamagedSlurp(log), logBytes);
    std::remove(p.c_str());
    std::remove((odtest::home() + "/DQM.SMT").c_str());
    std::remove(log.c_str());
  }
}
