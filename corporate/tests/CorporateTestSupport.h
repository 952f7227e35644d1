#pragma once
// What the corporate tests share: the screen's tables on the test's data
// root and companies put in as fixtures.
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "company/CorpWriter.h"
#include "platform/xbase/Filter.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/uLibKV.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"
#include "text/xText.h"

namespace corptest {

inline QString no(int n) { return xPadLeft(QString::number(n), 10); }

// Another PC's screen on row `recNo` of a table of the data root
// (orders_peer row): {"delete"} deletes it, {field, text} writes a field.
inline void rowElsewhere(const QString& table, uint32_t recNo, const QStringList& what) {
  odtest::rowElsewhere(ORDERS_PEER, xServerPath(), table, recNo, what);
}

// Every table the corporate screens use, created empty when missing.
inline void createTables() {
  const QString root = xServerPath();
  for (const char* name : {"KVEVENT", "KVC", "KVDOC", "KVCIDT", "KVWITH", "KVREL"}) {
    const QString path = root + "/" + QString::fromLatin1(name) + ".DBF";
    if (!QFileInfo::exists(path)) {
      xDataSet ds;
      xCreateTable(ds, path, name);
    }
  }
}

// The master screen's two tables, open on the test's data root.
struct Tables {
  xDataSet kvc, events;
  Tables() {
    createTables();
    OpenKVEVENT(xServerPath(), events, false);
    OpenKVC(xServerPath(), kvc, false);
  }
};

// A company row with number n and the given fields.
inline void addCompany(xDataSet& kvc, int n, ftest::FieldTexts fields = {}, bool deleted = false) {
  fields.insert(fields.begin(), {QStringLiteral("KVM05"), no(n)});
  ftest::appendRow(kvc, fields, deleted);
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

}  // namespace corptest
