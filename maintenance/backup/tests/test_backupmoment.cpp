// A backup held at its steps while another PC delivers orders with an
// unpaid part, pays receivables and saves new orders: the restored archive
// is one moment of the shop. Every customer's balance is the sum of their
// ledger rows, a receivable stands for every delivered order and for no
// other, and the visit and sale counters are what the orders add up to.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "foundation/tests/FoundationTestSupport.h"
#include "backup/BackupRun.h"
#include "restore/RestoreRun.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "text/xText.h"
#include "testsupport/TestPaths.h"

namespace {

const QString kMomentPassword = QStringLiteral("Shop-Pass-2024");
const QString kMomentDay = QStringLiteral("2024.03.05");

// Runs orders_peer on the data root and the day; its output, trimmed.
QString orderPeer(const QStringList& args, int* rc = nullptr) {
  QProcess p;
  p.start(QString(ORDERS_PEER), QStringList{xServerPath(), kMomentDay} + args);
  p.waitForFinished(60000);
  if (rc) *rc = p.exitCode();
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// What a data root says about one customer: its balance, the sum of its
// live ledger rows, and its receivables by order time.
struct Books {
  std::map<QString, qint64> balance, ledgerSum;
  std::map<QString, int> receivables;  // customer + order time -> "B" rows
  std::map<QString, bool> delivered;   // customer + order time -> DQD05 set
  // The visit and sale counters of each customer, and what its live orders
  // add up to.
  std::map<QString, qint64> visits, sales, liveOrders, orderSales;
};

Books booksOf(const QString& root, const QString& prefix) {
  Books b;
  xbase::OpenOptions ro;
  ro.readOnly = true;
  auto at = [&](const QString& name) { return QFile::encodeName(xResolvePath(name, root)).toStdString(); };
  {
    xbase::Table t;
    t.open(at("DQM.DBF"), ro);
    for (t.goTop(); !t.eof(); t.skip()) {
      const QString no = QString::fromStdString(t.text("KVM05")).trimmed();
      if (!no.startsWith(prefix)) continue;
      b.balance[no] = static_cast<qint64>(t.number("DQM18"));
      b.visits[no] = static_cast<qint64>(t.number("DQM02"));
      b.sales[no] = static_cast<qint64>(t.number("DQM03"));
    }
  }
  {
    xbase::Table t;
    t.open(at("DQS.DBF"), ro);
    for (t.goTop(); !t.eof(); t.skip()) {
      const QString no = QString::fromStdString(t.text("DQS01")).trimmed();
      if (!no.startsWith(prefix)) continue;
      b.ledgerSum[no] += static_cast<qint64>(t.number("DQS05") - t.number("DQS12") - t.number("DQS22"));
      if (t.text("DQS55") != "" || t.number("DQS05") > 0)
        b.receivables[no + "@" + QString::fromStdString(t.text("DQS03"))]++;
    }
  }
  {
    xbase::Table t;
    t.open(at("DATA/P240305.DBF"), ro);
    for (t.goTop(); !t.eof(); t.skip()) {
      const QString no = QString::fromStdString(t.text("DQD01")).trimmed();
      if (!no.startsWith(prefix)) continue;
      b.delivered[no + "@" + QString::fromStdString(t.text("DQD04"))] =
          !QString::fromStdString(t.text("DQD05")).trimmed().isEmpty();
      if (t.deleted() || !QString::fromStdString(t.text("DQDK3")).trimmed().isEmpty()) continue;
      ++b.liveOrders[no];
      b.orderSales[no] += static_cast<qint64>(t.number("DQD10") - t.number("DQD1B"));
    }
  }
  return b;
}

void addCustomer(const QString& no) {
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, true);
  dqm.table().appendBlank();
  dqm.setFieldText("KVM05", xPadLeft(no, 10));
  dqm.setFieldText("KVM01", "고객" + no);
  dqm.table().commit();
}

}  // namespace

TEST(BackupMoment, ABackupHeldAtAnyStepWhileAnotherPcDeliversAndPaysRestoresOneMoment) {
  xFirstStartOptions o;
  o.templatesFolder = QString(MAINTENANCE_TEMPLATES);
  xLayOutDataRoot(xServerPath(), o);
  xFillDemoData(xServerPath(), o);
  ASSERT_TRUE(xStoreBackupPassword(kMomentPassword));
  QDir().mkpath(xServerPath() + "/DATA");

  // Each case holds the backup at every step whose name begins so; at each
  // hold (at most three) the other PC delivers one order (7,000 unpaid),
  // pays 3,000 on the receivable of an order delivered before, and saves
  // two new orders.
  const char* holds[] = {"collected", "read ", "compress ", "rename"};
  int next = 0;
  for (const char* hold : holds) {
    SCOPED_TRACE(hold);
    // Ten customers of this case, each with one order of 22,000; the first
    // is delivered before the backup starts.
    const QString prefix = QStringLiteral("9%1").arg(next++);
    std::vector<uint32_t> orders;
    for (int i = 0; i < 10; ++i) {
      const QString no = prefix + QString::number(i);
      addCustomer(no);
      int rc = -1;
      orders.push_back(orderPeer({"append", no, "고객" + no, "집", "22000"}, &rc).toUInt());
      ASSERT_EQ(rc, 0);
    }
    int rc = -1;
    orderPeer({"deliver", QString::number(orders[0]), "배달원", "7000"}, &rc);
    ASSERT_EQ(rc, 0);
    size_t delivered = 1;
    int holdsSeen = 0;

    BackupRun run;
    run.setStepHook([&](const QString& step) {
      if (!step.startsWith(QLatin1String(hold)) || holdsSeen >= 3) return;
      ++holdsSeen;
      int code = -1;
      orderPeer({"deliver", QString::number(orders[delivered]), "배달원", "7000"}, &code);
      EXPECT_EQ(code, 0);
      // The receivable of the order delivered before.
      uint32_t row = 0;
      {
        xDataSet dqs;
        OpenDQSTable(xServerPath(), dqs, false);
        dqs.setOrder(0);
        const QString customer = prefix + QString::number(delivered - 1);
        for (dqs.table().goTop(); !dqs.table().eof(); dqs.table().skip())
          if (dqs.fieldText("DQS01").trimmed() == customer) row = dqs.table().recNo();
      }
      orderPeer({"pay", QString::number(row), "3000"}, &code);
      EXPECT_EQ(code, 0);
      orderPeer({"save", "known", "2", prefix + QString::number(delivered)}, &code);
      EXPECT_EQ(code, 0);
      ++delivered;
    });
    const QString archive = xProgramFolder() + QStringLiteral("moment-%1.zip").arg(next);
    QString error;
    ASSERT_TRUE(run.ZipFiles(archive, kMomentPassword, &error)) << error.toStdString();
    EXPECT_GE(holdsSeen, 1);

    const QString restored = xProgramFolder() + QStringLiteral("restored-%1").arg(next);
    QDir().mkpath(restored);
    {
      ftest::RecordingMessages messages;
      RestoreRun restore(archive, restored);
      ASSERT_TRUE(restore.Run()) << restore.message().toStdString();
    }
    const Books b = booksOf(restored, prefix);
    EXPECT_EQ(b.balance.size(), 10u);
    for (const auto& [no, balance] : b.balance) {
      const auto sum = b.ledgerSum.find(no);
      EXPECT_EQ(balance, sum == b.ledgerSum.end() ? 0 : sum->second) << no.toStdString();
    }
    // Each customer's first order was appended without its counters; the
    // orders saved since count in them, in the archive as on the shop's
    // disk.
    for (const auto& [no, visits] : b.visits) {
      EXPECT_EQ(visits, b.liveOrders.at(no) - 1) << no.toStdString();
      EXPECT_EQ(b.sales.at(no), b.orderSales.at(no) - 22000) << no.toStdString();
    }
    for (const auto& [key, isDelivered] : b.delivered) {
      const auto r = b.receivables.find(key);
      EXPECT_EQ(r == b.receivables.end() ? 0 : r->second, isDelivered ? 1 : 0) << key.toStdString();
    }
  }
}
