// The large caller display and the auto-close confirmation.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "BigDisplay.h"
#include "CallDeskFixture.h"
#include "testsupport/QtWait.h"
#include "CallerLookup.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "uKVCallerBig.h"
#include "uKVCallerMain.h"
#include "uKVCallerYN.h"
#include "orders/entry/uKVImage.h"
#include "widgets/xMessageSeam.h"
#include "orders/entry/xPictureStore.h"

using namespace cdtest;

namespace {

// Takes the place of the program's message handler for its lifetime and puts the earlier one back
// when destroyed. Messages land in texts, so a test can check them and no dialog waits for a
// click.
struct Said : TxMessageHandler {
  QStringList texts;
  // The initialiser itself does the registration. texts is declared above it and so is already
  // constructed when the first message can arrive.
  TxMessageHandler* before = xSetMessageHandler(this);
  ~Said() override { xSetMessageHandler(before); }
  void message(const QString& t) override { texts << t; }
  // Records the question and answers no.
  bool messageYN(const QString& t) override {
    texts << t;
    return false;
  }
};

TEST(BigDisplay, CentreTextNamesAndButton) {
  prepareRoot();
  // The name from each label, and from the look-up's own information text.
  EXPECT_EQ(xBigCallerName(QStringLiteral(" 관리번호 : 12\r\n 고객성명 : 홍길동 \r\n 배달장소 : 집")),
            QStringLiteral("홍길동"));
  // The first colon ends the label; a further colon inside the name is dropped, so "한빛:상사" gives
  // "한빛상사".
  EXPECT_EQ(xBigCallerName(QStringLiteral(" 업 체 명 : 한빛:상사\r\n")), QStringLiteral("한빛상사"));
  // The label is found with other spacing and no blank before its colon, and the name ends at the
  // line break, so the greeting after the empty line stays out.
  EXPECT_EQ(xBigCallerName(QStringLiteral(" 고 객 명: 문자손님\r\n\r\n안녕")), QStringLiteral("문자손님"));
  EXPECT_EQ(xBigCallerName(QStringLiteral("등록 안된 곳")), QString());
  EXPECT_EQ(xBigInfoLine(QStringLiteral("x\r\n고객정보 : 단골, 현금\r\n")), QStringLiteral("단골, 현금"));
  // Customer numbers are stored right-aligned in ten characters, here eight blanks and "21"; the
  // telephone number is stored as digits without dashes.
  addCustomer({{{"KVM05", "        21"}, {"KVM01", "김큰글"}, {"KVM65", "0277778888"}}});
  CallerLookup lookup(root());
  const TCallerData data = lookup.lookup(QStringLiteral("0277778888"));
  EXPECT_EQ(xBigCallerName(data.Info), QStringLiteral("김큰글"));

  struct Case {
    bool inf, adr;
    QString expected;
  };
  // Without the address the text starts with an empty line; with it that line goes and the trimmed
  // address comes last. So {false, false} and {false, true} both give three lines, and {true,
  // false} and {true, true} both give four.
  const QString head = QStringLiteral("02-7777-8888\n김큰글");
  for (const Case& c : {Case{false, false, "\n" + head}, Case{true, false, "\n" + head + "\n단골"},
                        Case{false, true, head + "\n서울시 중구"}, Case{true, true, head + "\n단골\n서울시 중구"}})
    EXPECT_EQ(xBigCenterText(head, QStringLiteral("단골"), QStringLiteral(" 서울시 중구 "), c.inf, c.adr), c.expected)
        << c.inf << c.adr;

  // A withheld caller: no name, the new-customer button when there is an action.
  TFormKVCallerBig big;
  big.show();
  big.CustomerNo.clear();
  big.NewCustomer = [](const QString&, const QString&, const QString&) { return 1; };
  big.ShowCaller(QStringLiteral("발신자표시제한"), QString());
  EXPECT_EQ(big.LabelCenter->text(), QStringLiteral("\n발신자표시제한\n"));
  EXPECT_EQ(big.ButtonCustomer->text(), QStringLiteral("신규고객[F3]"));
  EXPECT_TRUE(big.ButtonCustomer->isEnabled());
  // ShowCaller sets the button state, so after the action is removed the caller has to be shown
  // again before the button turns off.
  big.NewCustomer = {};
  big.ShowCaller(QStringLiteral("발신자표시제한"), QString());
  EXPECT_FALSE(big.ButtonCustomer->isEnabled());
  // A registered caller: the open action, padded number, empty date and number.
  QStringList opened;
  // The number is given unpadded here, and the action must receive it padded to ten characters, "
  // 21". The first two arguments, date and number, stay empty.
  big.CustomerNo = QStringLiteral("21");
  big.CustomerKind = QStringLiteral("P");
  big.LineLabel = QStringLiteral("회선1x1");
  big.CallerKey = QStringLiteral("c1");
  big.OpenCustomer = [&](const QString& d, const QString& n, const QString& c, const QString& k, const QString& l,
                         const QString& key) {
    opened = {d, n, c, k, l, key};
    return 1;
  };
  big.ShowCaller(QStringLiteral("02-7777-8888"), data.Info);
  EXPECT_EQ(big.ButtonCustomer->text(), QStringLiteral("고객정보[F3]"));
  // The key goes to the window, not to the button, and is handled before keyClick returns, so
  // opened can be checked right away.
  QTest::keyClick(&big, Qt::Key_F3);
  EXPECT_EQ(opened, QStringList({"", "", "        21", "P", "회선1x1", "c1"}));
}

TEST(BigDisplay, SettingsAreSharedAndTheWindowStaysOnScreen) {
  const QRect screen(0, 0, 1366, 768);
  // Height 2000 is cut to the screen's 768, which leaves room only at top 0, so 40 becomes 0. Left
  // 50 and width 800 already fit and stay.
  EXPECT_EQ(xKeepOnScreen(QRect(50, 40, 800, 2000), screen), QRect(50, 0, 800, 768));
  EXPECT_EQ(xKeepOnScreen(QRect(-30, 20, 800, 600), screen), QRect(0, 20, 800, 600));
  // Both axes at once: width 3000 becomes 1366 and forces left from 300 to 0, while top -5 moves
  // to 0 and height 600 is kept.
  EXPECT_EQ(xKeepOnScreen(QRect(300, -5, 3000, 600), screen), QRect(0, 0, 1366, 600));

  // Two program folders on one data root: [BIG] lives in the data root.
  prepareRoot();
  const QString home = root();
  const QString pc2 = home + "/pc2";
  QDir().mkpath(pc2 + "/LOG");
  // The second program folder names the first one as its server, so both resolve to the same data
  // root.
  xIniWrite(pc2 + "/LOG/KVUSER.INI", "SERVER", "ServerName", home);
  {
    TFormKVCallerBig big;
    big.show();
    big.CheckInfo->setChecked(true);
    big.CheckClock->setChecked(true);
    EXPECT_TRUE(big.TIM->isActive());
    EXPECT_EQ(big.LabelClock->height(), 76);
    big.close();
    EXPECT_FALSE(big.TIM->isActive());
  }
  // Written after the first window has closed, so nothing that window saves can replace these
  // values before the second one reads them.
  xIniWrite(home + "/LOG/KVCALLER.INI", "BIG", "FormHeight", "5000");
  xIniWrite(home + "/LOG/KVCALLER.INI", "BIG", "FormLeft", "-40");
  // From here the program folder is pc2; the check boxes set in the first window can reach the
  // next one only through the shared data root.
  qputenv("ORDERDESK_HOME", pc2.toLocal8Bit());
  {
    TFormKVCallerBig big;
    big.show();
    EXPECT_TRUE(big.CheckInfo->isChecked());
    EXPECT_TRUE(big.CheckClock->isChecked());
    EXPECT_FALSE(big.CheckAddress->isChecked());
    const QRect avail = big.screen()->availableGeometry();
    // Too tall and past the left edge: the frame, title bar included, fills
    // the free area's height from its top.
    EXPECT_EQ(big.y(), avail.top());
    EXPECT_EQ(big.x(), avail.left());
    EXPECT_EQ(big.frameGeometry().height(), avail.height());
    big.close();
  }
  // The environment belongs to the whole process, so the folder is put back for whatever runs
  // next.
  qputenv("ORDERDESK_HOME", home.toLocal8Bit());
}

TEST(BigDisplay, PicturePaths) {
  prepareRoot();
  KVPictureStore::EnsureFolder();
  QImage img(20, 10, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(KVPictureStore::Save(QStringLiteral("11"), img));
  ASSERT_TRUE(KVPictureStore::Save(QStringLiteral("P12"), img));
  ASSERT_TRUE(KVPictureStore::Save(QStringLiteral("C13"), img));
  const QString dir = KVPictureStore::FolderPath();
  struct Case {
    const char* no;
    const char* kind;
    const char* file;
    const char* fitKey;
    bool exists;
  };
  // A file with the kind letter is used when it exists: 12 with P gives MP12.OLE. Otherwise the
  // plain name is returned, but it counts as existing for kind P only: M11.OLE is on disk, yet 11
  // with C reports false. For 14 there is no file at all.
  for (const Case& c : {Case{"11", "P", "M11.OLE", "11", true}, Case{"12", "P", "MP12.OLE", "P12", true},
                        Case{"13", "C", "MC13.OLE", "C13", true}, Case{"14", "C", "M14.OLE", "14", false},
                        Case{"11", "C", "M11.OLE", "11", false}}) {
    // The number goes in padded to ten characters, while the file name and the fit key must come
    // out without the blanks.
    const TBigPicture p = xBigPicture(QStringLiteral("        ") + c.no, QString::fromLatin1(c.kind));
    EXPECT_EQ(QFileInfo(p.path).fileName(), QString::fromLatin1(c.file)) << c.no << c.kind;
    EXPECT_EQ(p.fitKey, QString::fromLatin1(c.fitKey)) << c.no << c.kind;
    EXPECT_EQ(p.exists, c.exists) << c.no << c.kind;
  }
  // The fit setting: "S" fits, anything else (also none) shows it unscaled.
  KVPictureStore::WriteStat(QStringLiteral("P12"), true);
  EXPECT_TRUE(xBigPictureFits(QStringLiteral("P12")));
  EXPECT_FALSE(xBigPictureFits(QStringLiteral("11")));
  TFormKVCallerBig big;
  big.show();
  big.CheckPicture->setChecked(true);
  big.CustomerNo = QStringLiteral("12");
  big.CustomerKind = QStringLiteral("P");
  // The picture follows CustomerNo and CustomerKind, not the telephone number, so "02" is enough.
  // The fit box takes its state from the setting stored for P12.
  big.ShowCaller(QStringLiteral("02"), QString());
  EXPECT_TRUE(big.Picture->isVisibleTo(&big));
  EXPECT_TRUE(big.CheckFit->isChecked());
  EXPECT_EQ(QFileInfo(big.PicturePath).fileName(), QStringLiteral("MP12.OLE"));
}

TEST(BigDisplay, APendingMemoIsSavedForThePreviousCaller) {
  addCustomer({{{"KVM05", "        31"}, {"KVM01", "첫손님"}, {"KVM65", "0211110000"}}});
  addCustomer({{{"KVM05", "        32"}, {"KVM01", "둘손님"}, {"KVM65", "0222220000"}}});
  CallerLookup lookup(root());
  TFormKVCallerBig big;
  // The memo actions hold a reference to lookup, which is declared before the window and therefore
  // outlives it.
  big.LoadMemo = [&](QPlainTextEdit* m, const QString& c, const QString& k) { lookup.LoadCustomerMemo(m, c, k); };
  big.SaveMemo = [&](QPlainTextEdit* m, const QString& c, const QString& k) { lookup.SaveCustomerMemo(m, c, k); };
  QString copied;
  big.CopyMemo = [&](const QString& t) { copied = t; };
  big.show();
  big.CustomerNo = QStringLiteral("31");
  big.CustomerKind = QStringLiteral("P");
  big.ShowCaller(QStringLiteral("02-1111-0000"), QString());
  big.Memo->setFocus();
  // keyClicks can send only Latin-1 characters, so typing starts the edit and setPlainText then
  // puts in the Korean text that is to be saved.
  QTest::keyClicks(big.Memo, QStringLiteral("abc"));
  big.Memo->setPlainText(QStringLiteral("첫손님 메모"));
  ASSERT_TRUE(big.memoPending());
  // The telephone rings for another customer.
  big.CustomerNo = QStringLiteral("32");
  // CustomerNo is already 32 when the pending text is saved, so the save has to use the number the
  // memo was shown for, 31. Using the current number would write the first customer's memo to the
  // second.
  big.ShowCaller(QStringLiteral("02-2222-0000"), QString());
  EXPECT_FALSE(big.memoPending());
  EXPECT_EQ(lookup.LoadCustomerMemo(QStringLiteral("        31"), QStringLiteral("P")), QStringList({"첫손님 메모"}));
  EXPECT_TRUE(lookup.LoadCustomerMemo(QStringLiteral("        32"), QStringLiteral("P")).isEmpty());
  // Saving copies the text into the call-log window's memo.
  big.Memo->setFocus();
  QTest::keyClicks(big.Memo, QStringLiteral("x"));
  big.Memo->setPlainText(QStringLiteral("둘손님 메모"));
  QTest::keyClick(big.Memo, Qt::Key_F11);
  EXPECT_EQ(copied, QStringLiteral("둘손님 메모"));
  EXPECT_EQ(lookup.LoadCustomerMemo(QStringLiteral("        32"), QStringLiteral("P")), QStringList({"둘손님 메모"}));
  // "고객정보" drops an edit.
  QTest::keyClicks(big.Memo, QStringLiteral("y"));
  ASSERT_TRUE(big.memoPending());
  // Unlike a change of caller, this discards the typed text instead of saving it.
  big.CheckInfo->click();
  EXPECT_FALSE(big.memoPending());
}

TEST(BigDisplay, PrintsTheWindowOnALandscapePage) {
  prepareRoot();
  Said said;
  TFormKVCallerBig big;
  big.show();
  big.CustomerNo = QStringLiteral("5");
  big.ShowCaller(QStringLiteral("010-1234-5678"), QStringLiteral(" 고객성명 : 인쇄손님"));
  const QString pdf = root() + "/big.pdf";
  // The printer comes through the page set-up seam: the PDF printer.
  TxPageSetupChoice toPdf;
  toPdf.mode = QStringLiteral("PRT");
  toPdf.pdfFile = pdf;
  // The choice is queued and used up by the next print, which then asks nothing; the check further
  // down that none are left proves it was taken.
  xPushPageSetupChoice(toPdf);
  // Emptied first, so an image found after F7 must have been put there by the print.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&big, Qt::Key_F7);
  EXPECT_TRUE(said.texts.isEmpty());
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  // pdfinfo and pdftotext must be installed; if the tool can't start, this wait returns false and
  // ends the test.
  ASSERT_TRUE(info.waitForFinished(10000));
  const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
  EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << out.toStdString();
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(out);
  ASSERT_TRUE(m.hasMatch());
  EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());  // landscape
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(10000));
  EXPECT_EQ(text.exitCode(), 0);
  // pdftotext ends each page with a form feed, so one form feed means one page.
  EXPECT_EQ(text.readAllStandardOutput().count('\f'), 1);
  EXPECT_EQ(xPageSetupChoicesLeft(), 0);
  // No printer installed: the message.
  const QStringList none;
  // The seam is given the address of a local list, so it is reset to nullptr before the list goes
  // out of scope.
  xSetInstalledPrintersForTest(&none);
  QTest::keyClick(&big, Qt::Key_F7);
  xSetInstalledPrintersForTest(nullptr);
  EXPECT_EQ(said.texts, QStringList({"Quick Report에서 프린터를 필요로 합니다"}));
}

TEST(BigDisplay, ScreenshotOfARegisteredCaller) {
  addCustomer({{{"KVM05", "        88"},
                {"KVM01", "홍길동"},
                {"KVM65", "01055556666"},
                {"KVM32", "서울시 중구"},
                {"KVM33", "세종대로 1"}}});
  CallerLookup lookup(root());
  const TCallerData data = lookup.lookup(QStringLiteral("01055556666"));
  TFormKVCallerBig big;
  big.show();
  big.CheckAddress->setChecked(true);
  big.CustomerNo = data.CustNo;
  big.CustomerKind = data.Kind;
  big.CallerAddress = data.Addr1 + " " + data.Addr2;
  big.OpenCustomer = [](const QString&, const QString&, const QString&, const QString&, const QString&,
                        const QString&) { return 1; };
  big.ShowCaller(QStringLiteral("010-5555-6666"), data.Info);
  big.resize(1000, 600);
  // Lets the event loop deliver the resize and repaint before the window is grabbed.
  QTest::qWait(50);
  // Only the saving is checked; the picture itself is for a person to look at.
  EXPECT_TRUE(big.grab().save(QString::fromStdString(odtest::artefactDir()) + "/calldesk-big.png"));
}

// A work window whose close handler is seen.
struct WorkWindow : QWidget {
  QStringList* log;
  // The object name matters: work windows are recognised by it, and a widget without one is not
  // counted.
  explicit WorkWindow(QStringList* l) : log(l) { setObjectName(QStringLiteral("FormDQDayMenu")); }
  void closeEvent(QCloseEvent* e) override {
    *log << QStringLiteral("work closed");
    QWidget::closeEvent(e);
  }
};

TEST(AutoClose, ClosesDialogsThenWorkWindowsThenHandsOff) {
  prepareRoot();
  QStringList log;
  TFormKVCallerYN yn;
  yn.CustomerNo = QStringLiteral("7");
  yn.CustomerKind = QStringLiteral("P");
  yn.LineLabel = QStringLiteral("L");
  yn.CallerKey = QStringLiteral("k");
  // Logs just the customer number, padded to ten characters, which is why "open" is followed by
  // ten blanks before the 7.
  yn.OpenCustomer = [&](const QString&, const QString&, const QString& c, const QString&, const QString&,
                        const QString&) {
    log << QStringLiteral("open ") + c;
    return 1;
  };
  bool done = false;
  // Called after the hand-off and also after a "no", so it marks the end of the confirmation, not
  // its answer.
  yn.finished = [&] { done = true; };

  // Nothing else open: nothing closes, the hand-off follows.
  TFormKVCallerMain callLog;
  // The call log is open but is no work window, so it must survive the closing.
  callLog.show();
  yn.setNoticeText(QStringLiteral("수신번호"));
  yn.showConfirmation();
  QTest::keyClick(&yn, Qt::Key_Y);
  // The Y answer may finish in later event loop turns, so it is waited for; the "no" below is
  // complete when click returns.
  OD_WAIT_TRUE(done);
  EXPECT_EQ(log, QStringList({"open          7"}));
  EXPECT_TRUE(callLog.isVisible());
  EXPECT_FALSE(yn.isVisible());

  // "아니오": nothing changes.
  log.clear();
  WorkWindow work(&log);
  work.show();
  done = false;
  yn.showConfirmation();
  yn.ButtonNo->click();
  EXPECT_TRUE(done);
  EXPECT_TRUE(log.isEmpty());
  EXPECT_TRUE(work.isVisible());

  // A modal dialog over the work window: the confirmation shows above it
  // and takes Y while it runs; the dialog closes first, then the work
  // window through its close handler, then the hand-off.
  done = false;
  QDialog dialog(&work);
  dialog.setObjectName(QStringLiteral("FormDQDaySave"));
  QObject::connect(&dialog, &QDialog::finished, [&] { log << QStringLiteral("dialog closed"); });
  // exec blocks, so the confirmation is queued beforehand and runs inside the dialog's own event
  // loop. The Y key closes the dialog, which lets exec return.
  QTimer::singleShot(0, [&] {
    yn.showConfirmation();
    // A modal dialog blocks input to windows outside its own children, so the confirmation has to
    // become its child to receive the key.
    EXPECT_EQ(yn.parentWidget(), &dialog);
    QTest::keyClick(&yn, Qt::Key_Y);
  });
  dialog.exec();
  OD_WAIT_TRUE(done);
  EXPECT_EQ(log, QStringList({"dialog closed", "work closed", "open          7"}));
  // The confirmation is a local object; if it were still a child, the dialog's destructor would
  // delete it.
  EXPECT_EQ(yn.parentWidget(), nullptr);
  EXPECT_FALSE(work.isVisible());
}

TEST(AutoClose, WorkWindowsCounted) {
  // Widgets left from elsewhere in the process may count too, so the test compares with the number
  // before.
  const int before = xCountWorkWindows();
  QWidget named;
  named.setObjectName(QStringLiteral("FormSomething"));
  QWidget tray;
  tray.setObjectName(QStringLiteral("FormMainCallDesk"));
  QWidget onTop(nullptr, Qt::WindowStaysOnTopHint);
  onTop.setObjectName(QStringLiteral("FormKVCallerBig"));
  QWidget unnamed;
  // Only "FormSomething" adds to the count; the tray form, the large display and the unnamed
  // widget do not. None of them is shown, so hidden windows count as well.
  EXPECT_EQ(xCountWorkWindows(), before + 1);
}

}  // namespace
