#pragma once
// Helpers the tests of the menu boards, the product picker and the delivery
// places share: small product and place tables in the test's data root.
#include <QFile>
#include <QString>
#include <vector>

#include "foundation/tests/FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"

namespace mtest {

// Removes a table of the data root with its index and memo files.
inline void removeTable(const QString& name) {
  const QString root = xServerPath();
  for (const char* ext : {".DBF", ".NSX", ".SMT"}) QFile::remove(root + "/" + name + QLatin1String(ext));
}

struct Product {
  QString code;
  QString name;
  QString order;               // DQG09
  QString hidden = QString();  // DQG10
  int price = 0;               // DQG03
  int event = 0;               // DQG11
  int member1 = 0, member2 = 0, member3 = 0;
};

// Writes DQG.DBF in the data root with these rows (in this physical order).
inline void writeProducts(const std::vector<Product>& rows) {
  const QString root = xServerPath();
  removeTable("DQG");
  xDataSet ds;
  xCreateTable(ds, root + "/DQG.DBF", "DQG");
  OpenDQGTable(root, ds, false);
  for (const Product& p : rows) {
    xbase::Table& t = ds.table();
    t.appendBlank();
    ds.setFieldText("DQG01", p.code);
    ds.setFieldText("DQG02", p.name);
    ds.setFieldText("DQG09", p.order);
    ds.setFieldText("DQG10", p.hidden);
    t.replace("DQG03", p.price);
    t.replace("DQG11", p.event);
    t.replace("DQG06", p.member1);
    t.replace("DQG07", p.member2);
    t.replace("DQG08", p.member3);
    t.commit();
    t.unlockRecord(t.recNo());
  }
  ds.close();
}

// n products "P001".. with names "제품1".., display order = number.
inline std::vector<Product> numberedProducts(int n) {
  std::vector<Product> rows;
  for (int i = 1; i <= n; ++i)
    rows.push_back({QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("제품%1").arg(i),
                    QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QString(), 1000 * i});
  return rows;
}

}  // namespace mtest

namespace mtest {

struct Place {
  QString title, place1, place2, memo = QString();
};

// Writes DQF.DBF (with its .SMT memo) in the data root with these rows.
inline void writePlaces(const std::vector<Place>& rows) {
  const QString root = xServerPath();
  removeTable("DQF");
  xDataSet ds;
  xCreateTable(ds, root + "/DQF.DBF", "DQF");
  OpenDQFTable(root, ds, false);
  for (const Place& p : rows) {
    xbase::Table& t = ds.table();
    t.appendBlank();
    ds.setFieldText("DQF01", p.title);
    ds.setFieldText("DQF02", p.place1);
    ds.setFieldText("DQF03", p.place2);
    if (!p.memo.isEmpty()) ds.setFieldText("DQF88", p.memo);
    t.commit();
    t.unlockRecord(t.recNo());
  }
  ds.close();
}

}  // namespace mtest
