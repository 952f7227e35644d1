// The line-print engine: geometry, printer-mode positions, spool, text and
// Excel output.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/test_print_support.h"
#include "print/uPrtPageSetUp.h"
#include "settings/xIniFile.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "settings/xSettings.h"

using namespace printtest;

namespace {

// A job set up through the seam with the given choice.
void setUp(TxPrtOn& p, const TxPageSetupChoice& choice, const QString& form = "DQPRT#C1") {
  xPushPageSetupChoice(choice);
  p.PageSetUp(form);
}

TxPageSetupChoice prtonChoice(const QString& mode) {
  TxPageSetupChoice c;
  c.mode = mode;
  return c;
}

}  // namespace

TEST(PrtOn, NoPrinterPageAtLpi8Cpi12) {
  NoPrinters np;
  TxPrtOn p;
  p.RangeKind = "ALL";
  setUp(p, prtonChoice("SCR"));
  EXPECT_EQ(p.Mode, "SCR");
  EXPECT_EQ(p.PageHeightDots, 6744);
  EXPECT_EQ(p.PageWidthDots, 4676);
  EXPECT_EQ(p.LinesPerPage, 90);  // 11.24 x 8 = 89.92
  EXPECT_EQ(p.CharsPerLine, 93);  // 12 x 7.79 = 93.5
  EXPECT_EQ(p.LastLine, 90);
  EXPECT_EQ(p.TopMargin, 2);
  EXPECT_EQ(p.LeftMargin, 2);
  EXPECT_EQ(p.Copies, 1);
  EXPECT_EQ(p.LoopMenu, "N");
  EXPECT_EQ(p.Range, "처음부터");
}

TEST(PrtOn, LinesPerPageRoundsHalvesToEvenAndLastLineTakesBottomMargin) {
  // Exact halves go to the even neighbour.
  for (auto [lines, expected] : {std::pair{88.5, 88}, std::pair{89.5, 90}, std::pair{90.5, 90}}) {
    TxPageSetupModel m;
    m.geo.linesPerPage = lines;
    TxPrtOn p;
    m.takeOver(p);
    EXPECT_EQ(p.LinesPerPage, expected) << lines;
  }
  TxPageSetupModel eleven;
  eleven.s.LPI = 8;
  eleven.s.BOTTOMMARGIN = 3;
  eleven.geo.linesPerPage = 11.0 * 8;
  TxPrtOn p;
  eleven.takeOver(p);
  EXPECT_EQ(p.LinesPerPage, 88);
  EXPECT_EQ(p.LastLine, 85);
}

TEST(PrtOn, PrinterModePositionsFollowTheGrid) {
  NoPrinters np;
  TxRecordingCanvas canvas;
  TxPrtOn p;
  TxPageSetupChoice c = prtonChoice("PRT");
  c.canvas = &canvas;
  setUp(p, c);
  ASSERT_EQ(p.Mode, "PRT");
  ASSERT_TRUE(p.BeginOutput("제목", xSpoolFilePath()));
  EXPECT_EQ(canvas.title(), "제목");
  p.PrintLine(5, 3, "abc");
  p.PrintOffset(6, 1, "off#B12x#L", 7, -3);
  p.PrintScaled(7, 10, "sc", -0.5, 0.5);
  p.PrintLine(8, 1, "ab#B12cd#Lef");
  p.EndOutput();
  EXPECT_TRUE(canvas.ended());
  // Top and left margin 2, page 6744 x 4676 dots, 90 lines, 93 characters.
  const auto Y = [](int line) { return (2 + line - 1) * 6744 / 90; };
  const auto X = [](int col) { return (2 + col - 1) * 4676 / 93; };
  const auto& items = canvas.items();
  ASSERT_EQ(items.size(), 6);
  EXPECT_EQ(items[0].text, "abc");
  EXPECT_EQ(items[0].x, X(3));
  EXPECT_EQ(items[0].y, Y(5));
  EXPECT_EQ(p.LineToY(5), Y(5));
  EXPECT_EQ(p.ColToX(3), X(3));
  // Offsets in dots; codes are not read in PrintOffset.
  EXPECT_EQ(items[1].text, "off#B12x#L");
  EXPECT_EQ(items[1].x, X(1) - 3);
  EXPECT_EQ(items[1].y, Y(6) + 7);
  // Fractional lines and columns.
  EXPECT_EQ(items[2].y, Y(7) + int(6744 * -0.5 / 90));
  EXPECT_EQ(items[2].x, X(10) + int(4676 * 0.5 / 93));
  // A line with a code: three pieces, each advanced by its byte width.
  const int step = 2 * 4676 / 93;
  EXPECT_EQ(items[3].text, "ab");
  EXPECT_EQ(items[3].x, X(1));
  EXPECT_FALSE(items[3].font.bold);
  EXPECT_EQ(items[4].text, "cd");
  EXPECT_EQ(items[4].x, X(1) + step);
  EXPECT_TRUE(items[4].font.bold);
  EXPECT_EQ(items[4].font.pointSize, 12);
  EXPECT_EQ(items[5].text, "ef");
  EXPECT_EQ(items[5].x, X(1) + step + step);
  EXPECT_EQ(items[5].font, items[3].font);  // font restored
  EXPECT_EQ(items[5].y, Y(8));
}

TEST(PrtOn, LinePastLastLineStartsANewPageAtLineZero) {
  NoPrinters np;
  TxRecordingCanvas canvas;
  TxPrtOn p;
  p.BottomMargin = 3;
  TxPageSetupChoice c = prtonChoice("PRT");
  c.canvas = &canvas;
  setUp(p, c);
  ASSERT_EQ(p.LastLine, 87);
  ASSERT_TRUE(p.BeginOutput("t", xSpoolFilePath()));
  p.PageCount = 1;
  p.PrintLine(87, 1, "last");
  p.PrintLine(88, 1, "next");
  EXPECT_EQ(p.PageCount, 2);
  EXPECT_EQ(p.GetLine(), 0);
  p.PrintScaled(89, 1, "scaled", 0, 0);  // past the last line again: another page, at its own line
  EXPECT_EQ(p.PageCount, 3);
  p.EndOutput();
  const auto& items = canvas.items();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[1].sheet, 1);
  EXPECT_EQ(items[1].y, p.LineToY(0));  // one line above the top-margin line
  EXPECT_EQ(items[2].sheet, 2);
  EXPECT_EQ(items[2].y, p.LineToY(89));
  EXPECT_EQ(canvas.sheets(), 3);
}

TEST(PrtOn, ForcedZeroTopMarginNeverDrawsAboveTheSheet) {
  NoPrinters np;
  TxRecordingCanvas canvas;
  TxPrtOn p;
  p.TopMargin = -1;  // forced 0
  TxPageSetupChoice c = prtonChoice("PRT");
  c.canvas = &canvas;
  setUp(p, c);
  EXPECT_EQ(p.TopMargin, 0);
  ASSERT_TRUE(p.BeginOutput("t", xSpoolFilePath()));
  p.PrintLine(95, 1, "over");  // new page, line 0
  p.PrintLine(1, 1, "first");
  p.EndOutput();
  ASSERT_EQ(canvas.items().size(), 2);
  EXPECT_EQ(canvas.items()[0].y, 0);
  EXPECT_EQ(canvas.items()[1].y, 0);
  EXPECT_EQ(xIniRead(xLogFile("KVPRINT.INI"), "DQPRT#C1", "TOPMARGIN", "?"), "0");
}

TEST(PrtOn, PreviewSpoolOfThreePages) {
  NoPrinters np;
  TxPrtOn p;
  setUp(p, prtonChoice("SCR"));
  const QString spool = xSpoolFilePath();
  EXPECT_TRUE(spool.endsWith("/DOC/TOLVEN.TXT"));
  ASSERT_TRUE(p.BeginOutput("t", spool));
  p.PageCount = 1;
  p.PrintLine(1, 1, "page one 한글");
  p.NewPage();
  p.PrintLine(1, 1, "#F20 큰글씨#L 끝");
  p.NewPage();
  p.PrintLine(1, 1, QString(140, QChar(0xAC00)));  // 280 bytes
  p.PrintOffset(2, 1, "#B12raw#L", 0, 0);
  p.EndOutput();
  EXPECT_EQ(p.PageCount, 3);
  const QByteArray bytes = readFile(spool);
  EXPECT_EQ(bytes.size() % 2259, 0);
  const QStringList t = spoolTexts(spool);
  ASSERT_EQ(t.size(), 8);
  EXPECT_EQ(t[0], ".TopPage");
  EXPECT_EQ(t[1], "page one 한글");
  EXPECT_EQ(t[2], ".NewPage");
  EXPECT_EQ(t[3], "     큰글씨   끝");
  EXPECT_EQ(t[4], ".NewPage");
  EXPECT_EQ(t[5], QString(125, QChar(0xAC00)));  // cut to 250 bytes
  EXPECT_EQ(t[6], "#B12raw#L");
  EXPECT_EQ(t[7], ".EndPage");
  // Record layout: a length byte then 250 bytes per slot.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 8);
  EXPECT_EQ(bytes.mid(1, 8), ".TopPage");
}

// The preview keeps each text at the dots the printer canvas gets: the same
// lines printed in both modes give the same places, fonts and pages, and a
// text is "placed" once the memo of lines could not show where it prints.
TEST(PrtOn, PreviewKeepsEveryTextWhereThePrinterPutsIt) {
  NoPrinters np;
  const auto run = [](TxPrtOn& p) {
    ASSERT_TRUE(p.BeginOutput("t", xSpoolFilePath()));
    p.PageCount = 1;
    p.PrintLine(1, 1, "one");
    p.PrintLine(2, 1, "two");
    p.PrintLine(4, 1, "four");           // a gap: still a line below the last
    p.PrintLine(4, 30, "same line");     // placed: a column, and the same line
    p.PrintOffset(6, 1, "dots", 7, -3);  // placed: a shift
    p.PrintScaled(7, 1, "half", -0.5, 0);
    p.PrintLine(8, 1, "ab#B12cd#Lef");
    p.PrintLine(95, 1, "next page");
    p.PrintLine(1, 1, "below");
    p.EndOutput();
  };
  TxRecordingCanvas canvas;
  TxPrtOn prt;
  TxPageSetupChoice c = prtonChoice("PRT");
  c.canvas = &canvas;
  setUp(prt, c);
  run(prt);
  TxPrtOn scr;
  setUp(scr, prtonChoice("SCR"));
  run(scr);
  const QVector<TxPreviewText>& texts = scr.Preview.Texts;
  ASSERT_EQ(texts.size(), canvas.items().size());
  for (int i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i].text.toStdString());
    EXPECT_EQ(texts[i].text, canvas.items()[i].text);
    EXPECT_EQ(texts[i].x, canvas.items()[i].x);
    EXPECT_EQ(texts[i].y, canvas.items()[i].y);
    EXPECT_EQ(texts[i].font, canvas.items()[i].font);
    EXPECT_EQ(texts[i].page, canvas.items()[i].sheet + 1);
  }
  const bool placed[] = {false, false, false, true, true, true, false, false, false, false, false};
  ASSERT_EQ(texts.size(), 11);
  for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].placed, placed[i]) << texts[i].text.toStdString();
  EXPECT_TRUE(scr.Preview.DrawnAsSheet(1));
  EXPECT_FALSE(scr.Preview.DrawnAsSheet(2));
  // The sheet: the default page of a PC without a printer.
  EXPECT_EQ(scr.Preview.Sheet.dpi, 600);
  EXPECT_EQ(scr.Preview.Sheet.printable, QRect(142, 136, 4676, 6744));
  // Runs at 96 dpi from the paper's corner; blanks are not drawn.
  const QVector<TxPreviewRun> runs = scr.Preview.Runs(1, 96);
  ASSERT_GE(runs.size(), 5);
  EXPECT_EQ(runs[0].text, "one");
  EXPECT_DOUBLE_EQ(runs[0].at.x(), (142 + texts[0].x) * 96.0 / 600);
  EXPECT_DOUBLE_EQ(runs[0].at.y(), (136 + texts[0].y) * 96.0 / 600);
  EXPECT_EQ(runs[3].text, "same");
  EXPECT_EQ(runs[4].text, "line");
  EXPECT_GT(runs[4].at.x(), runs[3].at.x());
  EXPECT_EQ(runs[4].at.y(), runs[3].at.y());
  // A job of forms asks for every page as its sheet.
  scr.Preview.DrawPages = true;
  EXPECT_TRUE(scr.Preview.DrawnAsSheet(2));
  // The picture of a page: the paper at 96 dpi with dark pixels at a run.
  const QImage page = scr.Preview.Render(1, 96);
  EXPECT_EQ(page.size(), QSize(794, 1123));
  bool ink = false;
  const QPoint at = runs[0].at.toPoint();
  for (int y = at.y(); y < at.y() + 12 && !ink; ++y)
    for (int x = at.x(); x < at.x() + 20 && !ink; ++x) ink = qGray(page.pixel(x, y)) < 128;
  EXPECT_TRUE(ink);
}

TEST(PrtOn, TextModeWritesCp949LinesWithCrLfAndNoPageSeparator) {
  NoPrinters np;
  TxPrtOn p;
  TxPageSetupChoice c = prtonChoice("TXT");
  c.textFile = home() + "/out/report.txt";
  QDir().mkpath(home() + "/out");
  setUp(p, c);
  ASSERT_EQ(p.TextFile, c.textFile);
  ASSERT_TRUE(p.BeginOutput("t", xSpoolFilePath()));
  p.PrintLine(1, 1, "가나 abc");
  p.NewPage();
  p.PrintLine(1, 1, "#B12굵게#L");
  p.PrintLine(2, 1, QString(300, 'x'));
  p.EndOutput();
  const QByteArray expected =
      xToCP949("가나 abc") + "\r\n" + xToCP949("    굵게  ") + "\r\n" + QByteArray(300, 'x') + "\r\n";
  EXPECT_EQ(readFile(c.textFile), expected);
}

TEST(PrtOn, ExcelRowsTitleRowFirstAndSkippedTokens) {
  NoPrinters np;
  TxPrtOn p;
  p.ExcelAllowed = true;
  setUp(p, prtonChoice("EXC"));
  ASSERT_EQ(p.Mode, "EXC");
  const QString spool = xSpoolFilePath();
  ASSERT_TRUE(p.BeginOutput("t", spool));
  const TFillList row1 = {{".SEQ", "1", "순번"},
                          {".NAME", "홍길동   ", "이름"},
                          {".X_1", "skip", "숨김"},
                          {".AMT", "  1,000", "금액"},
                          {".MEMO", "메모", ""}};
  p.PrintLine(1, 1, "nothing in Excel mode");
  p.ExcelRow(row1);
  p.ExcelRow(
      {{".SEQ", "2", "순번"}, {".NAME", "김", "이름"}, {".X_1", "", ""}, {".AMT", "5", "금액"}, {".MEMO", "", ""}});
  p.EndOutput();
  const auto recs = xReadSpool(spool);
  ASSERT_EQ(recs.size(), 3);
  EXPECT_EQ(xFromCP949(recs[0].joined()), "이름||금액||||");
  EXPECT_EQ(xFromCP949(recs[1].joined()), "홍길동||1,000||메모||");
  EXPECT_EQ(xFromCP949(recs[2].joined()), "김||5||||");
}

TEST(PrtOn, ExcelRowOfThirtyCellsSpreadsOverThreeSlots) {
  QStringList cells;
  for (int i = 0; i < 30; ++i) cells.append(QStringLiteral("c%1").arg(i, 2, 10, QChar('0')) + QString(17, 'v'));
  const TxSpoolRecord r = TxPrtOn::PackExcelRow(cells);
  EXPECT_EQ(r.slot[0].size(), 250);
  EXPECT_EQ(r.slot[1].size(), 250);
  EXPECT_EQ(r.slot[2].size(), 30 * 22 - 500);
  EXPECT_TRUE(r.slot[3].isEmpty());
  EXPECT_EQ(QString::fromLatin1(r.joined()).split("||", Qt::SkipEmptyParts), cells);
}

TEST(PrtOn, WideExcelRowKeepsEveryCell) {
  // 120 Hangul cells of 30 bytes: 3,840 bytes, more than nine slots hold.
  QStringList cells;
  for (int i = 0; i < 120; ++i)
    cells.append(QStringLiteral("%1").arg(i, 3, 10, QChar('0')) + QString(13, QChar(0xD55C)) + "x");
  const TxSpoolRecord r = TxPrtOn::PackExcelRow(cells);
  int total = 0;
  for (const QByteArray& s : r.slot) {
    EXPECT_LE(s.size(), 250);
    total += s.size();
  }
  EXPECT_LE(total, 2250);
  const QStringList back = xFromCP949(r.joined()).split("||");
  ASSERT_EQ(back.size(), 121);  // 120 cells and the empty text after the last "||"
  for (int i = 0; i < 120; ++i) {
    EXPECT_TRUE(back[i].startsWith(QStringLiteral("%1").arg(i, 3, 10, QChar('0')))) << i;
    EXPECT_FALSE(back[i].contains(QChar(0xFFFD))) << i;
  }
  // A row that fits is stored whole.
  const TxSpoolRecord small = TxPrtOn::PackExcelRow({"한글", "  b  "});
  EXPECT_EQ(xFromCP949(small.joined()), "한글||b||");
}

TEST(PrtOn, NoPrinterPrintGivesMessageAndExit) {
  NoPrinters np;
  RecordingMessages msgs;
  TxPrtOn p;
  setUp(p, prtonChoice("PRT"));
  EXPECT_EQ(p.Mode, "EXIT");
  ASSERT_EQ(msgs.texts.size(), 1);
  EXPECT_EQ(msgs.texts[0], "현재 설치되어있는 프린터가 없으므로 프린터로의 인쇄는 불가능합니다");
}

TEST(PrtOn, PdfPrinterGeometryComesFromThePage) {
  NoPrinters np;
  TxPrtOn p;
  TxPageSetupChoice c = prtonChoice("PRT");
  c.pdfFile = home() + "/x.pdf";
  setUp(p, c);
  EXPECT_EQ(p.Mode, "PRT");
  EXPECT_EQ(p.PrinterName, "PDF 파일");
  EXPECT_EQ(p.PrinterIndex, 0);
  // A4 at 600 dots per inch, less the printer margins.
  EXPECT_GT(p.PageHeightDots, 6000);
  EXPECT_LT(p.PageHeightDots, 7020);
  EXPECT_EQ(p.CharsPerLine, int(12.0 * p.PageWidthDots / 600));
}
