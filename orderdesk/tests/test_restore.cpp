// RestoreDeletedRecord: a deleted customer or company comes back with its
// dependent rows; a live duplicate or a missing row is refused; no other
// dataset ever sees deleted rows.
#include <gtest/gtest.h>

#include <QFile>

#include "ShellTestSupport.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "uMainDQ.h"
#include "tables/xFirstStart.h"
#include "shell/xHandOff.h"
#include "settings/xSettings.h"

namespace {

// Rows of a table as a dataset without the show-deleted switch sees them,
// and the deleted ones among all rows.
struct Counts {
  int visible = 0;
  int deleted = 0;
};
Counts count(void (*opener)(const QString&, xDataSet&, bool, bool), const QString& root) {
  Counts c;
  xDataSet ds;
  opener(root, ds, false, false);
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1)) ++c.visible;
  const uint32_t n = ds.table().recCount();
  for (uint32_t r = 1; r <= n; ++r) {
    ds.table().goTo(r);
    if (ds.table().deleted()) ++c.deleted;
  }
  return c;
}

class Restore : public ::testing::Test {
 protected:
  void SetUp() override {
    xClearScreenRegistry();
    root = xServerPath();
    xFirstStart(root);
    main = std::make_unique<TFormMainDQ>();
    main->ApplyStartupSettings();
  }
  void TearDown() override { main.reset(); }

  // Customer 7 deleted with three deleted anniversaries, a deleted family
  // row, a deleted document row and a deleted registration row; customer 8
  // live with one deleted anniversary of its own.
  void fillCustomers() {
    {
      xDataSet m;
      OpenDQMTable(root, m, false);
      ftest::appendRow(m, {{"KVM05", "         8"}, {"KVM01", "이영희"}}, false);
      ftest::appendRow(m, {{"KVM05", "         7"}, {"KVM01", "홍길동"}}, true);
    }
    {
      xDataSet s;
      OpenKVMS(root, s, false);
      ftest::appendRow(s, {{"KVMS01", "M         7"}, {"KVMS04", "생일"}}, true);
      ftest::appendRow(s, {{"KVMS01", "M         7"}, {"KVMS04", "결혼기념일"}}, true);
      ftest::appendRow(s, {{"KVMS01", "M         8"}, {"KVMS04", "생일"}}, true);
      ftest::appendRow(s, {{"KVMS01", "M         7"}, {"KVMS04", "개업일"}}, true);
      ftest::appendRow(s, {{"KVMS01", "C         7"}, {"KVMS04", "창립일"}}, true);  // a company's, stays deleted
    }
    {
      xDataSet f;
      OpenKVFAM(root, f, false);
      ftest::appendRow(f, {{"KVFAM01", "M         7"}, {"KVFAM02", "1"}}, true);
    }
    {
      xDataSet d;
      OpenKVDOC(root, d, false);
      ftest::appendRow(d, {{"KVDOC01", "M         7"}}, true);
    }
    {
      xDataSet e;
      OpenEJDOC(root, e, false);
      ftest::appendRow(e, {{"EJDOC01", "         7"}, {"EJDOC35", "M"}}, true);
    }
  }

  QString root;
  RecordingMessages boxes;
  std::unique_ptr<TFormMainDQ> main;
};

}  // namespace

TEST_F(Restore, CustomerComesBackWithAllThreeAnniversaries) {
  fillCustomers();
  // a screen's dataset, open all the time
  xDataSet other;
  OpenKVMS(root, other, false);
  EXPECT_TRUE(main->RestoreDeletedRecord("7", "DQM"));
  EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.join("|").toStdString();
  EXPECT_EQ(count(&OpenDQMTable, root).deleted, 0);
  const Counts kvms = count(&OpenKVMS, root);
  EXPECT_EQ(kvms.visible, 3);
  EXPECT_EQ(kvms.deleted, 2);  // customer 8's and the company's stay deleted
  EXPECT_EQ(count(&OpenKVFAM, root).deleted, 0);
  EXPECT_EQ(count(&OpenKVDOC, root).deleted, 0);
  EXPECT_EQ(count(&OpenEJDOC, root).deleted, 0);
  // the other dataset never switched to showing deleted rows
  EXPECT_FALSE(other.table().showDeleted());
  int seen = 0;
  for (other.table().goTop(); !other.table().eof(); other.table().skip(1)) {
    EXPECT_FALSE(other.table().deleted());
    ++seen;
  }
  EXPECT_EQ(seen, 3);
}

TEST_F(Restore, LiveDuplicateNumberIsRefused) {
  fillCustomers();
  EXPECT_FALSE(main->RestoreDeletedRecord("         8", "DQM"));
  ASSERT_EQ(boxes.messages.size(), 1);
  EXPECT_EQ(boxes.messages[0],
            "동일한 관리번호가 이미 존재하므로 복구가 안됩니다\r{ 관리대장 }에서 관리번호를 변경하고 나서 "
            "복구하셔야 합니다");
  // customer 8's deleted anniversary stays deleted
  EXPECT_EQ(count(&OpenKVMS, root).deleted, 5);
}

TEST_F(Restore, LiveAndDeletedRowsWithOneNumberRefuseWhenTheSeekStopsOnTheLiveOne) {
  {
    xDataSet m;
    OpenDQMTable(root, m, false);
    ftest::appendRow(m, {{"KVM05", "         9"}, {"KVM01", "살아있음"}}, false);
    ftest::appendRow(m, {{"KVM05", "         9"}, {"KVM01", "삭제됨"}}, true);
  }
  EXPECT_FALSE(main->RestoreDeletedRecord("9", "DQM"));
  ASSERT_EQ(boxes.messages.size(), 1);
  EXPECT_TRUE(boxes.messages[0].startsWith("동일한 관리번호가 이미 존재하므로 복구가 안됩니다"));
  EXPECT_EQ(count(&OpenDQMTable, root).deleted, 1);
}

TEST_F(Restore, MissingNumberIsReportedAndDeletedRowsStayHidden) {
  fillCustomers();
  EXPECT_FALSE(main->RestoreDeletedRecord("        99", "DQM"));
  ASSERT_EQ(boxes.messages.size(), 1);
  EXPECT_EQ(boxes.messages[0],
            "해당 관리번호의 삭제된 자료가 존재하지 않습니다\r삭제자료가 존재하지 않는 이유는 { "
            "환경정보-시스템점검 }을 한 상태이거나 다른 원인이 있습니다");
  EXPECT_EQ(count(&OpenDQMTable, root).visible, 1);
  EXPECT_EQ(count(&OpenKVMS, root).visible, 0);
}

TEST_F(Restore, CompanyFromTheCorporateMaster) {
  {
    xDataSet c;
    OpenKVC(root, c, false);
    ftest::appendRow(c, {{"KVM05", "         7"}, {"KVM01", "대한상사"}}, true);
  }
  fillCustomers();
  EXPECT_TRUE(main->RestoreDeletedRecord("7", "KVC"));
  EXPECT_EQ(count(&OpenKVC, root).deleted, 0);
  // only the company's anniversary came back, the customer's stay deleted
  const Counts kvms = count(&OpenKVMS, root);
  EXPECT_EQ(kvms.visible, 1);
  EXPECT_EQ(count(&OpenDQMTable, root).deleted, 1);
}

TEST_F(Restore, MissingTableShowsTheEngineText) {
  QFile::remove(xResolvePath(root + "/KVC.DBF", "/"));
  EXPECT_FALSE(main->RestoreDeletedRecord("7", "KVC"));
  ASSERT_EQ(boxes.messages.size(), 1);
  EXPECT_FALSE(boxes.messages[0].isEmpty());
}
