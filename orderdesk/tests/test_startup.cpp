// The program starts on its own program folder, creates its LOG folder,
// shows the main window and ends cleanly.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "OrderDeskApp.h"
#include "TestHome.h"
#include "uMainDQ.h"
#include "xSettings.h"

TEST(Startup, OptionsAreRead) {
  QStringList unknown;
  const OrderDeskOptions o =
      ParseOrderDeskOptions({"orderdesk", "--demo", "--close-after", "250", "--what"}, &unknown);
  EXPECT_TRUE(o.demo);
  EXPECT_EQ(o.closeAfterMs, 250);
  EXPECT_EQ(unknown, QStringList{"--what"});
}

TEST(Startup, InProcessStartShowsTheMainWindow) {
  OrderDeskApp app(OrderDeskOptions{});
  ASSERT_TRUE(app.start());
  ASSERT_NE(app.mainWindow(), nullptr);
  EXPECT_TRUE(app.mainWindow()->isVisible());
  EXPECT_EQ(FormMainDQ, app.mainWindow());
  EXPECT_TRUE(QDir(QString::fromStdString(odtest::home()) + "/LOG").exists());
  EXPECT_EQ(app.mainWindow()->ServerPath + "/", xProgramFolder());
}

TEST(Startup, ProgramRunsAndEndsCleanly) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ORDERDESK_HOME", QString::fromStdString(odtest::home()));
  p.setProcessEnvironment(env);
  p.start(ORDERDESK_EXE, {"--close-after", "100"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(QDir(QString::fromStdString(odtest::home()) + "/LOG").exists());
}
