// Reading backup archives for the restore: entry names against the accepted
// shapes, hostile entries, the passwords tried, old archives with the
// traditional cipher and CP949 names, damaged and foreign archives.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>

#include <string>
#include <utility>

#include "foundation/tests/FoundationTestSupport.h"
#include "RestoreTestSupport.h"
#include "restore/RestoreArchive.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"

using rtest::filesBelow;
using rtest::makeArchive;

// Each row pairs a raw entry name with what xRestoreEntryName must return. An accepted name keeps
// its spelling and case, and only backslashes become slashes: "coin\db202403.dbf" comes back as
// "coin/db202403.dbf". Folder and extension match in either case, so both "SYS/RWPRT1.TXT" and
// "sys/a.txt" pass.
TEST(RestoreNames, OnlyTheAcceptedShapesBelowTheRootPass) {
  struct Case {
    const char* name;
    const char* result;  // "" refused
  };
  // The rows mark limits that depend on the folder: MONTH takes "anything.dat" while MEMO refuses
  // "x.EXE", and LOG takes KVUSER.INI but not KVSECRET.KEY. Absolute paths, drive letters, "." and
  // ".." parts, empty parts and control characters are refused even below an accepted folder.
  for (const Case& c : std::vector<Case>{
           {"DQM.DBF", "DQM.DBF"},
           {"dqm.smt", "dqm.smt"},
           {"coin\\db202403.dbf", "coin/db202403.dbf"},
           {"DATA/P240305.DBF", "DATA/P240305.DBF"},
           {"TIME/KV2024.SMT", "TIME/KV2024.SMT"},
           {"IMAGE/M1.OLE", "IMAGE/M1.OLE"},
           {"MONTH/anything.dat", "MONTH/anything.dat"},
           {"DocPay/p12345678.DBF", "DocPay/p12345678.DBF"},
           {"SYS/RWPRT1.TXT", "SYS/RWPRT1.TXT"},
           {"sys/a.txt", "sys/a.txt"},
           {"MEMO/DQM-1.TXT", "MEMO/DQM-1.TXT"},
           {"LOG/KVUSER.INI", "LOG/KVUSER.INI"},
           {"", ""},
           {"../evil.txt", ""},
           {"..\\evil.txt", ""},
           {"/etc/x", ""},
           {"C:\\x", ""},
           {"//srv/x", ""},
           {"MEMO/../../x.TXT", ""},
           {"MEMO/./x.TXT", ""},
           {"MEMO//x.TXT", ""},
           {"MEMO/x.EXE", ""},
           {"LOG/KVSECRET.KEY", ""},
           {"IMAGE/a/x", ""},
           {"DocAut/a12345678.DBF", ""},
           {"BILL/M202403.SMT", ""},
           {"README.TXT", ""},
           {"MEMO/a\tb.TXT", ""},
       })
    EXPECT_EQ(xRestoreEntryName(QString::fromUtf8(c.name)), QString::fromUtf8(c.result)) << c.name;
}

// The third item differs from MEMO/DQM-1.TXT only in case. The first one keeps the name and the
// twin is dropped, so two entries remain and the extracted memo must read "memo", not "twin".
TEST(RestoreArchiveCheck, HostileEntriesAreSkippedAndCountedAndTheRestExtracts) {
  const QString dir = xProgramFolder() + "restore";
  QDir().mkpath(dir + "/staging");
  const QString zipPath = makeArchive(
      dir + "/hostile.zip",
      rtest::hostileAnd({{"KVC.DBF", "table bytes"}, {"MEMO/DQM-1.TXT", "memo"}, {"memo/dqm-1.txt", "twin"}}),
      ZIP_EM_AES_256, "Shop-Pass-2024");
  RestoreArchive a(zipPath);
  ASSERT_EQ(a.check({"Shop-Pass-2024"}), RestoreArchive::Ok);
  EXPECT_EQ(a.skipped(), 9);
  ASSERT_EQ(a.entries().size(), 2u);
  QString why;
  ASSERT_TRUE(a.extractTo(dir + "/staging", &why)) << why.toStdString();
  EXPECT_EQ(filesBelow(dir + "/staging"), (QStringList{"KVC.DBF", "MEMO/DQM-1.TXT"}));
  EXPECT_EQ(ftest::readFile(dir + "/staging/MEMO/DQM-1.TXT"), QByteArray("memo"));
  // These are the places that "../evil.txt" and "../../evil.txt" would reach from the staging
  // folder, one and two levels up.
  EXPECT_FALSE(QFileInfo::exists(dir + "/evil.txt"));
  EXPECT_FALSE(QFileInfo::exists(xProgramFolder() + "evil.txt"));
}

// An entry that states 1,000 bytes and inflates to 4 GiB, enciphered or
// not: beside a smaller entry (the one the passwords are tried on) the
// extraction stops one byte past the stated size and refuses it, and
// takes back what it wrote; alone, the password's trial stops there too
// and calls the archive damaged. No write may reach past 64 KiB meanwhile.
TEST(RestoreArchiveCheck, ABombStopsAtItsStatedSizeAndLeavesTheStagingEmpty) {
  const QString dir = xProgramFolder() + "bomb";
  rtest::RawEntry bomb = rtest::rawEntry("MEMO/DQM-1.TXT", "", false);
  // Deflate shrinks data by about 1032 to 1 at best, so a stream of 4 GiB still takes some 4 MiB
  // in the archive.
  rtest::makeBomb(bomb, 4);
  int made = 0;
  for (const bool aes : {true, false}) {
    for (const bool alone : {false, true}) {
      SCOPED_TRACE(std::string(aes ? "enciphered, " : "plain, ") + (alone ? "alone" : "beside another"));
      std::vector<rtest::RawEntry> entries;
      // The small entry lets check() settle the password without reading the bomb, so the archive
      // passes as Ok and only extractTo() meets the excess bytes.
      if (!alone) entries.push_back(rtest::rawEntry("LOG/A.INI", "[A]\r\n", aes));
      entries.push_back(bomb);
      // The flag is set on the copy in the vector; the shared bomb stays as it was built for the
      // later rounds.
      entries.back().aes = aes;
      const QString zip = rtest::makeRawArchive(dir + QStringLiteral("/%1.zip").arg(++made), entries, "Shop-Pass-2024");
      const QString staging = dir + QStringLiteral("/staging-%1").arg(made);
      QDir().mkpath(staging);
      // The limit must come after makeRawArchive, whose file is itself larger than 64 KiB, and
      // must end with the round so that the next archive can be written.
      rtest::FileSizeLimit limit(64 * 1024);
      RestoreArchive a(zip);
      if (alone) {
        EXPECT_EQ(a.check({"Shop-Pass-2024"}), RestoreArchive::Damaged);
        continue;
      }
      ASSERT_EQ(a.check({"Shop-Pass-2024"}), RestoreArchive::Ok);
      QString why;
      EXPECT_FALSE(a.extractTo(staging, &why));
      EXPECT_EQ(why.toStdString(), "MEMO/DQM-1.TXT holds more than the archive states");
      // Hidden files and folders are listed too, so a leftover temporary file would show.
      // LOG/A.INI, a sound entry, must be gone as well, along with its folder.
      EXPECT_EQ(QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
  }
}

// The archive is sound and check() accepts it; what is wrong is the MEMO link already inside the
// staging folder. extractTo() has to fail there instead of following it, since the memo would
// otherwise land in "outside".
TEST(RestoreArchiveCheck, AStagingFolderThatIsALinkIsNeverWrittenThrough) {
  const QString dir = xProgramFolder() + "restore";
  QDir().mkpath(dir + "/staging");
  QDir().mkpath(dir + "/outside");
  ASSERT_TRUE(QFile::link(dir + "/outside", dir + "/staging/MEMO"));
  RestoreArchive a(makeArchive(dir + "/a.zip", {{"MEMO/DQM-1.TXT", "memo"}}, ZIP_EM_AES_256, "Shop-Pass-2024"));
  ASSERT_EQ(a.check({"Shop-Pass-2024"}), RestoreArchive::Ok);
  QString why;
  EXPECT_FALSE(a.extractTo(dir + "/staging", &why));
  EXPECT_TRUE(QDir(dir + "/outside").entryList(QDir::Files).isEmpty());
}

TEST(RestoreArchiveCheck, AnOldArchiveWithTheTraditionalCipherAndCp949NamesReads) {
  const QString dir = xProgramFolder() + "restore";
  QDir().mkpath(dir + "/staging");
  // The name goes into the archive as CP949 bytes, and entries() must give it back as the same
  // Korean text.
  const QByteArray korean = xToCP949(QStringLiteral("MEMO/홍길동.TXT"));
  RestoreArchive a(makeArchive(dir + "/old.zip", {{"DQM.DBF", "t"}, {korean, "memo", false, false}}, ZIP_EM_TRAD_PKWARE,
                               "90817263"));
  // The fitting password stands last, so check() has to go on past the ones that fail.
  ASSERT_EQ(a.check({"", "Shop-Pass-2024", "90817263"}), RestoreArchive::Ok);
  // An ASSERT, because the next line indexes the second entry.
  ASSERT_EQ(a.entries().size(), 2u);
  EXPECT_EQ(a.entries()[1].name, QStringLiteral("MEMO/홍길동.TXT"));
  ASSERT_TRUE(a.extractTo(dir + "/staging"));
  EXPECT_EQ(ftest::readFile(dir + QStringLiteral("/staging/MEMO/홍길동.TXT")), QByteArray("memo"));
}

// Archives other tools made: every cipher libzip writes (AES of each key
// length, whose entries may state no CRC, the old cipher, none), deflated
// and stored, come back byte for byte.
TEST(RestoreArchiveCheck, EveryCipherAndMethodLibzipWritesExtracts) {
  const QString dir = xProgramFolder() + "restore";
  QDir().mkpath(dir);
  QByteArray memo;
  for (int i = 0; i < 200; ++i) memo += "line " + QByteArray::number(i) + " of a memo\r\n";
  // libzip reads the bytes when the archive closes.
  const std::vector<std::pair<const char*, QByteArray>> files = {{"LOG/A.INI", "[A]\r\n"}, {"MEMO/DQM-1.TXT", memo}};
  int made = 0;
  for (const zip_uint16_t cipher : {ZIP_EM_AES_128, ZIP_EM_AES_192, ZIP_EM_AES_256, ZIP_EM_TRAD_PKWARE, ZIP_EM_NONE}) {
    for (const bool deflated : {true, false}) {
      SCOPED_TRACE(std::to_string(cipher) + (deflated ? " deflated" : " stored"));
      const QString path = dir + QStringLiteral("/made-%1.zip").arg(++made);
      int err = 0;
      // ZIP_TRUNCATE starts from an empty archive even if the path already holds one.
      zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
      ASSERT_NE(za, nullptr);
      for (const auto& [name, bytes] : files) {
        // The last argument, 0, leaves the buffer with its owner: libzip does not free it, and
        // `files` must outlive zip_close.
        zip_source_t* src = zip_source_buffer(za, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t idx = zip_file_add(za, name, src, ZIP_FL_ENC_UTF_8);
        // Checked before the cast, because a failure returns -1, which would turn into a huge
        // unsigned index.
        ASSERT_GE(idx, 0);
        const auto i = static_cast<zip_uint64_t>(idx);
        ASSERT_EQ(zip_set_file_compression(za, i, deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0), 0);
        // Without a cipher the entries stay plain, and check() must still return Ok although it is
        // handed a password.
        if (cipher != ZIP_EM_NONE) {
          ASSERT_EQ(zip_file_set_encryption(za, i, cipher, "Shop-Pass-2024"), 0);
        }
      }
      // Compressing, enciphering and writing happen here, so most errors surface only now. After a
      // failed close the handle is still valid, which lets zip_strerror read the reason.
      ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
      // A staging folder for each round keeps files of an earlier round from satisfying the
      // comparisons below.
      const QString staging = dir + QStringLiteral("/staging-%1").arg(made);
      QDir().mkpath(staging);
      RestoreArchive a(path);
      ASSERT_EQ(a.check({"Shop-Pass-2024"}), RestoreArchive::Ok);
      QString why;
      ASSERT_TRUE(a.extractTo(staging, &why)) << why.toStdString();
      EXPECT_EQ(ftest::readFile(staging + "/MEMO/DQM-1.TXT"), memo);
      EXPECT_EQ(ftest::readFile(staging + "/LOG/A.INI"), QByteArray("[A]\r\n"));
    }
  }
}

// A wrong password that passes the old cipher's one-byte check fails later,
// as a damaged entry would; the right password after it must still open it.
TEST(RestoreArchiveCheck, AWrongPasswordPastTheOldCiphersCheckDoesNotHideTheRightOne) {
  const QString dir = xProgramFolder() + "restore";
  QDir().mkpath(dir);
  const QString path =
      makeArchive(dir + "/trad.zip", {{"DQM.DBF", QByteArray(3000, 'd')}}, ZIP_EM_TRAD_PKWARE, "90817263");
  QString slipsThrough;
  // About one wrong password in 256 passes a one-byte check, so the chance that 5000 candidates
  // all fail it is (255/256)^5000, roughly 3 in a billion. The loop ends at the first hit.
  for (int k = 0; k < 5000 && slipsThrough.isEmpty(); ++k) {
    const QString candidate = QStringLiteral("Wrong-%1").arg(k);
    // Damaged tells the two failures apart: the candidate got past the check byte and the data
    // then failed to read. One stopped by the check byte does not give this result.
    if (RestoreArchive(path).check({candidate}) == RestoreArchive::Damaged) slipsThrough = candidate;
  }
  ASSERT_FALSE(slipsThrough.isEmpty()) << "no wrong password passed the one-byte check";
  // The slipping password goes first, so a trial that ended at its Damaged result would never
  // reach the right one.
  EXPECT_EQ(RestoreArchive(path).check({slipsThrough, "90817263"}), RestoreArchive::Ok);
}

TEST(RestoreArchiveCheck, PasswordsDamageAndForeignArchives) {
  const QString dir = xProgramFolder() + "restore";
  QDir().mkpath(dir);
  const QString good =
      makeArchive(dir + "/good.zip", {{"KVC.DBF", QByteArray(5000, 'k')}}, ZIP_EM_AES_256, "Right-Pass-1");
  int asked = 0;
  // The stored and the old password fail; the user's answer opens it.
  EXPECT_EQ(RestoreArchive(good).check({"Wrong-Pass-1", "90817263"},
                                       [&] {
                                         ++asked;
                                         return QStringLiteral("Right-Pass-1");
                                       }),
            RestoreArchive::Ok);
  // The callback is asked once, after the listed passwords, and its answer is tried like them.
  EXPECT_EQ(asked, 1);
  // A null answer means the user gave up, which is reported apart from a wrong password.
  EXPECT_EQ(RestoreArchive(good).check({"Wrong-Pass-1"}, [] { return QString(); }), RestoreArchive::Cancelled);
  // The callback repeats the same wrong answer, so check() has to stop asking by itself.
  EXPECT_EQ(RestoreArchive(good).check({"Wrong-Pass-1"}, [] { return QStringLiteral("Still-Wrong"); }),
            RestoreArchive::WrongPassword);
  // Cut short.
  QByteArray bytes = ftest::readFile(good);
  // A zip keeps its directory and end record at the end of the file, so half of it has neither.
  ftest::writeFile(dir + "/cut.zip", bytes.left(bytes.size() / 2));
  EXPECT_EQ(RestoreArchive(dir + "/cut.zip").check({"Right-Pass-1"}), RestoreArchive::Damaged);
  // A bad CRC inside an unciphered archive.
  const QString plain = makeArchive(dir + "/plain.zip", {{"KVC.DBF", QByteArray(5000, 'k')}}, ZIP_EM_NONE, nullptr);
  QByteArray p = ftest::readFile(plain);
  // A byte of the stored data.
  const int at = static_cast<int>(p.indexOf(QByteArray(100, 'k'))) + 50;
  // If the run of 'k' is not found, indexOf gives -1 and `at` is 49. A real match lies behind the
  // entry's header, so `at` is above 50 and points into the middle of the run.
  ASSERT_GT(at, 50);
  // 'k' is 0x6B, and 0x6B ^ 0x55 = 0x3E, so the byte surely changes while the length stays. Only
  // the CRC can reveal it.
  p[at] = static_cast<char>(p[at] ^ 0x55);
  ftest::writeFile(dir + "/crc.zip", p);
  EXPECT_EQ(RestoreArchive(dir + "/crc.zip").check({"Right-Pass-1"}), RestoreArchive::Damaged);
  // Not a zip, and a zip that is no backup.
  ftest::writeFile(dir + "/text.zip", "hello");
  EXPECT_EQ(RestoreArchive(dir + "/text.zip").check({"x"}), RestoreArchive::Damaged);
  // This zip reads well, but "setup.exe" is no accepted name, hence NotBackup and not Damaged as
  // for the text file.
  EXPECT_EQ(RestoreArchive(makeArchive(dir + "/foreign.zip", {{"setup.exe", "MZ"}}, ZIP_EM_NONE, nullptr)).check({"x"}),
            RestoreArchive::NotBackup);
}
