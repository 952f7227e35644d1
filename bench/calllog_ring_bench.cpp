// A call on CallDesk's call-log window, from the ring to the painted screen,
// over a call log of 13, 3,000 (one busy day) and 20,000 rows (the grid
// holds the newest 9,000 of them): the recorder's call (its KVCIDT.DBF row
// committed at the table's level, the notice panes, the new grid row made
// current) and the paint that follows it. Each timed call ends when the
// window has painted the grid after the ring. `cpu_ms` is the program's CPU
// time per call.
// The screen's work should not grow with the log: the ratios of the larger
// logs to the small one print at the end (aim: within 2; the 3,000-row
// median under 10 ms). Run pinned, several times in one go:
//   taskset -c 6,7 build/bench/calllog_ring_bench --benchmark_repetitions=5
// XBASE_BENCH_SMALL=1 uses 13, 300 and 2,000 rows (CI).
#include "BenchSchema.h"

#include <QApplication>
#include <QEvent>
#include <QString>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "calldesk/CallerSettings.h"
#include "calldesk/uKVCallerMain.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"

namespace {

using benchsupport::small;
long rowsOf(long size) { return small() && size > 13 ? size / 10 : size; }

const std::string& dir() { return benchsupport::dir("calllog-ring-bench"); }

std::string two(long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A call log of `rows` calls, 3,000 a day, as the recorder writes them.
void createLog(const std::string& path, long rows) {
  if (std::filesystem::exists(path)) return;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const QByteArray name = xToCP949(QStringLiteral("홍길동"));
  const QByteArray addr = xToCP949(QStringLiteral("서울시 중구 세종대로 110"));
  benchsupport::fillNewTable(path, "KVCIDT", rows, [&](xbase::Table& t, long i) {
    const long day = i / 3000, minute = i % 3000 * 1440 / 3000;
    t.replace("CIDDATE", "2026." + two(day / 28 % 12 + 1) + "." + two(day % 28 + 1));
    t.replace("CIDTIME", two(minute / 60) + ":" + two(minute % 60));
    t.replace("CIDTELE", "010-" + std::to_string(1000 + i % 9000) + "-" + std::to_string(1000 + i % 7919));
    t.replace("CIDDATA", "010" + std::to_string(1000 + i % 9000) + std::to_string(1000 + i % 7919));
    t.replace("CIDLINE", "L" + two(i % 4 + 1));
    if (i % 3) {
      t.replace("CIDSERI", std::to_string(i % 50000 + 1));
      t.replace("CIDNAME", std::string_view(name.constData(), size_t(name.size())));
      t.replace("CIDADDR", std::string_view(addr.constData(), size_t(addr.size())));
      t.replace("CIDMODE", "P");
    }
    t.replace("CIDSNUM", "k" + std::to_string(i));
    t.replace("CIDSTAT", "T");
  });
}

// Tells that the watched widget painted.
class PaintWatch : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted = true;
    return false;
  }
};

// Lets the window work until `watch` saw a paint (at most a second).
bool waitForPaint(PaintWatch& watch) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::seconds(1);
  while (!watch.painted && Clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents);
  return watch.painted;
}

// Every call's time (ms) by the log's rows, over all runs.
std::map<long, std::vector<double>>& ringTimes() {
  static std::map<long, std::vector<double>> times;
  return times;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// range(0): the rows of the call log before the first call.
void BM_RingToPainted(benchmark::State& state) {
  const long rows = rowsOf(state.range(0));
  const std::string root = dir() + "/log" + std::to_string(rows);
  createLog(root + "/KVCIDT.DBF", rows);
  xDataSet log;
  OpenKVCIDT(QString::fromStdString(root), log, false);
  const uint32_t before = log.table().recCount();
  auto w = std::make_unique<TFormKVCallerMain>();
  w->LogTable = &log;
  w->StartCallerSources(true);
  w->show();
  w->TimerNetwork->stop();  // another PC's calls are not measured here
  PaintWatch watch;
  w->AdvStringGrid1->viewport()->installEventFilter(&watch);
  waitForPaint(watch);
  const int shownBefore = w->Grid->rowCount();
  long call = 0;
  double cpu = 0;
  for (auto _ : state) {
    ++call;
    const QString at = QStringLiteral("2026.12.13 %1:%2")
                           .arg(10 + call / 60 % 12, 2, 10, QLatin1Char('0'))
                           .arg(call % 60, 2, 10, QLatin1Char('0'));
    const QString number = QStringLiteral("0299%1").arg(call % 1000000, 6, 10, QLatin1Char('0'));
    watch.painted = false;
    const double c0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    w->recorder()->RecordIncomingCall(1, 1, QString(), at, number, QString(), QString());
    const bool painted = waitForPaint(watch);
    const auto t1 = std::chrono::steady_clock::now();
    cpu += cpuSeconds() - c0;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    ringTimes()[state.range(0)].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (!painted) {
      state.SkipWithError("the window did not paint after the call");
      break;
    }
  }
  if (!state.error_occurred()) {
    if (log.table().recCount() != before + uint32_t(call)) state.SkipWithError("a call was not recorded");
    // The log keeps the calls of earlier repetitions: they count as rows
    // before this one's calls.
    const int expected = std::min<int>(int(before), CallLogFollower::kMaxRows) + int(call);
    if (shownBefore + int(call) != expected || w->Grid->rowCount() != expected)
      state.SkipWithError("the grid does not show every call");
    if (w->currentRow() != w->Grid->rowCount() - 1) state.SkipWithError("the newest call is not the current row");
  }
  state.counters["log_rows"] = double(rows);
  state.counters["cpu_ms"] = call ? cpu * 1e3 / double(call) : 0;
  w.reset();
}

BENCHMARK(BM_RingToPainted)
    ->Arg(13)
    ->Arg(3000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// The offscreen platform says at every call that it cannot raise a window.
void quietRaise(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (!text.contains(QLatin1String("does not support raise")))
    std::fprintf(stderr, "%d: %s\n", int(type), qPrintable(text));
}

}  // namespace

int main(int argc, char** argv) {
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  qInstallMessageHandler(quietRaise);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Serial ports off: the calls come from the benchmark.
  xEnsureLogFolder();
  for (int p = 1; p <= 5; ++p)
    xIniWrite(xCallerIniPath(), QStringLiteral("SET"), QStringLiteral("CIDP%1").arg(p), QStringLiteral("N"));
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nRing to painted, every call of every run (aim: the three within 2x; 3,000 rows under 10 ms):\n");
  const std::map<long, std::vector<double>>& times = ringTimes();
  const double base = times.count(13) ? median(times.at(13)) : 0;
  for (const auto& [size, v] : times) {
    if (v.empty()) continue;
    std::printf("  %6ld log rows: min %6.2f ms, median %6.2f ms, %3zu calls; median / 13 rows %5.2f\n", rowsOf(size),
                *std::min_element(v.begin(), v.end()), median(v), v.size(), base > 0 ? median(v) / base : 0.0);
  }
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
