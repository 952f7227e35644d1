// The four windows of reports 1 to 4 driven by their keys: the scope edits
// and their defaults, Enter, F12 through a scripted page set-up, the print
// right, Esc, the place and the layout written at close, and the pickers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "MenuTestSupport.h"
#include "orderlib/uDQPrtRegistry.h"
#include "session/xSession.h"
#include "settings/xIniFile.h"
#include "foundation/tests/test_print_support.h"
#include "menu/uDQRep31.h"
#include "menu/uDQRep32.h"
#include "menu/uDQRep33.h"
#include "menu/uDQRep34.h"
#include "widgets/xEdit.h"

using namespace mtest;

namespace {

// Takes the place of the customer picker. exec() returns Accepted at once without showing
// anything, so a click on the picker button runs straight through and yields customer 2.
class SeekStandIn : public QDialog, public IxDQGuestSeek {
 public:
  using QDialog::QDialog;
  int exec() override { return Accepted; }
  void setFilter(int, const QString&) override {}
  TGuestSeekResult chosenGuest() const override {
    TGuestSeekResult r;
    r.RecNo = 1;
    r.CustomerNo = no(2);
    r.Name = "이영희";
    return r;
  }
};

// Two customers registered on different days of March 2024, each with one sale of a different
// product on 2024.03.05. A scope or filter can therefore be checked by which names and products
// turn up.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    addCustomer(t.dqm, 1,
                {{"KVM01", "김철수"}, {"DQM01", "2024.03.05"}, {"DQM16", "1"}, {"KVM32", "서울 강남구 역삼동"}});
    addCustomer(t.dqm, 2,
                {{"KVM01", "이영희"}, {"DQM01", "2024.03.01"}, {"DQM16", "0"}, {"KVM32", "서울 서초구 반포동"}});
    addProduct(t.dqg, "A001", "짜장", 5000);
    addProduct(t.dqg, "A002", "짬뽕", 6000);
    addSale(t.dqh, {"2024.03.05", "12:00", 1, "A001", "짜장", 2, 10000});
    addSale(t.dqh, {"2024.03.05", "12:10", 2, "A002", "짬뽕", 1, 6000});
    for (const char* f :
         {"dqprt#31.txt", "DQPRT#32.txt", "dqprt#33.txt", "DQprt#06.txt", "dqprt#34.txt", "DQPrt#05.txt"})
      copyTemplate(QLatin1String(f));
  }
  void TearDown() override {
    xSetSession({});
    xRegisterDQGuestSeek({});
    xRegisterDQDayItem({});
  }
  // The window shown, focus on its first edit.
  template <typename W>
  std::unique_ptr<W> open() {
    // Focus checks and key presses need an active window, hence the wait before the test goes on.
    // The caller owns the window.
    auto w = std::make_unique<W>();
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return w;
  }
  // F12 with a text-mode choice queued: the lines written.
  FixedClock clock;
  printtest::NoPrinters printers;
  // The members are built before SetUp fills the tables and destroyed after TearDown has run, in
  // reverse order of declaration.
  Tables t;
};

// Reads the stored place back from the ini file itself, so the tests check what was really written
// at close.
QString position(const QString& key, const char* name) {
  return xIniFile(xLogFile("KVPOSITION.INI")).value(key, QLatin1String(name));
}

// The three radio buttons stand for one day, one month and a from-to range, and the defaults
// follow the fixed date 2024.03.05. The range starts at the first of that month.
TEST_F(Windows, ScopeDefaultsAndEnterMovesOn) {
  auto w = open<TFormDQRep31>();
  EXPECT_TRUE(w->RadioButton1->isChecked());
  EXPECT_TRUE(w->MaskEdit1_FDATE->isVisible());
  EXPECT_FALSE(w->MaskEdit2_FDATE->isVisible());
  EXPECT_EQ(w->MaskEdit1_FDATE->text(), "2024.03.05");
  EXPECT_EQ(w->MaskEdit2_FDATE->text(), "2024.03");
  EXPECT_EQ(w->MaskEdit3_FDATE->text(), "2024.03.01");
  EXPECT_EQ(w->MaskEdit3_TDATE->text(), "2024.03.05");
  EXPECT_TRUE(w->RadioButtonF3->isChecked());
  // Choosing a scope swaps the visible edits and puts the focus in the first one of the new scope,
  // so the user can type at once.
  w->RadioButton3->click();
  EXPECT_TRUE(w->MaskEdit3_FDATE->isVisible());
  EXPECT_FALSE(w->MaskEdit1_FDATE->isVisible());
  EXPECT_TRUE(w->MaskEdit3_FDATE->hasFocus());
  QTest::keyClick(w->MaskEdit3_FDATE, Qt::Key_Return);
  EXPECT_TRUE(w->MaskEdit3_TDATE->hasFocus());
  QTest::keyClick(w->MaskEdit3_TDATE, Qt::Key_Return);
  EXPECT_TRUE(w->BitBtnOK->hasFocus());
  // Enter in the last edit moves to the OK button but neither prints nor closes the window.
  EXPECT_TRUE(w->isVisible());
  w->RadioButton2->click();
  EXPECT_TRUE(w->MaskEdit2_FDATE->hasFocus());
  QTest::keyClick(w->MaskEdit2_FDATE, Qt::Key_Return);
  EXPECT_TRUE(w->BitBtnOK->hasFocus());
}

TEST_F(Windows, F12PrintsTheSameTwiceAndEscStoresThePlace) {
  auto w = open<TFormDQRep31>();
  // The month scope is needed to get both customers: they were registered on 2024.03.01 and
  // 2024.03.05, so the default day would cover one date alone.
  w->RadioButton2->click();
  const QStringList first = f12(*w, "one.txt");
  const QStringList second = f12(*w, "two.txt");
  ASSERT_FALSE(first.isEmpty());
  // Equal output from two prints in the same window shows that no counters or sums are carried
  // from the first run into the second.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.filter("김철수").size(), 1);
  EXPECT_EQ(first.filter("이영희").size(), 1);
  EXPECT_TRUE(first.join("\n").contains("기간별 고객등록현황 ( 월별: 2024.03 )"));
  w->move(120, 80);
  QTest::keyClick(w.get(), Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->result(), QDialog::Rejected);
  // The kept place is the client area's corner.
  EXPECT_EQ(position("DQRep31", "LEFT"), QString::number(w->geometry().x()));
  // geometry() leaves out the window frame, unlike pos(), so the test must compare with it and not
  // with the point given to move().
  EXPECT_EQ(position("DQRep31", "TOP"), QString::number(w->geometry().y()));
}

TEST_F(Windows, NoPrintRightNoPrint) {
  // Signing in comes before the windows are built. The list creates the four of them before the
  // first one is checked.
  ftest::signIn({});  // rights on; the account lacks the print right
  for (TFormDQRepBase* w :
       std::initializer_list<TFormDQRepBase*>{new TFormDQRep31, new TFormDQRep32, new TFormDQRep33, new TFormDQRep34})
    expectNoPrint(w);
}

TEST_F(Windows, Report2PrintsTheDistricts) {
  auto w = open<TFormDQRep32>();
  // The month covers the registration dates of both customers. The expected names are the second
  // word of their KVM32 addresses.
  w->RadioButton2->click();
  const QStringList lines = f12(*w);
  EXPECT_TRUE(lines.join("\n").contains("강남구"));
  EXPECT_TRUE(lines.join("\n").contains("서초구"));
  w->reject();
  EXPECT_FALSE(position("DQRep32", "TOP").isEmpty());
}

TEST_F(Windows, Report3CustomerLayoutAndScreenshot) {
  // "7" is no valid layout number. It has to be in the file before the window opens, which then
  // falls back to the first entry. After the choice of entry 1 below, closing writes "1" over it.
  xWriteString("DQREP33", "SELFORM", "7");
  xRegisterDQGuestSeek([](QWidget* o) { return new SeekStandIn(o); });
  auto w = open<TFormDQRep33>();
  EXPECT_TRUE(w->RadioButton4->isChecked());
  EXPECT_EQ(w->ComboBoxSelForm->currentIndex(), 0);
  EXPECT_TRUE(w->xEditName->text().isEmpty());
  EXPECT_TRUE(w->xEditName->isReadOnly());
  // Every date, every customer, one line per row.
  QStringList lines = f12(*w);
  EXPECT_TRUE(lines.join("\n").contains("고객별 판매현황 ( 전체고객 )"));
  // There are two sales of two different products, so the line counts of the two names must add up
  // to 2.
  EXPECT_EQ(lines.filter("짜장").size() + lines.filter("짬뽕").size(), 2);
  QTest::mouseClick(w->ButtonMan, Qt::LeftButton);
  EXPECT_EQ(w->xEditName->text(), "이영희");
  EXPECT_EQ(w->xEditCode->text(), no(2));
  // Customer and layout are changed together: the next print must show the other title and keep
  // just the one sale of customer 2.
  w->ComboBoxSelForm->setCurrentIndex(1);
  lines = f12(*w, "ten.txt");
  EXPECT_TRUE(lines.join("\n").contains("고객별 판매현황 ( 이영희 )"));
  EXPECT_EQ(lines.filter("짬뽕").size(), 1);
  EXPECT_EQ(lines.filter("짜장").size(), 0);
  const QString shot = QString::fromStdString(odtest::artefactDir()) + "/report33.png";
  w->grab().save(shot);
  EXPECT_TRUE(QFileInfo::exists(shot));
  QTest::keyClick(w.get(), Qt::Key_Escape);
  EXPECT_EQ(xReadString("DQREP33", "SELFORM", "0"), "1");
  EXPECT_FALSE(position("DQRep33", "TOP").isEmpty());
}

// Covers the report without a product, with one taken from the picker, and the clearing and typing
// of a code.
TEST_F(Windows, Report4WithAndWithoutProduct) {
  xRegisterDQDayItem([](QWidget* o) { return new ItemStandIn(o); });
  auto w = open<TFormDQRep34>();
  EXPECT_TRUE(w->RadioButton1->isChecked());
  QStringList lines = f12(*w);
  EXPECT_TRUE(lines.join("\n").contains("제품별 판매통계 (  일별: 2024.03.05 )"));
  EXPECT_EQ(lines.filter("짜장").size(), 1);
  EXPECT_EQ(lines.filter("짬뽕").size(), 1);
  QTest::mouseClick(w->ButtonGoods, Qt::LeftButton);
  EXPECT_EQ(w->MaskEdit_Goods->text(), "A002");
  lines = f12(*w, "one.txt");
  EXPECT_TRUE(lines.join("\n").contains("제품별 판매통계 ( A002 /  일별: 2024.03.05 )"));
  // With product A002 chosen the lines carry customer names. Customer 2 bought it, so her line
  // appears and that of customer 1 does not.
  EXPECT_EQ(lines.filter("이영희").size(), 1);
  EXPECT_EQ(lines.filter("김철수").size(), 0);
  QTest::mouseClick(w->SpeedButtonCls, Qt::LeftButton);
  EXPECT_TRUE(w->MaskEdit_Goods->text().trimmed().isEmpty());
  w->MaskEdit_Goods->setFocus();
  // The edit turns the typed letters into capitals and takes four characters, so "a001x" ends as
  // "A001".
  QTest::keyClicks(w->MaskEdit_Goods, "a001x");
  EXPECT_EQ(w->MaskEdit_Goods->text(), "A001");
  w->reject();
}

TEST_F(Windows, MissingTemplateKeepsTheWindowOpen) {
  // The template is removed after SetUp copied it, so the failure comes at the print and not when
  // the window opens.
  QFile::remove(xServerPath() + "/sys/dqprt#31.txt");
  auto w = open<TFormDQRep31>();
  TextRun run;
  QTest::keyClick(w.get(), Qt::Key_F12);
  EXPECT_EQ(run.messages.texts.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(run.path));
  EXPECT_TRUE(w->isVisible());
  // The print stopped early, so a queued page set-up choice may be left over. It is dropped here,
  // or the next test would receive it.
  xClearPageSetupChoices();
}

}  // namespace
