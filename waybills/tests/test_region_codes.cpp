// The built-in region tables and the destination look-up by layout.
#include <gtest/gtest.h>

#include "RegionCodes.h"
#include "settings/xSettings.h"

namespace {

struct Case {
  const char* layout;
  const char* address;
  const char* code;
};

QString codeOf(const QString& layout, const QString& address) {
  if (layout == "07") return RegionCode07(address);
  if (layout == "08") return RegionCode08(address);
  return RegionCode09(address);
}

TEST(RegionCodes, OneRowPerKindOfRule) {
  const Case cases[] = {
      // plain keyword, the same address in the three tables
      {"07", "서울 강남구 역삼동 201", "201"},
      {"08", "서울 강남구 역삼동", "110"},
      {"09", "서울 강남구 역삼동", "110"},
      // the 경기-with-용인 row: no keyword of its own gives "xxx", the general 경기 row is not tried
      {"07", "경기 용인시 수지구", "xxx"},
      {"07", "경기 용인시 기흥읍", "324"},
      {"07", "경기 수원시 팔달구", "305"},
      // "+" needs both words; the plain word of the same group still counts
      {"07", "대구 칠곡군 동명면", "501"},
      {"07", "대구 달성군 옥포면", "502"},
      {"07", "대구 달성군 기창면", "501"},
      // every address
      {"07", "울산 남구", "513"},
      {"07", "제주 서귀포시", "801"},
      // two provinces joined by "or"
      {"07", "충북 청주시", "404"},
      {"07", "충남 천안시", "404"},
      // layout 09: the 중구 sub-list and its second list
      {"09", "서울 중구 명동", "137"},
      {"09", "서울 중구 을지로3가", "131"},
      {"09", "서울 중구 을지로1가", "137"},
      // a 중구 address that neither sub-list places: 중랑 and 종로 are not tried
      {"09", "서울 중구 종로 중랑", "xxx"},
      // layout 09: the 경남 row's THEN list
      {"09", "경남 진주시 대곡면", "560"},
      {"09", "경남 진주시 가좌동", "563"},
      {"09", "경남 김해시", "573"},
      {"09", "경남 양산시", "513"},
      // layout 08: "any other address", hyphenated codes, leading zeros
      {"08", "인천 남동구", "400"},
      {"08", "인천 계양구", "402"},
      {"08", "대구 달서구", "700"},
      {"08", "대구 수성구", "770"},
      {"08", "서울 관악구", "100-3"},
      {"08", "서울 강북구", "082"},
      // a leading blank, another spelling, nothing
      {"07", " 서울 강남구", "xxx"},
      {"08", " 서울 강남구", "xxx"},
      {"09", " 서울 강남구", "xxx"},
      {"07", "서울특별시 강남구", "201"},
      {"07", "서을 강남구", "xxx"},
      {"08", "", "xxx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(codeOf(c.layout, QString::fromUtf8(c.address)), QString::fromUtf8(c.code))
        << c.layout << " " << c.address;
}

TEST(RegionCodes, ContainsMatchesWhereACharacterStarts) {
  // In CP949 bytes "갚막科" holds the bytes of "구로" (B1B8 B7CE) across its
  // characters; only a match where a character starts counts.
  EXPECT_EQ(RegionCode07(QString::fromUtf8("서울 갚막科")), "xxx");
  EXPECT_EQ(RegionCode07(QString::fromUtf8("서울 구로구")), "225");
}

TEST(RegionCodes, LookupByLayout) {
  const QString root = xServerPath();
  const TDestination empty{};
  // No look-up for this layout: five empty fields.
  EXPECT_EQ(LookupDestination("05", "135-080", QString::fromUtf8("서울 강남구"), root), empty);
  EXPECT_EQ(LookupDestination("", "135-080", QString::fromUtf8("서울 강남구"), root), empty);
  const TDestination d = LookupDestination("08", "135-080", QString::fromUtf8("서울 강남구"), root);
  EXPECT_EQ(d[0], "110");
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(d[static_cast<size_t>(i)].isEmpty());
}

}  // namespace
