// The list dialogs' grid over their buttons: a double-click on a row presses
// the dialog's row button, never while it is off nor below the last row, and
// the buttons stand at the two ends of their row. Their first show: an error
// of the opening lets the table go before it is told, and the dialog still
// comes up with the keys in its grid.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <stdexcept>

#include "tests/FoundationTestSupport.h"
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

TEST(OpenListDialog, AnOpeningErrorLetsTheTableGoBeforeItIsToldAndTheGridStillTakesTheKeys) {
  const struct {
    const char* what;
    bool fails;
    int letGo;
    QStringList told;
  } cases[] = {
      {"opens", false, 0, {}},
      {"fails", true, 1, {QStringLiteral("디스크 오류")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ftest::RecordingMessages messages;
    LaidListDialog d;
    int letGo = 0;
    int toldBeforeLetGo = -1;
    xOpenListDialog(
        &d.dialog, d.grid, QStringLiteral("OpenListDialogTest"), 10, 20,
        [&] {
          if (c.fails) throw std::runtime_error("디스크 오류");
        },
        [&] {
          ++letGo;
          toldBeforeLetGo = int(messages.texts.size());
        });
    EXPECT_EQ(letGo, c.letGo);
    if (c.fails) {
      EXPECT_EQ(toldBeforeLetGo, 0);
    }
    ASSERT_EQ(messages.texts.size(), c.told.size());
    for (int i = 0; i < c.told.size(); ++i)
      EXPECT_TRUE(messages.texts[i].contains(c.told[i])) << messages.texts[i].toStdString();
    EXPECT_TRUE(d.grid->hasFocus());
  }
}

}  // namespace
