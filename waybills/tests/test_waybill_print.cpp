// The waybill printer over a fixture day: text output against golden
// files, coded layouts on the recording canvas, the selection walk, PDF.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "SongRow.h"
#include "WaybillSteps.h"
#include "WaybillTestSupport.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "tables/uLibDQ.h"
#include "tables/xFirstStart.h"
#include "foundation/tests/test_print_support.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "uRWPrt04.h"
#include "testsupport/RequiredTools.h"
#include "testsupport/TestPaths.h"

namespace {

using wtest::root;

QString home() { return QString::fromStdString(odtest::home()); }

// Writes a template as the printer reads it, in code page 949 with CR LF after each line, the last
// one included.
void writeCP949(const QString& path, const QStringList& lines) {
  ftest::writeFile(path, xToCP949(lines.join("\r\n") + "\r\n"));
}

void setSettings(const QMap<QString, QString>& values) {
  // Starts from the stored settings and changes just the given keys, so successive calls add up.
  // The selection test sets the layout first and the fee switch later, and both hold.
  WaybillSettings s = WaybillSettings::Read(WaybillSettings::Reader::Printer);
  for (auto it = values.begin(); it != values.end(); ++it) s.set(it.key(), it.value());
  ASSERT_TRUE(s.Write());
}

// A data root with five orders of 2025.03.08: three with waybill numbers
// (stored in KVSONG.DBF), two without; the fifth has no fee.
class WaybillPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    xFirstStartOptions o;
    // Puts the shipped templates into the data root, so tests that write no template of their own
    // still find one, and the missing-template test has to delete its file.
    o.templatesFolder = QString(WAYBILLS_TEMPLATES);
    xLayOutDataRoot(root(), o);
    xDataSet dqm;
    OpenDQMTable(root(), dqm, false);
    const char* names[5] = {"김일번", "이이번", "박삼번", "최사번", "정오번"};
    // The customer number is right-aligned to ten characters, as in "         1". The orders below
    // use the same form in DQD01, which is what ties order i to customer i.
    for (int i = 1; i <= 5; ++i)
      ftest::appendRow(dqm, {{"KVM05", QString("%1").arg(i, 10)},
                             {"KVM01", QString::fromUtf8(names[i - 1])},
                             {"KVM12", QString("010-1111-000%1").arg(i)},
                             {"KVM31", "135-080"},
                             {"KVM32", "서울 강남구 역삼동"},
                             {"KVM33", QString("%1번지").arg(i)}});
    dqm.close();
    OpenDayTable(root(), day, false, "P250308");
    // An empty string is an order without a waybill: the third and the fifth.
    const char* numbers[5] = {"A1", "A2", "", "A3", ""};
    for (int i = 1; i <= 5; ++i)
      ftest::appendRow(day, {{"DQD01", QString("%1").arg(i, 10)},
                             {"DQD1H", numbers[i - 1]},
                             {"DQD03", "커피 2잔"},
                             {"DQD1Q", QString::number(i)}});
    OpenKVSONG(root(), song, false);
    // Stored waybills: A1 and A2 with another receiver name, A3, and A10,
    // whose number merely begins with A1.
    const std::pair<const char*, const char*> stored[] = {
        {"A1", "저장된일번"}, {"A2", "저장된이번"}, {"A3", "저장된사번"}, {"A10", "엉뚱한사람"}};
    // The stored receiver names, fee and address differ from those of the customers, so the
    // printed text shows which source it came from.
    for (const auto& [no, name] : stored)
      ftest::appendRow(song, {{"KVSONG11", no},
                              {"KVSONG36", QString::fromUtf8(name)},
                              {"KVSONG12", "3000"},
                              {"KVSONG32", "서울 서초구"},
                              {"KVSONG13", "착불"}});
    // Stored waybills are looked up by number, so the index on KVSONG11 is selected before the
    // table is handed to the printer.
    song.setOrderByName("KVSONG11");
    day.table().goTop();
  }
  void TearDown() override {
    song.close();
    day.close();
  }

  // The printer over the fixture; fee 2500 for every order but the fifth.
  TRWPrt04& printer(bool selection, const QString& mode = QString()) {
    // Replaces the printer of the previous call, so a reference returned earlier is no longer
    // valid. Tests that need a fresh state just call this again.
    prt = std::make_unique<TRWPrt04>();
    // DQD1Q holds the order's serial 1 to 5, so the comparison leaves the fee of the fifth order
    // as FillSongRecord gave it and sets 2500 for the others.
    prt->RecordProc = [](xDataSet& d) {
      aSongRecord r = FillSongRecord(d);
      if (d.fieldText("DQD1Q") != "5") r.Text[4] = "2500";
      return r;
    };
    prt->SourceTable = &day;
    prt->SongTable = &song;
    // One argument drives both switches: false prints the order the day table stands on, true
    // walks the whole selection under the print mode.
    prt->RangeAll = selection;
    prt->FilterOn = selection;
    prt->PrintMode = mode;
    // A fixed day keeps printed dates the same whenever the test runs.
    prt->Today = QDate(2025, 3, 8);
    return *prt;
  }

  QStringList printText(TRWPrt04& p, const QString& range = QString()) {
    const QString out = home() + "/out.txt";
    // An output left by an earlier print must not be mistaken for this one when printing fails.
    QFile::remove(out);
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.textFile = out;
    c.range = range;
    c.loopMenu = false;
    // The choice is queued before Print, which takes it in place of asking the user in the page
    // set-up.
    xPushPageSetupChoice(c);
    p.Print("택배운송장");
    const QString text = xFromCP949(ftest::readFile(out));
    QStringList lines = text.split("\r\n");
    // Splitting "a\r\nb\r\n" gives "a", "b" and an empty piece after the final line end. Just that
    // piece is dropped, so blank lines the template really printed still count.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // Padding at the end of a line is removed so that expected strings can do without it; padding
    // between tokens stays and is compared.
    for (QString& l : lines) l = xTrimRight(l);
    return lines;
  }

  printtest::NoPrinters np;
  ftest::RecordingMessages msgs;
  xDataSet day, song;
  // Declared after the tables it points to, so it is destroyed before them.
  std::unique_ptr<TRWPrt04> prt;
};

TEST_F(WaybillPrint, GoldenTextOfLayout03WithEveryTokenGroup) {
  setSettings({{"SGS_SONGFORM", "03"},
               {"SGS_SONGCORP", "Y"},
               {"SGS_SONGADDR", "Y"},
               {"SGS_SONGCOST", "Y"},
               {"SGS_SONGPAYS", "Y"},
               {"SGS_SONGDATE", "Y"},
               {"SGS_SONGCODE", "Y"},
               {"SGS_SongJCodeOK", "Y"},
               {"SGS_SONGGod1", "Y"},
               {"SGS_FRCOMP", "우리가게"},
               {"SGS_FRADDR1", "서울 마포구 서교동"},
               {"SGS_FRADDR2", "1층"},
               {"SGS_FRTEL1", "02-333-4444"},
               {"SGS_FRTEL2", "010-9999-8888"}});
  // Replaces the shipped template of layout 03 in this data root, so the golden file depends on
  // the token handling and not on the shipped wording.
  writeCP949(root() + "/sys/RWPRT#D5.TXT",
             {"// fixture: every token group",
              ".TNAME              .TINF1 .TINF2 .TINF3",
              ".T11.T12.T13 .T21.T22.T23 .TTELE-1-2",
              ".TTELE-1 / .TTELE-2",
              ".11.12.13.14.15.16.17.18.19.1A.1B.1C|.21.22.23.24.25.26.27.28.29.2A.2B.2C",
              ".TPOST .C1.C2.C3-.C4.C5.C6",
              ".TADDR",
              ".TAD21_50|.TAD22_50|.TAD21_48|.TAD22_48",
              ".TAD21|.TAD22|.TAD41|.TAD42|.TAD43|.TAD44",
              ".FNAME .F11.F12.F13 .F21.F22.F23",
              ".FTELE-1 .FTELE-2",
              ".FADDR|.FAD21_50|.FAD22_50|.FAD21_48|.FAD22_48|.FAD21|.FAD22",
              ".31.32.33.34.35.36.37.38.39.3A.3B.3C|.41.42.43.44.45.46.47.48.49.4A.4B.4C",
              ".GNAME1|.GNAME2|.GNAME3|.GNAME|.GSPEC|.GEA|.E1.E2",
              ".BIGO1|.BIGO2|.BIGOA|.SERI",
              ".CDATE02 .CDATE03 .CDATE04 .CDATES2 .CDATES4 .YY4 .YY2 .MM2 .DD2 .Y2 .M2 .D2",
              ".COST1|.COSTS1|.COSTS2|.COSTS3|.S1.S2.S3.S4.S5|.P1|.P2|.P3",
              ".TCODE|.JCODE|.J1.J2.J3.J4",
              "",
              ".EOF",
              "after the end"});
  day.table().goTo(3);  // an order without a waybill number: the customer's receiver
  const QStringList lines = printText(printer(false));
  const QString golden = QString(WAYBILLS_FIXTURES) + "/golden-d5.txt";
  const QByteArray got = xToCP949(lines.join("\r\n") + "\r\n");
  // With this variable set, the golden file is overwritten by the present output and the
  // comparison below then passes by construction. Read the difference before keeping the new file.
  if (qEnvironmentVariableIsSet("WAYBILLS_WRITE_GOLDEN")) ftest::writeFile(golden, got);
  EXPECT_EQ(got, ftest::readFile(golden)) << lines.join("\n").toStdString();
  EXPECT_FALSE(lines.join("").contains("fixture"));  // "//" lines are not printed
  EXPECT_FALSE(lines.join("").contains("after the end"));
}

TEST_F(WaybillPrint, TemplateWithoutEofPrintsFiftySixLines) {
  setSettings({{"SGS_SONGFORM", "09"}});
  writeCP949(root() + "/sys/RWPRT#DE.TXT", {".TNAME", "", ".SERI"});
  const QStringList lines = printText(printer(false));
  // The template has three lines and no end mark, so the form is filled up with blank lines to 56.
  ASSERT_EQ(lines.size(), 56);
  // The first order carries number A1, so the name comes from the stored waybill and not from
  // customer 김일번.
  EXPECT_EQ(lines[0], "저장된일번");
  EXPECT_EQ(lines[2], "A1");
  for (int i = 3; i < 56; ++i) EXPECT_TRUE(lines[i].isEmpty()) << i;
}

TEST_F(WaybillPrint, SelectionWalkByPrintMode) {
  setSettings({{"SGS_SONGFORM", "09"}});
  // One printed line per order, so the number of lines is the number of forms.
  writeCP949(root() + "/sys/RWPRT#DE.TXT", {".TNAME|.SERI|.COSTS1", ".EOF"});
  setSettings({{"SGS_SONGCOST", "Y"}});
  const struct {
    const char* mode;
    int forms;
  } cases[] = {{"P2", 3}, {"P3", 4}, {"P1", 5}};
  // Of the five orders three have a number and four have a fee, which matches 3 forms for P2, 4
  // for P3 and all 5 for P1.
  for (const auto& c : cases) {
    const QStringList lines = printText(printer(true, c.mode));
    EXPECT_EQ(lines.size(), c.forms) << c.mode << "\n" << lines.join("\n").toStdString();
  }
  // A1 must not pick up the row of A10, whose receiver is 엉뚱한사람. The third order has no stored
  // waybill and shows the fee 2500 from RecordProc, while the numbered ones show the stored 3000.
  const QStringList all = printText(printer(true, "P1"));
  // Stored rows replace the order's receiver by their whole number only;
  // an order without a number keeps its own receiver.
  // (A value shorter than its token is padded to the token's width.)
  EXPECT_EQ(all, (QStringList{"저장된일번|A1   | 3,000", "저장된이번|A2   | 3,000", "박삼번|     | 2,500",
                              "저장된사번|A3   | 3,000", "정오번|     |"}));
}

TEST_F(WaybillPrint, MissingTemplatesAndUnknownLayoutsPrintNothing) {
  const struct {
    const char* layout;
    const char* file;
  } cases[] = {{"03", "RWPRT#D5.TXT"}, {"01", ".TXT"}, {"17", "RWPRT#DM.TXT"}};
  // SetUp laid out the shipped templates, so the file of layout 03 has to be removed for it to be
  // missing. Layout 01 has no template name at all, which leaves a bare ".TXT".
  QFile::remove(root() + "/sys/RWPRT#D5.TXT");
  for (const auto& c : cases) {
    setSettings({{"SGS_SONGFORM", c.layout}});
    msgs.texts.clear();
    msgs.messages.clear();
    TxPageSetupChoice ch;
    ch.mode = "TXT";
    ch.textFile = home() + "/none.txt";
    xPushPageSetupChoice(ch);
    printer(false).Print("택배운송장");
    ASSERT_EQ(msgs.messages.size(), 1) << c.layout << msgs.messages.join("\n").toStdString();
    EXPECT_TRUE(msgs.messages[0].startsWith("출력양식이 존재하지않습니다: ")) << msgs.messages[0].toStdString();
    EXPECT_TRUE(msgs.messages[0].contains(QString("sys/") + c.file)) << msgs.messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(home() + "/none.txt"));
    // The queued choice is still there, so printing stopped before it asked for the page set-up.
    EXPECT_EQ(xPageSetupChoicesLeft(), 1);  // the page set-up never came up
    // Drops the unused choice, which would otherwise be taken by the next print.
    xClearPageSetupChoices();
  }
}

TEST_F(WaybillPrint, BoldLoadsTheBoldTemplate) {
  // The bold switch adds an H to the template name, so RWPRT#D5 becomes RWPRT#D5H.
  setSettings({{"SGS_SONGFORM", "03"}, {"SGS_SONGBOLD", "Y"}});
  writeCP949(root() + "/sys/RWPRT#D5H.TXT", {"굵게 .TNAME", ".EOF"});
  EXPECT_EQ(printText(printer(false)), QStringList{"굵게 저장된일번"});
  EXPECT_EQ(prt->FormName, "RWPRT#D5H.TXT");
}

TEST_F(WaybillPrint, ShippedLayout03ToPdf) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
  setSettings({{"SGS_SONGFORM", "03"}});
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.pdfFile = home() + "/waybill.pdf";
  c.loopMenu = false;
  xPushPageSetupChoice(c);
  // Without a waybill number nothing stored replaces the receiver, so the PDF must show customer 3
  // with its own address and telephone.
  day.table().goTo(3);  // the order without a waybill number
  printer(false).Print("택배운송장");
  ASSERT_TRUE(QFile::exists(c.pdfFile));
  QProcess p;
  p.start(pdftotext, {"-layout", c.pdfFile, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  // The -layout option keeps columns apart with runs of blanks. They are folded into single blanks
  // so that the checks do not depend on exact spacing.
  const QString flat = text.simplified();
  EXPECT_TRUE(flat.contains("박삼번")) << text.toStdString();
  EXPECT_TRUE(flat.contains("서울 강남구 역삼동 3번지")) << text.toStdString();
  EXPECT_TRUE(flat.contains("010-1111- 0003")) << text.toStdString();
  // A dot followed by a capital and another capital or digit, such as .TNAME or .C1, would be a
  // token that was printed instead of being replaced.
  EXPECT_FALSE(QRegularExpression("\\.[A-Z][A-Z0-9]").match(text).hasMatch()) << text.toStdString();
}

// ---- coded layouts on the recording canvas -------------------------------------------------

// One drawn item as line + fraction and column + fraction.
struct Drawn {
  double line;
  double col;
  QString text;
  int size;
  bool operator==(const Drawn&) const = default;
};

// 100 dots a line and 60 a column, margins 0.
QVector<Drawn> draw(const QString& code, const aSongRecord& r, const TWaybillPrintSettings& s, int* sheets = nullptr) {
  TxRecordingCanvas canvas;
  TxPrtOn prt;
  prt.Mode = "PRT";
  prt.ScriptCanvas = &canvas;
  // 10000 dots over 100 lines give 100 dots a line, and 4800 over 80 characters give 60 a column.
  // The conversion back in the loop below divides by these same numbers, so change them together.
  prt.PageHeightDots = 10000;
  prt.LinesPerPage = 100;
  prt.PageWidthDots = 4800;
  prt.CharsPerLine = 80;
  prt.LastLine = 100;
  prt.PageFont.pointSize = 10;
  // An ASSERT cannot be used here because the function returns a value.
  EXPECT_TRUE(prt.BeginOutput("t", home() + "/spool"));
  xDrawWaybillLayout(code, prt, r, s, QDate(2025, 3, 8));
  prt.EndOutput();
  QVector<Drawn> out;
  for (const auto& i : canvas.items())
    if (!i.text.isEmpty()) out.append({i.y / 100.0 + 1, i.x / 60.0 + 1, i.text, i.font.pointSize});
  if (sheets) *sheets = canvas.sheets();
  return out;
}

aSongRecord codedOrder() {
  aSongRecord r;
  r.Text[4] = "3500";
  r.Text[6] = "착불";
  r.Text[10] = "홍길동";
  r.Text[11] = "행복상회";
  r.Text[13] = "010-1234-5678";
  r.Text[14] = "02-555-1234";
  r.Text[16] = "서울 강남구 역삼동";
  r.Text[17] = "123-4";
  r.Text[18] = "201";
  r.Text[23] = "커피 외2건";
  // Fields 24 to 31 become 상품1 to 상품8, numbered so that a test can see which two goods share a
  // line.
  for (int i = 24; i <= 31; ++i) r.Text[i] = QString("상품%1").arg(i - 23);
  r.Quantity = 3;
  return r;
}

TWaybillPrintSettings everyFlag() {
  TWaybillPrintSettings s;
  s.Corp = s.Addr = s.Cost = s.Pays = s.Code = s.CBig = s.Date = s.JCodeOK = s.God1 = s.Goda = true;
  s.Mark = "V";
  s.FrComp = "우리가게";
  // The blanks around this address are intended: the D9 test expects it printed without them.
  s.FrAddr1 = " 서울 마포구 ";
  s.FrAddr2 = "1층";
  s.FrTel1 = "02-333-4444";
  s.FrTel2 = "010-9999-8888";
  s.FrPost = "000-000";
  s.JCode = "12";
  s.JName = "강남점";
  s.JGisa = "김기사";
  s.JTele = "010-7777-6666";
  return s;
}

TEST(WaybillCoded, D9FollowsItsTwentySixSteps) {
  int sheets = 0;
  // The expected list depends on the data of codedOrder and everyFlag and on the fixed date
  // 2025.03.08, printed as 25, 03 and 08. Goods are drawn in pairs four apart, 상품1 with 상품5 and so
  // on.
  const QVector<Drawn> got = draw("RWPRT#D9", codedOrder(), everyFlag(), &sheets);
  // Steps 1-26 with every flag on: (line + fraction, column, text, size).
  const QVector<Drawn> want = {{2, 40, "25", 10},
                               {2, 44, "03", 10},
                               {2, 48, "08", 10},
                               {4, 70, "V", 10},
                               {5, 9, " 02", 10},
                               {5, 15, " 555", 10},
                               {5, 21, " 1234", 10},
                               {5, 33, "홍길동", 10},
                               {5.5, 56, "3", 16},
                               {6, 9, "010", 10},
                               {6, 15, "1234", 10},
                               {6, 21, " 5678", 10},
                               {6, 33, "행복상회", 10},
                               {6, 68, " 3,500", 10},
                               {9, 9, "서울 강남구 역삼동", 10},
                               {10, 54, "12", 20},
                               {11.5, 9, "123-4", 10},
                               {12, 54, "강남점", 12},
                               {14.2, 9, " 02", 10},
                               {14.2, 15, " 333", 10},
                               {14.2, 21, " 4444", 10},
                               {14.2, 33, "우리가게", 10},
                               {15.2, 9, "010", 10},
                               {15.2, 15, "9999", 10},
                               {15.2, 21, " 8888", 10},
                               {16.7, 9, "서울 마포구", 10},
                               {17, 52, "201", 36},
                               {18.7, 9, "1층", 10},
                               {21, 9, "커피 외2건", 10},
                               {26, 13, "김기사", 10},
                               {27, 13, "010-7777-6666", 10},
                               {28, 54, "상품1 상품5", 9},
                               {29, 54, "상품2 상품6", 9},
                               {30, 54, "상품3 상품7", 9},
                               {31, 54, "상품4 상품8", 9}};
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < want.size(); ++i) {
    // Positions are whole dots, so a fraction can be slightly off. The tolerance allows one dot
    // down the page, 0.01 of a line, but less than one dot across, about 0.017 of a column.
    EXPECT_NEAR(got[i].line, want[i].line, 0.011) << i << " " << want[i].text.toStdString();
    EXPECT_NEAR(got[i].col, want[i].col, 0.011) << i;
    EXPECT_EQ(got[i].text, want[i].text) << i;
    EXPECT_EQ(got[i].size, want[i].size) << i;
  }
  EXPECT_EQ(sheets, 1);
  // Without CBig the code 201 is still drawn, but at 24 points instead of 36.
  TWaybillPrintSettings small = everyFlag();
  small.CBig = false;
  for (const Drawn& d : draw("RWPRT#D9", codedOrder(), small)) {
    if (d.text == "201") {
      EXPECT_EQ(d.size, 24);
    }
  }
}

// The column of the pay mark by pay mode.
double markCol(const QString& code, const QString& mode) {
  aSongRecord r = codedOrder();
  r.Text[6] = mode;
  for (const Drawn& d : draw(code, r, everyFlag()))
    if (d.text == "V") return d.col;
  // Stands for "no mark drawn", since real columns start at 1.
  return -1;
}

TEST(WaybillCoded, PayMarkColumnsAndFeeTwiceAndPostcodeBoxes) {
  EXPECT_EQ(markCol("RWPRT#DQ", "착불"), 53);
  EXPECT_EQ(markCol("RWPRT#DQ", "신용"), 47);
  EXPECT_EQ(markCol("RWPRT#DQ", "현불"), 41);
  EXPECT_EQ(markCol("RWPRT#D9", "착불"), 70);
  EXPECT_EQ(markCol("RWPRT#D9", "신용"), 74);
  // The pay switch is on in everyFlag, so the missing mark comes from the layout itself.
  EXPECT_EQ(markCol("RWPRT#DV", "현불"), -1);  // no pay mark
  for (const char* code : {"RWPRT#DX", "RWPRT#DY"}) {
    QVector<double> lines;
    QString digits;
    for (const Drawn& d : draw(code, codedOrder(), everyFlag()))
      if (d.col < 17 && d.col > 6.5 && (d.text == "3" || d.text == "5" || d.text == "0")) {
        lines << d.line;
        digits += d.text;
      }
    // The fee 3500 is drawn one digit to a box and appears twice, which makes eight digits.
    // Entries 0 and 4 are the leading 3 of each copy, and the copies lie seven lines apart.
    ASSERT_EQ(lines.size(), 8) << code;
    EXPECT_EQ(digits, "35003500");
    EXPECT_NEAR(lines[4] - lines[0], 7, 0.01) << code;
  }
  // The sender postcode boxes print with the sender block off.
  TWaybillPrintSettings s = everyFlag();
  // The postcode 000-000 fills six boxes with its digits and leaves out the hyphen; the column
  // range keeps other zeros on the form from being counted.
  s.Addr = false;
  QStringList boxes;
  for (const Drawn& d : draw("RWPRT#DV", codedOrder(), s))
    if (d.col > 26 && d.col < 44 && d.text == "0") boxes << QString::number(d.col, 'f', 1);
  EXPECT_EQ(boxes, (QStringList{"27.2", "30.4", "33.6", "37.6", "40.7", "42.8"}));
}

TEST(WaybillCoded, GoodsPairCutTo48AndWideNumbersLeaveBoxesEmpty) {
  aSongRecord r = codedOrder();
  r.Text[24] = QString(30, 'x');
  r.Text[28] = QString(30, 'y');
  bool seen = false;
  for (const Drawn& d : draw("RWPRT#D9", r, everyFlag()))
    if (d.text.startsWith("xxx")) {
      // The two names are joined by a blank and cut to 48 characters: 30 of the first, the blank,
      // and 17 of the second.
      EXPECT_EQ(d.text, QString(30, 'x') + " " + QString(17, 'y'));
      seen = true;
    }
  // Without this the test would pass even if the goods line were not drawn at all.
  EXPECT_TRUE(seen);
  r = codedOrder();
  // Six fee digits and three quantity digits are more than the boxes hold, so the boxes must stay
  // empty rather than show part of a number.
  r.Text[4] = "120000";
  r.Quantity = 123;
  const QVector<Drawn> drawn = draw("RWPRT#DX", r, everyFlag());
  // The quantity boxes lie on the line of the goods text, so that line is found first and then
  // searched for single digits.
  double goodsLine = -1;
  for (const Drawn& d : drawn)
    if (d.text.startsWith("커피")) goodsLine = d.line;
  ASSERT_GT(goodsLine, 0);
  for (const Drawn& d : drawn) {
    const bool digit = d.text.size() == 1 && d.text[0].isDigit();
    EXPECT_FALSE(digit && d.col < 17 && d.col > 6.5) << "fee box " << d.text.toStdString();
    EXPECT_FALSE(digit && d.line == goodsLine) << "quantity box " << d.text.toStdString();
  }
}

// The height of one line on the canvas for a coded layout, from two
// texts printed on consecutive lines.
double lineHeight(TRWPrt04& p, const QString& layout, const QString& first, const QString& second) {
  setSettings({{"SGS_SONGFORM", layout}, {"SGS_SONGDATE", "Y"}});
  TxRecordingCanvas canvas;
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.canvas = &canvas;
  c.loopMenu = false;
  xPushPageSetupChoice(c);
  p.Print("택배운송장");
  int y1 = -1, y2 = -1;
  for (const auto& i : canvas.items()) {
    // Just the first occurrence counts, because the same text can appear again further down the
    // form.
    if (i.text == first && y1 < 0) y1 = i.y;
    if (i.text == second && y2 < 0) y2 = i.y;
  }
  // If either text is missing, its position stays -1 and the difference is not a line height.
  EXPECT_TRUE(y1 >= 0 && y2 >= 0) << layout.toStdString();
  return y2 - y1;
}

TEST_F(WaybillPrint, LayoutDuPrintsAtSixLinesPerInch) {
  // D9: the receiver's line, then the second phone's (8 lines per inch);
  // DU: the customer number, then the year's last digit (6 lines per inch).
  day.table().goTo(3);  // an order without a waybill number
  const double d9 = lineHeight(printer(false), "06", "박삼번", "010");
  // The order is selected again, so the second print does not depend on where the first one left
  // the day table.
  day.table().goTo(3);
  const double du = lineHeight(printer(false), "25", "         3", "5");
  // Keeps the division below from running on zero.
  ASSERT_GT(d9, 0);
  // At 8 lines per inch a line is 1/8 inch high and at 6 it is 1/6 inch, so the DU line must be
  // 8/6, about 1.33 times, as high.
  EXPECT_NEAR(du / d9, 8.0 / 6.0, 0.02);
}

TEST_F(WaybillPrint, DjTwoCopiesOnOnePage) {
  setSettings({{"SGS_SONGFORM", "14"}});
  QStringList tpl;
  // Each template line carries its own number, so its place can be found in both copies.
  for (int i = 1; i <= 30; ++i) tpl << QString("L%1 .TNAME").arg(i);
  tpl << ".EOF";
  writeCP949(root() + "/sys/RWPRT#Dj.TXT", tpl);
  TxRecordingCanvas canvas;
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.canvas = &canvas;
  c.loopMenu = false;
  xPushPageSetupChoice(c);
  printer(false).Print("택배운송장");
  EXPECT_EQ(canvas.sheets(), 1);
  // Positions are collected under the whole first word, which keeps L1 apart from L10 to L19.
  // Index 0 is the first copy and index 1 the second.
  QMap<QString, QVector<int>> ys;
  for (const auto& i : canvas.items())
    if (i.text.startsWith('L')) ys[i.text.section(' ', 0, 0)] << i.y;
  ASSERT_EQ(ys["L1"].size(), 2);
  // Measured between L1 and L2 because neither of them is raised.
  const double perLine = double(ys["L2"][0] - ys["L1"][0]);
  ASSERT_GT(perLine, 0);
  // The second copy starts four lines below the last line of the first.
  EXPECT_NEAR((ys["L1"][1] - ys["L30"][0]) / perLine, 4, 0.05);
  // Lines 15, 19 and 26 are raised half a line in both copies.
  for (const char* l : {"L15", "L19", "L26"})
    for (int k = 0; k < 2; ++k)
      EXPECT_NEAR((ys[l][k] - ys["L1"][k]) / perLine, QString(l).mid(1).toInt() - 1 - 0.5, 0.05) << l;
  // Raising a line moves that line alone: L15 sits 13.5 lines below L1 instead of 14, yet L16 is
  // at its full 15.
  EXPECT_NEAR((ys["L16"][0] - ys["L1"][0]) / perLine, 15, 0.05);
}

}  // namespace
