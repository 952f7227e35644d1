// The two progress windows and the grid font dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "tests/FoundationTestSupport.h"
#include "widgets/uFontChange.h"
#include "widgets/xProgress.h"

// Drives the two progress windows directly and the font dialog through its modal call. The
// progress windows take a title and a maximum first, then positions, and the label and bar are
// read back after each change. Cancelling sets a flag that the working loop has to poll itself.
// For the font dialog a callback is registered before xChangeGridFont, which blocks until F12 or
// Esc closes the dialog.
TEST(ProgressTerm, StepsShowCountOverMaximumAndCancelStopsTheLoop) {
  TFormProgressTerm bar;
  EXPECT_TRUE(bar.isVisible());  // visible as soon as it is created
  EXPECT_EQ(bar.pos(), QPoint(100, 100));
  EXPECT_TRUE(bar.ProgressBar->isVisible());
  bar.SetTitle("  고객자료 변환 ");
  EXPECT_EQ(bar.GroupBoxData->title(), " 고객자료 변환 ");
  bar.SetMax(10);
  int done = 0;
  for (int i = 0; i < 10; ++i) {
    ++done;
    bar.StepIt();
    if (i == 2) {
      EXPECT_EQ(bar.LabelCnt->text(), "3 / 10");
      EXPECT_EQ(bar.ProgressBar->value(), 3);
      QTest::keyClick(&bar, Qt::Key_F12);  // the user presses "작업중단[F12]"
      EXPECT_FALSE(bar.isVisible());       // hidden at once
    }
    // The key click is handled before it returns, so the flag is already set in the pass with i ==
    // 2 and done stays at 3.
    if (bar.Cancelled) break;
  }
  EXPECT_EQ(done, 3);
  // A cancelled, hidden window still accepts positions and updates its label.
  bar.SetPosition(7);
  EXPECT_EQ(bar.LabelCnt->text(), "7 / 10");
}

TEST(Progress, NumberShowsOnlyAboveOneHundred) {
  TFormProgress bar;
  bar.SetTitle("인쇄");
  EXPECT_EQ(bar.GroupBoxData->title(), " 인쇄 ");
  bar.SetMax(50);
  bar.SetPosition(20);
  // With a maximum of 50 the bar moves but the label stays empty; with 5000 it shows the position
  // alone, without the maximum.
  EXPECT_EQ(bar.LabelCnt->text(), "");
  EXPECT_EQ(bar.ProgressBar->value(), 20);
  bar.SetMax(5000);
  bar.SetPosition(1234);
  EXPECT_EQ(bar.LabelCnt->text(), "1234");
}

TEST(FontChange, EmptySampleShowsTheStockTextAndOkSetsTheGridFont) {
  QStandardItemModel model(2, 2);
  QTableView grid;
  grid.setModel(&model);
  QFont start = grid.font();
  start.setPointSize(10);
  grid.setFont(start);
  bool seen = false;
  ftest::whenModal<TFormFontChange>([&](TFormFontChange* d) {
    EXPECT_EQ(d->LabelFont->text(), "현재 지정된 글씨체와 크기입니다");
    EXPECT_EQ(d->windowTitle(), " 폰트(Font)지정");
    EXPECT_EQ(d->SpinEditFSize->value(), 10);
    d->SpinEditFSize->setValue(14);
    EXPECT_EQ(d->LabelFont->font().pointSize(), 14);  // the sample follows
    seen = true;
    QTest::keyClick(d, Qt::Key_F12);
  });
  EXPECT_TRUE(xChangeGridFont(&grid));
  EXPECT_TRUE(seen);
  EXPECT_EQ(grid.font().pointSize(), 14);
  // The header has a font of its own, so it is checked apart from the grid.
  EXPECT_EQ(grid.horizontalHeader()->font().pointSize(), 14);
}

TEST(FontChange, SampleGoesIntoTheCaptionAndEscKeepsTheFont) {
  QStandardItemModel model(1, 1);
  QTableView grid;
  grid.setModel(&model);
  const QFont before = grid.font();
  ftest::whenModal<TFormFontChange>([&](TFormFontChange* d) {
    EXPECT_EQ(d->windowTitle(), " 폰트(Font)지정 : 고객명단");
    EXPECT_EQ(d->LabelFont->text(), "고객명단");
    // Changes the dialog alone: Esc must leave the grid at the font copied above.
    d->SpinEditFSize->setValue(30);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(xChangeGridFont(&grid, "고객명단"));
  EXPECT_EQ(grid.font(), before);
}
