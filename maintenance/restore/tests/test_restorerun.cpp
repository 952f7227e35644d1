// The restore over a real data root: a backup put back whole, the files it
// replaces kept aside with their engine files, hostile entries and links,
// and every refusal leaving the data root as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include "foundation/tests/FoundationTestSupport.h"
#include "RestoreTestSupport.h"
#include "platform/xbase/Table.h"
#include "backup/BackupRun.h"
#include "restore/RestoreRun.h"
#include "settings/xClientPC.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "tables/xRestoreJournal.h"
#include "tables/xSessionLock.h"
#include "text/xCodePage.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/TestPaths.h"

namespace {

const QString kRestorerunPassword = QStringLiteral("Shop-Pass-2024");
const QDateTime kRestorerunAt(QDate(2024, 3, 5), QTime(14, 7));

QString restorerunRoot() { return xServerPath(); }

void addRow(xDataSet& ds, const ftest::FieldTexts& fields) { ftest::appendRow(ds, fields); }

// The demo shop with a cash-book month, a planner year, a day table, memo
// files (one with a Korean name), a picture and a shared setting.
void demoRoot() {
  xFirstStartOptions o;
  o.templatesFolder = QString(MAINTENANCE_TEMPLATES);
  xLayOutDataRoot(restorerunRoot(), o);
  xFillDemoData(restorerunRoot(), o);
  QDir(restorerunRoot()).mkpath("COIN");
  QDir(restorerunRoot()).mkpath("TIME");
  QDir(restorerunRoot()).mkpath("DATA");
  {
    xDataSet coin;
    OpenCoinBook(restorerunRoot(), coin, true, "202403");
    xDataSet year;
    OpenTimeTable(restorerunRoot(), year, true, 2024);
    xDataSet day;
    OpenDayTable(restorerunRoot(), day, true, "P240305");
    day.table().appendBlank();
    day.table().commit();
    day.table().unlockRecord(day.table().recNo());
  }
  ftest::writeFile(xJoinPath(restorerunRoot(), "MEMO/DQM-1.TXT"), xToCP949(QStringLiteral("첫 메모\r\n")));
  ftest::writeFile(xJoinPath(restorerunRoot(), QStringLiteral("MEMO/홍길동.TXT")),
                   xToCP949(QStringLiteral("한글 이름\r\n")));
  ftest::writeFile(xJoinPath(restorerunRoot(), "IMAGE/M1.OLE"),
                   QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, '\x07'));
  ftest::writeFile(xJoinPath(restorerunRoot(), "LOG/KVSHARED.INI"), "[A]\r\nB=1\r\n");
}

// A backup of the data root as it is now, kept outside it.
QString backUp(const QString& keepAs) {
  EXPECT_TRUE(xStoreBackupPassword(kRestorerunPassword));
  BackupRun run;
  run.Skip = true;
  run.setClock([] { return kRestorerunAt; });
  run.RunBackup();
  const QString made = xJoinPath(restorerunRoot(), "tolven-2024-03-05-1407.zip");
  EXPECT_TRUE(QFileInfo::exists(made));
  QDir().mkpath(QFileInfo(keepAs).absolutePath());
  QFile::remove(keepAs);
  EXPECT_TRUE(QFile::rename(made, keepAs));
  return keepAs;
}

QStringList entryNames(const QString& archive) {
  QStringList out;
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
  for (zip_int64_t i = 0; za && i < zip_get_num_entries(za, 0); ++i)
    out << QString::fromUtf8(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
  if (za) zip_close(za);
  return out;
}

// The bytes of a real cash-book table with `rows` rows and of its memo
// file (made in a scratch folder).
std::pair<QByteArray, QByteArray> coinTableBytes(int rows) {
  const QString scratch = xProgramFolder() + "scratch-" + QString::number(rows);
  QDir().mkpath(scratch + "/COIN");
  {
    xDataSet coin;
    OpenCoinBook(scratch, coin, true, "202403");
    for (int i = 0; i < rows; ++i) {
      coin.table().appendBlank();
      coin.table().commit();
      coin.table().unlockRecord(coin.table().recNo());
    }
  }
  return {ftest::readFile(xResolvePath("COIN/DB202403.DBF", scratch)),
          ftest::readFile(xResolvePath("COIN/DB202403.SMT", scratch))};
}

}  // namespace

TEST(RestoreRun, ABackupComesBackWholeIntoAnEmptyFolder) {
  demoRoot();
  const QString archive = backUp(xProgramFolder() + "keep/demo.zip");
  const QStringList names = entryNames(archive);
  ASSERT_GT(names.size(), 20);
  for (const char* must :
       {"DQM.DBF", "COIN/DB202403.DBF", "TIME/KV2024.DBF", "DATA/P240305.DBF", "IMAGE/M1.OLE", "LOG/KVSHARED.INI"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(must))) << must;
  EXPECT_TRUE(names.contains(QStringLiteral("MEMO/홍길동.TXT")));

  const QString empty = xProgramFolder() + "elsewhere";
  QDir().mkpath(empty);
  ftest::RecordingMessages messages;
  RestoreRun run(archive, empty);
  ASSERT_TRUE(run.Run()) << run.message().toStdString();
  const QString n = QString::number(names.size());
  EXPECT_EQ(run.labelText(), archive + QStringLiteral("  파일복구 갯수:  ") + n + QStringLiteral("개"));
  EXPECT_EQ(run.closingText(),
            archive + QStringLiteral("으로부터 \r") + n + QStringLiteral("개의 파일을 복구하였습니다.\r"));
  // Nothing else came (no work folder, nothing aside) but the programs'
  // lock file, and every file is as it was.
  QStringList came = rtest::filesBelow(empty);
  EXPECT_TRUE(came.removeOne("KVSESSION.LCK"));
  EXPECT_EQ(came.size(), names.size());
  EXPECT_FALSE(QFileInfo::exists(xRestoreWorkFolder(empty)));
  // The history row of this very backup was written after the archive.
  QStringList compared = names;
  compared.removeAll("KVBACK.DBF");
  rtest::expectSameFiles(restorerunRoot(), empty, compared);
  EXPECT_EQ(rtest::tableRows(empty + "/KVBACK.DBF").size() + 1,
            rtest::tableRows(xJoinPath(restorerunRoot(), "KVBACK.DBF")).size());
}

TEST(RestoreRun, ReplacedFilesGoAsideWithTheirEngineFilesAndTheTablesOpenAfresh) {
  demoRoot();
  const QString archive = backUp(xProgramFolder() + "keep/demo.zip");
  const QStringList dqmBefore = rtest::tableRows(xResolvePath("DQM.DBF", restorerunRoot()));
  // After the backup: a customer more, a changed memo, an index journal and redo log.
  {
    xDataSet dqm;
    OpenDQMTable(restorerunRoot(), dqm, true);
    addRow(dqm, {{"DQM01", QStringLiteral("나중고객")}});
  }
  const QStringList dqmAfter = rtest::tableRows(xResolvePath("DQM.DBF", restorerunRoot()));
  ASSERT_NE(dqmAfter, dqmBefore);
  ftest::writeFile(xJoinPath(restorerunRoot(), "MEMO/DQM-1.TXT"), "changed later");
  ftest::writeFile(xJoinPath(restorerunRoot(), "DQM.NSJ"), "journal");
  ftest::writeFile(xJoinPath(restorerunRoot(), "DQM.NSW"), "redo");
  ASSERT_TRUE(QFileInfo::exists(xResolvePath("DQM.NSX", restorerunRoot())));
  const QByteArray oldIndex = ftest::readFile(xResolvePath("DQM.NSX", restorerunRoot()));

  ftest::RecordingMessages messages;
  RestoreRun run(archive);
  run.setClock([] { return kRestorerunAt; });
  ASSERT_TRUE(run.Run()) << run.message().toStdString();
  const QString aside = restorerunRoot() + "/BackUp/before-restore-2024-03-05-1407";
  EXPECT_EQ(run.asideFolder().toStdString(), aside.toStdString());
  EXPECT_TRUE(
      run.closingText().endsWith(QStringLiteral("복구 전의 파일은 ") + aside + QStringLiteral(" 에 보관하였습니다.")));
  // The data root holds the backup's moment again.
  EXPECT_EQ(rtest::tableRows(xResolvePath("DQM.DBF", restorerunRoot())), dqmBefore);
  EXPECT_EQ(ftest::readFile(xJoinPath(restorerunRoot(), "MEMO/DQM-1.TXT")), xToCP949(QStringLiteral("첫 메모\r\n")));
  // What was replaced is kept aside under its path, with its index, journal and log.
  EXPECT_EQ(rtest::tableRows(aside + "/DQM.DBF"), dqmAfter);
  EXPECT_EQ(ftest::readFile(aside + "/DQM.NSX"), oldIndex);
  EXPECT_EQ(ftest::readFile(aside + "/DQM.NSJ"), QByteArray("journal"));
  EXPECT_EQ(ftest::readFile(aside + "/DQM.NSW"), QByteArray("redo"));
  EXPECT_EQ(ftest::readFile(aside + "/MEMO/DQM-1.TXT"), QByteArray("changed later"));
  EXPECT_TRUE(QFileInfo::exists(aside + "/COIN/DB202403.DBF"));
  for (const char* gone : {"DQM.NSX", "DQM.NSJ", "DQM.NSW"})
    EXPECT_FALSE(QFileInfo::exists(xJoinPath(restorerunRoot(), gone))) << gone;
  // The opener builds fresh tags and finds the customers.
  xDataSet dqm;
  OpenDQMTable(restorerunRoot(), dqm, true);
  EXPECT_TRUE(QFileInfo::exists(xResolvePath("DQM.NSX", restorerunRoot())));
  EXPECT_EQ(static_cast<int>(dqm.table().recCount()), dqmBefore.size() - 1);
  EXPECT_FALSE(QFileInfo::exists(xRestoreWorkFolder(restorerunRoot())));
}

TEST(RestoreRun, HostileEntriesAndLinksAreSkippedAndTheRestRestores) {
  const QString dir = xProgramFolder() + "host";
  const QString data = dir + "/root";
  const QString outside = dir + "/outside";
  QDir().mkpath(data + "/COIN");
  QDir().mkpath(outside);
  // An existing COIN/DB202403.DBF, and a MEMO folder that is a link out of the root.
  const auto oldCoin = coinTableBytes(0);
  ftest::writeFile(data + "/COIN/DB202403.DBF", oldCoin.first);
  ftest::writeFile(data + "/COIN/DB202403.SMT", oldCoin.second);
  ASSERT_TRUE(QFile::link(outside, data + "/MEMO"));
  const auto newCoin = coinTableBytes(2);
  const QString zipPath = rtest::makeArchive(dir + "/hostile.zip",
                                             rtest::hostileAnd({{"MEMO/DQM-1.TXT", "through the link"},
                                                                {"coin\\db202403.dbf", newCoin.first},
                                                                {"coin\\db202403.smt", newCoin.second},
                                                                {"IMAGE/M1.OLE", "picture"},
                                                                {"LOG/KVSHARED.INI", "[A]\r\n"}}),
                                             ZIP_EM_AES_256, kRestorerunPassword.toLatin1().constData());
  ASSERT_TRUE(xStoreBackupPassword(kRestorerunPassword));
  ftest::RecordingMessages messages;
  RestoreRun run(zipPath, data);
  run.setClock([] { return kRestorerunAt; });
  ASSERT_TRUE(run.Run()) << run.message().toStdString();
  EXPECT_EQ(run.restored(), 4);
  EXPECT_EQ(run.skipped(), 9);
  EXPECT_TRUE(run.closingText().contains(QStringLiteral("\r복구하지 않은 파일 : 9개\r")));
  EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir + "/evil.txt"));
  EXPECT_FALSE(QFileInfo::exists(xProgramFolder() + "evil.txt"));
  EXPECT_FALSE(QFileInfo::exists(data + "/IMAGE/a"));
  // The table came in over the existing one under its spelling: no twin.
  EXPECT_EQ(QDir(data + "/COIN").entryList(QDir::Files), (QStringList{"DB202403.DBF", "DB202403.SMT"}));
  EXPECT_EQ(ftest::readFile(data + "/COIN/DB202403.DBF"), newCoin.first);
  EXPECT_EQ(ftest::readFile(data + "/BackUp/before-restore-2024-03-05-1407/COIN/DB202403.DBF"), oldCoin.first);
  EXPECT_EQ(ftest::readFile(data + "/IMAGE/M1.OLE"), QByteArray("picture"));
}

// Each bad input: its message, the data root and its parent folder byte for
// byte as before, no work folder left.
TEST(RestoreRun, EveryRefusalLeavesTheDataRootAsItWas) {
  // The data root in a folder of its own, so that its parent is ours to watch.
  xEnsureLogFolder();
  xIniWrite(xLogFile("KVUSER.INI"), "SERVER", "ServerName", xProgramFolder() + "shop");
  ASSERT_EQ(restorerunRoot(), xProgramFolder() + "shop");
  QDir().mkpath(restorerunRoot());
  demoRoot();
  const QString keep = xProgramFolder() + "keep";
  const QString good = backUp(keep + "/good.zip");
  const QByteArray goodBytes = ftest::readFile(good);
  // A bad CRC in an unciphered archive, an archive cut short, a table that does not open.
  // (the small entry reads whole, so the damage is found while staging)
  const QString plain = rtest::makeArchive(
      keep + "/plain.zip", {{"LOG/A.INI", "[A]"}, {"KVC.DBF", QByteArray(5000, 'k')}}, ZIP_EM_NONE, nullptr);
  QByteArray crc = ftest::readFile(plain);
  const int at = static_cast<int>(crc.indexOf(QByteArray(100, 'k'))) + 50;
  crc[at] = static_cast<char>(crc[at] ^ 0x55);
  ftest::writeFile(keep + "/crc.zip", crc);
  ftest::writeFile(keep + "/cut.zip", goodBytes.left(goodBytes.size() * 2 / 3));
  rtest::makeArchive(keep + "/notable.zip", {{"KVC.DBF", "this is no table"}}, ZIP_EM_AES_256, "Shop-Pass-2024");
  rtest::makeArchive(keep + "/foreign.zip", {{"setup.exe", "MZ"}, {"readme.txt", "x"}}, ZIP_EM_NONE, nullptr);
  // Several diskettes: the end record names a disk other than the first.
  QByteArray multi = goodBytes;
  const int eocd = static_cast<int>(multi.lastIndexOf(QByteArray("PK\x05\x06", 4)));
  ASSERT_GT(eocd, 0);
  multi[eocd + 4] = 1;
  multi[eocd + 6] = 1;
  ftest::writeFile(keep + "/multi.zip", multi);

  const QString unchanged = QStringLiteral("\r\r자료는 변경되지 않았습니다.");
  const QString damaged = QStringLiteral("백업파일을 읽을 수 없습니다.\r손상되었거나 백업파일이 아닙니다.") + unchanged;
  struct Case {
    const char* what;
    QString archive;
    QString expected;
    std::function<void()> before;
    std::function<void()> after;
    const char* answer = "";
    qint64 free = -1;
  };
  std::unique_ptr<ftest::TableHolder> holder;
  const std::vector<Case> cases = {
      {"bad CRC", keep + "/crc.zip", damaged, {}, {}},
      {"cut short", keep + "/cut.zip", damaged, {}, {}},
      {"a table that does not open", keep + "/notable.zip", damaged, {}, {}},
      {"no backup", keep + "/foreign.zip", damaged, {}, {}},
      {"wrong password", good, QStringLiteral("백업파일의 암호가 맞지 않습니다.") + unchanged,
       [] { xStoreBackupPassword("Other-Pass-99"); }, [] { xStoreBackupPassword(kRestorerunPassword); },
       "Still-Wrong-1"},
      {"question cancelled", good, QStringLiteral("자료복구를 취소하였습니다.") + unchanged,
       [] { xStoreBackupPassword("Other-Pass-99"); }, [] { xStoreBackupPassword(kRestorerunPassword); }, ""},
      {"several diskettes",
       keep + "/multi.zip",
       QStringLiteral("여러 장의 디스켓으로 나뉜 백업파일은 복구할 수 없습니다."),
       {},
       {}},
      {"table in use", good,
       QStringLiteral("다음 파일을 다른 창이나 다른 사용자가 사용중이라 복구할 수 없습니다.\r\rDQM.DBF\r자료는 "
                      "변경되지 않았습니다."),
       [&] { holder = std::make_unique<ftest::TableHolder>(xResolvePath("DQM.DBF", restorerunRoot())); },
       [&] { holder.reset(); }},
      {"too little space",
       good,
       QStringLiteral("디스크 공간이 부족하여 복구할 수 없습니다.") + unchanged,
       {},
       {},
       "",
       1000},
      {"client PC", good, QString(), [] { xSetFileSystemKindProbe([](const QString&) { return kFileSystemNfs; }); },
       [] { xSetFileSystemKindProbe({}); }},
  };
  const QString parent = QFileInfo(restorerunRoot()).absolutePath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) c.before();
    const auto pictureBefore = rtest::picture(parent);
    ftest::RecordingMessages messages;
    RestoreRun run(c.archive);
    run.setAskPassword([&] { return QString::fromLatin1(c.answer); });
    if (c.free >= 0) run.setFreeSpace([&](const QString&) { return c.free; });
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(rtest::differences(pictureBefore, rtest::picture(parent)).join(' ').toStdString(), "");
    if (c.after) c.after();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" / ").toStdString();
    if (!c.expected.isEmpty())
      EXPECT_EQ(run.message(), c.expected);
    else
      EXPECT_TRUE(run.message().startsWith(QStringLiteral("이 작업은 서버(Server)에서만 가능합니다.")));
  }
}

// The window's progress callback throws in the middle of a restore: while
// the entries are unpacked on their threads, or while the files move. The
// exception reaches the caller, the data root is as it was, and the next
// restore of the same archive goes through.
TEST(RestoreRun, AProgressCallbackThatThrowsMidRestoreLeavesTheDataRootAsItWas) {
  demoRoot();
  const QString archive = backUp(xProgramFolder() + "keep/demo.zip");
  ftest::writeFile(xJoinPath(restorerunRoot(), "MEMO/DQM-1.TXT"), "changed later");
  struct Case {
    const char* what;
    std::function<bool(int)> throwsAt;  // percent
  };
  const std::vector<Case> cases = {
      {"while unpacking", [](int percent) { return percent > 20 && percent < 65; }},
      {"while moving", [](int percent) { return percent > 80 && percent < 100; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = rtest::picture(restorerunRoot());
    ftest::RecordingMessages messages;
    RestoreRun run(archive);
    bool thrown = false;
    run.setProgress([&](int percent, const QString&) {
      if (!thrown && c.throwsAt(percent)) {
        thrown = true;
        throw std::runtime_error("the window went away");
      }
    });
    EXPECT_THROW(run.Run(), std::runtime_error);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(rtest::differences(before, rtest::picture(restorerunRoot())).join(' ').toStdString(), "");
    EXPECT_FALSE(QFileInfo::exists(xRestoreWorkFolder(restorerunRoot())));
  }
  ftest::RecordingMessages messages;
  RestoreRun run(archive);
  ASSERT_TRUE(run.Run()) << run.message().toStdString();
  EXPECT_EQ(ftest::readFile(xJoinPath(restorerunRoot(), "MEMO/DQM-1.TXT")), xToCP949(QStringLiteral("첫 메모\r\n")));
}

// An entry whose bytes disagree with the archive's directory, enciphered or
// not, beside a smaller entry (the one the passwords are tried on) or
// alone: bytes after the end of its deflate stream (a few, which an
// inflater may keep in its bit buffer, and many), the stream cut short,
// another CRC, a stated size one more or one less than the inflated one,
// a stated size of 1,000 bytes for a stream of 4 GiB.
// Each is refused with the damage message, the data root and the folder
// around it as they were; the same entry told truthfully restores.
TEST(RestoreRun, AnEntryThatDisagreesWithTheArchivesDirectoryIsRefused) {
  const QString dir = xProgramFolder() + "disagree";
  const QString data = dir + "/root";
  const QByteArray memoBefore = xToCP949(QStringLiteral("복구 전의 메모\r\n"));
  ftest::writeFile(data + "/MEMO/DQM-1.TXT", memoBefore);
  ftest::writeFile(data + "/LOG/KVSHARED.INI", "[A]\r\nB=1\r\n");
  ASSERT_TRUE(xStoreBackupPassword(kRestorerunPassword));
  QByteArray memo;
  for (int i = 0; i < 300; ++i) memo += xToCP949(QStringLiteral("%1번째 줄의 고객 메모\r\n").arg(i));
  struct Fault {
    const char* what;
    std::function<void(rtest::RawEntry&)> make;
  };
  const std::vector<Fault> faults = {
      {"two bytes after the stream", [](rtest::RawEntry& e) { e.stored += "ZZ"; }},
      {"200 bytes after the stream", [](rtest::RawEntry& e) { e.stored += QByteArray(200, 'Z'); }},
      {"the stream cut short", [](rtest::RawEntry& e) { e.stored.chop(3); }},
      {"another CRC", [](rtest::RawEntry& e) { e.crc ^= 1; }},
      {"a stated size one more", [](rtest::RawEntry& e) { ++e.size; }},
      {"a stated size one less", [](rtest::RawEntry& e) { --e.size; }},
      {"stated as 1,000 bytes, inflating to 4 GiB", [](rtest::RawEntry& e) { rtest::makeBomb(e, 4); }},
  };
  // A failing check writes no file past 64 MiB instead of filling the disk.
  rtest::FileSizeLimit limit(64 * 1024 * 1024);
  const QString damaged =
      QStringLiteral("백업파일을 읽을 수 없습니다.\r손상되었거나 백업파일이 아닙니다.\r\r자료는 변경되지 않았습니다.");
  int made = 0;
  for (const bool aes : {true, false}) {
    for (const bool alone : {false, true}) {
      auto archive = [&](const std::function<void(rtest::RawEntry&)>& fault) {
        rtest::RawEntry e = rtest::rawEntry("MEMO/DQM-1.TXT", memo, aes);
        if (fault) fault(e);
        std::vector<rtest::RawEntry> entries;
        if (!alone) entries.push_back(rtest::rawEntry("LOG/KVSHARED.INI", "[A]\r\nB=2\r\n", aes));
        entries.push_back(e);
        return rtest::makeRawArchive(dir + QStringLiteral("/keep/%1.zip").arg(++made), entries,
                                     kRestorerunPassword.toStdString());
      };
      for (const Fault& f : faults) {
        SCOPED_TRACE(std::string(aes ? "enciphered, " : "plain, ") + (alone ? "alone, " : "beside another, ") + f.what);
        const QString zip = archive(f.make);
        const auto before = rtest::picture(dir);
        ftest::RecordingMessages messages;
        RestoreRun run(zip, data);
        EXPECT_FALSE(run.Run());
        EXPECT_EQ(run.message().toStdString(), damaged.toStdString());
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" / ").toStdString();
        EXPECT_EQ(rtest::differences(before, rtest::picture(dir)).join(' ').toStdString(), "");
      }
      SCOPED_TRACE(std::string(aes ? "enciphered, " : "plain, ") + (alone ? "alone, " : "beside another, ") +
                   "told truthfully");
      ftest::RecordingMessages messages;
      RestoreRun run(archive({}), data);
      ASSERT_TRUE(run.Run()) << run.message().toStdString();
      EXPECT_EQ(ftest::readFile(data + "/MEMO/DQM-1.TXT"), memo);
      ftest::writeFile(data + "/MEMO/DQM-1.TXT", memoBefore);
    }
  }
}

TEST(RestoreRun, AnOldArchiveUnderTheOldCipherAndPasswordWithCp949NamesRestores) {
  const QString data = xProgramFolder() + "old";
  QDir().mkpath(data);
  const QByteArray korean = xToCP949(QStringLiteral("MEMO\\홍길동.TXT"));
  const QString zipPath = rtest::makeArchive(
      xProgramFolder() + "old.zip",
      {{korean, xToCP949(QStringLiteral("한글 메모")), false, false}, {"LOG\\KVSHARED.INI", "[A]\r\n", false, false}},
      ZIP_EM_TRAD_PKWARE, "90817263");
  ASSERT_TRUE(xStoreBackupPassword(kRestorerunPassword));
  ftest::RecordingMessages messages;
  int asked = 0;
  RestoreRun run(zipPath, data);
  run.setAskPassword([&] {
    ++asked;
    return QString();
  });
  ASSERT_TRUE(run.Run()) << run.message().toStdString();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(run.restored(), 2);
  EXPECT_EQ(ftest::readFile(data + QStringLiteral("/MEMO/홍길동.TXT")), xToCP949(QStringLiteral("한글 메모")));
}

// ---- other programs in the data root ----------------------------------------------------

namespace {

// An OrderDesk or CallDesk in the data root, in a process of its own: it
// joined the data root and sits idle, holding no table.
class ProgramInRoot {
 public:
  explicit ProgramInRoot(const QString& root)
      : m_child([&](int ready) {
          odtest::ForkedChild::say(ready, xJoinDataRoot(root, 0) ? "y" : "n");
          return odtest::ForkedChild::waitForSignal();
        }),
        m_joined(m_child.read(1) == "y") {}
  bool joined() const { return m_joined; }
  // Gone without a word: its lock goes with it.
  void crash() { m_child.end(SIGKILL); }

 private:
  odtest::ForkedChild m_child;
  bool m_joined = false;
};

}  // namespace

// While other programs are in the data root, even idle ones that hold no
// table, the restore is refused, names how many they are and changes
// nothing; a crashed program no longer counts, nor does the program that
// runs the restore itself.
TEST(RestoreRun, ProgramsInTheDataRootStopTheRestoreUntilTheyAreGone) {
  demoRoot();
  const QString archive = backUp(xProgramFolder() + "keep/demo.zip");
  ProgramInRoot first(restorerunRoot()), second(restorerunRoot());
  ASSERT_TRUE(first.joined());
  ASSERT_TRUE(second.joined());
  const auto before = rtest::picture(restorerunRoot());
  ftest::RecordingMessages messages;
  RestoreRun run(archive, restorerunRoot());
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.message(), RestoreRun::ProgramsInText(2));
  EXPECT_TRUE(run.message().startsWith(QStringLiteral("다른 프로그램 2개가 자료를 사용중이라 복구할 수 없습니다.")));
  first.crash();
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.message(), RestoreRun::ProgramsInText(1));
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" / ").toStdString();
  EXPECT_TRUE(rtest::differences(before, rtest::picture(restorerunRoot())).isEmpty());

  // The restore runs inside a program that is in the data root itself.
  ASSERT_TRUE(xJoinDataRoot(restorerunRoot()));
  second.crash();
  EXPECT_TRUE(run.Run()) << run.message().toStdString();
  // Its own place stays: a program that starts now is in beside it.
  ProgramInRoot later(restorerunRoot());
  EXPECT_TRUE(later.joined());
  xLeaveDataRoot();
}

// While a restore holds the data root, a program cannot come in; after it, it can.
TEST(RestoreRun, NoProgramComesInWhileARestoreHoldsTheDataRoot) {
  QDir().mkpath(restorerunRoot());
  {
    xDataRootHold hold(restorerunRoot());
    ASSERT_TRUE(hold.held());
    ProgramInRoot refused(restorerunRoot());
    EXPECT_FALSE(refused.joined());
  }
  ProgramInRoot later(restorerunRoot());
  EXPECT_TRUE(later.joined());
  EXPECT_EQ(xProgramsInDataRoot(restorerunRoot()), 1);
}

// The closing text names the entries left out: the first ten, then how
// many more.
TEST(RestoreRun, TheClosingTextNamesTheSkippedEntries) {
  const QString data = xProgramFolder() + "named";
  QDir().mkpath(data);
  std::vector<rtest::Item> items;
  for (int i = 1; i <= 12; ++i) items.push_back({QByteArray("OTHER/F") + QByteArray::number(i) + ".BIN", "x"});
  items.push_back({"LOG/KVSHARED.INI", "[A]\r\n"});
  const QString zipPath = rtest::makeArchive(xProgramFolder() + "named.zip", items, ZIP_EM_AES_256,
                                             kRestorerunPassword.toLatin1().constData());
  ASSERT_TRUE(xStoreBackupPassword(kRestorerunPassword));
  ftest::RecordingMessages messages;
  RestoreRun run(zipPath, data);
  ASSERT_TRUE(run.Run()) << run.message().toStdString();
  EXPECT_EQ(run.skipped(), 12);
  QString named = QStringLiteral("복구하지 않은 파일 : 12개\r");
  for (int i = 1; i <= 10; ++i) named += QStringLiteral("  OTHER/F%1.BIN\r").arg(i);
  named += QStringLiteral("  외 2개\r");
  EXPECT_TRUE(run.closingText().contains(named)) << run.closingText().toStdString();
  EXPECT_FALSE(run.closingText().contains("F11.BIN"));
}
