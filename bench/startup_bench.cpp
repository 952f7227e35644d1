// OrderDesk's start: from the start of the program to its main window,
// beside a bare Qt window (this program run with --bare-window: a
// QApplication and an empty QMainWindow), each run as its own process on the
// offscreen platform and closed at the first pass of its event loop
// ("--close-after 0"). OrderDesk runs on a demo data root made once. Each run
// reports its wall time; the counters give the CPU time (user + system) and
// the peak resident memory of the last run.
// The targets: within 0.15 s of the bare window, and at most 55 MB at the
// peak, which comes once the start has made all it makes after the main
// window (BM_OrderDeskWithAllScreens; the long-lived screens themselves are
// made at their first use).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "testsupport/TestPaths.h"

namespace {

std::string g_self;

struct Run {
  double wall = 0;  // s
  double cpu = 0;   // s
  double rssMb = 0;
  int status = -1;
};

// Runs `args` with the offscreen platform and ORDERDESK_HOME set.
Run runProgram(const std::vector<std::string>& args) {
  Run r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ORDERDESK_HOME", benchsupport::dir("startup-bench").c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Qt's chatter about the platform stays out of the figures.
    if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage use{};
  if (pid > 0 && wait4(pid, &status, 0, &use) == pid) {
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.cpu = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    r.rssMb = double(use.ru_maxrss) / 1024.0;
  }
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

void measure(benchmark::State& state, const std::vector<std::string>& args) {
  Run last;
  double cpu = 0;
  long n = 0;
  for (auto _ : state) {
    last = runProgram(args);
    if (last.status != 0) {
      state.SkipWithError("the program did not end cleanly");
      break;
    }
    state.SetIterationTime(last.wall);
    cpu += last.cpu;
    ++n;
  }
  if (n) {
    state.counters["CPU_ms"] = cpu / double(n) * 1000.0;
    state.counters["RSS_MB"] = last.rssMb;
  }
}

void BM_BareWindow(benchmark::State& state) { measure(state, {g_self, "--bare-window"}); }

void BM_OrderDeskToMainWindow(benchmark::State& state) {
  static const bool demo = [] {
    // The demo data root, laid out and filled once.
    return runProgram({ORDERDESK_EXE, "--demo", "--close-after", "0"}).status == 0;
  }();
  if (!demo) {
    state.SkipWithError("orderdesk --demo failed");
    return;
  }
  measure(state, {ORDERDESK_EXE, "--close-after", "0"});
}

// The same start left running for 1.5 s, by when what the start makes after
// the main window is all there: its peak memory and CPU time are those of
// the whole start (the wall time is mostly the wait).
void BM_OrderDeskWithAllScreens(benchmark::State& state) {
  if (runProgram({ORDERDESK_EXE, "--close-after", "0"}).status != 0) {  // the demo root is made above
    state.SkipWithError("orderdesk failed");
    return;
  }
  measure(state, {ORDERDESK_EXE, "--close-after", "1500"});
}


int bareWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("bare"));
  w.show();
  QTimer::singleShot(0, &w, [&w] { w.close(); });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return bareWindow(argc, argv);
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  g_self = len > 0 ? std::string(self, size_t(len)) : std::string(argv[0]);
  benchsupport::dir("startup-bench");  // made before the first child asks for it
  // XBASE_BENCH_SMALL (CI): three starts of each.
  const int runs = benchsupport::small() ? 3 : 9;
  benchmark::RegisterBenchmark("BM_BareWindow", BM_BareWindow)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(runs);
  benchmark::RegisterBenchmark("BM_OrderDeskToMainWindow", BM_OrderDeskToMainWindow)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(runs);
  benchmark::RegisterBenchmark("BM_OrderDeskWithAllScreens", BM_OrderDeskWithAllScreens)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(benchsupport::small() ? 1 : 3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOrderDesk to its main window / the bare Qt window (wall):\n");
  reporter.printRatio("start", "BM_OrderDeskToMainWindow", "BM_BareWindow");
  const auto od = reporter.perItem.find("BM_OrderDeskToMainWindow"), bare = reporter.perItem.find("BM_BareWindow");
  if (od != reporter.perItem.end() && bare != reporter.perItem.end())
    std::printf("  %-58s %6.0f ms\n", "difference (target: at most 150 ms)", od->second - bare->second);
  benchmark::Shutdown();
  benchsupport::removeDir(benchsupport::dir("startup-bench"));
  return 0;
}
