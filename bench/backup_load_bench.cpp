// A backup of a generated 1 GB data root (BACKUP_LOAD_MB sets another size,
// XBASE_BENCH_SMALL=1 a tiny one) while four order-taking PCs (orders_peer
// "random": new orders, changes, cancels, re-accepts, deliveries and
// payments) work on it. Printed per run, and their least and median over
// the runs (--benchmark_repetitions): the longest time any PC waited at the
// backup's gate (the data root's moment, which the backup holds alone), the
// longest single action of a PC during the backup and, for comparison,
// during as long a time without one, and the backup's longest hold of the
// moment. The aim: no writer waits a second for the backup. Run it on two
// cores (`taskset -c 0,1`).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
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


// Four order-taking PCs working until stopped; stop() learns the longest
// single action of any of them and the longest wait of any at the backup's
// gate; false when one failed to report.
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
  // The action that took longest (as the peer names it), its time and
  // the longest wait at the gate (ms).
  const QString& longestAction() const { return m_longestAction; }
  double longest() const { return m_longest; }
  double gateWait() const { return m_gate; }
  bool stop() {
    for (auto& p : m_peers) {
      p->terminate();
      if (!p->waitForFinished(600000)) {
        std::fprintf(stderr, "an order PC did not end\n");
        return false;
      }
      bool reported = false;
      for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // "<action> <done> <refused> <failed>": a new order's save that
        // was refused or failed fails the run.
        if (f.value(0) == "new" && f.size() == 4) {
          m_saved += f.value(1).toInt();
          m_notSaved += f.value(2).toInt() + f.value(3).toInt();
        }
        if (f.value(0) != "longest") continue;
        reported = true;
        m_gate = std::max(m_gate, f.value(3).toDouble());
        if (f.value(1).toDouble() <= m_longest) continue;
        m_longest = f.value(1).toDouble();
        m_longestAction = QString::fromUtf8(f.value(2));
      }
      if (!reported) {
        std::fprintf(stderr, "an order PC ended with %d without its figures: %s\n", p->exitCode(),
                     p->readAllStandardError().constData());
        return false;
      }
    }
    if (m_saved == 0 || m_notSaved > 0) {
      std::fprintf(stderr, "the order PCs saved %d new orders and had %d refused or failed\n", m_saved, m_notSaved);
      return false;
    }
    return true;
  }

 private:
  std::vector<std::unique_ptr<QProcess>> m_peers;
  QString m_longestAction;
  double m_longest = 0, m_gate = 0;
  int m_saved = 0, m_notSaved = 0;
};

// One repetition's figures (ms).
struct Run {
  double gateWait = 0, longestDuring = 0, longestWithout = 0, hold = 0;
  QString actionDuring, actionWithout;
  qint64 backup = 0;
};
std::vector<Run> g_runs;

void BM_BackupUnderFourOrderPeers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Run r;
    const QString archive = base() + "/load.zip";
    QFile::remove(archive);
    auto peers = std::make_unique<OrderPeers>();
    QElapsedTimer took;
    took.start();
    state.ResumeTiming();
    BackupRun run;
    QString error;
    const bool backedUp = run.ZipFiles(archive, kLoadPassword, &error);
    state.PauseTiming();
    r.backup = took.elapsed();
    // A failure ends the benchmark (the library allows no timing after it).
    if (!backedUp) {
      state.SkipWithError(qUtf8Printable(error));
      return;
    }
    if (!peers->stop()) {
      state.SkipWithError("an order PC did not report, or its saves were refused");
      return;
    }
    r.longestDuring = peers->longest();
    r.actionDuring = peers->longestAction();
    r.gateWait = peers->gateWait();
    r.hold = run.longestHoldMs();
    // The same PCs for as long without a backup.
    peers = std::make_unique<OrderPeers>();
    QThread::msleep(static_cast<unsigned long>(r.backup));
    if (!peers->stop()) {
      state.SkipWithError("an order PC did not report");
      return;
    }
    r.longestWithout = peers->longest();
    r.actionWithout = peers->longestAction();
    g_runs.push_back(r);
    state.ResumeTiming();
  }
}

// The least and the median of one figure over the runs.
std::pair<double, double> minMedian(double Run::*figure) {
  std::vector<double> v;
  for (const Run& r : g_runs) v.push_back(r.*figure);
  std::sort(v.begin(), v.end());
  if (v.empty()) return {0, 0};
  const size_t n = v.size();
  return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2};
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
  std::printf("\nData root: %lld MB, four order-taking PCs; per run (ms):\n", mb);
  std::printf("  %8s %12s %16s %16s %8s\n", "backup", "gate wait", "longest during", "longest without", "hold");
  for (const Run& r : g_runs)
    std::printf("  %8lld %12.1f %9.1f %-6s %9.1f %-6s %8.1f\n", static_cast<long long>(r.backup), r.gateWait,
                r.longestDuring, qUtf8Printable(r.actionDuring), r.longestWithout, qUtf8Printable(r.actionWithout),
                r.hold);
  const auto gate = minMedian(&Run::gateWait), during = minMedian(&Run::longestDuring),
             without = minMedian(&Run::longestWithout), hold = minMedian(&Run::hold);
  std::printf("  longest wait of a writer at the backup's gate: min %.1f, median %.1f ms (aim: under 1000 ms)\n",
              gate.first, gate.second);
  std::printf("  longest action of a PC during the backup: min %.1f, median %.1f ms\n", during.first, during.second);
  std::printf("  longest action of a PC as long without a backup: min %.1f, median %.1f ms\n", without.first,
              without.second);
  std::printf("  longest hold of the data root's moment: min %.1f, median %.1f ms\n", hold.first, hold.second);
  benchmark::Shutdown();
  benchsupport::removeDir(benchsupport::dir("backup-load-bench"));
  return 0;
}
