// Our files in other dBASE readers (python3-dbf, python3-dbfread, the Perl
// XBase module for .SMT memos) and a python3-dbf table in ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Table.h"
#include "testsupport/TestHome.h"
#include "testsupport/TestPaths.h"

using namespace xbase;

namespace {

// Round-trips DBF files between Table and outside scripts to check that both sides agree on names,
// numbers, memos and deletion marks. The first two tests write a file through Table and compare a
// script's printed rows with literal or computed text. The third starts from a script-written
// file, reads it through Table, changes one row and has a script read it back. A Table is closed
// or out of scope before a script opens its file.
const std::string kScripts = XBASE_TEST_SCRIPTS;

// Runs a command; returns its standard output, fails the test on a non-zero exit.
std::string tableReadersRun(const std::string& cmd) {
  // Standard error is folded into the result, so a script's warning also breaks an exact
  // comparison.
  std::string out;
  FILE* f = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!f) {
    ADD_FAILURE() << "cannot run " << cmd;
    return out;
  }
  char buf[65536];
  // The pipe is drained to end of file before pclose, or a child with much output could block on a
  // full pipe.
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  int rc = ::pclose(f);
  EXPECT_EQ(rc, 0) << cmd << "\n" << out.substr(0, 2000);
  return out;
}

std::string hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string h;
  // The unsigned type keeps bytes above 0x7F from giving a negative index: 0xC8 becomes "c8".
  for (unsigned char c : s) {
    h.push_back(digits[c >> 4]);
    h.push_back(digits[c & 15]);
  }
  return h;
}

// "홍길동", "똠햏" in CP949 and in UTF-8.
const std::string kHong949 = "\xC8\xAB\xB1\xE6\xB5\xBF";
// Both trail bytes, 0x63 and 0x64, are also ASCII letters, so a reader working byte by byte would
// split these characters.
const std::string kDdom949 = "\x8C\x63\xC1\x64";

void addRow(Table& t, const std::string& name, long amt, double price, bool del = false) {
  t.appendBlank();
  t.replace("NAME", name);
  t.replace("AMT", amt);
  t.replace("PRICE", price);
  // The mark is set before the commit, so one commit covers both values and deletion.
  if (del) t.deleteRecord();
  t.commit();
}

}  // namespace

TEST(Readers, PlainTableReadsTheSameInPythonDbfAndDbfread) {
  const std::string p = odtest::home() + "/KVG.DBF";
  Table::create(p, {{"NAME", 'C', 20}, {"AMT", 'N', 10}, {"PRICE", 'N', 9, 2}});
  {
    Table t;
    t.open(p, {.exclusive = true});
    addRow(t, kHong949, 1200, 3.5);
    addRow(t, kDdom949 + " kim", -7, 0.25, true);
    addRow(t, "plain", 0, 12345.67);
  }
  EXPECT_EQ(tableReadersRun("/usr/bin/python3 " + kScripts + "/read_dbf.py " + p),
            " 홍길동|1200|3.50\n*똠햏 kim|-7|0.25\n plain|0|12345.67\n");
  EXPECT_EQ(tableReadersRun("/usr/bin/python3 " + kScripts + "/read_dbfread.py " + p),
            " 홍길동|1200|3.50\n plain|0|12345.67\n");
}

TEST(Readers, MemoTableReadsTheSameInPerlXBase) {
  const std::string p = odtest::home() + "/DQM.DBF";
  Table::create(p, {{"NAME", 'C', 10}, {"NOTE", 'M'}});
  std::vector<std::string> memos;
  // Covers an empty memo, a single byte, both sides of a 512-byte boundary and a large memo.
  for (size_t n : {0, 1, 511, 512, 100000}) {
    std::string m;
    for (size_t i = 0; i < n; ++i) m.push_back(static_cast<char>('a' + i % 26));
    memos.push_back(m);
  }
  memos.push_back(kHong949 + "\r\n" + kDdom949);
  std::string expect;
  {
    Table t;
    t.open(p);
    for (size_t i = 0; i < memos.size(); ++i) {
      t.appendBlank();
      t.replace("NAME", "r" + std::to_string(i));
      t.replace("NOTE", memos[i]);
      t.commit();
      expect += " r" + std::to_string(i) + "|" + std::to_string(memos[i].size()) + ":" + hex(memos[i]) + "\n";
    }
    // A memo replaced by a longer one moves; Perl follows the new pointer.
    t.goTo(2);
    t.lockRecord(2);
    t.replace("NOTE", memos[4]);
    t.commit();
    t.unlockRecord(2);
  }
  size_t at = expect.find(" r1|");
  size_t end = expect.find('\n', at);
  expect.replace(at, end - at, " r1|" + std::to_string(memos[4].size()) + ":" + hex(memos[4]));
  // EXPECT_EQ would print both strings on failure, each over 400,000 characters long.
  EXPECT_TRUE(tableReadersRun("/usr/bin/perl " + kScripts + "/read_xbase.pl " + p) == expect);
}

TEST(Readers, DbaseThreeTableWrittenByPythonDbfReadsInOurs) {
  const std::string p = odtest::home() + "/w3.dbf";
  tableReadersRun("/usr/bin/python3 " + kScripts + "/write_dbf3.py " + p);
  Table t;
  t.open(p);
  EXPECT_EQ(t.recCount(), 3u);
  ASSERT_EQ(t.fields().size(), 3u);
  EXPECT_EQ(t.fields()[2].decimals, 2);
  std::vector<std::string> rows;
  // The expected rows include the deleted one, so this must precede the walk.
  t.setShowDeleted(true);
  for (t.goTop(); !t.eof(); t.skip()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "|%.0f|%.2f", t.number("AMT"), t.number("PRICE"));
    rows.push_back((t.deleted() ? "*" : " ") + t.text("NAME") + buf);
  }
  EXPECT_EQ(rows,
            (std::vector<std::string>{" " + kHong949 + "|1200|3.50", "*" + kDdom949 + " kim|-7|0.25", " |0|12345.67"}));
  // And we can write to it.
  t.goTo(3);
  t.lockRecord(3);
  t.replace("NAME", "ours");
  t.commit();
  t.unlockRecord(3);
  t.close();
  EXPECT_EQ(tableReadersRun("/usr/bin/python3 " + kScripts + "/read_dbf.py " + p),
            " 홍길동|1200|3.50\n*똠햏 kim|-7|0.25\n ours|0|12345.67\n");
}
