// The page set-up dialog and the preview window, driven with Qt Test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/test_print_support.h"
#include "print/uPrtBoard.h"
#include "print/uPrtPageSetUp.h"
#include "print/uPrtStat.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"

using namespace printtest;

namespace {

// Runs PageSetUp with the real dialog; `drive` gets the dialog once it shows.
void runDialog(TxPrtOn& p, const QString& form, std::function<void(TFormPrtPageSetUp&)> drive) {
  // The poller has to exist before PageSetUp is called, since that call does not return until the
  // dialog is closed. `drive` must therefore close the dialog itself, by a key, a button or
  // close().
  ftest::ModalPoller<TFormPrtPageSetUp> poll(std::move(drive));
  p.PageSetUp(form);
  // Expectations inside `drive` count for nothing if the dialog never showed, so a run in which
  // the poller saw no dialog fails here.
  const bool driven = poll.seen > 0;
  EXPECT_TRUE(driven);
}

QString artefact(const QString& name) { return QString::fromStdString(odtest::artefactDir()) + "/" + name; }

}  // namespace

// Leaves by Escape on purpose: the mode becomes EXIT, yet the edited values must still reach both
// the job and the ini file.
TEST(PageSetUp, ClosingWritesTheFormSectionInItsKeyOrder) {
  NoPrinters np;
  TxPrtOn p;
  p.RangeKind = "ALL";
  p.LPI = 6;          // preset: locked and written
  p.LeftMargin = -1;  // forced 0
  runDialog(p, "DQPRT#C1", [](TFormPrtPageSetUp& d) {
    d.EditCopies->setText("3");
    d.CheckLoop->setChecked(true);
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_EQ(p.Mode, "EXIT");
  EXPECT_EQ(p.Copies, 3);
  EXPECT_EQ(p.LoopMenu, "Y");
  EXPECT_EQ(p.LeftMargin, 0);
  EXPECT_EQ(p.LinesPerPage, 67);  // 11.24 x 6 = 67.44
  const xIniFile ini(xLogFile("KVPRINT.INI"));
  // The order of the keys is part of the check, not just their presence. A key added to the
  // section has to be added here and, at the same position, in `values` below.
  EXPECT_EQ(ini.keys("DQPRT#C1"), QStringList({"DUPEPAGE", "LEFTMARGIN", "LEFTMISE", "TOPMARGIN", "TOPMISE",
                                               "BOTTOMMARGIN", "LPI", "CPI", "FONTSIZE", "FONTNAME", "ORIENTATIONS",
                                               "PRINTERINDEX", "LOOPMENU", "FONTBOLD", "TARGETMODE"}));
  // Paired by position with the fifteen keys above: 3 is DUPEPAGE from the edit field, the first 0
  // is LEFTMARGIN forced by the preset -1, 6 is the preset LPI, and -1 is PRINTERINDEX with no
  // printer chosen.
  const QStringList values = {"3", "0", "0", "2", "0", "0", "6", "12", "7", "굴림체", "1", "-1", "Y", "N", "처음부터"};
  for (int i = 0; i < values.size(); ++i)
    EXPECT_EQ(ini.value("DQPRT#C1", ini.keys("DQPRT#C1")[i], "?"), values[i]) << i;
  // The Korean font name is stored in CP949.
  EXPECT_TRUE(readFile(xLogFile("KVPRINT.INI")).contains(xToCP949("FONTNAME=굴림체")));
}

TEST(PageSetUp, PresetsLockTheirControlsAndTheDialogShowsThePage) {
  NoPrinters np;
  // Written before the dialog opens, because the form button is enabled only when a template for
  // the form is found.
  writeTemplate("DQPRT#D0.TXT", {"x"});
  TxPrtOn p;
  p.RangeKind = "ONE";
  p.FontSize = 9;
  p.TopMargin = 4;
  p.Landscape = true;
  p.NoPreview = true;
  p.ExcelAllowed = false;
  // The form name goes in as lower case: the title shows it in upper case, while the ini section
  // is read back below by the name as given.
  runDialog(p, "dqprt#d0", [](TFormPrtPageSetUp& d) {
    EXPECT_EQ(d.windowTitle(), " 인쇄작업 DQPRT#D0");
    EXPECT_FALSE(d.EditFontSize->isEnabled());
    EXPECT_EQ(d.EditFontSize->text(), "9");
    EXPECT_FALSE(d.EditTop->isEnabled());
    EXPECT_EQ(d.EditTop->text(), "4");
    EXPECT_TRUE(d.EditLeft->isEnabled());
    EXPECT_TRUE(d.CheckLandscape->isChecked());
    EXPECT_FALSE(d.CheckLandscape->isEnabled());
    EXPECT_FALSE(d.ComboRange->isEnabled());
    // RangeKind "ONE" without RangeFree fixes the range to the current position, which is why the
    // combo box is locked as well.
    EXPECT_EQ(d.ComboRange->currentText(), "현재위치");
    EXPECT_FALSE(d.ButtonPreview->isEnabled());
    EXPECT_FALSE(d.ButtonExcel->isEnabled());
    EXPECT_TRUE(d.ButtonForm->isEnabled());  // the template exists
    // At 8 lines and 12 characters per inch the page without a printer gives 11.24 x 8 = 89.92,
    // rounded to 90, and 12 x 7.79 = 93.5, cut to 93.
    EXPECT_EQ(d.LabelMaxLine->text(), "  90 Line");
    EXPECT_EQ(d.LabelMaxChar->text(), "  93 Char");
    d.resize(760, 420);
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(artefact("page_setup_dialog.png")));
    QTest::keyClick(&d, Qt::Key_F6);  // disabled: nothing happens
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_EQ(p.Mode, "EXIT");
  EXPECT_EQ(p.Range, "현재위치");
  EXPECT_TRUE(p.LandscapeChosen);
  const QString ini = xLogFile("KVPRINT.INI");
  // ORIENTATIONS is 0 for landscape; the portrait job in the test above stored 1.
  EXPECT_EQ(xIniRead(ini, "dqprt#d0", "ORIENTATIONS", "?"), "0");
  EXPECT_EQ(xIniRead(ini, "dqprt#d0", "FONTSIZE", "?"), "9");
}

TEST(PageSetUp, ButtonsGiveTheirModes) {
  NoPrinters np;
  struct Case {
    Qt::Key key;
    QString mode;
  };
  // A new TxPrtOn for each key, so that a mode left by one run cannot satisfy the next. F9 gives
  // EXC only because ExcelAllowed is set.
  for (const Case& c : {Case{Qt::Key_F6, "SCR"}, Case{Qt::Key_F9, "EXC"}, Case{Qt::Key_Escape, "EXIT"}}) {
    TxPrtOn p;
    p.ExcelAllowed = true;
    runDialog(p, "DQPRT#B1", [&](TFormPrtPageSetUp& d) { QTest::keyClick(&d, c.key); });
    EXPECT_EQ(p.Mode, c.mode);
  }
  // The window's own close button leaves the mode empty.
  TxPrtOn p;
  runDialog(p, "DQPRT#B1", [](TFormPrtPageSetUp& d) { d.close(); });
  EXPECT_EQ(p.Mode, "");
  // Without the template "양식변경[F8]" is disabled.
  TxPrtOn q;
  runDialog(q, "DQPRT#B1", [](TFormPrtPageSetUp& d) {
    EXPECT_FALSE(d.ButtonForm->isEnabled());
    // The dialog still has to be ended after the check, or PageSetUp would not return.
    d.ButtonCancel->click();
  });
}

TEST(PageSetUp, AutomaticPrintWithoutPrinterEndsWithTheMessage) {
  NoPrinters np;
  RecordingMessages msgs;
  TxPrtOn p;
  p.AutoPrint = true;
  // No poller is needed here: the automatic start ends the dialog by itself, and the missing
  // printer turns the print request into EXIT.
  p.PageSetUp("DQPRT#A1");  // the timer presses "인쇄시작[F5]" at once
  EXPECT_EQ(p.Mode, "EXIT");
  EXPECT_EQ(msgs.texts, QStringList({"현재 설치되어있는 프린터가 없으므로 프린터로의 인쇄는 불가능합니다"}));
}

TEST(PageSetUp, RangePreselection) {
  struct Case {
    QString kind;
    bool rangeFree;
    bool fromStart;
    QString stored;
    QString range;
    bool locked;
  };
  // FromStart wins over the rest and locks the range. Otherwise, without RangeFree, the kind
  // decides and locks: "ALL" from the start, "ONE" the current position. With RangeFree alone the
  // stored text is taken and stays open to change, and an unknown text falls back to the start.
  const Case cases[] = {
      {"ALL", false, false, "현재이하", "처음부터", true}, {"ALL", true, false, "현재이하", "현재이하", false},
      {"ALL", true, true, "현재이하", "처음부터", true},   {"ONE", false, false, "현재이하", "현재위치", true},
      {"ONE", false, true, "현재이하", "처음부터", true},  {"ONE", true, false, "현재이하", "현재이하", false},
      {"ONE", true, false, "엉뚱한값", "처음부터", false},
  };
  NoPrinters np;
  xEnsureLogFolder();
  for (const Case& c : cases) {
    // Rewritten for each case and asserted, because a failed write would let load() read the value
    // of the case before.
    ASSERT_TRUE(xIniWrite(xLogFile("KVPRINT.INI"), "R", "TARGETMODE", c.stored));
    TxPrtOn p;
    p.RangeKind = c.kind;
    p.RangeFree = c.rangeFree;
    p.FromStart = c.fromStart;
    // The model is loaded directly, so the rules for the range are checked without opening a
    // window.
    TxPageSetupModel m;
    m.load(p, "R");
    EXPECT_EQ(m.range, c.range) << c.kind.toStdString() << c.rangeFree << c.fromStart;
    EXPECT_EQ(m.lockRange, c.locked) << c.kind.toStdString() << c.rangeFree << c.fromStart;
  }
}

TEST(PageSetUp, WrongIniValuesFallBackToDefaults) {
  NoPrinters np;
  RecordingMessages msgs;
  xEnsureLogFolder();
  const QString ini = xLogFile("KVPRINT.INI");
  xIniWrite(ini, "W", "LPI", "여덟");
  xIniWrite(ini, "W", "CPI", "0");
  // A readable number, so it is not among the keys named in the message below. It only turns out
  // wrong when matched with the installed printers, where xApplyPrinter makes it -1.
  xIniWrite(ini, "W", "PRINTERINDEX", "7");
  xIniWrite(ini, "W", "TOPMARGIN", "-5");
  // An empty value counts as a wrong one and is reported, with 1 copy as the default.
  xIniWrite(ini, "W", "DUPEPAGE", "");
  const TxPrintSettings s = TxPrintSettings::read("W");
  EXPECT_EQ(s.LPI, 8);
  EXPECT_EQ(s.CPI, "12");
  EXPECT_EQ(s.TOPMARGIN, 2);
  EXPECT_EQ(s.DUPEPAGE, 1);
  // The four wrong keys come in a single message, and their order there is not the order in which
  // this test wrote them.
  EXPECT_EQ(msgs.texts, QStringList({"인쇄설정(KVPRINT.INI) [W]의 값이 올바르지 않아 기본값으로 인쇄합니다: "
                                     "LPI, CPI, DUPEPAGE, TOPMARGIN"}));
  // A job over these values still gets a page grid and writes sound values back.
  xPushPageSetupChoice([] {
    // The pushed choice takes the place of the user's answer in the dialog, so it must be queued
    // before PageSetUp runs.
    TxPageSetupChoice c;
    c.mode = "SCR";
    return c;
  }());
  TxPrtOn job;
  job.PageSetUp("W");
  EXPECT_EQ(job.LinesPerPage, 90);
  EXPECT_EQ(xIniRead(ini, "W", "LPI", "?"), "8");
  EXPECT_EQ(xIniRead(ini, "W", "CPI", "?"), "12");
  // xApplyPrinter changes its argument, so it gets a copy of the const settings.
  TxPrintSettings t = s;
  xApplyPrinter(t);
  EXPECT_EQ(t.PRINTERINDEX, -1);  // a printer that no longer exists
}

TEST(Preview, PagesOfTheSpoolWithKoreanText) {
  NoPrinters np;
  TxPrtOn p;
  TxPageSetupChoice c;
  c.mode = "SCR";
  xPushPageSetupChoice(c);
  p.PageSetUp("DQPRT#P1");
  const QString spool = xSpoolFilePath();
  ASSERT_TRUE(p.BeginOutput("미리보기", spool));
  // The caller counts the first page itself; NewPage adds the others, so two calls lead to 3.
  p.PageCount = 1;
  p.PrintLine(1, 1, "                    거래처별 매출 현황표");
  p.PrintLine(2, 1, "  일자        거래처명            수량        금액   비고");
  p.PrintLine(3, 1, "  ---------- ------------------ ------ ----------- ------");
  // The last two syllables exist in CP949 but not in the smaller KS X 1001 set, so a narrower
  // encoding of the spool would lose them.
  p.PrintLine(4, 1, "  2026.12.13  홍길동 치킨          12     180,000   똠햏");
  p.PrintLine(5, 1, "  2026.12.13  김밥천국 본점         3      24,000   현금");
  // The codes become blanks of the same width in the spool: four for #F20 and two for #L, which
  // keeps the figures in their columns. The preview text below thus starts with five blanks.
  p.PrintLine(6, 1, "#F20 합계#L                  15     204,000");
  p.NewPage();
  p.PrintLine(1, 1, "둘째 쪽");
  p.NewPage();  // an empty last page
  p.EndOutput();
  ASSERT_EQ(p.PageCount, 3);

  TFormPrtBoard board;
  // Page count and spool file are handed over before show(), as the first page and the "1 / 3"
  // label are expected as soon as the window is up.
  board.PageCount = p.PageCount;
  board.SpoolFile = spool;
  board.show();
  QApplication::processEvents();
  EXPECT_EQ(board.windowTitle(), " 미리보기");
  EXPECT_EQ(board.LabelPage->text(), "Page: 1 / 3");
  EXPECT_TRUE(board.PageText().startsWith("                    거래처별 매출 현황표\n"));
  EXPECT_TRUE(board.PageText().contains("똠햏"));
  EXPECT_TRUE(board.PageText().endsWith("     합계                    15     204,000"));
  EXPECT_EQ(board.Memo->font().pointSize(), 9);
  board.ButtonLarge->click();
  EXPECT_EQ(board.Memo->font().pointSize(), 12);
  board.ButtonNormal->click();
  // Leaves a maximized state, if there is one, so that the resize decides the size of the saved
  // picture.
  board.showNormal();
  board.resize(820, 360);
  QApplication::processEvents();
  EXPECT_TRUE(board.grab().save(artefact("preview_korean.png")));

  board.ButtonLast->click();
  EXPECT_EQ(board.LabelPage->text(), "Page: 3 / 3");
  // The empty page must clear the view; text left from an earlier page would show up here.
  EXPECT_EQ(board.PageText(), "");
  // The bar's value is the page number counted from 1, and changing it turns the page.
  board.PageBar->setValue(2);
  EXPECT_EQ(board.PageText(), "둘째 쪽");
  board.ButtonFirst->click();
  EXPECT_EQ(board.CurrentPage(), 1);
  QTest::keyClick(&board, Qt::Key_Escape);
  EXPECT_FALSE(board.isVisible());
}

// A page of a form (texts placed by column and shift) shows as its sheet;
// a page of plain lines keeps the memo. The size buttons scale the sheet.
TEST(Preview, APlacedPageShowsAsItsSheet) {
  NoPrinters np;
  TxPrtOn p;
  TxPageSetupChoice c;
  c.mode = "SCR";
  xPushPageSetupChoice(c);
  p.PageSetUp("DQPRT#P2");
  const QString spool = xSpoolFilePath();
  ASSERT_TRUE(p.BeginOutput("미리보기", spool));
  p.PageCount = 1;
  p.PrintLine(3, 10, "123-45-67890");
  p.PrintLine(3, 50, "우리상회");
  p.NewPage();
  p.PrintLine(1, 1, "둘째 쪽");
  p.EndOutput();

  TFormPrtBoard board;
  board.PageCount = p.PageCount;
  board.SpoolFile = spool;
  // The spool holds the texts without their columns, so the board needs Preview as well to draw
  // the sheet.
  board.Preview = p.Preview;
  board.show();
  QApplication::processEvents();
  EXPECT_TRUE(board.ShowsSheet());
  EXPECT_TRUE(board.PageView->isVisible());
  EXPECT_FALSE(board.Memo->isVisible());
  // A4 at 96 dots per inch: 210 mm gives 793.7 and 297 mm gives 1122.5, rounded to 794 and 1123.
  EXPECT_EQ(board.SheetImage().size(), QSize(794, 1123));
  EXPECT_EQ(board.PageText(), "123-45-67890\n우리상회");  // the spool's lines stay as they were
  board.ButtonLarge->click();
  // The sheet grows as the memo font does, from 9 to 12 points. Integer division makes it 9528 / 9
  // = 1058.
  EXPECT_EQ(board.SheetImage().width(), 794 * 12 / 9);
  board.ButtonNormal->click();
  EXPECT_TRUE(board.SheetImage().save(artefact("preview_sheet.png")));
  board.PageBar->setValue(2);
  EXPECT_FALSE(board.ShowsSheet());
  EXPECT_TRUE(board.Memo->isVisible());
  EXPECT_FALSE(board.PageView->isVisible());
  EXPECT_EQ(board.PageText(), "둘째 쪽");
  QTest::keyClick(&board, Qt::Key_Escape);
}

TEST(PrtStat, CancelKeySetsTheFlagAndHides) {
  RecordingMessages msgs;
  TFormPrtStat s("문서 제목");
  s.show();
  EXPECT_EQ(s.windowTitle(), " 인쇄중");
  EXPECT_EQ(s.Status(), "현재 인쇄중인 페이지 : 1");
  s.SetStatus("현재 인쇄중인 페이지 : 2");
  EXPECT_EQ(s.Status(), "현재 인쇄중인 페이지 : 2");
  // Escape must not cancel a running print; only F12, pressed next, sets the flag.
  QTest::keyClick(&s, Qt::Key_Escape);
  EXPECT_FALSE(s.Cancelled);
  QTest::keyClick(&s, Qt::Key_F12);
  EXPECT_TRUE(s.Cancelled);
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(msgs.texts, QStringList({"인쇄가 취소되었습니다."}));
}

TEST(PageSetUp, FormButtonStartsTheEditorOnTheTemplateWithoutAShell) {
  NoPrinters np;
  // The blank in the name matters: a command line put together as one string would split the path
  // there.
  const QString tpl = writeTemplate("DQPRT#E1 양식.TXT", {"x"});
  const QString argsFile = home() + "/editor-args.txt";
  const QString script = home() + "/editor.sh";
  // The script writes each argument on a line of its own, so a split path would give two lines and
  // fail the comparison at the end.
  writeFile(script, ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argsFile + "'\n").toUtf8());
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("ORDERDESK_EDITOR", script.toUtf8());
  TxPrtOn p;
  runDialog(p, "DQPRT#E1 양식", [](TFormPrtPageSetUp& d) { QTest::keyClick(&d, Qt::Key_F8); });
  // Removed again so that later tests in this process do not start the script.
  qunsetenv("ORDERDESK_EDITOR");
  EXPECT_EQ(p.Mode, "EXIT");
  // The editor runs as a separate process that PageSetUp does not wait for, so the test polls for
  // up to 200 x 10 ms = 2 seconds.
  for (int i = 0; i < 200 && !QFile::exists(argsFile); ++i) QTest::qWait(10);
  // The shell creates the file before printf fills it, so the file's existence alone does not mean
  // that the text is there.
  QTest::qWait(20);
  EXPECT_EQ(QString::fromUtf8(readFile(argsFile)), tpl + "\n");
}

namespace {

// Polls for a modal file dialog and answers it with `file` (empty: cancel).
class FileDialogAnswer : public ftest::ModalPoller<QFileDialog> {
 public:
  // The lambda keeps `this` and writes to a member built after the base class, so it may only run
  // from the event loop once construction is over, and the object must stay at its address.
  explicit FileDialogAnswer(const QString& file)
      : ModalPoller([this, file](QFileDialog& d) {
          // Read before the answer changes the selection; value(0) gives an empty string if
          // nothing is selected.
          proposed = d.selectedFiles().value(0);
          if (file.isEmpty()) {
            d.reject();
          } else {
            d.selectFile(file);
            // accept() is protected in QFileDialog, so it is called by name through the meta
            // object.
            QMetaObject::invokeMethod(&d, "accept");
          }
        }) {}
  QString proposed;
};

}  // namespace

TEST(PageSetUp, TextFileButtonAsksForTheFile) {
  NoPrinters np;
  {
    TxPrtOn p;
    // Declared outside the lambda so that the poller lives while the file dialog is open and
    // `proposed` can still be read afterwards.
    std::unique_ptr<FileDialogAnswer> answer;
    runDialog(p, "DQPRT#F7", [&](TFormPrtPageSetUp& d) {
      // Created before the key press, because F7 opens a modal file dialog and does not return
      // until that is answered.
      answer = std::make_unique<FileDialogAnswer>(home() + "/DOC/보고서");
      QTest::keyClick(&d, Qt::Key_F7);
    });
    EXPECT_EQ(answer->proposed, home() + "/DOC/TOLVEN.TXT");
    EXPECT_EQ(p.Mode, "TXT");
    EXPECT_EQ(p.TextFile, home() + "/DOC/보고서.TXT");  // the default extension
  }
  {
    TxPrtOn p;
    std::unique_ptr<FileDialogAnswer> answer;
    runDialog(p, "DQPRT#F7", [&](TFormPrtPageSetUp& d) {
      answer = std::make_unique<FileDialogAnswer>(QString());
      QTest::keyClick(&d, Qt::Key_F7);
    });
    EXPECT_EQ(p.Mode, "LOOP");  // cancelled: the runner asks again
  }
}

TEST(PageSetUp, PdfPrinterChosenInTheListPrintsToTheChosenFile) {
  NoPrinters np;
  TxPrtOn p;
  std::unique_ptr<FileDialogAnswer> answer;
  runDialog(p, "DQPRT#F5", [&](TFormPrtPageSetUp& d) {
    ASSERT_EQ(d.ComboPrinter->count(), 2);  // "no printer", then the PDF printer
    d.ComboPrinter->setCurrentIndex(1);
    EXPECT_NE(d.LabelMaxLine->text(), "  90 Line");  // the A4 page of the PDF printer
    answer = std::make_unique<FileDialogAnswer>(home() + "/out.pdf");
    QTest::keyClick(&d, Qt::Key_F5);
  });
  EXPECT_EQ(p.Mode, "PRT");
  EXPECT_EQ(p.PdfFile, home() + "/out.pdf");
  EXPECT_EQ(p.PrinterName, "PDF 파일");
  // The stored index leaves out the "no printer" entry: list position 1 is printer 0, and -1 means
  // none.
  EXPECT_EQ(xIniRead(xLogFile("KVPRINT.INI"), "DQPRT#F5", "PRINTERINDEX", "?"), "0");
}
