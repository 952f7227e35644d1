// Two desks of one shop on one data root: one takes telephone orders for new
// callers while the other registers customers, by hand or from a sheet.
// Every order is saved, every customer keeps its own number, and no number
// is given twice, whichever desk starts first.
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

#include "CustomersTestSupport.h"
#include "tables/xFirstStart.h"
#include "testsupport/TestPaths.h"

namespace {

const QString kDate = QStringLiteral("2025.03.08");

// One peer: its program and arguments, and the name prefix of the customers
// it creates.
struct PeerRun {
  QString program;
  QStringList args;
  QString prefix;
  QStringList lines;  // what it printed: order numbers or customer numbers
};

PeerRun orderPeer(int count, const QString& prefix, int seconds = -1) {
  QStringList a{xServerPath(), kDate, "save", "new", QString::number(count), prefix};
  if (seconds >= 0) a << QString::number(seconds);
  return {ORDERS_PEER, a, prefix, {}};
}
PeerRun customerPeer(const QString& verb, int count, const QString& prefix, int seconds = -1) {
  QStringList a{verb, QString::number(count), prefix};
  if (seconds >= 0) a << QString::number(seconds);
  return {CUSTOMERS_PEER, a, prefix, {}};
}

// Starts the peers one after the other, each once the one before has
// written its first row, and waits for all of them.
void runPeers(std::vector<PeerRun>& peers) {
  std::vector<std::unique_ptr<QProcess>> procs;
  for (PeerRun& p : peers) {
    auto proc = std::make_unique<QProcess>();
    proc->start(p.program, p.args);
    ASSERT_TRUE(proc->waitForStarted(30000)) << p.program.toStdString();
    // Its first row written: the next one starts while this one works on.
    while (!proc->canReadLine() && proc->state() == QProcess::Running) proc->waitForReadyRead(1000);
    procs.push_back(std::move(proc));
  }
  for (size_t i = 0; i < peers.size(); ++i) {
    QProcess& proc = *procs[i];
    ASSERT_TRUE(proc.waitForFinished(300000)) << peers[i].args.join(' ').toStdString();
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << peers[i].args.join(' ').toStdString() << ": "
                                  << proc.readAllStandardError().toStdString();
    peers[i].lines = QString::fromUtf8(proc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
}

// What the data root holds afterwards, checked against what each peer said
// it wrote.
void expectEveryCustomerUnderItsOwnNumber(const std::vector<PeerRun>& peers) {
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  QHash<QString, QString> nameOf;  // number -> name
  QSet<QString> keys;
  int live = 0;
  for (uint32_t r = 1; r <= dqm.table().recCount(); ++r) {
    dqm.table().goTo(r);
    if (dqm.table().deleted()) continue;
    ++live;
    const QString n = xTrim(dqm.fieldText("KVM05"));
    EXPECT_FALSE(nameOf.contains(n)) << "number twice: " << n.toStdString();
    nameOf.insert(n, dqm.fieldText("KVM01"));
    keys.insert(dqm.fieldText("KVM00"));
  }
  EXPECT_EQ(keys.size(), live);

  xDataSet day;
  OpenDayTable(xServerPath(), day, false, xDayTableName(2025, 3, 8));
  QSet<QString> orderNos;
  QSet<QString> names;
  int expectedCustomers = 0;
  for (const PeerRun& p : peers) {
    if (p.program == ORDERS_PEER) {
      for (const QString& o : p.lines) orderNos.insert(o);
      expectedCustomers += int(p.lines.size());
      continue;
    }
    // The customer screen and the sheet import: each number they printed
    // holds their customer.
    expectedCustomers += int(p.lines.size());
    for (const QString& n : p.lines) {
      EXPECT_TRUE(nameOf.value(n).startsWith(p.prefix))
          << n.toStdString() << " holds " << nameOf.value(n).toStdString();
      names.insert(nameOf.value(n));
    }
  }
  // Every order that was saved stands, for the customer it created.
  int orders = 0;
  for (uint32_t r = 1; r <= day.table().recCount(); ++r) {
    day.table().goTo(r);
    ++orders;
    const QString o = day.fieldText("DQD1Q");
    EXPECT_TRUE(orderNos.contains(o)) << o.toStdString();
    const QString n = xTrim(day.fieldText("DQD01"));
    EXPECT_EQ(nameOf.value(n), day.fieldText("DQD1G")) << o.toStdString();
    names.insert(nameOf.value(n));
  }
  EXPECT_EQ(orders, orderNos.size());
  EXPECT_EQ(live, expectedCustomers);
  EXPECT_EQ(names.size(), expectedCustomers);  // no customer written over
}

class SharedNumbers : public ::testing::Test {
 protected:
  void SetUp() override {
    xLayOutDataRoot(xServerPath());
    xDataSet day;
    OpenDayTable(xServerPath(), day, false, xDayTableName(2025, 3, 8));
  }
};

// New callers' orders on one desk while the other registers customers by
// hand or imports a sheet, in both orders of start.
TEST_F(SharedNumbers, OrdersOfNewCallersBesideCustomerRegistration) {
  struct Case {
    const char* name;
    bool ordersFirst;
    QString verb;  // customers_peer: "new" (the customer screen) or "import"
  } cases[] = {
      {"orders, then the customer screen", true, "new"},
      {"the customer screen, then orders", false, "new"},
      {"orders, then a sheet import", true, "import"},
      {"a sheet import, then orders", false, "import"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(xServerPath()).removeRecursively();  // each case on a fresh data root
    QDir().mkpath(xServerPath());
    SetUp();
    std::vector<PeerRun> peers{orderPeer(10, "가"), customerPeer(c.verb, 40, "다")};
    if (!c.ordersFirst) std::swap(peers[0], peers[1]);
    runPeers(peers);
    if (HasFatalFailure()) return;
    for (const PeerRun& p : peers) EXPECT_EQ(p.lines.size(), p.program == ORDERS_PEER ? 10 : 40);
    expectEveryCustomerUnderItsOwnNumber(peers);
  }
}

// Three desks of mixed kinds for a while (ORDERDESK_MIXED_SECONDS, 5 by
// default; a shop's minute is 60).
TEST_F(SharedNumbers, ThreeMixedDesksForAWhile) {
  const int seconds = qEnvironmentVariableIsSet("ORDERDESK_MIXED_SECONDS")
                          ? qEnvironmentVariableIntValue("ORDERDESK_MIXED_SECONDS")
                          : 5;
  std::vector<PeerRun> peers{orderPeer(100000, "가", seconds), customerPeer("new", 100000, "다", seconds),
                             customerPeer("import", 20000, "라", seconds)};
  runPeers(peers);
  if (HasFatalFailure()) return;
  for (const PeerRun& p : peers) EXPECT_GT(p.lines.size(), 0);
  expectEveryCustomerUnderItsOwnNumber(peers);
}

}  // namespace
