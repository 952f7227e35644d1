#pragma once
// Fixtures of the cash-book tests: month tables written straight into the
// test's data root, shipped templates copied into its sys folder, scripted
// text-file prints.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

namespace ptest {

using Row = std::vector<std::pair<QString, QString>>;

// Appends rows to an open table (numbers as numbers, texts as text).
inline void appendRows(xDataSet& ds, const std::vector<Row>& rows) {
  xbase::Table& t = ds.table();
  for (const Row& r : rows) {
    t.appendBlank();
    for (const auto& [f, v] : r) {
      const int i = t.fieldIndex(f.toStdString());
      ASSERT_GE(i, 0) << f.toStdString();
      if (t.fields().at(static_cast<size_t>(i)).type == 'N')
        t.replace(i, v.toDouble());
      else
        ASSERT_NO_THROW(ds.setFieldText(f, v));
    }
    t.commit();
    t.unlockRecord(t.recNo());
  }
}

// Appends rows to a month table.
inline void addRows(const QString& yyyymm, const std::vector<Row>& rows) {
  xDataSet ds;
  OpenCoinBook(xServerPath(), ds, false, yyyymm);
  appendRows(ds, rows);
}

// Copies a shipped template into the data root's sys folder.
inline void installTemplate(const QString& file) {
  QDir().mkpath(xServerPath() + "/sys");
  QFile::remove(xServerPath() + "/sys/" + file);
  ASSERT_TRUE(QFile::copy(QString(PLANNER_TEMPLATES) + "/" + file, xServerPath() + "/sys/" + file))
      << file.toStdString();
}

// Queues a print into a text file (or the Excel spool) of the test's folder.
inline QString printTo(const QString& name, const QString& mode = QStringLiteral("TXT")) {
  const QString out = QString::fromStdString(odtest::home()) + "/" + name;
  TxPageSetupChoice c;
  c.mode = mode;
  c.textFile = out;
  xPushPageSetupChoice(c);
  return out;
}

inline QStringList textLines(const QString& path) {
  QStringList lines = xFromCP949(ftest::readFile(path)).split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Compares with a committed golden file; the output is kept in the
// artefact folder for a look.
inline void expectGolden(const QString& path, const QString& golden,
                         const QString& fixtures = QString(PLANNER_FIXTURES)) {
  const QByteArray actual = ftest::readFile(path);
  ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/" + golden, actual);
  const QByteArray expected = ftest::readFile(fixtures + "/" + golden);
  EXPECT_FALSE(expected.isEmpty()) << golden.toStdString();
  EXPECT_EQ(actual, expected) << golden.toStdString() << "\n" << xFromCP949(actual).toStdString();
}

}  // namespace ptest
