// A backup of a generated 1 GB data root (BACKUP_LOAD_MB sets another size,
// XBASE_BENCH_SMALL=1 a tiny one) while four order-taking PCs (orders_peer
// "random": new orders, changes, cancels, re-accepts, deliveries and
// payments) work on it. Printed: each PC's longest single action during
// the backup and, for comparison, during as long a time without one; the
// backup's longest hold of the data root's moment (its action moment and
// every table's header lock). The aim: no action of a PC waits a second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

#include "BackupBenchRoot.h"
#include "BenchSupport.h"
#include "maintenance/backup/BackupRun.h"
#include "foundation/settings/xSettings.h"
#include "foundation/tables/uLibDQ.h"
#include "foundation/tables/uLibKV.h"
#include "foundation/tables/xFirstStart.h"
#include "foundation/text/xText.h"
#include "foundation/widgets/xMessageSeam.h"
#include "testsupport/TestPaths.h"

namespace {

const QString kLoadPassword = QStringLiteral("Bench-Pass-2024");
// A day after the generated ones: its table starts empty, as a shop's day does.
const QString kLoadDay = QStringLiteral("2024.04.05");

QString base() { return QString::fromStdString(benchsupport::dir("backup-load-bench")); }
QString root() { return base() + "/root"; }


// Four order-taking PCs working until stopped; stop() answers the longest
// single action of any of them (ms), -1 when one failed to report.
class OrderPeers {
 public:
  OrderPeers() {
    for (int i = 0; i < 4; ++i) {
      auto p = std::make_unique<QProcess>();
      p->start(QString(ORDERS_PEER),
               {root(), kLoadDay, "random", "3600", QString::number(31 + i), "1", "2", "3", "4", "5", "6", "7", "8"});
      p->waitForStarted();
      m_peers.push_back(std::move(p));
    }
  }
  // The action that took longest (as the peer names it).
  const QString& longestAction() const { return m_longestAction; }
  double stop() {
    double longest = 0;
    for (auto& p : m_peers) {
      p->terminate();
      if (!p->waitForFinished(120000)) return -1;
      bool reported = false;
      for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) != "longest") continue;
        reported = true;
        if (f.value(1).toDouble() <= longest) continue;
        longest = f.value(1).toDouble();
        m_longestAction = QString::fromUtf8(f.value(2));
      }
      if (!reported) return -1;
    }
    return longest;
  }

 private:
  std::vector<std::unique_ptr<QProcess>> m_peers;
  QString m_longestAction;
};

double g_longestDuring = 0, g_longestWithout = 0, g_longestHold = 0;
QString g_actionDuring, g_actionWithout;
qint64 g_backupMs = 0;

void BM_BackupUnderFourOrderPeers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const QString archive = base() + "/load.zip";
    QFile::remove(archive);
    auto peers = std::make_unique<OrderPeers>();
    QElapsedTimer took;
    took.start();
    state.ResumeTiming();
    BackupRun run;
    QString error;
    if (!run.ZipFiles(archive, kLoadPassword, &error)) state.SkipWithError(qUtf8Printable(error));
    state.PauseTiming();
    g_backupMs = took.elapsed();
    g_longestDuring = std::max(g_longestDuring, peers->stop());
    g_actionDuring = peers->longestAction();
    g_longestHold = std::max(g_longestHold, run.longestHoldMs());
    // The same PCs for as long without a backup.
    peers = std::make_unique<OrderPeers>();
    QThread::msleep(static_cast<unsigned long>(g_backupMs));
    g_longestWithout = std::max(g_longestWithout, peers->stop());
    g_actionWithout = peers->longestAction();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BackupUnderFourOrderPeers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const qint64 mb = benchsupport::small() ? 8 : benchsupport::envLong("BACKUP_LOAD_MB", 1024);
  backupbench::BenchStart start(argc, argv, root(), mb, kLoadPassword);
  // The order tables the PCs write, and their customers.
  xLayOutDataRoot(root());
  {
    xDataSet dqm;
    OpenDQMTable(root(), dqm, true);
    for (int i = 1; i <= 8; ++i) {
      dqm.table().appendBlank();
      dqm.setFieldText(QStringLiteral("KVM05"), xPadLeft(QString::number(i), 10));
      dqm.setFieldText(QStringLiteral("KVM01"), QStringLiteral("고객%1").arg(i));
      dqm.table().commit();
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nData root: %lld MB; backup %lld ms under four order-taking PCs\n", mb,
              static_cast<long long>(g_backupMs));
  std::printf("  longest action of a PC during the backup: %.1f ms, %s (aim: under 1000 ms)\n", g_longestDuring,
              qUtf8Printable(g_actionDuring));
  std::printf("  longest action of a PC as long without a backup: %.1f ms, %s\n", g_longestWithout,
              qUtf8Printable(g_actionWithout));
  std::printf("  longest hold of the data root's moment: %.1f ms\n", g_longestHold);
  benchmark::Shutdown();
  benchsupport::removeDir(benchsupport::dir("backup-load-bench"));
  return 0;
}
