#pragma once
// The data root of the end-to-end road of a telephone order: laid out by
// the first start with the shipped templates, two products (a plain one
// and one with the discount kind "적용"), one delivery person, the
// order-taking settings with the store printer on a pseudo-terminal,
// delivery through the dialog and points mode 2 at 1,000; no app-server
// settings (sync off), rights off, the clock fixed on the road's day.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

#include "BoardTestSupport.h"
#include "testsupport/PtyDevice.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xFirstStart.h"
#include "text/xClock.h"

namespace road {

inline const QDate kRoadDay(2025, 3, 8);
inline const QDateTime kRoadClock(kRoadDay, QTime(11, 30, 15, 250));

struct Fixture {
  odtest::PtyDevice printer;
  std::unique_ptr<xFixedClock> clock;

  // Lays the root out and writes the settings; the clock stands still.
  explicit Fixture(const QString& templates) {
    clock = std::make_unique<xFixedClock>(kRoadClock);
    xFirstStartOptions o;
    o.templatesFolder = templates;
    xLayOutDataRoot(xServerPath(), o);
    QFile::remove(xLogFile(QStringLiteral("KVVELOTA.INI")));
    {
      xDataSet dqg;
      OpenDQGTable(xServerPath(), dqg, true);
      ftest::appendRow(dqg, {{"DQG01", "A1"}, {"DQG02", "짜장면"}, {"DQG09", "001"}, {"DQG10", "_"}});
      ftest::appendRow(dqg,
                       {{"DQG01", "B1"}, {"DQG02", "탕수육"}, {"DQG09", "002"}, {"DQG10", "_"}, {"DQG05", "적용"}});
      xbase::Table& t = dqg.table();
      const double prices[] = {6000, 15000};
      for (uint32_t r = 1; r <= 2; ++r) {
        t.goTo(r);
        t.lockRecord(r);
        for (const char* f : {"DQG03", "DQG06", "DQG07", "DQG08"}) t.replace(f, prices[r - 1]);
        t.commit();
        t.unlockRecord(r);
      }
    }
    {
      xDataSet dqb;
      OpenDQBTable(xServerPath(), dqb, true);
      ftest::appendRow(dqb, {{"DQB01", "김배달"}, {"DQB02", "010-1111-2222"}});
    }
    otest::writeLogIni(QStringLiteral("[SET]\nDQS_PRTON=Y\nDQS_PR1ON=Y\nDQS_PR2ON=N\nDQS_BAEDAL=Y\nDQS_PTMODE=2\n"
                                      "DQS_PT2=1000\nDQS_P1Port=") +
                       QString::fromStdString(printer.slavePath()) + QStringLiteral("\n"));
    // The day's table exists before a second PC watches it.
    QDir().mkpath(xServerPath() + QStringLiteral("/DATA"));
    xDataSet day;
    OpenDayTable(xServerPath(), day, true, dayName());
  }

  static QString dayName() { return xDayTableName(kRoadDay.year(), kRoadDay.month(), kRoadDay.day()); }
};

// The second PC: orders_peer watching the day on the same data root, one
// line a tick ("tick=n count=c order=o time=t").
class Watcher {
 public:
  Watcher(const QString& peer, int intervalMs) {
    m_p.start(peer, {xServerPath(), kRoadDay.toString(QStringLiteral("yyyy.MM.dd")), QStringLiteral("watch"),
                     QString::number(intervalMs), QStringLiteral("0")});
  }
  ~Watcher() {
    m_p.kill();
    m_p.waitForFinished(5000);
  }
  bool started() { return m_p.waitForStarted(5000) && nextLine(10000).startsWith(QStringLiteral("open")); }
  // Lines printed so far (taken from the pipe).
  QStringList drain() {
    QStringList out;
    while (m_p.waitForReadyRead(0)) {
    }
    while (m_p.canReadLine()) out << QString::fromUtf8(m_p.readLine()).trimmed();
    return out;
  }
  // The next line, waiting up to `ms`; empty when none came.
  QString nextLine(int ms) {
    QElapsedTimer t;
    t.start();
    while (!m_p.canReadLine() && t.elapsed() < ms) m_p.waitForReadyRead(50);
    return m_p.canReadLine() ? QString::fromUtf8(m_p.readLine()).trimmed() : QString();
  }
  QString errors() { return QString::fromUtf8(m_p.readAllStandardError()); }

 private:
  QProcess m_p;
};

}  // namespace road
