// The calldesk program as a process: one copy per program folder, the
// second start's message, a crashed copy's lock, SIGTERM.
#include <QDir>
#include <QPlainTextEdit>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>

#include "CallDeskApp.h"
#include "CallDeskFixture.h"
#include "CallDeskInstance.h"
#include "CallerFrames.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/PtyDevice.h"
#include "testsupport/TestHome.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "shell/xHandOff.h"
#include "uKVCallerMain.h"
#include "uMainCallDesk.h"

#include <sys/wait.h>
#include <unistd.h>
#include "testsupport/TestPaths.h"

namespace {

QString home() { return QString::fromStdString(odtest::home()); }

// The runtime folder of the test (mode 0700, as the desktop makes it).
QString runtimeDir() {
  const QString dir = home() + QStringLiteral("/run");
  QDir().mkpath(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir;
}

struct Program {
  QProcess p;
  Program(const QString& programFolder,
          const QStringList& args = {QStringLiteral("1"), QStringLiteral("--close-after"), QStringLiteral("60000")}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDERDESK_HOME"), programFolder);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QDir().mkpath(programFolder);
    p.start(QString(CALLDESK_EXE), args);
    p.waitForStarted();
  }
  ~Program() {
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(3000);
    }
  }
  // Still running after `ms`.
  bool runs(int ms) { return !p.waitForFinished(ms); }
  // Waits until this copy holds the lock of `programFolder` (the lock file
  // names its owner's process id); false if it ended first. The wait is long
  // because a loaded machine can take seconds to start a Qt program.
  bool holdsLock(const QString& programFolder) {
    const QByteArray savedHome = qgetenv("ORDERDESK_HOME");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("ORDERDESK_HOME", programFolder.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toLocal8Bit());
    const QString lock = CallDeskInstance::lockPath();
    qputenv("ORDERDESK_HOME", savedHome);
    if (savedRuntime.isEmpty())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", savedRuntime);
    const QByteArray pid = QByteArray::number(p.processId());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
      QFile f(lock);
      if (f.open(QIODevice::ReadOnly) && f.readLine().trimmed() == pid) return true;
      if (p.waitForFinished(50)) return false;
    }
    return false;
  }
};

TEST(CallDeskProgram, OneCopyPerProgramFolder) {
  // The program folder as a copy that ran its start through leaves it: the
  // copy killed below dies in its start, not half-way through making the
  // tables of a new folder (whose repair the next start would show, and
  // wait for the clerk before it ends on a signal).
  {
    Program laidOut(home(), {QStringLiteral("1"), QStringLiteral("--close-after"), QStringLiteral("0")});
    ASSERT_TRUE(laidOut.p.waitForFinished(180000));
    ASSERT_EQ(laidOut.p.exitCode(), 0);
  }
  Program first(home());
  ASSERT_TRUE(first.holdsLock(home()));

  // The second copy ends by itself, normally.
  Program second(home());
  ASSERT_TRUE(second.p.waitForFinished(30000));
  EXPECT_EQ(second.p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.p.exitCode(), 0);
  EXPECT_TRUE(first.runs(0));

  // Another program folder is another PC: it runs beside the first.
  Program other(home() + QStringLiteral("/pc2"));
  EXPECT_TRUE(other.holdsLock(home() + QStringLiteral("/pc2")));

  // A crashed copy's lock is taken over.
  ::kill(pid_t(first.p.processId()), SIGKILL);
  first.p.waitForFinished(3000);
  Program third(home());
  ASSERT_TRUE(third.holdsLock(home()));
  // SIGTERM runs the close path and ends the program.
  // The signal may come during its first start, which a loaded machine can
  // stretch well past half a minute: the close path runs once that is done.
  ::kill(pid_t(third.p.processId()), SIGTERM);
  ASSERT_TRUE(third.p.waitForFinished(180000));
  EXPECT_EQ(third.p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(third.p.exitCode(), 0);
}

// Waits (running the event loop) until `done` holds or `ms` pass.
bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

uint32_t logRows() {
  xDataSet log;
  OpenKVCIDT(home(), log, false);
  return log.table().recCount();
}

// Two PCs on one data root: A is a calldesk process with its own program
// folder and a device on a pseudo-terminal; B is this process. What A
// records reaches B's grid through the shared log alone.
TEST(CallDeskProgram, TwoProgramsShareTheCallLog) {
  cdtest::prepareRoot();
  xEnsureLogFolder();
  xIniWrite(xLogFile(QStringLiteral("KVCALLER.INI")), QStringLiteral("SET"), QStringLiteral("CIDP1"),
            QStringLiteral("N"));
  odtest::PtyDevice dev;
  const QString pcA = home() + QStringLiteral("/pcA");
  QDir().mkpath(pcA + QStringLiteral("/LOG"));
  const QString userA = pcA + QStringLiteral("/LOG/KVUSER.INI");
  const QString callerA = pcA + QStringLiteral("/LOG/KVCALLER.INI");
  xIniWrite(userA, QStringLiteral("SERVER"), QStringLiteral("ServerName"), home());
  xIniWrite(userA, QStringLiteral("PORTS"), QStringLiteral("COM1"), QString::fromStdString(dev.slavePath()));
  xIniWrite(callerA, QStringLiteral("SET"), QStringLiteral("CIDIS"), QStringLiteral("7"));
  xIniWrite(callerA, QStringLiteral("SET"), QStringLiteral("CIDP1"), QStringLiteral("Y"));
  Program a(pcA);
  // Model 7 is greeted with "SME" once its port is open.
  std::string sent;
  ASSERT_TRUE(waitFor(
      [&] {
        sent += dev.read();
        return sent.find("SME") != std::string::npos;
      },
      10000));

  TFormMainCallDesk b;
  b.show();
  TFormKVCallerMain* w = b.callLog();
  const int period = 1000;
  w->TimerNetwork->setInterval(period);
  w->TimerNetwork->start();
  ASSERT_EQ(w->Grid->rowCount(), 0);

  // A live call on A: once in B's grid within two periods, with a notice.
  const QByteArray live = callerframes::callStarCall(1, "12131015", "0212345678");
  dev.write(std::string_view(live.constData(), size_t(live.size())));
  ASSERT_TRUE(waitFor([] { return logRows() == 1; }, 5000));
  EXPECT_TRUE(waitFor([&] { return w->Grid->rowCount() == 1; }, 2 * period + 500));
  EXPECT_TRUE(w->MemoCID_R->toPlainText().contains(xFormatTelNo(QStringLiteral("0212345678"))))
      << w->MemoCID_R->toPlainText().toStdString();

  // A stored call with an older date shows too, below the first.
  const QByteArray stored = callerframes::callStarCall(1, "01020800", "0311112222", true);
  dev.write(std::string_view(stored.constData(), size_t(stored.size())));
  ASSERT_TRUE(waitFor([] { return logRows() == 2; }, 5000));
  EXPECT_TRUE(waitFor([&] { return w->Grid->rowCount() == 2; }, 2 * period + 500));
  ASSERT_EQ(w->Grid->rowCount(), 2);
  EXPECT_TRUE(w->Grid->at(1).row.dateTime.contains(QStringLiteral("01.02 08:00")));
  QTest::qWait(2 * period);
  EXPECT_EQ(w->Grid->rowCount(), 2);

  // A third process writes a customer into B's current row.
  const uint32_t recno = w->Grid->at(w->currentRow()).recno;
  const pid_t kid = fork();
  ASSERT_GE(kid, 0);
  if (kid == 0) {
    int code = 0;
    try {
      xDataSet log;
      OpenKVCIDT(home(), log, false);
      log.table().goTo(recno);
      xLockedWrite(log.table(), [&] {
        log.setFieldText(QStringLiteral("CIDSERI"), QStringLiteral("       602"));
        log.setFieldText(QStringLiteral("CIDNAME"), QStringLiteral("셋째손님"));
      });
    } catch (...) {
      code = 1;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(kid, &status, 0), kid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(waitFor([&] { return w->Grid->at(1).row.name == QStringLiteral("셋째손님"); }, period + 500));
  EXPECT_EQ(w->Grid->at(1).row.custNo.trimmed(), QStringLiteral("602"));
  EXPECT_EQ(w->Grid->rowCount(), 2);
}

// A backup killed on a PC leaves plain copies of the tables and an
// unfinished archive; the next CallDesk started over that data root sweeps
// them before it opens a table, one line each in its backup log, and leaves
// the finished archive as it was.
TEST(CallDeskProgram, StartSweepsWhatAKilledBackupLeft) {
  const QString pc = home() + QStringLiteral("/pcSweep");
  const QString root = home() + QStringLiteral("/rootSweep");
  QDir().mkpath(pc + QStringLiteral("/LOG"));
  QDir().mkpath(root);
  xIniWrite(pc + QStringLiteral("/LOG/KVUSER.INI"), QStringLiteral("SERVER"), QStringLiteral("ServerName"), root);
  auto put = [](const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
  };
  const QStringList leftovers = {
      root + QStringLiteral("/BackUp/.work-Ab12Cd"),                     // an older version's plain copies
      root + QStringLiteral("/BackUp/tolven-2024-03-04-2200.zip.part"),  // cut short while compressing
      pc + QStringLiteral("/BackUp/.spill-Xy12Zw"),                      // a copy a kill kept from its unlinking
  };
  put(leftovers[0] + QStringLiteral("/DQM.DBF"), "plain copy of the customers");
  put(leftovers[1], "cut short");
  put(leftovers[2], "a table's copy");
  const QString archive = root + QStringLiteral("/BackUp/tolven-2024-03-03-2200.zip");
  put(archive, "an older archive");

  Program p(pc, {QStringLiteral("1"), QStringLiteral("--close-after"), QStringLiteral("500")});
  ASSERT_TRUE(p.p.waitForFinished(60000));
  EXPECT_EQ(p.p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.p.exitCode(), 0);
  QFile logFile(pc + QStringLiteral("/LOG/BACKUP.LOG"));
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  const QString log = xFromCP949(logFile.readAll());
  EXPECT_EQ(log.count(QStringLiteral("\r\n")), leftovers.size()) << log.toStdString();
  for (const QString& path : leftovers) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(log.contains(path + QStringLiteral(" 을(를) 지웠습니다."))) << log.toStdString();
  }
  QFile kept(archive);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("an older archive"));
}

TEST(CallDeskProgram, SecondStartMessageReachesTheRunningCopy) {
  qputenv("XDG_RUNTIME_DIR", runtimeDir().toLocal8Bit());
  CallDeskInstance running;
  ASSERT_TRUE(running.acquire());
  QSignalSpy spy(&running, &CallDeskInstance::secondStart);
  CallDeskInstance second;
  EXPECT_FALSE(second.acquire());
  EXPECT_TRUE(CallDeskInstance::notifyRunning());
  EXPECT_TRUE(spy.wait(1000));
  qunsetenv("XDG_RUNTIME_DIR");
}

TEST(CallDeskProgram, Options) {
  QStringList unknown;
  const CallDeskOptions o =
      ParseCallDeskOptions({QStringLiteral("calldesk"), QStringLiteral("1"), QStringLiteral("--close-after"),
                            QStringLiteral("250"), QStringLiteral("--what")},
                           &unknown);
  EXPECT_EQ(o.closeAfterMs, 250);
  EXPECT_EQ(unknown, QStringList{QStringLiteral("--what")});
  unknown.clear();
  const CallDeskOptions q = ParseCallDeskOptions(
      {QStringLiteral("calldesk"), QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-h")},
      &unknown);
  EXPECT_TRUE(q.help);
  EXPECT_TRUE(unknown.isEmpty());
}

// "--help", "--version" and a wrong option print and end before anything
// starts: the program folder is not even created. The run has the
// offscreen platform, so a program that went on would create it and keep
// running.
TEST(CallDeskProgram, HelpVersionAndUnknownOptionsStartNothing) {
  struct Case {
    QStringList args;
    int exitCode;
    QString stdoutHas, stderrHas;
  };
  const Case cases[] = {
      {{QStringLiteral("--help")}, 0, QStringLiteral("사용법: calldesk [옵션]"), QString()},
      {{QStringLiteral("1"), QStringLiteral("-h")}, 0, QStringLiteral("--close-after MS"), QString()},
      {{QStringLiteral("--version")}, 0, QStringLiteral("CallDesk "), QString()},
      {{QStringLiteral("1"), QStringLiteral("--bogus")},
       2,
       QString(),
       QStringLiteral("알 수 없는 옵션입니다: --bogus")},
  };
  const QString folder = home() + QStringLiteral("/not-made");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDERDESK_HOME"), folder);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    odtest::expectProgramPrinted(odtest::runProgram(QString(CALLDESK_EXE), c.args, env), c.exitCode, c.stdoutHas,
                                 c.stderrHas);
    EXPECT_FALSE(QFileInfo::exists(folder));
  }
}

// The screens CallDesk makes at start are kept under the names the
// hand-offs look them up by, the names the screens give themselves: the
// class name without its "T" ("FormCorpMain", "FormKVFront").
TEST(CallDeskProgram, ScreensAreKeptUnderTheirFormNames) {
  cdtest::prepareRoot();
  xClearScreenRegistry();
  RegisterCallDeskScreens();
  EXPECT_EQ(xCallDeskFormName(QStringLiteral("TFormCorpMain")), QStringLiteral("FormCorpMain"));
  QWidget owner;
  int made = 0;
  for (const QString& cls : xCallDeskScreenClasses()) {
    std::unique_ptr<QWidget> w(xCreateScreen(cls, &owner));
    if (!w) continue;
    ++made;
    if (!w->objectName().isEmpty()) {
      EXPECT_EQ(w->objectName(), xCallDeskFormName(cls)) << cls.toStdString();
    }
  }
  EXPECT_GT(made, 10);
  xClearScreenRegistry();
}

}  // namespace
