#pragma once
// Fixtures of the board's and the searches' tests: customers, orders and
// history rows written straight into the tables, and the peer program.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

#include "OrdersTestSupport.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xFirstStart.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "testsupport/TestPaths.h"

namespace btest {

inline const QDate kDay(2025, 3, 8);

// Lays out the data root's tables (the first start's work) once per test.
inline void ensureRoot() {
  if (!QFile::exists(xServerPath() + "/DQM.DBF")) xLayOutDataRoot(xServerPath());
}

// A moment of the test day.
inline QDateTime dayAt(const QString& hms = "10:11:12") { return QDateTime(kDay, QTime::fromString(hms, "HH:mm:ss")); }

inline QString dayName() { return xDayTableName(kDay.year(), kDay.month(), kDay.day()); }

struct Guest {
  QString no;  // as typed; stored right-aligned in 10
  QString name;
  QString tel{};
  QString mobile{};
  QString place{};
  QString card{};
  qint64 count = 0;
  qint64 total = 0;
  qint64 points = 0;
};

// Appends customers to DQM.DBF of the data root; KVM65 is built the way
// saving a customer builds it (name, telephones without "-", places, no
// blanks).
inline void addGuests(const std::vector<Guest>& guests) {
  ensureRoot();
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, true);
  xbase::Table& t = dqm.table();
  for (const Guest& g : guests) {
    t.appendBlank();
    dqm.setFieldText("KVM05", xPadLeft(g.no, 10));
    dqm.setFieldText("KVM01", g.name);
    dqm.setFieldText("KVM34", g.tel);
    dqm.setFieldText("KVM12", g.mobile);
    dqm.setFieldText("DQM07", g.place);
    dqm.setFieldText("DQM12", g.card);
    t.replace("DQM02", static_cast<double>(g.count));
    t.replace("DQM03", static_cast<double>(g.total));
    t.replace("DQM20", static_cast<double>(g.points));
    QString search = g.name + xDigitsOnly(g.tel) + xDigitsOnly(g.mobile) + g.place;
    dqm.setFieldText("KVM65", xReplaceAll(search, " ", ""));
    t.commit();
  }
}

struct Order {
  QString customerNo;
  QString name;
  QString place;
  qint64 total = 0;
  std::vector<std::pair<QString, int>> items{};
  QString delivered{};                      // DQD05
  qint64 actual = 0, earned = 0, used = 0;  // DQD1B, DQD1M, DQD1N
  QString courier{}, courierMobile{};       // DQD07, DQD1F
};

// Appends orders to the day table (numbered "250308-0001" ..., SEQ 1.. up
// to 999).
inline void addOrders(const std::vector<Order>& orders) {
  QDir().mkpath(xServerPath() + "/DATA");
  xDataSet day;
  OpenDayTable(xServerPath(), day, true, dayName());
  xbase::Table& t = day.table();
  const char* slotChars = "123456789ABCDE";
  for (const Order& o : orders) {
    const int n = static_cast<int>(t.recCount()) + 1;
    t.appendBlank();
    t.replace("DQD00", std::min(n, xDaySeqCeiling(t)));
    day.setFieldText("DQD01", xPadLeft(o.customerNo, 10));
    day.setFieldText("DQD1G", o.name);
    day.setFieldText("DQD02", o.place);
    day.setFieldText("DQD04", "11:30");
    day.setFieldText("DQD05", o.delivered);
    day.setFieldText("DQD07", o.courier);
    day.setFieldText("DQD1F", o.courierMobile);
    t.replace("DQD10", static_cast<double>(o.total));
    t.replace("DQD1B", static_cast<double>(o.actual));
    t.replace("DQD1M", static_cast<double>(o.earned));
    t.replace("DQD1N", static_cast<double>(o.used));
    day.setFieldText("DQD1Q", "250308-" + xIntPadLeft(n, 4, '0'));
    QStringList content;
    for (const auto& [item, qty] : o.items) content << item + "(" + QString::number(qty) + ")";
    day.setFieldText("DQD03", content.join(","));
    for (size_t i = 0; i < o.items.size(); ++i) {
      const QString s = QString("DQD") + QLatin1Char(slotChars[i]);
      day.setFieldText(s + "1", QString::number(i + 1));
      day.setFieldText(s + "4", o.items[i].first);
      t.replace((s + "3").toStdString(), o.items[i].second);
    }
    t.commit();
  }
}

// Appends history rows of an order.
inline void addHistory(const QString& orderNo, int rows) {
  xDataSet dqh;
  OpenDQHTable(xServerPath(), dqh, true);
  for (int i = 0; i < rows; ++i) {
    dqh.table().appendBlank();
    dqh.setFieldText("DQH1Q", orderNo);
    dqh.setFieldText("DQH03", QString::number(i + 1));
    dqh.table().commit();
  }
}

// Runs the peer program (another PC) on the data root and the test day;
// its output, trimmed.
inline QString peer(const QStringList& args, int* exitCode = nullptr) {
  QProcess p;
  p.start(ORDERS_PEER, QStringList{xServerPath(), "2025.03.08"} + args);
  p.waitForFinished(10000);
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

}  // namespace btest
