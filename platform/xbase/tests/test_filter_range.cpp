// A query whose comparisons bound the field an index key begins with lets
// walks in that order jump over the keys that cannot pass (a date range on
// the date tag starts at its first date). Every walk, skip from a record
// outside the range and seek must give what the same filter gives as a
// plain predicate, which implies no range.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Filter.h"
#include "Index.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

std::string dayOf(int i) {
  char b[16];
  const int d = (i * 7919) % 1460;
  std::snprintf(b, sizeof b, "%04d.%02d.%02d", 2021 + d / 365, 1 + d % 365 / 31 % 12, 1 + d % 28);
  return b;
}

std::vector<uint32_t> walk(Table& t, bool backward) {
  std::vector<uint32_t> out;
  for (backward ? t.goBottom() : t.goTop(); !t.eof() && !t.bof(); t.skip(backward ? -1 : 1)) out.push_back(t.recNo());
  return out;
}

// What the table shows: both walks, skips from records the filter may turn
// away, and soft and hard seeks.
std::vector<uint32_t> shown(Table& t, Index& idx) {
  std::vector<uint32_t> out = walk(t, false);
  const std::vector<uint32_t> back = walk(t, true);
  out.push_back(0);
  out.insert(out.end(), back.begin(), back.end());
  for (uint32_t from : {1u, 77u, 400u, 1999u}) {
    for (long n : {1L, -1L, 3L}) {
      t.goTo(from);
      t.skip(n);
      out.push_back(t.eof() ? 0 : t.recNo());
      out.push_back(t.bof());
    }
  }
  if (idx.order() != 0 && idx.keyLength(idx.order()) >= 4) {
    for (const char* key : {"2020", "2022.05", "2023.01.01", "2024.12", "2025", "2024.06.0"}) {
      for (bool soft : {true, false}) {
        out.push_back(idx.seek(key, soft));
        out.push_back(t.eof() ? 0 : t.recNo());
      }
    }
  }
  return out;
}

// A new table of `n` dated rows (every fifth coded P1), opened exclusively
// into `t`; every eleventh row deleted when asked.
void fillDays(Table& t, const std::string& path, int n, bool someDeleted) {
  Table::create(path, {{"DAY", 'C', 10, 0, 0}, {"CODE", 'C', 3, 0, 0}});
  OpenOptions o;
  o.exclusive = true;
  t.open(path, o);
  t.setCommitLevel(CommitLevel::Normal);
  for (int i = 0; i < n; ++i) {
    t.appendBlank();
    t.replace("DAY", dayOf(i));
    t.replace("CODE", i % 5 == 1 ? "P1" : "Q");
    if (someDeleted && i % 11 == 4) t.deleteRecord();
    t.commit();
  }
}

}  // namespace

TEST(FilterRange, WalksSkipsAndSeeksMatchTheFilterWithoutItsRange) {
  const std::string path = odtest::home() + "/FR.DBF";
  {
    Table t;
    fillDays(t, path, 2000, true);
  }
  Table t;
  Index idx(t);
  openIndexed(t, idx, path, {{"DAYCODE", "DAY+CODE", false}, {"DOWN", "DAY", true}, {"CODE", "CODE", false}});

  const char* filters[] = {
      "DAY >= '2023.01.01' .and. DAY <= '2024.12.31'",
      "(DAY >= '2022.03') .AND. (DAY < '2022.04')",
      "DAY = '2024.03'",
      "DAY == '2024.03.15'",
      "DAY >= '2024.06'",
      "DAY < '2022'",
      "DAY > '2023.12.31' .and. CODE = 'P1'",
      "CODE = 'P1' .and. DAY >= '2022' .and. DAY <= '2022.12' .and. DAY >= '2022.06'",
      "DAY >= '2025' .and. DAY <= '2024'",  // nothing
      "DAY >= '2023' .or. CODE = 'P1'",     // no range
      ".not. DAY < '2024'",                 // no range
      "DAY >= '2024.12.31 and more'",       // longer than the field
      "DAY <= ''",
      "'2023' <= DAY",  // the constant on the left: no range
  };
  for (int order : {1, 2, 3}) {
    idx.setOrder(order);
    for (bool scoped : {false, true}) {
      if (scoped && order != 1) continue;
      if (scoped)
        idx.setScope("2022", "2024.02");
      else
        idx.clearScope();
      for (const char* f : filters) {
        setQuery(t, f);
        const std::vector<uint32_t> ranged = shown(t, idx);
        const Expression e(f, t.fields(), Expression::Purpose::Query);
        setQuery(t, [e](const RecordView& r) { return e.isTrue(r); });
        EXPECT_EQ(ranged, shown(t, idx)) << f << " in order " << order << (scoped ? " with a key range" : "");
      }
    }
  }
}

TEST(FilterRange, TheRangeComesOnlyFromTheFieldTheKeyBeginsWith) {
  const std::vector<Field> fields = {{"DAY", 'C', 10, 0, 0}, {"CODE", 'C', 3, 0, 10}};
  auto range = [&](const char* cond, const char* key, Expression::KeyRange& r) {
    return Expression(cond, fields, Expression::Purpose::Query)
        .keyRange(Expression(key, fields, Expression::Purpose::Key), r);
  };
  Expression::KeyRange r;
  ASSERT_TRUE(range("DAY >= '2023.01.01' .and. DAY <= '2024.12.31'", "DAY+CODE", r));
  EXPECT_TRUE(r.hasLow && r.hasHigh);
  EXPECT_EQ(r.low, "2023.01.01");
  EXPECT_EQ(r.high, "2024.12.31");
  ASSERT_TRUE(range("DAY >= '2023' .and. DAY >= '2023.06' .and. DAY = '20'", "DAY", r));
  EXPECT_EQ(r.low, "2023.06");  // the tightest lower end
  EXPECT_EQ(r.high, "20");
  ASSERT_TRUE(range("DAY >= '2024.12.31 and more'", "DAY", r));
  EXPECT_EQ(r.low, "2024.12.31");  // cut to the field
  EXPECT_FALSE(r.hasHigh);
  EXPECT_FALSE(range("DAY >= '2023'", "CODE+DAY", r));
  EXPECT_FALSE(range("DAY >= '2023'", "UPPER(DAY)", r));
  EXPECT_FALSE(range("DAY >= '2023' .or. CODE = 'X'", "DAY", r));
  EXPECT_FALSE(range("SUBSTR(DAY,1,4) = '2023'", "DAY", r));
}

TEST(FilterRange, ATagBuiltAnewWithOtherKeysGetsItsOwnRange) {
  Table t;
  fillDays(t, odtest::home() + "/FR2.DBF", 300, false);
  Index idx(t);
  idx.open({{"K", "DAY", false}});
  idx.setOrder("K");
  setQuery(t, "DAY <= '2022'");
  const std::vector<uint32_t> byDay = walk(t, false);
  EXPECT_FALSE(byDay.empty());
  idx.createTag({"K", "CODE+DAY", false});
  idx.setOrder("K");
  const std::vector<uint32_t> byCode = walk(t, false);
  EXPECT_EQ(byCode.size(), byDay.size());
  const Expression e("DAY <= '2022'", t.fields(), Expression::Purpose::Query);
  setQuery(t, [e](const RecordView& r) { return e.isTrue(r); });
  EXPECT_EQ(walk(t, false), byCode);
}
