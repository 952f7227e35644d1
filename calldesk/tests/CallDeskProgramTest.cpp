// The calldesk program as a process: one copy per program folder, the
// second start's message, a crashed copy's lock, SIGTERM.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>

#include "CallDeskApp.h"
#include "CallDeskInstance.h"
#include "TestHome.h"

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
  Program(const QString& programFolder, const QStringList& args = {QStringLiteral("1"), QStringLiteral("--close-after"),
                                                                   QStringLiteral("60000")}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDERDESK_HOME"), programFolder);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QDir().mkpath(programFolder);
    p.start(QStringLiteral(CALLDESK_EXE), args);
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
    if (savedRuntime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", savedRuntime);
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
  ::kill(pid_t(third.p.processId()), SIGTERM);
  ASSERT_TRUE(third.p.waitForFinished(30000));
  EXPECT_EQ(third.p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(third.p.exitCode(), 0);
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
  const CallDeskOptions o = ParseCallDeskOptions(
      {QStringLiteral("calldesk"), QStringLiteral("1"), QStringLiteral("--close-after"), QStringLiteral("250"),
       QStringLiteral("--what")},
      &unknown);
  EXPECT_EQ(o.closeAfterMs, 250);
  EXPECT_EQ(unknown, QStringList{QStringLiteral("--what")});
}

}  // namespace
