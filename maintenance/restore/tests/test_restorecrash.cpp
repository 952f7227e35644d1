// A restore killed at each of its steps (and at random moments) by a real
// second process: at the next start the data root is whole, either all as
// before or all restored. While it runs, a program starting leaves it
// alone and a running one cannot open a table that came into place.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/tests/FoundationTestSupport.h"
#include "RestoreTestSupport.h"
#include "platform/xbase/Table.h"
#include "backup/BackupRun.h"
#include "restore/RestoreRun.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xRestoreJournal.h"

namespace {

const QString kRestorecrashPassword = QStringLiteral("Shop-Pass-2024");
const QDateTime kRestorecrashAt(QDate(2024, 3, 5), QTime(14, 7));

void copyTree(const QString& from, const QString& to) {
  QDir(to).removeRecursively();
  ASSERT_EQ(QProcess::execute("cp", {"-a", from, to}), 0);
}

// Rows with a text in the table's first character field.
void restorecrashAddRows(xDataSet& ds, int n, const QString& prefix) {
  QString field;
  for (const auto& f : ds.table().fields())
    if (f.type == 'C' && field.isEmpty()) field = QString::fromStdString(f.name);
  for (int i = 0; i < n; ++i) ftest::appendRow(ds, {{field, prefix + QString::number(i)}});
}

// A restore in a child process. It stops (and says so through the pipe)
// at its `stopAt`-th step, or with `jitterUs` sleeps a random while at
// each step so that a kill lands anywhere.
class RestoreChild {
 public:
  RestoreChild(const QString& archive, const QString& data, int stopAt, int jitterUs = 0) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      ::close(fds[0]);
      int n = 0;
      RestoreRun run(archive, data);
      run.setClock([] { return kRestorecrashAt; });
      run.setStepHook([&](const QString&) {
        if (++n == stopAt) {
          char c = 's';
          (void)!::write(fds[1], &c, 1);
          for (;;) pause();
        }
        if (jitterUs > 0) usleep(static_cast<useconds_t>(QRandomGenerator::global()->bounded(jitterUs)));
      });
      _exit(run.Run() ? 0 : 1);
    }
    ::close(fds[1]);
    m_pipe = fds[0];
  }
  ~RestoreChild() {
    kill();
    if (m_pipe >= 0) ::close(m_pipe);
  }
  // True once the child stopped at its step; false when it ended first.
  bool stopped() {
    char c = 0;
    return ::read(m_pipe, &c, 1) == 1;
  }
  void kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = 0;
  }

 private:
  pid_t m_pid = 0;
  int m_pipe = -1;
};

class RestoreCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data root in a folder of its own; its pristine copy beside it.
    xEnsureLogFolder();
    xIniWrite(xLogFile("KVUSER.INI"), "SERVER", "ServerName", xProgramFolder() + "shop");
    data = xServerPath();
    QDir().mkpath(data + "/COIN");
    QDir().mkpath(data + "/DATA");
    for (const char* code : {"DQM", "DQH", "KVBACK"})
      xbase::Table::create(QFile::encodeName(data + "/" + code + ".DBF").toStdString(), xEngineFields(code));
    {
      xDataSet dqm, dqh, coin, day;
      OpenDQMTable(data, dqm, true);
      restorecrashAddRows(dqm, 5, QStringLiteral("고객"));
      OpenDQHTable(data, dqh, true);
      restorecrashAddRows(dqh, 8, "H");
      OpenCoinBook(data, coin, true, "202403");
      restorecrashAddRows(coin, 3, "C");
      OpenDayTable(data, day, true, "P240305");
      restorecrashAddRows(day, 4, "D");
    }
    ftest::writeFile(data + "/MEMO/DQM-1.TXT", "memo at backup time");
    ftest::writeFile(data + "/IMAGE/M1.OLE", QByteArray(5000, '\x11'));
    ftest::writeFile(data + "/LOG/KVSHARED.INI", "[A]\r\nB=1\r\n");
    ASSERT_TRUE(xStoreBackupPassword(kRestorecrashPassword));
    BackupRun backup;
    backup.Skip = true;
    backup.setClock([] { return kRestorecrashAt; });
    {
      ftest::RecordingMessages shown;
      backup.RunBackup();
      ASSERT_EQ(shown.texts, QStringList()) << shown.texts.join(" / ").toStdString();
    }
    archive = xProgramFolder() + "keep.zip";
    ASSERT_TRUE(QFile::rename(data + "/tolven-2024-03-05-1407.zip", archive));

    // Then the shop went on: more customers and history, a changed memo, a
    // new month, the picture and the day tables gone, an index journal.
    {
      xDataSet dqm, dqh, coin;
      OpenDQMTable(data, dqm, true);
      restorecrashAddRows(dqm, 3, QStringLiteral("새고객"));
      OpenDQHTable(data, dqh, true);
      restorecrashAddRows(dqh, 2, "N");
      OpenCoinBook(data, coin, true, "202404");
    }
    ftest::writeFile(data + "/MEMO/DQM-1.TXT", "memo changed later");
    ftest::writeFile(data + "/DQM.NSJ", "index journal");
    QFile::remove(data + "/IMAGE/M1.OLE");
    QDir(data + "/DATA").removeRecursively();
    pristine = xProgramFolder() + "pristine";
    copyTree(data, pristine);
    before = rtest::picture(data);

    // The finished restore, and its steps, in a copy.
    const QString done = xProgramFolder() + "done";
    copyTree(pristine, done);
    RestoreRun run(archive, done);
    run.setClock([] { return kRestorecrashAt; });
    run.setStepHook([&](const QString& s) { steps << s; });
    ftest::RecordingMessages quiet;
    ASSERT_TRUE(run.Run()) << run.message().toStdString();
    after = rtest::picture(done, "BackUp");
    ASSERT_NE(after, rtest::picture(pristine));
  }

  void reset() { copyTree(pristine, data); }

  // The data root is all as before, or all restored (what was replaced aside).
  void expectWhole(bool restored) {
    if (restored)
      EXPECT_EQ(rtest::differences(after, rtest::picture(data, "BackUp")).join(' ').toStdString(), "");
    else
      EXPECT_EQ(rtest::differences(before, rtest::picture(data)).join(' ').toStdString(), "");
  }

  QString data, pristine, archive;
  QStringList steps;
  QMap<QString, QByteArray> before, after;
};

}  // namespace

TEST_F(RestoreCrash, KilledAtEachStepTheNextStartFindsTheDataRootWhole) {
  ASSERT_TRUE(steps.contains("journal"));
  ASSERT_EQ(steps.last(), "closed");
  ftest::RecordingMessages messages;
  for (int k = 1; k <= steps.size(); ++k) {
    const QString name = steps[k - 1];
    SCOPED_TRACE(name.toStdString());
    reset();
    RestoreChild child(archive, data, k);
    ASSERT_TRUE(child.stopped());
    child.kill();
    messages.messages.clear();
    const xRestoreRecovery r = xRecoverRestore(data);
    const int journalAt = static_cast<int>(steps.indexOf("journal"));
    if (name == "closed")
      EXPECT_EQ(r, xRestoreRecovery::Cleaned);
    else if (k - 1 >= journalAt)
      EXPECT_EQ(r, xRestoreRecovery::RolledBack);
    else
      EXPECT_EQ(r, xRestoreRecovery::Cleaned);
    expectWhole(name == "closed");
    EXPECT_FALSE(QFileInfo::exists(xRestoreWorkFolder(data)));
    // A second look finds nothing left to do.
    EXPECT_EQ(xRecoverRestore(data), xRestoreRecovery::None);
  }
}

TEST_F(RestoreCrash, WhileItRunsOthersLeaveItAloneAndCannotOpenWhatCameIn) {
  reset();
  // Stopped after its last move, before the journal is closed.
  RestoreChild child(archive, data, static_cast<int>(steps.size()) - 1);
  ASSERT_TRUE(child.stopped());
  const auto halfway = rtest::picture(data);
  // A program starting now leaves the journal and the moved files alone.
  EXPECT_EQ(xRecoverRestore(data), xRestoreRecovery::Busy);
  EXPECT_EQ(rtest::differences(halfway, rtest::picture(data)).join(' ').toStdString(), "");
  // A program already running cannot open the tables that came in.
  for (const char* table : {"DQM.DBF", "COIN/DB202403.DBF", "DATA/P240305.DBF"}) {
    xbase::Table t;
    try {
      t.open(QFile::encodeName(xResolvePath(QString::fromLatin1(table), data)).toStdString());
      ADD_FAILURE() << table << " opened";
    } catch (const xbase::Error& e) {
      EXPECT_EQ(e.kind(), xbase::ErrorKind::InUse) << table;
    }
  }
  // A starting program waits; when the restore dies it rolls it back and says so.
  ftest::RecordingMessages messages;
  QTimer::singleShot(300, [&] { child.kill(); });
  QElapsedTimer waited;
  waited.start();
  EXPECT_TRUE(xRecoverRestoreAtStart(data, 20));
  EXPECT_GE(waited.elapsed(), 250);
  EXPECT_EQ(messages.messages,
            QStringList{QStringLiteral("중단된 자료복구 작업을 되돌렸습니다.\r복구 전의 자료로 실행합니다.")});
  expectWhole(false);
}

// Killed at random moments; RESTORE_CRASH_ROUNDS sets how many (the long
// run by hand).
TEST_F(RestoreCrash, KilledAtRandomMomentsTheDataRootIsAllOldOrAllNew) {
  const int rounds =
      qEnvironmentVariableIsSet("RESTORE_CRASH_ROUNDS") ? qEnvironmentVariableIntValue("RESTORE_CRASH_ROUNDS") : 6;
  // How long one whole restore takes here, with the random pauses.
  reset();
  QElapsedTimer t;
  t.start();
  {
    RestoreChild child(archive, data, 0, 3000);
    EXPECT_FALSE(child.stopped());
  }
  const qint64 whole = std::max<qint64>(t.elapsed(), 5);
  int restoredRounds = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    reset();
    RestoreChild child(archive, data, 0, 3000);
    usleep(static_cast<useconds_t>(QRandomGenerator::global()->bounded(static_cast<int>(whole * 1000 * 6 / 5))));
    child.kill();
    ftest::RecordingMessages quiet;
    const xRestoreRecovery r = xRecoverRestore(data);
    EXPECT_NE(r, xRestoreRecovery::Failed);
    // The journal gone and nothing rolled back: the restore had finished.
    const bool restored = r == xRestoreRecovery::None
                              ? QFileInfo::exists(data + "/BackUp")
                              : r == xRestoreRecovery::Cleaned && QFileInfo::exists(data + "/BackUp");
    restoredRounds += restored;
    expectWhole(restored);
  }
  std::printf("restore crash rounds: %d, of which %d found the restore finished\n", rounds, restoredRounds);
}
