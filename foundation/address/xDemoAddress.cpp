/*
 * Fills three address tables with built-in sample rows. xFillDemoAddresses opens them one after
 * another, asks whether each has a first record, and hands an empty one to its own fill function.
 * Those functions hold the rows as literals, build the ETC search text from some of the columns
 * and store each row through appendRow. The three build ETC differently, so a change to one rule
 * does not carry over to the others.
 */
#include "address/xDemoAddress.h"

#include <initializer_list>
#include <utility>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xText.h"

namespace {

using Fields = std::initializer_list<std::pair<const char*, const char*>>;

// Writes one row inside a locked write, with all fields set before the lock ends. Field names are
// plain Latin-1, values are UTF-8 literals. The list holds bare pointers, which must stay valid
// until this returns.
void appendRow(xDataSet& ds, Fields fields) {
  xbase::Table& t = ds.table();
  xLockedWrite(t, xWriteTo::NewRecord, [&] {
    for (const auto& f : fields) ds.setFieldText(QString::fromLatin1(f.first), QString::fromUtf8(f.second));
  });
}

// Moves the table to its first record; being at eof even there means it has no rows to show. The
// caller's position is lost, which doesn't matter just after opening.
bool empty(xDataSet& ds) {
  ds.table().goTop();
  return ds.table().eof();
}

// Search text of a parcel-number row: province, district, town and parcel
// range, single blanks.
QString postEtc(const char* sido, const char* gugun, const char* dong, const char* bunji) {
  // Parts that are blank after trimming are left out, so no double blank arises. "서울", "강남구", "역삼동
  // 강남파이낸스센터" and "737" give "서울 강남구 역삼동 강남파이낸스센터 737"; with an empty gugun, "세종" and "조치원읍 신흥리"
  // give "세종 조치원읍 신흥리".
  QString s = QString::fromUtf8(sido);
  for (const char* p : {gugun, dong, bunji})
    if (!xTrim(QString::fromUtf8(p)).isEmpty()) s = xTrim(s) + QStringLiteral(" ") + xTrim(QString::fromUtf8(p));
  return s;
}

// Stores the sample rows with hyphenated codes and short province names such as "서울", and returns
// how many it wrote. The count comes from the array, so rows can be added without touching
// anything else.
int fillPost(xDataSet& ds) {
  struct Row {
    const char *zip, *sido, *gugun, *dong, *bunji, *ddd;
  };
  const Row rows[] = {{"100-011", "서울", "중구", "충무로1가", "", "02"},
                      {"100-101", "서울", "중구", "태평로1가", "", "02"},
                      {"100-102", "서울", "중구", "태평로2가", "", "02"},
                      {"110-061", "서울", "종로구", "신문로1가", "", "02"},
                      {"110-062", "서울", "종로구", "신문로2가", "", "02"},
                      {"110-110", "서울", "종로구", "종로1가", "", "02"},
                      {"110-120", "서울", "종로구", "종로2가", "", "02"},
                      {"135-080", "서울", "강남구", "역삼동", "", "02"},
                      {"135-090", "서울", "강남구", "삼성동", "", "02"},
                      {"135-100", "서울", "강남구", "청담동", "", "02"},
                      {"135-110", "서울", "강남구", "압구정동", "", "02"},
                      {"135-120", "서울", "강남구", "신사동", "", "02"},
                      {"135-240", "서울", "강남구", "개포동", "", "02"},
                      {"135-280", "서울", "강남구", "대치동", "", "02"},
                      {"135-513", "서울", "강남구", "역삼1동", "", "02"},
                      {"135-514", "서울", "강남구", "역삼2동", "", "02"},
                      {"135-984", "서울", "강남구", "역삼동 강남파이낸스센터", "737", "02"},
                      {"406-840", "인천", "연수구", "송도동", "", "032"},
                      {"463-020", "경기", "성남시 분당구", "정자동", "", "031"},
                      {"463-400", "경기", "성남시 분당구", "삼평동", "", "031"},
                      {"612-010", "부산", "해운대구", "중동", "", "051"},
                      {"612-020", "부산", "해운대구", "우동", "", "051"},
                      {"690-010", "제주", "제주시", "이도일동", "", "064"},
                      {"339-012", "세종", "", "조치원읍 신흥리", "", "044"}};
  for (const Row& r : rows) {
    // The field list takes only a pointer, so the encoded bytes are kept in a local until
    // appendRow has returned.
    const QByteArray etc = postEtc(r.sido, r.gugun, r.dong, r.bunji).toUtf8();
    appendRow(ds, {{"ZIPCODE", r.zip},
                   {"SIDO", r.sido},
                   {"GUGUN", r.gugun},
                   {"DONG", r.dong},
                   {"BUNJI", r.bunji},
                   {"DDD", r.ddd},
                   {"ETC", etc.constData()}});
  }
  return int(std::size(rows));
}

// Here the search text begins with the district and leaves the province out, unlike postEtc. The
// province still goes into its own field, in the long form such as "서울특별시".
int fillRoad(xDataSet& ds) {
  struct Row {
    const char *zip, *sido, *gugun, *dong, *dcode, *dname, *dr, *bname, *ddd;
  };
  // One DCODE may appear in several rows: 116803122001 stands for 테헤란로 both in the plain 135-080
  // row and in the 135-984 row, which names a building in dr.
  const Row rows[] = {
      {"100-011", "서울특별시", "중구", "", "111403005045", "충무로", "", "충무로1가", "02"},
      {"100-101", "서울특별시", "중구", "", "111404103169", "세종대로", "", "태평로1가", "02"},
      {"110-061", "서울특별시", "종로구", "", "111103100014", "새문안로", "", "신문로1가", "02"},
      {"110-110", "서울특별시", "종로구", "", "111103100017", "종로", "", "종로1가", "02"},
      {"110-120", "서울특별시", "종로구", "", "111103100018", "종로", "", "종로2가", "02"},
      {"135-080", "서울특별시", "강남구", "", "116803122001", "테헤란로", "", "역삼동", "02"},
      {"135-081", "서울특별시", "강남구", "", "116803122002", "역삼로", "", "역삼동", "02"},
      {"135-082", "서울특별시", "강남구", "", "116803122003", "논현로", "", "역삼동", "02"},
      {"135-090", "서울특별시", "강남구", "", "116804166066", "봉은사로", "", "삼성동", "02"},
      {"135-091", "서울특별시", "강남구", "", "116803122016", "삼성로", "", "삼성동", "02"},
      {"135-120", "서울특별시", "강남구", "", "116803122010", "도산대로", "", "신사동", "02"},
      {"135-280", "서울특별시", "강남구", "", "116803122012", "도곡로", "", "대치동", "02"},
      {"135-984", "서울특별시", "강남구", "", "116803122001", "테헤란로", "강남파이낸스센터", "역삼동", "02"},
      {"406-840", "인천광역시", "연수구", "", "281853180003", "송도과학로", "", "송도동", "032"},
      {"445-893", "경기도", "화성시", "봉담읍", "415903224002", "동화길", "", "동화리", "031"},
      {"463-020", "경기도", "성남시 분당구", "", "411354350010", "정자일로", "", "정자동", "031"},
      {"463-400", "경기도", "성남시 분당구", "", "411354350123", "판교역로", "", "삼평동", "031"},
      {"612-010", "부산광역시", "해운대구", "", "263503000001", "중동2로", "", "중동", "051"},
      {"612-020", "부산광역시", "해운대구", "", "263503000002", "해운대로", "", "우동", "051"},
      {"690-010", "제주특별자치도", "제주시", "", "501103000010", "중앙로", "", "이도일동", "064"}};
  for (const Row& r : rows) {
    // District, town and road, then the legal dong and delivery place.
    QString etc = QString::fromUtf8(r.gugun);
    // Tests the first byte, so an empty literal adds neither text nor blank. With "봉담읍" the row
    // reads "화성시 봉담읍 동화길 (동화리)".
    if (*r.dong) etc += QStringLiteral(" ") + QString::fromUtf8(r.dong);
    etc += QStringLiteral(" ") + QString::fromUtf8(r.dname);
    QString tail = QString::fromUtf8(r.bname);
    // The parentheses hold bname, then dr after a comma without a blank, or whichever of the two
    // is present. The 135-984 row becomes "강남구 테헤란로 (역삼동,강남파이낸스센터)"; with both empty there are no
    // parentheses at all.
    if (*r.dr) tail = tail.isEmpty() ? QString::fromUtf8(r.dr) : tail + QStringLiteral(",") + QString::fromUtf8(r.dr);
    if (!tail.isEmpty()) etc += QStringLiteral(" (") + tail + QStringLiteral(")");
    const QByteArray e = etc.toUtf8();
    appendRow(ds, {{"ZIPCODE", r.zip},
                   {"SIDO", r.sido},
                   {"GUGUN", r.gugun},
                   {"DONG", r.dong},
                   {"DCODE", r.dcode},
                   {"DNAME", r.dname},
                   {"DR", r.dr},
                   {"BNAME", r.bname},
                   {"DDD", r.ddd},
                   {"ETC", e.constData()}});
  }
  return int(std::size(rows));
}

// Each row pairs a parcel address with a road address for the same place. The codes are written
// without the hyphen here, "135984" where the other two tables have "135-984", so they can't be
// compared as they stand.
int fillSeoulMatching(xDataSet& ds) {
  struct Row {
    const char *gugun, *dong, *gbon, *gbu, *dname, *kbon, *kbu, *kname, *zip;
  };
  const Row rows[] = {{"강남구", "역삼동", "737", "0", "테헤란로", "152", "0", "강남파이낸스센터", "135984"},
                      {"강남구", "역삼동", "736", "1", "테헤란로", "146", "0", "", "135080"},
                      {"강남구", "역삼동", "823", "0", "테헤란로", "134", "0", "포스코피앤에스타워", "135080"},
                      {"강남구", "역삼동", "642", "0", "역삼로", "180", "0", "", "135081"},
                      {"강남구", "역삼동", "707", "34", "논현로", "508", "0", "", "135082"},
                      {"강남구", "역삼동", "754", "0", "역삼로", "310", "0", "역삼래미안", "135081"},
                      {"강남구", "삼성동", "159", "0", "봉은사로", "524", "0", "코엑스", "135090"},
                      {"강남구", "삼성동", "168", "1", "삼성로", "511", "0", "", "135091"},
                      {"강남구", "대치동", "316", "0", "삼성로", "212", "0", "은마", "135280"},
                      {"강남구", "대치동", "890", "12", "도곡로", "405", "0", "", "135280"},
                      {"강남구", "신사동", "640", "5", "도산대로", "318", "0", "", "135120"},
                      {"종로구", "종로", "1", "0", "종로", "1", "0", "교보생명빌딩", "110110"},
                      {"종로구", "종로", "33", "0", "종로", "33", "0", "", "110120"},
                      {"종로구", "신문로", "1", "0", "새문안로", "58", "0", "", "110061"},
                      {"중구", "태평로", "31", "0", "세종대로", "110", "0", "서울특별시청", "100101"},
                      {"중구", "충무로", "1", "0", "충무로", "2", "0", "", "100011"},
                      {"서초구", "서초동", "1303", "22", "서초대로", "396", "0", "", "137070"},
                      {"송파구", "잠실동", "40", "1", "올림픽로", "300", "0", "롯데월드타워", "138240"},
                      {"마포구", "상암동", "1605", "0", "월드컵북로", "400", "0", "", "121270"},
                      {"영등포구", "여의도동", "23", "0", "국제금융로", "10", "0", "", "150010"}};
  for (const Row& r : rows) {
    // The text covers the parcel side only. A "0" is a non-empty string and is kept: the first row
    // gives "강남구 역삼동 737 0", the 논현로 row "강남구 역삼동 707 34".
    QString etc = QString::fromUtf8(r.gugun);
    for (const char* p : {r.dong, r.gbon, r.gbu})
      if (*p) etc += QStringLiteral(" ") + QString::fromUtf8(p);
    const QByteArray e = etc.toUtf8();
    // SIDO, SAN and SUB are the same for all these rows and are therefore written here, not in the
    // array.
    appendRow(ds, {{"SIDO", "서울특별시"},
                   {"GUGUN", r.gugun},
                   {"DONG", r.dong},
                   {"SAN", "0"},
                   {"GBON", r.gbon},
                   {"GBU", r.gbu},
                   {"DNAME", r.dname},
                   {"SUB", "0"},
                   {"KBON", r.kbon},
                   {"KBU", r.kbu},
                   {"KNAME", r.kname},
                   {"ZIPCODE", r.zip},
                   {"ETC", e.constData()}});
  }
  return int(std::size(rows));
}

}  // namespace

// Each table gets its own block, so one data set is gone before the next is opened. The result
// adds up only the rows written in this call: a second run finds the tables filled and returns 0.
// An error in a later table leaves the earlier ones filled.
int xFillDemoAddresses(const QString& dataRoot) {
  int written = 0;
  {
    xDataSet ds;
    OpenPostCode(dataRoot, ds, true);
    if (empty(ds)) written += fillPost(ds);
  }
  {
    xDataSet ds;
    OpenZipCode(dataRoot, ds, true);
    if (empty(ds)) written += fillRoad(ds);
  }
  {
    xDataSet ds;
    // The table name has to be set before the open call. This table is looked for from the program
    // folder, so dataRoot has no effect on it.
    ds.setTableName(QStringLiteral("ZIPSW.DBF"));
    OpenZipArea(xProgramFolder(), ds, true);
    if (empty(ds)) written += fillSeoulMatching(ds);
  }
  return written;
}
