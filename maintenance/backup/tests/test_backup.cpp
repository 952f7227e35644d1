// Backup runs on a real data root: what goes into the archive and how it is
// protected, where it lands, the history row, and the failures that leave
// no archive and keep an older one.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <map>
#include <optional>

#include "foundation/tests/FoundationTestSupport.h"
#include "platform/xbase/Table.h"
#include "backup/BackupRun.h"
#include "settings/xIniFile.h"
#include "settings/xSecret.h"
#include "settings/xSettings.h"
#include "sync/xHttpPost.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "text/xCodePage.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/TestPaths.h"

namespace {

// Long enough and plain enough for xIsValidBackupPassword, which SetUp needs: it stores this value
// before each test. Tests that open an archive without choosing another password read it with this
// one.
const QString kPassword = QStringLiteral("Shop-Pass-2024");
const QDateTime kAt(QDate(2024, 3, 5), QTime(14, 7));

QString root() { return xServerPath(); }

// Lays out the data root from the templates first and then fills it with demo data. The tests rely
// on tables such as DQM, KVC and DQP being there without making them.
void layOut() {
  xFirstStartOptions o;
  o.templatesFolder = QString(MAINTENANCE_TEMPLATES);
  xLayOutDataRoot(root(), o);
  xFillDemoData(root(), o);
}

// One archive entry as libzip reports it. The two numbers keep libzip's own codes, so they compare
// directly with ZIP_EM_ and ZIP_CM_ constants.
struct ZipEntry {
  QByteArray bytes;
  zip_uint16_t cipher = 0;
  zip_uint16_t method = 0;
};

// The entries of an archive read with the password; empty when it cannot
// be opened or an entry cannot be read with it.
std::map<QString, ZipEntry> readArchive(const QString& path, const QString& password, bool* readable = nullptr) {
  // An entry that cannot be opened is skipped and the others are still returned, so a caller that
  // cares must look at readable and not at the size of the map. The map is keyed by name: two
  // entries of one name would show as one.
  std::map<QString, ZipEntry> out;
  if (readable) *readable = true;
  int err = 0;
  // Without ZIP_CREATE a missing archive is an error here, so the same branch covers a file that
  // is absent and one that is no archive.
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
  if (!za) {
    if (readable) *readable = false;
    return out;
  }
  // Must come before the entries are opened: zip_fopen_index deciphers with the default password
  // set on the handle.
  zip_set_default_password(za, password.toStdString().c_str());
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    ZipEntry e;
    e.cipher = st.encryption_method;
    e.method = st.comp_method;
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    // A wrong password usually shows at this point, since the AES header carries a short check
    // value that libzip compares on opening. The listing itself needs no password, so the loop
    // still reaches each entry.
    if (!f) {
      if (readable) *readable = false;
      continue;
    }
    e.bytes.resize(static_cast<qsizetype>(st.size));
    // A short read and the error value -1 both differ from the size and clear the flag. For an
    // empty entry both sides are 0 and it counts as read.
    if (zip_fread(f, e.bytes.data(), st.size) != static_cast<zip_int64_t>(st.size) && readable) *readable = false;
    zip_fclose(f);
    out[QString::fromUtf8(st.name)] = e;
  }
  zip_close(za);
  return out;
}

// Opens the history table afresh on each call, so the count takes in rows a run has just written.
// It needs the table free: an ExclusiveHolder on KVBACK.DBF has to be gone first.
int historyRows() {
  xDataSet ds;
  OpenKVBACK(root(), ds, false);
  return static_cast<int>(ds.table().recCount());
}

// Another process holding a table exclusively (a system check running).
class ExclusiveHolder {
 public:
  // The child opens the table before it writes "x", and the parent's read waits for that letter.
  // When the constructor returns, the hold is therefore in place and a run started next meets it.
  explicit ExclusiveHolder(const QString& path)
      : m_child([&](int ready) {
          xbase::Table t;
          xbase::OpenOptions o;
          o.exclusive = true;
          t.open(QFile::encodeName(path).toStdString(), o);
          odtest::ForkedChild::say(ready, "x");
          // Waiting inside the lambda keeps t in scope and so keeps the table open until the
          // signal comes.
          return odtest::ForkedChild::waitForSignal();
        }) {
    EXPECT_EQ(m_child.read(1), "x");
  }
  // The hold lasts as long as the child, so the scope of this object decides when the table is
  // free again.
  ~ExclusiveHolder() { m_child.end(SIGTERM); }

 private:
  odtest::ForkedChild m_child;
};

// Gives each test a filled data root, a stored password and a run with a fixed clock. The test
// itself chooses the way: Skip for a run without the save dialog, Web for the server, neither for
// the dialog.
class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layOut();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // stored password.
    ASSERT_TRUE(xStoreBackupPassword(kPassword));
    run.setClock([] { return kAt; });
  }
  BackupRun run;
};

}  // namespace

TEST(BackupNames, NamesSizesAndPasswords) {
  EXPECT_EQ(BackupRun::LocalName(kAt), QStringLiteral("tolven-2024-03-05-1407.zip"));
  // The shop's name is trimmed, the year has two digits and the count is padded to six: " shop-01
  // " and 123 give shop-01-24-03-05-1407-000123.zip.
  EXPECT_EQ(BackupRun::WebName(" shop-01 ", kAt, 123), QStringLiteral("shop-01-24-03-05-1407-000123.zip"));
  struct Size {
    qint64 bytes;
    const char* text;
  };
  // Sizes are in units of 1024 * 1024 bytes and cut, not rounded: 5000000 is 4.768 and gives 4.7,
  // and 7381975 is just under 7.04 and gives 7.0. An exact multiple has no decimal, so 7340032
  // gives 7, while one byte over 1048576 already gives 1.0.
  for (const Size& s : {Size{5000000, "4.7"}, Size{7 * 1024 * 1024, "7"}, Size{0, "0"}, Size{1024 * 1024 + 1, "1.0"},
                        Size{1153434, "1.1"}, Size{7381975, "7.0"}, Size{7340032, "7"}})
    EXPECT_EQ(BackupRun::SizeText(s.bytes), QString::fromLatin1(s.text)) << s.bytes;
  // Seven characters are too few and eight are enough, while 65 are too many. The Korean text has
  // nine characters and the last one ten, so those two are refused for what they contain and not
  // for their length.
  EXPECT_FALSE(xIsValidBackupPassword("short7!"));
  EXPECT_TRUE(xIsValidBackupPassword("12345678"));
  EXPECT_FALSE(xIsValidBackupPassword(QString(65, 'a')));
  EXPECT_FALSE(xIsValidBackupPassword(QStringLiteral("한글암호는안됩니다")));
  EXPECT_FALSE(xIsValidBackupPassword("with space"));
}

TEST_F(BackupTest, TheArchiveHoldsTheDataRootEnciphered) {
  run.Skip = true;
  QDir(root()).mkpath("COIN");
  {
    // The block closes the coin book before the run, so this process has no handle of its own on
    // the table while it is copied.
    xDataSet coin;
    OpenCoinBook(root(), coin, false, "202403");
  }
  ftest::writeFile(xJoinPath(root(), "MEMO/DQM-1.TXT"), "memo text");
  ftest::writeFile(xJoinPath(root(), "MEMO/DQM-2.TXT"), "");
  ftest::writeFile(xJoinPath(root(), QStringLiteral("MEMO/메모 한글.TXT")), "korean name");
  ftest::writeFile(xJoinPath(root(), "IMAGE/M1.OLE"), "picture");
  ftest::writeFile(xJoinPath(root(), "LOG/KVSHARED.INI"), "[A]\r\nB=1\r\n");
  ftest::writeFile(xJoinPath(root(), "LOG/notes.txt"), "not a setting");
  // A root table spelled in lower case goes in under its upper-case name.
  QFile::copy(xResolvePath("KVD.DBF", root()), xJoinPath(root(), "kvextra.dbf"));

  // Collects message texts while it is in scope, so it has to stand before the run. The run is
  // expected to hand its messages back in the outcome and leave this empty.
  ftest::RecordingMessages box;
  const BackupOutcome done = run.RunBackup();
  const QString archive = xJoinPath(root(), "tolven-2024-03-05-1407.zip");
  EXPECT_EQ(done.label, QStringLiteral("저장위치 [ ") + archive + QStringLiteral(" ] 파일을 보관하였습니다.\r"));
  EXPECT_TRUE(done.messages.isEmpty()) << done.messages.join('|').toStdString();
  EXPECT_TRUE(box.texts.isEmpty()) << "the run shows nothing itself";
  ASSERT_TRUE(QFileInfo::exists(archive));
  // A first skip backup lands in the data root and writes no DIRECTORY.
  EXPECT_FALSE(xIniHas(xLogFolder() + "KVBACK.INI", "BACKUP", "DIRECTORY"));

  bool readable = false;
  const auto entries = readArchive(archive, kPassword, &readable);
  EXPECT_TRUE(readable);
  // Checked on each entry, because a zip keeps cipher and method per entry and a single plain one
  // would not show in the others.
  for (const auto& [name, e] : entries) {
    EXPECT_EQ(e.cipher, ZIP_EM_AES_256) << name.toStdString();
    EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << name.toStdString();
    EXPECT_FALSE(name.endsWith(".NSX", Qt::CaseInsensitive)) << name.toStdString();
    EXPECT_FALSE(name.endsWith(".NSW", Qt::CaseInsensitive)) << name.toStdString();
  }
  for (const char* in : {"DQM.DBF", "EJDOC.SMT", "KVC.DBF", "KVSONG.DBF", "KVEXTRA.DBF", "KVPASS21.DBF",
                         "MEMO/DQM-1.TXT", "IMAGE/M1.OLE", "LOG/KVSHARED.INI"})
    EXPECT_TRUE(entries.count(QString::fromLatin1(in))) << in;
  EXPECT_TRUE(entries.count(QStringLiteral("MEMO/메모 한글.TXT")));
  bool coin = false, sys = false;
  // Only the beginning of the name is compared, so the spelling of the rest and of the extension
  // does not matter here. The sys folder may also stand in either case.
  for (const auto& [name, e] : entries) {
    coin = coin || name.startsWith("COIN/DB202403");
    sys = sys || name.startsWith("sys/", Qt::CaseInsensitive);
  }
  EXPECT_TRUE(coin);
  EXPECT_TRUE(sys);
  // Four tables left out by name, an empty memo, a LOG file that is no INI, and the key file. The
  // key must stay out, or the archive would carry it along with the settings.
  for (const char* out : {"POSTCODE.DBF", "KVSONGCJ.DBF", "KVSONGHD.DBF", "KVSONGLG.DBF", "MEMO/DQM-2.TXT",
                          "LOG/notes.txt", "LOG/KVSECRET.KEY"})
    EXPECT_FALSE(entries.count(QString::fromLatin1(out))) << out;
  EXPECT_EQ(entries.at("MEMO/DQM-1.TXT").bytes, QByteArray("memo text"));
  // The table as the copy took it: the same records as the file.
  const QByteArray dqm = ftest::readFile(xResolvePath("DQM.DBF", root()));
  EXPECT_EQ(entries.at("DQM.DBF").bytes.size(), dqm.size());

  // Another password opens nothing.
  bool wrong = true;
  // The variable receives the readable flag, so false means that at least one entry refused this
  // password.
  readArchive(archive, "another-password", &wrong);
  EXPECT_FALSE(wrong);

  // Fatal if it fails, because the field checks below read the first row and take it for the one
  // this run wrote.
  ASSERT_EQ(historyRows(), 1);
  xDataSet ds;
  OpenKVBACK(root(), ds, false);
  ds.table().goTop();
  EXPECT_EQ(ds.fieldText("KVBACK01"), QStringLiteral("2024.03.05"));
  EXPECT_EQ(ds.fieldText("KVBACK02"), QStringLiteral("14:07"));
  // The history keeps 50 characters of the path; a longer one is cut at the end, so the row may
  // not hold the whole archive name.
  EXPECT_EQ(ds.fieldText("KVBACK04"), archive.left(50));
  EXPECT_EQ(ds.fieldText("KVBACK05"), BackupRun::SizeText(QFileInfo(archive).size()));
}

TEST_F(BackupTest, TheEntriesAreExactlyTheListedFilesOfTheDataRoot) {
  // A data root of exactly these files.
  QDir(root()).removeRecursively();
  // removeRecursively takes the root folder itself away too, so it is made again before files are
  // put in it.
  QDir().mkpath(root());
  // Makes an empty table with the fields of the named schema, along with its folder. Most tables
  // below borrow the KVBACK schema, since the entry names are what is compared and not the
  // records.
  auto table = [&](const QString& rel, const char* schema) {
    const QString path = xJoinPath(root(), rel);
    QDir().mkpath(QFileInfo(path).absolutePath());
    xbase::Table::create(QFile::encodeName(path).toStdString(), xEngineFields(schema));
  };
  auto file = [&](const QString& rel, const QByteArray& bytes) {
    const QString path = xJoinPath(root(), rel);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ftest::writeFile(path, bytes);
  };
  table("EJDOC.DBF", "EJDOC");  // with its memo file
  table("KVBACK.DBF", "KVBACK");
  table("KVSONG.DBF", "KVBACK");
  // Pairs with coin/db202403.dbf below: a table directly in the root is archived as KVLOWER.DBF,
  // while a file in a subfolder keeps the spelling it has on disk.
  table("kvlower.dbf", "KVBACK");
  for (const char* supplied : {"POSTCODE.DBF", "KVSONGCJ.DBF", "KVSONGHD.DBF", "KVSONGLG.DBF"})
    table(QString::fromLatin1(supplied), "KVBACK");
  for (const char* side : {"KVBACK.NSX", "KVBACK.NSJ", "KVBACK.NSW"}) file(QString::fromLatin1(side), "side");
  table("coin/db202403.dbf", "KVBACK");
  table("DATA/P240305.DBF", "KVBACK");
  file("DATA/P240305.NSX", "side");
  table("BILL/M202403.DBF", "KVBACK");
  table("DocPay/P1.DBF", "KVBACK");
  table("DocMem/M1.DBF", "KVBACK");
  table("DOCAUT/A1.DBF", "KVBACK");
  file("MONTH/202403.DAT", "month");
  file("IMAGE/M1.OLE", "picture");
  file("SYS/RWPRT1.TXT", "template");
  file("MEMO/DQM-1.TXT", "memo");
  file("MEMO/DQM-2.TXT", "");
  file(QStringLiteral("MEMO/메모 한글.TXT"), "korean");
  file("LOG/KVSHARED.INI", "[A]");
  file("LOG/KVSECRET.KEY", "key");
  file("LOG/ERROR.LOG", "log");
  // Creating EJDOC.DBF has to have made its memo file as well; otherwise the expected list would
  // ask for an entry with no source.
  ASSERT_TRUE(QFileInfo::exists(xJoinPath(root(), "EJDOC.SMT")));

  const QString zipPath = xProgramFolder() + "exact.zip";
  QString why;
  // Calls the archiving step directly with the password as an argument, so neither the stored
  // password nor the save dialog plays a part.
  ASSERT_TRUE(run.ZipFiles(zipPath, kPassword, &why)) << why.toStdString();
  bool readable = false;
  QStringList names;
  for (const auto& [name, e] : readArchive(zipPath, kPassword, &readable)) names << name;
  EXPECT_TRUE(readable);
  names.sort();
  // Sixteen entries. Of the files made above, these are missing: the four supplied tables, the
  // NSX, NSJ and NSW side files, DOCAUT/A1.DBF, the empty DQM-2.TXT, the key and ERROR.LOG. A new
  // kind of file in the data root needs a line here if it is to be archived.
  QStringList expected = {"BILL/M202403.DBF",
                          "DATA/P240305.DBF",
                          "DocMem/M1.DBF",
                          "DocPay/P1.DBF",
                          "EJDOC.DBF",
                          "EJDOC.SMT",
                          "IMAGE/M1.OLE",
                          "KVBACK.DBF",
                          "KVLOWER.DBF",
                          "KVSONG.DBF",
                          "LOG/KVSHARED.INI",
                          "MEMO/DQM-1.TXT",
                          QStringLiteral("MEMO/메모 한글.TXT"),
                          "MONTH/202403.DAT",
                          "SYS/RWPRT1.TXT",
                          "coin/db202403.dbf"};
  // Both lists are sorted the same way, so the comparison is about which entries exist and not
  // about their order in the archive.
  expected.sort();
  EXPECT_EQ(names, expected);
}

TEST_F(BackupTest, WithoutAStoredPasswordItAsksAndACancelEndsTheRun) {
  // The stored password lives in this file; with it gone the run has to ask.
  QFile::remove(xLogFolder() + "KVBACK.INI");
  run.Skip = true;
  int asked = 0;
  // An empty answer stands for a cancel. The run then ends with an empty label and no archive, and
  // asks just once.
  run.setAskPassword([&] {
    ++asked;
    return QString();
  });
  EXPECT_EQ(run.RunBackup().label, QString());
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(QFileInfo::exists(xJoinPath(root(), "tolven-2024-03-05-1407.zip")));
  // The same run object is used again: the answer is taken as the password, stored for later runs
  // and used for this archive. The checks below cover each of the three, and that the file does
  // not hold it in clear.
  run.setAskPassword([&] { return QStringLiteral("Chosen-By-Shop"); });
  EXPECT_FALSE(run.RunBackup().label.isEmpty());
  EXPECT_EQ(xBackupPassword(), QStringLiteral("Chosen-By-Shop"));
  EXPECT_FALSE(ftest::readFile(xLogFolder() + "KVBACK.INI").contains("Chosen-By-Shop"));
  bool readable = false;
  readArchive(xJoinPath(root(), "tolven-2024-03-05-1407.zip"), "Chosen-By-Shop", &readable);
  EXPECT_TRUE(readable);
}

TEST_F(BackupTest, ASaveDialogChoiceIsRememberedAndACancelDoesNothing) {
  const QString folder = xProgramFolder() + "chosen";
  QDir().mkpath(folder);
  // Skip is left unset, so the run asks for a target. The dialog is offered the proposed file name
  // as its second argument and answers with a full path.
  run.setSaveDialog([&](const QString&, const QString& name) { return folder + "/" + name; });
  EXPECT_FALSE(run.RunBackup().label.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(folder + "/tolven-2024-03-05-1407.zip"));
  EXPECT_EQ(xIniRead(xLogFolder() + "KVBACK.INI", "BACKUP", "DIRECTORY", ""), folder + "/");
  // Next time the skip goes to the remembered folder.
  BackupRun again;
  // One minute later gives the name ending in 1408, so the second archive cannot be mistaken for
  // the first.
  again.setClock([] { return kAt.addSecs(60); });
  again.Skip = true;
  EXPECT_FALSE(again.RunBackup().label.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(folder + "/tolven-2024-03-05-1408.zip"));
  BackupRun cancelled;
  cancelled.setSaveDialog([](const QString&, const QString&) { return QString(); });
  EXPECT_EQ(cancelled.RunBackup().label, QString());
  // One row for each of the two finished runs; the cancelled one adds none.
  EXPECT_EQ(historyRows(), 2);
}

TEST_F(BackupTest, ATypedNameWithoutTheExtensionGetsIt) {
  const QString folder = xProgramFolder() + "typed";
  QDir().mkpath(folder);
  // An ending .zip counts in either case and is left as typed. Another suffix is part of the name,
  // so data.tables becomes data.tables.zip.
  struct Case {
    const char* typed;
    const char* file;
  } cases[] = {{"monday", "monday.zip"},
               {"friday.zip", "friday.zip"},
               {"upper.ZIP", "upper.ZIP"},
               {"data.tables", "data.tables.zip"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    BackupRun r;
    r.setClock([] { return kAt; });
    r.setSaveDialog([&](const QString&, const QString&) { return folder + "/" + c.typed; });
    EXPECT_FALSE(r.RunBackup().label.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + c.file));
  }
}

TEST_F(BackupTest, ABackupShortOfSpaceRefusesInKoreanBeforeWritingAnything) {
  const QString archive = xProgramFolder() + "full/tolven.zip";
  QDir().mkpath(xProgramFolder() + "full");
  // The data root's size as the run counts it: every file it archives.
  qint64 total = 0;
  // Uses the run's own file list, so the sum follows any change to what is archived. The free
  // space figures below are set in relation to it.
  for (const BackupRun::Entry& e : BackupRun().CollectFiles()) total += QFileInfo(e.source).size();
  ASSERT_GT(total, 0);
  const qint64 rows = historyRows();
  struct Case {
    qint64 free;
    // Free space equal to the bare size of the files is still refused, so the run asks for more
    // than that; three times the size is enough. The exact margin between the two is not fixed
    // here.
    bool refused;
  } cases[] = {{0, true}, {total, true}, {3 * total, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    // Each round starts without an archive, so its existence afterwards speaks for this round
    // alone.
    QFile::remove(archive);
    BackupRun r;
    r.setClock([] { return kAt; });
    r.Skip = true;
    r.setFreeSpace([&](const QString&) { return c.free; });
    QString why;
    EXPECT_EQ(r.ZipFiles(archive, kPassword, &why), !c.refused);
    EXPECT_EQ(QFileInfo::exists(archive), !c.refused);
    // The remaining checks concern the refusal: its text is Korean, names the folder and a size in
    // MB, and the folder holds no file, hidden ones included.
    if (!c.refused) continue;
    EXPECT_TRUE(why.contains("디스크 공간이 부족")) << why.toStdString();
    EXPECT_TRUE(why.contains(QDir::cleanPath(xProgramFolder() + "full"))) << why.toStdString();
    EXPECT_TRUE(why.contains(" MB")) << why.toStdString();
    EXPECT_FALSE(why.contains("space", Qt::CaseInsensitive)) << why.toStdString();
    EXPECT_TRUE(QDir(xProgramFolder() + "full").entryList(QDir::Files | QDir::Hidden).isEmpty());
  }
  // The whole run shows the refusal and writes no history row.
  BackupRun r;
  r.setClock([] { return kAt; });
  r.Skip = true;
  // 1024 bytes are far below the demo data, so RunBackup meets the same refusal as ZipFiles did
  // and passes it on as its one message.
  r.setFreeSpace([](const QString&) { return qint64{1024}; });
  const BackupOutcome out = r.RunBackup();
  ASSERT_EQ(out.messages.size(), 1);
  EXPECT_TRUE(out.messages[0].contains("MB 의 여유공간이 필요합니다")) << out.messages[0].toStdString();
  EXPECT_EQ(historyRows(), rows);
}

TEST_F(BackupTest, ATableHeldExclusivelyFailsTheRunAndKeepsTheOlderArchive) {
  run.Skip = true;
  const QString archive = xJoinPath(root(), "tolven-2024-03-05-1407.zip");
  // Has the very name this run would write, so the check below shows that a failed run does not
  // touch an archive it was about to replace.
  ftest::writeFile(archive, "an older archive");
  ftest::RecordingMessages box;
  BackupOutcome done;
  {
    // The hold ends with this block, before the results are looked at. KVC is a table the backup
    // cannot do without: unlike DQP in a later test, holding it fails the whole run.
    ExclusiveHolder holder(xResolvePath("KVC.DBF", root()));
    done = run.RunBackup();
  }
  EXPECT_EQ(done.label, QStringLiteral("파일압축에 실패하였습니다"));
  ASSERT_EQ(done.messages.size(), 1);
  EXPECT_TRUE(done.messages[0].contains("KVC.DBF"));
  EXPECT_TRUE(box.texts.isEmpty());
  EXPECT_EQ(ftest::readFile(archive), QByteArray("an older archive"));
  // The archive is written under the .part name and renamed when complete, so a failed run has to
  // clear that file away.
  EXPECT_FALSE(QFileInfo::exists(archive + ".part"));
  EXPECT_EQ(historyRows(), 0);
}

// The history table held by another PC from the archive's rename on: the
// archive stands, the label says where, and the outcome names the table
// whose row could not be written; the run itself shows nothing.
TEST_F(BackupTest, AHistoryRowThatCannotBeWrittenIsAnsweredAndTheArchiveStands) {
  run.Skip = true;
  // Optional, so that the hold can begin in the middle of the run from the step hook and end
  // before historyRows opens the same table.
  std::optional<ExclusiveHolder> holder;
  run.setStepHook([&](const QString& step) {
    // The hook is called just before the rename, when the tables have already been read. Holding
    // KVBACK earlier would disturb its copy into the archive and test something else.
    if (step == QLatin1String("rename")) holder.emplace(xResolvePath("KVBACK.DBF", root()));
  });
  ftest::RecordingMessages box;
  const BackupOutcome done = run.RunBackup();
  holder.reset();
  const QString archive = xJoinPath(root(), "tolven-2024-03-05-1407.zip");
  EXPECT_EQ(done.label, QStringLiteral("저장위치 [ ") + archive + QStringLiteral(" ] 파일을 보관하였습니다.\r"));
  ASSERT_EQ(done.messages.size(), 1);
  EXPECT_TRUE(done.messages[0].contains("KVBACK.DBF")) << done.messages[0].toStdString();
  EXPECT_TRUE(box.texts.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(archive));
  EXPECT_EQ(historyRows(), 0);
}

TEST_F(BackupTest, AnUnwritableTargetFailsTheRunWithNoArchive) {
  // The remembered folder lies below a plain file: it cannot be made.
  ftest::writeFile(xProgramFolder() + "blocker", "file");
  xIniWrite(xLogFolder() + "KVBACK.INI", "BACKUP", "DIRECTORY", xProgramFolder() + "blocker/sub/");
  run.Skip = true;
  const BackupOutcome done = run.RunBackup();
  EXPECT_EQ(done.label, QStringLiteral("파일압축에 실패하였습니다"));
  EXPECT_TRUE(done.messages.isEmpty()) << "no table to name";
  EXPECT_EQ(historyRows(), 0);
}

TEST_F(BackupTest, TheReportWorkTableHeldByAnotherPcIsLeftOutAndNamed) {
  run.Skip = true;
  const QString dqp = xResolvePath("DQP.DBF", root());
  ASSERT_TRUE(QFileInfo::exists(dqp));
  QString shown;
  {
    ExclusiveHolder holder(dqp);
    shown = run.RunBackup().label;
  }
  EXPECT_TRUE(shown.startsWith(QStringLiteral("저장위치 [ ")));
  // The run succeeds and has its history row, but the label must name the table that was left out,
  // since the archive is otherwise the only place where its absence shows.
  EXPECT_TRUE(shown.contains("DQP.DBF"));
  const auto entries = readArchive(xJoinPath(root(), "tolven-2024-03-05-1407.zip"), kPassword);
  EXPECT_FALSE(entries.count("DQP.DBF"));
  EXPECT_TRUE(entries.count("DQM.DBF"));
  EXPECT_EQ(historyRows(), 1);
}

// ---- the web backup against a real FTP peer ---------------------------------------------

#include "testsupport/FtpTestPeer.h"

namespace {

// Points the web backup at the test peer. The password goes through xWriteSecret and the other
// values stand in the INI as they are. The assertion only leaves this helper, so a test calling it
// still runs on after a failure here.
void webSettings(const testsupport::FtpTestPeer& peer) {
  const QString ini = xLogFile("KVUSER.INI");
  xIniWrite(ini, "BACKUP", "FtpHost", peer.address());
  xIniWrite(ini, "BACKUP", "InstallId", "shop-01");
  xIniWrite(ini, "BACKUP", "FtpUser", "backup");
  ASSERT_TRUE(xWriteSecret(ini, "BACKUP", "FtpPass", "ftp-secret"));
}

}  // namespace

TEST_F(BackupTest, AWebBackupGoesToTheServerFolderOfTheDayAndLeavesNoLocalCopy) {
  const QString folder = xProgramFolder() + "ftp";
  QDir().mkpath(folder);
  // User and password must match what webSettings writes, or the login fails.
  testsupport::FtpTestPeer peer(folder, "backup", "ftp-secret");
  ASSERT_TRUE(peer.running());
  webSettings(peer);
  run.Web = true;
  const BackupOutcome done = run.RunBackup();
  xDataSet dqm;
  OpenDQMTable(root(), dqm, false);
  // The number in the web name is the record count of DQM, so the expected name is worked out from
  // the table and not written down.
  const QString name = BackupRun::WebName("shop-01", kAt, static_cast<int>(dqm.table().recCount()));
  dqm.close();
  EXPECT_EQ(done.label, QStringLiteral("웹서버에 [") + name + QStringLiteral("] 보관하였습니다.\r"));
  EXPECT_TRUE(done.messages.isEmpty()) << done.messages.join("|").toStdString();
  // The server joins folder and name with "\": on this peer the name holds it.
  EXPECT_TRUE(peer.has("WEB-BACK/2024-03-05\\" + name)) << name.toStdString();
  EXPECT_TRUE(QFileInfo(folder + "/WEB-BACK/2024-03-05").isDir());
  EXPECT_FALSE(QFileInfo::exists(xProgramFolder() + "BackUp/" + name));
  bool readable = false;
  const QString got = xProgramFolder() + "got.zip";
  // The upload is written to a file of its own first, because readArchive opens a path. Reading it
  // with the password shows that the transfer kept the bytes whole.
  ftest::writeFile(got, peer.file("WEB-BACK/2024-03-05\\" + name));
  readArchive(got, kPassword, &readable);
  EXPECT_TRUE(readable);
  xDataSet ds;
  OpenKVBACK(root(), ds, false);
  ds.table().goTop();
  // Fields count from 0, so index 3 is the fourth, KVBACK04. The expected text is cut to that
  // field's width, as the row holds no more.
  EXPECT_EQ(ds.fieldText("KVBACK04"), (QStringLiteral("웹") + name).left(ds.table().fields()[3].width));
}

TEST_F(BackupTest, AWebBackupTheServerRefusesKeepsTheArchiveAndWritesNoRow) {
  const QString folder = xProgramFolder() + "ftp";
  QDir().mkpath(folder);
  // With true as the last argument the peer refuses the backup although user and password are
  // right.
  testsupport::FtpTestPeer peer(folder, "backup", "ftp-secret", true);
  ASSERT_TRUE(peer.running());
  webSettings(peer);
  run.Web = true;
  ftest::RecordingMessages box;
  const BackupOutcome done = run.RunBackup();
  EXPECT_EQ(done.label, QStringLiteral("웹서버에 연결이 되지 않습니다. 고객지원실로 문의하세요"));
  EXPECT_EQ(done.messages, QStringList{QStringLiteral("백업서버 접속오류 : 0")});
  EXPECT_TRUE(box.texts.isEmpty());
  EXPECT_EQ(historyRows(), 0);
  // The archive was made before the transfer, so after a refusal it stays as the one copy in the
  // program folder's BackUp.
  EXPECT_EQ(QDir(xProgramFolder() + "BackUp").entryList({"shop-01-*.zip"}, QDir::Files).size(), 1);
}

// ---- the backup report --------------------------------------------------------------------

#include "testsupport/HttpTestServer.h"

TEST_F(BackupTest, AGoodBackupIsReportedAndAnyAnswerButNineIsShown) {
  testsupport::HttpTestServer server;
  xIniWrite(xLogFile("KVUSER.INI"), "BACKUP", "ReportHost", QString::fromStdString(server.baseUrl()));
  run.Skip = true;
  struct Case {
    testsupport::HttpReply reply;
    QStringList shown;
  };
  // A reply whose first part is 9 is silent; another one is shown whole, even without a bar in it.
  // An HTTP error has no usable body and becomes -21|접속오류|0. In no case does the backup itself
  // count as failed.
  const std::vector<Case> cases = {
      {testsupport::HttpReply::ok("9|ok|0"), {}},
      {testsupport::HttpReply::ok("1|refused|0"), {QStringLiteral("백업서버 접속오류 : 1|refused|0")}},
      {testsupport::HttpReply::ok("no bar here"), {QStringLiteral("백업서버 접속오류 : no bar here")}},
      {testsupport::HttpReply::withStatus(500), {QStringLiteral("백업서버 접속오류 : -21|접속오류|0")}},
  };
  int n = 0;
  for (const Case& c : cases) {
    server.queue("/call/csprogram/csBak.asp", c.reply);
    ftest::RecordingMessages box;
    // Each round is a minute later, so the four runs write four different archives. n is captured
    // by value and fixes the time for that round.
    run.setClock([n] { return kAt.addSecs(60 * n); });
    const BackupOutcome done = run.RunBackup();
    EXPECT_TRUE(done.label.startsWith(QStringLiteral("저장위치 [ "))) << n;
    EXPECT_EQ(done.messages, c.shown) << n;
    EXPECT_TRUE(box.texts.isEmpty()) << n;
    ++n;
  }
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), cases.size());
  const auto& r = requests.front();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.formValue("DATE"), "2024.03.05");
  // formValue gives the text as sent, still encoded: the colon is %3a with lower-case hex digits.
  EXPECT_EQ(r.formValue("TIME"), "14%3a07");
  EXPECT_EQ(r.formValue("HCNT"), "0");
  EXPECT_TRUE(r.hasFormField("USER"));
  EXPECT_NE(r.formValue("FILE").find("tolven-2024-03-05-1407.zip"), std::string::npos);
  // Every row is written, answered or not.
  EXPECT_EQ(historyRows(), 4);
}

TEST_F(BackupTest, WithoutTheKeyTheStoredPasswordReadsAsBlankAndTheNextRunAsksAgain) {
  run.Skip = true;
  // The enciphered password is still in its INI, but without the key it cannot be read. It then
  // counts as not stored, which makes the next run ask.
  ASSERT_TRUE(QFile::remove(xSecretKeyPath()));
  EXPECT_EQ(xBackupPassword(), QString());
  int asked = 0;
  run.setAskPassword([&] {
    ++asked;
    return QStringLiteral("Next-Pass-99");
  });
  EXPECT_FALSE(run.RunBackup().label.isEmpty());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(xBackupPassword(), QStringLiteral("Next-Pass-99"));
  // Neither password stands in clear in any file of the program folder.
  QDirIterator it(xProgramFolder(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    const QByteArray bytes = ftest::readFile(f);
    EXPECT_FALSE(bytes.contains("Next-Pass-99")) << f.toStdString();
    EXPECT_FALSE(bytes.contains(kPassword.toLatin1())) << f.toStdString();
  }
}

TEST_F(BackupTest, SevenZipSeesAes256EntriesAndTestsTheArchiveOnlyWithItsPassword) {
  run.Skip = true;
  ftest::writeFile(xJoinPath(root(), QStringLiteral("MEMO/홍길동.TXT")), "memo");
  ASSERT_FALSE(run.RunBackup().label.isEmpty());
  const QString archive = xJoinPath(root(), "tolven-2024-03-05-1407.zip");
  auto sevenZip = [](const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start("7z", args);
    // A 7z that does not start or hangs for 60 seconds gives -1, as does a crash. That differs
    // from 0 too, but the listing and the test with the right password must give 0 first, so the
    // wrong password's result below is 7z's own.
    if (!p.waitForFinished(60000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  };
  QByteArray listing;
  // The technical listing prints one Path line and one Method line for each entry, which lets the
  // two counts be compared.
  ASSERT_EQ(sevenZip({"l", "-slt", "-p" + kPassword, archive}, &listing), 0);
  const int entries = static_cast<int>(listing.count("\nPath = ")) - 1;  // the first is the archive
  EXPECT_GT(entries, 10);
  EXPECT_EQ(static_cast<int>(listing.count("Method = AES-256 Deflate")), entries) << listing.toStdString();
  EXPECT_TRUE(QString::fromUtf8(listing).contains(QStringLiteral("MEMO/홍길동.TXT")));
  EXPECT_EQ(sevenZip({"t", "-p" + kPassword, archive}), 0);
  EXPECT_NE(sevenZip({"t", "-pAnother-Pass-1", archive}), 0);
  // The Korean name carries the UTF-8 flag: read raw it is the same as read by the flag.
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  // Under strict reading a name without the UTF-8 flag is taken as CP437, so these UTF-8 bytes
  // would not be found and the result would be -1.
  const zip_int64_t i = zip_name_locate(za, QStringLiteral("MEMO/홍길동.TXT").toUtf8().constData(), ZIP_FL_ENC_STRICT);
  EXPECT_GE(i, 0);
  zip_close(za);
}

TEST_F(BackupTest, TheReportBodyKeepsItsFieldOrderAndCp949EncodingAndASilentServerTimesOut) {
  testsupport::HttpTestServer server;
  const QString userIni = xLogFile("KVUSER.INI");
  // A blank report host sends nothing and shows nothing.
  {
    run.Skip = true;
    const BackupOutcome done = run.RunBackup();
    EXPECT_FALSE(done.label.isEmpty());
    EXPECT_TRUE(done.messages.isEmpty());
    EXPECT_EQ(server.requestCount(), 0u);
  }
  xIniWrite(userIni, "BACKUP", "ReportHost", QString::fromStdString(server.baseUrl()));
  // A folder with a blank and Korean letters in its name.
  const QString folder = xProgramFolder() + QStringLiteral("백업 폴더");
  QDir().mkpath(folder);
  BackupRun chosen;
  // A minute after the first run, hence the 1408 in the expected FILE value.
  chosen.setClock([] { return kAt.addSecs(60); });
  chosen.setSaveDialog([&](const QString&, const QString& name) { return folder + "/" + name; });
  server.queue("/call/csprogram/csBak.asp", testsupport::HttpReply::ok("9|ok|0"));
  {
    const BackupOutcome done = chosen.RunBackup();
    EXPECT_FALSE(done.label.isEmpty());
    EXPECT_TRUE(done.messages.isEmpty());
  }
  ASSERT_EQ(server.requestCount(), 1u);
  const auto request = server.requests().front();
  std::vector<std::string> names;
  // The pairs are collected in the order sent, so the comparison below fails on a swapped field as
  // well as on a missing one.
  for (const auto& [name, value] : request.formPairs()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"DATE", "TIME", "USER", "FILE", "SIZE", "GCNT", "HCNT"}));
  // Two CP949 bytes for each Korean letter, a plus for the blank and %2f for the slash: 백업 is b9
  // e9 be f7 and 폴더 is c6 fa b4 f5. In UTF-8 each letter would take three bytes.
  EXPECT_NE(request.formValue("FILE").find("%b9%e9%be%f7+%c6%fa%b4%f5%2ftolven-2024-03-05-1408.zip"), std::string::npos)
      << request.formValue("FILE");

  // A server that never answers: the connection error with its code, within the time-out.
  const xHttpTimeouts before = xHttpPostTimeouts();
  // The time-outs belong to the whole process, so the old values are kept and put back after the
  // run; later tests would otherwise inherit the short ones.
  xSetHttpPostTimeouts({2000, 3000});
  server.queue("/call/csprogram/csBak.asp", testsupport::HttpReply::silence());
  BackupRun silent;
  silent.Skip = true;
  silent.setClock([] { return kAt.addSecs(120); });
  QElapsedTimer clock;
  clock.start();
  const BackupOutcome done = silent.RunBackup();
  EXPECT_FALSE(done.label.isEmpty());
  // The clock covers the backup as well as the wait for the server, so the bound is much wider
  // than the time-outs set above.
  EXPECT_LT(clock.elapsed(), 20000);
  xSetHttpPostTimeouts(before);
  EXPECT_EQ(done.messages, QStringList{QStringLiteral("백업서버 접속오류 : -21|접속오류|0")});
}

// Whatever a run shows or prints, the archive password and the server's
// password never stand in it: a local run, a web run the server refuses and
// a report the server answers badly (its message repeats the whole body).
TEST_F(BackupTest, NoPasswordStandsInAMessageOrInTheProgramsOutput) {
  testsupport::HttpTestServer server;
  xIniWrite(xLogFile("KVUSER.INI"), "BACKUP", "ReportHost", QString::fromStdString(server.baseUrl()));
  // One answer is queued for each of the two runs. Neither begins with 9, so a report that is
  // answered puts a message into the outcome.
  server.queue("/call/csprogram/csBak.asp", testsupport::HttpReply::ok("1|x"));
  server.queue("/call/csprogram/csBak.asp", testsupport::HttpReply::ok("1|x"));
  const QString folder = xProgramFolder() + "ftp";
  QDir().mkpath(folder);
  testsupport::FtpTestPeer peer(folder, "backup", "ftp-secret", true);
  ASSERT_TRUE(peer.running());
  webSettings(peer);

  // The program's standard output and error go to a file for the runs.
  const QString outPath = xProgramFolder() + "output.txt";
  // Text buffered so far goes to the real output first; otherwise it would land in the file with
  // the output of the runs.
  std::fflush(stdout);
  std::fflush(stderr);
  // Copies of both descriptors are kept, since dup2 closes what 1 and 2 stood for and they have to
  // be put back afterwards.
  const int savedOut = ::dup(1), savedErr = ::dup(2);
  const int outFd = ::open(outPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(outFd, 0);
  ::dup2(outFd, 1);
  ::dup2(outFd, 2);
  ftest::RecordingMessages box;
  QStringList shown, said;
  for (int web = 0; web < 2; ++web) {
    // The first round is a local skip backup and the second a web backup that the peer refuses.
    run.Web = web == 1;
    run.Skip = !run.Web;
    run.setClock([web] { return kAt.addSecs(60 * web); });
    const BackupOutcome done = run.RunBackup();
    shown << done.label;
    said << done.messages;
  }
  // The buffers are emptied while 1 and 2 still lead to the file; after the restore their text
  // would go to the real output and escape the search.
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  ::close(outFd);

  // A report must have been sent and something must have been said, or the search for the
  // passwords would pass on empty text.
  EXPECT_FALSE(server.requests().empty());
  EXPECT_FALSE(said.isEmpty());
  const QString everything = (box.texts + said + shown).join('\n') + QString::fromLocal8Bit(ftest::readFile(outPath));
  EXPECT_TRUE(everything.contains(QStringLiteral("백업서버 접속오류 : 1|x"))) << everything.toStdString();
  for (const QString& secret : {kPassword, QStringLiteral("ftp-secret")}) {
    EXPECT_FALSE(everything.contains(secret)) << secret.toStdString();
    for (const auto& r : server.requests()) EXPECT_EQ(r.body.find(secret.toStdString()), std::string::npos);
  }
}

// ---- what a killed backup leaves behind -------------------------------------------------

#include "restore/tests/RestoreTestSupport.h"

namespace {

// A backup run in a process of its own that is killed (SIGKILL) at the
// first step `at` names ("compress" and a percent: at that share or past
// it); true when it was killed there.
bool backupKilledAt(const QString& at) {
  // Empties all output buffers before the fork, so the child does not hold a copy of pending text
  // that could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    BackupRun r;
    r.Skip = true;
    r.setClock([] { return kAt; });
    r.setStepHook([at](const QString& step) {
      // "compress 50" also matches a later step such as "compress 63", because the run need not
      // report each percent. Other steps must match exactly.
      const bool percent = at.startsWith(QLatin1String("compress ")) && step.startsWith(QLatin1String("compress "));
      if (step == at || (percent && step.section(' ', 1).toInt() >= at.section(' ', 1).toInt()))
        ::kill(::getpid(), SIGKILL);
    });
    r.RunBackup();
    // Reached only if no step matched. _exit leaves without running the test program's exit
    // handlers in the child, and a normal exit makes the parent answer false.
    _exit(3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Log lines end in CR LF, so counting the pairs counts finished lines.
int backupLogLines() { return static_cast<int>(ftest::readFile(xLogFile("BACKUP.LOG")).count("\r\n")); }

}  // namespace

// Killed at each step (the file list, a table group's read, the deflating,
// the rename) and started again: the backup folder holds only the older
// archive, byte for byte, and the data root is as it was; an unfinished
// archive went at the start, with its line in the backup log.
TEST_F(BackupTest, ABackupKilledAtAnyStepLeavesNothingButTheOlderArchive) {
  // Orders in a day table beside the history.
  {
    // The block closes the day table before the picture of the data root is taken and before the
    // children start.
    xDataSet day;
    OpenDayTable(root(), day, true, "P240305");
    for (int i = 0; i < 500; ++i) {
      day.table().appendBlank();
      // Numbers 100000 to 100499. Each record is committed and its lock released before the next
      // is appended, so no lock is left over for the runs to meet.
      day.setFieldText("DQD1Q", QString::number(100000 + i));
      day.table().commit();
      day.table().unlockRecord(day.table().recNo());
    }
  }
  const QString archive = xBackupFolder(root()) + "tolven-2024-03-05-1407.zip";
  ftest::writeFile(archive, "an older archive");
  // The log is left out of the comparison because the sweep adds its lines there; everything else
  // in the picture has to stay the same.
  const auto before = rtest::picture(root(), "LOG/BACKUP.LOG");
  struct Kill {
    const char* at;
    bool partLeft;  // an unfinished archive lies there after the kill
  };
  // The archive is open from the tables' read on.
  for (const Kill& k :
       {Kill{"collected", false}, Kill{"read tables", true}, Kill{"compress 50", true}, Kill{"rename", true}}) {
    SCOPED_TRACE(k.at);
    // Counted anew in each round, since the lines of earlier rounds stay in the log.
    const int lines = backupLogLines();
    ASSERT_TRUE(backupKilledAt(QString::fromLatin1(k.at)));
    EXPECT_EQ(QFileInfo::exists(archive + ".part"), k.partLeft);
    // The next start.
    const QStringList swept = xSweepBackupLeftovers(root());
    // A kill at "collected" comes before the archive is opened, so the sweep has nothing to remove
    // and writes no line. The other three leave one .part and give one line.
    EXPECT_EQ(swept.size(), k.partLeft ? 1 : 0) << swept.join(' ').toStdString();
    EXPECT_EQ(backupLogLines(), lines + (k.partLeft ? 1 : 0));
    const QStringList changed = rtest::differences(before, rtest::picture(root(), "LOG/BACKUP.LOG"));
    EXPECT_TRUE(changed.isEmpty()) << changed.join(", ").toStdString();
    // The copies of the tables had no names: nothing of them is left in
    // the program folder either.
    const QStringList work =
        QDir(xProgramFolder() + "BackUp").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : work) EXPECT_TRUE(name.endsWith(".zip")) << name.toStdString();
  }
  EXPECT_EQ(ftest::readFile(archive), QByteArray("an older archive"));
  // And the next backup runs as ever.
  run.Skip = true;
  const QString shown = run.RunBackup().label;
  EXPECT_TRUE(shown.startsWith(QStringLiteral("저장위치 [ "))) << shown.toStdString();
  // The archive has the older one's name, so opening it with the password also shows that the
  // finished run replaced the placeholder text.
  EXPECT_TRUE(readArchive(archive, kPassword).count("DATA/P240305.DBF"));
}

// The work folders of older versions (plain copies of every table) and an
// unfinished archive go at the next backup, each with its line; a .part
// another run is writing stays.
TEST_F(BackupTest, LeftoversOfEarlierRunsGoAtTheNextBackupButNotAPartBeingWritten) {
  ftest::writeFile(xJoinPath(root(), "BackUp/.work-Ab12Cd/T1.DBF"), "plain copy of a table");
  ftest::writeFile(xJoinPath(root(), "BackUp/tolven-2024-03-04-2200.zip.part"), "cut short");
  QDir().mkpath(xProgramFolder() + "BackUp");
  ftest::writeFile(xProgramFolder() + "BackUp/.spill-Xy12Zw", "a table's copy whose unlinking a kill prevented");
  const QString busy = xJoinPath(root(), "BackUp/tolven-2024-03-05-0900.zip.part");
  ftest::writeFile(busy, "being written");
  // The lock is what tells a .part in use from an abandoned one. flock ties it to this open file
  // and not to the process, so the sweep, with a descriptor of its own, is refused even though it
  // runs in the same process.
  const int fd = ::open(QFile::encodeName(busy).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  run.Skip = true;
  EXPECT_TRUE(run.RunBackup().label.startsWith(QStringLiteral("저장위치 [ ")));
  EXPECT_FALSE(QFileInfo::exists(xJoinPath(root(), "BackUp/.work-Ab12Cd")));
  EXPECT_FALSE(QFileInfo::exists(xJoinPath(root(), "BackUp/tolven-2024-03-04-2200.zip.part")));
  EXPECT_EQ(ftest::readFile(busy), QByteArray("being written"));
  const QString log = xFromCP949(ftest::readFile(xLogFile("BACKUP.LOG")));
  EXPECT_FALSE(QFileInfo::exists(xProgramFolder() + "BackUp/.spill-Xy12Zw"));
  // One line each for the work folder, the abandoned .part and the spill file; the locked .part is
  // passed over without one.
  EXPECT_EQ(log.count("\r\n"), 3) << log.toStdString();
  EXPECT_TRUE(log.contains(".work-Ab12Cd")) << log.toStdString();
  EXPECT_TRUE(log.contains(".spill-Xy12Zw")) << log.toStdString();
  EXPECT_TRUE(log.contains("tolven-2024-03-04-2200.zip.part")) << log.toStdString();
  ::close(fd);
  // Closing the descriptor dropped the lock, so the same .part now counts as abandoned and is the
  // one path this sweep returns.
  EXPECT_EQ(xSweepBackupLeftovers(root()), QStringList{QDir::cleanPath(busy)});
}
