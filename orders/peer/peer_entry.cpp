// The order-entry verbs of orders_peer: saving orders through OrderSaver
// and holding the locks a save needs, for the two-process tests.
//
//   orders_peer <root> <date> save new <count> <name prefix> [<seconds>]
//   orders_peer <root> <date> save known <count> <customer no> [<seconds>] [keep|keepdone]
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
// With "keep" the program saves through one order window kept open and
// then stays, as a clerk's between calls: once its checkpoint has made its
// spare journal files again it prints "kept" and waits for a line;
// "keepdone" puts its checkpoint off, so that it stays with its orders'
// done journals.
// "hold" prints "held" once it has the lock and keeps it until a line (or
// the end) comes on its standard input.
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "entry/OrderDraft.h"
#include "platform/xbase/Checkpoint.h"
#include "platform/xbase/Index.h"
#include "platform/xbase/Table.h"
#include "orders/OrderSaver.h"
#include "tables/xActionJournal.h"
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
  const QString keep = a.size() > 3 && a.last().startsWith(QLatin1String("keep")) ? a.last() : QString();
  const qint64 seconds = a.size() > (keep.isEmpty() ? 3 : 4) ? a.at(3).toLongLong() : -1;
  if (keep == QLatin1String("keepdone")) xbase::setCheckpointDelay(std::chrono::hours(1));
  // A program that stays keeps its order window open between the calls,
  // as the clerk's main window keeps the tables it writes open: its saves'
  // logs stay live, and its checkpoint's thread makes spares again.
  std::unique_ptr<OrderDraft> window;
  if (!keep.isEmpty()) {
    window = std::make_unique<OrderDraft>();
    window->DataRoot = root;
    window->Set = LoadDQSet();
    window->OrderDate = QDateTime(date, xNow().time());
    window->Open();
  }
  QElapsedTimer running;
  running.start();
  StderrMessages messages(true);
  xSetMessageHandler(&messages);
  static std::atomic<bool> stopped{false};
  std::signal(SIGTERM, [](int) { stopped = true; });
  for (int i = 1; i <= count && !stopped && (seconds < 0 || i == 1 || running.elapsed() < seconds * 1000); ++i) {
    OrderDraft own;
    OrderDraft& d = window ? *window : own;
    if (!window) {
      d.DataRoot = root;
      d.Set = LoadDQSet();
      d.OrderDate = QDateTime(date, xNow().time());
    }
    d.NewOrder = true;
    d.NewCustomer = fresh;
    d.CustomerNo = fresh ? QStringLiteral("0") : a.at(2);
    if (!window) d.Open();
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
  if (keep.isEmpty()) return 0;
  if (keep == QLatin1String("keep")) {
    QElapsedTimer waited;
    waited.start();
    while (xActionSparesHeld(root) < xActionSparesKept()) {
      if (waited.elapsed() > 30000) return 1;
      QThread::msleep(20);
    }
  }
  std::printf("kept\n");
  std::fflush(stdout);
  waitForLine();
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
