#pragma once
// What the list tests share: customers with period sales of May 2024, the
// rows a filter keeps, and a text-mode print run.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <QStringList>

#include "CustomersTestSupport.h"
#include "platform/xbase/Filter.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "tables/xMark.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

namespace ltest {

using ctest::no;

// One sale line of customer n.
inline void sale(xDataSet& dqh, int n, const QString& date, const QString& time, int amount) {
  ftest::appendRow(dqh, {{"DQH01", date},
                         {"DQH02", no(n)},
                         {"DQH05", QStringLiteral("후라이드치킨")},
                         {"DQH08", time},
                         {"DQH10", QString::number(amount)}});
}

// Customer A of the period example: three lines at 2024.05.02 12:00, one
// at 2024.05.03 12:00, one at 2024.05.10 18:30 (15,000 in two visits), and
// one line on 2024.04.30 outside the period.
inline void customerA(xDataSet& dqh, int n) {
  sale(dqh, n, "2024.05.02", "12:00", 5000);
  sale(dqh, n, "2024.05.02", "12:00", 3000);
  sale(dqh, n, "2024.05.02", "12:00", 2000);
  sale(dqh, n, "2024.05.03", "12:00", 4000);
  sale(dqh, n, "2024.05.10", "18:30", 1000);
  sale(dqh, n, "2024.04.30", "12:00", 7000);
}

// Six customers for the filters (period 2024.05.01 - 2024.05.31):
//  1 A  15,000 in 2 visits, class "1", registered 2024.01.01
//  2 B  no sale, class "0", registered 2024.02.01
//  3 C  no sale, class "0", registered after the period (2024.06.15)
//  4 D  no sale, no registration date
//  5 E  +3,000 and -3,000 in one visit (0), class "2"
//  6 F  -500 in one visit, class "3"
inline void filterFixture(ctest::Tables& t) {
  const char* classes[6] = {"1", "0", "0", "1", "2", "3"};
  const char* dates[6] = {"2024.01.01", "2024.02.01", "2024.06.15", "", "2024.03.01", "2024.03.01"};
  const char* names[6] = {"가나", "다라", "마바", "사아", "자차", "카타"};
  for (int i = 0; i < 6; ++i)
    ctest::addCustomer(t.dqm, i + 1,
                       {{"KVM01", QString::fromUtf8(names[i])},
                        {"DQM16", QLatin1String(classes[i])},
                        {"DQM01", QLatin1String(dates[i])},
                        {"KVM12", QStringLiteral("010-1000-%1").arg(1000 + i)},
                        {"DQM13", "9"},
                        {"DQM14", "99"}});
  customerA(t.dqh, 1);
  sale(t.dqh, 5, "2024.05.20", "19:00", 3000);
  sale(t.dqh, 5, "2024.05.20", "19:00", -3000);
  sale(t.dqh, 6, "2024.05.21", "19:00", -500);
}

// Trimmed customer numbers the table shows in its current filter.
inline QStringList kept(xDataSet& ds) {
  QStringList out;
  for (const QString& n : ftest::columnOf(ds, "KVM05")) out << n.trimmed();
  return out;
}

// Every text trimmed (numbers read back right-aligned).
inline QStringList trimmed(QStringList list) {
  for (QString& s : list) s = s.trimmed();
  return list;
}

// A text-mode run of the next report: the lines of the file it writes.
// The message that closes the run is recorded, not shown.
struct TextRun {
  ftest::RecordingMessages messages;
  QString path = QString::fromStdString(odtest::home()) + "/out.txt";
  explicit TextRun(const QString& range = QStringLiteral("처음부터")) {
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.range = range;
    c.textFile = path;
    xPushPageSetupChoice(c);
  }
  QStringList lines() const {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return xFromCP949(f.readAll()).split(QStringLiteral("\r\n"));
  }
};

// The lines equal the golden text fixtures/<name> (CP949, CR LF); on a
// difference the lines are written to the build tree's artefacts/<name>
// for a look.
inline void expectGolden(const QStringList& lines, const QString& name) {
  const QString text = lines.join("\r\n");
  const QByteArray golden = ftest::readFile(QString(CUSTOMERS_FIXTURES) + "/" + name);
  EXPECT_EQ(text, xFromCP949(golden)) << name.toStdString();
  if (text != xFromCP949(golden)) {
    const QString out = QString::fromStdString(odtest::artefactDir()) + "/" + name;
    QDir().mkpath(QFileInfo(out).path());
    ftest::writeFile(out, xToCP949(text));
  }
}

}  // namespace ltest
