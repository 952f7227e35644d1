// A missing index made when a screen first opens its table: behind a window
// that says so while the program keeps painting, or raising the making's
// error with no half-made index left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "platform/xbase/Table.h"
#include "shell/xHandOff.h"
#include "shell/xScreenLater.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xIndexBuild.h"
#include "testsupport/TestHome.h"

namespace {

QString indexBuildRoot() { return QString::fromStdString(odtest::home()); }

// A customer table of `rows` customers and no index file.
void makeCustomersWithoutIndex(const QString& root, int rows) {
  {
    xDataSet ds;
    ASSERT_TRUE(xCreateTable(ds, root + "/DQM.DBF", "DQM"));
  }
  xbase::Table t;
  xbase::OpenOptions alone;
  alone.exclusive = true;
  t.open((root + "/DQM.DBF").toStdString(), alone);
  t.setCommitLevel(xbase::CommitLevel::Normal);
  t.beginAppendBatch();
  for (int i = 1; i <= rows; ++i) {
    t.appendBlank();
    t.replace("KVM05", QString::number(i).rightJustified(10).toStdString());
    t.commit();
  }
  t.endAppendBatch();
  t.close();
  QFile::remove(root + "/DQM.NSX");
}

QWidget* buildWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("FormIndexBuild") && w->isVisible()) return w;
  return nullptr;
}

struct RunnerReset {
  ~RunnerReset() { xSetIndexBuildRunner({}); }
};

// Opens DQM.DBF of `root` into `ds` while its index is missing: the making
// waits behind its window until `during` has run on this thread from a
// timer, as any timer of the program could run meanwhile.
void openWhileTimersRun(const QString& root, xDataSet& ds, const std::function<void()>& during) {
  RunnerReset reset;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  xSetIndexBuildRunner([&](const QString& table, uint32_t records, const xIndexBuildWork& build) {
    xRunIndexBuildWithWindow(0, table, records, [&](const xIndexBuildProgress& progress) {
      opened.wait_for(std::chrono::minutes(1));
      build(progress);
    });
  });
  bool ran = false;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (ran || !buildWindow()) return;
    ran = true;
    during();
    gate.set_value();
  });
  timer.start();
  OpenDQMTable(root, ds, false);
  EXPECT_TRUE(ran);
}

}  // namespace

// The making waits at a gate that only the GUI thread opens, from a timer,
// once it sees the window: the opener returns only if the program kept
// running its event loop while the index was made.
TEST(IndexBuild, AMissingIndexIsMadeBehindAWindowWhileTheProgramRuns) {
  const QString root = indexBuildRoot();
  makeCustomersWithoutIndex(root, 1234);
  RunnerReset reset;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<bool> timedOut{false};
  xSetIndexBuildRunner([&](const QString& table, uint32_t records, const xIndexBuildWork& build) {
    xRunIndexBuildWithWindow(0, table, records, [&](const xIndexBuildProgress& progress) {
      if (opened.wait_for(std::chrono::minutes(1)) != std::future_status::ready) timedOut = true;
      build(progress);
    });
  });
  QString title;
  bool modal = false, gateOpened = false;
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    QWidget* w = buildWindow();
    if (!w || gateOpened) return;
    if (auto* label = w->findChild<QLabel*>(QStringLiteral("LabelTitle"))) title = label->text();
    modal = w->windowModality() == Qt::ApplicationModal;
    gateOpened = true;
    gate.set_value();
  });
  look.start();
  xDataSet ds;
  OpenDQMTable(root, ds, false);
  look.stop();
  EXPECT_TRUE(gateOpened);
  EXPECT_FALSE(timedOut.load());
  EXPECT_EQ(title, QStringLiteral("DQM.DBF 색인을 만들고 있습니다 (1,234건) 0%"));
  EXPECT_TRUE(modal);
  EXPECT_EQ(buildWindow(), nullptr);  // gone with the making
  // The index made on the other thread is the table's own, whole.
  EXPECT_TRUE(QFileInfo::exists(root + "/DQM.NSX"));
  ds.setOrderByName(QStringLiteral("KVM05"));
  EXPECT_TRUE(ds.seek(QStringLiteral("      1000")));
  EXPECT_EQ(ds.table().recNo(), 1000u);
}

// The window goes as soon as the making ends, not at the window's next
// report: with reports two minutes apart, the making (let go once the
// window shows) ends and the opener returns long before the first report
// comes (it would return with that report, two minutes after the window
// showed).
TEST(IndexBuild, TheWindowGoesWhenTheMakingEndsNotAtItsNextReport) {
  const QString root = indexBuildRoot();
  makeCustomersWithoutIndex(root, 300);
  RunnerReset reset;
  constexpr int kTickMs = 120000;
  std::promise<void> gate;
  std::shared_future<void> shown = gate.get_future().share();
  std::atomic<bool> timedOut{false};
  xSetIndexBuildRunner([&](const QString& table, uint32_t records, const xIndexBuildWork& build) {
    xRunIndexBuildWithWindow(
        0, table, records,
        [&](const xIndexBuildProgress& progress) {
          if (shown.wait_for(std::chrono::minutes(1)) != std::future_status::ready) timedOut = true;
          build(progress);
        },
        kTickMs);
  });
  QElapsedTimer sinceShown;
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (sinceShown.isValid() || !buildWindow()) return;
    sinceShown.start();
    gate.set_value();
  });
  look.start();
  xDataSet ds;
  OpenDQMTable(root, ds, false);
  look.stop();
  ASSERT_TRUE(sinceShown.isValid());
  EXPECT_FALSE(timedOut.load());
  EXPECT_LT(sinceShown.elapsed(), kTickMs / 2);
  EXPECT_EQ(buildWindow(), nullptr);
  ds.setOrderByName(QStringLiteral("KVM05"));
  EXPECT_TRUE(ds.seek(QStringLiteral("       300")));
}

// A making that fails on its thread fails the opener as it would have
// failed there, and the index it left half made is gone.
TEST(IndexBuild, AFailedMakingRaisesAtTheOpenerAndLeavesNoIndex) {
  const QString root = indexBuildRoot();
  makeCustomersWithoutIndex(root, 50);
  RunnerReset reset;
  xSetIndexBuildRunner([](const QString& table, uint32_t records, const xIndexBuildWork& build) {
    xRunIndexBuildWithWindow(0, table, records, [&build](const xIndexBuildProgress& progress) {
      build(progress);
      throw xbase::Error("No space left on device");
    });
  });
  xDataSet ds;
  try {
    OpenDQMTable(root, ds, false);
    FAIL() << "the opener did not raise the making's error";
  } catch (const xbase::Error& e) {
    EXPECT_STREQ(e.what(), "No space left on device");
  }
  EXPECT_FALSE(ds.active());
  EXPECT_FALSE(QFileInfo::exists(root + "/DQM.NSX"));
  EXPECT_EQ(buildWindow(), nullptr);
  // The next open makes it.
  xSetIndexBuildRunner({});
  OpenDQMTable(root, ds, false);
  EXPECT_TRUE(QFileInfo::exists(root + "/DQM.NSX"));
}

// The window follows the engine's reports: each report waits at a gate
// until the window's title shows it, so every step is seen on the screen;
// the percentage starts at 0, never goes back, passes between and ends at
// 100, and the step line goes from the records read to the pages written.
TEST(IndexBuild, TheWindowShowsHowFarTheMakingHasCome) {
  const QString root = indexBuildRoot();
  makeCustomersWithoutIndex(root, 3000);
  RunnerReset reset;
  std::mutex lock;
  std::condition_variable shownOne;
  QString want;  // the title the making waits for
  bool shown = false;
  std::atomic<bool> timedOut{false};
  xSetIndexBuildRunner([&](const QString& table, uint32_t records, const xIndexBuildWork& build) {
    xRunIndexBuildWithWindow(0, table, records, [&](const xIndexBuildProgress& progress) {
      build([&](uint64_t done, uint64_t total) {
        progress(done, total);
        std::unique_lock<std::mutex> g(lock);
        want = xIndexBuildTitle(table, records, xIndexBuildPercent(records, done, total));
        shown = false;
        if (!shownOne.wait_for(g, std::chrono::minutes(1), [&] { return shown; })) timedOut = true;
      });
    });
  });
  QStringList titles, steps;
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    QWidget* w = buildWindow();
    if (!w) return;
    const QString title = w->findChild<QLabel*>(QStringLiteral("LabelTitle"))->text();
    const QString step = w->findChild<QLabel*>(QStringLiteral("LabelStep"))->text();
    if (titles.isEmpty() || titles.last() != title) titles << title;
    if (steps.isEmpty() || steps.last().left(3) != step.left(3)) steps << step;
    std::lock_guard<std::mutex> g(lock);
    if (!shown && title == want) {
      shown = true;
      shownOne.notify_all();
    }
  });
  look.start();
  xDataSet ds;
  OpenDQMTable(root, ds, false);
  look.stop();
  EXPECT_FALSE(timedOut.load());
  EXPECT_EQ(buildWindow(), nullptr);  // gone with the making
  const QString head = QStringLiteral("DQM.DBF 색인을 만들고 있습니다 (3,000건) ");
  std::vector<int> percents;
  for (const QString& t : titles) {
    ASSERT_TRUE(t.startsWith(head) && t.endsWith(QLatin1Char('%'))) << t.toStdString();
    percents.push_back(t.mid(head.size()).chopped(1).toInt());
  }
  ASSERT_GE(percents.size(), 3u) << titles.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(percents.front(), 0);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << titles.join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(steps.size(), 2) << steps.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(steps[0], QStringLiteral("1단계 자료 읽기: 0 / 3,000건"));
  EXPECT_TRUE(steps[1].startsWith(QStringLiteral("2단계 색인 쓰기: "))) << steps[1].toStdString();
  ds.setOrderByName(QStringLiteral("KVM05"));
  EXPECT_TRUE(ds.seek(QStringLiteral("      2999")));
  EXPECT_EQ(ds.table().recNo(), 2999u);
}

// A timer that opens the table whose index is being made, on the thread
// that waits for the making, is refused at once with a message that says
// why: the table is held by the making until the wait returns, and the
// data set may be the one the making works on.
TEST(IndexBuild, AnOpenOfTheTableUnderMakingFromATimerIsRefused) {
  const QString root = indexBuildRoot();
  makeCustomersWithoutIndex(root, 500);
  xDataSet ds, other;
  QStringList refusals;
  QElapsedTimer clock;
  openWhileTimersRun(root, ds, [&] {
    clock.start();
    for (xDataSet* again : {&other, &ds}) {
      try {
        OpenDQMTable(root, *again, false);
        refusals << QStringLiteral("opened");
      } catch (const xbase::Error& e) {
        refusals << QString::fromUtf8(e.what());
      }
    }
  });
  // Refused, not waited: a wait would last until the making's gate opens
  // after this very timer, that is the lock's full minute.
  EXPECT_LT(clock.elapsed(), 30000);
  const QString refused = xTableUnderBuildMessage(QStringLiteral("DQM.DBF"));
  EXPECT_EQ(refusals.join(QLatin1Char('|')).toStdString(), (refused + QLatin1Char('|') + refused).toStdString());
  EXPECT_TRUE(refused.startsWith(QStringLiteral("DQM.DBF 색인을 만들고 있어 지금은 열 수 없습니다.")));
  // The making went on undisturbed, and the table opens once it is done.
  ASSERT_TRUE(ds.active());
  ds.setOrderByName(QStringLiteral("KVM05"));
  EXPECT_TRUE(ds.seek(QStringLiteral("       321")));
  EXPECT_EQ(ds.table().recNo(), 321u);
  OpenDQMTable(root, other, false);
  EXPECT_EQ(other.table().recCount(), 500u);
}

// A screen still waiting for its first use is not made by a timer while an
// index is made (its making may open tables, the one under making among
// them): it is made at the first ask after; a screen already made is given
// as always.
TEST(IndexBuild, AScreenWaitingForItsFirstUseIsMadeAfterTheMaking) {
  const QString root = indexBuildRoot();
  makeCustomersWithoutIndex(root, 200);
  struct Clear {
    ~Clear() { xClearScreenRegistry(); }
  } clear;
  QWidget made;
  xSetScreenInstance(QStringLiteral("FormMade"), &made);
  int makings = 0;
  auto held = std::make_unique<QWidget>();
  xDeferScreenInstance(QStringLiteral("FormHeld"), [&] {
    ++makings;
    return held.get();
  });
  QWidget* asked = &made;
  QWidget* madeAsked = nullptr;
  xDataSet ds;
  openWhileTimersRun(root, ds, [&] {
    asked = xScreenInstance(QStringLiteral("FormHeld"));
    madeAsked = xScreenInstance(QStringLiteral("FormMade"));
  });
  EXPECT_EQ(asked, nullptr);
  EXPECT_EQ(makings, 0);
  EXPECT_EQ(madeAsked, &made);
  EXPECT_TRUE(xHasScreenInstance(QStringLiteral("FormHeld")));
  EXPECT_FALSE(xIndexBuildWindowUp());
  EXPECT_EQ(xScreenInstance(QStringLiteral("FormHeld")), held.get());
  EXPECT_EQ(makings, 1);
}

TEST(IndexBuild, WindowTexts) {
  const struct {
    const char* table;
    uint32_t records;
    const char* title;
  } titles[] = {
      {"DQM.DBF", 200000, "DQM.DBF 색인을 만들고 있습니다 (200,000건)"},
      {"KVC.DBF", 7, "KVC.DBF 색인을 만들고 있습니다 (7건)"},
      {"DQA.DBF", 0, "DQA.DBF 색인을 만들고 있습니다"},  // a rebuild at open: not counted
  };
  for (const auto& t : titles)
    EXPECT_EQ(xIndexBuildTitle(QString::fromUtf8(t.table), t.records), QString::fromUtf8(t.title));
  EXPECT_EQ(xIndexBuildTitle(QStringLiteral("DQM.DBF"), 200000, 45),
            QStringLiteral("DQM.DBF 색인을 만들고 있습니다 (200,000건) 45%"));
  EXPECT_EQ(xIndexBuildTitle(QStringLiteral("DQA.DBF"), 0, 7), QStringLiteral("DQA.DBF 색인을 만들고 있습니다 7%"));
  // Records read, then pages written, a page weighing fourteen records:
  // 200,000 records and 5,000 pages weigh 270,000; 200,000 records and 50,000
  // pages (long keys) 900,000, where the reading fills 22% of the bar.
  const struct {
    uint32_t records;
    uint64_t done, total;
    int percent;
    const char* step;
  } reports[] = {
      {200000, 0, 0, 0, "1단계 자료 읽기: 0 / 200,000건"},  // before the first report
      {200000, 0, 205000, 0, "1단계 자료 읽기: 0 / 200,000건"},
      {200000, 92250, 205000, 34, "1단계 자료 읽기: 92,250 / 200,000건"},
      {200000, 199999, 205000, 74, "1단계 자료 읽기: 199,999 / 200,000건"},
      {200000, 200000, 205000, 74, "2단계 색인 쓰기: 0 / 5,000쪽"},
      {200000, 202500, 205000, 87, "2단계 색인 쓰기: 2,500 / 5,000쪽"},
      {200000, 204999, 205000, 99, "2단계 색인 쓰기: 4,999 / 5,000쪽"},
      {200000, 205000, 205000, 100, "2단계 색인 쓰기: 5,000 / 5,000쪽"},
      {200000, 200000, 250000, 22, "2단계 색인 쓰기: 0 / 50,000쪽"},
      {200000, 225000, 250000, 61, "2단계 색인 쓰기: 25,000 / 50,000쪽"},
      {200000, 260000, 250000, 100, "2단계 색인 쓰기: 50,000 / 50,000쪽"},  // past the end: held at it
      {0, 41, 82, 50, ""},        // a rebuild at open: records not counted, steps alike
      {200000, 50, 100, 50, ""},  // a report of fewer steps than records: no step, steps alike
      {10, 0, 0, 0, "1단계 자료 읽기: 0 / 10건"},
  };
  for (const auto& r : reports) {
    EXPECT_EQ(xIndexBuildPercent(r.records, r.done, r.total), r.percent) << r.done << "/" << r.total;
    EXPECT_EQ(xIndexBuildStep(r.records, r.done, r.total), QString::fromUtf8(r.step)) << r.done << "/" << r.total;
  }
  EXPECT_EQ(xIndexBuildElapsed(999), QStringLiteral("0초 지났습니다"));
  EXPECT_EQ(xIndexBuildElapsed(61500), QStringLiteral("61초 지났습니다"));
}
