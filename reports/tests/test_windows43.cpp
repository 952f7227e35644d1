// The windows of reports 5, 6, 7 and 9: defaults, Enter and F12, the print
// right, the product picker of report 9 and the place written at close.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include "MenuTestSupport.h"
#include "orderlib/uDQPrtRegistry.h"
#include "session/xSession.h"
#include "settings/xIniFile.h"
#include "foundation/tests/test_print_support.h"
#include "menu/uDQRep35.h"
#include "menu/uDQRep36.h"
#include "menu/uDQRep41.h"
#include "widgets/xEdit.h"

using namespace mtest;

namespace {

// The three sales have separate jobs. The one from 2023 gives report 9 a previous year, the two
// from March 2024 add up to 16,000, and the last one is a coupon sale for the kind filter.
class Windows43 : public ::testing::Test {
 protected:
  void SetUp() override {
    addCustomer(t.dqm, 1, {{"KVM01", "김철수"}});
    addSale(t.dqh, {"2023.03.05", "12:00", 1, "A002", "짬뽕", 1, 4000});
    addSale(t.dqh, {"2024.03.01", "12:00", 1, "A001", "짜장", 2, 10000});
    addSale(t.dqh, {"2024.03.05", "12:10", 1, "A002", "짬뽕", 1, 6000, "쿠폰"});
    for (const char* f : {"dqprt#35.txt", "dqprt#36.txt", "dqprt#37.txt", "dqprt#41.txt"})
      copyTemplate(QLatin1String(f));
  }
  // The session and the item picker are global and outlive the fixture, so they are reset after
  // each test.
  void TearDown() override {
    xSetSession({});
    xRegisterDQDayItem({});
  }
  FixedClock clock;
  printtest::NoPrinters printers;
  Tables t;
};

TEST_F(Windows43, Report5KindsAndScope) {
  TFormDQRep35 w;
  w.show();
  EXPECT_TRUE(w.RadioButton1->isChecked());
  ASSERT_EQ(w.RadioKinds.size(), 7);
  EXPECT_EQ(w.RadioKinds[4]->text(), "쿠 폰");
  // The last of the seven kinds is the default and does not filter: the month print shows both
  // sales of March 2024. Index 4 is the coupon kind and leaves one of them.
  EXPECT_TRUE(w.RadioKinds[6]->isChecked());
  w.RadioButton2->click();
  QStringList lines = f12(w);
  EXPECT_TRUE(lines.join("\n").contains("기간별 판매현황 ( 월별: 2024.03 )"));
  EXPECT_EQ(lines.filter("김철수").size(), 2);
  w.RadioKinds[4]->click();
  lines = f12(w, "coupon.txt");
  EXPECT_EQ(lines.filter("김철수").size(), 1);
  EXPECT_EQ(lines.filter("짬뽕").size(), 1);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(xIniFile(xLogFile("KVPOSITION.INI")).value("DQRep35", "TOP").isEmpty());
}

// The two reports share the base window TFormDQRepDays, so one loop drives both. They differ in
// the number of kinds (6 against 7), the title and the text file.
TEST_F(Windows43, Reports6And7FromAndToDates) {
  for (int which : {6, 7}) {
    std::unique_ptr<TFormDQRepDays> w;
    if (which == 6)
      w = std::make_unique<TFormDQRep36>();
    else
      w = std::make_unique<TFormDQRep37>();
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_EQ(w->RadioKinds.size(), which == 6 ? 6 : 7);
    EXPECT_EQ(w->MaskEdit3_FDATE->text(), "2024.03.01");
    EXPECT_EQ(w->MaskEdit3_TDATE->text(), "2024.03.05");
    EXPECT_TRUE(w->MaskEdit3_FDATE->hasFocus());
    QTest::keyClick(w->MaskEdit3_FDATE, Qt::Key_Return);
    EXPECT_TRUE(w->MaskEdit3_TDATE->hasFocus());
    QTest::keyClick(w->MaskEdit3_TDATE, Qt::Key_Return);
    EXPECT_TRUE(w->BitBtnOK->hasFocus());
    const QStringList lines = f12(*w, QStringLiteral("r%1.txt").arg(which));
    const QString title =
        which == 6 ? "요일별 판매현황 ( 2024.03.01 ~ 2024.03.05 )" : "일자별 판매통계 ( 2024.03.01 ~ 2024.03.05 )";
    EXPECT_TRUE(lines.join("\n").contains(title)) << which;
    // 10,000 and 6,000 make 16,000 from 2 sales. The 4,000 from 2023 lies outside the range and
    // must not be counted.
    EXPECT_TRUE(lines.join("\n").contains("16,000 (   2 )")) << which;
    w->reject();
  }
}

TEST_F(Windows43, Report9YearAndProduct) {
  xRegisterDQDayItem([](QWidget* o) { return new ItemStandIn(o); });
  TFormDQRep41 w;
  w.show();
  EXPECT_EQ(w.xEditYEAR->text(), "2024");
  QTest::mouseClick(w.Button11, Qt::LeftButton);
  EXPECT_EQ(w.MaskEdit_ITEM->text(), "A002");
  const QStringList lines = f12(w);
  EXPECT_TRUE(lines.join("\n").contains("년간판매통계 ( 2024 )"));
  // The pattern finds the line of month 3, and value(0) gives an empty string if there is none, so
  // the next check fails without an index error.
  const QString march = lines.filter(QRegularExpression("^ +3 월")).value(0);
  // The columns are last year, this year, difference and percent: 6,000 - 4,000 = 2,000, and 2,000
  // * 100 / 4,000 = 50%. The 10,000 of A001 stays out. simplified() removes the column padding.
  EXPECT_EQ(march.simplified(), "3 월 4,000 6,000 2,000 50%");
  QTest::mouseClick(w.SpeedButtonCls, Qt::LeftButton);
  EXPECT_TRUE(w.MaskEdit_ITEM->text().isEmpty());
  w.reject();
  EXPECT_FALSE(xIniFile(xLogFile("KVPOSITION.INI")).value("DQRep41", "LEFT").isEmpty());
}

TEST_F(Windows43, NoPrintRight) {
  // The empty rights must be in force before the windows are built and asked to print.
  ftest::signIn({});
  for (TFormDQRepBase* w :
       std::initializer_list<TFormDQRepBase*>{new TFormDQRep35, new TFormDQRep36, new TFormDQRep37, new TFormDQRep41})
    expectNoPrint(w);
}

}  // namespace
