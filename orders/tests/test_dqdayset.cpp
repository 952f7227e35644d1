// The settings window " 접수환경설정" driven by keys, checked by the file.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "OrdersTestSupport.h"
#include "testsupport/TestHome.h"
#include "shell/xHandOff.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "testsupport/PtyDevice.h"
#include "delivery/uDQDayPrint.h"
#include "setup/uDQDaySet.h"
#include "uOrderScreens.h"
#include "setup/uDQSet.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

namespace {

// The name is appended without a separator, so the path is right as long as xLogFolder() ends in a
// slash.
QString iniPath() { return xLogFolder() + "DQTYPE.INI"; }


// Tells a key that is missing, given as "<absent>", from one stored with an empty value, given as
// "". The SGS_GMISMODE check below depends on that difference. Each call builds its own xIniFile,
// so a check made after a save does not reuse an earlier reader.
QString stored(const char* section, const char* key) {
  bool found = false;
  const QString v = xIniFile(iniPath()).value(QLatin1String(section), QLatin1String(key), &found);
  return found ? v : QStringLiteral("<absent>");
}

// Records the editor starts instead of starting anything.
struct StarterRecorder {
  // Swaps the starter through the reference that LayoutEditorStarter() returns. The lambda
  // captures this, so the recorder has to stay alive as long as its starter is installed.
  StarterRecorder() {
    before = TFormDQDaySet::LayoutEditorStarter();
    TFormDQDaySet::LayoutEditorStarter() = [this](const QString& program, const QStringList& args) {
      programs << program;
      // The parameter args hides the member of the same name, so the member needs this-> to be
      // reached.
      this->args << args;
      return true;
    };
  }
  // Puts the former starter back. Without this, later tests would call a lambda that points at a
  // destroyed recorder.
  ~StarterRecorder() { TFormDQDaySet::LayoutEditorStarter() = before; }
  TFormDQDaySet::TStarter before;
  QStringList programs;
  QList<QStringList> args;
};

}  // namespace

TEST(DQDaySet, NewPcShowsWindowDefaultsAndFirstSaveWritesTheFixture) {
  ftest::RecordingMessages messages;
  TFormDQDaySet f;
  f.show();
  EXPECT_EQ(f.windowTitle(), QStringLiteral(" 접수환경설정"));
  EXPECT_EQ(f.Tabs->count(), 7);
  EXPECT_EQ(f.Tabs->currentIndex(), 0);
  EXPECT_FALSE(f.check("DQS_SEQNO")->isChecked());
  EXPECT_TRUE(f.check("DQS_GETMEM")->isChecked());
  EXPECT_EQ(f.combo("DQS_P1Port")->currentText(), "COM1");
  EXPECT_EQ(f.combo("DQS_P2Port")->currentText(), "COM2");
  EXPECT_EQ(f.combo("SGS_GFORM")->currentIndex(), 1);
  EXPECT_EQ(f.combo("DQS_CFORM")->currentIndex(), 2);
  // 65 entries mean indexes 0 to 64. This is why a stored 56 selects an entry in ListAndRadioRules
  // and a stored 99 does not.
  EXPECT_EQ(f.combo("DQS_B1FORM")->count(), 65);
  EXPECT_EQ(f.combo("DQS_P1Port")->count(), 31);
  // Button ids count from 0 while the file counts from 1: id 0 is stored as "1", as the save in
  // ListAndRadioRules shows.
  EXPECT_EQ(f.radio("DQS_DCMODE")->checkedId(), 0);
  EXPECT_EQ(f.edit("DQS_BIGTEXT")->text(), QStringLiteral("회수"));
  EXPECT_TRUE(f.ButtonTest1->isEnabled());
  EXPECT_TRUE(f.ButtonTest2->isEnabled());

  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.texts.isEmpty());
  const QByteArray expected = ftest::readFile(QString(ORDERS_FIXTURES) + "/DQTYPE-new-pc.INI");
  // An empty fixture would equal an empty settings file, so the test stops here instead of passing
  // on two empty reads.
  ASSERT_FALSE(expected.isEmpty());
  // Compared as raw bytes, so the order of keys, the line ends and the text encoding all count,
  // not just the values.
  EXPECT_EQ(ftest::readFile(iniPath()), expected);

  // The board's loader follows the saved file.
  const TDQSet s = LoadDQSet();
  EXPECT_FALSE(s.SEQNO);
  EXPECT_EQ(s.P1Port, "COM1");
  EXPECT_EQ(s.P2Port, "COM2");
  EXPECT_EQ(s.BIGTEXT, QStringLiteral("회수"));
}

TEST(DQDaySet, ListAndRadioRules) {
  otest::writeLogIni(
      QStringLiteral("[SET]\nDQS_DCMODE=7\nDQS_PTMODE=3\nDQS_MEMODE=x\nDQS_PRTON=y\nDQS_BAEDAL=Yes\nDQS_WaitOn=Y\n"
                     "DQS_B1FORM=56\nDQS_B2FORM=99\nDQS_DFORM=\nDQS_P1Port=/dev/ttyUSB0\nDQS_ALLPER=2a\n"
                     "[SGS]\nSGS_GMISMODE=9\nSGS_PERMODE=2\n[REPSET]\nKEEP=1\n"));
  TFormDQDaySet f;
  // A stored 7 falls back to id 0 here, while the 9 of SGS_GMISMODE leaves its group with no
  // button checked. How an unusable number is read therefore depends on the group.
  EXPECT_EQ(f.radio("DQS_DCMODE")->checkedId(), 0);
  // The stored number less one is the id: 3 gives 2, and the save below writes 3 again.
  EXPECT_EQ(f.radio("DQS_PTMODE")->checkedId(), 2);
  EXPECT_EQ(f.radio("DQS_MEMODE")->checkedId(), 1);
  EXPECT_EQ(f.radio("SGS_GMISMODE")->checkedId(), -1);
  // The check boxes take an exact "Y" as on. Neither "y" nor "Yes" counts, and the save then turns
  // the "y" into "N".
  EXPECT_FALSE(f.check("DQS_PRTON")->isChecked());
  EXPECT_FALSE(f.check("DQS_BAEDAL")->isChecked());
  EXPECT_TRUE(f.check("DQS_WaitOn")->isChecked());
  EXPECT_EQ(f.combo("DQS_B1FORM")->currentIndex(), 56);
  // 99 lies past the last index, 64, so nothing is selected. The save writes that state as "-1"
  // and does not keep the 99.
  EXPECT_EQ(f.combo("DQS_B2FORM")->currentIndex(), -1);
  // An empty value selects entry 0, and the save replaces it with "0".
  EXPECT_EQ(f.combo("DQS_DFORM")->currentIndex(), 0);
  EXPECT_EQ(f.combo("SGS_PERMODE")->currentIndex(), 2);
  EXPECT_EQ(f.combo("DQS_P1Port")->currentText(), "/dev/ttyUSB0");
  EXPECT_EQ(f.edit("DQS_ALLPER")->text(), "2a");

  // A device path typed into the port list is kept.
  f.combo("DQS_P2Port")->setFocus();
  // The list already holds a port name, so it is selected first; the typed path then replaces it
  // instead of being added to it.
  f.combo("DQS_P2Port")->lineEdit()->selectAll();
  QTest::keyClicks(f.combo("DQS_P2Port")->lineEdit(), "/dev/pts/3");
  ASSERT_TRUE(f.SaveSettings());
  EXPECT_EQ(stored("SET", "DQS_DCMODE"), "1");
  EXPECT_EQ(stored("SET", "DQS_PTMODE"), "3");
  EXPECT_EQ(stored("SET", "DQS_MEMODE"), "2");
  // A group with no checked button still writes its key, with an empty value. A key left out would
  // show as "<absent>".
  EXPECT_EQ(stored("SGS", "SGS_GMISMODE"), "");
  EXPECT_EQ(stored("SET", "DQS_PRTON"), "N");
  EXPECT_EQ(stored("SET", "DQS_WaitOn"), "Y");
  EXPECT_EQ(stored("SET", "DQS_B1FORM"), "56");
  EXPECT_EQ(stored("SET", "DQS_B2FORM"), "-1");
  EXPECT_EQ(stored("SET", "DQS_DFORM"), "0");
  // The file above has no SGS_GFORM, so this is the window's own default: saving writes settings
  // that were never stored before.
  EXPECT_EQ(stored("SGS", "SGS_GFORM"), "1");
  EXPECT_EQ(stored("SET", "DQS_P2Port"), "/dev/pts/3");
  EXPECT_EQ(stored("SET", "DQS_ALLPER"), "2a");
  EXPECT_EQ(stored("REPSET", "KEEP"), "1");  // other screens' sections stay
  // One key per name: the stored spelling "DQS_WaitOn" is not doubled.
  EXPECT_EQ(xIniFile(iniPath()).keys("SET").size(), 36);
  // The lenient integer rule reads "2a" as 2 where a percentage is used.
  EXPECT_EQ(LoadDQSet().ALLPER, "2a");
}

TEST(DQDaySet, EscapeWritesNothing) {
  otest::writeLogIni(QStringLiteral("[SET]\nDQS_SEQNO=Y\n"));
  const QByteArray before = ftest::readFile(iniPath());
  TFormDQDaySet f;
  f.show();
  // The box now differs from the stored Y, so a save made by mistake would change the file and be
  // caught by the byte comparison.
  f.check("DQS_SEQNO")->setChecked(false);
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_EQ(f.result(), QDialog::Rejected);
  EXPECT_EQ(ftest::readFile(iniPath()), before);
}

// "시험인쇄" saves what is typed, then sends the test pattern to the port of
// that printer (the direct path even with "직접 설정" off).
TEST(DQDaySet, TestPrintSavesAndSendsThePattern) {
  ftest::RecordingMessages msgs;
  odtest::PtyDevice kitchen;
  ASSERT_TRUE(kitchen.ok());
  TFormDQDaySet f;
  f.show();
  // The pseudo terminal's path is not among the listed ports, so it goes in as edited text and not
  // by index.
  f.combo("DQS_P2Port")->setEditText(QString::fromStdString(kitchen.slavePath()));
  f.check("DQS_PR2ON")->setChecked(false);
  // The click runs inside readWhile, so the bytes the button sends are collected while it works.
  const std::string got = kitchen.readWhile([&] { f.ButtonTest2->click(); });
  EXPECT_EQ(QByteArray::fromStdString(got), xReceiptTestPattern());
  // F12 was not pressed, so the port can have reached the file only through the test button. The
  // empty default makes a missing key fail the comparison.
  EXPECT_EQ(xIniRead(iniPath(), "SET", "DQS_P2Port", QString()), QString::fromStdString(kitchen.slavePath()));
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("|").toStdString();
  EXPECT_TRUE(f.isVisible());

  // A port that is not there is told, and nothing else happens.
  f.combo("DQS_P1Port")->setEditText(xServerPath() + "/no-such-tty");
  f.ButtonTest1->click();
  EXPECT_EQ(msgs.messages, QStringList{QStringLiteral("프린터가 연결되지 않습니다")});
}

// Layout 56 belongs to the file ending in .056 and layout 0 to the one ending in .TXT. The two
// files differ in letter case, and the editor must be handed each name as it is spelled in the
// folder.
TEST(DQDaySet, EditLayoutOpensTheLayoutFileOfTheSysFolder) {
  StarterRecorder starter;
  const QString sys = xServerPath() + "/sys";
  ftest::writeFile(sys + "/dqprt#02.056", "layout 56\r\n");
  ftest::writeFile(sys + "/DQPRT#02.TXT", "standard\r\n");
  otest::writeLogIni(QStringLiteral("[SET]\nDQS_B1FORM=56\nDQS_B2FORM=0\n"));
  TFormDQDaySet f;
  f.Tabs->setCurrentIndex(3);
  QTest::mouseClick(f.ButtonEdit1, Qt::LeftButton);
  QTest::mouseClick(f.ButtonEdit2, Qt::LeftButton);
  // Stops the test before args[0] and args[1] are read from a list that may be too short.
  ASSERT_EQ(starter.args.size(), 2);
  EXPECT_EQ(starter.args[0], QStringList{sys + "/dqprt#02.056"});
  EXPECT_EQ(starter.args[1], QStringList{sys + "/DQPRT#02.TXT"});
  EXPECT_FALSE(starter.programs[0].isEmpty());
  // A layout without its file starts nothing.
  f.combo("DQS_B1FORM")->setCurrentIndex(7);
  QTest::mouseClick(f.ButtonEdit1, Qt::LeftButton);
  EXPECT_EQ(starter.args.size(), 2);
}

TEST(DQDaySet, UnwritableFileGivesAMessageAndKeepsTheWindowOpen) {
  ftest::RecordingMessages messages;
  // The settings file's name is taken by a folder: it cannot be written.
  QDir().mkpath(iniPath());
  TFormDQDaySet f;
  f.show();
  QTest::keyClick(&f, Qt::Key_F12);
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].contains("DQTYPE.INI"));
  EXPECT_TRUE(f.isVisible());
  // 0 is also the value of QDialog::Rejected, so this line alone does not show that the window
  // stayed open; the visibility check above does.
  EXPECT_EQ(f.result(), 0);
}

TEST(DQDaySet, TextTheCodePageCannotHoldKeepsTheOldFileWhole) {
  ftest::RecordingMessages messages;
  otest::writeLogIni(QStringLiteral("[SET]\nDQS_BIGTEXT=회수\n[SGS]\nSGS_FRCOMP=우리가게\n"));
  const QByteArray before = ftest::readFile(iniPath());
  TFormDQDaySet f;
  f.show();
  // Typing refuses such text; a value set from elsewhere is refused at the save.
  TDQDaySetState s = f.state();
  // The emoji has no CP949 code. The other text, 회수, could be written, yet the save must refuse
  // the whole state and not write a part of it.
  s.texts["SGS_FRCOMP"] = QStringLiteral("가게😀");
  EXPECT_FALSE(TDQDaySetData::Save(iniPath(), s, nullptr));
  EXPECT_EQ(ftest::readFile(iniPath()), before);
}

TEST(DQDaySet, ScreenshotsOfTheSevenTabs) {
  otest::writeLogIni(QStringLiteral("[SET]\nDQS_B1FORM=3\nDQS_PR1ON=Y\nDQS_PTMODE=2\nDQS_PT2=1000\n"));
  TFormDQDaySet f;
  f.show();
  const QString dir = QString::fromStdString(odtest::artefactDir());
  for (int i = 0; i < f.Tabs->count(); ++i) {
    f.Tabs->setCurrentIndex(i);
    // Lets the page that was just selected be laid out and painted before it is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/dqdayset-tab%1.png").arg(i + 1)));
  }
}

// Screens are looked up by a text name, so this string has to match the one used at registration
// exactly.
TEST(DQDaySet, RegisteredWithTheProgram) {
  RegisterOrderScreens();
  EXPECT_TRUE(xScreenRegistered(QStringLiteral("TFormDQDaySet")));
}
