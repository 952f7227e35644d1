// The address rules without a window: the address split, the road-name key
// and conversion, the row composition, the search of both pages, the direct
// look-ups, where the tables lie after a first start, and the demo rows.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "address/tests/ZipFixtures.h"
#include "address/uZipSeek.h"
#include "address/xDemoAddress.h"
#include "settings/xSettings.h"
#include "tables/xFirstStart.h"
#include "text/xText.h"

using namespace zipfix;

// ---- xSplitAddress ---------------------------------------------------------------------

TEST(SplitAddress, RegionAndRestByTheMarkerTable) {
  // The region should end with the last marker syllable that counts and the rest start after the
  // following blank. Both parts are listed, so a marker taken one word too early or too late fails
  // twice.
  struct Case {
    const char* address;
    const char* region;
    const char* rest;
  };
  const Case cases[] = {
      {"서울시 강남구 역삼동 123-4", "서울시 강남구 역삼동", "123-4"},            // row 1
      {"서울 강남구 역삼동 123", "서울 강남구 역삼동", "123"},                    // row 2, no third marker
      {"서울시 중구 충무로1가 25", "서울시 중구 충무로1가", "25"},                // row 3
      {"경기도 화성시 봉담읍 동화리 12", "경기도 화성시 봉담읍", "동화리 12"},    // row 5
      {"충청남도 청양군 정산면 백곡리 3", "충청남도 청양군 정산면 백곡리", "3"},  // row 12
      {"경기 성남시 분당구 정자동 1 101호", "경기 성남시 분당구 정자동", "1 101호"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    QString region, rest;
    // The part number selects what the call hands back through its last argument: 1 gives the
    // region, 2 the rest.
    xSplitAddress(QString::fromUtf8(c.address), 1, region);
    xSplitAddress(QString::fromUtf8(c.address), 2, rest);
    EXPECT_EQ(region, QString::fromUtf8(c.region));
    EXPECT_EQ(rest, QString::fromUtf8(c.rest));
  }
}

// Without a marker the cut falls back to a width of 40 bytes, and the address is built so that
// this width falls inside a syllable.
TEST(SplitAddress, WithoutAMarkerTheFirst40BytesNeverSplitASyllable) {
  // 13 bytes of Latin text put every later syllable on an odd byte.
  const QString address = "ABCDEFGHIJKLM" + QString("가나다라마바사아자차카타파하가나");
  // The text holds 13 Latin bytes and 16 syllables of two bytes, 45 in all. Thirteen syllables end
  // on byte 39, and the fourteenth, 하, would need bytes 40 and 41, so the region stops at 39.
  QString region, rest;
  xSplitAddress(address, 1, region);
  // Part 0 yields the rest here, as part 2 does in the test above.
  xSplitAddress(address, 0, rest);
  EXPECT_EQ(xStrLength(region), 39) << "the syllable on bytes 40-41 goes to the rest";
  EXPECT_EQ(region + rest, address);
  EXPECT_TRUE(rest.startsWith(QString("하")));
}

// ---- road-name key ------------------------------------------------------------------------

TEST(RoadAddressKey, WordsAroundTheFirstNumber) {
  // The key drops the province word and the digits inside the town name, so 역삼1동 becomes 역삼동. A
  // number at the very end stays alone (123), one followed by 번지 or more words gets the sub-number
  // 0, and 123-4 becomes two words.
  struct Case {
    const char* address;
    const char* key;
    const char* rest;
  };
  const Case cases[] = {
      {"서울 강남구 역삼1동 123-4 현대 101동", "강남구 역삼동 123 4", "현대 101동"},
      {"서울 강남구 역삼동 123번지", "강남구 역삼동 123 0", ""},
      {"서울 강남구 역삼동 123", "강남구 역삼동 123", ""},
      {"서울 강남구 역삼동 123-4", "강남구 역삼동 123 4", ""},
      {"서울 강남구 역삼동 123 현대빌딩 5층", "강남구 역삼동 123 0", "현대빌딩 5층"},
      {"경기 화성시 봉담읍 동화리 12-3 2층", "화성시 봉담읍 동화리 12 3", "2층"},
      {"서울 강남구 역삼동 현대아파트", "강남구 역삼동 현대아파트", ""},         // no number: W2..W5
      {"서울 강남구 역삼동 가 나 다 라 마", "강남구 역삼동 가 나", "다 라 마"},  // no number: rest W6..W8
      {"서울 가 나 다 라 마 바 7", "가 나 다 라 마 바 7", ""},                   // the number is W8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const xRoadKey k = xRoadAddressKey(QString::fromUtf8(c.address));
    EXPECT_EQ(k.key, QString::fromUtf8(c.key));
    EXPECT_EQ(k.rest, QString::fromUtf8(c.rest));
    // The number flag is expected exactly when the key holds a digit. This works for the rows
    // without a number because none of their keys keeps one.
    EXPECT_EQ(k.number, QString::fromUtf8(c.key).contains(QRegularExpression("[0-9]")));
  }
}

TEST(RoadAddressKey, ProvinceWordsPickTheirTable) {
  // Short and full province names lead to the same table, and leading blanks are skipped. An empty
  // name means that there is no table to seek in, which xRoadAddress must turn into false.
  const std::pair<const char*, const char*> cases[] = {{"서울 강남구", "ZIPSW"},     {"서울특별시 강남구", "ZIPSW"},
                                                       {"  부산 해운대구", "ZIPBS"}, {"충청북도 청주시", "ZIPCB"},
                                                       {"충남 천안시", "ZIPCN"},     {"전라남도 여수시", "ZIPJN"},
                                                       {"경상북도 포항시", "ZIPKB"}, {"제주 제주시", "ZIPJJ"},
                                                       {"세종 조치원읍", ""},        {"강남구 역삼동", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(xZipAreaTableFor(QString::fromUtf8(c.first)), QString::fromLatin1(c.second)) << c.first;
}

// ---- xRoadAddress ------------------------------------------------------------------------------

class RoadAddress : public ::testing::Test {
 protected:
  // Each row gives district, town, a blank field, parcel number and sub-number, road name,
  // building number and sub-number, building name and the postcode without its dash. The two 역삼동
  // rows differ in the parcel sub-number, the two 대치동 rows also in the building name, so a look-up
  // that compares too little returns the wrong row.
  void SetUp() override {
    makeTables();
    xDataSet ds;
    openArea(ds);
    addArea(ds, {"강남구", "역삼동", "", "123", "4", "테헤란로", "152", "0", "강남파이낸스센터", "135984"});
    addArea(ds, {"강남구", "역삼동", "", "123", "0", "테헤란로", "150", "2", "", "135080"});
    addArea(ds, {"강남구", "대치동", "", "316", "0", "삼성로", "212", "0", "은마", "135280"});
    addArea(ds, {"강남구", "대치동", "", "320", "0", "삼성로", "220", "0", "미도", "135281"});
  }
  // The outputs start with a text no look-up produces, so a failed call that writes or clears them
  // is noticed.
  QString road = "(old)", rest = "(old)", post = "(old)";
};

TEST_F(RoadAddress, SeeksDistrictTownAndNumbers) {
  // The key is 강남구 역삼동 123 4, which matches the first row. The words after the number stay in
  // front of the parenthesis, and the building sub-number 0 is not shown.
  ASSERT_TRUE(xRoadAddress(home(), "서울 강남구 역삼1동 123-4 현대 101동", road, rest, post));
  EXPECT_EQ(road, "서울특별시 강남구 테헤란로 152");
  EXPECT_EQ(rest, "현대 101동 (역삼동,강남파이낸스센터)");
  EXPECT_EQ(post, "135-984");
  // 번지 gives the parcel sub-number 0 and so the second row, not the 123-4 one.
  ASSERT_TRUE(xRoadAddress(home(), "서울 강남구 역삼동 123번지", road, rest, post));
  EXPECT_EQ(road, "서울특별시 강남구 테헤란로 150-2") << "the building's sub-number follows a dash";
  // The blank before the parenthesis stays even when no words are left over, and without a
  // building name there is no comma after the town.
  EXPECT_EQ(rest, " (역삼동)");
  EXPECT_EQ(post, "135-080");
}

TEST_F(RoadAddress, AnApartmentIsFoundByItsBuildingName) {
  // There is no parcel number, so the building word decides: 미도아파트 must reach the row named 미도.
  // The 은마 row of the same town was stored first, so a match on the town alone would give 212
  // instead of 220.
  ASSERT_TRUE(xRoadAddress(home(), "서울 강남구 대치동 미도아파트 101동 1001호", road, rest, post));
  EXPECT_EQ(road, "서울특별시 강남구 삼성로 220");
  EXPECT_EQ(rest, " 101동 1001호 (대치동,미도)");
  EXPECT_EQ(post, "135-281");
  ASSERT_TRUE(xRoadAddress(home(), "서울 강남구 대치1동 은마아파트 3동", road, rest, post))
      << "the town's digits go as in the first try";
  EXPECT_EQ(road, "서울특별시 강남구 삼성로 212");
}

TEST_F(RoadAddress, FalseLeavesTheOutputsAlone) {
  // The misses stop at different stages: no table name, no key worth seeking, no matching row, or
  // no file for the province.
  const char* const misses[] = {
      "세종 조치원읍 신흥리 12",            // no table for 세종
      "강남구 역삼동 123-4",                // no province word
      "서울 강남구 역삼동 999-9",           // no such number
      "서울 강남구 대치동 없는아파트 1동",  // no such building
      "서울 강남구",                        // nothing to seek
      "서울 강남구 대치동",                 // no building word for the second try
      "부산 해운대구 우동 1",               // ZIPBS.DBF is missing
  };
  for (const char* a : misses) {
    SCOPED_TRACE(a);
    // The three strings are shared by all the rounds and never reset, so one write by a failed
    // call also shows in the rounds after it.
    EXPECT_FALSE(xRoadAddress(home(), QString::fromUtf8(a), road, rest, post));
    EXPECT_EQ(road, "(old)");
    EXPECT_EQ(rest, "(old)");
    EXPECT_EQ(post, "(old)");
  }
  // An empty province table, and one that is no table at all.
  {
    // The data set lives only in this block, so it is gone before the look-up opens the same file.
    xDataSet ds;
    ASSERT_TRUE(xCreateTable(ds, zipFolder() + "/ZIPBS.DBF", "ZIPAREA"));
  }
  EXPECT_FALSE(xRoadAddress(home(), "부산 해운대구 우동 1", road, rest, post));
  // A file that cannot be opened as a table has to end in false like a plain miss, not in an
  // exception that reaches the caller.
  ftest::writeFile(zipFolder() + "/ZIPIC.DBF", "not a table");
  EXPECT_FALSE(xRoadAddress(home(), "인천 연수구 송도동 1", road, rest, post));
  EXPECT_EQ(road, "(old)");
}

// ---- row composition ----------------------------------------------------------------------

xZipRow roadRow(const QString& dong, const QString& dr, const QString& bname) {
  // The cells follow the order of a road-name search row: list number, postcode, search text,
  // record number, province, district, town, road name, two texts for the parenthesis and the area
  // code. PickZipRow reads them by position, so a changed order in the search must be followed
  // here.
  return {"   1", "135-080", "etc", "7", "서울특별시", "강남구", dong, "테헤란로", dr, bname, "02 "};
}

// A parcel row has eight cells. The record number is again the fourth, but the area code follows
// the town directly.
xZipRow postRow(const QString& gugun, const QString& dong) {
  return {"   1", "135-984", "etc", "12", "서울", gugun, dong, "02"};
}

TEST(PickRow, RoadNameRows) {
  struct Case {
    QString dong, dr, bname, address, extra;
  };
  // The parenthesis shows bname first and dr second, joined by a comma only when both are filled.
  // A filled dong goes into the address before the road name instead, and with all three empty
  // there is no parenthesis at all.
  const Case cases[] = {
      {"", "강남파이낸스센터", "역삼동", "서울특별시 강남구 테헤란로 ", "  (역삼동,강남파이낸스센터)"},
      {"", "", "역삼동", "서울특별시 강남구 테헤란로 ", "  (역삼동)"},
      {"", "강남파이낸스센터", "", "서울특별시 강남구 테헤란로 ", "  (강남파이낸스센터)"},
      {"봉담읍", "", "", "서울특별시 강남구 봉담읍 테헤란로 ", ""},
  };
  for (const Case& c : cases) {
    const xZipPick p = PickZipRow(roadRow(c.dong, c.dr, c.bname));
    EXPECT_EQ(p.address, c.address);
    EXPECT_EQ(p.extra, c.extra);
    EXPECT_EQ(p.kind, 1);
    // The record number comes from the fourth cell, 7, and not from the list number in the first,
    // which is 1.
    EXPECT_EQ(p.recordNo, 7u);
    EXPECT_EQ(p.postCode, "135-080");
    EXPECT_EQ(p.areaCode, "02 ");
  }
}

TEST(PickRow, ParcelRowsKeepFortyBytesAndCarryTheRest) {
  // 46 bytes, a syllable on bytes 40-41.
  const QString dong = "역삼동 AB강남파이낸스센터빌딩 관A";
  // The pick joins province, district and town with one blank after each, so the blank at the end
  // counts as the 46th byte.
  const QString full = "서울 강남구 " + dong + " ";
  ASSERT_EQ(xStrLength(full), 46);
  // The syllable 딩 lies on bytes 40 and 41, so the address keeps 39 bytes and the remaining seven,
  // \"딩 관A \", must move to the extra text.
  const QString rest = xSplitWidth(full, 1, 40).rest;
  struct Case {
    QString extraIn, extra;
  };
  // The remainder is put in front of the extra text unless that text already begins with it.
  // Picking the same row again therefore changes nothing, while the same words further inside do
  // not count as already carried.
  const Case cases[] = {
      {"1층", rest + "1층"},
      {rest + "1층", rest + "1층"},                           // handed back: not doubled
      {"1층 " + rest + " 옆", rest + "1층 " + rest + " 옆"},  // in the middle: stays whole
      {"", rest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extraIn.toStdString());
    const xZipPick p = PickPostRow(postRow("강남구", dong), c.extraIn);
    EXPECT_LE(xStrLength(p.address), 40);
    // Address and remainder together give the full text again, so the cut neither loses nor
    // repeats a byte.
    EXPECT_EQ(p.address + rest, full);
    EXPECT_EQ(p.extra, c.extra);
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(p.recordNo, 12u);
    EXPECT_EQ(p.areaCode, "02");
  }
  // This text fits into 40 bytes, so the extra text comes back unchanged.
  const xZipPick shortRow = PickPostRow(postRow("", "조치원읍"), "1층");
  EXPECT_EQ(shortRow.address, "서울 조치원읍 ") << "a blank district leaves no double blank";
  EXPECT_EQ(shortRow.extra, "1층");
}

// ---- search -------------------------------------------------------------------------------

TEST(ZipSearch, DigitsSeekThePostcodeOrder) {
  // The rows are stored out of postcode order, so the expected lists hold only if the search walks
  // by postcode and not by record number.
  makeTables();
  {
    xDataSet ds;
    OpenPostCode(home(), ds, false);
    for (const char* z : {"140-100", "100-011", "135-080", "123-456", "135-081", "134-999"})
      addPost(ds, z, "서울", "강남구", "역삼동");
  }
  auto codes = [](const QVector<xZipRow>& rows) {
    QStringList out;
    for (const xZipRow& r : rows) out << r[1];
    return out;
  };
  // A code search seeks the first postcode at or after the text and lists on from there. It is no
  // filter, so 140-100 follows the 135 rows.
  EXPECT_EQ(codes(xZipSearch::Run(xZipPage::Post, "135", home())), QStringList({"135-080", "135-081", "140-100"}));
  // The blanks around the text are trimmed before the seek. 100-011 sorts before 123-456 and is
  // left out.
  EXPECT_EQ(codes(xZipSearch::Run(xZipPage::Post, " 123-456 ", home())),
            QStringList({"123-456", "134-999", "135-080", "135-081", "140-100"}));
  EXPECT_EQ(xZipSearch::Run(xZipPage::Post, "", home()).size(), 6) << "an empty text lists from the start";
  const QVector<xZipRow> rows = xZipSearch::Run(xZipPage::Post, "135-08", home());
  ASSERT_EQ(rows.size(), 3);
  // The first cell counts the rows of the list, right-aligned to four places, while the fourth
  // holds the record number: 135-080 was stored third.
  EXPECT_EQ(rows[0], xZipRow({"   1", "135-080", "서울 강남구 역삼동", "3", "서울", "강남구", "역삼동", "02"}));
  EXPECT_EQ(rows[2][0], "   3");
  EXPECT_TRUE(xZipSearch::IsCodeSearch("123-456"));
  EXPECT_FALSE(xZipSearch::IsCodeSearch("역삼"));
}

TEST(ZipSearch, TextIsFoundLiterallyInEtcOrder) {
  makeTables();
  {
    xDataSet ds;
    OpenZipCode(home(), ds, false);
    // Quotes, $ and .or. have a meaning in xBase expressions, so a search text pasted into a
    // filter unquoted would break it or match other rows. The last text holds both kinds of quote,
    // so wrapping it in either kind is not enough.
    const QString odd[] = {"역삼\"동 로", "역삼$동 로", "가.or.나 로", "역삼'\"동 로"};
    int n = 0;
    for (const QString& etc : odd)
      addRoad(ds, {QString("135-0%1").arg(10 + n++), "서울특별시", "강남구", "", "로"}, etc);
    addRoad(ds, {"135-080", "서울특별시", "강남구", "", "테헤란로", "강남파이낸스센터", "역삼동"});
    addRoad(ds, {"135-081", "서울특별시", "강남구", "", "역삼로", "", "역삼동"}, "강남구 역삼로 (역삼동)");
    addRoad(ds, {"135-082", "서울특별시", "강남구", "", "역삼로", "", "역삼동"}, "강남구 역삼로 (역삼동) 폐지");
    // Four odd rows and three plain ones were appended, so the last one is record 7. It also
    // contains 역삼로 and would appear in that search if the deletion mark were ignored.
    ds.table().goTo(7);
    // The record is locked before the change and released only after the commit.
    ds.table().lockRecord(7);
    ds.table().deleteRecord();
    ds.table().commit();
    ds.table().unlockRecord(7);
  }
  auto etcs = [](const QString& text) {
    QStringList out;
    for (const xZipRow& r : xZipSearch::Run(xZipPage::Road, text, home())) out << r[2];
    return out;
  };
  // Only one row matches: in the last odd row a single quote stands between 역삼 and the double
  // quote.
  EXPECT_EQ(etcs("역삼\"동"), QStringList({"역삼\"동 로"}));
  EXPECT_EQ(etcs("역삼'\"동"), QStringList({"역삼'\"동 로"}));
  EXPECT_EQ(etcs("$"), QStringList({"역삼$동 로"}));
  EXPECT_EQ(etcs(".or."), QStringList({"가.or.나 로"}));
  EXPECT_EQ(etcs(" 역삼로 "), QStringList({"강남구 역삼로 (역삼동)"})) << "trimmed; the deleted row is not listed";
  EXPECT_TRUE(etcs("😀").isEmpty()) << "text CP949 cannot hold is in no row";
  const QVector<xZipRow> rows = xZipSearch::Run(xZipPage::Road, "테헤란", home());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0], xZipRow({"   1", "135-080", "강남구 테헤란로", "5", "서울특별시", "강남구", "", "테헤란로",
                              "강남파이낸스센터", "역삼동", "02"}));
}

// Two ways of searching, by the ETC order and by record order, must agree on the rows, their order
// and the limit of 1,000.
TEST(ZipSearch, ListsAThousandRowsInEtcOrderWhicheverWayItWalks) {
  makeTables();
  xDataSet ds;
  OpenZipCode(home(), ds, false);
  ds.setCommitLevel(xbase::CommitLevel::Normal);
  // 1,500 matches among 2,000 rows, stored out of ETC order, with equal
  // search texts (listed by record number) and deleted rows.
  for (int i = 0; i < 2000; ++i) {
    // 7919 and 2000 share no factor, so k takes each value from 0 to 1999 once, in scattered
    // order: i = 1 gives 1919 and the number 0959. Halving k gives neighbouring values the same
    // number, which makes the equal texts.
    const int k = (i * 7919) % 2000;
    const QString etc =
        (i % 4 == 3 ? "마포구 상암로 " : "강남구 역삼로 ") + QString::number(k / 2).rightJustified(4, '0');
    // One row in fifty is marked deleted, 40 in all. An i divisible by 50 never leaves 3 when
    // divided by 4, so all of them are 역삼로 rows and 1,460 live matches remain.
    ftest::appendRow(ds, {{"ZIPCODE", "135-080"}, {"ETC", etc}}, i % 50 == 0);
  }
  const QVector<xZipRow> walked = xZipSearch::Run(xZipPage::Road, "역삼로", ds);
  // The last argument turns the walk in ETC order off. The pass in record order must still find
  // the first thousand by ETC, not the first thousand it meets.
  const QVector<xZipRow> scanned = xZipSearch::Run(xZipPage::Road, "역삼로", ds, false);
  ASSERT_EQ(walked.size(), 1000);
  EXPECT_EQ(walked, scanned) << "the pass in record order gives the same rows in the same order";
  for (int i = 1; i < walked.size(); ++i) {
    // Equal texts are ordered by record number, compared as a number because as text 10 would come
    // before 9. The texts differ only in four padded digits, so comparing the strings gives their
    // numeric order.
    const bool ordered = walked[i - 1][2] < walked[i][2] ||
                         (walked[i - 1][2] == walked[i][2] && walked[i - 1][3].toInt() < walked[i][3].toInt());
    ASSERT_TRUE(ordered) << i;
  }
  EXPECT_EQ(walked[999][0], "1000");
  // A rare text found by both ways, deleted rows left out.
  const QVector<xZipRow> rare = xZipSearch::Run(xZipPage::Road, "상암로 000", ds);
  EXPECT_EQ(rare, xZipSearch::Run(xZipPage::Road, "상암로 000", ds, false));
  for (const xZipRow& r : rare) EXPECT_TRUE(r[2].contains("상암로 000"));
  // Without this check two empty lists would also count as equal.
  EXPECT_GT(rare.size(), 0);
}

// ---- direct look-ups ---------------------------------------------------------------------

TEST(FindByCode, ExactLiveRowsOnly) {
  // Both tables hold 135-080 with different addresses, so the address and the kind show which
  // table answered.
  makeTables();
  {
    xDataSet ds;
    OpenPostCode(home(), ds, false);
    addPost(ds, "135-080", "서울", "강남구", "역삼동");
    addPost(ds, "135-090", "서울", "강남구", "삼성동", "02", true);
    xDataSet z;
    OpenZipCode(home(), z, false);
    addRoad(z, {"135-080", "서울특별시", "강남구", "", "테헤란로", "", "역삼동", "02 "});
  }
  xZipPick p;
  ASSERT_TRUE(FindPostByCode("135-080", home(), p));
  EXPECT_EQ(p.address, "서울 강남구 역삼동 ");
  EXPECT_EQ(p.postCode, "135-080");
  EXPECT_EQ(p.areaCode, "02");
  EXPECT_EQ(p.kind, 0);
  ASSERT_TRUE(FindZipByCode("135-080", p));
  EXPECT_EQ(p.address, "서울특별시 강남구 테헤란로 ");
  // The row was added with the area code \"02 \", and the pick returns it without the blank.
  EXPECT_EQ(p.areaCode, "02");
  EXPECT_EQ(p.kind, 1);
  // The three misses share p, so a look-up that clears or fills it before knowing the result is
  // caught at the end.
  p.address = "(kept)";
  EXPECT_FALSE(FindPostByCode("135-090", home(), p)) << "deleted";
  EXPECT_FALSE(FindPostByCode("135-081", home(), p));
  EXPECT_FALSE(FindZipByCode("999-999", p));
  EXPECT_EQ(p.address, "(kept)");
}

// ---- where the tables lie ------------------------------------------------------------------

TEST(AddressTables, FirstStartLeavesPostcodeInTheDataRootAndRoadNamesUninstalled) {
  // The data root is kept apart from the folder of the address tables, so the test can tell which
  // of the two places a table was opened from.
  const QString root = home() + "/root";
  xLayOutDataRoot(root);
  EXPECT_FALSE(QFileInfo::exists(zipFolder() + "/POSTCODE.DBF"));
  EXPECT_TRUE(QFileInfo::exists(zipFolder() + "/ZIPCODE.DBF"));
  EXPECT_TRUE(QFileInfo::exists(zipFolder() + "/ZIPSW.DBF"));
  {
    xDataSet ds;
    OpenPostCode(root, ds, false);
    EXPECT_EQ(QFileInfo(ds.filePath()).canonicalFilePath(), QFileInfo(root + "/POSTCODE.DBF").canonicalFilePath());
  }
  // The file alone does not count as installed: it must hold a row, as the single row added
  // further down shows.
  EXPECT_FALSE(xRoadTableInstalled()) << "an empty ZIPCODE.DBF";
  QString a = "(old)", b = "(old)", c = "(old)";
  EXPECT_FALSE(xRoadAddress(home(), "서울 강남구 역삼동 123-4", a, b, c)) << "an empty ZIPSW.DBF";

  // Now both places hold a POSTCODE.DBF, and the one in the address folder must win over the one
  // in the data root.
  ASSERT_TRUE(QFile::copy(root + "/POSTCODE.DBF", zipFolder() + "/POSTCODE.DBF"));
  {
    xDataSet ds;
    OpenPostCode(root, ds, false);
    EXPECT_EQ(QFileInfo(ds.filePath()).canonicalFilePath(),
              QFileInfo(zipFolder() + "/POSTCODE.DBF").canonicalFilePath());
  }
  {
    xDataSet ds;
    OpenZipCode(root, ds, false);
    addRoad(ds, {"135-080", "서울특별시", "강남구", "", "테헤란로"});
  }
  EXPECT_TRUE(xRoadTableInstalled());
}

TEST(AddressTables, DemoRowsAreFoundAtOnceAndWrittenOnce) {
  const QString root = home();
  xLayOutDataRoot(root);
  EXPECT_GE(xFillDemoAddresses(root), 36);
  // The second call finds filled tables and writes nothing, so it can be repeated without doubling
  // rows.
  EXPECT_EQ(xFillDemoAddresses(root), 0) << "tables that hold rows are left alone";
  EXPECT_TRUE(xRoadTableInstalled());
  EXPECT_GE(xZipSearch::Run(xZipPage::Post, "역삼", root).size(), 3);
  EXPECT_GE(xZipSearch::Run(xZipPage::Road, "테헤란로", root).size(), 2);
  QString road, rest, post;
  // The road-name look-up is given the program folder, while the searches above and the postcode
  // look-up below get the data root.
  ASSERT_TRUE(xRoadAddress(xProgramFolder(), "서울 강남구 역삼동 737번지 20층", road, rest, post));
  EXPECT_EQ(road, "서울특별시 강남구 테헤란로 152");
  EXPECT_EQ(rest, " 20층 (역삼동,강남파이낸스센터)") << "the empty word left by the double blank";
  EXPECT_EQ(post, "135-984");
  xZipPick p;
  ASSERT_TRUE(FindPostByCode("135-984", root, p));
  EXPECT_EQ(p.address, "서울 강남구 역삼동 강남파이낸스센터 ");
}
