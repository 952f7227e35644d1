// Damaged files give an error naming the file and never crash or read out
// of bounds; a header count ahead of the records is mended on the next
// exclusive open.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Table.h"
#include "TestHome.h"

using namespace xbase;

namespace {

std::string slurp(const std::string& p) {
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
      {"header length past the end", [](std::string& s) { s[8] = '\xFF'; s[9] = '\x7F'; }},
      {"header length too small", [](std::string& s) { s[8] = 40; s[9] = 0; }},
      {"record length too long", [](std::string& s) { s[10] = static_cast<char>(s[10] + 1); }},
      {"record length too short", [](std::string& s) { s[10] = static_cast<char>(s[10] - 3); }},
      {"unknown field type", [](std::string& s) { s[32 + 11] = 'X'; }},
      {"field without a name", [](std::string& s) { s[32] = 0; }},
      {"memo of the wrong width", [](std::string& s) { s[96 + 16] = 4; }},
      {"no end of the field list", [](std::string& s) { s[128] = 'A'; }},
      {"enciphered by an unknown method", [](std::string& s) { s[15] = 1; }},
      {"zero record length", [](std::string& s) { s[10] = 0; s[11] = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string p = goodTable("T");
    std::string bytes = slurp(p);
    c.damage(bytes);
    spit(p, bytes);
    Table t;
    try {
      t.open(p);
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
    }
    EXPECT_FALSE(t.isOpen());
    std::remove(p.c_str());
    std::remove((odtest::home() + "/T.SMT").c_str());
  }
}

TEST(Damaged, CountAheadOfTheRecordsIsBoundedAndMendedWhenExclusive) {
  std::string p = goodTable("CNT");
  std::string bytes = slurp(p);
  bytes[4] = 50;  // header says 50 records, the file holds 3 and a partial one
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
  EXPECT_EQ(slurp(p)[4], 50);  // a shared open does not write
  {
    Table t;
    t.open(p, {.exclusive = true});
    EXPECT_EQ(t.recCount(), 3u);
  }
  EXPECT_EQ(slurp(p)[4], 3);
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
         std::string b = slurp(p);
         b[rec2 + 6] = '\x7F';  // first block far away
         spit(p, b);
       },
       false},
      {"length past the end",
       [&] {
         std::string b = slurp(p);
         b[rec2 + 4] = '\x7F';
         spit(p, b);
       },
       false},
      {"pointer into the header",
       [&] {
         std::string b = slurp(p);
         b[rec2 + 6] = 1;
         b[rec2 + 7] = b[rec2 + 8] = b[rec2 + 9] = 0;
         spit(p, b);
       },
       false},
      {"zero block size in the pointer",
       [&] {
         std::string b = slurp(p);
         b[rec2] = b[rec2 + 1] = 0;
         spit(p, b);
       },
       false},
      {"memo file cut short", [&] { spit(smt, slurp(smt).substr(0, 600)); }, false},
      {"memo file missing", [&] { std::remove(smt.c_str()); }, true},
      {"memo header block size zero",
       [&] {
         std::string b = slurp(smt);
         b[4] = b[5] = b[6] = b[7] = 0;
         spit(smt, b);
       },
       true},
      {"memo file empty", [&] { spit(smt, ""); }, true},
  };
  const std::string goodDbf = slurp(p), goodSmt = slurp(smt);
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
  std::string bytes = slurp(p);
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
