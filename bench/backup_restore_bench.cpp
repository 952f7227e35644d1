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
std::string local(const QString& p) { return QFile::encodeName(p).toStdString(); }

// Messages go to the standard error instead of a box.
class PrintMessages : public TxMessageHandler {
 public:
  void message(const QString& text) override { std::fprintf(stderr, "message: %s\n", qUtf8Printable(text)); }
  bool messageYN(const QString& text) override {
    message(text);
    return false;
  }
};

// A table of the schema `code` at `path` holding about `bytes` of records
// that read like a shop's (words and numbers from a small vocabulary, so
// they compress as real tables do).
void fillTable(const QString& path, const char* code, qint64 bytes, unsigned seed) {
  xbase::Table::create(local(path), xEngineFields(code));
  int headerLength = 0, recordLength = 0;
  {
    xbase::Table t;
    t.open(local(path));
    headerLength = static_cast<int>(t.headerLength());
    recordLength = static_cast<int>(t.recordLength());
  }
  static const char* words[] = {"서울", "치킨", "양념", "배달", "현금", "카드", "아파트", "101동", "비고", "주문",
                                "kim",  "lee",  "park", "choi", "A1",   "B2",   "010",    "02",    "완료", "취소"};
  std::mt19937 rng(seed);
  const auto& fields = xEngineFields(code);
  const qint64 rows = std::max<qint64>(1, bytes / recordLength);
  QFile f(path);
  f.open(QIODevice::ReadWrite);
  f.seek(headerLength);
  std::string rec;
  std::string block;
  for (qint64 r = 0; r < rows; ++r) {
    rec.assign(1, ' ');
    for (const xbase::Field& fd : fields) {
      std::string v;
      if (fd.type == 'N') {
        v = std::to_string(rng() % 100000);
        v = std::string(fd.width > static_cast<int>(v.size()) ? fd.width - v.size() : 0, ' ') + v;
      } else if (fd.type == 'M') {
        v = std::string(10, ' ');
      } else {
        while (static_cast<int>(v.size()) < fd.width) {
          const QByteArray w = xToCP949(QString::fromUtf8(words[rng() % 20]));
          v += std::string(w.constData()) + " " + std::to_string(r % 977) + " ";
        }
      }
      v.resize(fd.width, ' ');
      rec += v;
    }
    block += rec;
    if (block.size() > (1 << 20)) {
      f.write(block.data(), static_cast<qint64>(block.size()));
      block.clear();
    }
  }
  f.write(block.data(), static_cast<qint64>(block.size()));
  // The record count in the header.
  unsigned char count[4] = {static_cast<unsigned char>(rows), static_cast<unsigned char>(rows >> 8),
                            static_cast<unsigned char>(rows >> 16), static_cast<unsigned char>(rows >> 24)};
  f.seek(4);
  f.write(reinterpret_cast<const char*>(count), 4);
}

// The data root: day tables (65%), the history (15%), memo files (5%),
// pictures that do not compress (15%).
void makeRoot(qint64 total) {
  QDir(root()).removeRecursively();
  for (const char* d : {"DATA", "MEMO", "IMAGE", "LOG"}) QDir().mkpath(root() + "/" + d);
  const qint64 dayBytes = small() ? 256 * 1024 : 16 * 1024 * 1024;
  int days = 0;
  for (qint64 done = 0; done < total * 65 / 100; done += dayBytes, ++days)
    fillTable(root() + QStringLiteral("/DATA/P2403%1.DBF").arg(days + 1, 2, 10, QLatin1Char('0')), "DAY", dayBytes,
              static_cast<unsigned>(days));
  fillTable(root() + "/DQH.DBF", "DQH", total * 15 / 100, 7);
  fillTable(root() + "/DQM.DBF", "DQM", 1024 * 1024, 8);
  xbase::Table::create(local(root() + "/KVBACK.DBF"), xEngineFields("KVBACK"));
  std::mt19937 rng(11);
  const qint64 memoBytes = 4096;
  for (qint64 i = 0, n = total * 5 / 100 / memoBytes; i < n; ++i) {
    QFile m(root() + QStringLiteral("/MEMO/DQM-%1.TXT").arg(i));
    m.open(QIODevice::WriteOnly);
    QByteArray text;
    while (text.size() < memoBytes)
      text += "2024.03.05 " + QByteArray::number(rng() % 1000) + " 양념치킨 2 배달 완료\r\n";
    m.write(text.left(memoBytes));
  }
  const qint64 pictureBytes = small() ? 64 * 1024 : 256 * 1024;
  for (qint64 i = 0, n = std::max<qint64>(1, total * 15 / 100 / pictureBytes); i < n; ++i) {
    QFile p(root() + QStringLiteral("/IMAGE/M%1.OLE").arg(i));
    p.open(QIODevice::WriteOnly);
    QByteArray bytes(static_cast<int>(pictureBytes), '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    p.write(bytes);
  }
  QFile ini(root() + "/LOG/KVSHARED.INI");
  ini.open(QIODevice::WriteOnly);
  ini.write("[A]\r\nB=1\r\n");
  ::sync();
}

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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The program folder is the data root (its LOG holds the archive password).
  qputenv("ORDERDESK_HOME", QFile::encodeName(root()));
  QApplication app(argc, argv);
  PrintMessages messages;
  xSetMessageHandler(&messages);
  const qint64 mb = small() ? 8 : benchsupport::envLong("BACKUP_BENCH_MB", 1024);
  makeRoot(mb * 1024 * 1024);
  xEnsureLogFolder();
  xStoreBackupPassword(kPassword);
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
  xSetMessageHandler(nullptr);
  benchsupport::removeDir(benchsupport::dir("backup-bench"));
  return 0;
}
