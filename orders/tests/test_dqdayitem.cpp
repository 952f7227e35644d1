// The product picker " 제품선택": search, price column, choice.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "MenusTestSupport.h"
#include "orderlib/uDQPrtRegistry.h"
#include "orderlib/uLibDQPrt.h"
#include "shell/xHandOff.h"
#include "tables/xTableModel.h"
#include "entry/uDQDayItem.h"
#include "entry/uMenuScreens.h"
#include "grids/xGridSupport.h"

namespace {

// The rows are written out of display order on purpose: the third value sorts them, so B20 (001)
// is shown before A10 (002). A30 has just its first price, which the format test uses, and C40
// carries the "X" mark.
void writeShop() {
  mtest::writeProducts({{"A10", "짜장면", "002", QString(), 6000, 5500, 5800, 5700, 5600},
                        {"B20", "짬뽕", "001", QString(), 7000, 6500, 6800, 6700, 6600},
                        {"A30", "탕수육", "003", QString(), 15000},
                        {"Q\"1", "따옴표", "004", QString(), 1},
                        {"C40", "숨김", "005", QStringLiteral("X"), 2}});
}

// The model loads rows in portions, so all are fetched before they are counted. Column 0 holds the
// product code.
QStringList shownCodes(TFormDQDayItem& f) {
  f.model()->fetchAll();
  QStringList out;
  for (int r = 0; r < f.model()->rowCount(); ++r) out << f.model()->index(r, 0).data().toString();
  return out;
}

}  // namespace

// The text is trimmed and compared literally: " 30 " finds A30, a lone quote finds Q"1, and text
// that looks like a filter expression matches no code. A search without a match lists all five
// products, with the first row current.
TEST(DQDayItem, SearchIsAContainmentOnTheCodeAndFallsBackToEveryProduct) {
  ftest::RecordingMessages messages;
  writeShop();
  struct Case {
    const char* text;
    QStringList codes;
  };
  const QStringList all = {"B20", "A10", "A30", "Q\"1", "C40"};  // display order, hidden ones too
  for (const Case& c : {Case{"", all}, Case{"A", {"A10", "A30"}}, Case{" 30 ", {"A30"}}, Case{"ZZ", all},
                        Case{"\"", {"Q\"1"}}, Case{"\" .OR. \"", all}, Case{"']", all}, Case{"😀", all}}) {
    TFormDQDayItem f;
    f.setFilterText(QString::fromUtf8(c.text));
    f.show();
    EXPECT_EQ(shownCodes(f), c.codes) << c.text;
    EXPECT_EQ(f.model()->currentRow(), 0) << c.text;
  }
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(DQDayItem, GridColumnsAndFormats) {
  ftest::RecordingMessages messages;
  writeShop();
  TFormDQDayItem f;
  f.show();
  QStringList titles;
  for (int c = 0; c < f.model()->columnCount(); ++c) titles << f.model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titles, (QStringList{"약명", "제품명", "구분", " 제품단가", " 이벤트가", " 회원가/1", " 회원가/2",
                                 " 회원가/3", "참고사항", "ORD", "제외"}));
  // Row 2 is A30, whose other prices are zero. The same zero shows as blank in DQG11 and as "0" in
  // DQG06, because the two columns use different formats.
  EXPECT_EQ(f.model()->index(2, f.columnOf("DQG03")).data().toString(), QStringLiteral("15,000"));
  EXPECT_EQ(f.model()->index(2, f.columnOf("DQG11")).data().toString(), QString());  // "#,###,###"
  EXPECT_EQ(f.model()->index(2, f.columnOf("DQG06")).data().toString(), QStringLiteral("0"));
  EXPECT_EQ(f.colors()->columnColor(0), QColor(Qt::yellow));
}

TEST(DQDayItem, PriceColumnInUse) {
  ftest::RecordingMessages messages;
  writeShop();
  struct Case {
    const char* mode;
    int grade;
    const char* field;
  };
  // Mode "3" picks the column by member grade: 1 to 3 give DQG06 to DQG08, and grade 0 falls back
  // to DQG03. Mode "2" gives DQG11 here, and modes "1" and empty give DQG03, even with grade 2.
  for (const Case c : {Case{"3", 2, "DQG07"}, Case{"3", 1, "DQG06"}, Case{"3", 3, "DQG08"}, Case{"3", 0, "DQG03"},
                       Case{"2", 1, "DQG11"}, Case{"1", 2, "DQG03"}, Case{"", 0, "DQG03"}}) {
    EXPECT_EQ(DayItemRules::PriceField(QString::fromLatin1(c.mode), c.grade), QString::fromLatin1(c.field));
  }
  TFormDQDayItem f;
  f.PriceHighlight = true;
  f.PriceMode = QStringLiteral("3");
  f.MemberGrade = 2;
  f.show();
  // Comparing two truth values checks both directions at once: DQG07 must be pale blue and the
  // other four price columns must not be.
  for (const char* field : {"DQG03", "DQG06", "DQG07", "DQG08", "DQG11"})
    EXPECT_EQ(f.colors()->columnColor(f.columnOf(field)) == xPaleBlue(), QByteArray(field) == "DQG07") << field;
  TFormDQDayItem plain;
  plain.PriceMode = QStringLiteral("3");
  plain.MemberGrade = 2;
  plain.show();
  // Without `PriceHighlight` the same mode and grade leave the column with no colour set, which is
  // an invalid QColor.
  EXPECT_FALSE(plain.colors()->columnColor(plain.columnOf("DQG07")).isValid());
}

// The list opens on B20, so one Down leads to A10. No price mode is set, so the price is the plain
// 6,000. Return and F12 both accept, while Esc leaves the chosen code empty.
TEST(DQDayItem, OkReturnsCodeNameAndPriceOfTheCurrentRow) {
  ftest::RecordingMessages messages;
  writeShop();
  for (int key : {int(Qt::Key_Return), int(Qt::Key_F12)}) {
    TFormDQDayItem f;
    f.show();
    QTest::keyClick(f.Grid, Qt::Key_Down);
    QTest::keyClick(f.Grid, static_cast<Qt::Key>(key));
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.ChosenCode, QStringLiteral("A10"));
    EXPECT_EQ(f.ChosenName, QStringLiteral("짜장면"));
    EXPECT_EQ(f.ChosenPrice, 6000);
  }
  TFormDQDayItem f;
  f.show();
  QTest::keyClick(f.Grid, Qt::Key_Escape);
  EXPECT_EQ(f.result(), QDialog::Rejected);
  EXPECT_TRUE(f.ChosenCode.isEmpty());
}

TEST(DQDayItem, DoubleClickChoosesTheRow) {
  ftest::RecordingMessages messages;
  writeShop();
  TFormDQDayItem f;
  f.show();
  // The cell's rectangle is in viewport coordinates, so the clicks go to the viewport. Row 2 in
  // display order is A30.
  const QRect r = f.Grid->visualRect(f.model()->index(2, 1));
  QTest::mouseClick(f.Grid->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(f.Grid->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(f.ChosenCode, QStringLiteral("A30"));
}

TEST(DQDayItem, TheOrderLibraryPicksThroughIt) {
  ftest::RecordingMessages messages;
  writeShop();
  RegisterMenuScreens();
  ASSERT_TRUE(xOrderLibRegistered(QStringLiteral("TFormDQDayItem")));
  // Set up before `PickProduct`, which blocks until the picker closes. The search text "B" leaves
  // B20 as the current row, F12 takes it, and the pick comes back with quantity 1.
  ftest::whenModal<TFormDQDayItem>([](TFormDQDayItem* d) {
    EXPECT_FALSE(d->PriceHighlight);
    QTest::keyClick(d->Grid, Qt::Key_F12);
  });
  TDQItemPick pick;
  EXPECT_TRUE(PickProduct(QStringLiteral("B"), pick));
  EXPECT_EQ(pick.Code, QStringLiteral("B20"));
  EXPECT_EQ(pick.Name, QStringLiteral("짬뽕"));
  EXPECT_EQ(pick.Price, 7000);
  EXPECT_EQ(pick.Quantity, 1);
}

TEST(DQDayItem, AMissingProductTableGivesTheEngineMessageAndAnEmptyList) {
  ftest::RecordingMessages messages;
  TFormDQDayItem f;
  f.show();
  EXPECT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(f.model()->rowCount(), 0);
  // With no row to choose, F12 must not accept: the picker stays open until it is rejected.
  QTest::keyClick(f.Grid, Qt::Key_F12);
  EXPECT_TRUE(f.isVisible());
  f.reject();
}
