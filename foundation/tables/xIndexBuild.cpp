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
#include <chrono>
#include <exception>
#include <future>
#include <thread>
#include <utility>

#include "settings/xHeap.h"

namespace {

xIndexBuildRunner& runnerSlot() {
  static xIndexBuildRunner runner;
  return runner;
}

// The window: no close button, Esc and the window's close do nothing; it
// goes when the making ends.
class IndexBuildWindow : public QWidget {
 public:
  IndexBuildWindow(const QString& title)
      : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FormIndexBuild"));
    setWindowTitle(QStringLiteral(" 색인 만들기"));
    setWindowModality(Qt::ApplicationModal);
    auto* box = new QVBoxLayout(this);
    LabelTitle = new QLabel(title);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 0);  // the engine's making tells no position: a moving bar
    ProgressBar->setTextVisible(false);
    LabelTime = new QLabel(xIndexBuildElapsed(0));
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    box->addWidget(LabelTitle);
    box->addWidget(ProgressBar);
    box->addWidget(LabelTime);
    setMinimumWidth(420);
  }

  QLabel* LabelTitle = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* LabelTime = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

}  // namespace

void xRunIndexBuildWithWindow(int quietMs, const QString& table, uint32_t records, const std::function<void()>& build) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread()) {
    build();
    return;
  }
  std::packaged_task<void()> task([&build] { build(); });
  std::future<void> done = task.get_future();
  std::thread worker(std::move(task));
  struct Join {
    std::thread& t;
    ~Join() { t.join(); }
  } join{worker};
  if (done.wait_for(std::chrono::milliseconds(quietMs)) != std::future_status::ready) {
    QElapsedTimer clock;
    clock.start();
    IndexBuildWindow window(xIndexBuildTitle(table, records));
    window.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {  // in the middle, where the eye is
      QRect place = window.frameGeometry();
      place.moveCenter(screen->availableGeometry().center());
      window.move(place.topLeft());
    }
    window.show();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
      window.LabelTime->setText(xIndexBuildElapsed(clock.elapsed()));
      if (done.wait_for(std::chrono::seconds(0)) == std::future_status::ready) loop.quit();
    });
    tick.start();
    if (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  }
  done.wait();
  done.get();  // the making's exception, if any
}

void xSetIndexBuildRunner(xIndexBuildRunner runner) { runnerSlot() = std::move(runner); }

void xRunIndexBuild(const QString& table, uint32_t records, const std::function<void()>& build) {
  const xGiveBackFreedMemory give;
  if (const xIndexBuildRunner& runner = runnerSlot())
    runner(table, records, build);
  else
    build();
}

QString xIndexBuildTitle(const QString& table, uint32_t records) {
  const QString title = table.trimmed() + QStringLiteral(" 색인을 만들고 있습니다");
  if (records == 0) return title;  // not counted before the making
  return title + QStringLiteral(" (") + QLocale(QLocale::English).toString(records) + QStringLiteral("건)");
}

QString xIndexBuildElapsed(qint64 ms) { return QString::number(ms / 1000) + QStringLiteral("초 지났습니다"); }

void xInstallIndexBuildWindow(int quietMs) {
  xSetIndexBuildRunner([quietMs](const QString& table, uint32_t records, const std::function<void()>& build) {
    xRunIndexBuildWithWindow(quietMs, table, records, build);
  });
}
