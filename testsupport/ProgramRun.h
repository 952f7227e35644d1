#pragma once
// One of our programs run as a process to its end, for the tests of what a
// program does before any window: its options, its help and version texts.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace odtest {

struct ProgramRun {
  bool finished = false;  // false: still running at the limit, then killed
  QProcess::ExitStatus status = QProcess::CrashExit;
  int exitCode = -1;
  QString out, err;  // what it printed, read as UTF-8
};

// Runs `exe` with `args` in `env` and waits for its end, up to `limitMs`.
inline ProgramRun runProgram(const QString& exe, const QStringList& args, const QProcessEnvironment& env,
                             int limitMs = 30000) {
  ProgramRun r;
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(exe, args);
  r.finished = p.waitForFinished(limitMs);
  if (!r.finished) {
    p.kill();
    p.waitForFinished(5000);
    return r;
  }
  r.status = p.exitStatus();
  r.exitCode = p.exitCode();
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// A run that ended by itself with `exitCode`, printing a text holding
// `outHas` on its standard output (nothing there when `outHas` is empty)
// and `errHas` on its error output.
inline void expectProgramPrinted(const ProgramRun& r, int exitCode, const QString& outHas, const QString& errHas) {
  ASSERT_TRUE(r.finished) << "still running";
  EXPECT_EQ(r.status, QProcess::NormalExit);
  EXPECT_EQ(r.exitCode, exitCode);
  EXPECT_TRUE(r.out.contains(outHas)) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains(errHas)) << r.err.toStdString();
  EXPECT_EQ(r.out.isEmpty(), outHas.isEmpty()) << r.out.toStdString();
}

}  // namespace odtest
