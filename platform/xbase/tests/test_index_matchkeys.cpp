// Index::matchKeys: the visible records whose key a test accepts, in key
// order, read from the index pages, also after another handle changed the
// table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Filter.h"
#include "Index.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

std::string indexMatchkeysAt(const std::string& name) { return odtest::home() + "/" + name; }

// Commits before reading recNo(), because a shared append gets its record number only at the
// commit, then drops that record's lock so another handle on the table is not held up.
void indexMatchkeysAdd(Table& t, const std::string& name) {
  t.appendBlank();
  t.replace("NAME", name);
  t.commit();
  t.unlockRecord(t.recNo());
}

// Accepts a 'b' at any position, so matches lie scattered through the key order and no single key
// range covers them.
bool holdsB(std::string_view key) { return key.find('b') != std::string_view::npos; }

}  // namespace

TEST(IndexMatchKeys, AcceptedVisibleKeysInKeyOrderUpToTheLimit) {
  const std::string path = indexMatchkeysAt("M.DBF");
  Table::create(path, {{"NAME", 'C', 8, 0, 0}});
  Table t;
  Index idx(t);
  openIndexed(t, idx, path, {{"NAME", "NAME", false}, {"DOWN", "NAME", true}});
  // In key order the records run 6 (aa), 2 (ab), 4 (bb), 3 (cc), 5 (mb), 1 (zb), so those holding
  // a 'b' come out as 2, 4, 5, 1.
  for (const char* n : {"zb", "ab", "cc", "bb", "mb", "aa"}) indexMatchkeysAdd(t, n);  // records 1..6
  idx.setOrder("NAME");
  EXPECT_EQ(idx.matchKeys(1, holdsB, 100), (std::vector<uint32_t>{2, 4, 5, 1}));
  EXPECT_EQ(idx.matchKeys(1, holdsB, 2), (std::vector<uint32_t>{2, 4}));
  bool complete = false;
  EXPECT_EQ(idx.matchKeys(1, holdsB, 100, 2, &complete), (std::vector<uint32_t>{2}))
      << "aa and ab: the budget ends before bb";
  EXPECT_FALSE(complete);
  // The budget of two keys runs out on ab too, but ab also fills the limit of one, and that counts
  // as complete.
  EXPECT_EQ(idx.matchKeys(1, holdsB, 1, 2, &complete), (std::vector<uint32_t>{2}));
  EXPECT_TRUE(complete) << "the limit was reached";
  EXPECT_EQ(idx.matchKeys(1, holdsB, 100, 6, &complete).size(), 4u);
  EXPECT_TRUE(complete) << "the end of the tag was reached";
  std::vector<std::string> records;
  EXPECT_EQ(idx.matchKeys(1, holdsB, 2, SIZE_MAX, nullptr, &records), (std::vector<uint32_t>{2, 4}));
  EXPECT_EQ(records, (std::vector<std::string>{" ab      ", " bb      "})) << "deletion mark and fields";
  // The tag argument picks the order walked here, although setOrder still names the first tag.
  EXPECT_EQ(idx.matchKeys(2, holdsB, 100), (std::vector<uint32_t>{1, 5, 4, 2})) << "descending tag";
  EXPECT_EQ(idx.matchKeys(
                   1, [](std::string_view k) { return k.size() == 8; }, 100)
                .size(),
            6u)
      << "keys come blank-padded to the key length";

  // Deleted records and the table's query are left out.
  t.goTo(4);
  t.lockRecord(4);
  t.deleteRecord();
  t.commit();
  t.unlockRecord(4);
  EXPECT_EQ(idx.matchKeys(1, holdsB, 100), (std::vector<uint32_t>{2, 5, 1}));
  setQuery(t, "NAME <> \"mb\"");
  EXPECT_EQ(idx.matchKeys(1, holdsB, 100), (std::vector<uint32_t>{2, 1}));
  clearQuery(t);

  // A change by another handle is seen.
  {
    Table other;
    Index otherIdx(other);
    // No tags are named here, yet the append below must still reach tag 1: bz sorts after ab and
    // before mb.
    openIndexed(other, otherIdx, path, {});
    indexMatchkeysAdd(other, "bz");  // record 7
  }
  EXPECT_EQ(idx.matchKeys(1, holdsB, 100), (std::vector<uint32_t>{2, 7, 5, 1}));
  // The table has two tags, so number 3 must throw rather than return an empty list.
  EXPECT_THROW(idx.matchKeys(3, holdsB, 1), Error);
}
