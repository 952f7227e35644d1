// The order-entry verbs of orders_peer: saving orders through OrderSaver
// and holding the locks a save needs, for the two-process tests.
//
//   orders_peer <root> <date> save new <count> <name prefix> [<seconds>]
//   orders_peer <root> <date> save known <count> <customer no> [<seconds>]
//   orders_peer <root> <date> hold guest <customer no>   (its record lock)
//   orders_peer <root> <date> hold guestquiet <customer no>
//                                   (the same, past a dead journal: settles nothing)
//   orders_peer <root> <date> hold dayappend             (the day table's append lock)
//   orders_peer <root> <date> hold dqhappend             (DQH.DBF's append lock)
//   orders_peer <root> <date> hold cidt <caller key>     (the KVCIDT row's lock)
//   orders_peer <root> <date> hold dayrow <record no>    (an order's record lock)
//   orders_peer <root> <date> hold dqsheader             (DQS.DBF's header lock)
//   orders_peer <root> <date> hold dqsread               (DQS.DBF and its index open to read)
//
// "save" prints the order numbers it saved, one a line; with <seconds> it
// also stops once that time has passed (after at least one order); SIGTERM
// ends it after the order under way, as a clerk who stops taking orders.
// "hold" prints "held" once it has the lock and keeps it until a line (or
// the end) comes on its standard input.
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include "entry/OrderDraft.h"
#include "platform/xbase/Index.h"
#include "platform/xbase/Table.h"
#include "orders/OrderSaver.h"
#include "tables/uLibDQ.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "PeerMessages.h"
#include "SampleOrder.h"

namespace {

void waitForLine() {
  char buf[16];
  (void)std::fgets(buf, sizeof buf, stdin);
}

int save(const QString& root, const QDate& date, const QStringList& a) {
  if (a.size() < 3) return 2;
  const bool fresh = a.at(0) == QLatin1String("new");
  const int count = a.at(1).toInt();
  const qint64 seconds = a.size() > 3 ? a.at(3).toLongLong() : -1;
  QElapsedTimer running;
  running.start();
  StderrMessages messages(true);
  xSetMessageHandler(&messages);
  static std::atomic<bool> stopped{false};
  std::signal(SIGTERM, [](int) { stopped = true; });
  for (int i = 1; i <= count && !stopped && (seconds < 0 || i == 1 || running.elapsed() < seconds * 1000); ++i) {
    OrderDraft d;
    d.DataRoot = root;
    d.Set = LoadDQSet();
    d.OrderDate = QDateTime(date, xNow().time());
    d.NewOrder = true;
    d.NewCustomer = fresh;
    d.CustomerNo = fresh ? QStringLiteral("0") : a.at(2);
    d.Open();
    d.LoadOrder(false);
    if (fresh) d.Fields["KVM01"] = a.at(2) + QString::number(i);
    fillSampleOrder(d, i);
    OrderSaver saver(d);
    const OrderSaver::Result r = saver.Save();
    if (!saver.message().isEmpty()) xShowMessage(saver.message());
    if (r != OrderSaver::Result::Saved) return 1;
    std::printf("%s\n", d.OrderNo.toUtf8().constData());
    std::fflush(stdout);
  }
  xSetMessageHandler(nullptr);
  return 0;
}

int hold(const QString& root, const QDate& date, const QStringList& a) {
  if (a.isEmpty()) return 2;
  const QString what = a.at(0);
  xDataSet ds;
  if ((what == QLatin1String("guest") || what == QLatin1String("guestquiet")) && a.size() > 1) {
    OpenDQMTable(root, ds, true);
    ds.setOrderByName(QStringLiteral("KVM05"));
    if (!ds.seek(xPadLeft(a.at(1), 10))) return 1;
    ds.table().lockRecord(ds.table().recNo());
  } else if (what == QLatin1String("dayappend")) {
    OpenDayTable(root, ds, true, xDayTableName(date.year(), date.month(), date.day()));
    ds.table().lockAppend();
  } else if (what == QLatin1String("dqhappend")) {
    OpenDQHTable(root, ds, true);
    ds.table().lockAppend();
  } else if (what == QLatin1String("cidt") && a.size() > 1) {
    OpenKVCIDT(root, ds, true);
    ds.setOrderByName(QStringLiteral("CIDSNUM"));
    if (!ds.seek(xPadRight(a.at(1), 24))) return 1;
    ds.table().lockRecord(ds.table().recNo());
  } else if (what == QLatin1String("dayrow") && a.size() > 1) {
    OpenDayTable(root, ds, true, xDayTableName(date.year(), date.month(), date.day()));
    ds.table().lockRecord(a.at(1).toUInt());
  } else if (what == QLatin1String("dqsread")) {
    // A program that only reads the ledger (a list, a report): the table
    // and its index open, nothing written, nothing settled.
    xbase::Table t;
    xbase::OpenOptions read;
    read.readOnly = true;
    t.open(xbase::resolvePath(QFile::encodeName(root + QStringLiteral("/DQS.DBF")).toStdString()), read);
    xbase::Index index(t);
    index.open();
    std::printf("held\n");
    std::fflush(stdout);
    waitForLine();
    index.close();
    t.close();
    return 0;
  } else if (what == QLatin1String("dqsheader")) {
    OpenDQSTable(root, ds, true);
    ds.table().lockHeader();
    std::printf("held\n");
    std::fflush(stdout);
    waitForLine();
    ds.table().unlockHeader();
    ds.close();
    return 0;
  } else {
    return 2;
  }
  std::printf("held\n");
  std::fflush(stdout);
  waitForLine();
  ds.table().unlockAll();
  ds.close();
  return 0;
}

}  // namespace

// The verb's exit code in `rc`; false when the verb is not one of these.
bool runEntryVerb(const QString& verb, const QString& root, const QDate& date, const QStringList& rest, int& rc) {
  if (verb == QLatin1String("save")) {
    rc = save(root, date, rest);
    return true;
  }
  if (verb == QLatin1String("hold")) {
    rc = hold(root, date, rest);
    return true;
  }
  return false;
}
