// xbtool check and reindex: a good index, a stale one, one whose entries
// disagree with the records, and a rebuild refused while the table is in use.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "platform/xbase/Index.h"
#include "platform/xbase/Nsx.h"
#include "platform/xbase/Table.h"
#include "testsupport/TestHome.h"
#include "XbTool.h"

namespace {

// Unlike err, rc must not be null: it is written without a test.
std::string tool(std::vector<std::string> args, int* rc, std::string* err = nullptr) {
  std::ostringstream out, e;
  *rc = xbtool::run(args, out, e);
  if (err) *err = e.str();
  return out.str();
}

// Record n holds n - 1 in DQH02, so record 42 holds "41" and no two records share a key in either
// tag. DQH01 repeats twenty dates, "2024.01.10" to "2024.01.29", each filling the ten characters
// of the field.
std::string makeIndexedTable() {
  std::string p = odtest::home() + "/DQH.DBF";
  xbase::Table::create(p, {{"DQH01", 'C', 10}, {"DQH02", 'C', 10}});
  xbase::Table t;
  // Declared after t and so destroyed before it, while the table it refers to still exists.
  xbase::Index idx(t);
  xbase::openIndexed(t, idx, p, {{"DQH01", "DQH01+DQH02"}, {"DQH02", "DQH02", true}});
  t.setCommitLevel(xbase::CommitLevel::Normal);
  for (int i = 0; i < 300; ++i) {
    t.appendBlank();
    t.replace("DQH01", "2024.01." + std::to_string(10 + i % 20));
    t.replace("DQH02", std::to_string(i));
    t.commit();
    t.unlockRecord(t.recNo());
  }
  return p;
}

// Opens the table with no Index attached, so the record changes while the index file keeps the old
// key. Both tags use DQH02, so both are out of date afterwards. The lock is held until the commit
// is done, and goTo comes first because replace works on the current record.
void changeWithoutIndex(const std::string& p, uint32_t recno, const std::string& value) {
  xbase::Table t;
  t.open(p);
  t.goTo(recno);
  t.lockRecord(recno);
  t.replace("DQH02", value);
  t.commit();
  t.unlockRecord(recno);
}

}  // namespace

TEST(XbToolIndex, CheckPassesAGoodIndexAndReindexMendsAStaleOne) {
  std::string p = makeIndexedTable();
  int rc = -1;
  std::string out = tool({"check", p}, &rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("DQH01+DQH02"), std::string::npos);
  EXPECT_NE(out.find("one entry per record (300)"), std::string::npos) << out;

  // Record 7 goes from "6" to "changed"; check must refuse the index as a whole, and reindex must
  // make it usable again.
  changeWithoutIndex(p, 7, "changed");
  out = tool({"check", p}, &rc);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(out.find("cannot be used (stale)"), std::string::npos) << out;

  out = tool({"reindex", p}, &rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("2 tag(s) over 300 record(s)"), std::string::npos) << out;
  out = tool({"check", p}, &rc);
  EXPECT_EQ(rc, 0) << out;
}

TEST(XbToolIndex, CheckNamesEntriesThatDisagreeWithTheRecords) {
  std::string p = makeIndexedTable();
  changeWithoutIndex(p, 42, "moved");
  // Make the header claim the index is current, as a lying file would.
  std::string nsxPath = xbase::indexPathFor(p);
  int fd = ::open(nsxPath.c_str(), O_RDWR);
  std::string bytes(xbase::nsx::kHeaderSize, '\0');
  ASSERT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  xbase::nsx::Header h;
  std::string why;
  ASSERT_TRUE(xbase::nsx::parseHeader(bytes, 1u << 30, h, why)) << why;
  xbase::Table t;
  t.open(p);
  // With the counter equal to the table's own, check no longer stops at "stale" and has to compare
  // the entries with the records, which is what this test is after.
  h.dbfCounter = t.changeCounter();
  t.close();
  bytes = xbase::nsx::buildHeader(h);
  // Only the header at offset 0 is replaced; the entries behind it still hold the keys from before
  // the change.
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);

  int rc = -1;
  std::string out = tool({"check", p}, &rc);
  EXPECT_EQ(rc, 1);
  // The index files record 42 under "41" while the record says "moved". That gives two faults: the
  // entry has the wrong key, and a seek for the right key does not lead to the record.
  EXPECT_NE(out.find("FAULT: tag DQH02: record 42 is filed under a wrong key"), std::string::npos) << out;
  EXPECT_NE(out.find("record 42 is not found by seek"), std::string::npos) << out;
  tool({"reindex", p}, &rc);
  EXPECT_EQ(rc, 0);
  tool({"check", p}, &rc);
  EXPECT_EQ(rc, 0);
}

TEST(XbToolIndex, ReindexNeedsExclusiveUse) {
  std::string p = makeIndexedTable();
  xbase::Table other;
  // A plain shared open is enough to have the rebuild refused.
  other.open(p);
  int rc = -1;
  std::string err;
  tool({"reindex", p}, &rc, &err);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find(xbase::kErrExclusive), std::string::npos) << err;
  other.close();
  // A table that never had an index makes check fail too, with a message of its own.
  std::string none = odtest::home() + "/PLAIN.DBF";
  xbase::Table::create(none, {{"A", 'C', 3}});
  std::string out = tool({"check", none}, &rc);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(out.find("no index file"), std::string::npos);
}

TEST(XbToolIndex, PackRemovesDeletedRecordsAndLeavesACleanIndex) {
  std::string p = makeIndexedTable();
  {
    xbase::Table t;
    t.open(p);
    // Marks records 1, 4, 7 up to 298, which is 100 of the 300, so pack must keep 200. The block
    // closes this handle before pack asks for exclusive use.
    for (uint32_t r = 1; r <= 300; r += 3) {
      t.goTo(r);
      t.lockRecord(r);
      t.deleteRecord();
      t.commit();
      t.unlockRecord(r);
    }
  }
  int rc = -1;
  std::string out = tool({"pack", p}, &rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("300 record(s) before, 200 kept"), std::string::npos) << out;
  // Packing moves the kept records to new numbers, so the index passes only if its entries follow
  // them.
  out = tool({"check", p}, &rc);
  EXPECT_EQ(rc, 0) << out;
  // Refused while another handle has the table open.
  xbase::Table other;
  other.open(p);
  std::string err;
  tool({"pack", p}, &rc, &err);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("Exclusive"), std::string::npos) << err;
}

TEST(XbToolIndex, CopyWritesTheTablesIntoTheFolder) {
  std::string p = makeIndexedTable();
  const std::string out = odtest::home() + "/copied";
  std::filesystem::create_directories(out);
  int rc = -1;
  std::string text = tool({"copy", p, out}, &rc);
  EXPECT_EQ(rc, 0) << text;
  xbase::Table t;
  t.open(out + "/DQH.DBF");
  EXPECT_EQ(t.recCount(), 300u);
  // The source folder has an index beside the table; copy takes the records along and leaves the
  // index behind.
  EXPECT_FALSE(std::filesystem::exists(out + "/DQH.NSX"));
}
