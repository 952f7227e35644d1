#pragma once
// Small address tables in the test's program folder (which is also its
// data root): POSTCODE.DBF in the data root, ZIPCODE.DBF and ZIPSW.DBF in
// the program's ZIPCODE folder.
#include <QDir>
#include <QString>
#include <utility>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "tables/uLibKV.h"

namespace zipfix {

using ftest::paths::home;
inline QString zipFolder() { return home() + "/ZIPCODE"; }

// Creates the three tables empty.
inline void makeTables() {
  QDir().mkpath(zipFolder());
  xDataSet ds;
  ASSERT_TRUE(xCreateTable(ds, home() + "/POSTCODE.DBF", "POSTCODE"));
  ASSERT_TRUE(xCreateTable(ds, zipFolder() + "/ZIPCODE.DBF", "ZIPCODE"));
  ASSERT_TRUE(xCreateTable(ds, zipFolder() + "/ZIPSW.DBF", "ZIPAREA"));
}

// A parcel-number row; ETC from the parts.
inline void addPost(xDataSet& ds, const QString& zip, const QString& sido, const QString& gugun, const QString& dong,
                    const QString& ddd = "02", bool deleted = false) {
  QString etc = sido;
  for (const QString& p : {gugun, dong})
    if (!p.isEmpty()) etc += " " + p;
  ftest::appendRow(ds, {{"ZIPCODE", zip}, {"SIDO", sido}, {"GUGUN", gugun}, {"DONG", dong}, {"DDD", ddd}, {"ETC", etc}},
                   deleted);
}

struct RoadRow {
  RoadRow(QString z, QString s, QString g, QString d, QString n, QString r = {}, QString b = {}, QString a = "02")
      : zip(std::move(z)),
        sido(std::move(s)),
        gugun(std::move(g)),
        dong(std::move(d)),
        dname(std::move(n)),
        dr(std::move(r)),
        bname(std::move(b)),
        ddd(std::move(a)) {}
  QString zip, sido, gugun, dong, dname, dr, bname, ddd;
};

inline void addRoad(xDataSet& ds, const RoadRow& r, const QString& etcOverride = QString()) {
  QString etc = r.gugun;
  if (!r.dong.isEmpty()) etc += " " + r.dong;
  etc += " " + r.dname;
  ftest::appendRow(ds, {{"ZIPCODE", r.zip},
                        {"SIDO", r.sido},
                        {"GUGUN", r.gugun},
                        {"DONG", r.dong},
                        {"DNAME", r.dname},
                        {"DR", r.dr},
                        {"BNAME", r.bname},
                        {"DDD", r.ddd},
                        {"ETC", etcOverride.isEmpty() ? etc : etcOverride}});
}

struct AreaRow {
  QString gugun, dong, ri, gbon, gbu, dname, kbon, kbu, kname, zip;
};

// A row of a matching table; ETC = district, town, village and the two
// parcel numbers, each after one blank when not empty.
inline void addArea(xDataSet& ds, const AreaRow& r, const QString& sido = "서울특별시") {
  QString etc = r.gugun;
  for (const QString& p : {r.dong, r.ri, r.gbon, r.gbu})
    if (!p.isEmpty()) etc += " " + p;
  ftest::appendRow(ds, {{"SIDO", sido},
                        {"GUGUN", r.gugun},
                        {"DONG", r.dong},
                        {"RI", r.ri},
                        {"GBON", r.gbon},
                        {"GBU", r.gbu},
                        {"DNAME", r.dname},
                        {"KBON", r.kbon},
                        {"KBU", r.kbu},
                        {"KNAME", r.kname},
                        {"ZIPCODE", r.zip},
                        {"ETC", etc}});
}

inline void openArea(xDataSet& ds, const QString& table = "ZIPSW.DBF") {
  ds.setTableName(table);
  OpenZipArea(home(), ds, false);
}

}  // namespace zipfix
