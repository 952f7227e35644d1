// The settings dialog of the tax documents, driven by keys.
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "TaxTestSupport.h"
#include "testsupport/TestHome.h"
#include "text/xCodePage.h"
#include "settings/xIniFile.h"
#include "tax/uKVTaxRecords.h"
#include "tax/uKVTaxSet.h"
#include "widgets/xEdit.h"

namespace {

// Sets the fields of the settings dialog, ends it with F12 or Escape, and compares the screen, the
// ini file and the result of LoadTaxSettings. Stored values are written before the dialog is
// constructed, because it shows what it finds in the file at that point. F12 writes the keys of
// xTaxSetKeys and accepts, unless the file cannot be written; Escape leaves the file alone.
// Without a file the dialog fills in defaults of its own, which differ from the loader's.
void taxSetWriteSettings(const QByteArray& body) {
  ftest::writeFile(xTaxTypeIniPath(), xToCP949(QString::fromUtf8("[SGS]\r\n" + body)));
}

}  // namespace

TEST(TaxSetDialog, WithoutTheFileShowsItsOwnDefaults) {
  TFormKVTaxSet d;
  d.show();
  EXPECT_EQ(d.PageControl->currentIndex(), 0);
  EXPECT_FALSE(d.CheckBoxSLineOK->isChecked());  // the loader's default is "Y"
  EXPECT_TRUE(d.CheckBoxHANName->isChecked());
  EXPECT_TRUE(d.CheckBoxHANSpec->isChecked());
  EXPECT_TRUE(d.CheckBoxDanOK->isChecked());
  EXPECT_TRUE(d.CheckBoxBugaOK->isChecked());
  EXPECT_FALSE(d.CheckBoxGTrmOK->isChecked());
  EXPECT_TRUE(d.RadioButtonD1->isChecked());
  EXPECT_TRUE(d.RadioButtonM[0]->isChecked());
  EXPECT_EQ(d.ComboBoxSForm->currentIndex(), 0);
  EXPECT_EQ(d.ComboBoxGForm->currentIndex(), 0);
  // These words are prompts for the user, not the loader's defaults: the first telephone, for
  // example, is "010-" there.
  const std::pair<TxEdit*, const char*> words[] = {
      {d.xEditFrNo, "000-00-00000"},
      {d.xEditFrNoJong, "000-00-00000"},
      {d.xEditFrComp, "업체명"},
      {d.xEditFrName, "대표자명"},
      {d.xEditFrAddr1, "주소(행정구역)"},
      {d.xEditFrAddr2, "주소(상세주소)"},
      {d.xEditFrUp, "업태"},
      {d.xEditFrJong, "종목"},
      {d.xEditFrTel1, "전화번호1"},
      {d.xEditFrTel2, "전화번호2"},
      {d.xEditSLine, "하단여백"},
      {d.xEditGLine, "하단여백"},
      {d.xEditBugaPer, "10"},
      {d.xEditFrContact, "담당자명"},
      {d.xEditFrMobile, "휴대폰"},
      {d.xEditFrEMail, "이메일주소"},
  };
  for (const auto& [edit, word] : words) EXPECT_EQ(edit->text(), QString::fromUtf8(word)) << word;
  EXPECT_FALSE(d.LabelFrNoError->isVisible());
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  // Opening and cancelling must not create the file, or the loader's defaults would give way to
  // these.
  EXPECT_FALSE(QFileInfo::exists(xTaxTypeIniPath()));
}

TEST(TaxSetDialog, SaveWritesTheThirtySevenKeysAndTheLoaderAgrees) {
  TFormKVTaxSet d;
  d.show();
  // Forms are numbered from 1 in the file, so index 2 is stored as "3".
  d.ComboBoxSForm->setCurrentIndex(2);
  d.RadioButtonD2->setChecked(true);
  // Unlike the forms, this mode is stored by its index from 0, so the third button gives "2".
  d.RadioButtonM[2]->setChecked(true);
  d.xEditFrComp->setText("우리가게");
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const xIniFile ini(xTaxTypeIniPath());
  QStringList keys = ini.keys("SGS");
  QStringList want = xTaxSetKeys();
  // Both lists are sorted because the order of the keys in the file does not matter here.
  keys.sort();
  want.sort();
  EXPECT_EQ(keys, want);
  EXPECT_EQ(keys.size(), 37);
  EXPECT_EQ(ini.value("SGS", "SGS_SFORM", ""), "3");
  EXPECT_EQ(ini.value("SGS", "SGS_DETOK", ""), "N");
  EXPECT_EQ(ini.value("SGS", "SGS_GMISMODE", ""), "2");
  EXPECT_EQ(ini.value("SGS", "SGS_FRNO", ""), "000-00-00000");
  // Fields nobody touched are saved with their prompts, so this text ends up as a stored value.
  EXPECT_EQ(ini.value("SGS", "SGS_FRTEL2", ""), "전화번호2");
  const TSGSet s = LoadTaxSettings();
  // The loader gave "Y" here while there was no file; the unchecked box has now been saved as "N".
  EXPECT_EQ(s.value("SGS_SLINEOK"), "N");
  EXPECT_EQ(s.value("SGS_FRCOMP"), "우리가게");
  EXPECT_FALSE(xTaxFlagOn(s, "SGS_DETOK"));
}

TEST(TaxSetDialog, StoredValuesAreShown) {
  struct Case {
    const char* name;
    QByteArray body;
    std::function<void(TFormKVTaxSet&)> check;
  };
  const Case cases[] = {
      {"statement key in another case", "SGS_GTRMOK=Y\r\n",
       [](TFormKVTaxSet& d) { EXPECT_TRUE(d.CheckBoxGTrmOK->isChecked()); }},
      {"lower-case y is off", "SGS_DANOK=y\r\nSGS_SLINEOK=Y\r\n",
       [](TFormKVTaxSet& d) {
         // As in the loader's flag reader, a lower-case "y" does not count as on.
         EXPECT_FALSE(d.CheckBoxDanOK->isChecked());
         EXPECT_TRUE(d.CheckBoxSLineOK->isChecked());
       }},
      {"forms by number", "SGS_SFORM=5\r\nSGS_GFORM=4\r\n",
       [](TFormKVTaxSet& d) {
         EXPECT_EQ(d.ComboBoxSForm->currentIndex(), 4);
         EXPECT_EQ(d.ComboBoxGForm->currentIndex(), 3);
       }},
      {"a form that is no number selects none", "SGS_SFORM=x\r\n",
       [](TFormKVTaxSet& d) { EXPECT_EQ(d.ComboBoxSForm->currentIndex(), -1); }},
      {"details off", "SGS_DETOK=N\r\n", [](TFormKVTaxSet& d) { EXPECT_TRUE(d.RadioButtonD2->isChecked()); }},
      {"texts as stored", "SGS_FRCOMP=가나다 상사\r\nSGS_FRNO=123-45-67891\r\n",
       [](TFormKVTaxSet& d) {
         EXPECT_EQ(d.xEditFrComp->text(), "가나다 상사");
         EXPECT_EQ(d.xEditFrNo->text(), "123-45-67891");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    taxSetWriteSettings(c.body);
    TFormKVTaxSet d;
    d.show();
    c.check(d);
    d.reject();
  }
}

// Mode 7 matches no button. Saving then replaces it with a blank value instead of keeping the 7 or
// falling back to the first mode.
TEST(TaxSetDialog, AnUnknownReceivableModeChecksNoneAndSavesBlank) {
  taxSetWriteSettings("SGS_GMISMODE=7\r\n");
  TFormKVTaxSet d;
  d.show();
  for (QRadioButton* r : d.RadioButtonM) EXPECT_FALSE(r->isChecked());
  QTest::keyClick(&d, Qt::Key_F12);
  bool found = false;
  // An empty result alone could also mean a missing key; the found flag tells the two apart.
  EXPECT_EQ(xIniFile(xTaxTypeIniPath()).value("SGS", "SGS_GMISMODE", &found), "");
  EXPECT_TRUE(found);
}

TEST(TaxSetDialog, EscLeavesTheFileByteForByte) {
  // A comment line, a lower-case key, a blank line and a second section would show up a file that
  // was rewritten, even with the same settings.
  const QByteArray body = "; kept\r\nSGS_SFORM=2\r\nsgs_detok=N\r\n\r\n[OTHER]\r\nA=1\r\n";
  taxSetWriteSettings(body);
  const QByteArray before = ftest::readFile(xTaxTypeIniPath());
  TFormKVTaxSet d;
  d.show();
  // Two fields are changed, so that Escape has something to discard.
  d.CheckBoxZeroHide->setChecked(true);
  d.xEditFrComp->setText("바뀐이름");
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(ftest::readFile(xTaxTypeIniPath()), before);
}

TEST(TaxSetDialog, AnInvalidRegistrationNumberWarnsAndIsSaved) {
  TFormKVTaxSet d;
  d.show();
  // Differs from the number accepted further down in its last digit alone: ending in 0 it is
  // rejected, ending in 1 it passes.
  d.xEditFrNo->setText("123-45-67890");
  // The event is sent directly, so the check runs without depending on which window really has the
  // focus.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(d.xEditFrNo, &out);
  // Qt reports a widget on a hidden tab page as not visible, so the page has to be current before
  // the label is tested.
  d.PageControl->setCurrentIndex(3);
  EXPECT_TRUE(d.LabelFrNoError->isVisible());
  EXPECT_EQ(d.LabelFrNoError->text(), "사업자등록번호에 오류가 있습니다");
  EXPECT_FALSE(d.LabelFrNoJongError->isVisible());
  d.xEditFrNo->setText("123-45-67891");
  QApplication::sendEvent(d.xEditFrNo, &out);
  EXPECT_FALSE(d.LabelFrNoError->isVisible());
  d.xEditFrNoJong->setText("987-65-43210");
  QApplication::sendEvent(d.xEditFrNoJong, &out);
  EXPECT_TRUE(d.LabelFrNoJongError->isVisible());
  // The warning informs but does not block: the rejected number is saved as typed.
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(xIniFile(xTaxTypeIniPath()).value("SGS", "SGS_FRNOJONG", ""), "987-65-43210");
}

TEST(TaxSetDialog, AFileThatCannotBeWrittenIsSaidAndTheDialogStays) {
  ftest::RecordingMessages messages;
  QFile::remove(xTaxTypeIniPath());
  // A folder of the same name makes opening the file for writing fail.
  ASSERT_TRUE(QDir().mkpath(xTaxTypeIniPath()));  // a folder where the file belongs
  TFormKVTaxSet d;
  d.show();
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_TRUE(d.isVisible());
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(messages.messages,
            QStringList{QStringLiteral("환경설정 파일을 저장할 수 없습니다.\r") + xTaxTypeIniPath()});
  // With the folder gone, the same dialog must be able to save on a second F12, with its fields
  // intact.
  QDir(xTaxTypeIniPath()).removeRecursively();
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(xIniFile(xTaxTypeIniPath()).keys("SGS").size(), 37);
}

TEST(TaxSetDialog, TextCP949CannotHoldIsRefused) {
  ftest::RecordingMessages messages;
  TFormKVTaxSet d;
  d.show();
  d.PageControl->setCurrentIndex(3);
  d.xEditFrComp->setFocus();
  // Selected text would be replaced by accepted input, so an unchanged field proves that the key
  // was refused before anything was deleted.
  d.xEditFrComp->selectAll();
  // Key code 0 with a text carries a character that has no key of its own.
  QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("😀"));
  QApplication::sendEvent(d.xEditFrComp, &key);
  EXPECT_EQ(d.xEditFrComp->text(), "업체명");
  EXPECT_EQ(messages.messages.size(), 1);
}

TEST(TaxSetDialog, ScreenshotOfThePageOfTheSupplier) {
  // The number ends in the digit that fails the check, so that the warning appears in the picture.
  taxSetWriteSettings("SGS_FRNO=123-45-67890\r\nSGS_FRCOMP=좋은회사(주)\r\nSGS_FRNAME=홍길동\r\n");
  TFormKVTaxSet d;
  d.show();
  d.PageControl->setCurrentIndex(3);
  // No field loses the focus here, so the check is called directly.
  d.checkBizNos();
  // Gives the event loop time to lay out and paint before the page is grabbed.
  QTest::qWait(20);
  const QString path = QString::fromStdString(odtest::artefactDir()) + "/kvtaxset-page4.png";
  EXPECT_TRUE(d.grab().save(path));
  EXPECT_TRUE(d.LabelFrNoError->isVisible());
}
