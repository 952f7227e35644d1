// The quote list and the entry dialog, driven by keys under the offscreen
// platform, with a product picker registered as the order screens do.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "testsupport/QtWait.h"
#include "QuoteTestSupport.h"
#include "testsupport/TestHome.h"
#include "finder/tests/ScreenTestSupport.h"
#include "orderlib/uDQPrtRegistry.h"
#include "orderlib/uLibDQPrt.h"
#include "grids/xGridSupport.h"
#include "quote/uKVGJItem.h"
#include "quote/uKVGJMain.h"
#include "tables/xTableModel.h"
#include "widgets/xEdit.h"

using qtest::addQuote;
using qtest::no;

namespace {

// exec() answers Accepted at once without showing anything, so a pick completes inside the key
// press that asked for it. The product is fixed (A12, 짬뽕, 6500). The filter text is static because
// the picker is made by the registered factory and the test holds no pointer to the instance.
class StandInPicker : public QDialog, public IxDQDayItem {
 public:
  explicit StandInPicker(QWidget* owner) : QDialog(owner) {}
  int exec() override { return Accepted; }
  void setFilterText(const QString& f) override { filter = f; }
  void setPriceHighlight(bool) override {}
  QString chosenCode() const override { return "A12"; }
  QString chosenName() const override { return "짬뽕"; }
  int chosenPrice() const override { return 6500; }
  static inline QString filter;
};

using tdtest::shoot;
using tdtest::typeText;

class QuoteScreens : public ::testing::Test {
 protected:
  qtest::QuoteTables t;
  ftest::RecordingMessages messages;
  void SetUp() override {
    xRegisterDQDayItem([](QWidget* o) { return new StandInPicker(o); });
  }
  void TearDown() override { xRegisterDQDayItem({}); }
};

// Follows one quote from the empty dialog to the list: a picked row, a hand-typed row, the live
// totals, F12, and then the stored records as the list shows them.
TEST_F(QuoteScreens, NewQuoteByKeysWithAPickedProductShowsInTheList) {
  TFormKVGJMain list;
  list.show();
  QApplication::setActiveWindow(&list);
  ASSERT_TRUE(list.quotes().active());
  bool saw = false;
  // The poller has to exist before F2 is pressed: the key press returns only after the dialog has
  // closed, so everything done in the dialog runs from this callback. `saw` tells a dialog that
  // never opened from one that passed its checks.
  ftest::ModalPoller<TFormKVGJItem> poller([&](TFormKVGJItem& d) {
    saw = true;
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(d.xEditKVGJ01->text(), no(1));
    EXPECT_EQ(d.ComboBoxKVGJ12->currentText(), "별도");
    d.xEditKVGJ02->setFocus();
    d.xEditKVGJ02->selectAll();
    // Only the digits are typed; the field's mask supplies the dots, and the list later reads back
    // "2026.12.01".
    QTest::keyClicks(d.xEditKVGJ02, "20261201");
    d.xEditKVGJ04->setFocus();
    typeText(d.xEditKVGJ04, QStringLiteral("좋은상회"));
    d.Rows[0].Name->setFocus();
    typeText(d.Rows[0].Name, QStringLiteral("짬"));
    // Enter hands the typed text to the picker as its filter and then overwrites the row with the
    // pick: the name replaces "짬" and the code lands in the specification column.
    QTest::keyClick(d.Rows[0].Name, Qt::Key_Return);
    EXPECT_EQ(StandInPicker::filter, "짬");
    EXPECT_EQ(d.Rows[0].Name->text(), "짬뽕");
    EXPECT_EQ(d.Rows[0].Spec->text(), "A12");
    EXPECT_EQ(xQuoteAmount(d.Rows[0].Suea->text()), 1);
    EXPECT_EQ(d.Rows[0].Cost->text(), "6,500");
    // VAT goes on top in the mode a new quote starts with: 6,500 x 1 gives 650 VAT and a total of
    // 7,150.
    EXPECT_EQ(d.xEditKVGJ10->text(), "650");
    EXPECT_EQ(d.xEditKVGJ11->text(), "7,150");
    EXPECT_FALSE(d.Rows[0].Name->hasFocus());  // moved on after the pick
    // A second row typed by hand; a price past its mask cannot be typed.
    d.Rows[1].Name->setFocus();
    typeText(d.Rows[1].Name, QStringLiteral("수기"));
    d.Rows[1].Dans->setFocus();
    d.Rows[1].Dans->selectAll();
    // Thirteen digits are sent, but the dialog swallows a digit once eight unselected ones stand
    // in the field, so the amount cannot pass 99,999,999.
    QTest::keyClicks(d.Rows[1].Dans, "1234567890123");
    EXPECT_LE(xQuoteAmount(d.Rows[1].Dans->text()), 99999999);
    // Setting the text skips the key handling; the price reaches the row's record when the focus
    // moves on to the quantity.
    d.Rows[1].Dans->setText("1000");
    d.Rows[1].Suea->setFocus();
    d.Rows[1].Suea->selectAll();
    QTest::keyClicks(d.Rows[1].Suea, "3");
    d.Rows[0].Name->setFocus();  // leaves the quantity
    EXPECT_EQ(d.Rows[1].Cost->text(), "3,000");
    // 6,500 from the picked row plus 1,000 x 3 from the typed one.
    EXPECT_EQ(d.xEditKVGJ07->text(), "9,500");
    shoot(&d, "quote_item");
    QTest::keyClick(&d, Qt::Key_F12);
  });
  QTest::keyClick(&list, Qt::Key_F2);
  ASSERT_TRUE(saw);
  EXPECT_EQ(list.quoteModel()->rowCount(), 1);
  EXPECT_EQ(list.quotes().fieldText("KVGJ04"), "좋은상회");
  EXPECT_EQ(list.quotes().fieldText("KVGJ02"), "2026.12.01");
  // The stored total is 9,500 plus 950 VAT.
  EXPECT_EQ(list.quotes().table().number("KVGJ11"), 10450);
  ASSERT_EQ(list.lineModel()->rowCount(), 2);
  EXPECT_EQ(list.lineModel()->data(list.lineModel()->index(0, 0)).toString(), "짬뽕");
  // Column 4 holds the line amount and not the price. The first row cannot show the difference,
  // since its quantity is 1; the second can, with 1,000 x 3 = 3,000.
  EXPECT_EQ(list.lineModel()->data(list.lineModel()->index(0, 4)).toString(), "6,500");
  EXPECT_EQ(list.lineModel()->data(list.lineModel()->index(1, 4)).toString(), "3,000");
  EXPECT_EQ(list.LabelPos->text(), "1 / 1");
  shoot(&list, "quote_list");
  list.close();
}

// The quotes get different line counts, 3 and 5, so the number of rows alone tells whose lines the
// lower grid shows.
TEST_F(QuoteScreens, TheListShowsOnlyTheLinesOfTheCurrentQuote) {
  addQuote(t, 1, 3);
  addQuote(t, 2, 5);
  TFormKVGJMain list;
  list.show();
  QApplication::setActiveWindow(&list);
  EXPECT_EQ(list.quotes().fieldText("KVGJ01"), no(2));  // opens on the last quote
  EXPECT_EQ(list.lineModel()->rowCount(), 5);
  // Moving the current row is enough to make the line grid follow; nothing is refreshed by hand.
  list.quoteModel()->setCurrentRow(0);
  EXPECT_EQ(list.lineModel()->rowCount(), 3);
  EXPECT_EQ(list.LabelPos->text(), "1 / 2");
  // Yellow on the active tag's column, pale blue on the eighth.
  auto* delegate = static_cast<TColumnColorDelegate*>(list.DBGrid1->itemDelegate());
  EXPECT_EQ(delegate->columnColor(0), QColor(Qt::yellow));
  EXPECT_EQ(delegate->columnColor(1), QColor(Qt::white));
  EXPECT_EQ(delegate->columnColor(7), xPaleBlue());
  // F4 asks, then deletes the quote with its lines.
  messages.answer = true;
  QTest::keyClick(&list, Qt::Key_F4);
  EXPECT_EQ(messages.questions.value(0),
            "확실히 삭제하겠습니까 ?\r\r삭제를 할 경우 문서정보와 견적내역 모두 삭제됩니다.");
  // With quote 1 gone the list stands on quote 2, so the line grid goes back to five rows.
  EXPECT_EQ(list.quoteModel()->rowCount(), 1);
  EXPECT_TRUE(qtest::linesOf(t, 1).isEmpty());
  EXPECT_EQ(list.lineModel()->rowCount(), 5);
  // The first press removes the last quote; the second finds an empty list and gets the message
  // instead of a question.
  QTest::keyClick(&list, Qt::Key_F4);
  QTest::keyClick(&list, Qt::Key_F4);
  EXPECT_EQ(messages.messages.value(0), "삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.");
  EXPECT_EQ(list.lineModel()->rowCount(), 0);
  list.close();
}

// The dates run against the numbers: quote 1 is the later one. By number the last record is quote
// 2, by date it is quote 1, so the record the list opens on shows which order is in force.
TEST_F(QuoteScreens, DateOrderSurvivesClosingAndShowingAgain) {
  addQuote(t, 1, 0, false, {{"KVGJ02", "2026.05.01"}});
  addQuote(t, 2, 0, false, {{"KVGJ02", "2026.01.01"}});
  TFormKVGJMain list;
  list.show();
  QApplication::setActiveWindow(&list);
  // The sort dialog is answered with the key 2, which selects the date order; the yellow column
  // then moves from 0 to 1.
  ftest::ModalPoller<TFormKVGJSort> poller([](TFormKVGJSort& d) { QTest::keyClick(&d, Qt::Key_2); });
  QTest::keyClick(&list, Qt::Key_F6);
  ASSERT_EQ(poller.seen, 1);
  EXPECT_EQ(list.quotes().orderName(), "KVGJ02");
  auto* delegate = static_cast<TColumnColorDelegate*>(list.DBGrid1->itemDelegate());
  EXPECT_EQ(delegate->columnColor(1), QColor(Qt::yellow));
  list.close();
  list.show();
  QApplication::setActiveWindow(&list);
  EXPECT_EQ(list.quotes().orderName(), "KVGJ02");
  EXPECT_EQ(list.quotes().fieldText("KVGJ01"), no(1));  // last in date order
  list.close();
}

// Only the right to add is granted. Both ways into change mode are tried, the double click and F3,
// because a disabled button alone would not prove that they are closed too.
TEST_F(QuoteScreens, WithoutTheChangeRightADoubleClickOpensNothing) {
  addQuote(t, 1, 1);
  ftest::signIn({.add = true, .rep = false, .del = false, .sup = false});
  TFormKVGJMain list;
  list.show();
  QApplication::setActiveWindow(&list);
  EXPECT_FALSE(list.SpeedButtonRep->isEnabled());
  EXPECT_FALSE(list.SpeedButtonCopy->isEnabled());
  EXPECT_FALSE(list.SpeedButtonDel->isEnabled());
  EXPECT_FALSE(list.SpeedButtonPrt->isEnabled());  // no quote printer registered
  EXPECT_FALSE(list.SpeedButtonSet->isEnabled());
  int opened = 0;
  // If a dialog did open, rejecting it lets the test run on to the failing count instead of
  // hanging in the modal loop.
  ftest::ModalPoller<TFormKVGJItem> poller([&](TFormKVGJItem& d) {
    ++opened;
    d.reject();
  });
  const QRect cell = list.DBGrid1->visualRect(list.quoteModel()->index(0, 0));
  QTest::mouseDClick(list.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::keyClick(&list, Qt::Key_F3);
  // Leaves time for a dialog that opens late to be seen before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(opened, 0);
  list.close();
}

TEST_F(QuoteScreens, ADuplicateNumberAnsweredNoClosesWithoutSaving) {
  addQuote(t, 5, 1);
  TFormKVGJMain list;
  list.show();
  QApplication::setActiveWindow(&list);
  messages.answer = false;
  // Rejected is 0, so starting at -1 keeps a dialog that never appeared from passing as a rejected
  // one.
  int result = -1;
  ftest::ModalPoller<TFormKVGJItem> poller([&](TFormKVGJItem& d) {
    // Typed without padding; it must still collide with the stored, right-aligned number.
    d.xEditKVGJ01->setText("5");
    d.Rows[0].Name->setText("새품목");
    QTest::keyClick(&d, Qt::Key_F12);
    result = d.result();
  });
  QTest::keyClick(&list, Qt::Key_F2);
  EXPECT_EQ(result, int(QDialog::Rejected));
  EXPECT_EQ(messages.questions.value(0),
            "문서번호는\r중복되어서는 안됩니다.!\r\r새로운 문서번호를 자동으로 부여한 후\r저장하겠습니까 ?");
  EXPECT_EQ(list.quoteModel()->rowCount(), 1);
  EXPECT_EQ(qtest::linesOf(t, 5), QStringList({"1:품목1"}));
  list.close();
}

TEST_F(QuoteScreens, ChangeModeShowsTheQuoteWithTheNumberReadOnlyAndCopyProposesANewNumber) {
  // The two lines add up to 3,000 with VAT included: 3,000 / 11 = 272.7 gives 273 VAT and leaves
  // 2,727, the same sum the header carries.
  addQuote(t, 3, 2, false, {{"KVGJ04", "거래처"}, {"KVGJ12", "포함"}, {"KVGJ07", "2727"}});
  TFormKVGJMain list;
  list.show();
  QApplication::setActiveWindow(&list);
  {
    // The dialog is built but never run: its constructor loads the quote, so the fields can be
    // checked straight away.
    TFormKVGJItem d(QuoteMode::Change, list.quotes(), list.lines());
    EXPECT_TRUE(d.xEditKVGJ01->isReadOnly());
    EXPECT_EQ(d.xEditKVGJ01->text(), no(3));
    EXPECT_EQ(d.xEditKVGJ04->text(), "거래처");
    EXPECT_EQ(d.ComboBoxKVGJ12->currentText(), "포함");
    EXPECT_EQ(d.xEditKVGJ07->text(), "2,727");
    EXPECT_EQ(d.Rows[1].Name->text(), "품목2");
    // The third slot has no line behind it and shows the default quantity 1. The trim takes off
    // the padding of the number mask.
    EXPECT_EQ(d.Rows[2].Suea->text().trimmed(), "1");
    d.ComboBoxKVGJ12->setCurrentText("별도");  // recomputes: 3,000 + 300
    EXPECT_EQ(d.xEditKVGJ11->text(), "3,300");
  }
  {
    // A copy keeps the lines but not the customer, and 4 is the next number after the 3 it was
    // made from.
    TFormKVGJItem d(QuoteMode::Copy, list.quotes(), list.lines());
    EXPECT_FALSE(d.xEditKVGJ01->isReadOnly());
    EXPECT_EQ(d.xEditKVGJ01->text(), no(4));
    EXPECT_EQ(d.xEditKVGJ04->text(), "");
    EXPECT_EQ(d.Rows[0].Name->text(), "품목1");
  }
  list.close();
}

}  // namespace
