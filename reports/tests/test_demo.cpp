// The report menu's demo data: two years of history, members and
// registration dates, postcodes the postcode table knows, and a month of day
// tables; a second run adds nothing.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "address/xDemoAddress.h"
#include "tables/xDemoSales.h"
#include "tables/xFirstStart.h"
#include "menu/xReportDemo.h"

using namespace mtest;

TEST(ReportDemo, EveryReportFindsData) {
  const QString root = xServerPath();
  xFillDemoData(root);
  xFillDemoAddresses(root);
  xFillDemoSales(root);
  ASSERT_GT(xFillReportDemo(root), 1000);
  EXPECT_EQ(xFillReportDemo(root), 0);

  xDataSet dqh;
  OpenDQHTable(root, dqh, false);
  dqh.setOrderByName("DQH01");
  dqh.table().goTop();
  EXPECT_LE(dqh.fieldText("DQH01"), xDateToStr(xToday().addDays(-700)));

  xDataSet dqm;
  OpenDQMTable(root, dqm, false);
  int members = 0, seoul = 0;
  for (dqm.table().goTop(); !dqm.table().eof(); dqm.table().skip(1)) {
    if (dqm.fieldText("DQM16") > "0") ++members;
    if (dqm.fieldText("KVM31") == "135-080") ++seoul;
  }
  EXPECT_GT(members, 0);
  EXPECT_GT(seoul, 0);

  const QDate day = xToday().addDays(-2);
  xDataSet d;
  OpenDayTable(root, d, false, xDayTableName(day.year(), day.month(), day.day()));
  QSet<QString> persons;
  int cancelled = 0;
  for (d.table().goTop(); !d.table().eof(); d.table().skip(1)) {
    persons.insert(d.fieldText("DQD07"));
    if (d.fieldText("DQDK3") == "D") ++cancelled;
  }
  EXPECT_GE(persons.size(), 2);
  EXPECT_EQ(cancelled, 1);
}
