// A call on CallDesk's call-log window, from the ring to the screen as the
// shop sees it, over a call log of 13, 3,000 (one busy day) and 20,000 rows
// (the grid holds the newest 9,000 of them), with 200,000 customers and
// 20,000 companies to look the caller up in: the frame of a model 7 box
// written on a pseudo-terminal (the ring), the serial port's read and
// decode, the look-up of the caller (a registered customer), the KVCIDT.DBF
// row committed at the table's level, the notice panes, the new grid row
// made current, and the paint of the grid and the notice pane; with BIGON
// also the large display. Each timed call ends when every one of those has
// painted after the ring and its window's backing store has been flushed
// (the platform holds the pixels: offscreen, its image; on X, the server
// has been sent them). `cpu_ms` is the program's CPU time per call.
// At the end it prints the median and the 90th percentile per log size
// (aim: the 3,000-row median under 10 ms), and the medians of the steps:
// ring to the look-up (the port and the decoder), the look-up, the
// look-up's end to the grid's new row (the log's row written), the row to
// the notice, and the notice to the last paint. Run pinned, several times
// in one go:
//   taskset -c 6,7 build/bench/calllog_ring_bench --benchmark_repetitions=3
// XBASE_BENCH_SMALL=1 uses 13, 300 and 2,000 rows and 2,000 customers (CI).
#include "BenchSchema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <QString>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "calldesk/CallerFrames.h"
#include "calldesk/CallerLookup.h"
#include "calldesk/CallerSettings.h"
#include "calldesk/uKVCallerBig.h"
#include "calldesk/uKVCallerMain.h"
#include "settings/xIniFile.h"
#include "settings/xPorts.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "testsupport/PtyDevice.h"

namespace {

using benchsupport::small;
long rowsOf(long size) { return small() && size > 13 ? size / 10 : size; }
long customers() { return small() ? 2000 : 200000; }

const std::string& dir() { return benchsupport::dir("calllog-ring-bench"); }

std::string two(long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string pad(long v, int width) {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? size_t(width) - s.size() : 0, '0') + s;
}

// The mobile number of customer i (in its search text with a Seoul number).
std::string mobileOf(long i) { return "010" + pad(i * 7 % 100000000, 8); }

// The customer and company masters, in the folder `masters`.
void createMasters(const std::string& masters) {
  if (std::filesystem::exists(masters + "/KVC.DBF")) return;
  std::filesystem::create_directories(masters);
  const QByteArray name = xToCP949(QStringLiteral("홍길동")), corp = xToCP949(QStringLiteral("한빛상사"));
  const QByteArray addr = xToCP949(QStringLiteral("서울시 중구 세종대로"));
  auto view = [](const QByteArray& b) { return std::string_view(b.constData(), size_t(b.size())); };
  benchsupport::fillNewTable(masters + "/DQM.DBF", "DQM", customers(), [&](xbase::Table& t, long i) {
    t.replace("KVM01", view(name));
    t.replace("KVM05", pad(i + 1, 10));
    t.replace("KVM32", view(addr));
    t.replace("KVM65", mobileOf(i + 1) + " 02" + pad(i + 1, 7));
  });
  benchsupport::fillNewTable(masters + "/KVC.DBF", "KVC", customers() / 10, [&](xbase::Table& t, long i) {
    t.replace("KVM01", view(corp));
    t.replace("KVM05", pad(i + 1, 10));
    t.replace("KVM32", view(addr));
    t.replace("KVM65", "031" + pad(i + 1, 7) + " 070" + pad((i + 1) * 3, 8));
  });
}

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

using Clock = std::chrono::steady_clock;

// Notes when each watched widget last stood painted on the screen: a
// widget paints inside the handling of its window's update request (or
// exposure), which ends by flushing the window's backing store; the time
// is taken when that outermost event has been handled whole.
class PaintWatch : public QObject {
 public:
  std::map<QObject*, Clock::time_point> painted;
  std::vector<QObject*> pending;
  void watch(QWidget* w) { w->installEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) pending.push_back(o);
    return false;
  }
  void eventHandled() {
    if (pending.empty()) return;
    const auto now = Clock::now();
    for (QObject* o : pending) painted[o] = now;
    pending.clear();
  }
  // Lets the program work until every one of `widgets` painted since `since`
  // (at most a second); the last of those paints, or nothing.
  std::optional<Clock::time_point> waitFor(const std::vector<QWidget*>& widgets, Clock::time_point since) {
    const auto until = Clock::now() + std::chrono::seconds(1);
    for (;;) {
      Clock::time_point last = since;
      bool all = true;
      for (QWidget* w : widgets) {
        const auto it = painted.find(w);
        if (it == painted.end() || it->second < since) {
          all = false;
          break;
        }
        last = std::max(last, it->second);
      }
      if (all) return last;
      if (Clock::now() > until) return std::nullopt;
      QApplication::processEvents(QEventLoop::AllEvents);
    }
  }
};

PaintWatch* g_watch = nullptr;

// Tells the paint watch when an event handled outside any other has ended.
class WatchedApp : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* o, QEvent* e) override {
    ++m_depth;
    const bool handled = QApplication::notify(o, e);
    if (--m_depth == 0 && g_watch) g_watch->eventHandled();
    return handled;
  }

 private:
  int m_depth = 0;
};

// The times of every call (ms) by benchmark (log rows, large display), over
// all runs: the whole and its steps.
struct Steps {
  std::vector<double> whole, toLookup, lookup, toRow, toNotice, toPaint;
};
std::map<std::pair<long, bool>, Steps>& ringTimes() {
  static std::map<std::pair<long, bool>, Steps> times;
  return times;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const size_t lo = size_t(at);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

CallerLookup& lookup() {
  static CallerLookup l(QString::fromStdString(dir() + "/masters"));
  return l;
}

// range(0): the rows of the call log before the first call; range(1): the
// large display on (BIGON).
void BM_RingToScreen(benchmark::State& state) {
  const long rows = rowsOf(state.range(0));
  const bool big = state.range(1) != 0;
  const std::string root = dir() + "/log" + std::to_string(rows);
  createLog(root + "/KVCIDT.DBF", rows);
  CallerLookup& masters = lookup();
  masters.refreshDigitIndex();  // made on its own thread while the line is quiet
  odtest::PtyDevice box;
  if (!box.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  xSetPortDevice(QStringLiteral("COM1"), QString::fromStdString(box.slavePath()));
  xIniWrite(xCallerIniPath(), QStringLiteral("SET"), QStringLiteral("BIGON"),
            big ? QStringLiteral("Y") : QStringLiteral("N"));
  xDataSet log;
  OpenKVCIDT(QString::fromStdString(root), log, false);
  const uint32_t before = log.table().recCount();
  auto w = std::make_unique<TFormKVCallerMain>();
  w->LogTable = &log;
  Clock::time_point lookupStart{}, lookupEnd{}, rowAt{}, noticeAt{};
  w->OnLookupCaller = [&](const QString& n, const QString& mode, TCallerData& d) {
    lookupStart = Clock::now();
    masters.LookupCallerCustomer(n, mode, d);
    lookupEnd = Clock::now();
  };
  QObject::connect(w->Grid, &QAbstractItemModel::rowsInserted, [&] { rowAt = Clock::now(); });
  w->StartCallerSources(true);
  w->show();
  w->TimerNetwork->stop();  // another PC's calls are not measured here
  if (!w->serial().isOpen(1)) {
    state.SkipWithError("the port did not open");
    return;
  }
  PaintWatch watch;
  g_watch = &watch;
  watch.watch(w->AdvStringGrid1->viewport());
  QPlainTextEdit* pane =
      w->settings().text(QStringLiteral("SCRIS")) == QLatin1String("2") ? w->MemoCID_L : w->MemoCID_R;
  watch.watch(pane->viewport());
  QObject::connect(pane, &QPlainTextEdit::textChanged, [&] { noticeAt = Clock::now(); });
  std::vector<QWidget*> shown{w->AdvStringGrid1->viewport(), pane->viewport()};
  if (big) {
    watch.watch(w->Big);
    shown.push_back(w->Big);
  }
  watch.waitFor({w->AdvStringGrid1->viewport()}, Clock::time_point{});
  const int shownBefore = w->Grid->rowCount();
  long call = 0;
  double cpu = 0;
  Steps& steps = ringTimes()[{state.range(0), big}];
  for (auto _ : state) {
    ++call;
    const long customer = (call * 7919) % customers() + 1;
    const QByteArray frame = callerframes::callStarCall(1, "12131030", QByteArray::fromStdString(mobileOf(customer)));
    lookupStart = lookupEnd = rowAt = noticeAt = Clock::time_point{};
    const double c0 = cpuSeconds();
    const auto ring = Clock::now();
    box.write(std::string_view(frame.constData(), size_t(frame.size())));
    const auto done = watch.waitFor(shown, ring);
    cpu += cpuSeconds() - c0;
    if (!done || lookupEnd < ring || rowAt < ring || noticeAt < ring) {
      state.SkipWithError("the call did not reach the screen within a second");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*done - ring).count());
    steps.whole.push_back(ms(ring, *done));
    steps.toLookup.push_back(ms(ring, lookupStart));
    steps.lookup.push_back(ms(lookupStart, lookupEnd));
    steps.toRow.push_back(ms(lookupEnd, rowAt));
    steps.toNotice.push_back(ms(rowAt, noticeAt));
    steps.toPaint.push_back(ms(noticeAt, *done));
    if (w->Grid->at(w->Grid->rowCount() - 1).row.custNo.trimmed().toLong() != customer) {
      state.SkipWithError("the call's row does not show its customer");
      break;
    }
    if (big) {
      // The clerk closes the large display; the next call rings seconds
      // later, not while the window system is still taking it down.
      w->Big->hide();
      const auto settled = Clock::now() + std::chrono::milliseconds(50);
      while (Clock::now() < settled) QApplication::processEvents(QEventLoop::AllEvents, 5);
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
  w->serial().CloseAllPorts();
  g_watch = nullptr;
  state.counters["log_rows"] = double(rows);
  state.counters["cpu_ms"] = call ? cpu * 1e3 / double(call) : 0;
  w.reset();
}

BENCHMARK(BM_RingToScreen)
    ->ArgsProduct({{13, 3000, 20000}, {0, 1}})
    ->ArgNames({"rows", "big"})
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
  WatchedApp app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  createMasters(dir() + "/masters");
  // A model 7 box on COM1 (mapped to a pseudo-terminal by each run); the
  // other ports off; the box's own time stamps.
  xEnsureLogFolder();
  for (int p = 1; p <= 5; ++p)
    xIniWrite(xCallerIniPath(), QStringLiteral("SET"), QStringLiteral("CIDP%1").arg(p),
              p == 1 ? QStringLiteral("Y") : QStringLiteral("N"));
  xIniWrite(xCallerIniPath(), QStringLiteral("SET"), QStringLiteral("CIDIS"), QStringLiteral("7"));
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nRing to screen, every call of every run, %ld customers (aim: 3,000 rows, median under 10 ms):\n",
              customers());
  for (const auto& [key, s] : ringTimes()) {
    if (s.whole.empty()) continue;
    std::printf(
        "  %6ld log rows%s: median %6.2f ms, p90 %6.2f ms, %3zu calls; medians of the steps: port and "
        "decoder %5.2f, look-up %5.2f, log row %5.2f, notice %5.2f, paint %5.2f ms\n",
        rowsOf(key.first), key.second ? ", large display" : "               ", quantile(s.whole, 0.5),
        quantile(s.whole, 0.9), s.whole.size(), quantile(s.toLookup, 0.5), quantile(s.lookup, 0.5),
        quantile(s.toRow, 0.5), quantile(s.toNotice, 0.5), quantile(s.toPaint, 0.5));
  }
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
