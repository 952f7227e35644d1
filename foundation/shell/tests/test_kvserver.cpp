// The settings dialog " 서버지정": loading, saving and its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "tests/FoundationTestSupport.h"
#include "shell/uKVServer.h"
#include "widgets/xEdit.h"
#include "shell/xHandOff.h"
#include "settings/xIniFile.h"
#include "widgets/xMessageSeam.h"
#include "settings/xSettings.h"

namespace {

// A key that was not written reads back as "<missing>", which keeps "not stored" apart from a
// stored empty or "0" value.
QString user(const char* key) { return xIniRead(xLogFile("KVUSER.INI"), "SERVER", key, "<missing>"); }
QString colour(const char* key) { return xIniRead(xLogFile("KVCOLOR.INI"), "COLOR", key, "<missing>"); }

// Shows the dialog modally and runs `work` on it while it is up.
int kvserverRunDialog(std::function<void(TFormKVServer*)> work) {
  // The zero timer is queued before exec() and fires inside its event loop, after showEvent() has
  // loaded the controls, so `work` sees the values from the files. `work` has to save or dismiss
  // the dialog itself, otherwise exec() does not return and the test hangs.
  TFormKVServer d;
  QTimer::singleShot(0, [&] { work(&d); });
  return d.exec();
}

}  // namespace

// With no stored keys the defaults of LoadSettings() fill the controls, and one save writes them
// all out. 15461355 is 0xEBEBEB, a light grey.
TEST(KVServer, SavingOnAFreshPcWritesTheDefaults) {
  xSetApplicationTitle("주문배달");
  const int result = kvserverRunDialog([](TFormKVServer* d) {
    EXPECT_EQ(d->PageControl->currentIndex(), 1);  // opens on the path page
    EXPECT_EQ(d->xEditServerName->text(), xProgramFolder());
    EXPECT_EQ(d->xEditAppName->text(), "주문배달");
    EXPECT_TRUE(d->RadioButtonC1->isChecked());
    EXPECT_FALSE(d->CheckBoxHomePage->isEnabled());
    // The key runs through keyPressEvent() to a click on ButtonSave, and the successful save
    // accepts the dialog, which ends exec().
    QTest::keyClick(d, Qt::Key_F12);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  const struct {
    const char* key;
    QString value;
  } expected[] = {
      {"AutoSaveMode", "1"}, {"DispFullMode", "1"}, {"DateShowMode", "1"},   {"AutoBackMode", "1"},
      {"AppMode", "0"},      {"HomePageMode", "0"}, {"AppName", "주문배달"}, {"ServerName", xProgramFolder()}};
  for (const auto& e : expected) EXPECT_EQ(user(e.key), e.value) << e.key;
  EXPECT_EQ(colour("ColorMode"), "1");
  EXPECT_EQ(colour("ColorUser"), "15461355");
}

TEST(KVServer, StoredValuesAreShownAndWrittenBack) {
  xEnsureLogFolder();
  const QString u = xLogFile("KVUSER.INI");
  // The key exists but holds blanks, so the default for a missing key does not cover it; the trim
  // in LoadSettings() has to.
  xIniWrite(u, "SERVER", "ServerName", "   ");
  xIniWrite(u, "SERVER", "AppMode", "1");
  xIniWrite(u, "SERVER", "AppName", "우리가게");
  xIniWrite(u, "SERVER", "DispFullMode", "0");
  xIniWrite(u, "SERVER", "AutoSaveMode", "yes");  // only "1" checks a box
  xIniWrite(xLogFile("KVCOLOR.INI"), "COLOR", "ColorMode", "7");
  // 255 is 0x0000FF, pure red, because a Windows colour value keeps red in the lowest byte.
  xIniWrite(xLogFile("KVCOLOR.INI"), "COLOR", "ColorUser", "255");
  kvserverRunDialog([](TFormKVServer* d) {
    EXPECT_EQ(d->xEditServerName->text(), xProgramFolder());  // blanks show the program folder
    EXPECT_TRUE(d->CheckBoxAppMode->isChecked());
    EXPECT_EQ(d->xEditAppName->text(), "우리가게");
    EXPECT_FALSE(d->CheckBoxDispFull->isChecked());
    EXPECT_FALSE(d->CheckBoxAutoSave->isChecked());
    EXPECT_TRUE(d->RadioButtonC3->isChecked());  // any other mode: the third button
    EXPECT_EQ(d->sampleColor(), 255u);
    d->ButtonSave->click();
  });
  EXPECT_EQ(user("ServerName"), xProgramFolder());
  // Only the checked state survives loading: "yes" left the box clear, so it comes back as "0". In
  // the same way mode "7" is rewritten as "3" below.
  EXPECT_EQ(user("AutoSaveMode"), "0");
  EXPECT_EQ(user("DispFullMode"), "0");
  EXPECT_EQ(colour("ColorMode"), "3");
  EXPECT_EQ(colour("ColorUser"), "255");
}

// The last tile carries kTileColors[2], 16105118. The colour is stored in every mode, so it is
// saved although mode 2 is checked.
TEST(KVServer, TileAfterTheSecondModeSavesModeTwoWithTheTileColour) {
  kvserverRunDialog([](TFormKVServer* d) {
    d->RadioButtonC2->setChecked(true);
    d->Tiles[2]->click();
    EXPECT_TRUE(d->RadioButtonC2->isChecked());  // tiles leave the mode alone
    d->ButtonSave->click();
  });
  EXPECT_EQ(colour("ColorMode"), "2");
  EXPECT_EQ(colour("ColorUser"), "16105118");
}

TEST(KVServer, ChosenFileAndColourAndHereButton) {
  // This dialog is not shown, so showEvent() does not load it and LoadSettings() has to be called
  // by hand.
  TFormKVServer d;
  d.LoadSettings();
  d.TakeChosenFile("/srv/shop/data/KVUSER.INI");
  EXPECT_EQ(d.xEditServerName->text(), "/srv/shop/data/");
  d.TakeChosenFile(QString());  // cancelled: unchanged
  EXPECT_EQ(d.xEditServerName->text(), "/srv/shop/data/");
  d.ButtonHere->click();
  EXPECT_EQ(d.xEditServerName->text(), xProgramFolder());
  // Mode 1 is checked first so that the move to mode 3 can be seen.
  d.RadioButtonC1->setChecked(true);
  d.TakeChosenColor(QColor(1, 2, 3));
  EXPECT_TRUE(d.RadioButtonC3->isChecked());
  // Red 1, green 2 and blue 3 give 1 + 2*256 + 3*65536, which is 0x030201.
  EXPECT_EQ(d.sampleColor(), 0x030201u);
}

TEST(KVServer, EscWritesNothing) {
  const int result = kvserverRunDialog([](TFormKVServer* d) {
    d->CheckBoxDateShow->setChecked(false);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(result, QDialog::Rejected);
  // The missing keys show two things: Esc does not save, and loading at show does not write the
  // defaults into the files.
  EXPECT_EQ(user("DateShowMode"), "<missing>");
  EXPECT_EQ(colour("ColorMode"), "<missing>");
}

TEST(KVServer, TextTheCodePageCannotHoldIsRefused) {
  ftest::RecordingMessages r(false);
  TFormKVServer d;
  d.LoadSettings();
  d.xEditAppName->setText("가게🍕");
  // Both text fields are checked before the first write, so the refusal leaves AppName missing as
  // well.
  EXPECT_FALSE(d.SaveSettings());
  ASSERT_EQ(r.messages.size(), 1);
  EXPECT_TRUE(r.messages[0].contains("🍕"));
  EXPECT_EQ(user("AppName"), "<missing>");
}

// The two text fields are the system's edit control: yellow while focused,
// typed text CP949 cannot hold refused where it is typed.
TEST(KVServer, TextFieldsAreTheEditControl) {
  ftest::RecordingMessages r(false);
  TFormKVServer d;
  d.LoadSettings();
  d.show();
  // Keyboard focus is given only in an active window, so the test waits for activation before it
  // looks at focus and colour.
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  // The name field is on the first page, while show() has just opened the second. A field on a
  // hidden page cannot take the focus, so the page is switched first.
  d.PageControl->setCurrentIndex(0);
  d.xEditAppName->clear();
  d.xEditServerName->clear();
  d.xEditAppName->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(d.xEditAppName->hasFocus());
  EXPECT_EQ(d.xEditAppName->color(), QColor(Qt::yellow));
  // Typed as a keyboard without an input method delivers the letters.
  for (const QString& c : {QString("가"), QString("게"), QString("🍕")})
    QTest::sendKeyEvent(QTest::Click, d.xEditAppName, Qt::Key_unknown, c, Qt::NoModifier);
  // The two Hangul letters are taken; the third key is dropped and accounts for the single
  // message.
  EXPECT_EQ(d.xEditAppName->text(), "가게");
  EXPECT_EQ(r.messages.size(), 1);
  d.PageControl->setCurrentIndex(1);
  d.xEditServerName->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(d.xEditServerName->color(), QColor(Qt::yellow));
  // Losing the focus turns the first field white again.
  EXPECT_EQ(d.xEditAppName->color(), QColor(Qt::white));
}

TEST(KVServer, HelpOpensTheSettingsPage) {
  {
    TFormKVServer d;  // no support site set: help is off and says where to set it
    EXPECT_FALSE(d.ButtonHelp->isEnabled());
    EXPECT_TRUE(d.ButtonHelp->toolTip().contains("SiteAddress"));
  }
  xEnsureLogFolder();
  xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "SiteAddress", "https://help.example.com");
  QUrl opened;
  xSetUrlOpener([&](const QUrl& u) {
    opened = u;
    return true;
  });
  // A new dialog is built once the address is stored. click() does nothing on a disabled button,
  // so a recorded address also proves that help is now on.
  TFormKVServer d;
  d.ButtonHelp->click();
  // The opener holds a reference to the local `opened`, so it is removed before the test ends.
  xSetUrlOpener(nullptr);
  EXPECT_EQ(opened, xWebPageUrl("u_cow132", "u"));
  EXPECT_TRUE(opened.toString().endsWith("/rozaVedu/upgrade/co/u_cow132.htm"));
}

TEST(ColorTable, TwelveTilesWithTheirValues) {
  TFormColorTable t;
  EXPECT_EQ(t.windowTitle(), " 자동색상표 보기");
  auto* first = t.findChild<QLabel*>("Tile1");
  auto* last = t.findChild<QLabel*>("Tile12");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  // The label is the colour as eight upper-case hex digits in the order 00, blue, green, red.
  EXPECT_EQ(first->text(), "00B8EBCA");
  EXPECT_EQ(last->text(), "00CFD3BE");
  // The search is recursive, which it must be since the tiles sit inside the group box.
  EXPECT_EQ(t.findChildren<QLabel*>(QRegularExpression("^Tile")).size(), 12);
}
