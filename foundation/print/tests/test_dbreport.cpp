// The report runners over fixture tables: callback order, page-full rule,
// copies, ranges, sub-tables, next tables, cancel, and the outputs (preview
// spool and window, text file, PDF, recording canvas).
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "tests/test_print_support.h"
#include "print/uPrtBoard.h"
#include "text/xCodePage.h"
#include "print/xDBReport.h"
#include "settings/xIniFile.h"
#include "print/xPrintForm.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "testsupport/RequiredTools.h"

using namespace printtest;

namespace {

// Opens a generated table and puts it on its first record. Tests that hold several fixtures at
// once give each its own file name, as the default is the same for all.
struct Fixture {
  xbase::Table table;
  explicit Fixture(int rows, const QString& name = "REP.DBF") {
    table.open(makeTable(name, rows));
    table.goTop();
  }
};

// Builds one scripted answer to the page set-up. Execute takes pushed answers in the order they
// were pushed, so a test lists them as a user would give them.
TxPageSetupChoice choice(const QString& mode, const QString& range = QString()) {
  TxPageSetupChoice c;
  c.mode = mode;
  c.range = range;
  return c;
}

// The field holds CP949 bytes, so they are decoded before they can be compared with the Unicode
// literals of the tests.
QString name(xbase::Table& t) { return xFromCP949(QByteArray::fromStdString(t.text("NAME"))); }

// A list report that logs its callbacks and prints one line per call.
struct ListReport {
  TxDBReport r;
  QStringList log;
  QVector<QPair<int, int>> detailAt;  // (page, line) of every detail

  // The callbacks capture this, so a ListReport must stay where it was built: a copied or moved
  // one would still log and print through the old object.
  explicit ListReport(xbase::Table* t) {
    r.Title = "목록";
    r.FormName = "DQPRT#T1";
    r.Table = t;
    r.FooterLines = 8;
    r.OnStart = [this] { log << "start"; };
    r.OnPageHeader = [this] {
      log << "header";
      r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, "== 머리 ==");
    };
    r.OnDetail = [this] {
      // The line is taken before PrintLine moves the position, so detailAt holds the line the
      // record was printed on.
      const int line = r.PrtOn->GetLine() + 1;
      // The name is read through r.Table at call time, not through the constructor's t, so the log
      // follows a report that OnNextTable switches to another table.
      log << "detail " + name(*r.Table);
      r.PrtOn->PrintLine(line, 1, name(*r.Table));
      detailAt.append({r.PrtOn->PageCount, line});
      // Each entry is key, value and column title; the Excel test expects the title once as the
      // first row and then one value row per record.
      r.PrtOn->ExcelRow({{".NAME", name(*r.Table), "이름"}});
    };
    r.OnPageFooter = [this] {
      log << "footer";
      r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, "-- 끝 --");
    };
  }
};

// Polls for the modal preview, hands it to `inspect` and closes it.
class PreviewCatcher : public ftest::ModalPoller<TFormPrtBoard> {
 public:
  // Must exist before Execute is called, because the modal preview keeps Execute from returning.
  // The inspection runs first, while the window is still open, and accept() then lets the report
  // go on.
  explicit PreviewCatcher(std::function<void(TFormPrtBoard&)> inspect)
      : ModalPoller(
            [inspect = std::move(inspect)](TFormPrtBoard& board) {
              inspect(board);
              board.accept();
            },
            10) {}
};

int count(const QStringList& list, const QString& item) { return static_cast<int>(list.count(item)); }

}  // namespace

// With no records the page is still opened, headed, footed and closed, so an empty list gives a
// readable sheet instead of nothing.
TEST(DBReport, EmptyTableRunsStartHeaderAndFooterOnce) {
  NoPrinters np;
  Fixture f(0);
  ListReport rep(&f.table);
  xPushPageSetupChoice(choice("SCR"));
  rep.r.Execute();
  EXPECT_EQ(rep.log, QStringList({"start", "header", "footer"}));
  const QStringList spool = spoolTexts(xSpoolFilePath());
  EXPECT_EQ(spool, QStringList({".TopPage", "== 머리 ==", "-- 끝 --", ".EndPage"}));
  EXPECT_EQ(xPageSetupChoicesLeft(), 0);
}

TEST(DBReport, RecordStartsANewPageOnceTheLinePassesLastLineLessFooter) {
  NoPrinters np;
  Fixture f(120);
  ListReport rep(&f.table);
  rep.r.BottomMargin = 30;  // 90 lines - 30 = last line 60
  xPushPageSetupChoice(choice("SCR"));
  rep.r.Execute();
  ASSERT_EQ(rep.detailAt.size(), 120);
  // Page 1: header on line 1, details on lines 2..53; the detail after line 52
  // goes to page 2 after the footer and a new header.
  int lastOnPage1 = 0;
  for (const auto& [page, line] : rep.detailAt)
    if (page == 1) lastOnPage1 = std::max(lastOnPage1, line);
  EXPECT_EQ(lastOnPage1, 53);
  EXPECT_EQ(rep.detailAt[52], qMakePair(2, 2));
  // A page break logs footer and header directly before the detail that caused it, so the footer
  // is found two entries back.
  const int footerBeforePage2 = rep.log.indexOf("detail 이름53") - 2;
  EXPECT_EQ(rep.log[footerBeforePage2], "footer");
  EXPECT_EQ(rep.log[footerBeforePage2 + 1], "header");
  // 120 records at 52 per page: three pages, three footers.
  EXPECT_EQ(count(rep.log, "footer"), 3);
  const QStringList spool = spoolTexts(xSpoolFilePath());
  // The records split 52, 52 and 16; three pages need two breaks, as the first page opens with
  // .TopPage.
  EXPECT_EQ(count(spool, ".NewPage"), 2);
}

// Copies in the preview are made by running the whole report again, OnStart included, into one
// spool. One window therefore shows both, and the second page must equal the first.
TEST(DBReport, TwoCopiesInPreviewGiveTwoCopiesAndThePreviewCountsBoth) {
  NoPrinters np;
  Fixture f(3);
  ListReport rep(&f.table);
  TxPageSetupChoice c = choice("SCR");
  c.copies = 2;
  c.showResult = true;
  xPushPageSetupChoice(c);
  QString page1, page2;
  int pages = 0;
  PreviewCatcher catcher([&](TFormPrtBoard& b) {
    pages = b.PageCount;
    page1 = b.PageText();
    // Moves to the last page, which is the second copy's only page; without it both texts would
    // come from page 1.
    b.ButtonLast->click();
    page2 = b.PageText();
  });
  rep.r.Execute();
  EXPECT_EQ(catcher.seen, 1);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(page1, "== 머리 ==\n이름1\n이름2\n이름3\n-- 끝 --");
  EXPECT_EQ(page2, page1);
  EXPECT_EQ(count(rep.log, "start"), 2);
  const QStringList spool = spoolTexts(xSpoolFilePath());
  EXPECT_EQ(count(spool, ".NewPage"), 1);
  // The end of the table stays where the run ended.
  EXPECT_TRUE(f.table.eof());
}

// The cancel is pressed from inside a detail callback, the only moment the test has control while
// Execute runs. The record in hand is finished, the loop stops, and the preview still opens on the
// pages printed up to then.
TEST(DBReport, CancelOnPageThreeKeepsThePagesSoFar) {
  NoPrinters np;
  RecordingMessages msgs;
  Fixture f(400);
  ListReport rep(&f.table);
  bool pressed = false;
  QString statusSeen;
  // The original callback is copied first because the next statement replaces it. The wrapper
  // calls the copy, so the record is logged and printed before the key is pressed.
  const auto detail = rep.r.OnDetail;
  rep.r.OnDetail = [&] {
    detail();
    // The flag limits the key to one press, on the first detail of page 3, and shows later that
    // the page was reached at all.
    if (rep.r.PrtOn->PageCount == 3 && !pressed) {
      pressed = true;
      statusSeen = rep.r.StatusForm->Status();
      QTest::keyClick(rep.r.StatusForm, Qt::Key_F12);
    }
  };
  TxPageSetupChoice c = choice("SCR");
  c.showResult = true;
  xPushPageSetupChoice(c);
  int previewPages = 0;
  QString lastPage;
  PreviewCatcher catcher([&](TFormPrtBoard& b) {
    previewPages = b.PageCount;
    b.ShowPage(3);
    lastPage = b.PageText();
  });
  rep.r.Execute();
  ASSERT_TRUE(pressed);
  EXPECT_EQ(statusSeen, "현재 인쇄중인 페이지 : 3");
  EXPECT_TRUE(msgs.texts.contains("인쇄가 취소되었습니다."));
  // The detail that saw the cancel was the last one; no footer after it.
  EXPECT_TRUE(rep.log.last().startsWith("detail"));
  EXPECT_EQ(previewPages, 3);
  EXPECT_TRUE(lastPage.startsWith("== 머리 ==\n")) << lastPage.toStdString();
  const QStringList spool = spoolTexts(xSpoolFilePath());
  // The spool must be closed properly after a cancel too, with two breaks for its three pages.
  EXPECT_EQ(spool.last(), ".EndPage");
  EXPECT_EQ(count(spool, ".NewPage"), 2);
}

// Covers how the chosen range meets the table's position, and which set-up answers run the report,
// ask again or end it. The blocks share one table, so each that depends on the position sets it
// itself.
TEST(DBReport, RangesOfAListReport) {
  NoPrinters np;
  Fixture f(5);
  f.table.goTo(3);
  {
    // "현재위치" prints nothing; with the repeat flag the set-up comes back.
    ListReport rep(&f.table);
    rep.r.RangeFree = true;
    // This answer leaves no trace in the log, not even "start". The repeat flag makes Execute take
    // the second answer, and the table is still on record 3, so records 3 to 5 print.
    TxPageSetupChoice c = choice("SCR", "현재위치");
    c.loopMenu = true;
    xPushPageSetupChoice(c);
    TxPageSetupChoice again = choice("SCR", "현재이하");
    again.loopMenu = false;
    xPushPageSetupChoice(again);
    rep.r.Execute();
    EXPECT_EQ(rep.log, QStringList({"start", "header", "detail 이름3", "detail 이름4", "detail 이름5", "footer"}));
    EXPECT_EQ(xPageSetupChoicesLeft(), 0);
  }
  {
    // Without RangeFree a list report is preset to "처음부터".
    f.table.goTo(4);
    ListReport rep(&f.table);
    // The answer asks to print from record 4 on, yet record 1 must appear: without RangeFree the
    // preset range wins over the one given here.
    xPushPageSetupChoice(choice("SCR", "현재이하"));
    rep.r.Execute();
    EXPECT_EQ(count(rep.log, "detail 이름1"), 1);
    // The preset is also stored under the form's name; the default "?" would show a missing key.
    EXPECT_EQ(xIniRead(xLogFile("KVPRINT.INI"), "DQPRT#T1", "TARGETMODE", "?"), "처음부터");
  }
  {
    // "LOOP" (a cancelled save dialog) and a window-closed dialog with the
    // repeat flag ask again; "EXIT" ends.
    ListReport rep(&f.table);
    TxPageSetupChoice loop = choice("LOOP");
    xPushPageSetupChoice(loop);
    // An empty mode stands for a closed dialog. Its repeat flag is what makes Execute ask again
    // rather than finish.
    TxPageSetupChoice closed = choice("");
    closed.loopMenu = true;
    xPushPageSetupChoice(closed);
    xPushPageSetupChoice(choice("EXIT"));
    xPushPageSetupChoice(choice("SCR"));  // never reached
    rep.r.Execute();
    EXPECT_TRUE(rep.log.isEmpty());
    EXPECT_EQ(xPageSetupChoicesLeft(), 1);
    // The queue outlives the report, so the unused answer is removed here; otherwise the next
    // Execute would take it.
    xClearPageSetupChoices();
  }
}

// The sub table is run from its first record again for each main record. After the switch the
// report carries on in the same copy: no second start or header, and the same sub table under the
// new records.
TEST(DBReport, SubTableLoopAndNextTable) {
  NoPrinters np;
  Fixture main(2, "MAIN.DBF");
  Fixture sub(3, "SUB.DBF");
  Fixture second(2, "SECOND.DBF");
  ListReport rep(&main.table);
  rep.r.SubTable = &sub.table;
  rep.r.OnSubDetail = [&] { rep.log << "sub " + name(sub.table); };
  rep.r.OnSubFooter = [&] { rep.log << "subfooter"; };
  bool switched = false;
  rep.r.OnNextTable = [&] {
    // Execute asks again when the second table is finished. Returning false then ends the copy;
    // returning true each time would print that table without end.
    if (switched) return false;
    switched = true;
    rep.r.Table = &second.table;
    return true;
  };
  xPushPageSetupChoice(choice("SCR"));
  rep.r.Execute();
  const QStringList expected = {"start",     "header",    "detail 이름1", "sub 이름1", "sub 이름2",
                                "sub 이름3", "subfooter", "detail 이름2", "sub 이름1", "sub 이름2",
                                "sub 이름3", "subfooter", "detail 이름1", "sub 이름1", "sub 이름2",
                                "sub 이름3", "subfooter", "detail 이름2", "sub 이름1", "sub 이름2",
                                "sub 이름3", "subfooter"};
  EXPECT_EQ(rep.log, expected);  // OnNextTable false ends the copy without a closing footer
}

TEST(DBReport, LastPageBreakAndOwnOutput) {
  NoPrinters np;
  Fixture f(2);
  {
    ListReport rep(&f.table);
    // Returning true forces a break after the last record, so the footer stands on a page of its
    // own under a fresh header. That is why the log ends in header and footer and the spool has
    // one break.
    rep.r.OnLastPageBreak = [&] { return true; };
    xPushPageSetupChoice(choice("SCR"));
    rep.r.Execute();
    EXPECT_EQ(rep.log.mid(rep.log.size() - 2), QStringList({"header", "footer"}));
    EXPECT_EQ(count(spoolTexts(xSpoolFilePath()), ".NewPage"), 1);
  }
  {
    // The callbacks write to their own device: no output is opened.
    QFile::remove(xSpoolFilePath());
    ListReport rep(&f.table);
    rep.r.OwnOutput = true;
    // The three printing callbacks are replaced by ones that only log, since the defaults print
    // through PrtOn. OnStart only logs and is kept. Copies still repeat the whole sequence.
    rep.r.OnPageHeader = [&] { rep.log << "header"; };
    rep.r.OnPageFooter = [&] { rep.log << "footer"; };
    rep.r.OnDetail = [&] { rep.log << "detail " + name(f.table); };
    TxPageSetupChoice c = choice("SCR");
    c.copies = 2;
    xPushPageSetupChoice(c);
    rep.r.Execute();
    EXPECT_EQ(rep.log, QStringList({"start", "header", "detail 이름1", "detail 이름2", "footer", "start", "header",
                                    "detail 이름1", "detail 이름2", "footer"}));
    EXPECT_FALSE(QFile::exists(xSpoolFilePath()));
  }
}

// Text mode writes the printed lines in CP949 with CR LF ends and without page marks, then reports
// the file's path in a single message.
TEST(DBReport, TextModeEndsWithTheMessage) {
  NoPrinters np;
  RecordingMessages msgs;
  Fixture f(2);
  ListReport rep(&f.table);
  TxPageSetupChoice c = choice("TXT");
  c.textFile = home() + "/report.txt";
  xPushPageSetupChoice(c);
  rep.r.Execute();
  ASSERT_EQ(msgs.texts.size(), 1);
  EXPECT_EQ(msgs.texts[0],
            "보고서가 텍스트 화일로 생성되었습니다.\r편집기(Editor)나 워드프로세서(WordProcessor)에서\r"
            "불러들여 재구성이나 인쇄작업이 가능합니다.\r\r" +
                c.textFile);
  EXPECT_EQ(readFile(c.textFile), xToCP949("== 머리 ==\r\n이름1\r\n이름2\r\n-- 끝 --\r\n"));
}

// In this mode the spool holds the ExcelRow data alone: the lines that header, detail and footer
// print must not show up between the rows.
TEST(DBReport, ExcelModeWritesTitleAndValueRows) {
  NoPrinters np;
  Fixture f(2);
  ListReport rep(&f.table);
  QStringList exported;
  xSetExcelExportHandler(
      [&](const QString& kind, const QString& form, const QString& file) { exported << kind << form << file; });
  TxPageSetupChoice c = choice("EXC");
  c.showResult = true;
  xPushPageSetupChoice(c);
  rep.r.Execute();
  // The handler captures a local of this test by reference, so it is taken out before that local
  // goes away.
  xSetExcelExportHandler(nullptr);
  EXPECT_EQ(exported, QStringList({"SDF", "DQPRT#T1", xSpoolFilePath()}));
  QStringList rows;
  for (const TxSpoolRecord& r : xReadSpool(xSpoolFilePath())) rows << xFromCP949(r.joined());
  EXPECT_EQ(rows, QStringList({"이름||", "이름1||", "이름2||"}));
}

TEST(DBReport, PrinterModeDrawsAtTheGridPositions) {
  NoPrinters np;
  Fixture f(3);
  ListReport rep(&f.table);
  TxRecordingCanvas canvas;
  TxPageSetupChoice c = choice("PRT");
  c.canvas = &canvas;
  xPushPageSetupChoice(c);
  rep.r.Execute();
  EXPECT_EQ(canvas.title(), "목록");
  // One item per printed line: the header, three details and the footer.
  ASSERT_EQ(canvas.items().size(), 5);
  for (int i = 0; i < 5; ++i) {
    // Lines 1..5, top and left margin 2 on the 6,744 x 4,676 dot page.
    EXPECT_EQ(canvas.items()[i].y, (2 + (i + 1) - 1) * 6744 / 90) << i;
    EXPECT_EQ(canvas.items()[i].x, (2 + 1 - 1) * 4676 / 93) << i;
  }
  EXPECT_EQ(canvas.items()[1].text, "이름1");
  EXPECT_EQ(canvas.items()[0].font.family, xFontFamily("굴림체"));
  EXPECT_EQ(canvas.items()[0].font.pointSize, 7);
  EXPECT_TRUE(canvas.ended());
}

// Checks the finished PDF by turning it back into text, which needs an outside tool; where that is
// not installed, the test is skipped.
TEST(DBReport, PdfReadBackShowsTheFilledLinesInOrder) {
  NoPrinters np;
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
  writeTemplate("DQPRT#T2.TXT", {"  .TITLE", "  .NO   .NAME                 .AMT"});
  QStringList form;
  ASSERT_TRUE(xLoadPrintForm(xPrintFormPath("DQPRT#T2"), form, 9));
  Fixture f(4);
  TxDBReport r;
  r.Title = "고객목록";
  r.FormName = "DQPRT#T2";
  r.Table = &f.table;
  r.FooterLines = 8;
  // No footer callback is set, so the file holds only the title line and one line per record,
  // which gives the five lines counted below.
  r.OnPageHeader = [&] {
    r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, xFillTemplate(form[0], {{".TITLE", "고객 목록 보고서", ""}}));
  };
  r.OnDetail = [&] {
    const int no = static_cast<int>(f.table.number("NO"));
    r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1,
                       xFillTemplate(form[1], {{".NO", QString::number(no), ""},
                                               {".NAME", name(f.table), ""},
                                               {".AMT", xIntPadLeft(no * 1000, 6), ""}}));
  };
  TxPageSetupChoice c = choice("PRT");
  c.pdfFile = home() + "/report.pdf";
  xPushPageSetupChoice(c);
  r.Execute();
  ASSERT_TRUE(QFile::exists(c.pdfFile));
  QProcess p;
  p.start(pdftotext, {"-layout", c.pdfFile, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  QStringList lines;
  for (const QString& l : text.split('\n'))
    if (!l.trimmed().isEmpty()) lines << l.simplified();
  ASSERT_EQ(lines.size(), 5) << text.toStdString();
  EXPECT_EQ(lines[0], "고객 목록 보고서");
  EXPECT_EQ(lines[1], "1 이름1 1000");
  EXPECT_EQ(lines[4], "4 이름4 4000");
}

// This runner gives each accepted record a page of its own. OnBeforeRecord comes before the filter
// and so also sees the record that is refused.
TEST(DBReport2, FilteredRecordsAndCopies) {
  NoPrinters np;
  Fixture f(3);
  for (int copies : {1, 2}) {
    TxDBReport2 r;
    r.Title = "카드";
    r.FormName = "DQPRT#C2";
    r.Table = &f.table;
    QStringList log;
    r.OnBeforeRecord = [&] { log << "before " + name(f.table); };
    r.OnFilter = [&] { return name(f.table) != "이름2"; };
    r.OnRecord = [&] {
      log << "record " + name(f.table);
      r.PrtOn->PrintLine(1, 1, name(f.table));
    };
    r.FromStart = true;
    TxPageSetupChoice c = choice("SCR");
    c.copies = copies;
    xPushPageSetupChoice(c);
    // The table is deliberately left on record 2: FromStart has to bring the run back to record 1
    // for every copy.
    f.table.goTo(2);
    r.Execute();
    const QStringList spool = spoolTexts(xSpoolFilePath());
    // Two of three records pass, so one copy has 2 pages and 1 break, and two copies have 4 pages
    // and 3 breaks. A run begun at record 2 would give fewer.
    EXPECT_EQ(count(spool, ".NewPage"), 2 * copies - 1) << copies;
    EXPECT_EQ(count(log, "before 이름2"), copies);
    EXPECT_EQ(count(log, "record 이름2"), 0);
    EXPECT_EQ(count(log, "record 이름3"), copies);
  }
}

TEST(DBReport2, CurrentRecordAloneAndAutoPrintEndsAfterOneRun) {
  NoPrinters np;
  Fixture f(3);
  xEnsureLogFolder();
  // Turns the repeat menu on for this form, so that ending after one run can only come from
  // AutoPrint. The log folder is created first because the settings file lies in it.
  ASSERT_TRUE(xIniWrite(xLogFile("KVPRINT.INI"), "DQPRT#C3", "LOOPMENU", "Y"));
  TxDBReport2 r;
  r.FormName = "DQPRT#C3";
  r.Table = &f.table;
  r.AutoPrint = true;
  QStringList log;
  r.OnRecord = [&] {
    log << name(f.table);
    r.PrtOn->PrintLine(1, 1, name(f.table));
  };
  TxPageSetupChoice c = choice("SCR");  // the range is preset "현재위치"
  c.copies = 2;
  xPushPageSetupChoice(c);
  // If the set-up were asked for a second time, this answer would be consumed and the count of one
  // left over would fail.
  xPushPageSetupChoice(choice("SCR"));  // must stay unused
  f.table.goTo(2);
  r.Execute();
  EXPECT_EQ(log, QStringList({"이름2", "이름2"}));
  // The two copies of the single record are two pages, hence one break.
  EXPECT_EQ(count(spoolTexts(xSpoolFilePath()), ".NewPage"), 1);
  EXPECT_EQ(xPageSetupChoicesLeft(), 1);
  xClearPageSetupChoices();
}

TEST(DBReport2, PrinterThatCannotBeginStopsTheJobWithTheMessage) {
  NoPrinters np;
  RecordingMessages msgs;
  Fixture f(2);
  TxDBReport2 r;
  r.FormName = "DQPRT#C4";
  r.Table = &f.table;
  int records = 0;
  r.OnRecord = [&] { ++records; };
  TxRecordingCanvas canvas;
  // Makes the canvas refuse to start. The job must stop before the first record callback and give
  // exactly one message.
  canvas.failBegin = true;
  TxPageSetupChoice c = choice("PRT", "처음부터");
  c.canvas = &canvas;
  r.FromStart = true;
  xPushPageSetupChoice(c);
  r.Execute();
  EXPECT_EQ(records, 0);
  EXPECT_EQ(msgs.texts, QStringList({"프린터를 사용할 수 없습니다"}));
}

TEST(DBReport, AnEngineErrorEndsTheJobWithItsTextAndClosesTheOutput) {
  NoPrinters np;
  RecordingMessages msgs;
  Fixture f(5);
  ListReport rep(&f.table);
  const auto detail = rep.r.OnDetail;
  rep.r.OnDetail = [&] {
    detail();
    // Thrown after the record was printed, so its line stays in the spool. Execute catches the
    // error itself, and the closing mark is still written, but no footer.
    if (name(f.table) == "이름2") throw xbase::Error("Table is damaged: REP.DBF");
  };
  xPushPageSetupChoice(choice("SCR"));
  rep.r.Execute();
  ASSERT_EQ(msgs.texts.size(), 1);
  EXPECT_TRUE(msgs.texts[0].startsWith(QStringLiteral("REP.DBF 자료를 처리하는 중에 프로그램 오류가 발생하여")))
      << msgs.texts[0].toStdString();
  const QStringList spool = spoolTexts(xSpoolFilePath());
  EXPECT_EQ(spool, QStringList({".TopPage", "== 머리 ==", "이름1", "이름2", ".EndPage"}));
}

// The same bold job runs on two printer names. Only the one beginning with "Adp" gets an extra
// item ahead of the text, while the text itself is bold on both.
TEST(DBReport2, BoldOnAnAdpPrinterStartsWithTheEmphasisCode) {
  NoPrinters np;
  Fixture f(1);
  for (const QString& printer : {QStringLiteral("Adp-300 영수증"), QStringLiteral("Laser")}) {
    TxDBReport2 r;
    r.FormName = "DQPRT#C5";
    r.Table = &f.table;
    r.FromStart = true;
    r.OnRecord = [&] { r.PrtOn->PrintLine(1, 1, "x"); };
    TxRecordingCanvas canvas;
    TxPageSetupChoice c = choice("PRT");
    c.canvas = &canvas;
    c.printerName = printer;
    c.bold = true;
    xPushPageSetupChoice(c);
    r.Execute();
    const bool adp = printer.startsWith("Adp");
    ASSERT_EQ(canvas.items().size(), adp ? 2 : 1) << printer.toStdString();
    if (adp) {
      // The literal is split because "E" is a hex digit and would otherwise be read as part of the
      // escape. QChar(1) is the character with code 1, not the digit "1".
      EXPECT_EQ(canvas.items()[0].text, QString("\x1b"
                                                "E") +
                                            QChar(1));
      EXPECT_EQ(canvas.items()[0].x, 0);
      EXPECT_EQ(canvas.items()[0].y, 0);
    }
    EXPECT_TRUE(canvas.items().last().font.bold);
  }
}

// Sub records obey the same page-full rule, but a break among them calls the sub-footer in place
// of the page footer.
TEST(DBReport, SubRecordsBreakPagesWithTheSubFooterAndACancelEndsThem) {
  NoPrinters np;
  RecordingMessages msgs;
  Fixture main(1, "MAIN.DBF");
  Fixture sub(100, "SUB.DBF");
  ListReport rep(&main.table);
  rep.r.BottomMargin = 30;  // last line 60, footer 8: full after line 52
  rep.r.SubTable = &sub.table;
  rep.r.OnSubDetail = [&] {
    rep.log << "sub " + name(sub.table);
    rep.r.PrtOn->PrintLine(rep.r.PrtOn->GetLine() + 1, 1, name(sub.table));
    // Record 70 lies on page 2, so the cancel comes after the one break that the test counts. It
    // is pressed after the line is logged and printed, which makes this the last entry.
    if (name(sub.table) == "이름70") QTest::keyClick(rep.r.StatusForm, Qt::Key_F12);
  };
  rep.r.OnSubFooter = [&] { rep.log << "subfooter"; };
  xPushPageSetupChoice(choice("SCR"));
  rep.r.Execute();
  const int at = rep.log.indexOf("sub 이름52");
  // The three entries before this position are read next, so a record that was not found, or found
  // too early, must stop the test here.
  ASSERT_GT(at, 2);
  EXPECT_EQ(rep.log.mid(at - 3, 3), QStringList({"sub 이름51", "subfooter", "header"}));
  EXPECT_EQ(rep.log.last(), "sub 이름70");  // no sub-footer, no footer after the cancel
  EXPECT_EQ(count(rep.log, "subfooter"), 1);
  EXPECT_EQ(count(spoolTexts(xSpoolFilePath()), ".NewPage"), 1);
}
