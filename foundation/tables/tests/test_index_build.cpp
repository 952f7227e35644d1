// A missing index made when a screen first opens its table: behind a window
// that says so while the program keeps painting, or raising the making's
// error with no half-made index left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>

#include "platform/xbase/Table.h"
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
  t.open((root + "/DQM.DBF").toStdString(), {});
  for (int i = 1; i <= rows; ++i) {
    t.appendBlank();
    t.replace("KVM05", QString::number(i).rightJustified(10).toStdString());
    t.commit();
    t.unlockRecord(t.recNo());
  }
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
  xSetIndexBuildRunner([&](const QString& table, uint32_t records, const std::function<void()>& build) {
    xRunIndexBuildWithWindow(0, table, records, [&] {
      if (opened.wait_for(std::chrono::minutes(1)) != std::future_status::ready) timedOut = true;
      build();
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
  EXPECT_EQ(title, QStringLiteral("DQM.DBF 색인을 만들고 있습니다 (1,234건)"));
  EXPECT_TRUE(modal);
  EXPECT_EQ(buildWindow(), nullptr);  // gone with the making
  // The index made on the other thread is the table's own, whole.
  EXPECT_TRUE(QFileInfo::exists(root + "/DQM.NSX"));
  ds.setOrderByName(QStringLiteral("KVM05"));
  EXPECT_TRUE(ds.seek(QStringLiteral("      1000")));
  EXPECT_EQ(ds.table().recNo(), 1000u);
}

// A making that fails on its thread fails the opener as it would have
// failed there, and the index it left half made is gone.
TEST(IndexBuild, AFailedMakingRaisesAtTheOpenerAndLeavesNoIndex) {
  const QString root = indexBuildRoot();
  makeCustomersWithoutIndex(root, 50);
  RunnerReset reset;
  xSetIndexBuildRunner([](const QString& table, uint32_t records, const std::function<void()>& build) {
    xRunIndexBuildWithWindow(0, table, records, [&build] {
      build();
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
  EXPECT_EQ(xIndexBuildElapsed(999), QStringLiteral("0초 지났습니다"));
  EXPECT_EQ(xIndexBuildElapsed(61500), QStringLiteral("61초 지났습니다"));
}
