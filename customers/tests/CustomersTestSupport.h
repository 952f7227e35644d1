#pragma once
// What the customer tests share: the screen's five tables on the test's
// data root, and customers, sales and receivables put in as fixtures.
#include <QString>

#include "master/CustomerWriter.h"
#include "platform/xbase/Filter.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "text/xText.h"

namespace ctest {

inline QString no(int n) { return xPadLeft(QString::number(n), 10); }

// The screen's tables, open on the test's data root.
struct Tables {
  xDataSet dqm, dqs, kvms, events, dqh;
  Tables() {
    const QString root = xServerPath();
    for (const char* name : {"KVEVENT", "DQM", "DQS", "KVMS", "DQH", "EJDOC", "KVDOC", "KVWITH"}) {
      const QString path = root + "/" + QString::fromLatin1(name) + ".DBF";
      if (!QFileInfo::exists(path)) {
        xDataSet ds;
        xCreateTable(ds, path, name);
      }
    }
    OpenKVEVENT(root, events, false);
    OpenDQMTable(root, dqm, false);
    OpenDQSTable(root, dqs, false);
    OpenKVMS(root, kvms, false);
    OpenDQHTable(root, dqh, false);
  }
};

// Lays out empty tables of the data root that the first start would make.
inline void ensureTables(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
    if (QFileInfo::exists(path)) continue;
    xDataSet ds;
    xCreateTable(ds, path, name);
  }
}

// A customer row with number n and the given fields.
inline void addCustomer(xDataSet& dqm, int n, ftest::FieldTexts fields = {}, bool deleted = false) {
  fields.insert(fields.begin(), {QStringLiteral("KVM05"), no(n)});
  fields.push_back({QStringLiteral("KVM00"), QStringLiteral("240101-0000000%1").arg(n, 2, 10, QLatin1Char('0'))});
  ftest::appendRow(dqm, fields, deleted);
}

// `count` sales rows of customer n on consecutive days of March 2025.
inline void addSales(xDataSet& dqh, int n, int count) {
  for (int i = 0; i < count; ++i)
    ftest::appendRow(dqh, {{"DQH01", QStringLiteral("2025.03.%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                           {"DQH02", no(n)},
                           {"DQH04", QStringLiteral("A%1").arg(i)},
                           {"DQH05", QStringLiteral("짜장면")},
                           {"DQH06", QStringLiteral("2")},
                           {"DQH08", QStringLiteral("12:00")},
                           {"DQH10", QString::number(1000 * (i + 1))}});
}

// Rows of a table whose field equals the text, counted over live rows.
inline int countRows(xDataSet& ds, const QString& field, const QString& text) {
  int n = 0;
  xbase::Table& t = ds.table();
  ds.setOrder(0);
  for (t.goTop(); !t.eof(); t.skip(1))
    if (ds.fieldText(field) == text) ++n;
  return n;
}

}  // namespace ctest
