// The postal tables' rules and the two imports: area codes, search texts,
// the postal import (fields, duplicates, missing files, a table in use, a kill
// while its rows gather in batches) and the matching import (fields, the
// road-name conversion on its rows, a table in use, a missing ZIPSW.DBF),
// and the right they need.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "address/tests/ZipFixtures.h"
#include "address/uPostMain.h"
#include "address/uZipMain.h"
#include "address/uZipSeek.h"
#include "session/xRights.h"
#include "session/xSession.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "tables/xTableSwap.h"

using namespace zipfix;

namespace {

// Both imports read their source files from this one folder, and the tests compare messages
// against paths built from it.
QString sourceFolder() { return home() + "/src"; }

// A CP949 text file with CR LF line ends; `rawName` names it on disk in
// bytes (CP949 spelling) when given.
void writeLines(const QString& name, const QStringList& lines, bool cp949Name = false) {
  QByteArray bytes;
  // The last line also gets CR LF. An empty list gives an empty file, which still exists and so
  // gets past the imports' check for missing files.
  for (const QString& l : lines) bytes += xToCP949(l) + "\r\n";
  QDir().mkpath(sourceFolder());
  // Qt's file functions would encode the whole name themselves, so a name in CP949 bytes has to be
  // joined by hand and opened with fopen. The folder part keeps Qt's encoding; mixing the two up
  // would point to a different folder.
  if (cp949Name) {
    const QByteArray path = QFile::encodeName(sourceFolder()) + "/" + xToCP949(name);
    FILE* f = fopen(path.constData(), "wb");
    // A fatal assertion in a helper leaves just the helper, which must return void for that. The
    // calling test runs on and would fail later for want of the file.
    ASSERT_NE(f, nullptr);
    fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    fclose(f);
    return;
  }
  ftest::writeFile(sourceFolder() + "/" + name, bytes);
}

// Rights on, with or without the administrator right.
void signIn(bool sup) { ftest::signIn({true, true, true, sup}); }

using Holder = ftest::TableHolder;

// Order 0 is record order, so the list shows rows as they were appended and not sorted by an
// index. The data set stays in that order afterwards, which lets callers go on with goTo on record
// numbers.
QStringList etcs(xDataSet& ds) {
  ds.setOrder(0);
  return ftest::columnOf(ds, "ETC");
}

}  // namespace

TEST(AreaCodes, ByProvinceAndCity) {
  struct Case {
    const char *sido, *gugun, *code;
    bool road;
  };
  // The flag picks the function: false for AreaCodePost, which is given short province names, true
  // for AreaCodeZip, which wants the long ones, so "서울" with true gives "000". City exceptions
  // come before the province code: 경산시 gives "053" while the rest of 경북 tried here gives "054".
  // The texts are compared exactly, so the blank in Seoul's "02 " counts, and 광명시 has none.
  const Case cases[] = {
      {"경북", "경산시 하양읍", "053", false},
      {"경북", "포항시 북구", "054", false},
      {"경기", "광명시", "02", false},
      {"경기", "과천시", "02", false},
      {"경기", "부천시 원미구", "032", false},
      {"경기", "수원시 팔달구", "031", false},
      {"서울", "강남구", "02 ", false},
      {" 서울 ", "", "02 ", false},
      {"세종", "", "044", false},
      {"전남", "여수시", "061", false},
      {"없는도", "", "000", false},
      {"경상북도", "경산시", "053", true},
      {"경상북도", "포항시 남구", "054", true},
      {"경기도", "광명시", "02", true},
      {"경기도", "부천시 소사구", "032", true},
      {"서울특별시", "종로구", "02 ", true},
      {"세종", "", "000", true},
      {"세종특별자치시", "", "000", true},
      {"서울", "강남구", "000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sido) + " " + c.gugun);
    const QString code = c.road ? AreaCodeZip(QString::fromUtf8(c.sido), QString::fromUtf8(c.gugun))
                                : AreaCodePost(QString::fromUtf8(c.sido), QString::fromUtf8(c.gugun));
    EXPECT_EQ(code, QString::fromLatin1(c.code));
  }
}

// Empty parts drop out together with their blank, and outer blanks are trimmed. The parcel text
// starts with the province, where "세종" turns into "세종시"; the road-name texts start with the city
// or district.
TEST(SearchTexts, ParcelAndRoadNameRules) {
  EXPECT_EQ(PostSearchText("세종", "", "조치원읍 신흥리", "12"), "세종시 조치원읍 신흥리 12");
  EXPECT_EQ(PostSearchText(" 서울", " 강남구 ", "", "123-4"), "서울 강남구 123-4") << "no double blank";
  EXPECT_EQ(PostSearchText("서울", "", "", ""), "서울");
  EXPECT_EQ(ZipSearchText(" 강남구", "", "테헤란로 "), "강남구 테헤란로");
  EXPECT_EQ(ZipSearchText("화성시", "봉담읍", "동화길"), "화성시 봉담읍 동화길");
  // The import's text adds a bracket with the dong and the building name. The comma appears when
  // both are there, and with neither the bracket is left out.
  EXPECT_EQ(ZipImportSearchText("강남구", "", "테헤란로", "역삼동", "강남파이낸스센터"),
            "강남구 테헤란로 (역삼동,강남파이낸스센터)");
  EXPECT_EQ(ZipImportSearchText("강남구", "", "테헤란로", "", "강남파이낸스센터"),
            "강남구 테헤란로 (강남파이낸스센터)");
  EXPECT_EQ(ZipImportSearchText("강남구", "", "테헤란로", "역삼동", ""), "강남구 테헤란로 (역삼동)");
  EXPECT_EQ(ZipImportSearchText("강남구", "", "테헤란로", "", ""), "강남구 테헤란로");
}

TEST(ImportFiles, FoundInEitherSpellingAndAnyCase) {
  writeLines("20120119_서울특별시.TXT", {"a"});
  writeLines("20120119_경기도.txt", {"a"}, true);
  // The file on disk ends in .TXT and is asked for as .txt, so an exact name comparison would miss
  // it.
  EXPECT_FALSE(xFindImportFile(sourceFolder(), "20120119_서울특별시.txt").isEmpty());
  EXPECT_FALSE(xFindImportFile(sourceFolder(), "20120119_경기도.txt").isEmpty()) << "CP949 name on disk";
  EXPECT_TRUE(xFindImportFile(sourceFolder(), "20120119_강원도.txt").isEmpty());
}

class PostalImport : public ::testing::Test {
 protected:
  // The source files must all exist or the import stops, so they are first laid down empty. Files
  // with an odd index get the CP949 spelling of their name, which takes the whole run through both
  // ways of finding a file.
  void SetUp() override {
    makeTables();
    const QStringList names = TxPostalImport::FileNames();
    for (int i = 0; i < names.size(); ++i) writeLines(names[i], {}, i % 2 == 1);
    // Fields are separated by bars; counted from 1, the import uses 1 postcode, 3 to 5 province,
    // district and dong, 6 road code, 7 road name, 11 building and 13 the name in the bracket. The
    // third line gives the same search text as the first and is the duplicate. The fourth ends
    // after field 7, and its text is the beginning of the second line's.
    writeLines(names[0],
               {"135080|x|서울특별시|강남구||116803122001|테헤란로|8|9|10|강남파이낸스센터|12|역삼동|14|15|16|17",
                "135081|x|서울특별시|강남구||116803122002|테헤란로1길||||||역삼동",
                "135082|x|서울특별시|강남구||116803122001|테헤란로||||강남파이낸스센터||역삼동",
                "135083|x|서울특별시|강남구||116803122002|테헤란로1길"});
    // Index 1 was written in the CP949 spelling by the loop, so this adds a file in the other
    // spelling beside that empty one. The tests count on the lookup settling on this one, since
    // they expect its row.
    writeLines(names[1], {"445893|x|경기도|화성시|봉담읍|415903224002|동화길||||||동화리"});
  }
};

TEST_F(PostalImport, WritesTheFieldsAndSkipsOnlyEqualSearchTexts) {
  {
    // The block ends the data set's life before the import runs, so this test does not itself hold
    // open the table about to be replaced.
    xDataSet ds;
    OpenZipCode(home(), ds, false);
    addRoad(ds, {"999-999", "옛자료", "옛구", "", "옛길"});
  }
  ftest::RecordingMessages messages;
  QStringList heads;
  QList<long> counts;
  TxPostalImport import;
  const xImportReport r =
      import.Run(sourceFolder(), {[&](const QString& h) { heads << h; }, [&](long n) { counts << n; }});
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.lines, 5);
  // Five lines less the one duplicate: three rows from the first file and one from the second.
  EXPECT_EQ(r.appended, 4);
  EXPECT_EQ(r.duplicates, 1);
  EXPECT_EQ(heads.size(), 13);
  EXPECT_EQ(heads[0], "1/ 13 20120119_서울특별시.txt");
  // The count starts again at 1 with each file that has lines, and the skipped duplicate is
  // counted too: 1 to 4, then 1. The eleven empty files report nothing.
  EXPECT_EQ(counts, QList<long>({1, 2, 3, 4, 1})) << "lines counted per file";
  EXPECT_EQ(messages.questions.size(), 1);
  EXPECT_FALSE(messages.questions[0].contains("http")) << "no web address of our own";

  xDataSet ds;
  OpenZipCode(home(), ds, false);
  EXPECT_EQ(etcs(ds), QStringList({"강남구 테헤란로 (역삼동,강남파이낸스센터)", "강남구 테헤란로1길 (역삼동)",
                                   "강남구 테헤란로1길", "화성시 봉담읍 동화길 (동화리)"}))
      << "the old row is gone; the equal line skipped; a prefix of a stored text kept";
  ds.table().goTo(1);
  // The source has the postcode as 135080; the dash is put in on the way to the table.
  EXPECT_EQ(ds.fieldText("ZIPCODE"), "135-080");
  EXPECT_EQ(ds.fieldText("SIDO"), "서울특별시");
  EXPECT_EQ(ds.fieldText("GUGUN"), "강남구");
  EXPECT_EQ(ds.fieldText("DCODE"), "116803122001");
  EXPECT_EQ(ds.fieldText("DNAME"), "테헤란로");
  EXPECT_EQ(ds.fieldText("DR"), "강남파이낸스센터");
  EXPECT_EQ(ds.fieldText("BNAME"), "역삼동");
  // AreaCodeZip gives "02 " with a blank for Seoul; read back as field text the blank is gone.
  EXPECT_EQ(ds.fieldText("DDD"), "02");
  // Record 4 is the first line of the second file, because the skipped duplicate took no record
  // number.
  ds.table().goTo(4);
  EXPECT_EQ(ds.fieldText("DONG"), "봉담읍");
  EXPECT_EQ(ds.fieldText("DDD"), "031");
}

// Three refusals follow each other on the same tables, and the old row must outlive all three.
// Each step first puts right what stopped the one before, so that the import gets as far as the
// next check.
TEST_F(PostalImport, AMissingFileOrATableInUseTouchesNothing) {
  {
    xDataSet ds;
    OpenZipCode(home(), ds, false);
    addRoad(ds, {"999-999", "옛자료", "옛구", "", "옛길"});
  }
  // Index 6 is even, so this file has just the one spelling on disk and removing it leaves nothing
  // for the lookup to find.
  const QString seventh = TxPostalImport::FileNames()[6];
  ASSERT_TRUE(QFile::remove(xFindImportFile(sourceFolder(), seventh)));
  {
    ftest::RecordingMessages messages;
    EXPECT_FALSE(TxPostalImport().Run(sourceFolder()).done);
    EXPECT_EQ(messages.messages, QStringList({"파일누락 : " + sourceFolder() + "/" + seventh}));
  }
  writeLines(seventh, {});
  {
    // The table is held until the end of this block, so the last attempt finds it free again.
    Holder other(zipFolder() + "/ZIPCODE.DBF");
    ftest::RecordingMessages messages;
    EXPECT_FALSE(TxPostalImport().Run(sourceFolder()).done);
    EXPECT_EQ(messages.messages,
              QStringList({"ZIPCODE 데이타베이스 전체삭제가 실패하였습니다\r원인은 파일이 사용중입니다"}));
  }
  {
    // The recorder is told to answer no here; without an argument it answers yes, as the completed
    // imports rely on.
    ftest::RecordingMessages messages(false);
    EXPECT_FALSE(TxPostalImport().Run(sourceFolder()).done) << "answered no";
  }
  xDataSet ds;
  OpenZipCode(home(), ds, false);
  EXPECT_EQ(etcs(ds), QStringList({"옛구 옛길"}));
}

TEST_F(PostalImport, LinesThatAreNoCp949AreCountedNotStored) {
  QByteArray bytes = xToCP949("135080|x|서울특별시|강남구||1|테헤란로") + "\r\n";
  // The bytes FF FE do not form a CP949 character, so the line cannot be decoded. They are written
  // raw because xToCP949 would not produce them.
  bytes += QByteArray("135081|x|\xFF\xFE|") + "\r\n";
  ftest::writeFile(sourceFolder() + "/" + TxPostalImport::FileNames()[0], bytes);
  ftest::RecordingMessages messages;
  const xImportReport r = TxPostalImport().Run(sourceFolder());
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.notCp949, 1);
  // The two rows are the good line above and the one line of the fixture's second file.
  EXPECT_EQ(r.appended, 2);
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].contains("1개"));
  xDataSet ds;
  OpenZipCode(home(), ds, false);
  // A question mark would mean that the broken line had been stored with replacement characters.
  for (const QString& e : etcs(ds)) EXPECT_FALSE(e.contains('?'));
}

// The import gathers its rows in batches into the staged table (4,096 at
// a time). Killed before its first batch or while the second gathers (one
// batch already in the staged file), the next start finds the live table
// as it was; a whole import holds every line in file order, each found
// again through its ETC tag.
TEST_F(PostalImport, KilledWhileItsRowsGatherTheLiveTableStaysAndAWholeImportHoldsEveryLine) {
  {
    xDataSet ds;
    OpenZipCode(home(), ds, false);
    addRoad(ds, {"999-999", "옛자료", "옛구", "", "옛길"});
  }
  // More than one batch of 4,096 but less than two, so the run has one full batch and a remainder
  // of 904 lines from this file.
  constexpr int kLines = 5000;
  QStringList lines, want;
  for (int i = 1; i <= kLines; ++i) {
    // The running number is in both the road code and the road name, so no two search texts are
    // equal and none is dropped as a duplicate. The postcodes do repeat, every 900 lines.
    lines << QStringLiteral("%1|x|서울특별시|강남구||%2|테헤란로%3길")
                 .arg(135000 + i % 900)
                 .arg(116803100000LL + i)
                 .arg(i);
    want << QStringLiteral("강남구 테헤란로%1길").arg(i);
  }
  writeLines(TxPostalImport::FileNames()[0], lines);
  want << "화성시 봉담읍 동화길 (동화리)";  // the fixture's second file
  for (const long killAt : {1L, 4500L, 0L}) {
    SCOPED_TRACE(killAt);
    // Output still in the stdio buffers would be copied into the child and could then be printed
    // twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ftest::RecordingMessages yes;
      const xImportReport r = TxPostalImport().Run(sourceFolder(), {{}, [killAt](long line) {
                                                                      // SIGKILL cannot be caught, so the child ends with
                                                                      // no destructor or other clean-up run, as in a
                                                                      // sudden stop.
                                                                      if (line == killAt) ::raise(SIGKILL);
                                                                    }});
      // The child leaves with _exit so that it does not run the parent's exit handlers or go on
      // with the test program. Its exit code is all the parent learns: 0 stands for a finished
      // import with 5,001 rows, the 5,000 lines and the fixture's one.
      _exit(r.done && r.appended == kLines + 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (killAt != 0) {
      // A normal exit would mean that the chosen line was never reached, and the checks below
      // would then prove nothing.
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Does here what the next start would do. It also runs after the whole import, where it must
    // leave the new table in place.
    xRecoverTableSwap(zipFolder());
    EXPECT_FALSE(QFileInfo::exists(zipFolder() + "/" + xTableSwapWorkName()));
    xDataSet ds;
    OpenZipCode(home(), ds, false);
    const QStringList stored = etcs(ds);
    if (killAt != 0) {
      EXPECT_EQ(stored, QStringList({"옛구 옛길"}));
      continue;
    }
    ASSERT_EQ(stored.size(), want.size());
    EXPECT_EQ(stored, want);
    // Record order showed that the rows are there; seeking through the ETC tag shows that the
    // index was built for them as well, the last partial batch included.
    ds.setOrderByName("ETC");
    int found = 0;
    for (const QString& e : want) found += ds.seek(e) ? 1 : 0;
    EXPECT_EQ(found, want.size());
  }
}

class MatchingImport : public ::testing::Test {
 protected:
  void SetUp() override {
    makeTables();
    // One text file feeds one table. All of them are made, empty at first, since a missing source
    // would stop the import.
    for (const TxMatchingImport::Source& s : TxMatchingImport::Sources()) writeLines(s.file, {});
    // Counted from 1, fields 2 to 4 are province, district and dong, 7 and 8 the lot number, 10
    // the road, 12 and 13 the building number, 14 the building name and 20 the postcode.
    writeLines(
        TxMatchingImport::Sources()[0].file,
        {"1|서울특별시|강남구|역삼1동||0|123|4|9|테헤란로|0|152|0|강남파이낸스센터|15|16|17|18|19|135984|21|22|23|24",
         "1|서울특별시|강남구|대치동||0|316|0|9|삼성로|0|212|0|은마|15|16|17|18|19|135280"});
    writeLines(TxMatchingImport::Sources()[4].file,  // 경북
               {"1|경상북도|포항시 북구|죽도동||0|1|0|9|중앙로|0|10|2||15|16|17|18|19|791010"});
  }
};

TEST_F(MatchingImport, FillsEveryTableAndTheConversionFindsItsRows) {
  {
    xDataSet ds;
    openArea(ds);
    addArea(ds, {"옛구", "옛동", "", "1", "0", "옛길", "1", "0", "", "000000"});
  }
  ftest::RecordingMessages messages;
  QStringList heads;
  const xImportReport r = TxMatchingImport().Run(sourceFolder(), {[&](const QString& h) { heads << h; }, {}});
  ASSERT_TRUE(r.done);
  // Two rows from the Seoul file and one from the 경북 file; the other fourteen files are empty.
  EXPECT_EQ(r.appended, 3);
  EXPECT_EQ(heads.size(), 16);
  EXPECT_EQ(heads[0], "1/ 16 서울_대표지번(우편번호포함).txt");
  for (const TxMatchingImport::Source& s : TxMatchingImport::Sources())
    EXPECT_TRUE(QFileInfo::exists(zipFolder() + "/" + s.table + ".DBF")) << s.table.toStdString();
  {
    xDataSet ds;
    openArea(ds);
    // "역삼1동" is stored without its digit as "역삼동", and the two parts of the lot number stand apart
    // with a blank, a zero second part included.
    EXPECT_EQ(etcs(ds), QStringList({"강남구 역삼동 123 4", "강남구 대치동 316 0"})) << "the old row is gone";
    ds.table().goTo(1);
    EXPECT_EQ(ds.fieldText("DONG"), "역삼동");
    EXPECT_EQ(ds.fieldText("ZIPCODE"), "135984");
    EXPECT_EQ(ds.fieldText("KNAME"), "강남파이낸스센터");
  }
  QString road, rest, post;
  // The address still says "역삼1동" and "123-4", while the table has "역삼동" and "123 4", so the
  // conversion has to bring it to the stored form to find the row. A second building number of 0
  // is left out, giving "152"; the 경북 row has 10 and 2, giving "10-2". The postcode comes back
  // with a dash although it is stored without one.
  ASSERT_TRUE(xRoadAddress(home(), "서울 강남구 역삼1동 123-4 5층", road, rest, post));
  EXPECT_EQ(road, "서울특별시 강남구 테헤란로 152");
  EXPECT_EQ(post, "135-984");
  ASSERT_TRUE(xRoadAddress(home(), "경북 포항시 북구 죽도동 1", road, rest, post));
  EXPECT_EQ(road, "경상북도 포항시 북구 중앙로 10-2");
}

TEST_F(MatchingImport, ATableInUseStopsTheImportAndIsNotReplaced) {
  // ZIPKB.DBF (the fifth) exists and another process holds it.
  {
    xDataSet ds;
    // makeTables does not provide this table, so it is built here from the ZIPAREA schema with one
    // row whose survival can be checked.
    ASSERT_TRUE(xCreateTable(ds, zipFolder() + "/ZIPKB.DBF", "ZIPAREA"));
    openArea(ds, "ZIPKB.DBF");
    addArea(ds, {"옛구", "옛동", "", "1", "0", "옛길", "1", "0", "", "000000"}, "경상북도");
  }
  Holder other(zipFolder() + "/ZIPKB.DBF");
  ftest::RecordingMessages messages;
  EXPECT_FALSE(TxMatchingImport().Run(sourceFolder()).done);
  EXPECT_EQ(messages.messages,
            QStringList({"ZIPDATA 데이타베이스 전체삭제가 실패하였습니다\r원인은 파일이 사용중입니다"}));
  {
    xDataSet ds;
    openArea(ds);
    // ZIPSW comes before the table in use and would have received two rows. That it is still empty
    // shows that the swap covers the whole set of tables and not one at a time.
    EXPECT_TRUE(etcs(ds).isEmpty()) << "no table changes, not even the ones before it";
  }
  xDataSet kb;
  openArea(kb, "ZIPKB.DBF");
  EXPECT_EQ(etcs(kb), QStringList({"옛구 옛동 1 0"})) << "the table in use keeps its rows";
  // ZIPKN did not exist before, so an import that stopped halfway could have left it behind.
  EXPECT_FALSE(QFileInfo::exists(zipFolder() + "/ZIPKN.DBF")) << "nothing was made";
  EXPECT_FALSE(QFileInfo::exists(zipFolder() + "/" + xTableSwapWorkName()));
}

TEST_F(MatchingImport, AMissingZipswIsMadeFromTheSchema) {
  ASSERT_TRUE(QFile::remove(zipFolder() + "/ZIPSW.DBF"));
  ftest::RecordingMessages messages;
  ASSERT_TRUE(TxMatchingImport().Run(sourceFolder()).done);
  xDataSet ds;
  openArea(ds);
  // Both rows of the Seoul file arrive, so the table that was made has the fields the import
  // fills.
  EXPECT_EQ(etcs(ds).size(), 2);
}

TEST(PostalImports, NeedTheAdministratorRight) {
  makeTables();
  signIn(false);
  ftest::RecordingMessages messages;
  EXPECT_FALSE(TxPostalImport().Run(sourceFolder()).done);
  EXPECT_FALSE(TxMatchingImport().Run(sourceFolder()).done);
  // Each import refuses once. No question is asked, so the right is checked before the user is
  // made to confirm anything.
  EXPECT_EQ(messages.messages, QStringList({xNoAdminMessageText(), xNoAdminMessageText()}));
  EXPECT_TRUE(messages.questions.isEmpty());
  // The session is shared by the whole process; left signed in, it would carry these rights into
  // the tests that run after this one.
  xClearSession();
}

TEST(PostRebuild, RecomputesAreaCodeAndSearchTextOfEveryRow) {
  makeTables();
  xDataSet ds;
  OpenPostCode(home(), ds, false);
  // The first row has a wrong area code and search text, the second an old text and no code, the
  // third neither, so both replacing and filling in are covered.
  ftest::appendRow(ds, {{"ZIPCODE", "339-012"}, {"SIDO", "세종"}, {"DONG", "조치원읍"}, {"DDD", "999"}, {"ETC", "x"}});
  ftest::appendRow(ds, {{"ZIPCODE", "712-010"},
                        {"SIDO", "경북"},
                        {"GUGUN", "경산시"},
                        {"DONG", "중방동"},
                        {"BUNJI", "1-5"},
                        {"ETC", "old"}});
  ftest::appendRow(ds, {{"ZIPCODE", "100-011"}, {"SIDO", "서울"}, {"GUGUN", "중구"}, {"DONG", "충무로1가"}});
  // The rebuild rewrites the very key this order sorts by. Standing on "old", whose text changes,
  // checks that order and record are both put back by record number and not by looking up the
  // former key.
  ds.setOrderByName("ETC");
  ds.seek("old");
  const uint32_t before = ds.table().recNo();
  QList<uint32_t> reported;
  EXPECT_EQ(RebuildAreaCodes(ds, [&](uint32_t r) { reported << r; }), 3);
  // Three rows are changed but one report comes, so the callback is not called for each row.
  EXPECT_EQ(reported, QList<uint32_t>({1}));
  EXPECT_EQ(ds.orderName(), "ETC");
  EXPECT_EQ(ds.table().recNo(), before);
  // Listed through the ETC order, so the index must have followed the new texts: 경북, 서울, 세종시.
  // Below, in record order, 세종 comes first.
  EXPECT_EQ(ftest::columnOf(ds, "ETC"),
            QStringList({"경북 경산시 중방동 1-5", "서울 중구 충무로1가", "세종시 조치원읍"}));
  ds.setOrder(0);
  EXPECT_EQ(ftest::columnOf(ds, "DDD"), QStringList({"044", "053", "02"}));
}

// A source file that is there but cannot be read (a folder of that name;
// and, where the test does not run as root, a file without read
// permission): both imports stop before any table changes and name it.
TEST(PostalImports, AnUnreadableFileChangesNoTableAndIsNamed) {
  makeTables();
  signIn(true);
  {
    xDataSet ds;
    OpenZipCode(home(), ds, false);
    addRoad(ds, {"999-999", "옛자료", "옛구", "", "옛길"});
  }
  {
    xDataSet ds;
    ASSERT_TRUE(xCreateTable(ds, zipFolder() + "/ZIPKB.DBF", "ZIPAREA"));
    openArea(ds, "ZIPKB.DBF");
    // This row serves two checks in the loop: it must still be in the table, and the conversion of
    // "죽도동 1" must still find it.
    addArea(ds, {"포항시 북구", "죽도동", "", "1", "0", "중앙로", "10", "2", "", "791010"}, "경상북도");
  }
  const QStringList postal = TxPostalImport::FileNames();
  QStringList matching;
  for (const TxMatchingImport::Source& s : TxMatchingImport::Sources()) matching << s.file;
  // No file is left empty here, so an import that went ahead in spite of the unreadable one would
  // visibly change the tables.
  for (const QString& n : postal + matching) writeLines(n, {"1|x|서울특별시|강남구||1|테헤란로"});
  struct Case {
    QString file;
    bool asFolder;
  };
  // The last postal file is the hardest case: an import that found the trouble only while reading
  // would have gone through twelve files by then. The matching file is the source of ZIPKB, the
  // table whose row is checked below.
  std::vector<Case> cases = {{postal.last(), true}, {matching[4], true}};
  // Root can read a file whatever its permission bits say, so for root this case would not fail as
  // expected.
  if (::geteuid() != 0) cases.push_back({postal.last(), false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString() + (c.asFolder ? " (folder)" : " (no permission)"));
    const QString path = sourceFolder() + "/" + c.file;
    if (c.asFolder) {
      ASSERT_TRUE(QFile::remove(path));
      // The name is still found in the folder, so the import must notice that it cannot read it; a
      // test for existence is not enough.
      ASSERT_TRUE(QDir().mkpath(path));
    } else {
      ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    }
    ftest::RecordingMessages messages;
    const bool postalFile = postal.contains(c.file);
    EXPECT_FALSE(postalFile ? TxPostalImport().Run(sourceFolder()).done : TxMatchingImport().Run(sourceFolder()).done);
    EXPECT_EQ(messages.messages, QStringList{"파일을 읽을 수 없습니다 : " + path});
    {
      xDataSet ds;
      OpenZipCode(home(), ds, false);
      EXPECT_EQ(etcs(ds), QStringList({"옛구 옛길"}));
    }
    {
      xDataSet kb;
      openArea(kb, "ZIPKB.DBF");
      EXPECT_EQ(etcs(kb).size(), 1) << "경북 keeps its rows";
    }
    QString road, rest, post;
    EXPECT_TRUE(xRoadAddress(home(), "경북 포항시 북구 죽도동 1", road, rest, post)) << "경북 still converts";
    EXPECT_FALSE(QFileInfo::exists(zipFolder() + "/" + xTableSwapWorkName()));
    // The obstacle has to go before the file can be written again, and the file must be back in
    // order or the next case would stop at this one.
    if (c.asFolder) {
      QDir(path).removeRecursively();
    } else {
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    writeLines(c.file, {"1|x|서울특별시|강남구||1|테헤란로"});
  }
}
