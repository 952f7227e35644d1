// Tables the system creates itself: the day table (102 fields, checked at
// byte level), the cash book and the planner, and the folder rules of the
// per-period openers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"

namespace {

// Tests rely on starting with an empty root: some expect a missing DATA folder right after others
// have made one.
QString openersCreateRoot() { return QString::fromStdString(odtest::home()); }

// Low byte first. The uchar casts keep bytes above 127 from turning negative: the record length
// 990 is stored as DE 03, read as 222 + 3 * 256.
unsigned le16(const QByteArray& b, int at) { return unsigned(uchar(b[at])) | unsigned(uchar(b[at + 1])) << 8; }
unsigned le32(const QByteArray& b, int at) { return le16(b, at) | le16(b, at + 2) << 16; }

// Checks a table file's header against a layout: counts, lengths, and every
// field descriptor (name, type, width, 0 decimals) in order.
void expectHeaderMatches(const QString& path, const xTableSchema& s) {
  const QByteArray b = ftest::readFile(path);
  // The byte reads below need the whole header to be there. A failed ASSERT leaves this helper
  // only; the calling test runs on.
  ASSERT_GE(b.size(), s.headerLength()) << path.toStdString();
  EXPECT_EQ(le32(b, 4), 0u) << "record count";
  EXPECT_EQ(int(le16(b, 8)), s.headerLength()) << "header length";
  EXPECT_EQ(int(le16(b, 10)), s.recordLength()) << "record length";
  for (size_t i = 0; i < s.fields.size(); ++i) {
    // The 32-byte file header comes first, then 32 bytes for each field, so the third field (i =
    // 2) starts at byte 96.
    const int at = 32 + int(i) * 32;
    const QByteArray name = b.mid(at, 11);
    // The name sits in 11 bytes filled up with NUL, so it is cut at the first NUL before
    // comparing.
    EXPECT_EQ(QString::fromLatin1(name.left(name.indexOf('\0'))).toStdString(), s.fields[i].name) << "field " << i + 1;
    EXPECT_EQ(b[at + 11], s.fields[i].type) << s.fields[i].name;
    EXPECT_EQ(int(uchar(b[at + 16])), s.fields[i].width) << s.fields[i].name;
    EXPECT_EQ(int(uchar(b[at + 17])), 0) << s.fields[i].name;
  }
  // The terminator follows the last descriptor directly. With 102 fields it is byte 32 + 102 * 32
  // = 3296, the last of the 3297 header bytes.
  EXPECT_EQ(uchar(b[32 + int(s.fields.size()) * 32]), 0x0D) << "header terminator";
}

}  // namespace

TEST(CreateDayTable, WritesThe102FieldsAtByteLevel) {
  QDir(openersCreateRoot()).mkdir("DATA");
  xDataSet ds;
  const QString path = openersCreateRoot() + "/DATA/P240305.DBF";
  ASSERT_TRUE(CreateDayTable(ds, path));
  const QByteArray b = ftest::readFile(path);
  ASSERT_FALSE(b.isEmpty());
  EXPECT_EQ(uchar(b[0]), 0x03) << "plain dBASE table without memo";
  // Literal numbers, so a change to the layout itself is noticed even when file and schema still
  // agree.
  EXPECT_EQ(le16(b, 8), 32u + 102u * 32u + 1u);
  EXPECT_EQ(le16(b, 10), 990u);
  expectHeaderMatches(path, xSchema("DAY"));
  // A second creation of the same file fails and leaves the table alone.
  EXPECT_FALSE(CreateDayTable(ds, path));
  EXPECT_EQ(ftest::readFile(path), b);
}

// The create function reports failure by returning false, while the opener throws for the same
// missing folder.
TEST(CreateDayTable, FailsWithoutTheDataFolder) {
  xDataSet ds;
  EXPECT_FALSE(CreateDayTable(ds, openersCreateRoot() + "/DATA/P240305.DBF"));
}

TEST(OpenDayTable, CreatesTheMissingDayWithItsLayoutAndNoRecords) {
  QDir(openersCreateRoot()).mkdir("DATA");
  xDataSet ds;
  OpenDayTable(openersCreateRoot(), ds, true, "P240305");
  ASSERT_TRUE(ds.active());
  EXPECT_EQ(ds.table().recCount(), 0u);
  EXPECT_EQ(ds.table().fields().size(), 102u);
  EXPECT_EQ(ds.table().recordLength(), 990);
  EXPECT_EQ(ds.table().headerLength(), 32 + 102 * 32 + 1);
  EXPECT_FALSE(ds.exclusive());
  ds.close();
  expectHeaderMatches(openersCreateRoot() + "/DATA/P240305.DBF", xSchema("DAY"));
}

TEST(OpenDayTable, NameSpellingsAddressTheSameTable) {
  QDir(openersCreateRoot()).mkdir("DATA");
  {
    xDataSet ds;
    OpenDayTable(openersCreateRoot(), ds, true, "P240305");
    ds.table().appendBlank();
    ds.table().replace("DQD1Q", "240305-0001");
    // The row is committed before its lock is released. The dataset then ends with this block, so
    // the openings below read it from disk.
    ds.table().commit();
    ds.table().unlockRecord(ds.table().recNo());
  }
  // An extension, lower case and blanks around the name are all accepted. The one record proves
  // that the existing table was found, since a new one would have none.
  for (const char* name : {"P240305.DBF", "p240305.dbf", " P240305 "}) {
    xDataSet ds;
    OpenDayTable(openersCreateRoot(), ds, false, QString::fromLatin1(name));
    EXPECT_EQ(ds.table().recCount(), 1u) << name;
  }
  const QStringList files = QDir(openersCreateRoot() + "/DATA").entryList({"*.DBF", "*.dbf"}, QDir::Files);
  EXPECT_EQ(files, QStringList{"P240305.DBF"});
}

TEST(OpenDayTable, NeverCreatesTheDataFolder) {
  xDataSet ds;
  EXPECT_THROW(OpenDayTable(openersCreateRoot(), ds, true, "P240305"), xbase::Error);
  EXPECT_FALSE(QFileInfo::exists(openersCreateRoot() + "/DATA"));
  EXPECT_FALSE(ds.active());
}

TEST(OpenDayTable, FindsAFolderWrittenInAnotherCase) {
  QDir(openersCreateRoot()).mkdir("data");
  xDataSet ds;
  OpenDayTable(openersCreateRoot(), ds, true, "P240305");
  EXPECT_TRUE(QFileInfo::exists(openersCreateRoot() + "/data/P240305.DBF"));
  EXPECT_FALSE(QFileInfo::exists(openersCreateRoot() + "/DATA"));
}

TEST(PerPeriodOpeners, CreateFolderAndTableOnAnEmptyRoot) {
  {
    xDataSet ds;
    OpenCoinBook(openersCreateRoot(), ds, true, "202403");
    EXPECT_EQ(ds.table().fields().size(), 10u);
  }
  expectHeaderMatches(openersCreateRoot() + "/COIN/DB202403.DBF", xSchema("COIN"));
  EXPECT_TRUE(QFileInfo::exists(openersCreateRoot() + "/COIN/DB202403.SMT")) << "the cash book has a memo field";
  {
    xDataSet ds;
    OpenTimeTable(openersCreateRoot(), ds, false, 2024);
    EXPECT_EQ(ds.table().fields().size(), 65u);
  }
  expectHeaderMatches(openersCreateRoot() + "/TIME/KV2024.DBF", xSchema("TIME"));
  struct Case {
    // Default arguments do not apply through a function pointer, so the call below passes all
    // five.
    void (*open)(const QString&, xDataSet&, bool, const QString&, bool);
    const char* file;
    const char* code;
  };
  const Case cases[] = {{OpenBillTable, "/BILL/M0001.DBF", "BILL"},
                        {OpenDocPay, "/DOCPAY/p0001.DBF", "DOCPAY"},
                        {OpenDocMem, "/DOCMEM/m0001.DBF", "DOCMEM"},
                        {OpenDocAut, "/DOCAUT/a0001.DBF", "DOCAUT"}};
  for (const Case& c : cases) {
    xDataSet ds;
    c.open(openersCreateRoot(), ds, false, "0001", true);
    ds.close();
    expectHeaderMatches(openersCreateRoot() + c.file, xSchema(c.code));
  }
}

TEST(PerPeriodOpeners, AnExistingTableIsNeverRecreated) {
  {
    xDataSet ds;
    OpenCoinBook(openersCreateRoot(), ds, true, "202403");
    ds.table().appendBlank();
    ds.table().replace("KVB01", "05");
    ds.table().commit();
    ds.table().unlockRecord(ds.table().recNo());
  }
  xDataSet ds;
  OpenCoinBook(openersCreateRoot(), ds, true, "202403", true);
  // A new table would count 0 records, so 1 shows the row written above survived.
  EXPECT_EQ(ds.table().recCount(), 1u);
}

TEST(PerPeriodOpeners, KeysThatLeaveTheFolderAreRefused) {
  const QString nul(QChar(0));
  // A key of .DBF leaves no name once the extension is taken off, and a NUL would end the file
  // name early in a system call.
  for (const QString& key : {QString("../x"), QString("a/b"), QString(".."), QString("a\\b"), QString(), QString("  "),
                             QString(".DBF"), "202403" + nul, "20240301" + nul + "x"}) {
    xDataSet ds;
    EXPECT_THROW(OpenCoinBook(openersCreateRoot(), ds, true, key), xbase::Error) << key.toStdString();
    EXPECT_THROW(OpenDayTable(openersCreateRoot(), ds, true, key), xbase::Error) << key.toStdString();
  }
  // Where ../x would have landed: one level above COIN or DATA.
  EXPECT_FALSE(QFileInfo::exists(openersCreateRoot() + "/x.DBF"));
}

TEST(PerPeriodOpeners, OnlyOneFolderLevelIsCreated) {
  xDataSet ds;
  // Opening would need both missing and COIN inside it. Only the last folder may be made, so the
  // call throws and leaves no trace.
  EXPECT_THROW(OpenCoinBook(openersCreateRoot() + "/missing", ds, true, "202403"), xbase::Error);
  EXPECT_FALSE(QFileInfo::exists(openersCreateRoot() + "/missing"));
}
