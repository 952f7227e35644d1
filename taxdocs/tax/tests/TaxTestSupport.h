#pragma once
// What the tax-document tests share: the two document tables and the
// business-registration data on the test's data root, and rows put in as
// fixtures.
#include <QFileInfo>
#include <QString>

#include "foundation/tests/FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tax/uKVTaxDocument.h"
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

// Documents "1000-00001" ... "1000-000<count>" of "상사<n>", one line each,
// saved as the document window saves them.
inline void saveDocuments(int count) {
  TaxTables t;
  TaxDocumentWriter w(t.head, t.lines);
  for (int i = 1; i <= count; ++i) {
    TaxDocument d;
    d.ResetNew(QStringLiteral("1000-%1").arg(i, 5, 10, QLatin1Char('0')));
    d.Header.Company = QStringLiteral("상사%1").arg(i);
    d.row(1).Name = "품목";
    d.LeavePrice(1, "1000");
    ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Saved);
  }
}

}  // namespace taxtest
