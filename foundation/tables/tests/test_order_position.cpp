// The current record's place in the order a screen shows ("12 / 300" on
// the master screens), counted without walking the records: checked against
// a walk from the first record over the orders, the deleted-record rule, a
// filter (in code and one whose key range the tag gives) and a key range.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "platform/xbase/Table.h"
#include "tables/xNavigator.h"
#include "testsupport/TestHome.h"

namespace {

// The place of the current record found by stepping from the first one.
uint32_t walkedPlace(xbase::Table& t) {
  if (t.eof()) return 0;
  const uint32_t at = t.recNo();
  uint32_t place = 1;
  for (t.goTop(); !t.eof() && t.recNo() != at; t.skip(1)) ++place;
  t.goTo(at);
  return place;
}

std::string padded(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08u", v);
  return buf;
}

}  // namespace

TEST(OrderPosition, CountsTheVisibleRecordsBeforeTheCurrentOneInTheShownOrder) {
  const std::string path = odtest::home() + "/OP.DBF";
  xbase::Table::create(path, {{"NAME", 'C', 8, 0, 0}, {"KIND", 'C', 1, 0, 0}});
  xbase::Table t;
  xbase::OpenOptions alone;
  alone.exclusive = true;
  t.open(path, alone);
  // More records than the order hands over at once, keyed out of record
  // order; every fifth deleted.
  const uint32_t n = 12000;
  t.setCommitLevel(xbase::CommitLevel::Normal);
  t.beginAppendBatch();
  for (uint32_t i = 1; i <= n; ++i) {
    t.appendBlank();
    t.replace("NAME", padded(i * 7919 % n));
    t.replace("KIND", i % 3 == 0 ? "A" : "B");
    if (i % 5 == 0) t.deleteRecord();
    t.commit();
  }
  t.endAppendBatch();
  xbase::Index index(t);
  index.open({{"NAME", "NAME", false}, {"KIND", "KIND+NAME", false}, {"DOWN", "NAME", true}});

  const struct {
    const char* what;
    const char* tag;  // empty: record order
    bool showDeleted;
    const char* query;
    bool kindA;  // the filter written in code
    const char* low;
    const char* high;
  } cases[] = {
      {"record order", "", true, "", false, "", ""},
      {"record order, deleted hidden", "", false, "", false, "", ""},
      {"name order", "NAME", true, "", false, "", ""},
      {"name order, deleted hidden", "NAME", false, "", false, "", ""},
      {"descending name order, deleted hidden", "DOWN", false, "", false, "", ""},
      {"name order, filter in code", "NAME", false, "", true, "", ""},
      {"kind order, filter the tag gives a key range", "KIND", false, "KIND = 'A'", false, "", ""},
      {"record order, filter", "", false, "KIND = 'B'", false, "", ""},
      {"name order, key range", "NAME", false, "", false, "00002000", "00010999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    index.setOrder(std::string(c.tag).empty() ? 0 : index.tagNumber(c.tag));
    t.setShowDeleted(c.showDeleted);
    if (c.kindA)
      xbase::setQuery(t, [](const xbase::RecordView& v) { return v.raw(1) == "A"; });
    else
      xbase::setQuery(t, std::string_view(c.query));
    if (std::string(c.low).empty())
      index.clearScope();
    else
      index.setScope(c.low, c.high);
    // The first, a few in between, the last, and none (eof).
    t.goTop();
    ASSERT_FALSE(t.eof());
    const uint32_t visible = xbase::visibleCount(t);
    for (int step : {0, 1, 3000, 5, 6000, -1}) {
      if (step < 0)
        t.goBottom();
      else
        t.skip(step);
      if (t.eof()) t.goBottom();
      const uint32_t at = t.recNo();
      const uint32_t place = xOrderPosition(t);
      EXPECT_EQ(t.recNo(), at);  // the table stays where it was
      EXPECT_EQ(place, walkedPlace(t)) << "record " << at;
      EXPECT_LE(place, visible);
    }
    t.goBottom();
    if (std::string(c.low).empty() && !c.kindA && std::string(c.query).empty()) {
      EXPECT_EQ(xOrderPosition(t), c.showDeleted ? n : n - n / 5);
    }
    t.skip(1);
    ASSERT_TRUE(t.eof());
    EXPECT_EQ(xOrderPosition(t), 0u);
  }
}
