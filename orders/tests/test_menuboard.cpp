// The menu boards: the MenuBoard model and both windows driven by clicks.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "MenusTestSupport.h"
#include "testsupport/TestHome.h"
#include "entry/uDQDayList.h"
#include "entry/uDQDayList2.h"
#include "entry/uMenuBoard.h"

namespace {

// Fills a record's lines from slot 1 upward and leaves slot 0 alone, since the tests count menu
// lines from 1. Names and prices come from the slot, not the product: {{"P003", 2}, {"P003", 1}}
// gives names 이름1 and 이름2 with prices 100 and 200. That lets a test see which line a value came
// from. Pass no more than kMenuLines pairs, as nothing here checks the count.
TLibMenuRecord lines(std::initializer_list<std::pair<const char*, int>> items) {
  TLibMenuRecord r;
  int k = 0;
  for (const auto& [code, qty] : items) {
    ++k;
    r.Codes[k] = QString::fromUtf8(code);
    r.Names[k] = QStringLiteral("이름") + QString::number(k);
    r.Prices[k] = 100 * k;
    r.Quantities[k] = qty;
    r.Kinds[k] = QStringLiteral("    ");
  }
  return r;
}

QStringList codesOf(const TLibMenuRecord& r) {
  QStringList out;
  for (int k = 1; k <= kMenuLines; ++k) out << r.Codes[k];
  return out;
}

QList<int> quantitiesOf(const TLibMenuRecord& r) {
  QList<int> out;
  for (int k = 1; k <= kMenuLines; ++k) out << r.Quantities[k];
  return out;
}

// What the window system gives for a double click: press, release, press,
// double click, release.
void doubleClick(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QTest::mouseClick(w, Qt::LeftButton);
  QTest::mousePress(w, Qt::LeftButton);
  // Built by hand and sent between the second press and its release. The widget thus gets two
  // presses, two releases and one double click event, and a board that counted the double click on
  // top of both presses would add 3 instead of 2.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &dbl);
  QTest::mouseRelease(w, Qt::LeftButton);
}

void click(QWidget* w, int times = 1) {
  for (int i = 0; i < times; ++i) QTest::mouseClick(w, Qt::LeftButton);
}

}  // namespace

TEST(MenuBoard, ProductsInDisplayOrderWithoutHiddenOnes) {
  // Each row is a code, a name, a display order and an optional flag. The rows are written out of
  // display order on purpose. "X" hides X9 and leaves no gap in the cells, while "_" on D4 does
  // not hide it. C3 and D4 share order 003 and are expected in that sequence.
  mtest::writeProducts({{"B2", "비빔밥", "002"},
                        {"A1", "짜장면", "001"},
                        {"X9", "숨김메뉴", "003", "X"},
                        {"C3", "짬뽕", "003"},
                        {"D4", "탕수육", "003", "_"}});
  MenuBoard b(107);
  b.LoadProducts(xServerPath());
  ASSERT_EQ(b.usedCells(), 4);
  // Codes come back padded with blanks to four characters, so a comparison with plain "A1" would
  // fail.
  EXPECT_EQ(b.cell(1).code, QStringLiteral("A1  "));
  EXPECT_EQ(b.cell(1).name, QStringLiteral("짜장면"));
  EXPECT_EQ(b.cell(2).code, QStringLiteral("B2  "));
  EXPECT_EQ(b.cell(3).code, QStringLiteral("C3  "));
  EXPECT_EQ(b.cell(4).code, QStringLiteral("D4  "));
  EXPECT_FALSE(b.cell(5).used());
}

TEST(MenuBoard, BoardFullStopsReading) {
  // Three products more than the board has cells: P108 to P110 find no place, and the last cell
  // holds P107.
  mtest::writeProducts(mtest::numberedProducts(110));
  MenuBoard b(107);
  b.LoadProducts(xServerPath());
  EXPECT_EQ(b.usedCells(), 107);
  EXPECT_EQ(b.cell(107).code, QStringLiteral("P107"));
}

TEST(MenuBoard, MergeAndResultTable) {
  mtest::writeProducts(mtest::numberedProducts(20));
  struct Case {
    const char* what;
    TLibMenuRecord in;
    std::vector<int> clicks;  // +1 on these cells, in this order
    QStringList codes;        // first lines of the result
    QList<int> quantities;
  };
  const std::vector<Case> cases = {
      {"two lines of one product become one", lines({{"P003", 2}, {"P003", 1}}), {}, {"P003"}, {3}},
      {"cell order, not click order", lines({}), {9, 2, 5, 2}, {"P002", "P005", "P009"}, {2, 1, 1}},
      {"a line of a product without a cell is dropped",
       lines({{"P004", 1}, {"ZZZ", 5}, {"P001", 2}}),
       {},
       {"P001", "P004"},
       {2, 1}},
      {"trailing blanks of a line's code do not matter", lines({{"P007  ", 1}}), {}, {"P007"}, {1}},
  };
  for (const Case& c : cases) {
    // A new board for each case, because Merge and AddOne change the cells' quantities and would
    // carry them into the next case.
    MenuBoard b(172);
    b.LoadProducts(xServerPath());
    b.Merge(c.in);
    // Clicks come on top of the merged quantities. In the click case 9, 2, 5, 2 leaves cell 2 at 2
    // and cells 5 and 9 at 1, so the result lists P002, P005, P009.
    for (int i : c.clicks) b.AddOne(i);
    const TLibMenuRecord r = b.Result(c.in);
    for (int k = 1; k <= kMenuLines; ++k) {
      if (k <= c.codes.size()) {
        EXPECT_EQ(r.Codes[k], c.codes[k - 1]) << c.what << " line " << k;
        EXPECT_EQ(r.Quantities[k], c.quantities[k - 1]) << c.what << " line " << k;
        EXPECT_EQ(r.Names[k], c.in.Names[k]) << c.what << " line " << k;  // kept from the copy
      } else {
        EXPECT_TRUE(r.Codes[k].isEmpty()) << c.what << " line " << k;
        EXPECT_TRUE(r.Names[k].isEmpty()) << c.what << " line " << k;
        EXPECT_TRUE(r.Kinds[k].isEmpty()) << c.what << " line " << k;
        EXPECT_EQ(r.Prices[k], 0) << c.what << " line " << k;
        EXPECT_EQ(r.Quantities[k], 0) << c.what << " line " << k;
      }
    }
  }
}

TEST(MenuBoard, FifteenCellsWithAQuantityReturnTheFirstFourteen) {
  mtest::writeProducts(mtest::numberedProducts(20));
  MenuBoard b(107);
  b.LoadProducts(xServerPath());
  // Clicked from the last cell to the first, so cell 15 gets its quantity before the others and is
  // still the one left out: cell order decides, not click order.
  for (int i = 15; i >= 1; --i) b.AddOne(i);
  const TLibMenuRecord r = b.Result(TLibMenuRecord{});
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(r.Codes[k], QStringLiteral("P%1").arg(k, 3, 10, QLatin1Char('0')));
}

TEST(MenuBoard, QuantityNeverBelowZeroAndUnusedCellsDoNothing) {
  mtest::writeProducts(mtest::numberedProducts(3));
  MenuBoard b(107);
  b.LoadProducts(xServerPath());
  // True although the quantity was already 0: the return value tells that the cell holds a
  // product, not that its quantity changed. Cell 4 is unused here, and 0 and 200 lie outside the
  // board.
  EXPECT_TRUE(b.TakeOne(1));
  EXPECT_EQ(b.cell(1).quantity, 0);
  EXPECT_FALSE(b.AddOne(4));
  EXPECT_FALSE(b.AddOne(0));
  EXPECT_FALSE(b.TakeOne(200));
}

// ---- windows ----------------------------------------------------------------------------

TEST(MenuBoardWindow, ClicksColoursAndOk) {
  ftest::RecordingMessages messages;
  mtest::writeProducts(mtest::numberedProducts(30));
  TFormDQDayList f;
  // Lines is both input and output: set it before show(), which puts P010's quantity on cell 10,
  // and read it again after the window is accepted or rejected.
  f.Lines = lines({{"P010", 1}});
  f.show();
  EXPECT_EQ(f.ButtonOK->text(), QStringLiteral("선택된 제품으로 주문처리[F12]"));
  EXPECT_EQ(f.ButtonCancel->text(), QStringLiteral("선택작업을 취소합니다[Esc]"));
  EXPECT_EQ(f.codeCell(107)->objectName(), QStringLiteral("Code107"));
  EXPECT_EQ(f.panels().size(), 4);
  EXPECT_EQ(f.quantityCell(10)->text(), QStringLiteral("1"));
  EXPECT_EQ(f.quantityCell(10)->background(), TMenuBoardView::Red());
  EXPECT_EQ(f.quantityCell(3)->background(), TMenuBoardView::Grey());

  click(f.nameCell(3), 2);  // name: +1 each
  click(f.codeCell(3));     // code: +1
  EXPECT_EQ(f.quantityCell(3)->text(), QStringLiteral("3"));
  EXPECT_EQ(f.quantityCell(3)->background(), TMenuBoardView::Red());
  click(f.quantityCell(3));  // -1
  EXPECT_EQ(f.quantityCell(3)->text(), QStringLiteral("2"));
  click(f.quantityCell(10));
  EXPECT_EQ(f.quantityCell(10)->text(), QStringLiteral("0"));
  EXPECT_EQ(f.quantityCell(10)->background(), TMenuBoardView::Grey());
  click(f.quantityCell(10));  // at 0 it stays 0
  EXPECT_EQ(f.quantityCell(10)->text(), QStringLiteral("0"));
  doubleClick(f.nameCell(1));  // a double click: two clicks
  EXPECT_EQ(f.quantityCell(1)->text(), QStringLiteral("2"));
  click(f.nameCell(31));  // an empty cell
  // With 30 products cell 31 has none, so its quantity stays blank rather than "0".
  EXPECT_TRUE(f.quantityCell(31)->text().isEmpty());

  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(codesOf(f.Lines).mid(0, 3), (QStringList{"P001", "P003", ""}));
  EXPECT_EQ(quantitiesOf(f.Lines).mid(0, 3), (QList<int>{2, 2, 0}));
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(MenuBoardWindow, HiddenProductLineDroppedOnOkKeptOnCancel) {
  ftest::RecordingMessages messages;
  auto rows = mtest::numberedProducts(5);
  rows[1].hidden = QStringLiteral("X");  // P002
  mtest::writeProducts(rows);
  const TLibMenuRecord order = lines({{"P002", 3}, {"P004", 1}});
  {
    TFormDQDayList2 f;
    f.Lines = order;
    f.show();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    // Cancel must give back the whole order, including the P002 line that has no cell on the
    // board.
    EXPECT_EQ(f.Lines, order);
  }
  TFormDQDayList2 f;
  f.Lines = order;
  f.show();
  EXPECT_EQ(f.ButtonOK->text(), QStringLiteral("주문[F12]"));
  EXPECT_EQ(f.codeCell(1), nullptr);
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(codesOf(f.Lines).mid(0, 2), (QStringList{"P004", ""}));
  EXPECT_EQ(f.Lines.Quantities[1], 1);
}

TEST(MenuBoardWindow, HoverAndPressColours) {
  ftest::RecordingMessages messages;
  mtest::writeProducts(mtest::numberedProducts(3));
  TFormDQDayList2 f;
  f.show();
  // Press and release are sent apart because the red is checked while the button is still down.
  QTest::mousePress(f.nameCell(2), Qt::LeftButton);
  EXPECT_EQ(f.nameCell(2)->background(), TMenuBoardView::Red());
  QTest::mouseRelease(f.nameCell(2), Qt::LeftButton);
  // Sent to the panel itself, not to a cell, with no button held: afterwards cell 2 is expected
  // back at grey.
  QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), f.panels().first()->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(f.panels().first(), &move);
  EXPECT_EQ(f.nameCell(2)->background(), TMenuBoardView::Grey());
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(f.nameCell(1), &enter);
  EXPECT_EQ(f.nameCell(1)->background(), TMenuBoardView::White());
}

TEST(MenuBoardWindow, ScreenshotOf172CellBoard) {
  ftest::RecordingMessages messages;
  const char* names[] = {"짜장면", "짬뽕",   "볶음밥", "탕수육",   "군만두",   "울면",   "우동",   "잡채밥",
                         "깐풍기", "양장피", "유산슬", "마파두부", "고추잡채", "팔보채", "기스면", "간짜장"};
  std::vector<mtest::Product> rows;
  // The 16 names repeat, with the number added from the 17th product on: product 17 is 짜장면17 and
  // product 150 is 울면150. Code and display order both follow i, so "0020" lands on cell 20.
  for (int i = 1; i <= 150; ++i)
    rows.push_back({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                    QString::fromUtf8(names[(i - 1) % 16]) + (i > 16 ? QString::number(i) : QString()),
                    QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
  mtest::writeProducts(rows);
  TFormDQDayList2 f;
  f.Lines = lines({{"0001", 2}, {"0004", 1}, {"0020", 3}});
  f.show();
  f.move(0, 0);
  click(f.nameCell(2));
  QApplication::processEvents();
  const QString path = QString::fromStdString(odtest::artefactDir()) + "/menuboard-172.png";
  // The picture is only saved, not compared with another; the test fails here if the file cannot
  // be written.
  ASSERT_TRUE(f.grab().save(path));
  EXPECT_EQ(f.quantityCell(20)->text(), QStringLiteral("3"));
}
