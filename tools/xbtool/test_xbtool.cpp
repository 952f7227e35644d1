// xbtool info and dump on a small table with Korean text, a memo and a
// deleted record, and its error on a damaged file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/xbase/Table.h"
#include "testsupport/TestHome.h"
#include "XbTool.h"

namespace {
// Runs the tool in this process and returns what it wrote to out. Both streams are new on each
// call, so err is overwritten, not added to; a later err.empty() is therefore a real test even
// after a failing call.
std::string runTool(std::vector<std::string> args, int* rc = nullptr, std::string* err = nullptr) {
  std::ostringstream out, e;
  int r = xbtool::run(args, out, e);
  if (rc) *rc = r;
  if (err) *err = e.str();
  return out.str();
}

// Record 1 has every field filled; record 2 keeps KVM02 and KVM03 blank and is marked deleted, so
// a dump must print empty values and the mark. The table is open exclusively only until the
// return, which lets the tool open it next.
std::string makeTable() {
  std::string p = odtest::home() + "/KVM.DBF";
  xbase::Table::create(p, {{"KVM01", 'C', 10}, {"KVM02", 'N', 6}, {"KVM03", 'M'}});
  xbase::Table t;
  t.open(p, {.exclusive = true});
  t.appendBlank();
  t.replace("KVM01", "\xC8\xAB\xB1\xE6\xB5\xBF");  // 홍길동
  t.replace("KVM02", 42);
  // The second byte of each pair, 0x63 and 0x64, is also an ASCII letter, so a decoder that goes
  // byte by byte would print stray letters here.
  t.replace("KVM03", "\x8C\x63\xC1\x64\r\nline 2");  // 똠햏
  t.commit();
  t.appendBlank();
  t.replace("KVM01", "gone");
  t.deleteRecord();
  t.commit();
  return p;
}
}  // namespace

TEST(XbTool, DumpPrintsUtf8RecordsWithMemosAndDeletionMarks) {
  std::string p = makeTable();
  int rc = -1;
  // The lower-case name must find KVM.DBF. The memo's own CR LF comes out unchanged, while the
  // dump ends its lines with a bare LF.
  EXPECT_EQ(runTool({"dump", odtest::home() + "/kvm.dbf"}, &rc),
            "Record 1\n  KVM01 : 홍길동\n  KVM02 : 42\n  KVM03 : 똠햏\r\nline 2\n"
            "Record 2 (deleted)\n  KVM01 : gone\n  KVM02 : \n  KVM03 : \n");
  EXPECT_EQ(rc, 0);
}

TEST(XbTool, InfoPrintsHeaderAndFields) {
  std::string p = makeTable();
  std::string out = runTool({"info", p});
  EXPECT_NE(out.find("Version:       0x83"), std::string::npos) << out;
  EXPECT_NE(out.find("Language:      0x79 (Korean, code page 949)"), std::string::npos);
  EXPECT_NE(out.find("Records:       2"), std::string::npos);
  // 1 byte for the deletion mark + 10 + 6 + 10 for the memo pointer = 27; KVM02 below starts at 1
  // + 10 = 11.
  EXPECT_NE(out.find("Record length: 27"), std::string::npos);
  EXPECT_NE(out.find("  2  KVM02       N        6   0     11"), std::string::npos) << out;
  EXPECT_NE(out.find("Memo file:     " + odtest::home() + "/KVM.SMT"), std::string::npos);
}

TEST(XbTool, ErrorsAndUndecodableBytes) {
  std::string p = odtest::home() + "/BAD.DBF";
  // The temporary stream is destroyed at the end of the statement, so the bytes are on file before
  // the tool reads them.
  std::ofstream(p) << "short";
  int rc = 0;
  std::string err;
  runTool({"dump", p}, &rc, &err);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find(p), std::string::npos) << err;
  const std::string out = runTool({"frobnicate"}, &rc, &err);
  EXPECT_EQ(rc, 2);
  EXPECT_TRUE(out.empty());
  EXPECT_NE(err.find("usage: xbtool"), std::string::npos) << err;
  // Help that was asked for goes to out with 0; the same usage after an unknown command goes to
  // err with 2.
  for (const char* help : {"--help", "-h"}) {
    EXPECT_NE(runTool({help}, &rc, &err).find("usage: xbtool info TABLE"), std::string::npos) << help;
    EXPECT_EQ(rc, 0) << help;
    EXPECT_TRUE(err.empty()) << err;
  }
  // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
  // one.
  EXPECT_EQ(xbtool::toUtf8("a\xFF"
                           "b\xC8\xAB"),
            "a\\xFFb홍");
}

TEST(XbTool, DumpPrintsEveryRecordPastABadMemoAndFails) {
  std::string p = odtest::home() + "/BADMEMO.DBF";
  xbase::Table::create(p, {{"NAME", 'C', 6}, {"NOTE", 'M'}});
  {
    xbase::Table t;
    t.open(p, {.exclusive = true});
    for (int i = 1; i <= 3; ++i) {
      t.appendBlank();
      t.replace("NAME", "r" + std::to_string(i));
      t.replace("NOTE", "memo " + std::to_string(i));
      t.commit();
    }
    // Record 2's memo pointer leads far past the end of the memo file.
    t.goTo(2);
    // The length 10 is given because the bytes contain zeros; without it the string would end
    // after the first byte.
    t.replaceRaw(t.fieldIndex("NOTE"), std::string("\x04\x00\x05\x00\x00\x00\xFF\xFF\x00\x00", 10));
    t.commit();
  }
  int rc = 0;
  std::string err;
  std::string out = runTool({"dump", p}, &rc, &err);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(out.find("Record 1\n  NAME : r1\n  NOTE : memo 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Record 2\n  NAME : r2\n  NOTE : <bad memo: Damaged memo file"), std::string::npos) << out;
  EXPECT_NE(out.find("Record 3\n  NAME : r3\n  NOTE : memo 3\n"), std::string::npos) << out;
  // The bad memo is counted and reported on err with exit code 1, though the dump itself ran to
  // the last record.
  EXPECT_NE(err.find("1 memo of " + p), std::string::npos) << err;
}
