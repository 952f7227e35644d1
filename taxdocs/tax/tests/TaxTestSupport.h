#pragma once
// What the tax-document tests share: the two document tables and the
// business-registration data on the test's data root, and rows put in as
// fixtures.
#include <QFileInfo>
#include <QString>

#include "foundation/tests/FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xText.h"

namespace taxtest {

// Lays out the empty tables of the data root the installation brings.
inline void ensureTables(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
    if (QFileInfo::exists(path)) continue;
    xDataSet ds;
    xCreateTable(ds, path, name);
  }
}

// KVTAX.DBF and KVTAXB.DBF open on the test's data root.
struct TaxTables {
  xDataSet head, lines;
  TaxTables() {
    ensureTables({"KVTAX", "KVTAXB", "EJDOC"});
    OpenKVTAX(xServerPath(), head, false);
    OpenKVTAXB(xServerPath(), lines, false);
  }
};

// A header row: number, issue date, partner number, business number and
// company, with the search text the writers keep.
inline void addDocument(xDataSet& head, const QString& number, const QString& date, const QString& partner,
                        const QString& bizNo, const QString& company, bool deleted = false,
                        ftest::FieldTexts more = {}) {
  ftest::FieldTexts f = {{"KVTAX01", number},
                         {"KVTAX02", date},
                         {"KVTAX03", xPadLeft(partner, 10)},
                         {"KVTAX04", bizNo},
                         {"KVTAX05", company}};
  const QString search = QString(number).leftJustified(10) + "," + bizNo + "," + company;
  QString s = search;
  s.remove(' ').remove('-');
  f.push_back({"KVTAX65", s.left(48)});
  for (auto& m : more) f.push_back(m);
  ftest::appendRow(head, f, deleted);
}

}  // namespace taxtest
