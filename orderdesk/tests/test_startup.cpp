// The program starts on its own program folder, creates its LOG folder,
// lays out the data root, shows the main window and ends cleanly.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "OrderDeskApp.h"
#include "ShellTestSupport.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/TestHome.h"
#include "uMainDQ.h"
#include "tables/xFirstStart.h"
#include "shell/xHandOff.h"
#include "shell/xScreenLater.h"
#include "sync/xCurl.h"
#include "settings/xIniFile.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "testsupport/TestPaths.h"

TEST(Startup, OptionsAreRead) {
  QStringList unknown;
  const OrderDeskOptions o = ParseOrderDeskOptions({"orderdesk", "--demo", "--close-after", "250", "--what"}, &unknown);
  EXPECT_TRUE(o.demo);
  EXPECT_EQ(o.closeAfterMs, 250);
  EXPECT_EQ(unknown, QStringList{"--what"});
  // Qt's own options are QApplication's, not unknown.
  unknown.clear();
  const OrderDeskOptions q =
      ParseOrderDeskOptions({"orderdesk", "-platform", "offscreen", "-style=fusion", "--reverse", "-h"}, &unknown);
  EXPECT_TRUE(q.help);
  EXPECT_TRUE(unknown.isEmpty()) << unknown.join("|").toStdString();
  EXPECT_TRUE(ParseOrderDeskOptions({"orderdesk", "--version"}).version);
}

// "--help", "--version" and a wrong option print and end: no window, no
// program folder, whatever HOME is. The run has the offscreen platform, so
// a program that went on would lay out ~/.local/share/orderdesk and keep
// running.
TEST(Startup, HelpVersionAndUnknownOptionsStartNothing) {
  struct Case {
    QStringList args;
    int exitCode;
    QString stdoutHas, stderrHas;
  };
  const Case cases[] = {
      {{"--help"}, 0, "사용법: orderdesk [옵션]", ""},
      {{"-h"}, 0, "--where", ""},
      {{"--version"}, 0, "OrderDesk ", ""},
      {{"--bogus"}, 2, "", "알 수 없는 옵션입니다: --bogus"},
      {{"--demo", "--help", "--bogus"}, 2, "", "사용법: orderdesk [옵션]"},
      {{"--close-after", "soon"}, 2, "", "--close-after soon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ORDERDESK_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) env.remove(name);
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    odtest::expectProgramPrinted(odtest::runProgram(QString(ORDERDESK_EXE), c.args, env), c.exitCode, c.stdoutHas,
                                 c.stderrHas);
    EXPECT_TRUE(
        QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
  }
}

TEST(Startup, WherePrintsTheFoldersAndCallDeskAndStartsNothing) {
  QStringList unknown;
  EXPECT_TRUE(ParseOrderDeskOptions({"orderdesk", "--where"}, &unknown).where);
  EXPECT_TRUE(unknown.isEmpty());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // No display of any kind: printing needs none.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
  const odtest::ProgramRun r = odtest::runProgram(QString(ORDERDESK_EXE), {QStringLiteral("--where")}, env);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << lines.join("|").toStdString();
  EXPECT_EQ(lines[0], "program folder: " + xProgramFolder());
  EXPECT_EQ(lines[1], "data root: " + xServerPath());
  // The build tree's orderdesk finds the source tree's templates.
  EXPECT_EQ(QFileInfo(lines[2].mid(11)).canonicalFilePath(), QFileInfo(ORDERDESK_TEMPLATES).canonicalFilePath());
  EXPECT_TRUE(lines[3].startsWith("calldesk: ")) << lines[3].toStdString();
  // Nothing was laid out.
  EXPECT_TRUE(xNeedsFirstStart(xServerPath()));
}

TEST(Startup, InProcessStartShowsTheMainWindow) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  OrderDeskApp app(OrderDeskOptions{});
  ASSERT_TRUE(app.start()) << app.errorText().toStdString() << boxes.messages.join("|").toStdString();
  ASSERT_NE(app.mainWindow(), nullptr);
  EXPECT_TRUE(app.mainWindow()->isVisible());
  EXPECT_EQ(FormMainDQ, app.mainWindow());
  EXPECT_TRUE(QDir(QString::fromStdString(odtest::home()) + "/LOG").exists());
  EXPECT_EQ(app.mainWindow()->ServerPath + "/", xProgramFolder());
  // a new data root was laid out
  EXPECT_FALSE(xNeedsFirstStart(xServerPath()));
  EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.join("|").toStdString();
}

namespace {
// The program on the test's program folder, offscreen, to its end.
odtest::ProgramRun runOrderDesk(const QStringList& args, int limitMs) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ORDERDESK_HOME", QString::fromStdString(odtest::home()));
  return odtest::runProgram(QString(ORDERDESK_EXE), args, env, limitMs);
}
}  // namespace

TEST(Startup, ProgramRunsAndEndsCleanly) {
  const odtest::ProgramRun r = runOrderDesk({"--close-after", "100"}, 30000);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, QProcess::NormalExit);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QDir(QString::fromStdString(odtest::home()) + "/LOG").exists());
}

TEST(Startup, DemoOnAnEmptyFolderGivesALivingShop) {
  const odtest::ProgramRun r = runOrderDesk({"--demo", "--close-after", "100"}, 60000);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString root = QString::fromStdString(odtest::home());
  EXPECT_FALSE(xNeedsFirstStart(root));
  // the demo customers are there: a second fill adds nothing
  EXPECT_EQ(xFillDemoData(root), 0);
}

TEST(Startup, UserDialogIsOnTheMenu) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  OrderDeskApp app(OrderDeskOptions{});
  ASSERT_TRUE(app.start());
  EXPECT_TRUE(app.mainWindow()->menuItem("MenuPassWordClick")->isEnabled());
  xClearScreenRegistry();
}

TEST(Startup, TheSyncConsoleIsCreatedAtStartAndShownFromTheMenu) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  OrderDeskApp app(OrderDeskOptions{});
  ASSERT_TRUE(app.start());
  // The screens are made once the main window is up.
  EXPECT_TRUE(app.mainWindow()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.mainWindow()->screensCreated(); }, 30000));
  QWidget* console = xScreenInstance(QStringLiteral("FormKVSync"));
  ASSERT_NE(console, nullptr);
  EXPECT_NE(dynamic_cast<IxTakesHandOffs*>(console), nullptr);
  EXPECT_NE(xScreenInstance(QStringLiteral("FormKVSyncData")), nullptr);
  QAction* item = app.mainWindow()->menuItem("MenuKVSyncClick");
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_TRUE(console->isVisible());
  EXPECT_EQ(console->windowTitle(), QStringLiteral(" 앱서버 연동작업"));
  console->close();
  xClearScreenRegistry();
}

// The main window is up before the long-lived screens are made, and a
// screen is made when it is first used: from the menu, by a hand-off or by
// another screen asking for it. One that nobody asks for is never made;
// the IP notifier, which acts when it is made, is made at once.
TEST(Startup, AScreenIsMadeWhenItIsFirstUsed) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  OrderDeskApp app(OrderDeskOptions{});
  ASSERT_TRUE(app.start());
  TFormMainDQ* main = app.mainWindow();
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(main->screensCreated());
  EXPECT_EQ(xMadeScreenInstance(QStringLiteral("FormKVSync")), nullptr);
  // The menu: made and shown.
  QAction* item = main->menuItem("MenuKVSyncClick");
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  QWidget* console = xMadeScreenInstance(QStringLiteral("FormKVSync"));
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(console->isVisible());
  EXPECT_EQ(console->parentWidget(), main);
  console->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->screensCreated(); }, 30000));
  EXPECT_NE(xMadeScreenInstance(QStringLiteral("FormKVMyIP")), nullptr);
  // Never asked for: not made, yet its menu item is on.
  EXPECT_EQ(xMadeScreenInstance(QStringLiteral("FormKVMailSend")), nullptr);
  EXPECT_TRUE(main->menuItem("MenuMailSendClick")->isEnabled());
  // A hand-off: the customer screen, asked for by the main window's routine.
  EXPECT_EQ(xMadeScreenInstance(QStringLiteral("FormDQGuest")), nullptr);
  main->ShowGuestRecord(main, QString(), QStringLiteral("         1"), QString(), QString(), QString());
  QWidget* guest = xMadeScreenInstance(QStringLiteral("FormDQGuest"));
  ASSERT_NE(guest, nullptr);
  EXPECT_TRUE(guest->isVisible());
  guest->close();
  // Another screen asking for one by its form name makes it once.
  EXPECT_EQ(xMadeScreenInstance(QStringLiteral("FormDQHistScan")), nullptr);
  QWidget* scan = xScreenInstance(QStringLiteral("FormDQHistScan"));
  ASSERT_NE(scan, nullptr);
  EXPECT_FALSE(scan->isVisible());
  EXPECT_EQ(xScreenInstance(QStringLiteral("FormDQHistScan")), scan);
  xClearScreenRegistry();
}

// The transfer library and the thirty libraries it brings are loaded by the
// first transfer, and the compound-file library by the first compound
// picture, not by the start: the main window and every screen made at the
// start load none of them.
TEST(Startup, TheStartLoadsNoTransferLibrary) {
  auto mapped = [](const char* name = "libcurl") {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
  };
  ASSERT_FALSE(xcurl::loaded());  // no earlier test of this program sent anything
  RecordingMessages boxes;
  xClearScreenRegistry();
  OrderDeskApp app(OrderDeskOptions{});
  ASSERT_TRUE(app.start());
  app.mainWindow()->CreateScreens();
  EXPECT_FALSE(xcurl::loaded());
  EXPECT_FALSE(mapped());
  EXPECT_FALSE(mapped("libgsf"));
  // The first transfer loads it.
  EXPECT_EQ(xcurl::easy_strerror(CURLE_OK), std::string("No error"));
  EXPECT_TRUE(xcurl::loaded());
  EXPECT_TRUE(mapped());
  xClearScreenRegistry();
}

TEST(Startup, CalendarIsOnTheMenu) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  OrderDeskApp app(OrderDeskOptions{});
  ASSERT_TRUE(app.start());
  QAction* item = app.mainWindow()->menuItem("MenuCalendarClick");
  ASSERT_TRUE(item->isEnabled());
  QString shown;
  bool ownerless = false;
  ftest::whenModal<QDialog>([&](QDialog* d) {
    shown = QString::fromLatin1(d->metaObject()->className());
    ownerless = d->parentWidget() == nullptr;
    d->reject();
  });
  item->trigger();
  EXPECT_EQ(shown, "TFormKVCalendar");
  EXPECT_TRUE(ownerless);
  xClearScreenRegistry();
}

TEST(Startup, WithRightsOnNobodyGetsInWithoutSigningIn) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  xFirstStart(xServerPath());
  QDir().mkpath(xServerPath() + "/LOG");
  ASSERT_TRUE(xIniWrite(xSharedUserIniPath(), "PASS", "PassNoUse", "N"));
  bool asked = false;
  ftest::whenModal<QWidget>([&](QWidget* w) {
    asked = true;
    static_cast<QDialog*>(w)->reject();  // the user cancels the sign-in
  });
  OrderDeskApp app(OrderDeskOptions{});
  EXPECT_FALSE(app.start());
  EXPECT_TRUE(asked);
  EXPECT_TRUE(app.signInRefused());
  EXPECT_EQ(app.mainWindow(), nullptr);
}
