// Rows a line of their font apart: a grid's rows follow its font up and
// back down, a list's items are never shorter than a line, and the check
// over a window names the grid that is drawn too tight.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/xRowsApart.h"

namespace {

int least(const QWidget* w) { return QFontMetrics(w->font()).lineSpacing() + 2; }

QFont atPixels(const QWidget* w, int pixels) {
  QFont f = w->font();
  f.setPixelSize(pixels);
  return f;
}

}  // namespace

TEST(RowsApart, AGridsRowsFollowItsFontUpAndBackDown) {
  QTableView grid;
  QStandardItemModel model(3, 2);
  for (int r = 0; r < 3; ++r) model.setItem(r, 0, new QStandardItem(QStringLiteral("짜장면 %1").arg(r)));
  grid.setModel(&model);
  xRowsApart(&grid, 20);
  // The grid's own height while its font needs less; more when the font
  // needs it, for the rows it holds and the rows to come.
  const struct { int pixels; } fonts[] = {{10}, {24}, {40}, {12}};
  for (const auto& f : fonts) {
    grid.setFont(atPixels(&grid, f.pixels));
    const int want = std::max(20, least(&grid));
    SCOPED_TRACE(f.pixels);
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), want);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(grid.rowHeight(r), want) << "row " << r;
    EXPECT_TRUE(xRowsApartFaults(&grid).isEmpty()) << xRowsApartFaults(&grid).join('\n').toStdString();
  }
}

TEST(RowsApart, AGridMadeAgainKeepsOneRuleAtTheLatestHeight) {
  QTableView grid;
  xRowsApart(&grid, 20);
  xRowsApart(&grid, 30);
  grid.setFont(atPixels(&grid, 10));
  EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), std::max(30, least(&grid)));
  EXPECT_EQ(grid.findChildren<QObject*>(QStringLiteral("xRowsApart")).size(), 1);
}

TEST(RowsApart, AListsItemsStandALineApartAtAnyFont) {
  QListWidget list;
  list.addItems({QStringLiteral("2024.03.05 짜장면"), QStringLiteral("2024.03.06 탕수육")});
  xRowsApart(&list);
  for (int pixels : {11, 18, 36}) {
    list.setFont(atPixels(&list, pixels));
    SCOPED_TRACE(pixels);
    EXPECT_GE(list.sizeHintForRow(0), least(&list));
    EXPECT_TRUE(xRowsApartFaults(&list).isEmpty()) << xRowsApartFaults(&list).join('\n').toStdString();
  }
}

TEST(RowsApart, TheCheckNamesATightGridAndLeavesPopUpListsAlone) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* tight = new QTableView(&window);
  tight->setObjectName(QStringLiteral("GridTight"));
  tight->setFont(atPixels(tight, 30));
  tight->verticalHeader()->setMinimumSectionSize(5);
  tight->verticalHeader()->setDefaultSectionSize(20);
  auto* apart = new QTableView(&window);
  apart->setObjectName(QStringLiteral("GridApart"));
  xRowsApart(apart, 20);
  auto* combo = new QComboBox(&window);
  combo->addItems({QStringLiteral("가"), QStringLiteral("나")});
  for (QWidget* w : {static_cast<QWidget*>(tight), static_cast<QWidget*>(apart), static_cast<QWidget*>(combo)})
    layout->addWidget(w);
  const QStringList faults = xRowsApartFaults(&window);
  ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
  EXPECT_TRUE(faults[0].startsWith(QStringLiteral("GridTight (QTableView): rows 20 high"))) << faults[0].toStdString();
  // The same grid with rows of its own: the shortest row counts.
  QStandardItemModel model(2, 1);
  tight->setModel(&model);
  tight->verticalHeader()->setDefaultSectionSize(least(tight));
  EXPECT_TRUE(xRowsApartFaults(&window).isEmpty());
  tight->setRowHeight(1, 12);
  EXPECT_EQ(xRowsApartFaults(&window).size(), 1);
}
