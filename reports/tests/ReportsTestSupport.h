#pragma once
// Fixtures of the report tests: a data root laid out without the shipped
// templates (tests write or copy the ones they need), customers and day
// orders written straight into the tables, scripted page set-ups.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "testsupport/TestPaths.h"

namespace rtest {

inline const QDate kDay(2025, 3, 8);

inline QString home() { return QString::fromStdString(odtest::home()); }

// Lays out the data root once per test, with no shipped template.
inline void ensureRoot() {
  if (QFile::exists(xServerPath() + "/DQM.DBF")) return;
  xFirstStartOptions o;
  o.templatesFolder = home() + "/no-templates";
  xLayOutDataRoot(xServerPath(), o);
}

inline QString dayName() { return xDayTableName(kDay.year(), kDay.month(), kDay.day()); }

using Row = std::vector<std::pair<QString, QString>>;

// Stores the texts into the current record: number fields as numbers.
inline void setFields(xDataSet& ds, const Row& row) {
  xbase::Table& t = ds.table();
  for (const auto& [f, v] : row) {
    const int i = t.fieldIndex(f.toStdString());
    ASSERT_GE(i, 0) << f.toStdString();
    if (t.fields().at(static_cast<size_t>(i)).type == 'N')
      t.replace(i, v.toDouble());
    else
      ASSERT_NO_THROW(ds.setFieldText(f, v)) << f.toStdString();
  }
}

// Appends orders to the test day's table; DQD00 counts from 1 unless given.
inline void addOrders(const std::vector<Row>& rows) {
  ensureRoot();
  xDataSet day;
  OpenDayTable(xServerPath(), day, true, dayName());
  for (const Row& r : rows) {
    const int n = static_cast<int>(day.table().recCount()) + 1;
    day.table().appendBlank();
    day.table().replace("DQD00", n);
    setFields(day, r);
    day.table().commit();
  }
}

// Appends customers (KVM05 right-aligned in 10 as the screens store it).
inline void addGuests(const std::vector<Row>& rows) {
  ensureRoot();
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, true);
  for (Row r : rows) {
    dqm.table().appendBlank();
    for (auto& [f, v] : r)
      if (f == "KVM05") v = xPadLeft(v, 10);
    setFields(dqm, r);
    dqm.table().commit();
  }
}

// The board's two tables: customers on tag KVM05, the day's live orders.
struct Board {
  xDataSet guests;
  xDataSet day;
  Board() {
    ensureRoot();
    OpenDQMTable(xServerPath(), guests, false);
    OpenDayTable(xServerPath(), day, false, dayName());
    xbase::setQuery(day.table(), xbase::Condition::equals("DQDK3", " ").text());
    day.table().goTop();
  }
};

// A template in the data root's sys folder: CP949 lines with CR LF.
inline void writeTemplate(const QString& file, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& l : lines) bytes += xToCP949(l) + "\r\n";
  ftest::writeFile(xServerPath() + "/sys/" + file, bytes);
}

// Copies a shipped template into the data root's sys folder.
inline void installTemplate(const QString& file) {
  QDir().mkpath(xServerPath() + "/sys");
  QFile::remove(xServerPath() + "/sys/" + file);
  ASSERT_TRUE(QFile::copy(QString(REPORTS_TEMPLATES) + "/" + file, xServerPath() + "/sys/" + file))
      << file.toStdString();
}

// Queues a text-file print into the test's folder; returns its path.
inline QString printToText(const QString& name, int copies = 0, const QString& range = QString()) {
  const QString out = home() + "/" + name;
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  c.copies = copies;
  c.range = range;
  xPushPageSetupChoice(c);
  return out;
}

// The lines of a CP949 text file with CR LF (the last, empty piece dropped).
inline QStringList textLines(const QString& path) {
  QStringList lines = xFromCP949(ftest::readFile(path)).split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Compares with a committed golden file in the fixtures; the output is kept
// in the artefact folder for a look.
inline void expectGolden(const QByteArray& actual, const QString& golden) {
  ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/" + golden, actual);
  const QByteArray expected = ftest::readFile(QString(REPORTS_FIXTURES) + "/" + golden);
  EXPECT_FALSE(expected.isEmpty()) << golden.toStdString();
  EXPECT_EQ(actual, expected) << golden.toStdString() << "\n" << xFromCP949(actual).toStdString();
}

// No printer installed while a test runs (the page geometry is the default
// one); queued page set-up choices are dropped afterwards.
class NoPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { xSetInstalledPrintersForTest(&m_none); }
  void TearDown() override {
    xSetInstalledPrintersForTest(nullptr);
    xClearPageSetupChoices();
  }
  QStringList m_none;
};

// Every line trimmed on the right.
inline QStringList rtrimmed(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines) out << xTrimRight(l);
  return out;
}

}  // namespace rtest
