// Backup and restore of a generated data root (1 GB; BACKUP_BENCH_MB sets
// another size, XBASE_BENCH_SMALL=1 a tiny one): the backup (each table
// group copied at its moment into files without names and deflated from
// them into the AES-256 archive; run it on two cores, `taskset -c 0,1`)
// beside `zip -r -q` of the same files, with a writer saving rows the whole
// time (its longest wait is printed, and the process's peak resident
// memory during the backup); the restore of that archive over a data root
// holding the same tables beside `7z x` of the same archive.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "BackupBenchRoot.h"
#include "BenchSupport.h"
#include "maintenance/backup/BackupRun.h"
#include "maintenance/restore/RestoreRun.h"
#include "platform/xbase/Table.h"
#include "foundation/settings/xSettings.h"
#include "foundation/tables/uLibKV.h"
#include "foundation/text/xCodePage.h"
#include "foundation/widgets/xMessageSeam.h"

namespace {

using benchsupport::small;

const QString kPassword = QStringLiteral("Bench-Pass-2024");

QString base() { return QString::fromStdString(benchsupport::dir("backup-bench")); }
QString root() { return base() + "/root"; }
using backupbench::local;

// A writer saving rows to the history table while the backup runs, in a
// process of its own; stop() returns its longest wait for one save (ms).
class Writer {
 public:
  Writer() {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      ::close(fds[0]);
      static std::atomic<bool> stop{false};
      std::signal(SIGTERM, [](int) { stop = true; });
      double longest = 0;
      long saves = 0;
      xbase::Table t;
      t.open(local(root() + "/DQM.DBF"));
      int text = 0;
      while (t.fields()[static_cast<size_t>(text)].type != 'C') ++text;
      while (!stop) {
        QElapsedTimer e;
        e.start();
        t.appendBlank();
        t.replace(text, std::string("writer"));
        t.commit();
        t.unlockRecord(t.recNo());
        longest = std::max(longest, e.nsecsElapsed() / 1e6);
        ++saves;
        usleep(2000);
      }
      char line[64];
      const int n = std::snprintf(line, sizeof line, "%.1f %ld", longest, saves);
      (void)!::write(fds[1], line, static_cast<size_t>(n));
      _exit(0);
    }
    ::close(fds[1]);
    m_pipe = fds[0];
  }
  double stop(long* saves) {
    ::kill(m_pid, SIGTERM);
    char line[64] = {};
    (void)!::read(m_pipe, line, sizeof line - 1);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    ::close(m_pipe);
    double longest = 0;
    std::sscanf(line, "%lf %ld", &longest, saves);
    return longest;
  }

 private:
  pid_t m_pid = 0;
  int m_pipe = -1;
};

// The peak of the process's resident memory (VmHWM, kB) since the last
// reset; the reset (clear_refs 5) starts a new peak from what is resident.
void resetPeakResident() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}
long peakResidentKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

double g_longestWait = 0;
long g_peakBeforeKb = -1, g_peakBackupKb = -1;
qint64 g_archiveBytes = 0, g_zipBytes = 0;
long g_saves = 0;

QString archive() { return base() + "/backup.zip"; }

void BM_Backup(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(archive());
    Writer writer;
    resetPeakResident();
    g_peakBeforeKb = peakResidentKb();
    state.ResumeTiming();
    BackupRun run;
    QString error;
    if (!run.ZipFiles(archive(), kPassword, &error)) state.SkipWithError(qUtf8Printable(error));
    state.PauseTiming();
    g_peakBackupKb = peakResidentKb();
    g_archiveBytes = QFileInfo(archive()).size();
    long saves = 0;
    g_longestWait = std::max(g_longestWait, writer.stop(&saves));
    g_saves += saves;
    state.ResumeTiming();
  }
}

void BM_ZipR(benchmark::State& state) {
  const QString out = base() + "/zip-r.zip";
  for (auto _ : state) {
    QFile::remove(out);
    QProcess zip;
    zip.setWorkingDirectory(root());
    zip.start("zip", {"-r", "-q", out, "."});
    zip.waitForFinished(-1);
    if (zip.exitCode() != 0) state.SkipWithError("zip failed");
  }
  g_zipBytes = QFileInfo(out).size();
  QFile::remove(out);
}

void BM_Restore(benchmark::State& state) {
  for (auto _ : state) {
    RestoreRun run(archive(), root());
    // Where the time goes: the phases' ends as the restore reports them.
    QElapsedTimer clock;
    clock.start();
    QString last;
    run.setStepHook([&](const QString& step) {
      const QString phase = step.section(' ', 0, 0);
      if (phase == last) return;
      if (!last.isEmpty()) std::fprintf(stderr, "restore: %s done at %lld ms\n", qUtf8Printable(last), clock.elapsed());
      last = phase;
    });
    if (!run.Run()) state.SkipWithError("restore refused");
    std::fprintf(stderr, "restore: %s done at %lld ms\n", qUtf8Printable(last), clock.elapsed());
    state.PauseTiming();
    QDir(root() + "/BackUp").removeRecursively();
    ::sync();
    state.ResumeTiming();
  }
}

void BM_7zX(benchmark::State& state) {
  const QString out = base() + "/7z-out";
  for (auto _ : state) {
    state.PauseTiming();
    QDir(out).removeRecursively();
    ::sync();
    state.ResumeTiming();
    QProcess z;
    z.start("7z", {"x", "-y", "-bd", "-p" + kPassword, "-o" + out, archive()});
    z.waitForFinished(-1);
    if (z.exitCode() != 0) state.SkipWithError("7z failed");
  }
  QDir(out).removeRecursively();
}

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ZipR)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_7zX)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const qint64 mb = small() ? 8 : benchsupport::envLong("BACKUP_BENCH_MB", 1024);
  backupbench::BenchStart start(argc, argv, root(), mb, kPassword);
  benchmark::Initialize(&argc, argv);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nData root: %lld MB\n", mb);
  reporter.printRatio("backup / zip -r (aim: at most 0.5)", "BM_Backup", "BM_ZipR");
  reporter.printRatio("restore / 7z x (aim: at most 0.5)", "BM_Restore", "BM_7zX");
  std::printf("  longest wait of a writer during the backup: %.1f ms (%ld saves)\n", g_longestWait, g_saves);
  std::printf("  resident memory: %.1f MB before the backup, at most %.1f MB during it\n", g_peakBeforeKb / 1024.0,
              g_peakBackupKb / 1024.0);
  std::printf("  archive: %.1f MB; zip -r: %.1f MB\n", g_archiveBytes / 1048576.0, g_zipBytes / 1048576.0);
  benchmark::Shutdown();
  benchsupport::removeDir(benchsupport::dir("backup-bench"));
  return 0;
}
