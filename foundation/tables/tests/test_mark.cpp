// Record marking: new marks never collide with earlier runs' marks, toggling,
// marking by a condition, and the marked-records view.
#include <gtest/gtest.h>

#include <QFile>
#include <deque>

#include "tests/FoundationTestSupport.h"
#include "platform/xbase/Expression.h"
#include "testsupport/TestHome.h"
#include "text/xCodePage.h"
#include "tables/xMark.h"
#include "widgets/xMessageSeam.h"

namespace {

class Mark : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = odtest::home() + "/MK.DBF";
    xbase::Table::create(path, {{"KVM05", 'C', 10}, {"KVM01", 'C', 20}, {"KVM99", 'C', 4}});
    ds.setDatabaseName(QString::fromStdString(odtest::home()));
    ds.setTableName("MK.DBF");
    ds.open();
  }
  void TearDown() override {
    ds.close();
    xSetMarkRandom({});
  }
  // Rows of (name, mark).
  void fill(const std::vector<std::pair<const char*, const char*>>& rows) {
    for (auto& r : rows) ftest::appendRow(ds, {{"KVM01", r.first}, {"KVM99", r.second}});
  }
  void draws(std::deque<int> seq) {
    auto q = std::make_shared<std::deque<int>>(std::move(seq));
    xSetMarkRandom([q] {
      const int n = q->front();
      if (q->size() > 1) q->pop_front();
      return n;
    });
  }
  QStringList visibleNames() { return ftest::columnOf(ds, "KVM01"); }
  QString field(uint32_t recno, const char* f) {
    ds.table().goTo(recno);
    return ds.fieldText(f);
  }

  ftest::RecordingMessages rec;
  xDataSet ds;
};

}  // namespace

TEST_F(Mark, NewRunNeverReusesAMarkLeftInTheTable) {
  fill({{"kim", "0042"}, {"lee", "1234"}, {"park", ""}});
  // A deleted record's stale mark counts as taken too.
  ds.table().goTo(2);
  ds.table().lockRecord(2);
  ds.table().deleteRecord();
  ds.table().unlockRecord(2);

  draws({42, 1234, 7});
  QString mark, saved = "old";
  int count = 5;
  ASSERT_TRUE(xMarkBegin(ds, "KVM99", mark, count, saved));
  EXPECT_EQ(mark, "0007");
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(saved.isEmpty());
  EXPECT_EQ(ds.table().recNo(), 3u);  // the last record

  // Nothing carries the new mark, so the marked view stays as it was.
  uint32_t recNo = 0;
  ASSERT_TRUE(xMarkFilter(ds, "KVM99", mark, 1, QString(), recNo));
  EXPECT_EQ(recNo, 3u);
  EXPECT_EQ(visibleNames(), (QStringList{"kim", "park"}));
}

TEST_F(Mark, MarkFilteredMarksWhatTheConditionSelects) {
  fill({{"kim", ""}, {"lee", "0042"}, {"kang", ""}, {"park", ""}});
  draws({42, 42, 9});  // 42 is taken by an earlier run
  QString mark, saved;
  int count = 0, count2 = 0;
  const QString filter =
      QString::fromStdString(xbase::Condition::compare("KVM01", xbase::Condition::Op::Ge, "kim").text());
  const xbase::CommitLevel level = ds.table().commitLevel();
  ASSERT_TRUE(xMarkFiltered(ds, "KVM99", filter, mark, count, saved, count2));
  EXPECT_EQ(mark, "0009");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(count2, 3);
  EXPECT_EQ(saved, filter);
  EXPECT_EQ(rec.messages, QStringList{"전체 4개중에\r\r3개의 자료가 선택되었습니다.\r"});
  EXPECT_EQ(visibleNames(), (QStringList{"kim", "lee", "park"}));  // the filter stays
  xSetFilter(ds, QString());
  EXPECT_EQ(field(1, "KVM99"), "0009");
  EXPECT_EQ(field(2, "KVM99"), "0009");
  EXPECT_EQ(field(3, "KVM99"), "");
  EXPECT_FALSE(ds.table().isLocked(1));
  // Another handle (another PC) sees the marks; the table's commit level is
  // what it was before the pass.
  EXPECT_EQ(ds.table().commitLevel(), level);
  xDataSet other;
  other.setDatabaseName(QString::fromStdString(odtest::home()));
  other.setTableName("MK.DBF");
  other.open();
  EXPECT_EQ(ftest::columnOf(other, "KVM99"), (QStringList{"0009", "0009", "", "0009"}));
}

TEST_F(Mark, ToggleAndMarkedView) {
  fill({{"a", "0042"}, {"b", "1234"}, {"c", ""}, {"d", ""}});
  const QString mark = "0042";
  int count = 1;
  ds.table().goTo(1);  // carries the mark: cleared, count down, next record
  ASSERT_TRUE(xMarkToggle(ds, "KVM99", mark, count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ds.table().recNo(), 2u);
  ASSERT_TRUE(xMarkToggle(ds, "KVM99", mark, count));  // stale mark 1234 -> current mark
  ASSERT_TRUE(xMarkToggle(ds, "KVM99", mark, count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(field(1, "KVM99"), "");
  EXPECT_EQ(field(2, "KVM99"), "0042");
  EXPECT_EQ(field(3, "KVM99"), "0042");

  // Count 0 leaves restriction and record as they are.
  ds.table().goTo(4);
  uint32_t recNo = 0;
  ASSERT_TRUE(xMarkFilter(ds, "KVM99", mark, 0, QString(), recNo));
  EXPECT_EQ(recNo, 4u);
  EXPECT_EQ(ds.table().recNo(), 4u);
  EXPECT_EQ(visibleNames().size(), 4);

  // The marked view, with an extra filter joined as a whole.
  ds.table().goTo(4);
  const QString extra = "KVM01 = \"c\" .or. KVM01 = \"a\"";
  ASSERT_TRUE(xMarkFilter(ds, "KVM99", mark, count, extra, recNo));
  EXPECT_EQ(visibleNames(), QStringList{"c"});
  ASSERT_TRUE(xMarkRestore(ds, extra, true, recNo));
  EXPECT_EQ(ds.table().recNo(), 4u);
  EXPECT_EQ(visibleNames(), (QStringList{"a", "c"}));
  ASSERT_TRUE(xMarkRestore(ds, extra, false, recNo));
  EXPECT_EQ(visibleNames().size(), 4);
}

TEST_F(Mark, ClosedDatasetAndBadFilter) {
  xDataSet closed;
  QString mark, saved;
  int count = 0, count2 = 0;
  uint32_t recNo = 0;
  EXPECT_FALSE(xMarkBegin(closed, "KVM99", mark, count, saved));
  EXPECT_FALSE(xMarkFiltered(closed, "KVM99", "", mark, count, saved, count2));
  EXPECT_FALSE(xMarkToggle(closed, "KVM99", mark, count));
  EXPECT_FALSE(xMarkFilter(closed, "KVM99", mark, 1, "", recNo));
  EXPECT_FALSE(xMarkRestore(closed, "", false, 0));
  EXPECT_THROW(xSetFilter(ds, "KVM01 = "), xbase::Error);
}
