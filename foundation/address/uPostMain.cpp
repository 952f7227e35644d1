// The rules of the parcel-number table, and the area-code table that the
// road-name table shares (AreaCodeZip of uZipMain.h lives here beside it).
#include "address/uPostMain.h"

#include "address/uZipMain.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

// Builds the two derived fields of a parcel-number row, its search text and its telephone area
// code, and can rewrite both throughout a table. The area code comes from one list of provinces
// and cities that parcel and road-name rows share, each matched by its own form of the province
// name. The rebuild feeds the stored fields of a row through the same functions, so its results
// follow their rules.
QString PostSearchText(const QString& sido, const QString& gugun, const QString& dong, const QString& bunji) {
  QString s = xTrim(sido) == QStringLiteral("세종") ? QStringLiteral("세종시") : xTrim(sido);
  // Trimming before each blank removes the one an empty part left behind: 서울, an empty district
  // and 역삼동 go through \"서울 \" to \"서울 역삼동\".
  for (const QString* part : {&gugun, &dong, &bunji}) s = xTrim(s) + QStringLiteral(" ") + xTrim(*part);
  return xTrim(s);
}

namespace {

// Province (short name, full name), city (nullptr: any) and area code; the
// first matching row wins.
struct AreaRow {
  const char* post;
  const char* road;  // nullptr: no road-name row
  const char* city;
  const char* code;
};

// A row with a city must stand before the row of its province without one, or it is never reached.
const AreaRow kAreas[] = {{"서울", "서울특별시", nullptr, "02 "},     {"인천", "인천광역시", nullptr, "032"},
                          {"강원", "강원도", nullptr, "033"},         {"충남", "충청남도", nullptr, "041"},
                          {"대전", "대전광역시", nullptr, "042"},     {"충북", "충청북도", nullptr, "043"},
                          {"세종", nullptr, nullptr, "044"},          {"부산", "부산광역시", nullptr, "051"},
                          {"울산", "울산광역시", nullptr, "052"},     {"대구", "대구광역시", nullptr, "053"},
                          {"경남", "경상남도", nullptr, "055"},       {"전남", "전라남도", nullptr, "061"},
                          {"광주", "광주광역시", nullptr, "062"},     {"전북", "전라북도", nullptr, "063"},
                          {"제주", "제주특별자치도", nullptr, "064"}, {"경북", "경상북도", "경산시", "053"},
                          {"경북", "경상북도", nullptr, "054"},       {"경기", "경기도", "광명시", "02"},
                          {"경기", "경기도", "과천시", "02"},         {"경기", "경기도", "부천시", "032"},
                          {"경기", "경기도", nullptr, "031"}};

QString areaCode(const QString& sido, const QString& city, bool road) {
  const QString province = xTrim(sido);
  for (const AreaRow& a : kAreas) {
    const char* name = road ? a.road : a.post;
    // 세종 has no road-name form, so a road-name look-up for it ends with \"000\".
    if (!name || province != QString::fromUtf8(name)) continue;
    if (a.city && city != QString::fromUtf8(a.city)) continue;
    return QString::fromLatin1(a.code);
  }
  return QStringLiteral("000");
}

}  // namespace

// Six bytes are three syllables, so 부천시 원미구 is matched as 부천시 and gives 032.
QString AreaCodePost(const QString& sido, const QString& gugun) {
  return areaCode(sido, xTrim(xCP949Left(gugun, 6)), false);
}

QString AreaCodeZip(const QString& sido, const QString& gugun) { return areaCode(sido, xCP949Left(gugun, 6), true); }

int RebuildAreaCodes(xDataSet& ds, const std::function<void(uint32_t recno)>& progress) {
  xbase::Table& t = ds.table();
  const int order = ds.order();
  // Zero marks a table standing past its last row, where there is no record to return to.
  const uint32_t at = t.eof() ? 0 : t.recNo();
  int written = 0;
  auto restore = [&] {
    ds.setOrder(order);
    if (at) t.goTo(at);
  };
  try {
    // Record order is needed because writing ETC changes the key of that order, and a walk along
    // it could skip rows or meet them twice.
    ds.setOrder(0);
    for (t.goTop(); !t.eof(); t.skip()) {
      const uint32_t r = t.recNo();
      if (progress && r % 99 == 1) progress(r);
      xLockedWrite(t, [&] {
        // The fields are read under the lock, so the new values cannot rest on a row another PC is
        // changing.
        auto f = [&](const char* name) { return ds.fieldText(QString::fromLatin1(name)); };
        const QString etc = PostSearchText(f("SIDO"), f("GUGUN"), f("DONG"), f("BUNJI"));
        const QString ddd = AreaCodePost(f("SIDO"), f("GUGUN"));
        ds.setFieldText(QStringLiteral("DDD"), ddd);
        ds.setFieldText(QStringLiteral("ETC"), xCP949Left(etc, t.fields()[size_t(t.fieldIndex("ETC"))].width));
      });
      ++written;
    }
  } catch (...) {
    // Rows written before the failure keep their new values; only order and position go back.
    restore();
    throw;
  }
  restore();
  return written;
}

#include "moc_uPostMain.cpp"
