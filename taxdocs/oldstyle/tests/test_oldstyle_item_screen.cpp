// The old-style line screen, its document-number prompt and the settings
// dialog, driven by keys under the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "finder/tests/ScreenTestSupport.h"
#include "oldstyle/SGItemStore.h"
#include "oldstyle/SGMainSettings.h"
#include "oldstyle/uKVScope41.h"
#include "oldstyle/uOldStyleScreens.h"
#include "oldstyle/uSGItem.h"
#include "oldstyle/uSGMain.h"
#include "oldstyle/uSGSet.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tables/xScope.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xEdit.h"

namespace {

using tdtest::shoot;
using tdtest::typeText;

// The date fields a new line starts with (2026, 03, 15) and the date preset in the document prompt
// (2026.03.15) are checked against this moment, so changing it means changing those expectations
// too.
const QDateTime kOldstyleItemScreenNow(QDate(2026, 3, 15), QTime(10, 0));
// Partner keys are stored and sought at a width of ten, so rows and seeks must both build them
// here; a bare "1" would not be the same key.
QString oldstyleItemScreenKey(const char* n) { return xPadLeft(QString::fromUtf8(n), 10); }

// Runs `step` on the modal dialog of type D once it is up.
template <typename D>
void onModal(std::function<void(D*)> step) {
  // Call this before the key that opens the dialog. That key click does not return while the
  // dialog is up, so the zero timer fires inside the dialog's own event loop. The step therefore
  // has to close the dialog as well, or the test hangs in the key click.
  QTimer::singleShot(0, [step] {
    // The cast gives null both when no dialog is up and when the modal one is of another type. The
    // assertion then ends just this lambda, not the test around it.
    D* d = qobject_cast<D*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    step(d);
  });
}

// Each test starts with freshly created partner and line tables, two partners, and two lines that
// belong to partner 2. Partner 1 begins without lines, so whatever is counted for it was typed in
// the test.
class OldStyleItemScreen : public ::testing::Test {
 protected:
  xFixedClock clock{kOldstyleItemScreenNow};
  ftest::RecordingMessages messages;
  QStringList noPrinters;
  xDataSet partners, lines;

  void SetUp() override {
    // The address of the member is handed over, not a copy, so TearDown has to take it back before
    // the fixture is destroyed.
    xSetInstalledPrintersForTest(&noPrinters);
    // The data set used for creating goes out of scope on each turn, before the tables are opened
    // again below for the rows.
    for (const char* name : {"EJDOC", "EJDOCLST"}) {
      xDataSet ds;
      xCreateTable(ds, xServerPath() + "/" + QString::fromLatin1(name) + ".DBF", name);
    }
    OpenEJDOC(xServerPath(), partners, false);
    OpenEJDOCLST(xServerPath(), lines, false);
    ftest::appendRow(partners, {{"EJDOC01", oldstyleItemScreenKey("1")},
                                {"EJDOC03", "가게상사"},
                                {"EJDOC04", "김대표"},
                                {"EJDOC12", "123-45-67890"}});
    ftest::appendRow(partners, {{"EJDOC01", oldstyleItemScreenKey("2")}, {"EJDOC03", "남의상사"}});
    // The numbers 9 and 10 are chosen for their text order: as text "9" comes after "10", so the
    // last document shown is 9. Number 10 also serves as one that exists in the table but not for
    // partner 1.
    line("2", "9", "남의것");
    line("2", "10", "남의것");
  }
  // Screen registrations, the printer list and queued page setup choices live outside the fixture,
  // so they are cleared here to keep them from reaching the next test.
  void TearDown() override {
    xRegisterScreen(QStringLiteral("TFormSGItem"), {});
    xRegisterScreen(QStringLiteral("TFormSGMain"), {});
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }
  void line(const char* p, const char* number, const char* item) {
    ftest::appendRow(lines, {{"LST01", oldstyleItemScreenKey(p)},
                             {"LST02", number},
                             {"LST11", "03"},
                             {"LST12", "01"},
                             {"LST13", QString::fromUtf8(item)},
                             {"LST15", "500"},
                             {"LST16", "1"},
                             {"LST17", "500"},
                             {"LST19", "50"}});
  }
  // Selecting the old content first makes the digits replace it instead of joining it. Taking the
  // focus matters too: the screen works amounts out and checks limits when a field is left, so
  // typing into the next field triggers the work for the previous one.
  static void typeAmount(TxEdit* e, const char* digits) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, digits);
  }
  // Queues one answer for the page setup, so the next print run draws on the canvas without
  // asking. Only the pointer is queued: the canvas must outlive that run.
  static void canvasRun(TxRecordingCanvas& canvas) {
    TxPageSetupChoice c;
    c.mode = "PRT";
    c.canvas = &canvas;
    c.printerName = "TEST";
    xPushPageSetupChoice(c);
  }
  // Trimmed because the callers look for whole entries of the list: "22,000" has to be a drawn
  // text by itself, not a part of a longer one.
  static QStringList texts(const TxRecordingCanvas& canvas) {
    QStringList out;
    for (const auto& i : canvas.items()) out << xTrim(i.text);
    return out;
  }
};

TEST_F(OldStyleItemScreen, LinesTypedSavedAndPrintedByKeys) {
  TFormSGItem screen;
  screen.setProperty("PartnerKey", oldstyleItemScreenKey("1"));
  // The trailing spaces are deliberate; the window title expected below has the name without them.
  screen.setProperty("PartnerName", QStringLiteral("가게상사  "));
  screen.show();
  QApplication::setActiveWindow(&screen);
  EXPECT_EQ(screen.windowTitle(), QStringLiteral(" 세금계산서/거래명세서 - 가게상사"));
  EXPECT_EQ(screen.xEditLastDoc->text(), "9");  // text order over every partner
  EXPECT_EQ(screen.state(), "자료조회");
  // The table already holds two lines, but they are partner 2's, so the count shows that the
  // screen is limited to its own partner.
  EXPECT_EQ(screen.LabelCount->text(), "0");

  QTest::keyClick(&screen, Qt::Key_F2);
  EXPECT_EQ(screen.state(), "신규입력");
  EXPECT_EQ(screen.edit("LST10")->text(), "2026");
  EXPECT_EQ(screen.edit("LST11")->text(), "03");
  EXPECT_EQ(screen.edit("LST12")->text(), "15");
  EXPECT_EQ(screen.edit("LST18")->text(), "10");
  // The rate is worked out, never typed; every other field is.
  for (const char* f : {"LST02", "LST10", "LST13", "LST15", "LST16", "LST17", "LST19"})
    EXPECT_FALSE(screen.edit(f)->isReadOnly()) << f;
  EXPECT_TRUE(screen.edit("LST18")->isReadOnly());
  // Typed in lower case; the stored number is checked as "A5" further down.
  QTest::keyClicks(screen.edit("LST02"), "a5");
  typeText(screen.edit("LST13"), QStringLiteral("사과상자"));
  typeAmount(screen.edit("LST15"), "11000");
  typeAmount(screen.edit("LST16"), "2");
  screen.edit("LST13")->setFocus();  // leaving the quantity works the amounts out
  // 11,000 x 2 = 22,000, and the rate of 10 gives a VAT of 2,200.
  EXPECT_EQ(xDigitsOnly(screen.edit("LST17")->text()), "22000");
  EXPECT_EQ(xDigitsOnly(screen.edit("LST19")->text()), "2200");
  // The box: the VAT inside the amount.
  screen.CheckBoxLST20->click();
  // With the VAT counted as inside the 22,000, it is 22,000 x 10 / 110 = 2,000. The second click
  // returns to the VAT on top, which is why 2,200 and an empty LST20 are expected in the stored
  // row.
  EXPECT_EQ(xDigitsOnly(screen.edit("LST19")->text()), "2000");
  screen.CheckBoxLST20->click();
  shoot(&screen, "oldstyle_line_edit");
  QTest::keyClick(&screen, Qt::Key_F12);
  EXPECT_EQ(screen.state(), "자료조회");
  EXPECT_EQ(screen.LabelCount->text(), "1");
  // Reads the row back through a data set of its own, so the check rests on what reached the table
  // and not on what the screen still holds.
  xDataSet check;
  OpenEJDOCLST(xServerPath(), check, false);
  check.setOrderByName("LST01");
  ASSERT_TRUE(check.seek(oldstyleItemScreenKey("1")));
  EXPECT_EQ(check.fieldText("LST02"), "A5");
  EXPECT_EQ(check.fieldText("LST13"), "사과상자");
  EXPECT_EQ(check.table().number("LST17"), 22000.0);
  EXPECT_EQ(check.table().number("LST19"), 2200.0);
  EXPECT_EQ(check.fieldText("LST20"), "");
  check.close();

  // F7: the prompt comes preset with the line's number; F12 prints the
  // tax invoice of the settings (A4 sheet).
  TxRecordingCanvas invoice;
  // Both the canvas and the prompt's step have to be queued before F7, because the prompt and the
  // printing run inside that one key click.
  canvasRun(invoice);
  onModal<TFormKVScope41>([](TFormKVScope41* d) {
    EXPECT_EQ(d->xEditDocName->text(), "A5");
    EXPECT_EQ(d->xEditDocDate->text(), "2026.03.15");
    EXPECT_EQ(d->ComboBoxDocType->currentText(), "영수");
    QTest::keyClick(d, Qt::Key_F12);
  });
  QTest::keyClick(&screen, Qt::Key_F7);
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.value(0).toStdString();
  // 24,200 is the supply of 22,000 plus the VAT of 2,200; 영수 is the document type that was preset
  // in the prompt.
  QStringList drawn = texts(invoice);
  for (const char* t : {"A5", "가게상사", "김대표", "사과상자", "22,000", "24,200", "영수"})
    EXPECT_TRUE(drawn.contains(QString::fromUtf8(t))) << t;
  EXPECT_FALSE(drawn.contains("남의것"));

  // F8: a statement of a number the partner lacks, then of its own.
  onModal<TFormKVScope41>([](TFormKVScope41* d) {
    // Document 10 is in the table under partner 2, so the refusal shows that the number is looked
    // up within the partner. No canvas is queued, as this run ends at the message.
    d->xEditDocName->setText("10");
    QTest::keyClick(d, Qt::Key_F12);
  });
  QTest::keyClick(&screen, Qt::Key_F8);
  EXPECT_EQ(messages.messages, QStringList{"해당하는 문서번호가 없습니다."});
  TxRecordingCanvas statement;
  canvasRun(statement);
  onModal<TFormKVScope41>([](TFormKVScope41* d) {
    d->ComboBoxDocType->setCurrentIndex(1);
    QTest::keyClick(d, Qt::Key_F12);
  });
  QTest::keyClick(&screen, Qt::Key_F8);
  drawn = texts(statement);
  EXPECT_TRUE(drawn.contains("사과상자"));
  EXPECT_TRUE(drawn.contains("24,200"));
  EXPECT_EQ(screen.LabelCount->text(), "1");  // back on the partner's lines
  shoot(&screen, "oldstyle_line_screen");

  // Esc on the prompt prints nothing.
  onModal<TFormKVScope41>([](TFormKVScope41* d) { QTest::keyClick(d, Qt::Key_Escape); });
  QTest::keyClick(&screen, Qt::Key_F7);
  // Zero also shows that the invoice and the statement each used up the one choice queued for
  // them.
  EXPECT_EQ(xPageSetupChoicesLeft(), 0);

  // F3 changes the line; Esc cancels; F4 deletes after the question.
  QTest::keyClick(&screen, Qt::Key_F3);
  EXPECT_EQ(screen.state(), "자료수정");
  // While a line is being changed, Esc leaves the editing but not the screen; F12 likewise saves
  // during entry and closes the screen when browsing.
  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_EQ(screen.state(), "자료조회");
  QTest::keyClick(&screen, Qt::Key_F4);
  EXPECT_EQ(messages.questions, QStringList{"확실히 삭제하겠습니까?"});
  EXPECT_EQ(screen.LabelCount->text(), "0");
  // With no line left the screen reports that instead of asking the delete question again.
  QTest::keyClick(&screen, Qt::Key_F4);
  EXPECT_EQ(messages.messages.last(), "삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다.");

  // F12 while browsing closes the screen.
  QTest::keyClick(&screen, Qt::Key_F12);
  EXPECT_FALSE(screen.isVisible());
}

// A line without an item is not stored: the printed documents show every
// line they count, and a nameless row would tell the buyer nothing.
TEST_F(OldStyleItemScreen, ALineWithoutAnItemIsRefusedAndKeptOnScreen) {
  TFormSGItem screen;
  screen.setProperty("PartnerKey", oldstyleItemScreenKey("1"));
  screen.setProperty("PartnerName", QStringLiteral("가게상사"));
  screen.show();
  QApplication::setActiveWindow(&screen);
  // The whole file is compared byte for byte after the refusal, so even a blank record appended
  // and left behind would show.
  const QByteArray before = ftest::readFile(xServerPath() + "/EJDOCLST.DBF");
  QTest::keyClick(&screen, Qt::Key_F2);
  QTest::keyClicks(screen.edit("LST02"), "7");
  // Two spaces rather than nothing: an item made of blanks has to be refused like an empty one.
  typeText(screen.edit("LST13"), QStringLiteral("  "));
  typeAmount(screen.edit("LST15"), "20000");
  typeAmount(screen.edit("LST16"), "1");
  QTest::keyClick(&screen, Qt::Key_F12);
  EXPECT_EQ(messages.messages, QStringList{SGItemStore::BlankItemMessage()});
  EXPECT_EQ(SGItemStore::BlankItemMessage(), "품목을 공백으로 입력하면 안됩니다.");
  EXPECT_EQ(screen.state(), "신규입력");
  EXPECT_EQ(screen.LabelCount->text(), "0");
  EXPECT_EQ(ftest::readFile(xServerPath() + "/EJDOCLST.DBF"), before);
  // What was typed stays: the item added, F12 stores the line.
  EXPECT_EQ(xDigitsOnly(screen.edit("LST17")->text()), "20000");
  typeText(screen.edit("LST13"), QStringLiteral("배상자"));
  QTest::keyClick(&screen, Qt::Key_F12);
  EXPECT_EQ(screen.state(), "자료조회");
  EXPECT_EQ(screen.LabelCount->text(), "1");
}

TEST_F(OldStyleItemScreen, AmountLimitsReplaceTheFieldAsItIsLeft) {
  TFormSGItem screen;
  screen.setProperty("PartnerKey", oldstyleItemScreenKey("1"));
  screen.show();
  QApplication::setActiveWindow(&screen);
  QTest::keyClick(&screen, Qt::Key_F2);
  // One above 2,140,000,000, the smallest whole amount past that figure. The check comes when the
  // focus moves on, and the price then drops to 0 instead of being cut down to the limit.
  typeAmount(screen.edit("LST15"), "2140000001");
  screen.edit("LST16")->setFocus();
  EXPECT_EQ(messages.messages, QStringList{"단가의 최대범위(21억)를 넘어섰습니다."});
  EXPECT_EQ(xDigitsOnly(screen.edit("LST15")->text()), "0");
  // A supply typed beyond the range while the price is 0.
  typeAmount(screen.edit("LST17"), "9999999999");
  screen.edit("LST13")->setFocus();
  EXPECT_EQ(messages.messages.last(), "공급가액의 최대범위(21억)를 넘어섰습니다.");
  EXPECT_EQ(xDigitsOnly(screen.edit("LST17")->text()), "0");
  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_EQ(screen.state(), "자료조회");
  EXPECT_EQ(screen.LabelCount->text(), "0");
}

TEST_F(OldStyleItemScreen, WithoutThePrintRightTheDocumentKeysDoNothing) {
  ftest::signIn({.add = true, .rep = true, .del = false, .sup = false});  // no print right either
  TFormSGItem screen;
  // Partner 2 has lines, so when F7 and F4 do nothing it is the missing rights that stop them and
  // not an empty list.
  screen.setProperty("PartnerKey", oldstyleItemScreenKey("2"));
  screen.show();
  QApplication::setActiveWindow(&screen);
  EXPECT_TRUE(screen.SpeedButtonAdd->isEnabled());
  EXPECT_FALSE(screen.SpeedButtonDel->isEnabled());
  EXPECT_FALSE(screen.SpeedButtonSek->isEnabled());
  EXPECT_FALSE(screen.SpeedButtonGur->isEnabled());
  EXPECT_FALSE(screen.SpeedButtonSet->isEnabled());
  // No step is queued here; a prompt coming up in spite of the rights would hold this key click.
  QTest::keyClick(&screen, Qt::Key_F7);  // no prompt comes up
  QTest::keyClick(&screen, Qt::Key_F4);
  EXPECT_TRUE(messages.questions.isEmpty());
  EXPECT_EQ(screen.LabelCount->text(), "2");
  screen.close();
}

TEST_F(OldStyleItemScreen, ThePartnerScreensF8OpensTheRegisteredLineScreen) {
  RegisterOldStyleScreens();
  TFormSGMain main;
  main.show();
  QApplication::setActiveWindow(&main);
  main.partners().setOrderByName("EJDOC01");
  ASSERT_TRUE(main.partners().seek(oldstyleItemScreenKey("1")));
  // The seek moves the data set alone; this brings the model to the same row before F8 is pressed
  // for it.
  main.model()->syncCurrent();
  ASSERT_TRUE(main.SpeedButtonPrt->isEnabled());
  QString title;
  // Capturing the title by reference works because the step runs inside the F8 key click below,
  // while the variable is still alive. The title carries the partner's name, so it shows which
  // partner the line screen was opened for.
  onModal<TFormSGItem>([&title](TFormSGItem* d) {
    title = d->windowTitle();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  QTest::keyClick(&main, Qt::Key_F8);
  EXPECT_EQ(title, QStringLiteral(" 세금계산서/거래명세서 - 가게상사"));
  main.close();
}

TEST_F(OldStyleItemScreen, SettingsDialogDefaultsSaveAndCancel) {
  const QString ini = SGMainSettings::IniPath();
  {
    // A fresh PC: the dialog shows the footer off; printing takes "Y" and "_".
    TFormSGSet set;
    set.show();
    EXPECT_EQ(set.Pages->currentIndex(), 0);
    EXPECT_FALSE(set.check("SGS_SLINEOK")->isChecked());
    EXPECT_EQ(set.edit("SGS_SLINE")->text(), "하단여백");
    EXPECT_EQ(set.edit("SGS_FRCOMP")->text(), "업체명");
    EXPECT_TRUE(set.check("SGS_DANOK")->isChecked());
    const TSGSet printing = SGMainSettings::LoadForPrinting();
    EXPECT_EQ(printing.value("SGS_SLINEOK"), "Y");
    EXPECT_EQ(printing.value("SGS_SLINE"), "_");
    // Esc writes nothing.
    set.ComboBoxSForm->setCurrentIndex(3);
    QTest::keyClick(&set, Qt::Key_Escape);
    EXPECT_FALSE(QFile::exists(ini));
  }
  // The order matters. An index of -1 leaves a combo box without a selection, and the last case
  // expects the 3 and 1 saved by the case before it to stay.
  struct Case {
    int sform, gform;
    const char *wantS, *wantG;
  } cases[] = {{0, 0, "0", "0"}, {1, 1, "1", "1"}, {2, 0, "2", "0"}, {3, 1, "3", "1"}, {-1, -1, "3", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sform);
    TFormSGSet set;
    set.show();
    set.ComboBoxSForm->setCurrentIndex(c.sform);
    set.ComboBoxGForm->setCurrentIndex(c.gform);
    set.check("SGS_ZEROHIDE")->setChecked(true);
    set.check("SGS_DANOK")->setChecked(false);
    set.edit("SGS_FRTEL2")->setText("02-123-4567");
    QTest::keyClick(&set, Qt::Key_F12);
    EXPECT_EQ(set.result(), QDialog::Accepted);
    const xIniFile file(ini);
    EXPECT_EQ(file.value("SGS", "SGS_SFORM", "?"), c.wantS);
    EXPECT_EQ(file.value("SGS", "SGS_GFORM", "?"), c.wantG);
    // A save writes each key of the list, not just the changed ones. The "<missing>" default tells
    // an absent key from one stored empty.
    for (const QString& k : SGMainSettings::Keys())
      EXPECT_NE(file.value("SGS", k, "<missing>"), "<missing>") << k.toStdString();
    EXPECT_EQ(file.value("SGS", "SGS_ZEROHIDE", "?"), "Y");
    EXPECT_EQ(file.value("SGS", "SGS_DANOK", "?"), "N");
    // Not touched in this loop: it is saved as N because the dialog showed the footer off,
    // although printing without a file takes Y.
    EXPECT_EQ(file.value("SGS", "SGS_SLINEOK", "?"), "N");
    EXPECT_EQ(file.value("SGS", "SGS_FRTEL2", "?"), "02-123-4567");
  }
  // The dialog opens on what was saved.
  TFormSGSet again;
  // These are the values of the last two cases, read by a new dialog that has not been shown.
  EXPECT_EQ(again.ComboBoxSForm->currentIndex(), 3);
  EXPECT_EQ(again.ComboBoxGForm->currentIndex(), 1);
  EXPECT_TRUE(again.check("SGS_ZEROHIDE")->isChecked());
}

}  // namespace
