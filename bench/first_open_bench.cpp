// The first open of the customer screen after a restore: DQM.DBF of 200,000
// customers without its index file, so the index is made behind the screen,
// beside the same open with the index in place. Each open runs in a process
// of its own (offscreen), with the index-making window installed as
// OrderDesk has it, and reports the time from show() to the screen standing
// on its first customer, the CPU time its threads used meanwhile (`cpu_ms`,
// which a loaded machine does not stretch as it does the time), the time
// and CPU time until the index is whole and the screen in its order
// (`whole_ms`, `whole_cpu_ms`), its anonymous memory afterwards (RssAnon)
// and its peak resident memory (VmHWM). The open
// that makes the index also tells how evenly the window's percentage follows
// the time gone: the share of the making's time spent reading the records,
// the percentage the window shows when the reading ends, and the largest gap
// between the percentage and the share of the time gone at any report.
// The targets: the open without the index under 1.2 s (to the first
// customer), and the anonymous memory once the index is whole within 20 MB
// of the open with the index.
// XBASE_BENCH_SMALL=1 uses 2,000 customers (CI). A data root in the folder
// named by XBASE_BENCH_DIR is kept and used again by the next run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "customers/master/uDQGuest.h"
#include "platform/xbase/Table.h"
#include "tables/xFirstStart.h"
#include "tables/xIndexBuild.h"
#include "tables/xSchema.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::small;
long customers() { return small() ? 2000 : 200000; }
const std::string& dir() { return benchsupport::dir("first-open-bench"); }

struct Figures {
  double ms = 0;
  double cpuMs = 0;                    // the process's CPU time (every thread, user and system) during the open
  double wholeMs = 0, wholeCpuMs = 0;  // the same until the index is whole
  double anonMb = 0;
  double peakMb = 0;
  double readTimePct = 0;  // of the making's time, until the last record read
  double readBarPct = 0;   // what the window shows then
  double barGapPct = 0;    // the largest gap between the percentage and the time gone
  bool ok = false;
};

// The making's reports with the moment each came, on the making's thread.
struct Report {
  qint64 ns;
  uint64_t done, total;
};

// The window's percentage against the time gone, over the reports of one
// making of `records` records.
void weighReports(const std::vector<Report>& reports, uint32_t records, Figures& f) {
  if (reports.size() < 2 || records == 0) return;
  const double first = double(reports.front().ns), span = double(reports.back().ns) - first;
  if (span <= 0) return;
  bool read = false;
  for (const Report& r : reports) {
    const double timePct = (double(r.ns) - first) * 100.0 / span;
    const double barPct = xIndexBuildPercent(records, r.done, r.total);
    f.barGapPct = std::max(f.barGapPct, std::abs(barPct - timePct));
    if (!read && r.done >= records) {
      read = true;
      f.readTimePct = timePct;
      f.readBarPct = barPct;
    }
  }
}

// A field of /proc/self/status in kB.
double statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size());
  return 0;
}

// The CPU time this process has used so far, in ms.
double cpuMsSoFar() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// In a child: the customer screen shown on the data root; the figures go
// back through the pipe.
[[noreturn]] void openScreen(int out) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "first_open_bench";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  std::vector<Report> reports;
  uint32_t reportedRecords = 0;
  QElapsedTimer making;
  making.start();
  // The window as OrderDesk installs it, with the reports noted on the way.
  xSetIndexBuildRunner([&](const QString& table, uint32_t records, const xIndexBuildWork& build) {
    reportedRecords = records;
    xRunIndexBuildWithWindow(300, table, records, [&](const xIndexBuildProgress& progress) {
      build([&](uint64_t done, uint64_t total) {
        reports.push_back({making.nsecsElapsed(), done, total});
        if (progress) progress(done, total);
      });
    });
  });
  Figures f;
  try {
    QElapsedTimer clock;
    const double cpuBefore = cpuMsSoFar();
    clock.start();
    TFormDQGuest screen;
    screen.show();
    QCoreApplication::processEvents();
    f.ms = double(clock.nsecsElapsed()) / 1e6;
    f.cpuMs = cpuMsSoFar() - cpuBefore;
    while (screen.indexBeingMade()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.wholeMs = double(clock.nsecsElapsed()) / 1e6;
    f.wholeCpuMs = cpuMsSoFar() - cpuBefore;
    f.anonMb = statusKb("RssAnon") / 1024.0;
    f.peakMb = statusKb("VmHWM") / 1024.0;
    weighReports(reports, reportedRecords, f);
    f.ok = true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "first_open_bench: %s\n", e.what());
  }
  if (write(out, &f, sizeof f) != ssize_t(sizeof f)) _exit(1);
  _exit(0);
}

Figures runOpen() {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    openScreen(fds[1]);
  }
  close(fds[1]);
  Figures f;
  if (read(fds[0], &f, sizeof f) != ssize_t(sizeof f)) f.ok = false;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return f;
}

// The data root laid out as at a first start, with the customer table
// replaced by one of customers() customers.
bool prepare() {
  static const bool done = [] {
    const std::string d = dir();
    setenv("ORDERDESK_HOME", d.c_str(), 1);
    if (std::getenv("XBASE_BENCH_DIR") && std::filesystem::exists(d + "/DQM.DBF")) {
      // A root of an earlier run, kept by naming its folder: used as it
      // stands when it holds as many customers.
      try {
        xbase::Table t;
        t.open(d + "/DQM.DBF");
        if (t.recCount() == uint32_t(customers())) return true;
      } catch (const std::exception&) {
      }
    }
    const pid_t pid = fork();
    if (pid == 0) {
      int argc = 1;
      char name[] = "first_open_bench";
      char* argv[] = {name, nullptr};
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      QApplication app(argc, argv);
      try {
        xFirstStart(QString::fromStdString(d));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "first_open_bench: %s\n", e.what());
        _exit(1);
      }
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::filesystem::remove(d + "/DQM.DBF");
    std::filesystem::remove(d + "/DQM.NSX");
    std::vector<xbase::Field> fields;
    for (const xFieldDef& f : xSchema("DQM").fields) fields.push_back({f.name, f.type, f.width, 0, 0});
    xbase::Table::create(d + "/DQM.DBF", fields);
    xbase::Table t;
    xbase::OpenOptions o;
    o.exclusive = true;
    t.open(d + "/DQM.DBF", o);
    t.setCommitLevel(xbase::CommitLevel::Normal);  // a set-up, not a flush per customer
    // Customers as a shop has them: names, addresses, telephones and dates
    // that vary, numbered out of record order, so every tag's sort has work.
    std::vector<std::string> names, places;
    const QString family = QStringLiteral("김이박최정강조윤장임한오서신권황안송류홍"),
                  given = QStringLiteral("민서지현우준영수정하은도윤호진성연희경태");
    for (QChar f : family)
      for (QChar g1 : given)
        for (QChar g2 : given) names.push_back(xToCP949(QString(f) + g1 + g2).toStdString());
    for (const char* gu : {"중구", "강남구", "서초구", "마포구", "송파구", "분당구", "관악구", "노원구"})
      for (const char* road : {"세종대로", "테헤란로", "판교역로", "월드컵로", "올림픽로", "중앙로", "시청로"})
        places.push_back(
            xToCP949(QStringLiteral("서울시 ") + QString::fromUtf8(gu) + QLatin1Char(' ') + QString::fromUtf8(road))
                .toStdString());
    uint64_t seed = 88172645463325252ull;
    const auto draw = [&seed](uint64_t below) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      return long(seed % below);
    };
    const auto date = [&] {
      return std::to_string(2015 + draw(12)) + "." + benchsupport::pad(1 + draw(12), 2, '0') + "." +
             benchsupport::pad(1 + draw(28), 2, '0');
    };
    const long n = customers();
    for (long i = 1; i <= n; ++i) {
      const std::string& name = names[size_t(draw(names.size()))];
      const std::string place = places[size_t(draw(places.size()))] + " " + std::to_string(1 + draw(400));
      const std::string tel =
          "02" + benchsupport::pad(200 + draw(800), 3, '0') + benchsupport::pad(draw(10000), 4, '0');
      const std::string mobile = "010" + benchsupport::pad(draw(100000000), 8, '0');
      t.appendBlank();
      t.replace("KVM00", benchsupport::pad(draw(1000000000000000ll), 16, '0'));
      t.replace("KVM01", name);
      t.replace("KVM05", benchsupport::pad(i * 7919 % n + 1, 10));  // a permutation: 7919 is a prime not dividing n
      t.replace("KVM12", mobile);
      t.replace("KVM31", benchsupport::pad(draw(100000), 5, '0'));
      t.replace("KVM32", place);
      t.replace("KVM34", tel);
      t.replace("KVM65", name + tel + mobile + place);
      t.replace("DQM01", date());
      t.replace("DQM07", place);
      t.replace("DQM12", name);
      t.replace("DQM15", date());
      t.commit();
    }
    t.close();
    return true;
  }();
  return done;
}

void measure(benchmark::State& state, bool withIndex) {
  if (!prepare()) {
    state.SkipWithError("the data root could not be laid out");
    return;
  }
  const std::string nsx = dir() + "/DQM.NSX";
  Figures last;
  for (auto _ : state) {
    state.PauseTiming();
    if (!withIndex)
      std::filesystem::remove(nsx);
    else if (!std::filesystem::exists(nsx) && !runOpen().ok)  // made once by an open
      state.SkipWithError("the open that makes the index failed");
    state.ResumeTiming();
    last = runOpen();
    if (!last.ok) {
      state.SkipWithError("the customer screen did not open");
      break;
    }
    state.SetIterationTime(last.ms / 1000.0);
  }
  state.counters["anon_MB"] = last.anonMb;
  state.counters["cpu_ms"] = last.cpuMs;
  state.counters["whole_ms"] = last.wholeMs;
  state.counters["whole_cpu_ms"] = last.wholeCpuMs;
  state.counters["peak_MB"] = last.peakMb;
  if (!withIndex) {
    state.counters["read_time_%"] = last.readTimePct;
    state.counters["read_bar_%"] = last.readBarPct;
    state.counters["bar_gap_%"] = last.barGapPct;
  }
}

void BM_CustomerScreenWithoutIndex(benchmark::State& state) { measure(state, false); }
void BM_CustomerScreenWithIndex(benchmark::State& state) { measure(state, true); }

}  // namespace

int main(int argc, char** argv) {
  const int runs = small() ? 1 : 3;
  benchmark::RegisterBenchmark("BM_CustomerScreenWithIndex", BM_CustomerScreenWithIndex)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(runs);
  benchmark::RegisterBenchmark("BM_CustomerScreenWithoutIndex", BM_CustomerScreenWithoutIndex)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(runs);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nFirst open of the customer screen, %ld customers, without its index / with it (wall):\n", customers());
  reporter.printRatio("open", "BM_CustomerScreenWithoutIndex", "BM_CustomerScreenWithIndex");
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
