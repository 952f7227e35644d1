// The restore dialog under the offscreen platform: the entry list, F5 and
// F12 by keys, the right it needs, Esc restoring nothing, and OK only after
// a completed restore.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/tests/FoundationTestSupport.h"
#include "RestoreTestSupport.h"
#include "backup/BackupRun.h"
#include "restore/uKVBackHard.h"
#include "settings/xSettings.h"
#include "tables/xFirstStart.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "testsupport/TestPaths.h"

namespace {

// rootWithBackup() stores this as the backup password before the backup runs.
const QString kKvbackhardPassword = QStringLiteral("Shop-Pass-2024");

// Makes the folder as well, because saving a picture does not create missing folders. Without
// TEST_BINARY_DIR in the environment the pictures go beside the test program.
QString kvbackhardShotPath(const QString& name) {
  const QString dir = qEnvironmentVariable("TEST_BINARY_DIR", QCoreApplication::applicationDirPath()) + "/screenshots";
  QDir().mkpath(dir);
  return dir + "/" + name;
}

// A laid-out data root and a backup of it kept outside.
QString rootWithBackup() {
  xFirstStartOptions o;
  o.templatesFolder = QString(MAINTENANCE_TEMPLATES);
  xLayOutDataRoot(xServerPath(), o);
  xFillDemoData(xServerPath(), o);
  // Gives the archive an entry inside a folder; the F5 test looks for this name to check the
  // folder column.
  ftest::writeFile(xJoinPath(xServerPath(), "MEMO/DQM-1.TXT"), "memo");
  EXPECT_TRUE(xStoreBackupPassword(kKvbackhardPassword));
  BackupRun run;
  run.Skip = true;
  // The fixed clock makes the archive's name predictable: 2024-03-05 at 14:07 gives
  // tolven-2024-03-05-1407.zip, the name the move below relies on.
  run.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7)); });
  run.RunBackup();
  const QString keep = xProgramFolder() + "keep/tolven-2024-03-05-1407.zip";
  QDir().mkpath(xProgramFolder() + "keep");
  // QFile::rename neither creates folders nor overwrites a file, so "keep" has to exist by now and
  // hold no archive of this name.
  EXPECT_TRUE(QFile::rename(xJoinPath(xServerPath(), "tolven-2024-03-05-1407.zip"), keep));
  return keep;
}

// The data root's files, less the dialog's saved position (a setting of
// this PC: its program folder is the data root here).
QMap<QString, QByteArray> rootPicture() {
  auto p = rtest::picture(xServerPath());
  p.remove("LOG/KVPOSITION.INI");
  return p;
}

// Shows each message and takes a picture of the dialog while it is up.
class ShotMessages : public ftest::RecordingMessages {
 public:
  // The widget is only borrowed: it must outlive this object, so declare the dialog first.
  ShotMessages(QWidget* w, QString file) : m_w(w), m_file(std::move(file)) {}
  void message(const QString& text) override {
    ftest::RecordingMessages::message(text);
    // Grabbed inside the call, so the picture shows the dialog as it stands when the message is
    // raised. A later message overwrites both the file and this result.
    saved = m_w->grab().save(kvbackhardShotPath(m_file));
  }
  bool saved = false;

 private:
  QWidget* m_w;
  QString m_file;
};

}  // namespace

TEST(KVBackHardList, EachEntryIsOneLineOfFixedPieces) {
  const QDateTime at(QDate(2024, 3, 5), QTime(14, 7));
  // The pieces add up to 58 columns: name 18, date and time 17, size right-aligned in 11, a gap of
  // 2, folder 10. Here "1,234,567" has 9 characters, so 2 blanks precede it.
  EXPECT_EQ(xBackHardListLine("DQM.DBF", at, 1234567),
            QStringLiteral("DQM.DBF           2024.03.05  14:07  1,234,567            "));
  struct Case {
    QString name;
    QString file;    // the first 18 columns
    QString folder;  // the last 10
  };
  // Names too long for their piece are cut, not wrapped: 25 characters keep 18, and a folder of 14
  // keeps 10. A Hangul syllable takes two columns, so nine of them fill the 18; the tenth is
  // dropped in the third case, and just the extension in the fourth.
  for (const Case& c : std::vector<Case>{
           {"ABCDEFGHIJKLMNOPQRSTU.DBF", "ABCDEFGHIJKLMNOPQR", "          "},
           {"ABCDEFGHIJKLMN/M1.OLE", "M1.OLE            ", "ABCDEFGHIJ"},
           {QStringLiteral("MEMO/가나다라마바사아자차.TXT"), QStringLiteral("가나다라마바사아자"), "MEMO      "},
           {QStringLiteral("MEMO/가나다라마바사아자.TXT"), QStringLiteral("가나다라마바사아자"), "MEMO      "},
       }) {
    const QString line = xBackHardListLine(c.name, at, 10);
    EXPECT_TRUE(line.startsWith(c.file)) << line.toStdString();
    EXPECT_TRUE(line.endsWith(c.folder)) << line.toStdString();
    // Width is counted in CP949 bytes, since the QString's own length would come out 9 short for
    // the lines with nine Hangul syllables.
    EXPECT_EQ(xToCP949(line).size(), 18 + 17 + 11 + 2 + 10) << line.toStdString();
  }
}

TEST(KVBackHardDialog, F5ListsTheArchiveAndEscRestoresNothing) {
  const QString archive = rootWithBackup();
  const auto before = rootPicture();
  TFormKVBackHard d;
  QString startedIn;
  // Takes the place of the file chooser and keeps the folder it was told to start in.
  d.openDialog = [&](const QString& folder) {
    startedIn = folder;
    return archive;
  };
  d.show();
  EXPECT_FALSE(d.BitBtnOK->isEnabled());
  QTest::keyClick(&d, Qt::Key_F5);
  // The folder part of the default DIRECTORY: the data root.
  EXPECT_EQ(QDir(startedIn).absolutePath(), QDir(xServerPath()).absolutePath());
  EXPECT_TRUE(d.BitBtnOK->isEnabled());
  EXPECT_EQ(d.LabelTable->text(), archive);
  // One line per entry, in the archive's order.
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  // The loop below uses one index for both the rows and the archive's entries, so a differing
  // count must end the test here.
  ASSERT_EQ(d.ListBoxZIP->count(), zip_get_num_entries(za, 0));
  for (int i = 0; i < d.ListBoxZIP->count(); ++i) {
    const QString name = QString::fromUtf8(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
    const QString line = d.ListBoxZIP->item(i)->text();
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole name.
    EXPECT_TRUE(line.startsWith(xPadRight(name.mid(name.lastIndexOf('/') + 1), 18))) << line.toStdString();
    if (name == "MEMO/DQM-1.TXT") {
      EXPECT_TRUE(line.endsWith(QStringLiteral("MEMO      "))) << line.toStdString();
    }
  }
  zip_close(za);
  EXPECT_TRUE(d.grab().save(kvbackhardShotPath("kvbackhard-1-listed.png")));
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(rtest::differences(before, rootPicture()).join(' ').toStdString(), "");
}

TEST(KVBackHardDialog, WithoutTheSupRightF12StaysOff) {
  // The entry need not be a real table, as this test lists the archive but never restores it.
  const QString archive = rtest::makeArchive(xProgramFolder() + "a.zip", {{"KVC.DBF", "x"}}, ZIP_EM_NONE, nullptr);
  // The fourth flag is the one that differs between the two sign-ins. Without it the list still
  // fills, but OK stays disabled and F12 leaves the dialog open.
  ftest::signIn({true, true, true, false});
  TFormKVBackHard d;
  d.openDialog = [&](const QString&) { return archive; };
  d.show();
  QTest::keyClick(&d, Qt::Key_F5);
  EXPECT_EQ(d.ListBoxZIP->count(), 1);
  EXPECT_FALSE(d.BitBtnOK->isEnabled());
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_TRUE(d.isVisible());
  ftest::signIn({true, true, true, true});
  QTest::keyClick(&d, Qt::Key_F5);
  EXPECT_TRUE(d.BitBtnOK->isEnabled());
}

// The question for the archive's password comes up over the middle of the
// dialog, wherever the dialog stands, and answers what was typed.
TEST(KVBackHardDialog, ThePasswordQuestionOpensOverTheMiddleOfTheDialog) {
  TFormKVBackHard d;
  d.show();
  d.move(420, 260);
  QPoint asked, middle = d.frameGeometry().center();
  // Must be queued before askPassword(), which does not return until the question is answered; the
  // timer fires inside the question's own event loop. The box's centre is taken there too, while
  // it is still up.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    asked = box->frameGeometry().center();
    QTest::keyClicks(box->focusWidget(), "Typed-Pass-1");
    QTest::keyClick(box->focusWidget(), Qt::Key_Return);
  });
  EXPECT_EQ(d.askPassword(), QStringLiteral("Typed-Pass-1"));
  // Allows one pixel of rounding on each axis, 1 + 1 = 2.
  EXPECT_LE((asked - middle).manhattanLength(), 2) << asked.x() << "," << asked.y();
}

TEST(KVBackHardDialog, F12EndsWithOkOnlyAfterACompletedRestore) {
  const QString archive = rootWithBackup();
  {
    // Refused (no room): Cancel, and nothing changed.
    const auto before = rootPicture();
    TFormKVBackHard d;
    d.openDialog = [&](const QString&) { return archive; };
    // Reporting zero free bytes forces the refusal without filling a disk.
    d.freeSpace = [](const QString&) { return qint64(0); };
    ftest::RecordingMessages messages;
    d.show();
    QTest::keyClick(&d, Qt::Key_F5);
    QTest::keyClick(&d, Qt::Key_F12);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(rtest::differences(before, rootPicture()).join(' ').toStdString(), "");
  }
  TFormKVBackHard d;
  d.openDialog = [&](const QString&) { return archive; };
  ShotMessages messages(&d, "kvbackhard-2-restored.png");
  d.show();
  QTest::keyClick(&d, Qt::Key_F5);
  // Counted before F12; the label and the closing message must both give this number, so no listed
  // entry may be skipped.
  const int n = d.ListBoxZIP->count();
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.LabelTable->text(),
            archive + QStringLiteral("  파일복구 갯수:  ") + QString::number(n) + QStringLiteral("개"));
  // Stops here if no message came, since the next check reads the first one.
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_TRUE(messages.messages[0].startsWith(archive + QStringLiteral("으로부터 \r") + QString::number(n) +
                                              QStringLiteral("개의 파일을 복구하였습니다.\r")));
  EXPECT_TRUE(messages.saved);
}
