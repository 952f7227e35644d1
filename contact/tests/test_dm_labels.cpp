// DM address labels: the geometry on an injected page, the label content
// by options, the record loops, the settings in KVDM.INI, the printer
// set-up, a PDF run read back with poppler, and the window's screenshot.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "DMLabelEngine.h"
#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xMark.h"
#include "text/xCodePage.h"
#include "uKVDM.h"
#include "uKVDMPageSetUp.h"
#include "uKVDMSet.h"
#include "widgets/xEdit.h"

namespace {

// 297 x 210 mm at 300 dpi.
TDMPageMetrics a4at300() { return TDMPageMetrics::of(3508, 2480, 300, 300); }

// Gives a copy that a test may change. An unknown code gives an empty paper instead of a failure,
// so a mistyped code shows only in later expectations.
TPaperData paperOf(const QString& code) {
  for (const TPaperData& p : xDMPapers())
    if (p.Code == code) return p;
  return {};
}

// The five lines in label order: district, detail, company, name, postcode. The tag in front lets
// a test find the lines of one label again by their prefix.
QStringList five(const QString& tag) { return {tag + "구역", tag + "상세", tag + "회사", tag + "이름", tag + "우편"}; }

// The districts drawn on each sheet, in drawing order.
QVector<QStringList> districtsBySheet(const TxRecordingCanvas& c, const QString& suffix = "구") {
  QVector<QStringList> out;
  for (const auto& i : c.items()) {
    // Of the lines that Guests produces only the districts end in "구", so each label counts once.
    // Sheets count from 0, and a sheet without a match before a later one stays as an empty list.
    if (!i.text.endsWith(suffix)) continue;
    while (out.size() <= i.sheet) out.push_back({});
    out[i.sheet] << i.text;
  }
  return out;
}

// DQM.DBF of the test's data root: one row per (kind, district) with the
// second address set in other columns.
struct Guests {
  xDataSet ds;
  Guests() {
    EXPECT_TRUE(xCreateTable(ds, xServerPath() + "/DQM.DBF", "DQM"));
    ds.setDatabaseName(xServerPath());
    ds.setTableName("DQM.DBF");
    ds.open();
  }
  // The digit in the address texts tells which set was drawn: tag "A" gives "A1구" from the first
  // set and "A2구" from the second. KVM05 is the next record number, right-aligned in 10.
  void add(const QString& kind, const QString& tag, const QString& mark = QString()) {
    const int n = int(ds.table().recCount()) + 1;
    ftest::appendRow(ds, {{"KVM05", QString::number(n).rightJustified(10)},
                          {"KVM01", tag + "씨"},
                          {"KVM39", kind},
                          {"KVM31", "135-081"},
                          {"KVM32", tag + "1구"},
                          {"KVM33", tag + "1상세"},
                          {"KVM34", "02-555-0000"},
                          {"DQM07", tag + "2구"},
                          {"DQM10", tag + "2상세"},
                          {"KVM99", mark}});
  }
};

// The request holds column names and a pointer to the dataset, so `ds` must live as long as the
// request is used.
TxDM oneSet(xDataSet& ds) {
  TxDM dm;
  dm.Table = &ds;
  dm.Choice = "KVM39";
  dm.PostCode = "KVM31";
  dm.Address1 = "KVM32";
  dm.Address2 = "KVM33";
  dm.Name = "KVM01";
  dm.Number = "KVM05";
  return dm;
}

TxDM twoSets(xDataSet& ds) {
  // The second set is made of postcode KVM34, district DQM07 and detail DQM10, the columns that
  // Guests fills with the "2" texts.
  TxDM dm = oneSet(ds);
  dm.PostCode2 = "KVM34";
  dm.Address21 = "DQM07";
  dm.Address22 = "DQM10";
  return dm;
}

// The filter text comes from the engine's own condition builder, so its quoting and its exact
// comparison are those the engine expects. The marks used here are plain digits, which are the
// same bytes in UTF-8 and CP949.
QString markFilter(const QString& mark) {
  return xFromCP949(QByteArray::fromStdString(
      xbase::Condition::compare("KVM99", xbase::Condition::Op::ExactEq, mark.toStdString()).text()));
}

}  // namespace

// ---- geometry --------------------------------------------------------------------------

TEST(DMGeometry, L25OnA4At300DpiPlacesRowsColumnsAndLines) {
  TxRecordingCanvas canvas;
  DMLabelEngine e(paperOf("L25"), TDMInformation(), a4at300(), canvas);
  EXPECT_EQ(a4at300().heightMM, 297);
  EXPECT_EQ(a4at300().widthMM, 210);
  QList<int> rows, cols;
  for (int r = 0; r < 5; ++r) rows << e.rowTop(r);
  for (int c = 0; c < 2; ++c) cols << e.colLeft(c);
  // A fifth of 3508 dots is 701.6, and the row margin of -2 mm takes away 24 dots, which leaves a
  // step of 677.6. Each top is rounded from its own multiple, so no error adds up: 2 x 677.6 =
  // 1355.2 gives 1355.
  EXPECT_EQ(rows, QList<int>({0, 678, 1355, 2033, 2710}));
  // Half of 2480 dots is 1240, less 24 for the column margin of -2 mm.
  EXPECT_EQ(cols, QList<int>({0, 1216}));
  // Labels fill a row from left to right before the next row starts: "a" and "b" in the first, "c"
  // and "d" in the second.
  for (const char* tag : {"a", "b", "c", "d"}) e.add(five(tag));
  // Four labels leave the sheet of ten unfilled, so the run has to be finished before the canvas
  // is examined.
  e.finish();
  // The fourth label: row 2, column 2.
  QList<int> xs, ys;
  QList<int> sizes;
  for (const auto& i : canvas.items())
    if (i.text.startsWith("d")) {
      xs << i.x;
      ys << i.y;
      sizes << i.font.pointSize;
    }
  EXPECT_EQ(xs, QList<int>({1216, 1216, 1216, 1216, 1216}));
  // 10 points at 300 dpi are 41.7 dots, rounded to 42, hence the steps from 678 to 804. The fifth
  // line starts 84 dots below the fourth, two such heights.
  EXPECT_EQ(ys, QList<int>({678, 720, 762, 804, 888}));
  EXPECT_EQ(sizes, QList<int>({10, 10, 10, 10, 12}));
  EXPECT_EQ(canvas.title(), "DM");
  EXPECT_EQ(canvas.items().first().font.family, xFontFamily("굴림체"));
}

TEST(DMGeometry, OnlyAPositiveTopMarginMovesTheFirstRow) {
  TxRecordingCanvas canvas;
  // 5 mm at 300 dpi are 59.06 dots, so the row starts at 59; a negative margin counts as zero and
  // does not pull the row off the page.
  struct Case {
    const char* margin;
    int top;
  } cases[] = {{"-3", 0}, {"0", 0}, {"5", 59}};
  for (const Case& c : cases) {
    TPaperData p = paperOf("L25");
    p.TopMargin = c.margin;
    DMLabelEngine e(p, TDMInformation(), a4at300(), canvas);
    EXPECT_EQ(e.rowTop(0), c.top) << c.margin;
  }
  // The sizes in millimetres are rounded to the nearest whole number and not cut off: 285.496 goes
  // down, 197.95 goes up.
  EXPECT_EQ(TDMPageMetrics::of(6744, 4676, 600, 600).heightMM, 285);  // 285.496
  EXPECT_EQ(TDMPageMetrics::of(6744, 4676, 600, 600).widthMM, 198);   // 197.95
}

// ---- content -----------------------------------------------------------------------------

TEST(DMContent, TheLabelLinesFollowTheColumnsAndOptions) {
  QMap<QString, QString> row = {{"ADDR1", "서울 강남구"}, {"ADDR2", "역삼동 1"}, {"ZIP", "135-081"},
                                {"NAME", "홍길동"},       {"TITLE", "과장"},     {"NO", "        15"},
                                {"REP", "김대표"},        {"CONTACT", "이담당"}, {"INFO", "VIP"},
                                {"COMP", "한빛상사"},     {"DEPT", "영업부"},    {"ADDR21", "부산 중구"},
                                {"ADDR22", "중앙동 2"},   {"ZIP2", "600-011"}};
  // The reader takes the place of a table, so these cases need no DBF file. A column name that is
  // not in the map gives an empty text.
  const xFieldReader get = [&](const QString& f) { return row.value(f); };
  TxDM base;
  base.PostCode = "ZIP";
  base.Address1 = "ADDR1";
  base.Address2 = "ADDR2";
  base.Name = "NAME";
  base.Position = "TITLE";
  base.Number = "NO";
  struct Case {
    const char* name;
    // Changes the copies of the request and the paper that are made for this one case.
    std::function<void(TxDM&, TPaperData&)> set;
    int addressSet;
    int line;  // 0-based label line
    QString expected;
  };
  // Without AirOK the lines are district, detail, company, name and spaced postcode. With AirOK
  // they are name, detail, and district with postcode, and the fourth is empty.
  const Case cases[] = {
      {"title before name", [](TxDM&, TPaperData&) {}, 1, 3, "과장 홍길동  귀하"},
      {"REVEOK", [](TxDM&, TPaperData& p) { p.ReveOK = "Y"; }, 1, 3, "홍길동 과장  귀하"},
      {"SEQOK", [](TxDM&, TPaperData& p) { p.SeqOK = "Y"; }, 1, 3, "과장 홍길동 ( 15 )   귀하"},
      {"DAMDANGOK N: representative, no title",
       [](TxDM& d, TPaperData&) {
         // Both persons are given so that the option has to choose. Without DamdangOK the
         // representative replaces the name and the title is dropped; the next case takes the
         // contact and keeps the title.
         d.Representative = "REP";
         d.Contact = "CONTACT";
       },
       1, 3, "김대표  귀하"},
      {"DAMDANGOK Y: contact with title",
       [](TxDM& d, TPaperData& p) {
         d.Representative = "REP";
         d.Contact = "CONTACT";
         p.DamdangOK = "Y";
       },
       1, 3, "과장 이담당  귀하"},
      {"CHANINFOOK",
       [](TxDM& d, TPaperData& p) {
         // ChanInfoOK puts the info text in place of the name, while InfoOK in the next case puts
         // it between title and name.
         d.Info = "INFO";
         p.ChanInfoOK = "Y";
       },
       1, 3, "과장 VIP  귀하"},
      {"INFOOK",
       [](TxDM& d, TPaperData& p) {
         d.Info = "INFO";
         p.InfoOK = "Y";
       },
       1, 3, "과장 VIP 홍길동  귀하"},
      {"AIROK N: spaced postcode", [](TxDM&, TPaperData&) {}, 1, 4, "1 3 5 - 0 8 1"},
      {"AIROK N: district first", [](TxDM&, TPaperData&) {}, 1, 0, "서울 강남구"},
      {"AIROK Y: name line first", [](TxDM&, TPaperData& p) { p.AirOK = "Y"; }, 1, 0, "과장 홍길동  귀하"},
      {"AIROK Y: detail", [](TxDM&, TPaperData& p) { p.AirOK = "Y"; }, 1, 1, "역삼동 1"},
      {"AIROK Y: district and postcode", [](TxDM&, TPaperData& p) { p.AirOK = "Y"; }, 1, 2, "서울 강남구 135-081"},
      {"AIROK Y: no fourth line", [](TxDM&, TPaperData& p) { p.AirOK = "Y"; }, 1, 3, ""},
      {"company line",
       [](TxDM& d, TPaperData&) {
         d.Company = "COMP";
         d.Department = "DEPT";
       },
       1, 2, "한빛상사 영업부"},
      {"set 2 without representative: no company line",
       [](TxDM& d, TPaperData&) {
         // The request has a company and a department, and the first address set would print them;
         // for set 2 the line stays empty but keeps its place.
         d.Company = "COMP";
         d.Department = "DEPT";
         d.PostCode2 = "ZIP2";
         d.Address21 = "ADDR21";
         d.Address22 = "ADDR22";
       },
       2, 2, ""},
      {"set 2 without representative: no title",
       [](TxDM& d, TPaperData&) {
         d.PostCode2 = "ZIP2";
         d.Address21 = "ADDR21";
         d.Address22 = "ADDR22";
       },
       2, 3, "홍길동  귀하"},
      {"set 2 district",
       [](TxDM& d, TPaperData&) {
         d.PostCode2 = "ZIP2";
         d.Address21 = "ADDR21";
       },
       2, 0, "부산 중구"},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case keep an option from carrying over into the next one.
    TxDM d = base;
    TPaperData p = paperOf("L25");
    c.set(d, p);
    const QStringList lines = xLabelLines(xPostData(d, get, c.addressSet, p), p);
    // The lines are indexed below, so a wrong count must stop the test here. Unused lines are
    // present as empty texts.
    ASSERT_EQ(lines.size(), 5) << c.name;
    EXPECT_EQ(lines[c.line], c.expected) << c.name;
  }
}

TEST(DMContent, SenderLinesOfANeverEnteredSenderAreUnderscores) {
  TxRecordingCanvas canvas;
  TPaperData p = paperOf("FRE");
  // The sender expectations below make sense only for a paper that has a sender block.
  ASSERT_TRUE(p.SenderFlag);
  p.SendOK = "Y";
  DMLabelEngine e(p, TDMInformation::read(), a4at300(), canvas);
  e.add(five("r"));
  e.finish();
  QStringList sender;
  // The recipient's lines all carry the tag "r", so whatever else was drawn belongs to the sender.
  for (const auto& i : canvas.items())
    if (!i.text.startsWith("r")) sender << i.text;
  EXPECT_EQ(sender, QStringList({"_", "_", "_", "_"}));
  // The recipient block starts below the sender block: F1-F3 (42 dots each),
  // two F3 heights, F4 (50 dots) and the row gap (-24).
  const auto first =
      std::find_if(canvas.items().begin(), canvas.items().end(), [](const auto& i) { return i.text == "r구역"; });
  ASSERT_NE(first, canvas.items().end());
  // The sum is 194 dots; the gap is negative and therefore pulls the recipient up.
  EXPECT_EQ(first->y, 42 + 42 + 2 * 42 + 50 - 24);
  EXPECT_EQ(first->x, -24);  // moved right by the column gap (-2 mm)
  // Without SENDOK nothing of the sender prints.
  TxRecordingCanvas plain;
  p.SendOK = "N";
  DMLabelEngine e2(p, TDMInformation::read(), a4at300(), plain);
  e2.add(five("r"));
  e2.finish();
  // The five recipient lines are all that is left.
  EXPECT_EQ(plain.items().size(), 5);
}

// ---- loops ------------------------------------------------------------------------------------

TEST(DMLoops, TwentyThreeSelectedRecordsFillSheetsOfTenTenAndThree) {
  Guests g;
  // Records 4 and 8 get no mark, which leaves 23 of 25 for the filter.
  for (int i = 0; i < 25; ++i) g.add("1", QStringLiteral("가%1").arg(i), i == 3 || i == 7 ? "" : "0042");
  // A position in the middle of the table, so that the check at the end can tell a restored record
  // from the first or last one.
  g.ds.table().goTo(5);
  TxRecordingCanvas canvas;
  DMLabelEngine e(paperOf("L25"), TDMInformation(), a4at300(), canvas);
  QList<int> pages;
  // Page numbers reported here start at 1, whereas the canvas counts its sheets from 0.
  e.PageStarted = [&](int n) { pages << n; };
  TxDM dm = oneSet(g.ds);
  dm.Filter = markFilter("0042");
  EXPECT_EQ(e.PrintSelected(g.ds, dm), 23);
  const auto sheets = districtsBySheet(canvas);
  ASSERT_EQ(sheets.size(), 3);
  EXPECT_EQ(sheets[0].size(), 10);
  EXPECT_EQ(sheets[1].size(), 10);
  EXPECT_EQ(sheets[2].size(), 3);
  // The first tag is "가0", and Guests adds "1구" to it.
  EXPECT_EQ(sheets[0].first(), "가01구");
  EXPECT_EQ(pages, QList<int>({1, 2, 3}));
  EXPECT_TRUE(canvas.ended());
  // The table is as before: no filter, the same record.
  EXPECT_FALSE(g.ds.table().hasFilter());
  EXPECT_EQ(g.ds.table().recNo(), 5u);
}

TEST(DMLoops, FromTheCurrentRecordSkipsBlankAndZeroAndFollowsTheKinds) {
  Guests g;
  // One record for each way a kind is treated. The walk starts at B, so A must not appear even
  // though its kind is "1".
  const char* kinds[] = {"1", "1", "", "0", "3", "4", "2"};
  const char* tags[] = {"A", "B", "C", "D", "E", "F", "G"};
  for (int i = 0; i < 7; ++i) g.add(kinds[i], tags[i]);
  g.ds.table().goTo(2);
  {
    TxRecordingCanvas canvas;
    DMLabelEngine e(paperOf("L25"), TDMInformation(), a4at300(), canvas);
    EXPECT_EQ(e.PrintFrom(g.ds, twoSets(g.ds)), 4);
    // B has kind "1" and gives its first address, E with "3" gives both, and G with "2" gives its
    // second. Blank C, "0" D and "4" F give nothing. The returned 4 counts labels, not records.
    EXPECT_EQ(districtsBySheet(canvas).value(0), QStringList({"B1구", "E1구", "E2구", "G2구"}));
  }
  // One address set: every kind from "1" up gives the first address.
  g.ds.table().goTo(2);
  {
    TxRecordingCanvas canvas;
    DMLabelEngine e(paperOf("L25"), TDMInformation(), a4at300(), canvas);
    EXPECT_EQ(e.PrintFrom(g.ds, oneSet(g.ds)), 4);
    // Again four labels, but from four records: E now gives one, and F with kind "4" is included.
    EXPECT_EQ(districtsBySheet(canvas).value(0), QStringList({"B1구", "E1구", "F1구", "G1구"}));
  }
}

TEST(DMLoops, ASheetOfTheCurrentRecordAlternatesTheTwoAddressesOfKindThree) {
  Guests g;
  g.add("3", "A");
  g.add("0", "B");
  g.ds.table().goTo(1);
  TxRecordingCanvas canvas;
  DMLabelEngine e(paperOf("L25"), TDMInformation(), a4at300(), canvas);
  // The sheet of 2 x 5 is filled from one record, so the two addresses take turns five times.
  EXPECT_EQ(e.PrintCurrent(g.ds, twoSets(g.ds)), 10);
  QStringList expected;
  for (int i = 0; i < 5; ++i)
    expected << "A1구"
             << "A2구";
  EXPECT_EQ(districtsBySheet(canvas).value(0), expected);
  // Kind "0": no label, no document.
  g.ds.table().goTo(2);
  TxRecordingCanvas none;
  DMLabelEngine e2(paperOf("L25"), TDMInformation(), a4at300(), none);
  // The canvas is not even begun when there is no label, so no empty document comes out.
  EXPECT_EQ(e2.PrintCurrent(g.ds, twoSets(g.ds)), 0);
  EXPECT_FALSE(none.began());
}

TEST(DMLoops, ACancelAfterFiveLabelsStillPrintsThePageOfFive) {
  Guests g;
  for (int i = 0; i < 12; ++i) g.add("1", QStringLiteral("나%1").arg(i));
  g.ds.table().goTo(1);
  TxRecordingCanvas canvas;
  DMLabelEngine e(paperOf("L25"), TDMInformation(), a4at300(), canvas);
  int asked = 0;
  // The first five questions are answered with no and the sixth with yes. Five labels therefore
  // mean that the engine asks once before each record.
  e.Cancelled = [&] { return ++asked > 5; };
  EXPECT_EQ(e.PrintFrom(g.ds, oneSet(g.ds)), 5);
  const auto sheets = districtsBySheet(canvas);
  ASSERT_EQ(sheets.size(), 1);
  EXPECT_EQ(sheets[0].size(), 5);
  EXPECT_TRUE(canvas.ended());
}

// ---- settings -----------------------------------------------------------------------------------

TEST(DMSettings, PaperNumbersOutsideTheListOpenPaperOne) {
  xEnsureLogFolder();
  struct Case {
    const char* stored;
    int paper;
  } cases[] = {{"0", 1}, {"23", 1}, {"x", 1}, {"22", 22}, {"6", 6}};
  // Valid numbers run from 1 to 22. Both neighbours of that range and a text that is no number
  // fall back to 1, while 22 itself is kept.
  for (const Case& c : cases) {
    xIniWrite(xDMIniPath(), "SET", "PAPERNO", c.stored);
    EXPECT_EQ(xReadPaperNo(xIniFile(xDMIniPath())), c.paper) << c.stored;
  }
  // A missing file must lead to the same paper as an invalid number.
  QFile::remove(xDMIniPath());
  EXPECT_EQ(xReadPaperNo(xIniFile(xDMIniPath())), 1);
}

TEST(DMSettings, EveryPapersSectionRoundTripsWithItsDefaults) {
  xEnsureLogFolder();
  xIniFile ini(xDMIniPath());
  QVector<TPaperData> written = xDMPapers();
  // Index 5 is the sixth paper. Its changed values differ from the built-in ones, so reading them
  // back proves that they came from the file.
  written[5].TopMargin = "3.5";
  written[5].FontNameT[2] = "바탕체";
  written[5].FontSizeT[2] = "14";
  written[5].AirOK = "Y";
  for (const TPaperData& p : written) ASSERT_TRUE(xWritePaper(ini, p));
  ASSERT_TRUE(ini.save());
  // A second object reads the file anew, so the checks see what save() wrote and not values held
  // in memory.
  const xIniFile back(xDMIniPath());
  EXPECT_EQ(back.value("L25", "ROWMARGIN", "?"), "-2");
  // Keys count the lines from 1 and the arrays from 0: FONTSIZET4 belongs to FontSizeT[3].
  EXPECT_EQ(back.value("TIN", "FONTSIZET4", "?"), "12");
  EXPECT_EQ(back.value("TIN", "FONTNAMEF1", "?"), "굴림체");
  EXPECT_EQ(back.value("D31", "TOIS", "?"), "귀하");  // values are read trimmed
  // Each paper has its own section, so two papers sharing a code would make this count too small.
  EXPECT_EQ(back.sections().size(), kDMPaperCount);
  QVector<TPaperData> read = xDMPapers();
  // Starts from the built-in papers and lets the file overwrite them, as the window's values are
  // compared field by field below.
  for (TPaperData& p : read) xReadPaper(back, p);
  for (int i = 0; i < kDMPaperCount; ++i) {
    EXPECT_EQ(read[i].RowMargin, written[i].RowMargin) << i;
    EXPECT_EQ(read[i].SeqOK, written[i].SeqOK) << i;
    EXPECT_EQ(read[i].FontSizeF[3], written[i].FontSizeF[3]) << i;
  }
  EXPECT_EQ(read[5].TopMargin, "3.5");
  EXPECT_EQ(read[5].FontNameT[2], "바탕체");
  EXPECT_EQ(read[5].FontSizeT[2], "14");
  EXPECT_EQ(read[5].AirOK, "Y");
  // A missing file gives the built-in defaults.
  QFile::remove(xDMIniPath());
  TPaperData fresh = paperOf("L25");
  xReadPaper(xIniFile(xDMIniPath()), fresh);
  EXPECT_EQ(fresh.ColMargin, "-2");
  // The leading space survives only because no file was read; a stored value would have lost it.
  EXPECT_EQ(fresh.ToIs, " 귀하");
  EXPECT_EQ(fresh.FontSizeT[3], "12");
  EXPECT_EQ(fresh.FontSizeT[0], "10");
}

TEST(DMSettings, TheSenderWindowWritesDminfoAndEscWritesNothing) {
  {
    TFormKVDMSet f;
    f.show();
    EXPECT_EQ(f.xEditUser_Addr1->text(), "_");
    EXPECT_EQ(f.xEditUser_Tele->text(), "02-xxx-xxxx");
    f.xEditUser_Addr1->setText("서울 중구 세종대로 110");
    f.xEditUser_Call->setText("100-744");
    // Both fields have been changed by now, so Escape has something to throw away.
    QTest::keyClick(&f, Qt::Key_Escape);
  }
  EXPECT_EQ(TDMInformation::read().Addr1, "_");
  {
    TFormKVDMSet f;
    f.show();
    f.xEditUser_Addr1->setText("서울 중구 세종대로 110");
    f.xEditUser_Call->setText("100-744");
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_EQ(f.result(), QDialog::Accepted);
  }
  const TDMInformation s = TDMInformation::read();
  EXPECT_EQ(s.Addr1, "서울 중구 세종대로 110");
  // The field that was not edited is stored with the "_" it showed.
  EXPECT_EQ(s.Addr2, "_");
  EXPECT_EQ(s.Call, "100-744");
  // The file is searched as raw bytes; Latin-1 is enough because the key is plain ASCII.
  EXPECT_TRUE(QString::fromLatin1(ftest::readFile(xDMIniPath())).contains("UserAddr1="));
  // A text the code page cannot hold is refused and nothing is written.
  ftest::RecordingMessages msgs;
  TFormKVDMSet f;
  f.show();
  // The four bytes are one UTF-8 character for which CP949 has no code.
  f.xEditUser_Addr2->setText(QString::fromUtf8("\xF0\x9F\x98\x80"));
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(msgs.texts.size(), 1);
  // The window stays open after the refusal, so the text is not lost and can be corrected.
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(TDMInformation::read().Addr2, "_");
}

// ---- printer set-up --------------------------------------------------------------------------------

struct TestPrinters {
  // The installed list is replaced through a pointer to this member. The destructor withdraws it,
  // or the pointer would outlive the object, so an instance must exist as long as the set-up
  // window is in use.
  QStringList names{"프린터A", "프린터B", "프린터C"};
  TestPrinters() { xSetInstalledPrintersForTest(&names); }
  ~TestPrinters() { xSetInstalledPrintersForTest(nullptr); }
};

TEST(DMPageSetUp, AStoredIndexPastTheListIsShownAndStoredAsMinusOne) {
  TestPrinters printers;
  xEnsureLogFolder();
  xIniWrite(xDMIniPath(), "DMPRINT", "PRINTERINDEX", "5");
  TDMPrintSetup s;
  s.read();
  // Reading keeps the stored number as it is; only the window, which knows the list, turns it into
  // -1.
  EXPECT_EQ(s.PrinterIndex, 5);
  TFormKVDMPageSetUp f(s, " ( L25 )");
  f.show();
  EXPECT_EQ(f.windowTitle(), " 인쇄작업 ( L25 )");
  // The three printers are followed by the PDF entry, so valid indexes run from 0 to 3.
  EXPECT_EQ(f.ComboPrinter->count(), 4);
  EXPECT_EQ(f.ComboPrinter->itemText(3), "PDF 파일");
  EXPECT_EQ(f.ComboPrinter->currentIndex(), -1);
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_EQ(f.result(), QDialog::Rejected);
  // The choice is written on Escape as well, although the dialog counts as rejected.
  EXPECT_EQ(xIniRead(xDMIniPath(), "DMPRINT", "PRINTERINDEX", "?"), "-1");
  EXPECT_EQ(xIniRead(xDMIniPath(), "DMPRINT", "ORIENTATIONS", "?"), "1");
}

TEST(DMPageSetUp, WideOrientationWithF5StoresZeroAndPrintsLandscape) {
  TestPrinters printers;
  xEnsureLogFolder();
  xIniWrite(xDMIniPath(), "DMPRINT", "PRINTERINDEX", "3");  // "PDF 파일"
  TDMPrintSetup s;
  s.read();
  // Set before the window opens, so that the PDF entry writes into the test's own home.
  s.PdfFile = QDir(QString::fromStdString(odtest::home())).filePath("wide.pdf");
  TFormKVDMPageSetUp f(s, " ( L25 )");
  f.show();
  EXPECT_EQ(f.xEditName->text(), "PDF 파일");
  EXPECT_EQ(f.xEditV->text(), "600");
  EXPECT_EQ(f.xEditH->text(), "600");
  const int tall = s.Page.heightDots;
  EXPECT_GT(tall, s.Page.widthDots);
  // Height in millimetres from dots: divided by 600 dots per inch, times 25.4.
  EXPECT_EQ(f.xEditMMY->text().toInt(), qRound(double(tall) / 600 * 25.4));
  f.CheckBoxLandScape->click();
  QTest::keyClick(&f, Qt::Key_F5);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(xIniRead(xDMIniPath(), "DMPRINT", "ORIENTATIONS", "?"), "0");
  EXPECT_TRUE(s.landscape());
  EXPECT_GT(s.Page.widthDots, s.Page.heightDots);
  // Turning the page swaps its sides: the new width is exactly the old height.
  EXPECT_EQ(s.Page.widthDots, tall);
  std::unique_ptr<QPrinter> p = s.makePrinter();
  // The printer is used in the next line, so a null pointer must end the test here.
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pageLayout().orientation(), QPageLayout::Landscape);
}

// ---- the window -------------------------------------------------------------------------------------

namespace {

// Returns the standard output only. A program that cannot be started gives an empty text, and exit
// code and error output are not looked at, so a caller must test for content it expects.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(DMWindow, F9WithNothingSelectedSaysSoAndLeavesTheTableAsItWas) {
  Guests g;
  for (int i = 0; i < 4; ++i) g.add("1", QStringLiteral("다%1").arg(i), "0001");
  // The table already has a filter of its own when the window opens; it must be in force again
  // afterwards, which the count of 4 and record 3 check.
  xSetFilter(g.ds, markFilter("0001"));
  g.ds.table().goTo(3);
  TxRecordingCanvas canvas;
  TxPageSetupChoice choice;
  choice.mode = "PRT";
  choice.canvas = &canvas;
  // The pushed choice answers the page set-up in place of a user.
  xPushPageSetupChoice(choice);
  ftest::RecordingMessages msgs;
  TFormKVDM f;
  f.Request = oneSet(g.ds);
  // None of the four records has this mark, so the selection is empty.
  f.Request.Filter = markFilter("0042");
  f.show();
  QTest::keyClick(&f, Qt::Key_F9);
  EXPECT_EQ(msgs.texts, QStringList({xDMNothingSelectedText()}));
  EXPECT_EQ(xbase::visibleCount(g.ds.table()), 4u);
  EXPECT_EQ(g.ds.table().recNo(), 3u);
  EXPECT_FALSE(canvas.began());
  // The choice has been used up, so the page set-up was asked even though nothing was printed.
  EXPECT_EQ(xPageSetupChoicesLeft(), 0);
  // A selection whose address kinds are all blank or "0" prints nothing and says so.
  msgs.texts.clear();
  // These two records pass the filter, but their kinds "" and "0" give no label. That is a
  // different outcome from an empty selection and has its own message.
  for (int i = 0; i < 2; ++i) g.add(i ? "0" : "", QStringLiteral("라%1").arg(i), "0042");
  // The first choice is gone, so the second F9 needs another one.
  xPushPageSetupChoice(choice);
  QTest::keyClick(&f, Qt::Key_F9);
  EXPECT_EQ(msgs.texts, QStringList({xDMNoLabelsText()}));
  EXPECT_FALSE(canvas.began());
  f.reject();
}

TEST(DMWindow, ClosingWritesEveryPaperAndThePaperNumber) {
  Guests g;
  xEnsureLogFolder();
  // One past the last paper, so the window must open with paper 1.
  xIniWrite(xDMIniPath(), "SET", "PAPERNO", "23");
  TFormKVDM f;
  f.Request = oneSet(g.ds);
  f.show();
  EXPECT_EQ(f.PaperNo, 1);
  EXPECT_EQ(f.ComboBoxSelPaper->currentText(), " 1. 가로 2 x 세로 5    라벨용지 ( 2 x 5 )");
  EXPECT_EQ(f.xEditRowMargin->text(), "-2");
  // Switching stores the screen into the paper left.
  f.xEditTopMargin->setText("4");
  // Option 7 is the one stored as AIROK, as the check of the file below shows.
  f.CheckOption[7]->setChecked(true);
  f.SelectPaper(14);
  EXPECT_TRUE(f.xEditFromIS->isEnabled());
  EXPECT_TRUE(f.CheckOption[1]->isEnabled());
  EXPECT_FALSE(f.xEditPColMargin->isEnabled());
  EXPECT_FALSE(f.CheckOption[3]->isEnabled());  // no title column given
  EXPECT_TRUE(f.CheckOption[0]->isEnabled());   // a number column is given
  QTest::keyClick(&f, Qt::Key_Escape);
  const xIniFile ini(xDMIniPath());
  // The paper selected last is stored, which also replaces the invalid 23.
  EXPECT_EQ(ini.value("SET", "PAPERNO", "?"), "14");
  // The margin typed for L25 is in the file although another paper was on the screen at closing:
  // it was taken over when the paper was switched.
  EXPECT_EQ(ini.value("L25", "TOPMARGIN", "?"), "4");
  EXPECT_EQ(ini.value("L25", "AIROK", "?"), "Y");
  EXPECT_EQ(ini.value("FRE", "FROMIS", "?"), "보냄");
  // One section for each paper and one for SET.
  EXPECT_EQ(ini.sections().size(), kDMPaperCount + 1);
}

TEST(DMWindow, F10OpensTheSenderWindowAndItsSaveIsReadAgain) {
  Guests g;
  TFormKVDM f;
  f.Request = oneSet(g.ds);
  f.show();
  EXPECT_EQ(f.Sender.Addr1, "_");
  // Registered before F10 is pressed, because the key press does not return until the modal window
  // has closed.
  ftest::whenModal<TFormKVDMSet>([](TFormKVDMSet* d) {
    d->xEditUser_Addr1->setText("서울 중구 세종대로 110");
    QTest::keyClick(d, Qt::Key_F12);
  });
  QTest::keyClick(&f, Qt::Key_F10);
  // The open window has read the sender again without being reopened.
  EXPECT_EQ(f.Sender.Addr1, "서울 중구 세종대로 110");
  f.reject();
}

TEST(DMWindow, SevenMarkedCustomersOnL35GiveOnePdfPageInThreeColumns) {
  Guests g;
  const char* districts[] = {"강남구", "서초구", "송파구", "마포구", "종로구", "중구", "용산구", "성북구", "노원구"};
  // Customers 3 and 7 get another mark, so 1, 2, 4, 5, 6, 8 and 9 are printed. On three columns
  // they form the rows 1-2-4, 5-6-8 and 9.
  for (int i = 0; i < 9; ++i) {
    const int n = i + 1;
    ftest::appendRow(g.ds, {{"KVM05", QString::number(n).rightJustified(10)},
                            {"KVM01", QStringLiteral("고객%1").arg(n)},
                            {"KVM39", "1"},
                            {"KVM31", QStringLiteral("13%1-08%1").arg(n)},
                            {"KVM32", QStringLiteral("서울 ") + QString::fromUtf8(districts[i])},
                            {"KVM33", QStringLiteral("상세%1").arg(n)},
                            {"KVM99", i == 2 || i == 6 ? "0007" : "0042"}});
  }
  xEnsureLogFolder();
  xIniWrite(xDMIniPath(), "SET", "PAPERNO", "6");
  const QString pdf = QDir(QString::fromStdString(odtest::home())).filePath("labels.pdf");
  TxPageSetupChoice choice;
  choice.mode = "PRT";
  // With a PDF file in the choice no printer is needed.
  choice.pdfFile = pdf;
  xPushPageSetupChoice(choice);
  TFormKVDM f;
  f.Request = oneSet(g.ds);
  f.Request.Filter = markFilter("0042");
  f.show();
  ASSERT_EQ(f.paper().Code, "L35");
  QTest::keyClick(&f, Qt::Key_F9);
  f.reject();
  ASSERT_TRUE(QFileInfo::exists(pdf));
  EXPECT_TRUE(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+1\\n")));
  const QStringList lines = run("pdftotext", {"-layout", pdf, "-"}).split('\n', Qt::SkipEmptyParts);
  // Three columns: the first row of labels holds the first three customers.
  QStringList textLines;
  // Blank lines are dropped and the column spacing is reduced to single spaces, so the texts can
  // be compared without depending on the layout.
  for (const QString& l : lines)
    if (!l.trimmed().isEmpty()) textLines << l.simplified();
  // Each label has four printed lines, as the company line is empty. Three rows make 12 lines, and
  // index 11 is read below.
  ASSERT_GE(textLines.size(), 12) << lines.join("\n").toStdString();
  EXPECT_EQ(textLines[0], "서울 강남구 서울 서초구 서울 마포구");
  EXPECT_EQ(textLines[1], "상세1 상세2 상세4");
  EXPECT_EQ(textLines[2], "고객1 귀하 고객2 귀하 고객4 귀하");
  EXPECT_EQ(textLines[3], "1 3 1 - 0 8 1 1 3 2 - 0 8 2 1 3 4 - 0 8 4");
  // The second row starts at index 4 and the third at index 8, four lines apart.
  EXPECT_EQ(textLines[4], "서울 종로구 서울 중구 서울 성북구");
  EXPECT_EQ(textLines[8], "서울 노원구");
  EXPECT_EQ(textLines[11], "1 3 9 - 0 8 9");
  // Row 1 to row 2 as the geometry places them (dots at 600 dpi -> points).
  const QString bbox = run("pdftotext", {"-bbox", pdf, "-"});
  QList<double> tops;
  // Two alternatives, one for the first label of row 1 and one for that of row 2. Only one of the
  // two groups is filled in a match, so the loop takes whichever is not empty.
  QRegularExpression word(
      "<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>강남구</word>|"
      "<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>종로구</word>");
  for (auto it = word.globalMatch(bbox); it.hasNext();) {
    const auto m = it.next();
    tops << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toDouble();
  }
  ASSERT_EQ(tops.size(), 2) << bbox.left(2000).toStdString();
  // The stored set-up is read again to get a page of the same size and resolution as the printed
  // one.
  TDMPrintSetup s;
  s.read();
  s.PdfFile = pdf;
  s.apply();
  TxRecordingCanvas canvas;
  DMLabelEngine e(paperOf("L35"), TDMInformation(), s.Page, canvas);
  // A row step in dots becomes points with 72 / dpi; one point of tolerance covers the rounding to
  // dots.
  const double step = double(e.rowTop(1) - e.rowTop(0)) * 72.0 / s.Page.dpiY;
  EXPECT_NEAR(tops[1] - tops[0], step, 1.0);
  // The fixed-pitch Korean font of "굴림체".
  EXPECT_TRUE(run("pdffonts", {pdf}).contains(xFontFamily("굴림체")));
}

TEST(DMWindow, TheRegisteredWindowServesTheDmRequestAndShowsPaperL25) {
  Guests g;
  g.add("1", "가");
  RegisterDMLabelScreens();
  ASSERT_TRUE(xDMWindowRegistered());
  const QString shot = QString::fromStdString(odtest::artefactDir()) + "/dm-labels-L25.png";
  QDir().mkpath(QFileInfo(shot).path());
  // Without this flag the test would pass even if no window ever appeared and the checks inside
  // the handler never ran.
  bool seen = false;
  ftest::whenModal<TFormKVDM>([&](TFormKVDM* f) {
    seen = true;
    EXPECT_EQ(f->Request.Address1, "KVM32");
    EXPECT_EQ(f->paper().Code, "L25");
    EXPECT_TRUE(f->ButtonSelected->isEnabled());
    f->CheckOption[0]->setChecked(true);
    f->resize(980, 660);
    // Lets pending layout and paint events run, so the picture shows the new size.
    QTest::qWait(50);
    EXPECT_TRUE(f->grab().save(shot));
    // Show() returns only after the window has closed, so the handler has to close it.
    f->reject();
  });
  TxDM dm = oneSet(g.ds);
  dm.Filter = markFilter("0042");
  // The result is true although the window was rejected: it tells that the request was served, not
  // that something was printed.
  EXPECT_TRUE(dm.Show(nullptr));
  EXPECT_TRUE(seen);
  // An empty registration takes the window out again, so that it does not remain for later tests.
  xRegisterDMWindow({});
}
