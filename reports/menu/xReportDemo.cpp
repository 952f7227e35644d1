/*
 * Fills the tables under a data root with made-up sales. Products are read first; the oldest sales
 * date then decides whether customers and history are filled or the customer numbers are only
 * collected, and the day tables come last. The same products and customer numbers feed both the
 * history and the day tables, so their rows agree. Values are picked by arithmetic on the loop
 * counters, not at random, so the same tables on the same date give the same rows.
 */
#include "menu/xReportDemo.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <vector>

#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xText.h"

namespace {

// The price is for one piece; the fills multiply it by the quantity.
struct Product {
  QString code, name;
  int price = 0;
};

// Takes the first twelve products with a price above 0, in record order; a product without a price
// would only yield sales of 0.
std::vector<Product> products(const QString& root) {
  std::vector<Product> out;
  xDataSet dqg;
  OpenDQGTable(root, dqg, false);
  dqg.setOrder(0);
  for (dqg.table().goTop(); !dqg.table().eof() && out.size() < 12; dqg.table().skip(1)) {
    const int price = xStrToInt(dqg.fieldText(QStringLiteral("DQG03")));
    if (price > 0)
      out.push_back({dqg.fieldText(QStringLiteral("DQG01")), dqg.fieldText(QStringLiteral("DQG02")), price});
  }
  // The result must not be empty, because the fills pick an item modulo its size.
  if (out.empty()) out = {{"A1", "후라이드치킨", 18000}, {"A2", "양념치킨", 19000}, {"B1", "짜장면", 7000}};
  return out;
}

// The old-style postcode of a demo address, when the postcode table has one.
QString oldPostcode(const QString& address) {
  if (address.startsWith(QStringLiteral("서울"))) return QStringLiteral("135-080");
  if (address.startsWith(QStringLiteral("인천"))) return QStringLiteral("406-840");
  if (address.startsWith(QStringLiteral("경기"))) return QStringLiteral("463-020");
  // An empty result tells fillCustomers to leave the postcode alone.
  return QString();
}

// The oldest sales date, today when there is none.
QDate oldestSale(xDataSet& dqh) {
  // Dates stored as yyyy.MM.dd sort by time, so the first row in this tag is the oldest. The call
  // changes the order and position of the caller's data set.
  dqh.setOrderByName(QStringLiteral("DQH01"));
  dqh.table().goTop();
  if (dqh.table().eof()) return xToday();
  // A blank or malformed date gives an invalid QDate, which historyMissing takes as history being
  // present.
  return QDate::fromString(dqh.fieldText(QStringLiteral("DQH01")), QStringLiteral("yyyy.MM.dd"));
}

// True while the history holds only the demo month (or nothing).
bool historyMissing(const QString& root) {
  xDataSet dqh;
  OpenDQHTable(root, dqh, false);
  const QDate oldest = oldestSale(dqh);
  // With today 2024.06.30 the limit is 2024.05.01. After a fill the oldest row lies 730 days
  // further back, so a second run does not add the history again.
  return oldest.isValid() && oldest >= xToday().addDays(-60);
}

// Two years of history before the oldest row already there.
int fillHistory(const QString& root, const std::vector<Product>& items, const QStringList& customers) {
  xDataSet dqh;
  OpenDQHTable(root, dqh, false);
  // Read once before the writes, which would move it. Counting back from it starts at the day
  // before, so the new rows share no day with existing ones.
  const QDate oldest = oldestSale(dqh);
  xbase::Table& h = dqh.table();
  const char* kinds[] = {"    ", "    ", "    ", "    ", "적용", "쿠폰", "무료", "실적"};
  int written = 0;
  for (int d = 1; d <= 730; ++d) {
    const QDate day = oldest.addDays(-d);
    // One to three orders a day: d = 1 gives 2, d = 2 gives 3, d = 3 gives 1.
    const int orders = 1 + (d * 7) % 3;
    for (int o = 0; o < orders; ++o) {
      const QString guest = customers.isEmpty() ? QString() : customers[(d + o * 3) % customers.size()];
      const QString time = QStringLiteral("%1:%2")
                               .arg(11 + (d + o) % 10, 2, 10, QLatin1Char('0'))
                               .arg((o * 13) % 60, 2, 10, QLatin1Char('0'));
      // An odd d + o gives two lines, an even one a single line. Lines of one order share
      // customer, time and kind but differ in quantity.
      for (int line = 0; line <= (d + o) % 2; ++line) {
        const Product& p = items[size_t((d + o + line) % int(items.size()))];
        const int qty = 1 + (d + line) % 3;
        xLockedWrite(h, xWriteTo::NewRecord, [&] {
          dqh.setFieldText(QStringLiteral("DQH01"), day.toString(QStringLiteral("yyyy.MM.dd")));
          dqh.setFieldText(QStringLiteral("DQH02"), guest);
          dqh.setFieldText(QStringLiteral("DQH04"), p.code);
          dqh.setFieldText(QStringLiteral("DQH05"), p.name);
          h.replace("DQH06", qty);
          h.replace("DQH07", p.price);
          dqh.setFieldText(QStringLiteral("DQH08"), time);
          dqh.setFieldText(QStringLiteral("DQH09"), QString::fromUtf8(kinds[(d + o) % 8]));
          // With the three fallback products, d = 1, o = 0 and line = 0 pick the second one at
          // 19000 and quantity 2, so the amount is 38000.
          h.replace("DQH10", p.price * qty);
        });
        ++written;
      }
    }
  }
  return written;
}

// Member classes, registration dates and old-style postcodes.
QStringList fillCustomers(const QString& root) {
  // Class and registration date are set on each customer, the postcode only where it is too short.
  // The walk is in record order, so a changed key field cannot move a row within it.
  QStringList numbers;
  xDataSet dqm;
  OpenDQMTable(root, dqm, false);
  dqm.setOrder(0);
  xbase::Table& g = dqm.table();
  const QDate today = xToday();
  int n = 0;
  for (g.goTop(); !g.eof(); g.skip(1), ++n) {
    numbers << dqm.fieldText(QStringLiteral("KVM05"));
    xLockedWrite(g, [&] {
      const char* classes[] = {"0", "1", "", "3", "0", "1"};
      dqm.setFieldText(QStringLiteral("DQM16"), QString::fromUtf8(classes[n % 6]));
      // The remainder keeps the minus sign, so dates fall 0 to 699 days back: n = 1 gives 97 days,
      // n = 8 gives 776 % 700 = 76.
      const QDate registered = n == 0 ? today : today.addDays(-(n * 97) % 700);
      dqm.setFieldText(QStringLiteral("DQM01"), registered.toString(QStringLiteral("yyyy.MM.dd")));
      const QString post = oldPostcode(dqm.fieldText(QStringLiteral("KVM32")));
      if (!post.isEmpty() && xStrLength(xTrim(dqm.fieldText(QStringLiteral("KVM31")))) < 7)
        dqm.setFieldText(QStringLiteral("KVM31"), post);
    });
  }
  return numbers;
}

// Day tables of the last month (today excepted) that do not exist yet.
int fillDays(const QString& root, const std::vector<Product>& items, const QStringList& customers) {
  const QString data = xResolvePath(QStringLiteral("DATA"), root);
  QDir().mkpath(data);
  QStringList staff;
  {
    xDataSet dqb;
    OpenDQBTable(root, dqb, false);
    for (dqb.table().goTop(); !dqb.table().eof(); dqb.table().skip(1)) staff << dqb.fieldText(QStringLiteral("DQB01"));
  }
  if (staff.isEmpty()) staff = {QStringLiteral("김배달"), QStringLiteral("이신속")};
  // The blank entry takes its turn like a name: with the two fallback names, each order where (d +
  // o) % 3 is 2 has no delivery person.
  staff << QString();  // not delivered yet
  const QDate today = xToday();
  int written = 0;
  bool cancelled = false;
  for (int d = 1; d <= 30; ++d) {
    const QDate day = today.addDays(-d);
    const QString name = xDayTableName(day.year(), day.month(), day.day());
    // A day is filled whole or not at all; an existing table is left as it is, even when it has no
    // rows.
    if (QFileInfo::exists(xResolvePath(name + QStringLiteral(".DBF"), data))) continue;
    {
      // This data set ends with the block, before OpenDayTable opens the new file. A day whose
      // table cannot be created is skipped.
      xDataSet make;
      if (!CreateDayTable(make, data + QStringLiteral("/") + name + QStringLiteral(".DBF"))) continue;
    }
    xDataSet ds;
    OpenDayTable(root, ds, false, name);
    xbase::Table& t = ds.table();
    const int orders = 3 + d % 4;
    for (int o = 0; o < orders; ++o) {
      const Product& p = items[size_t((d + o) % int(items.size()))];
      const int qty = 1 + o % 2;
      xLockedWrite(t, xWriteTo::NewRecord, [&] {
        t.replace("DQD00", o + 1);
        if (!customers.isEmpty()) ds.setFieldText(QStringLiteral("DQD01"), customers[(d + o) % customers.size()]);
        ds.setFieldText(QStringLiteral("DQD03"), p.name + QStringLiteral("(%1)").arg(qty));
        ds.setFieldText(
            QStringLiteral("DQD04"),
            QStringLiteral("%1:%2").arg(11 + o, 2, 10, QLatin1Char('0')).arg((d * 7) % 60, 2, 10, QLatin1Char('0')));
        ds.setFieldText(QStringLiteral("DQD07"), staff[(d + o) % staff.size()]);
        t.replace("DQD10", p.price * qty);
        ds.setFieldText(QStringLiteral("DQD11"), p.code);
        t.replace("DQD12", p.price);
        t.replace("DQD13", qty);
        ds.setFieldText(QStringLiteral("DQD14"), p.name);
        // The order's day and its number within the day: the first order of 2024.06.29 gets
        // "240629-0001".
        ds.setFieldText(QStringLiteral("DQD1Q"), day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("-") +
                                                     xIntPadLeft(o + 1, 4, QLatin1Char('0')));
        // The marked order is the first one of two days ago, so it is written only when this run
        // creates that day's table.
        if (!cancelled && d == 2 && o == 0) {
          ds.setFieldText(QStringLiteral("DQDK3"), QStringLiteral("D"));
          cancelled = true;
        }
      });
      ++written;
    }
  }
  return written;
}

}  // namespace

int xFillReportDemo(const QString& dataRoot) {
  const std::vector<Product> items = products(dataRoot);
  int written = 0;
  QStringList customers;
  if (historyMissing(dataRoot)) {
    customers = fillCustomers(dataRoot);
    // Only added sales and order rows are counted, not the customers changed by fillCustomers.
    written += fillHistory(dataRoot, items, customers);
  } else {
    // The day tables need customer numbers even when the history is in place; here they are read
    // without changing the customers.
    xDataSet dqm;
    OpenDQMTable(dataRoot, dqm, false);
    dqm.setOrder(0);
    for (dqm.table().goTop(); !dqm.table().eof(); dqm.table().skip(1))
      customers << dqm.fieldText(QStringLiteral("KVM05"));
  }
  written += fillDays(dataRoot, items, customers);
  return written;
}
