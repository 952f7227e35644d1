// Index::setScope: the order of a tag limited to a key range, as the
// per-owner grids walk it (anniversaries of one customer, one customer's
// history rows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Filter.h"
#include "Index.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

std::string indexScopeAt(const std::string& name) { return odtest::home() + "/" + name; }

void indexScopeAdd(Table& t, const std::string& name) {
  t.appendBlank();
  t.replace("NAME", name);
  t.commit();
  t.unlockRecord(t.recNo());
}

std::vector<std::string> indexScopeWalk(Table& t, bool backward = false) {
  std::vector<std::string> out;
  if (backward) {
    for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) out.push_back(t.text(0));
  } else {
    for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.text(0));
  }
  return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(IndexScope, WalksOnlyTheKeysOfTheRangeBothWays) {
  const std::string path = indexScopeAt("S.DBF");
  Table::create(path, {{"NAME", 'C', 6, 0, 0}});
  Table t;
  Index idx(t);
  openIndexed(t, idx, path, {{"NAME", "NAME", false}, {"DOWN", "NAME", true}});
  for (const char* n : {"M7a", "M70", "M7", "C7", "M8", "M6z", "M7b"}) indexScopeAdd(t, n);
  idx.setOrder("NAME");

  struct Case {
    const char* low;
    const char* high;
    Names forward;
  };
  const Case cases[] = {
      {"M7", "M7", {"M7", "M70", "M7a", "M7b"}},  // one owner: keys that begin with it
      {"M6", "M7", {"M6z", "M7", "M70", "M7a", "M7b"}},
      {"M7a", "M8", {"M7a", "M7b", "M8"}},
      {"A", "B", {}},    // nothing in range
      {"Z", "Z", {}},    // past every key
      {"M8", "M7", {}},  // low above high
  };
  for (const Case& c : cases) {
    idx.setScope(c.low, c.high);
    EXPECT_EQ(indexScopeWalk(t), c.forward) << c.low << ".." << c.high;
    Names back(c.forward.rbegin(), c.forward.rend());
    EXPECT_EQ(indexScopeWalk(t, true), back) << c.low << ".." << c.high;
  }

  // A descending tag keeps the range and walks it from the top key down.
  idx.setOrder("DOWN");
  idx.setScope("M7", "M7");
  EXPECT_EQ(indexScopeWalk(t), (Names{"M7b", "M7a", "M70", "M7"}));
  EXPECT_EQ(idx.scopeTag(), 2);

  // The range belongs to its tag: the other tag walks everything, and
  // clearing lifts it.
  idx.setOrder("NAME");
  EXPECT_EQ(indexScopeWalk(t).size(), 7u);
  idx.setOrder("DOWN");
  idx.clearScope();
  EXPECT_EQ(indexScopeWalk(t).size(), 7u);
  EXPECT_EQ(idx.scopeTag(), 0);
}

TEST(IndexScope, DeletedRowsQueriesAndLaterAppendsInsideTheRange) {
  const std::string path = indexScopeAt("S2.DBF");
  Table::create(path, {{"NAME", 'C', 6, 0, 0}});
  Table t;
  Index idx(t);
  openIndexed(t, idx, path, {{"NAME", "NAME", false}});
  for (const char* n : {"M1", "M2x", "M2y", "M2z", "M3"}) indexScopeAdd(t, n);
  idx.setOrder("NAME");
  idx.setScope("M2", "M2");
  t.goTop();
  t.skip();  // M2y
  t.lockRecord(t.recNo());
  t.deleteRecord();
  t.commit();
  t.unlockRecord(t.recNo());
  EXPECT_EQ(indexScopeWalk(t), (Names{"M2x", "M2z"}));
  setQuery(t, [](const RecordView& v) { return v.raw(0).substr(0, 3) != "M2x"; });
  EXPECT_EQ(indexScopeWalk(t), (Names{"M2z"}));
  clearQuery(t);

  // Another handle appends a row of the range and one outside it.
  Table other;
  Index otherIdx(other);
  openIndexed(other, otherIdx, path, {{"NAME", "NAME", false}});
  indexScopeAdd(other, "M2a");
  indexScopeAdd(other, "M4");
  other.close();
  t.refresh();
  EXPECT_EQ(indexScopeWalk(t), (Names{"M2a", "M2x", "M2z"}));
}
