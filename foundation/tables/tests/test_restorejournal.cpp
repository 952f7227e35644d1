// The restore's journal: a move that fails half way undoes the moves made
// before it, a journal written only in part means no move was made, and a
// work folder whose lock another process holds is left alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "tables/xRestoreJournal.h"

namespace {

QString restorejournalRoot() { return xProgramFolder() + "shop"; }

QStringList listing() {
  QStringList out;
  for (const QString& f :
       QDir(restorejournalRoot()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
    out << f + "=" + QString::fromLatin1(ftest::readFile(restorejournalRoot() + "/" + f));
  return out;
}

}  // namespace

TEST(RestoreJournal, AMoveThatFailsUndoesTheMovesBeforeIt) {
  ftest::writeFile(restorejournalRoot() + "/A.DBF", "old a");
  ftest::writeFile(restorejournalRoot() + "/A.NSX", "old index");
  const QStringList before = listing();
  {
    xRestoreJournal j(restorejournalRoot());
    ASSERT_TRUE(j.begin());
    ftest::writeFile(j.stagingFolder() + "/A.DBF", "new a");
    ftest::writeFile(j.stagingFolder() + "/B.DBF", "new b");
    const QString staged = j.stagingRelative();
    // The third move's staged file is missing: it fails after two moves.
    ASSERT_TRUE(j.write({"aside"}, {{"A.DBF", staged + "/A.DBF", "aside/A.DBF"},
                                    {"A.NSX", "", "aside/A.NSX"},
                                    {"B.DBF", staged + "/B.DBF", ""},
                                    {"C.DBF", staged + "/C.DBF", ""}}));
    int steps = 0;
    QString why;
    EXPECT_FALSE(j.apply([&](int) { ++steps; }, &why));
    EXPECT_EQ(steps, 4);  // the folder and three moves
    EXPECT_TRUE(why.contains("C.DBF")) << why.toStdString();
    // Everything as before but the work folder, which goes with the journal object.
    QStringList now = listing();
    now.removeIf([](const QString& s) { return s.startsWith(".restore-work"); });
    EXPECT_EQ(now, before);
  }
  EXPECT_EQ(listing(), before);
}

TEST(RestoreJournal, AJournalWrittenInPartMeansNoMoveWasMade) {
  ftest::writeFile(restorejournalRoot() + "/A.DBF", "old a");
  ftest::writeFile(restorejournalRoot() + "/.restore-work/JOURNAL", "XRESTORE 1\nM\tA.DBF\t\taside%2FA.DBF\n");
  ftest::writeFile(restorejournalRoot() + "/aside/A.DBF", "not ours to move");
  EXPECT_EQ(xRecoverRestore(restorejournalRoot()), xRestoreRecovery::Cleaned);
  EXPECT_EQ(ftest::readFile(restorejournalRoot() + "/A.DBF"), QByteArray("old a"));
  EXPECT_EQ(ftest::readFile(restorejournalRoot() + "/aside/A.DBF"), QByteArray("not ours to move"));
  EXPECT_FALSE(QFileInfo::exists(xRestoreWorkFolder(restorejournalRoot())));
}

// The journal is a file of the shared data folder, rolled back by every
// program that starts: one that names a file outside the data root (a step
// up, or a path from the top) would have the starting PC move one of its
// own files into the shared folder, or remove it. Such a journal is no
// restore's: nothing it names is moved, and its work folder goes.
TEST(RestoreJournal, AJournalNamingAFileOutsideTheDataRootMovesNothing) {
  const QString outside = xProgramFolder() + "elsewhere";
  const QString secret = outside + "/SECRET.TXT";
  const struct {
    const char* what;
    QByteArray move;  // target, staged, aside
  } cases[] = {
      {"moved in from a step up", "STOLEN.TXT\t\t..%2Felsewhere%2FSECRET.TXT"},
      {"moved in from the top", "STOLEN.TXT\t\t" + QFile::encodeName(secret).toPercentEncoding()},
      {"removed a step up", "..%2Felsewhere%2FSECRET.TXT\tNOTHING.DBF\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ftest::writeFile(secret, "kept on this PC");
    ftest::writeFile(restorejournalRoot() + "/.restore-work/JOURNAL", "XRESTORE 1\nM\t" + c.move + "\nEND\n");
    EXPECT_EQ(xRecoverRestore(restorejournalRoot()), xRestoreRecovery::Cleaned);
    EXPECT_EQ(ftest::readFile(secret), QByteArray("kept on this PC"));
    EXPECT_FALSE(QFileInfo::exists(restorejournalRoot() + "/STOLEN.TXT"));
    EXPECT_FALSE(QFileInfo::exists(xRestoreWorkFolder(restorejournalRoot())));
  }
  QDir(outside).removeRecursively();
}

TEST(RestoreJournal, ARunningRestoreIsLeftAloneUntilItsLockIsFree) {
  QDir().mkpath(restorejournalRoot());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    xRestoreJournal j(restorejournalRoot());
    if (!j.begin()) _exit(1);
    char c = 'x';
    (void)!::write(fds[1], &c, 1);
    pause();
    _exit(0);
  }
  ::close(fds[1]);
  char c = 0;
  ASSERT_EQ(::read(fds[0], &c, 1), 1);
  ::close(fds[0]);
  EXPECT_EQ(xRecoverRestore(restorejournalRoot()), xRestoreRecovery::Busy);
  EXPECT_TRUE(QFileInfo::exists(xRestoreWorkFolder(restorejournalRoot()) + "/LOCK"));
  // A second restore cannot begin either.
  xRestoreJournal second(restorejournalRoot());
  EXPECT_FALSE(second.begin());
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Killed in its staging: the work folder is simply removed.
  EXPECT_EQ(xRecoverRestore(restorejournalRoot()), xRestoreRecovery::Cleaned);
  EXPECT_FALSE(QFileInfo::exists(xRestoreWorkFolder(restorejournalRoot())));
}
