// The backup dialog under the offscreen platform: F12 runs the backup and
// closes with OK, the history grid shows it, the web choice stays off
// without a backup server or with a bad installation identifier.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "backup/uKVBackDisk.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/xFirstStart.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/TestPaths.h"

namespace {

// Every test here calls this before it shows a dialog, because showEvent opens the history table
// under xServerPath().
void kvbackdiskLayOut() {
  xFirstStartOptions o;
  o.templatesFolder = QString(MAINTENANCE_TEMPLATES);
  xLayOutDataRoot(xServerPath(), o);
}

// Without TEST_BINARY_DIR the pictures go beside the test program. The folder is made here because
// saving a picture does not create it.
QString kvbackdiskShotPath(const QString& name) {
  const QString dir = qEnvironmentVariable("TEST_BINARY_DIR", QCoreApplication::applicationDirPath()) + "/screenshots";
  QDir().mkpath(dir);
  return dir + "/" + name;
}

}  // namespace

TEST(KVBackDiskDialog, F12RunsTheBackupAskingForAPasswordFirstAndClosesWithOk) {
  kvbackdiskLayOut();
  // Stored before show(), since showEvent sets the check box from this value.
  xWriteString("uBackDiskette", "SKIP", "Y");
  TFormKVBackDisk d;
  int asked = 0;
  d.askPassword = [&] {
    ++asked;
    return QStringLiteral("Shop-Pass-2024");
  };
  // A fixed clock makes the archive's name predictable: 2024-03-05 at 14:07 gives the
  // tolven-2024-03-05-1407.zip looked for below.
  d.clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7)); };
  d.show();
  EXPECT_TRUE(d.CheckBoxSkip->isChecked());
  EXPECT_FALSE(d.CheckBoxWeb->isEnabled());
  EXPECT_TRUE(d.grab().save(kvbackdiskShotPath("kvbackdisk-1-before.png")));
  QTest::keyClick(&d, Qt::Key_F12);
  // The key click returns only after the whole run, which works in this thread, so the results can
  // be checked at once.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(d.Label2->text().startsWith(QStringLiteral("저장위치 [ ")));
  EXPECT_TRUE(QFileInfo::exists(xJoinPath(xServerPath(), "tolven-2024-03-05-1407.zip")));

  // Next time the history shows it and no password is asked.
  TFormKVBackDisk again;
  again.askPassword = [&] {
    ++asked;
    return QString();
  };
  again.show();
  EXPECT_EQ(again.Grid->model()->rowCount(), 1);
  EXPECT_TRUE(again.grab().save(kvbackdiskShotPath("kvbackdisk-2-history.png")));
  QTest::keyClick(&again, Qt::Key_Escape);
  EXPECT_EQ(again.result(), QDialog::Rejected);
  EXPECT_EQ(asked, 1);
}

// The run answers with its messages; the dialog shows them, then its label.
TEST(KVBackDiskDialog, TheRunsMessagesAreShownAndItsLabelSet) {
  kvbackdiskLayOut();
  // This test keeps the default askPassword, a modal dialog that would wait for input, so a
  // password is stored beforehand.
  ASSERT_TRUE(xStoreBackupPassword(QStringLiteral("Shop-Pass-2024")));
  testsupport::HttpTestServer server;
  xIniWrite(xLogFile("KVUSER.INI"), "BACKUP", "ReportHost", QString::fromStdString(server.baseUrl()));
  server.queue("/call/csprogram/csBak.asp", testsupport::HttpReply::ok("1|refused|0"));
  xWriteString("uBackDiskette", "SKIP", "Y");
  TFormKVBackDisk d;
  d.clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7)); };
  d.show();
  // Must exist before the key press, because the messages appear while F12 is still being handled.
  ftest::RecordingMessages box;
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(box.messages, QStringList{QStringLiteral("백업서버 접속오류 : 1|refused|0")});
  EXPECT_TRUE(d.Label2->text().startsWith(QStringLiteral("저장위치 [ "))) << d.Label2->text().toStdString();
  // A message from the run does not change the result: the dialog still ends with accept().
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(KVBackDiskDialog, TheWebChoiceNeedsAServerAndASafeInstallationIdentifier) {
  kvbackdiskLayOut();
  struct Case {
    const char* host;
    const char* id;
    bool enabled;
  };
  // The first two cases lack a host or an identifier. "../x" fails for its dots and slash, "shop
  // 01" for its space; "shop_01-A" uses only permitted characters.
  for (const Case& c :
       {Case{"", "shop-01", false}, Case{"backup.example.kr", "", false}, Case{"backup.example.kr", "../x", false},
        Case{"backup.example.kr", "shop 01", false}, Case{"backup.example.kr", "shop_01-A", true}}) {
    xIniWrite(xLogFile("KVUSER.INI"), "BACKUP", "FtpHost", c.host);
    xIniWrite(xLogFile("KVUSER.INI"), "BACKUP", "InstallId", c.id);
    // A new dialog for each case, as the INI values are read in showEvent.
    TFormKVBackDisk d;
    d.show();
    EXPECT_EQ(d.CheckBoxWeb->isEnabled(), c.enabled) << c.host << " / " << c.id;
    // Goes through done(), so the history table is closed before the next case opens it.
    d.reject();
  }
}
