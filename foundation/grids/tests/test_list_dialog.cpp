// The list dialogs' grid over their buttons: a double-click on a row presses
// the dialog's row button, never while it is off nor below the last row, and
// the buttons stand at the two ends of their row.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "grids/xGridSupport.h"

namespace {

struct LaidListDialog {
  QDialog dialog;
  QTableView* grid = new QTableView(&dialog);
  QStandardItemModel* model = new QStandardItemModel(2, 2, &dialog);
  QPushButton* left = new QPushButton(QStringLiteral("왼쪽"), &dialog);
  QPushButton* ok = new QPushButton(QStringLiteral("자료선택[F12]"), &dialog);
  QPushButton* cancel = new QPushButton(QStringLiteral("선택취소[Esc]"), &dialog);
  int presses = 0;

  LaidListDialog() {
    grid->setModel(model);
    xLayListDialog(&dialog, grid, {left}, {ok, cancel}, QSize(500, 300), ok);
    QObject::connect(ok, &QPushButton::clicked, [this] { ++presses; });
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
};

TEST(LayListDialog, DoubleClickPressesTheRowButtonOnlyOnARowWhileItIsOn) {
  const struct {
    const char* what;
    bool on;
    bool onRow;
    int presses;
  } cases[] = {
      {"on, on a row", true, true, 1},
      {"off, on a row", false, true, 0},
      {"on, below the last row", true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LaidListDialog d;
    d.ok->setEnabled(c.on);
    const QPoint at =
        c.onRow ? d.grid->visualRect(d.model->index(1, 0)).center() : QPoint(5, d.grid->viewport()->height() - 5);
    ASSERT_EQ(d.grid->indexAt(at).isValid(), c.onRow);
    QTest::mouseClick(d.grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(d.grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(d.presses, c.presses);
  }
}

TEST(LayListDialog, ButtonsStandAtBothEndsUnderTheGrid) {
  LaidListDialog d;
  EXPECT_EQ(d.dialog.size(), QSize(500, 300));
  const int right = d.dialog.width() - d.dialog.layout()->contentsMargins().right();
  EXPECT_EQ(d.left->x(), d.grid->x());
  EXPECT_EQ(d.cancel->geometry().right() + 1, right);
  EXPECT_LT(d.ok->x(), d.cancel->x());
  EXPECT_GT(d.ok->x(), d.left->geometry().right() + 50);
  EXPECT_GE(d.left->y(), d.grid->geometry().bottom());
}

}  // namespace
