// The windows of reports 8 and "a": the delivery-person picker on Enter in a
// blank name, F12 and the print right, the place written at close, and the
// work table held by another process.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "MenuTestSupport.h"
#include "settings/xIniFile.h"
#include "shell/xHandOff.h"
#include "session/xSession.h"
#include "tables/uLibDQ.h"
#include "foundation/tests/test_print_support.h"
#include "menu/uDQRep39.h"
#include "menu/uDQRep43.h"
#include "widgets/xEdit.h"

using namespace mtest;

namespace {

int g_picks = 0;

// Stands in for the delivery-person picker, which hands back its choice through the dynamic
// property "chosenName". The name has blanks on both sides on purpose, so the window has to trim
// it.
class PersonStandIn : public QDialog {
 public:
  explicit PersonStandIn(QWidget* owner) : QDialog(owner) { setProperty("chosenName", QStringLiteral(" 김  ")); }
  int exec() override {
    ++g_picks;
    return Accepted;
  }
};

// Sets up one day table with two deliverers, one customer with a postal code and one sale. The
// amounts 5,000 and 7,000 differ, so a print shows which deliverer it counted.
class Windows44 : public ::testing::Test {
 protected:
  void SetUp() override {
    g_picks = 0;
    QDir().mkpath(xServerPath() + "/DATA");
    {
      // The inner block closes the newly created table before it is opened again below to add
      // rows.
      xDataSet ds;
      CreateDayTable(ds, xServerPath() + "/DATA/P240305.DBF");
    }
    xDataSet day;
    OpenDayTable(xServerPath(), day, false, "P240305");
    ftest::appendRow(day, {{"DQD07", "김"}, {"DQD10", "5000"}});
    ftest::appendRow(day, {{"DQD07", "이"}, {"DQD10", "7000"}});
    ensureTables({"POSTCODE", "DQP"});
    addCustomer(t.dqm, 1, {{"KVM01", "가"}, {"KVM31", "135-080"}});
    addSale(t.dqh, {"2024.03.05", "12:00", 1, "A001", "짜장", 2, 10000});
    for (const char* f : {"DQPRT#43.txt", "DQPrt#39.txt"}) copyTemplate(QLatin1String(f));
    xRegisterScreen("TFormDQDayBDItem", [](QWidget* o) { return new PersonStandIn(o); });
  }
  void TearDown() override {
    xRegisterScreen("TFormDQDayBDItem", {});
    xSetSession({});
  }
  FixedClock clock;
  printtest::NoPrinters printers;
  Tables t;
};

TEST_F(Windows44, ReportAPickerAndPrint) {
  TFormDQRep43 w;
  w.show();
  w.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_TRUE(w.RadioButton1->isChecked());
  // No wait cursor may be left behind once the window is up.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  w.xEditBDName->setFocus();
  QTest::keyClick(w.xEditBDName, Qt::Key_Return);
  EXPECT_EQ(g_picks, 1);
  EXPECT_EQ(w.xEditBDName->text(), "김");
  // Enter depends on the content of the edit. Blank opens the picker; with a name in it the focus
  // goes on to the button, and the pick count stays at 1.
  QTest::keyClick(w.xEditBDName, Qt::Key_Return);  // a name: on to the button
  EXPECT_EQ(g_picks, 1);
  EXPECT_TRUE(w.BitBtnOK->hasFocus());
  QStringList lines = f12(w);
  EXPECT_TRUE(lines.join("\n").contains("배달자별 배달집계 ( 일별: 2024.03.05 )"));
  EXPECT_TRUE(lines.join("\n").contains("5,000"));
  // The filter on one deliverer keeps his 5,000 and leaves out the other's 7,000. After the name
  // is cleared, the total below is 12,000, the sum of both.
  EXPECT_FALSE(lines.join("\n").contains("7,000"));
  QTest::mouseClick(w.SpeedButtonCls, Qt::LeftButton);
  EXPECT_TRUE(w.xEditBDName->text().isEmpty());
  lines = f12(w, "all.txt");
  EXPECT_TRUE(lines.join("\n").contains("12,000"));
  const QString shot = QString::fromStdString(odtest::artefactDir()) + "/report43.png";
  w.grab().save(shot);
  EXPECT_TRUE(QFileInfo::exists(shot));
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(xIniFile(xLogFile("KVPOSITION.INI")).value("DQRep43", "TOP").isEmpty());
}

TEST_F(Windows44, Report8PrintsAndNoRightNoPrint) {
  {
    TFormDQRep39 w;
    w.show();
    const QStringList lines = f12(w);
    EXPECT_TRUE(lines.join("\n").contains("지역별 판매통계 ( 일별: 2024.03.05 )"));
    EXPECT_TRUE(lines.join("\n").contains("10,000"));
    w.reject();
    EXPECT_FALSE(xIniFile(xLogFile("KVPOSITION.INI")).value("DQRep39", "LEFT").isEmpty());
  }
  // The window of the first part is gone by now, so the account without rights applies to newly
  // built windows.
  ftest::signIn({});
  for (TFormDQRepBase* w : std::initializer_list<TFormDQRepBase*>{new TFormDQRep39, new TFormDQRep43}) expectNoPrint(w);
}

TEST_F(Windows44, WorkTableHeldByAnotherProcess) {
  {
    xDataSet dqp;
    // Opening the table once beforehand gets the index built, so the hold below is the one
    // obstacle the window meets.
    OpenDQPTable(xServerPath(), dqp, false);  // builds its index once
  }
  const QString path = xServerPath() + "/DQP.DBF";
  {
    // The holder is declared before the window and so outlives it. The message recorder also has
    // to exist before the window, whose opening raises the message.
    ftest::TableHolder other(path);
    ftest::RecordingMessages messages;
    TFormDQRep39 w;
    w.show();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains("DQP.DBF")) << messages.texts[0].toStdString();
    EXPECT_FALSE(w.BitBtnOK->isEnabled());
    TextRun run;
    // With the table held, the OK button is disabled, and F12 must not get round that: no output
    // file may appear.
    QTest::keyClick(&w, Qt::Key_F12);
    EXPECT_FALSE(QFileInfo::exists(run.path));
    xClearPageSetupChoices();
    w.reject();
  }
  // The hold ended with the block above. A new window opens the table normally and prints.
  TFormDQRep39 w;
  w.show();
  EXPECT_TRUE(w.BitBtnOK->isEnabled());
  EXPECT_TRUE(f12(w).join("\n").contains("10,000"));
  w.reject();
}

}  // namespace
