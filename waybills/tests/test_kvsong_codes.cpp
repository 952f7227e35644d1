// The destination-code tables: opening, the row writers of the Excel
// import, and the look-ups.
#include <gtest/gtest.h>

#include <QDir>
#include <QApplication>
#include <QFile>

#include "WaybillTestSupport.h"
#include "excel/xSheetCheck.h"
#include "excel/xXlsReader.h"
#include "excel/xXlsWriter.h"
#include "uKVSongCodeForm.h"
#include "uKVSongCodes.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

namespace {

using wtest::root;

QString sheetPath(const QString& name) { return QString::fromStdString(odtest::home()) + "/" + name; }

// Hands every data row of a sheet to the writer as the import form does
// (the title row is not handed over; 101 cells); the answers in order.
QStringList importSheet(TKVSongImport& writer, const QString& path, const QString& mode) {
  TxXlsReader r;
  TxXlsRows rows;
  EXPECT_TRUE(r.Read(path, rows)) << r.Error().toStdString();
  QStringList answers;
  for (int i = 1; i < rows.size(); ++i) {
    QStringList cells = rows[i];
    while (cells.size() < 101) cells << QString();
    QString answer;
    writer.WriteRow(mode, cells, answer);
    answers << answer;
  }
  return answers;
}

void writeSheet(const QString& path, const TxXlsRows& rows) {
  TxXlsWriter w;
  ASSERT_TRUE(w.Write(path, rows)) << w.Error().toStdString();
}

// HD sheet rows: 16 cells in the table's field order.
QStringList hdRow(const QString& post, const QString& tcode, const QString& dcode, const QString& tname,
                  const QString& addr) {
  return {post, post.left(3), post.mid(3), tcode, dcode, tname, "서울", "강남구",
          "",   "역삼동",     "",          "1",   "99",  addr,  "1",    "강남점"};
}

const TxXlsRows kHdTitle = {{"우편번호", "앞", "뒤", "터미널", "도착지", "터미널명", "시도", "시군구", "구", "읍면동",
                             "빌딩", "시작", "끝", "전체주소", "주기", "점소"}};

class KVSongCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    wtest::makeTable("KVSONGCJ");
    wtest::makeTable("KVSONGHD");
    wtest::makeTable("KVSONGLG");
  }
  ftest::RecordingMessages msgs;
};

TEST_F(KVSongCodes, WordsOfAnAddress) {
  struct Case {
    const char* address;
    const char* second;
    const char* third;
  } cases[] = {{"서울 강남구 역삼동 123", "강남구", "역삼동"},
               {"서울  강남구   역삼동", "강남구", "역삼동"},
               {"서울 강남구", "강남구", "강남구"},
               {"강남구", "강남구", "강남구"},
               {"   ", "", ""},
               {"", "", ""}};
  for (const Case& c : cases) {
    const TKVSongWords w = xKVSongWords(QString::fromUtf8(c.address));
    EXPECT_EQ(w.second, QString::fromUtf8(c.second)) << c.address;
    EXPECT_EQ(w.third, QString::fromUtf8(c.third)) << c.address;
  }
}

TEST_F(KVSongCodes, HdImportModesAndSearchText) {
  const QString sheet = sheetPath("HD.XLS");
  TxXlsRows rows = kHdTitle;
  rows << hdRow("135080", "11", "A01", "강남", "서울 강남구 역삼동")
       << hdRow("135080", "12", "A02", "서초", "서울 강남구 역삼2동") << hdRow("  ", "13", "A03", "송파", "빈 우편번호")
       << hdRow("137070", "21", "B01", "서초", "서울 서초구 서초동");
  writeSheet(sheet, rows);

  xDataSet ds;
  xOpenKVSongTable(TKVSongKind::HD, root(), ds, false);
  {
    TKVSongHDimport w(ds);
    // "init": the form has emptied the table; the first sheet row of each postcode stays.
    EXPECT_EQ(importSheet(w, sheet, "init"), (QStringList{"N", "D", "E", "N"}));
  }
  {
    TKVSongHDimport w(ds);
    EXPECT_EQ(importSheet(w, sheet, "skip"), (QStringList{"D", "D", "E", "D"}));
  }
  ds.close();
  QStringList back = wtest::readDbf(root() + "/KVSONGHD.DBF");
  ASSERT_EQ(back.size(), 2);
  EXPECT_TRUE(back[0].startsWith("135080|135|080|11|A01|강남|")) << back[0].toStdString();
  EXPECT_TRUE(back[0].endsWith("|135080,서울 강남구 역삼동,A01")) << back[0].toStdString();

  // "over": each sheet row rewrites the first row of its postcode.
  xOpenKVSongTable(TKVSongKind::HD, root(), ds, false);
  {
    TKVSongHDimport w(ds);
    EXPECT_EQ(importSheet(w, sheet, "over"), (QStringList{"N", "N", "E", "N"}));
  }
  ds.close();
  back = wtest::readDbf(root() + "/KVSONGHD.DBF");
  ASSERT_EQ(back.size(), 2);
  EXPECT_TRUE(back[0].startsWith("135080|135|080|12|A02|서초|")) << back[0].toStdString();
}

TEST_F(KVSongCodes, LgInitKeepsAllAndSkipLeavesExistingOut) {
  const QString sheet = sheetPath("LG.XLS");
  writeSheet(sheet, {{"우편번호", "행정구역", "지점코드", "지점명", "분류", "항공", "도서"},
                     {"135080", "서울 강남구 역삼동", "101", "강남지점", "A1", "", ""},
                     {"135080", "서울 강남구 역삼2동", "102", "역삼지점", "A2", "Y", ""}});
  xDataSet ds;
  xOpenKVSongTable(TKVSongKind::LG, root(), ds, false);
  {
    TKVSongLGimport w(ds);
    EXPECT_EQ(importSheet(w, sheet, "init"), (QStringList{"N", "N"}));
  }
  {
    TKVSongLGimport w(ds);
    EXPECT_EQ(importSheet(w, sheet, "skip"), (QStringList{"D", "D"}));
  }
  {
    TKVSongLGimport w(ds);
    EXPECT_EQ(importSheet(w, sheet, "over"), (QStringList{"N", "N"}));
  }
  ds.close();
  const QStringList back = wtest::readDbf(root() + "/KVSONGLG.DBF");
  ASSERT_EQ(back.size(), 4);
  EXPECT_EQ(back[0], "135080|서울 강남구 역삼동|101|강남지점|135080,서울 강남구 역삼동,강남지점,A1|A1||");
}

TEST_F(KVSongCodes, CjAppendsInEveryMode) {
  const QString sheet = sheetPath("CJ.XLS");
  writeSheet(sheet, {{"순번", "주소", "약칭", "분류", "시도", "시군구", "읍면동", "리명"},
                     {"1", "서울 강남구 역삼동", "역삼", "A12", "서울", "강남구", "역삼동", ""},
                     {"", "빈 순번", "", "", "", "", "", ""}});
  xDataSet ds;
  xOpenKVSongTable(TKVSongKind::CJ, root(), ds, false);
  for (const char* mode : {"skip", "skip", "over"}) {
    TKVSongCJimport w(ds);
    EXPECT_EQ(importSheet(w, sheet, mode), (QStringList{"N", "E"})) << mode;
  }
  ds.close();
  EXPECT_EQ(wtest::readDbf(root() + "/KVSONGCJ.DBF").size(), 3);
}

TEST_F(KVSongCodes, ACellLongerThanItsFieldRefusesTheSheetAndUnencodableRowsAreLeftOut) {
  // ADDR of 80 bytes: the search text 135080,<80 bytes>,A01 is 91 bytes for
  // a 90-byte field; the address ends in a Korean character across byte 90.
  const QString addr = QString("1").repeated(4) + QString("가").repeated(38);  // 4 + 76 = 80 bytes
  ASSERT_EQ(xCP949Length(addr), 80);
  xDataSet ds;
  xOpenKVSongTable(TKVSongKind::HD, root(), ds, false);
  TKVSongHDimport w(ds);
  // Checked before any row is written: a cell one character too long for
  // its field refuses the sheet, naming the column.
  QStringList tooLong = hdRow("135080", "11", "1가", "강남", addr + "가");
  EXPECT_EQ(w.Check().Problem(tooLong), "'전체주소' 칸: 80바이트를 넘습니다 (" + xSheetShortCell(addr + "가") + ")");
  tooLong = hdRow("135080", "11", "1가", "강남", addr);
  tooLong[3] = "12345";
  EXPECT_EQ(w.Check().Problem(tooLong), "'터미널' 칸: 2바이트를 넘습니다 (12345)");

  const QString sheet = sheetPath("CUT.XLS");
  TxXlsRows rows = kHdTitle;
  rows << hdRow("135080", "11", "1가", "강남", addr)
       << hdRow("137070", "11", "A01", "강남", "똠방각하 \xF0\x9F\x93\xA6");
  writeSheet(sheet, rows);
  for (const QStringList& r : rows.mid(1)) EXPECT_EQ(w.Check().Problem(r), QString());
  EXPECT_EQ(importSheet(w, sheet, "skip"), (QStringList{"N", "E"}));
  EXPECT_EQ(w.unencodableRows(), QList<int>{3});
  EXPECT_TRUE(w.UnencodableNote().endsWith(": 3")) << w.UnencodableNote().toStdString();
  ds.table().goTop();
  EXPECT_EQ(ds.fieldText("ADDR"), addr);
  EXPECT_EQ(ds.fieldText("TNAME"), "강남");
  EXPECT_EQ(ds.fieldText("DCODE"), "1가");
  // The search text the import builds is cut to its field between
  // characters: 6 + 1 + 80 + 1 = 88 bytes, then "1" fits and "가" (bytes
  // 90-91) is left out whole.
  EXPECT_EQ(ds.fieldText("ETC"), "135080," + addr + ",1");
  ds.close();
}

TEST_F(KVSongCodes, SheetMadeByLibreOffice) {
  // Written by LibreOffice Calc (97-2003 format), the same HD row layout.
  const QString fixture = QString(WAYBILLS_FIXTURES) + "/hd-libreoffice.xls";
  xDataSet ds;
  xOpenKVSongTable(TKVSongKind::HD, root(), ds, false);
  TKVSongHDimport w(ds);
  EXPECT_EQ(importSheet(w, fixture, "skip"), (QStringList{"N", "N"}));
  ds.table().goTop();
  EXPECT_EQ(ds.fieldText("ETC"), "135080,서울 강남구 역삼동,A01");
  ds.close();
}

// ---- look-ups --------------------------------------------------------------------

void addHd(xDataSet& ds, const QString& post, const QString& tcode, const QString& tname, const QString& dcode,
           const QString& up, const QString& addr) {
  ftest::appendRow(ds, {{"POST", post},
                        {"TCODE", tcode},
                        {"TNAME", tname},
                        {"DCODE", dcode},
                        {"SIDO", "서울"},
                        {"SIGUNGU", "강남구"},
                        {"UP", up},
                        {"ADDR", addr},
                        {"ETC", post + "," + addr + "," + dcode}});
}

TEST_F(KVSongCodes, HdLookupByPostcodeThenWords) {
  {
    xDataSet ds;
    xOpenKVSongTable(TKVSongKind::HD, root(), ds, false);
    addHd(ds, "135080", "11", "강남", "Z09", "역삼동", "서울 강남구 역삼동");
    addHd(ds, "135080", "12", "강서", "A01", "역삼2동", "서울 강남구 역삼2동");  // first in ETC order? no: Z > A
    addHd(ds, "137070", "21", "서초", "B01", "서초동", "서울 서초구 서초동");
    ds.close();
  }
  // ETC order: "135080,서울 강남구 역삼2동" sorts before "135080,서울 강남구 역삼동"? The first row
  // in ETC order wins, whatever the record order.
  const auto byPost = TFormKVSongHD::LookupCode(root(), "135-080", "");
  xDataSet ds;
  xOpenKVSongTable(TKVSongKind::HD, root(), ds, false);
  ds.setOrderByName("ETC");
  ds.table().goTop();
  const QString firstTCode = ds.fieldText("TCODE");
  ds.close();
  EXPECT_EQ(byPost[0].left(2), firstTCode);
  EXPECT_EQ(byPost, (firstTCode == "12" ? std::array<QString, 5>{"12강서", "A01", "서울", "강남구", "역삼2동"}
                                        : std::array<QString, 5>{"11강남", "Z09", "서울", "강남구", "역삼동"}));
  // No postcode match: the third and the second word decide.
  EXPECT_EQ(TFormKVSongHD::LookupCode(root(), "999-999", "서울 서초구 서초동 1"),
            (std::array<QString, 5>{"21서초", "B01", "서울", "강남구", "서초동"}));
  // An empty postcode is no condition.
  EXPECT_EQ(TFormKVSongHD::LookupCode(root(), "   -   ", "서울 서초구 서초동")[1], "B01");
  // The postcode digits anywhere in ETC (here inside nothing else): kept as is.
  EXPECT_EQ(TFormKVSongHD::LookupCode(root(), "137070", "")[1], "B01");
  // Quotes and expression words in the address, an empty address: nothing, no error.
  const std::array<QString, 5> none{};
  EXPECT_EQ(TFormKVSongHD::LookupCode(root(), "", "서울 역삼\"동 .or. 1"), none);
  EXPECT_EQ(TFormKVSongHD::LookupCode(root(), "", ""), none);
  EXPECT_TRUE(msgs.texts.isEmpty());
}

TEST_F(KVSongCodes, CjLookupSearchesTheSecondWordTwice) {
  {
    xDataSet ds;
    xOpenKVSongTable(TKVSongKind::CJ, root(), ds, false);
    ftest::appendRow(ds, {{"KVCJ_A", "1"}, {"KVCJ_B", "서울 서초구 서초동"}, {"KVCJ_C", "서초"}, {"KVCJ_D", "S10"}});
    ftest::appendRow(ds, {{"KVCJ_A", "2"}, {"KVCJ_B", "서울 강남구 역삼동"}, {"KVCJ_C", "역삼"}, {"KVCJ_D", "G20"}});
    ftest::appendRow(ds, {{"KVCJ_A", "3"}, {"KVCJ_B", "서울 강남구 삼성동"}, {"KVCJ_C", "삼성"}, {"KVCJ_D", "G30"}});
    ds.close();
  }
  EXPECT_EQ(TFormKVSongCJ::LookupCode(root(), "", "서울 강남구"), (std::array<QString, 5>{"G20", "역삼", "", "", ""}));
  EXPECT_EQ(TFormKVSongCJ::LookupCode(root(), "", "서울 강남구 삼성동 1")[0], "G30");
  EXPECT_EQ(TFormKVSongCJ::LookupCode(root(), "", "서울 역삼\"동 .or. 1"), (std::array<QString, 5>{}));
}

TEST_F(KVSongCodes, LgCopyInTheProgramZipFolderWins) {
  const QString zip = xJoinPath(xProgramFolder(), "ZIPCODE");
  {
    xDataSet ds;
    xOpenKVSongTable(TKVSongKind::LG, root(), ds, false);
    ftest::appendRow(ds, {{"POST", "135080"}, {"TNAME", "루트"}, {"BCODE", "R1"}, {"ETC", "135080,루트"}});
    ds.close();
  }
  // A separate data root, so the two folders differ.
  const QString dataRoot = QString::fromStdString(odtest::home()) + "/DATAROOT";
  QDir().mkpath(dataRoot);
  QFile::copy(root() + "/KVSONGLG.DBF", dataRoot + "/KVSONGLG.DBF");
  EXPECT_EQ(TFormKVSongLG::LookupCode(dataRoot, "135-080", "")[0], "R1");
  wtest::makeTable("KVSONGLG", zip);
  EXPECT_EQ(xKVSongFolder(TKVSongKind::LG, dataRoot), xResolvePath(zip));
  {
    xDataSet ds;
    xOpenKVSongTable(TKVSongKind::LG, dataRoot, ds, false);
    EXPECT_TRUE(QFileInfo::exists(zip + "/KVSONGLG.NSX"));
    ftest::appendRow(
        ds, {{"POST", "135080"}, {"TNAME", "집코드"}, {"BCODE", "Z7"}, {"TCODE", "701"}, {"ETC", "135080,집코드"}});
    // The import writes into the same copy.
    TKVSongLGimport w(ds);
    QStringList cells{"137070", "서울 서초구", "702", "서초", "Z8", "", ""};
    while (cells.size() < 101) cells << QString();
    QString answer;
    w.WriteRow("skip", cells, answer);
    EXPECT_EQ(answer, "N");
    ds.close();
  }
  EXPECT_EQ(TFormKVSongLG::LookupCode(dataRoot, "135-080", ""),
            (std::array<QString, 5>{"Z7", "집코드", "701", "", ""}));
  EXPECT_EQ(wtest::readDbf(zip + "/KVSONGLG.DBF").size(), 2);
  // The screen shows the same copy.
  TFormKVSongLG f;
  f.show();
  QApplication::processEvents();
  EXPECT_TRUE(f.table().filePath().contains("/ZIPCODE/")) << f.table().filePath().toStdString();
  EXPECT_EQ(f.table().table().recCount(), 2u);
  f.close();
}

TEST_F(KVSongCodes, MissingTableGivesTheEngineMessageAndEmptyFields) {
  QFile::remove(root() + "/KVSONGHD.DBF");
  EXPECT_EQ(TFormKVSongHD::LookupCode(root(), "135-080", "서울 강남구"), (std::array<QString, 5>{}));
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].contains("KVSONGHD.DBF", Qt::CaseInsensitive)) << msgs.messages[0].toStdString();
}

}  // namespace
