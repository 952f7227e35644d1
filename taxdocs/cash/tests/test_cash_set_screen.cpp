// The cash-receipt print settings dialog, driven by keys: its defaults, what
// F12 and Esc leave in KVTYPE.INI, the registration-number warning, the test
// print on a pseudo-terminal and the template editor's start.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "CashTestSupport.h"
#include "testsupport/PtyDevice.h"
#include "testsupport/TestHome.h"
#include "cash/ECashPrint.h"
#include "cash/uKVECashSet.h"
#include "orders/delivery/uDQDayPrint.h"
#include "print/uPrtPageSetUp.h"
#include "settings/xIniFile.h"
#include "settings/xPorts.h"
#include "shell/xHandOff.h"
#include "text/xCodePage.h"
#include "widgets/xEdit.h"

// Declared by hand here. The first test calls it before it asks xCreateScreen for the dialog by
// name.
void RegisterCashReceiptScreens();

namespace {

// Replaces the whole settings file by an [ECASH] section with these lines, converted from UTF-8 to
// CP949.
void writeSettings(const QByteArray& body) {
  ftest::writeFile(TECashSet::Path(), xToCP949(QString::fromUtf8("[ECASH]\r\n" + body)));
}

TEST(CashSetDialog, WithoutTheFileShowsItsDefaultsAndEscWritesNothing) {
  RegisterCashReceiptScreens();
  std::unique_ptr<QWidget> w(xCreateScreen("TFormKVECashSet", nullptr));
  auto* d = qobject_cast<TFormKVECashSet*>(w.get());
  ASSERT_NE(d, nullptr);
  d->show();
  EXPECT_EQ(d->windowTitle(), " 현금영수증 환경설정");
  EXPECT_EQ(d->PageControl->currentIndex(), 0);
  EXPECT_EQ(d->ComboBoxForm->currentText(), "1.자사제공 A4 표준양식");
  EXPECT_EQ(d->ComboBoxPort->currentText(), "COM1");
  EXPECT_EQ(d->ComboBoxPort->count(), 31);
  EXPECT_EQ(d->ComboBoxBaud->currentText(), "9600");
  EXPECT_EQ(d->ComboBoxModel->currentText(), "SRP350");
  EXPECT_FALSE(d->CheckBoxPr1On->isChecked());
  // Without stored values the fields show sample words. F12 stores them like typed text, as FRTEL2
  // in the next test shows.
  const std::pair<TxEdit*, const char*> words[] = {
      {d->xEditPum, "품목"},
      {d->xEditFrNo, "000-00-00000"},
      {d->xEditFrComp, "업체명"},
      {d->xEditFrName, "대표자명"},
      {d->xEditFrAddr1, "주소(행정구역)"},
      {d->xEditFrAddr2, "주소(상세주소)"},
      {d->xEditFrUp, "업태"},
      {d->xEditFrJong, "종목"},
      {d->xEditFrTel1, "전화번호1"},
      {d->xEditFrTel2, "전화번호2"},
  };
  for (const auto& [edit, word] : words) EXPECT_EQ(edit->text(), QString::fromUtf8(word)) << word;
  // A change is made before Esc, so that an empty section afterwards means the change was dropped
  // and not that there was nothing to write.
  d->CheckBoxPr1On->setChecked(true);
  QTest::keyClick(d, Qt::Key_Escape);
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_FALSE(xIniFile(TECashSet::Path()).keys("ECASH").size());
  // Printing without the file: the driver, and "COM4" should the receipt
  // printer be switched on later.
  const TECashSet s = TECashSet::Read();
  EXPECT_FALSE(s.printerOn);
  EXPECT_EQ(s.port, "COM4");
  EXPECT_EQ(s.form, "0");
}

TEST(CashSetDialog, F12WritesTheFifteenKeysAndPrintingReadsThem) {
  writeSettings("; kept\r\nOTHER=1\r\n");
  TFormKVECashSet d;
  d.show();
  d.ComboBoxPort->setCurrentText("LPT1");
  d.ComboBoxBaud->setCurrentText("19200");
  d.ComboBoxModel->setCurrentText("HS-P01");
  d.CheckBoxPr1On->setChecked(true);
  d.xEditPum->setText("배달음식");
  d.xEditFrComp->setText("우리가게");
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const xIniFile ini(TECashSet::Path());
  QStringList keys = ini.keys("ECASH");
  // OTHER is not one of the dialog's keys and is taken out before the comparison; further down it
  // must still be in the file with its value. Both lists are sorted because the order of the keys
  // does not matter here.
  keys.removeAll("OTHER");
  keys.sort();
  QStringList want = xECashSetKeys();
  want.sort();
  EXPECT_EQ(keys, want);
  EXPECT_EQ(want.size(), 15);
  EXPECT_EQ(ini.value("ECASH", "OTHER", ""), "1");
  // CFORM counts from 1: the first entry of the list, index 0, is stored as 1.
  EXPECT_EQ(ini.value("ECASH", "CFORM", ""), "1");
  EXPECT_EQ(ini.value("ECASH", "CPUM", ""), "배달음식");
  EXPECT_EQ(ini.value("ECASH", "FRTEL2", ""), "전화번호2");
  const TECashSet s = TECashSet::Read();
  EXPECT_TRUE(s.printerOn);
  EXPECT_EQ(s.port, "LPT1");
  EXPECT_EQ(s.baud, "19200");
  EXPECT_EQ(s.model, "HS-P01");
}

TEST(CashSetDialog, StoredValuesAreShownAndKept) {
  writeSettings("p1port=/dev/ttyACM0\r\nP1Baud=115200\r\nPR1ON=Y\r\nCFORM=0\r\nFRCOMP=가나다 상사\r\n");
  TFormKVECashSet d;
  d.show();
  EXPECT_EQ(d.ComboBoxPort->currentText(), "/dev/ttyACM0");  // a value the list lacks stays
  EXPECT_EQ(d.ComboBoxBaud->currentText(), "115200");
  EXPECT_TRUE(d.CheckBoxPr1On->isChecked());
  // CFORM 0 has no entry in the list, so nothing is selected. Saving must then leave the 0 alone
  // instead of storing a form nobody chose.
  EXPECT_EQ(d.ComboBoxForm->currentIndex(), -1);
  EXPECT_EQ(d.xEditFrComp->text(), "가나다 상사");
  QTest::keyClick(&d, Qt::Key_F12);
  const TECashSet s = TECashSet::Read();
  EXPECT_EQ(s.port, "/dev/ttyACM0");
  EXPECT_EQ(s.baud, "115200");
  EXPECT_EQ(s.form, "0");
}

TEST(CashSetDialog, AnInvalidRegistrationNumberWarnsAndIsSaved) {
  TFormKVECashSet d;
  d.show();
  // isVisible() is false for a label on a tab that is not shown, so the page with the number has
  // to be in front.
  d.PageControl->setCurrentIndex(1);
  // The last digit is a check digit. For 123-45-6789 the weights 1, 3, 7, 1, 3, 7, 1, 3, 5 give
  // 165; the tens of 9 * 5 add 4, and 170 - 169 = 1. So the 0 is wrong here, and the 1 set further
  // down is right.
  d.xEditFrNo->setText("123-45-67890");
  // The check runs when the field loses the focus. Sending the event directly keeps the test
  // independent of real window focus.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(d.xEditFrNo, &out);
  EXPECT_TRUE(d.LabelFrNoError->isVisible());
  EXPECT_EQ(d.LabelFrNoError->text(), "사업자등록번호에 오류가 있습니다");
  d.xEditFrNo->setText("123-45-67891");
  QApplication::sendEvent(d.xEditFrNo, &out);
  EXPECT_FALSE(d.LabelFrNoError->isVisible());
  // Wrong as well, since its check digit would be 5. The warning does not hold up saving.
  d.xEditFrNo->setText("987-65-43210");
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(xIniFile(TECashSet::Path()).value("ECASH", "FRNO", ""), "987-65-43210");
}

TEST(CashSetDialog, TestPrintSavesFirstAndPrintsWithThePrinterSwitchOff) {
  odtest::PtyDevice pty;
  ASSERT_TRUE(pty.ok());
  // COM7 now leads to the pseudo-terminal, so the dialog is used with an ordinary port name and
  // the test reads what a printer would get.
  ASSERT_TRUE(xSetPortDevice("COM7", QString::fromStdString(pty.slavePath())));
  ftest::RecordingMessages messages;
  TFormKVECashSet d;
  d.show();
  d.ComboBoxPort->setCurrentText("COM7");
  d.ComboBoxBaud->setCurrentText("38400");
  ASSERT_FALSE(d.CheckBoxPr1On->isChecked());
  // The click happens inside readWhile, so that the other end is read while the dialog writes. The
  // test print has to work although the receipt printer is switched off.
  const std::string got = pty.readWhile([&] { QTest::mouseClick(d.ButtonTest, Qt::LeftButton); });
  EXPECT_EQ(QByteArray::fromStdString(got), xReceiptTestPattern());
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
  EXPECT_TRUE(d.isVisible());  // the dialog stays
  EXPECT_EQ(TECashSet::Read().port, "COM7");
  EXPECT_EQ(TECashSet::Read().baud, "38400");

  // A port that is not there: the message, and the settings are saved all the same.
  d.ComboBoxPort->setCurrentText(QString::fromStdString(odtest::home()) + "/no-such-tty");
  QTest::mouseClick(d.ButtonTest, Qt::LeftButton);
  EXPECT_EQ(messages.messages, QStringList{"프린터가 연결되지 않습니다"});
  EXPECT_TRUE(TECashSet::Read().port.endsWith("/no-such-tty"));
}

TEST(CashSetDialog, TextTheCodePageCannotHoldIsRefusedInTheLists) {
  ftest::RecordingMessages messages;
  writeSettings("P1Port=COM2\r\n");
  const QByteArray before = ftest::readFile(TECashSet::Path());
  TFormKVECashSet d;
  d.show();
  // CP949 has no emoji. The file is compared byte for byte afterwards, so a save broken off half
  // way would show too.
  d.ComboBoxModel->setCurrentText(QString::fromUtf8("프린터😀"));
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(ftest::readFile(TECashSet::Path()), before);
}

TEST(CashSetDialog, FormChangeStartsTheEditorOnTheTemplate) {
  TFormKVECashSet d;
  QStringList started;
  d.StartEditor = [&](const QString& program, const QStringList& args) { started << program << args; };
  d.show();
  QTest::mouseClick(d.ButtonEdit, Qt::LeftButton);
  EXPECT_TRUE(started.isEmpty());  // no template: nothing to edit
  const QString path = xServerPath() + "/sys/KVPRT#56.TXT";
  ftest::writeFile(path, ".EOF\r\n");
  QTest::mouseClick(d.ButtonEdit, Qt::LeftButton);
  EXPECT_EQ(started, (QStringList{xTextEditorProgram(), path}));
}

TEST(CashSetDialog, ScreenshotOfBothTabs) {
  writeSettings("FRNO=123-45-67890\r\nFRCOMP=좋은가게\r\nP1Port=COM3\r\nPR1ON=Y\r\n");
  TFormKVECashSet d;
  d.show();
  QTest::qWait(20);
  const QString dir = QString::fromStdString(odtest::artefactDir());
  EXPECT_TRUE(d.grab().save(dir + "/kvecashset-tab1.png"));
  d.PageControl->setCurrentIndex(1);
  // No field has lost the focus here, so the check is called directly to bring up the warning for
  // the picture.
  d.checkBizNos();
  QTest::qWait(20);
  EXPECT_TRUE(d.LabelFrNoError->isVisible());
  EXPECT_TRUE(d.grab().save(dir + "/kvecashset-tab2.png"));
}

}  // namespace
