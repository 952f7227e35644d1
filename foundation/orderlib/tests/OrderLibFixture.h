#pragma once
// Tables of a test's data root for the order library's tests.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"

namespace oltest {

inline QString root() { return QString::fromStdString(odtest::home()); }

// An empty table of the layout `schema` at root()/file (no index yet; the
// opener builds it).
inline void createTable(const char* schema, const QString& file) {
  xDataSet ds;
  ASSERT_TRUE(xCreateTable(ds, root() + "/" + file, schema)) << file.toStdString();
}

// The day table P240305 of root(), opened (created with its DATA folder).
inline void openDay(xDataSet& day) {
  QDir().mkpath(root() + "/DATA");
  OpenDayTable(root(), day, false, "P240305");
}

// A customer-master row: number KVM05 right-aligned in 10, name and more.
inline void appendGuest(xDataSet& dqm, const QString& number, const ftest::FieldTexts& more, bool deleted = false) {
  ftest::FieldTexts f{{"KVM05", number.rightJustified(10, ' ')}};
  f.insert(f.end(), more.begin(), more.end());
  ftest::appendRow(dqm, f, deleted);
}

}  // namespace oltest
