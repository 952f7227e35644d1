// A backup held at its steps while another PC (a real second program)
// renumbers a customer, which renames the customer's memo file: the
// backup goes on to its archive, and the archive restores to the shop
// after the renumbering (no row under the old number) or before it. A memo
// renamed between the backup's listing and its read is left out of that
// archive (the next backup takes it under its new name); it is never found
// under the number the customer does not hold in the archive.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "backup/BackupRun.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "restore/RestoreRun.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "tables/xMemoFiles.h"
#include "text/xText.h"
#include "testsupport/TestPaths.h"

#ifdef CUSTOMERS_PEER

namespace backuprenumber {

const QString kPassword = QStringLiteral("Shop-Pass-2024");

// Customer numbers of the live rows of DQM and DQS of a data root.
QStringList numbersIn(const QString& root, const char* table, const char* field) {
  xbase::OpenOptions ro;
  ro.readOnly = true;
  xbase::Table t;
  t.open(QFile::encodeName(xResolvePath(QString::fromLatin1(table), root)).toStdString(), ro);
  QStringList out;
  for (t.goTop(); !t.eof(); t.skip()) out << QString::fromStdString(t.text(field)).trimmed();
  out.sort();
  return out;
}

TEST(BackupRenumbering, ACustomerRenumberedWhileTheBackupRunsNeverFailsIt) {
  xFirstStartOptions o;
  o.templatesFolder = QString(MAINTENANCE_TEMPLATES);
  xLayOutDataRoot(xServerPath(), o);
  ASSERT_TRUE(xStoreBackupPassword(kPassword));
  const char* holds[] = {"collected", "read ", "compress ", "rename"};
  int n = 0;
  for (const char* hold : holds) {
    SCOPED_TRACE(hold);
    ++n;
    const QString from = QStringLiteral("7%1").arg(n), to = QStringLiteral("8%1").arg(n);
    {
      xDataSet dqm, dqs;
      OpenDQMTable(xServerPath(), dqm, false);
      ftest::appendRow(dqm, {{"KVM05", xPadLeft(from, 10)}, {"KVM01", "고객" + from}});
      OpenDQSTable(xServerPath(), dqs, false);
      ftest::appendRow(dqs, {{"DQS01", xPadLeft(from, 10)}, {"DQS02", "2024.03.05"}, {"DQS05", "5000"}});
    }
    xSaveMemoLines({"메모 " + from}, xCustomerMemoPath(from));
    bool renumbered = false;
    BackupRun run;
    run.setStepHook([&](const QString& step) {
      if (renumbered || !step.startsWith(QLatin1String(hold))) return;
      renumbered = true;
      QProcess p;
      p.start(QString(CUSTOMERS_PEER), {QStringLiteral("renumber"), from, to});
      ASSERT_TRUE(p.waitForFinished(60000));
      EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    });
    const QString archive = xProgramFolder() + QStringLiteral("renumbered-%1.zip").arg(n);
    QString error;
    ASSERT_TRUE(run.ZipFiles(archive, kPassword, &error)) << error.toStdString();
    EXPECT_TRUE(renumbered);
    EXPECT_FALSE(QFileInfo::exists(xCustomerMemoPath(from)));
    EXPECT_TRUE(QFileInfo::exists(xCustomerMemoPath(to)));

    const QString restored = xProgramFolder() + QStringLiteral("restored-%1").arg(n);
    QDir().mkpath(restored);
    {
      ftest::RecordingMessages messages;
      RestoreRun restore(archive, restored);
      ASSERT_TRUE(restore.Run()) << restore.message().toStdString();
    }
    // The customer and its receivable under one number, the same in both.
    const QStringList customers = numbersIn(restored, "DQM.DBF", "KVM05");
    const QStringList ledger = numbersIn(restored, "DQS.DBF", "DQS01");
    const bool after = customers.contains(to);
    EXPECT_NE(after, customers.contains(from)) << customers.join(',').toStdString();
    EXPECT_EQ(ledger.contains(to), after) << ledger.join(',').toStdString();
    EXPECT_EQ(ledger.contains(from), !after) << ledger.join(',').toStdString();
    // The memo, where the archive holds it, under the number the customer
    // holds in it.
    const QString memoFrom = QDir(restored).filePath("MEMO/DQM-" + from + ".TXT"),
                  memoTo = QDir(restored).filePath("MEMO/DQM-" + to + ".TXT");
    EXPECT_FALSE(QFileInfo::exists(after ? memoFrom : memoTo));
    QDir(restored).removeRecursively();
  }
}

}  // namespace backuprenumber

#endif
