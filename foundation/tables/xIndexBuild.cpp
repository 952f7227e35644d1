#include "tables/xIndexBuild.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "settings/xHeap.h"
#include "settings/xScreenFit.h"
#include "settings/xWindowPlace.h"

namespace {

xIndexBuildRunner& runnerSlot() {
  static xIndexBuildRunner runner;
  return runner;
}

// How many makings this thread waits for behind the window (one within
// another when a timer's open meets a second missing index).
thread_local int windowsUp = 0;

// Where the making's thread leaves its last report for the window's timer.
class BuildReports {
 public:
  void set(uint64_t done, uint64_t total) {
    std::lock_guard<std::mutex> g(m_lock);
    m_done = done;
    m_total = total;
  }
  std::pair<uint64_t, uint64_t> last() {
    std::lock_guard<std::mutex> g(m_lock);
    return {m_done, m_total};
  }

 private:
  std::mutex m_lock;
  uint64_t m_done = 0;
  uint64_t m_total = 0;
};

// The window: no close button, Esc and the window's close do nothing; it
// goes when the making ends.
class IndexBuildWindow : public QWidget {
 public:
  IndexBuildWindow(const QString& table, uint32_t records)
      : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
        m_table(table),
        m_records(records) {
    setObjectName(QStringLiteral("FormIndexBuild"));
    setWindowTitle(QStringLiteral(" 색인 만들기"));
    setWindowModality(Qt::ApplicationModal);
    auto* box = new QVBoxLayout(this);
    LabelTitle = new QLabel(xIndexBuildTitle(table, records, 0));
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);  // the title says the percentage
    LabelStep = new QLabel(xIndexBuildStep(records, 0, 0));
    LabelStep->setObjectName(QStringLiteral("LabelStep"));
    LabelTime = new QLabel(xIndexBuildElapsed(0));
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    box->addWidget(LabelTitle);
    box->addWidget(ProgressBar);
    box->addWidget(LabelStep);
    box->addWidget(LabelTime);
    setMinimumWidth(420);
  }

  void report(uint64_t done, uint64_t total, qint64 ms) {
    const int percent = xIndexBuildPercent(m_records, done, total);
    LabelTitle->setText(xIndexBuildTitle(m_table, m_records, percent));
    ProgressBar->setValue(percent);
    LabelStep->setText(xIndexBuildStep(m_records, done, total));
    LabelTime->setText(xIndexBuildElapsed(ms));
  }

  QLabel* LabelTitle = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* LabelStep = nullptr;
  QLabel* LabelTime = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override { e->ignore(); }

 private:
  const QString m_table;
  const uint32_t m_records;
};

}  // namespace

namespace {

// How long a wait for a making goes without the window (xInstallIndexBuildWindow).
std::atomic<int> gQuietMs{300};

// Waits on the GUI thread until `done` is ready: the window shows after
// `quietMs` with the last report every `tickMs`, and stays until the making
// ends. `loops` is where the wait's loop is found by the making's end, which
// quits every loop in it (on this thread): a call that comes before the wait
// began finds nothing to quit, and the wait then does not begin, as `done`
// is ready.
void waitBehindWindow(int quietMs, int tickMs, const QString& table, uint32_t records, BuildReports& reports,
                      const std::shared_future<void>& done, std::vector<QEventLoop*>& loops) {
  ++windowsUp;
  struct Down {
    ~Down() { --windowsUp; }
  } down;
  if (done.wait_for(std::chrono::milliseconds(quietMs)) == std::future_status::ready) return;
  QElapsedTimer clock;
  clock.start();
  IndexBuildWindow window(table, records);
  window.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {  // in the middle, where the eye is
    const QRect area = screen->availableGeometry();
    const QMargins m = xFrameMargins(&window);
    QRect frame(QPoint(), window.size().grownBy(m));
    frame.moveCenter(area.center());
    xPlaceClient(&window, frame.topLeft() + QPoint(m.left(), m.top()), area);
  }
  window.show();
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(tickMs);
  const auto showReport = [&] {
    const auto [stepsDone, steps] = reports.last();
    window.report(stepsDone, steps, clock.elapsed());
  };
  showReport();
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    showReport();
    if (done.wait_for(std::chrono::seconds(0)) == std::future_status::ready) loop.quit();
  });
  tick.start();
  loops.push_back(&loop);
  if (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  loops.erase(std::find(loops.begin(), loops.end(), &loop));
}

bool onGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
}

}  // namespace

void xRunIndexBuildWithWindow(int quietMs, const QString& table, uint32_t records, const xIndexBuildWork& build,
                              int tickMs) {
  if (!onGuiThread()) {
    build({});
    return;
  }
  // The making reports on its thread; the window's timer reads the last
  // report on this one.
  BuildReports reports;
  const xIndexBuildProgress progress = [&reports](uint64_t done, uint64_t total) { reports.set(done, total); };
  std::packaged_task<void()> task([&build, &progress] { build(progress); });
  const std::shared_future<void> done = task.get_future().share();
  // The making's end ends the window's wait at once, not at its next tick:
  // its thread posts a call to `wake` (on this thread) once the making's
  // result is in `done`.
  QObject wake;
  std::vector<QEventLoop*> loops;
  std::thread worker([&task, &wake, &loops] {
    task();
    QMetaObject::invokeMethod(
        &wake,
        [&loops] {
          for (QEventLoop* loop : loops) loop->quit();
        },
        Qt::QueuedConnection);
  });
  struct Join {
    std::thread& t;
    ~Join() { t.join(); }
  } join{worker};
  waitBehindWindow(quietMs, tickMs, table, records, reports, done, loops);
  done.wait();
  done.get();  // the making's exception, if any
}

// ---- a making behind a screen ----------------------------------------------------

namespace {

// The makings behind screens that run now, by their table's path.
std::mutex gBehindLock;
struct Behind {
  QString path;
  xIndexBuildBehind* making;
  std::shared_future<void> done;
};
std::vector<Behind> gBehind;

}  // namespace

struct xIndexBuildBehind::Impl {
  QString table, path;
  uint32_t records = 0;
  Job job;
  BuildReports reports;
  std::packaged_task<void()> task;
  std::shared_future<void> done;
  QObject wake;  // on the thread that started the making
  std::vector<QEventLoop*> loops;
  std::function<void()> ended;
  int waits = 0;  // waits for it under way on the starting thread
  std::thread worker;
};

xIndexBuildBehind::xIndexBuildBehind(const QString& table, const QString& path, uint32_t records, Job job)
    : d(std::make_unique<Impl>()) {
  d->table = table;
  d->path = path;
  d->records = records;
  d->job = std::move(job);
  Impl* impl = d.get();
  d->task = std::packaged_task<void()>([impl] {
    const xIndexBuildProgress progress = [impl](uint64_t done, uint64_t total) { impl->reports.set(done, total); };
    impl->job(progress);
  });
  d->done = d->task.get_future().share();
  std::lock_guard<std::mutex> g(gBehindLock);
  gBehind.push_back({d->path, this, d->done});
}

xIndexBuildBehind::~xIndexBuildBehind() {
  {
    std::lock_guard<std::mutex> g(gBehindLock);
    gBehind.erase(std::remove_if(gBehind.begin(), gBehind.end(), [this](const Behind& b) { return b.making == this; }),
                  gBehind.end());
  }
  if (d->worker.joinable()) d->worker.join();
}

void xIndexBuildBehind::onEnd(std::function<void()> ended) { d->ended = std::move(ended); }

void xIndexBuildBehind::start() {
  if (started()) return;
  Impl* impl = d.get();
  d->worker = std::thread([impl] {
    impl->task();
    // On the starting thread: every wait's loop ends, and whoever started
    // the making hears of its end (also when a wait took the result first).
    QMetaObject::invokeMethod(
        &impl->wake,
        [impl] {
          for (QEventLoop* loop : impl->loops) loop->quit();
          if (impl->ended) impl->ended();
        },
        Qt::QueuedConnection);
  });
}

bool xIndexBuildBehind::started() const { return d->worker.joinable(); }

bool xIndexBuildBehind::ended() const {
  return started() && d->done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool xIndexBuildBehind::waiting() const { return d->waits > 0; }

void xIndexBuildBehind::wait() {
  start();
  if (!ended()) {
    ++d->waits;
    struct Done {
      int& waits;
      ~Done() { --waits; }
    } counted{d->waits};
    if (onGuiThread()) waitBehindWindow(gQuietMs.load(), 100, d->table, d->records, d->reports, d->done, d->loops);
    d->done.wait();
  }
  d->done.get();  // the making's exception, if any
}

void xWaitForIndexBuildBehind(const QString& path) {
  std::shared_future<void> done;
  xIndexBuildBehind* behind = nullptr;
  {
    std::lock_guard<std::mutex> g(gBehindLock);
    for (const Behind& b : gBehind)
      if (b.path == path) {
        behind = b.making;
        done = b.done;
      }
  }
  if (!behind) return;
  try {
    if (onGuiThread())
      behind->wait();  // the object lives on this thread
    else
      done.wait();
  } catch (const std::exception&) {
    // The making's failure is its screen's to tell; the opener meets what it left.
  }
}

bool xIndexBuildWindowUp() { return windowsUp > 0; }

QString xTableUnderBuildMessage(const QString& table) {
  return table.trimmed() +
         QStringLiteral(" 색인을 만들고 있어 지금은 열 수 없습니다.\r색인이 다 만들어진 뒤에 다시 하십시오.");
}

void xSetIndexBuildRunner(xIndexBuildRunner runner) { runnerSlot() = std::move(runner); }

void xRunIndexBuild(const QString& table, uint32_t records, const xIndexBuildWork& build) {
  const xGiveBackFreedMemory give;
  if (const xIndexBuildRunner& runner = runnerSlot())
    runner(table, records, build);
  else
    build({});
}

namespace {
QString countText(uint64_t n) { return QLocale(QLocale::English).toString(qulonglong(n)); }
}  // namespace

QString xIndexBuildTitle(const QString& table, uint32_t records, int percent) {
  QString title = table.trimmed() + QStringLiteral(" 색인을 만들고 있습니다");
  if (records > 0)  // not counted before the making
    title += QStringLiteral(" (") + countText(records) + QStringLiteral("건)");
  if (percent >= 0) title += QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%');
  return title;
}

int xIndexBuildPercent(uint32_t records, uint64_t done, uint64_t total) {
  if (total == 0) return 0;
  done = std::min(done, total);
  if (records == 0 || total < records) return int(done * 100 / total);
  // At 200,000 customers of varied names, addresses and numbers, reading a
  // record and making its 15 keys took 1.7-3.3 us and sorting and writing a
  // page of the tags 25-43 us: the reading is a third of the making, so a
  // page weighs fourteen records (counted alike, the reading filled 88% of
  // the bar in a third of the time).
  constexpr uint64_t kPageWeight = 14;
  const uint64_t pages = total - records;
  const uint64_t weighed = records + pages * kPageWeight;
  const uint64_t doneWeighed =
      std::min<uint64_t>(done, records) + (done > records ? (done - records) * kPageWeight : 0);
  return int(doneWeighed * 100 / weighed);
}

QString xIndexBuildStep(uint32_t records, uint64_t done, uint64_t total) {
  // The steps are the records, then the pages: a report that cannot hold
  // the records (of another making) tells no step; before the first report
  // the reading is at 0.
  if (records == 0 || (total != 0 && total < records)) return QString();
  if (done < records)
    return QStringLiteral("1단계 자료 읽기: ") + countText(done) + QStringLiteral(" / ") + countText(records) +
           QStringLiteral("건");
  return QStringLiteral("2단계 색인 쓰기: ") + countText(std::min(done, total) - records) + QStringLiteral(" / ") +
         countText(total - records) + QStringLiteral("쪽");
}

QString xIndexBuildElapsed(qint64 ms) { return QString::number(ms / 1000) + QStringLiteral("초 지났습니다"); }

void xInstallIndexBuildWindow(int quietMs) {
  gQuietMs = quietMs;
  xSetIndexBuildRunner([quietMs](const QString& table, uint32_t records, const xIndexBuildWork& build) {
    xRunIndexBuildWithWindow(quietMs, table, records, build);
  });
}
