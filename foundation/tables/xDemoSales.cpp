/*
 * Invents thirty days of order lines for the customers already on file and brings each customer's
 * counters in line with them. It walks the customer table once, appends history rows for the
 * chosen days, then updates that customer's record from the sums. The pattern comes from
 * arithmetic on the day and the customer's position, with no random numbers, so the same customers
 * and date give the same history.
 */
#include "tables/xDemoSales.h"

#include <QDate>

#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"

int xFillDemoSales(const QString& dataRoot) {
  xDataSet dqh;
  OpenDQHTable(dataRoot, dqh, true);
  if (dqh.table().recCount() > 0) return 0;
  xDataSet dqm;
  OpenDQMTable(dataRoot, dqm, true);
  // Order 0 is plain record order, so the field changes made during the walk cannot move a record
  // within it.
  dqm.setOrder(0);
  xbase::Table& g = dqm.table();
  if (g.recCount() == 0) return 0;

  struct Item {
    const char* code;
    const char* name;
    int price;
  };
  const Item items[] = {{"A1", "후라이드치킨", 18000},
                        {"A2", "양념치킨", 19000},
                        {"B1", "짜장면", 7000},
                        {"B3", "탕수육", 16000},
                        {"C1", "콜라 1.25L", 2500}};
  const QDate today = xToday();
  int written = 0;
  int n = 0;
  for (g.goTop(); !g.eof(); g.skip(1), ++n) {
    const QString number = dqm.fieldText(QStringLiteral("KVM05"));
    // The last demo customer stops buying: a dormant customer.
    const bool dormant = n == int(g.recCount()) - 1;
    int visits = 0;
    qint64 total = 0;
    QString last;
    for (int d = 29; d >= 0 && !dormant; --d) {
      // Later customers buy less often: customer 0 comes every second day (15 visits), customer 1
      // every third (10 visits). Days count down to today, so `last` ends as the newest visit.
      if ((d + n) % (n + 2) != 0) continue;
      const QString date = today.addDays(-d).toString(QStringLiteral("yyyy.MM.dd"));
      const QString time = QStringLiteral("%1:%2")
                               .arg(11 + (d + n) % 10, 2, 10, QLatin1Char('0'))
                               .arg((d * 7) % 60, 2, 10, QLatin1Char('0'));
      // A visit has one to three lines. For customer 0 at d = 28 the time is 19:16 and there are
      // two lines: one item at 16000 and two at 2500, adding 21000 to the total.
      for (int line = 0; line <= (d + n) % 3; ++line) {
        const Item& it = items[size_t((d + n + line) % 5)];
        const int qty = 1 + (d + line) % 2;
        xbase::Table& h = dqh.table();
        xLockedWrite(h, xWriteTo::NewRecord, [&] {
          dqh.setFieldText(QStringLiteral("DQH01"), date);
          dqh.setFieldText(QStringLiteral("DQH02"), number);
          dqh.setFieldText(QStringLiteral("DQH04"), QString::fromUtf8(it.code));
          dqh.setFieldText(QStringLiteral("DQH05"), QString::fromUtf8(it.name));
          h.replace("DQH06", qty);
          h.replace("DQH07", it.price);
          dqh.setFieldText(QStringLiteral("DQH08"), time);
          dqh.setFieldText(QStringLiteral("DQH09"), QStringLiteral("    "));
          h.replace("DQH10", it.price * qty);
        });
        total += it.price * qty;
        ++written;
      }
      ++visits;
      last = date;
    }
    xLockedWrite(g, [&] {
      dqm.setFieldText(QStringLiteral("DQM01"), today.addDays(-60).toString(QStringLiteral("yyyy.MM.dd")));
      g.replace("DQM02", visits);
      g.replace("DQM03", static_cast<double>(total));
      if (!last.isEmpty()) dqm.setFieldText(QStringLiteral("DQM15"), last);
      // Every second customer still owes part of the last order.
      g.replace("DQM18", n % 2 == 0 && total > 0 ? 12000 + 1000 * n : 0);
    });
  }
  return written;
}
