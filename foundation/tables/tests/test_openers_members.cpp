// Every opener of the catalogue, driven by its member table: file name and
// folder, the tags with their keys in creation order, descending tags, the
// selected tag, the exclusive state and the commit level, and what the
// rebuild argument does (members with the rebuild flag rebuild the index,
// the others never touch it).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "testsupport/TestHome.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "tables/xSchema.h"
#include "settings/xSettings.h"

namespace {

QString openersMembersHome() { return QString::fromStdString(odtest::home()); }

// Gives an empty string for a path that does not exist, so compare only files known to be there.
// Two spellings of one file, for instance through a link, come out the same.
QString canonical(const QString& p) { return QFileInfo(p).canonicalFilePath(); }

// Index keys are compared without blanks and letter case, so a different spelling of the same
// expression still matches. The argument is a copy, so the caller's key stays as it was.
QString normalised(QString key) { return key.remove(QLatin1Char(' ')).toUpper(); }

void createTable(const QString& folder, const QString& file, const std::string& code,
                 const QString& password = QString()) {
  QDir().mkpath(folder);
  xDataSet ds;
  ASSERT_TRUE(xCreateTable(ds, folder + "/" + file, code, password)) << file.toStdString();
}

// The part of the file name a member is given at the call, chosen by its shape: a month for the
// cash book, 0001 for other keyed tables, a year, or a day name. Members of any other shape get an
// empty key.
QString keyFor(const xOpenerDef& d) {
  switch (d.shape) {
    case xOpenerShape::PerKey:
      return d.name == "OpenCoinBook" ? QStringLiteral("202403") : QStringLiteral("0001");
    case xOpenerShape::PerYear:
      return QStringLiteral("2024");
    case xOpenerShape::Day:
      return QStringLiteral("P240305");
    default:
      return QString();
  }
}

// A program folder and a data root of their own for one member, with the
// member's table in place when the system does not create it.
struct MemberFolders {
  QString program, root, folderArg, expectedFile;
};

// Builds the surroundings for one member and must run before the opener is called: it sets the
// program folder, creates the table where the opener expects one, and presets name and password on
// the same dataset the opener will get.
MemberFolders openersMembersPrepare(const xOpenerDef& d, xDataSet& ds) {
  MemberFolders s;
  s.program = openersMembersHome() + "/" + QString::fromStdString(d.name) + "/prog";
  s.root = openersMembersHome() + "/" + QString::fromStdString(d.name) + "/root";
  QDir().mkpath(s.program);
  QDir().mkpath(s.root + "/DATA");
  // The program folder is taken from the environment. Each member overwrites the value of the one
  // before, so no member finds another's ZIPCODE folder.
  setenv("ORDERDESK_HOME", s.program.toLocal8Bit().constData(), 1);
  s.folderArg = s.root;
  const QString key = keyFor(d);
  const QString file = QString::fromStdString(xOpenerFileName(d, key.toStdString()));
  QString folder = s.root;
  switch (d.folder) {
    case xFolderRule::DataRootSub:
      folder = s.root + "/" + QString::fromStdString(d.subFolder);
      break;
    // Here the opener is still given the data root and has to find the program's ZIPCODE folder
    // itself; in the next case it is given the program folder.
    case xFolderRule::ProgramZip:
      folder = s.program + "/ZIPCODE";
      break;
    case xFolderRule::GivenZip:
      folder = s.program + "/ZIPCODE";
      s.folderArg = s.program;
      break;
    default:
      break;
  }
  // Tables in a subfolder of the data root are left for their openers to create; the others must
  // exist before the opening.
  if (d.folder != xFolderRule::DataRootSub) {
    QString password;
    if (d.has(kOpenPresetAuto)) {
      password = QString::fromLatin1(kDefaultUserTablePassword);
      ds.setPassword(password);
    }
    createTable(folder, file, d.schema, password);
    // Such members read the file name from the dataset, so it has to be set before the opening.
    if (d.has(kOpenPresetName)) ds.setTableName(file);
  }
  s.expectedFile = folder + "/" + file;
  return s;
}

}  // namespace

TEST(OpenerMembers, EveryMemberOpensItsTableWithItsTags) {
  for (const xOpenerDef& d : xOpenerMembers()) {
    SCOPED_TRACE(d.name);
    xDataSet ds;
    const MemberFolders s = openersMembersPrepare(d, ds);
    const QString key = keyFor(d);
    ASSERT_NO_THROW(xCallOpener(QString::fromStdString(d.name), s.folderArg, ds, true, false, key));
    ASSERT_TRUE(ds.active());
    EXPECT_EQ(canonical(ds.filePath()), canonical(s.expectedFile));
    EXPECT_EQ(ds.table().isExclusive(), d.has(kOpenStaysExclusive));
    EXPECT_EQ(ds.table().commitLevel(), xbase::CommitLevel::Full);

    const QStringList names = ds.tagNames();
    ASSERT_EQ(names.size(), int(d.tags.size()));
    for (int i = 0; i < names.size(); ++i) {
      EXPECT_EQ(names[i].toUpper().toStdString(), QString::fromStdString(d.tags[i].name).toUpper().toStdString());
      EXPECT_EQ(normalised(ds.tagKey(i + 1)).toStdString(),
                normalised(QString::fromStdString(d.tags[i].key)).toStdString());
      EXPECT_EQ(ds.tagDescending(i + 1), d.tags[i].descending) << d.tags[i].name;
    }
    EXPECT_EQ(ds.order(), d.selected);
    // OpenKVC is checked by the name of its selected tag; every other member with tags must select
    // the first one.
    if (d.name == "OpenKVC") {
      EXPECT_EQ(ds.orderName(), QStringLiteral("KVM05"));
    } else if (!d.tags.empty()) {
      EXPECT_EQ(ds.order(), 1);
    }
    if (d.tags.empty()) {
      EXPECT_FALSE(QFileInfo::exists(ds.indexPath())) << "presets have no index";
      continue;
    }
    const QString index = ds.indexPath();
    ASSERT_TRUE(QFileInfo::exists(index));
    // Closed before the second call, since a member that does not close first refuses an open
    // dataset.
    ds.close();

    // The rebuild argument: the index file is deleted and built anew only by
    // members with the rebuild flag.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
      // The index is dated three days back, so its time tells later whether it was written again.
      // Setting the time needs an open file, and the block closes it before the opener comes.
      QFile f(index);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_NO_THROW(xCallOpener(QString::fromStdString(d.name), s.folderArg, ds, true, true, key));
    const QDateTime after = QFileInfo(index).lastModified();
    // A rebuilt index carries the present time, about three days after old. The margin of one day
    // leaves room for clock and rounding differences, while an untouched file must keep exactly
    // the old time.
    if (d.has(kOpenRebuild))
      EXPECT_GT(after, old.addDays(1)) << "rebuilt";
    else
      EXPECT_EQ(after, old) << "left alone";
    EXPECT_EQ(ds.tagNames().size(), int(d.tags.size()));
    EXPECT_EQ(ds.order(), d.selected);
  }
}

TEST(OpenerMembers, AMissingIndexIsBuiltWithTheMembersTagsOnAnExistingTable) {
  const QString root = openersMembersHome();
  createTable(root, "KVC.DBF", "KVC");
  {
    xDataSet ds;
    ds.setDatabaseName(root);
    ds.setTableName("KVC.DBF");
    ds.open();
    // The rows go in as 3, 1, 2 while no index exists, so the order found later can only come from
    // the one OpenKVC builds.
    for (const char* no : {"    3", "    1", "    2"}) {
      ds.table().appendBlank();
      ds.table().replace("KVM05", no);
      ds.table().replace("KVM64", std::string("search ") + no);
      ds.table().commit();
      ds.table().unlockRecord(ds.table().recNo());
    }
  }
  xDataSet ds;
  OpenKVC(root, ds, false);
  EXPECT_EQ(ds.orderName(), QStringLiteral("KVM05"));
  ds.table().goTop();
  EXPECT_EQ(ds.fieldText("KVM05"), QStringLiteral("    1"));
  // KVC41 is selected by its name and orders by KVM64.
  ASSERT_NO_THROW(ds.setOrderByName("kvc41"));
  EXPECT_EQ(ds.tagKey(ds.order()), QStringLiteral("KVM64"));
  EXPECT_TRUE(ds.seek("search     2"));
  EXPECT_EQ(ds.fieldText("KVM05"), QStringLiteral("    2"));
  EXPECT_FALSE(ds.hasTag("KVM64")) << "a tag is named, not its field";
  EXPECT_THROW(ds.setOrderByName("KVM64"), xbase::Error) << "a tag is named, not its field";
}

TEST(OpenerMembers, CommitLevelFollowsTheCallerAndAutoSaveMode) {
  const QString root = openersMembersHome();
  createTable(root, "DQG.DBF", "DQG");
  createTable(root, "KVPASS21.DBF", "KVPASS21", kDefaultUserTablePassword);
  auto level = [&](bool full) {
    xDataSet ds;
    OpenDQGTable(root, ds, full);
    return ds.table().commitLevel();
  };
  auto presetAuto = [&]() {
    xDataSet ds;
    ds.setTableName("KVPASS21.DBF");
    ds.setPassword(kDefaultUserTablePassword);
    OpenPresetAuto(root, ds);
    return ds.table().commitLevel();
  };
  EXPECT_EQ(level(true), xbase::CommitLevel::Full);
  EXPECT_EQ(level(false), xbase::CommitLevel::Normal);
  EXPECT_EQ(presetAuto(), xbase::CommitLevel::Full);
  QDir(root).mkdir("LOG");
  QFile ini(root + "/LOG/KVUSER.INI");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[SERVER]\r\nAutoSaveMode=0\r\n");
  // Closed here so that the setting is on disk before the next opening reads it. AutoSaveMode=0
  // overrides even a caller who asks for full commits, and it takes effect without a restart.
  ini.close();
  EXPECT_EQ(level(true), xbase::CommitLevel::Normal);
  EXPECT_EQ(presetAuto(), xbase::CommitLevel::Normal);
}

TEST(OpenerMembers, OnlyClosesFirstMembersTakeAnOpenDataset) {
  const QString root = openersMembersHome();
  createTable(root, "KVCIDT.DBF", "KVCIDT");
  createTable(root, "KVMS.DBF", "KVMS");
  xDataSet ds;
  OpenKVMS(root, ds, true);
  OpenKVCIDT(root, ds, true);  // closes KVMS first
  EXPECT_TRUE(ds.tableName().compare("KVCIDT.DBF", Qt::CaseInsensitive) == 0);
  try {
    OpenKVMS(root, ds, true);
    FAIL() << "an open dataset was taken";
  } catch (const xbase::Error& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on an open table");
  }
  // The refused call must leave KVCIDT open, not close it on the way out.
  EXPECT_TRUE(ds.active());
}

TEST(OpenerMembers, DQPStaysExclusiveAgainstASecondProcess) {
  const QString root = openersMembersHome();
  createTable(root, "DQP.DBF", "DQP");
  xDataSet ds;
  OpenDQPTable(root, ds, true);
  ASSERT_TRUE(ds.table().isExclusive());
  const std::string path = ds.filePath().toStdString();
  // The table is tried from a real second process, so the exclusion is tested between processes
  // and not just between two handles of one.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child reports through its exit code: 0 if the table opened, 7 if the engine refused it.
    int code = 0;
    try {
      xbase::Table other;
      other.open(path, {});
    } catch (const xbase::Error&) {
      code = 7;
    }
    // Leaves at once, without running destructors or exit handlers copied from the parent and
    // without going on to the remaining tests.
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit code, so this is settled before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7) << "the second process opened the work table";
}

TEST(OpenerMembers, PostCodePrefersTheProgramsZipcodeFolderOnlyWhenItHoldsPostcode) {
  const QString program = openersMembersHome() + "/prog";
  const QString root = openersMembersHome() + "/root";
  setenv("ORDERDESK_HOME", program.toLocal8Bit().constData(), 1);
  createTable(root, "POSTCODE.DBF", "POSTCODE");
  {
    xDataSet ds;
    OpenPostCode(root, ds, false);
    EXPECT_EQ(canonical(ds.filePath()), canonical(root + "/POSTCODE.DBF"));
  }
  createTable(program + "/ZIPCODE", "ZIPCODE.DBF", "ZIPCODE");
  {
    xDataSet ds;
    OpenPostCode(root, ds, false);
    EXPECT_EQ(canonical(ds.filePath()), canonical(root + "/POSTCODE.DBF")) << "no POSTCODE.DBF there";
  }
  // Lower case is found too, and from now on this copy wins over the one in the data root, which
  // is still there.
  createTable(program + "/ZIPCODE", "postcode.dbf", "POSTCODE");
  {
    xDataSet ds;
    OpenPostCode(root, ds, false);
    EXPECT_EQ(canonical(ds.filePath()), canonical(program + "/ZIPCODE/postcode.dbf"));
  }
  {
    xDataSet ds;
    OpenZipCode(root + "/unused", ds, false);
    EXPECT_EQ(canonical(ds.filePath()), canonical(program + "/ZIPCODE/ZIPCODE.DBF"));
  }
}

TEST(OpenerMembers, ZipAreaTakesItsIndexNameFromThePresetTable) {
  const QString program = openersMembersHome();
  createTable(program + "/ZIPCODE", "zipjj.dbf", "ZIPAREA");
  xDataSet ds;
  // The index takes its base name from this name, with its case kept: zipjj.dbf gives zipjj.NSX.
  ds.setTableName("zipjj.dbf");
  OpenZipArea(program, ds, false);
  EXPECT_TRUE(QFileInfo::exists(program + "/ZIPCODE/zipjj.NSX"));
  EXPECT_EQ(ds.tagNames(), QStringList{"ETC"});
}

TEST(OpenerMembers, MissingTablesRaiseTheEnginesError) {
  xDataSet ds;
  EXPECT_THROW(OpenDQMTable(openersMembersHome(), ds, true), xbase::Error);
  EXPECT_FALSE(ds.active());
}

TEST(OpenerMembers, AStaleIndexIsRebuiltAtOpen) {
  const QString root = openersMembersHome();
  createTable(root, "DQA.DBF", "DQA");
  {
    xDataSet ds;
    // This opening writes an index over an empty table.
    OpenDQATable(root, ds, true);
  }
  // Rows written by a program that did not keep the index.
  {
    xbase::Table t;
    // Opened without the dataset and its index, so both rows reach the table while the index still
    // counts none.
    t.open((root + "/DQA.DBF").toStdString(), {});
    for (const char* no : {"   9", "   4"}) {
      t.appendBlank();
      t.replace("DQA01", no);
      t.commit();
      t.unlockRecord(t.recNo());
    }
  }
  xDataSet ds;
  OpenDQATable(root, ds, true);
  // A stale index would not find the key. The row with 4 was added last, so being first after
  // goTop also proves the order is by key.
  EXPECT_TRUE(ds.seek("   4"));
  ds.table().goTop();
  EXPECT_EQ(ds.fieldText("DQA01"), QStringLiteral("   4"));
}

TEST(OpenerMembers, TheDatasetKeepsOneTableAcrossReopening) {
  const QString root = openersMembersHome();
  createTable(root, "DQB.DBF", "DQB");
  xDataSet ds;
  // Code may hold on to the table's address, so closing and opening again must not replace the
  // object.
  xbase::Table* before = &ds.table();
  try {
    ds.table().recCount();
    FAIL() << "a closed dataset answered";
  } catch (const xbase::Error& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed table");
  }
  OpenDQBTable(root, ds, true);
  EXPECT_THROW(OpenDQBTable(root, ds, true), xbase::Error) << "not a closes-first member";
  ds.close();
  OpenDQBTable(root, ds, true);
  EXPECT_EQ(&ds.table(), before);
  EXPECT_EQ(ds.orderName(), QStringLiteral("DQB01"));
  EXPECT_THROW(ds.setFieldText("DQB01", QStringLiteral("😀")), xbase::Error) << "text CP949 cannot hold is refused";
}

TEST(OpenerMembers, ARebuildWhileAnotherUserHasTheTableKeepsTheIndex) {
  const QString root = openersMembersHome();
  createTable(root, "KVG.DBF", "KVG");
  xDataSet mine;
  OpenKVG(root, mine, true);
  const QByteArray before = [&] {
    QFile f(mine.indexPath());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  xDataSet other;
  // A rebuild needs the table exclusively, and mine still has it open. The refusal has to come
  // before the old index is removed, or mine would lose it.
  EXPECT_THROW(OpenKVG(root, other, true, true), xbase::Error);
  EXPECT_FALSE(other.active());
  EXPECT_FALSE(other.exclusive()) << "a failed exclusive open leaves the dataset shared";
  QFile f(mine.indexPath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  // Once the table is free, the same call rebuilds.
  mine.close();
  EXPECT_NO_THROW(OpenKVG(root, other, true, true));
  EXPECT_EQ(other.tagNames(), QStringList{"KVG01"});
}

TEST(OpenerMembers, ABadKeyLeavesNoHalfBuiltIndex) {
  const QString root = openersMembersHome();
  createTable(root, "DQG.DBF", "DQG");
  xOpenerDef def = *xFindOpener("OpenDQGTable");
  // Added last, so sound tags come before the faulty one and a half-built file would be possible.
  def.tags.push_back({"BAD", "NOSUCHFIELD+DQG01", false});
  xDataSet ds;
  try {
    xRunOpener(def, root, ds, true);
    FAIL() << "a key naming no field was accepted";
  } catch (const xbase::Error& e) {
    EXPECT_NE(std::string(e.what()).find("Invalid index expression [NOSUCHFIELD+DQG01]"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(QFileInfo::exists(root + "/DQG.NSX"));
  EXPECT_NO_THROW(OpenDQGTable(root, ds, true));
  EXPECT_EQ(ds.tagNames().size(), 3);
}

TEST(OpenerMembers, BrokenFiles) {
  const QString root = openersMembersHome();
  // A damaged index file is never trusted: it is built anew from the tags.
  createTable(root, "DQH.DBF", "DQH");
  {
    QFile junk(root + "/DQH.NSX");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(3000, 'x'));
  }
  {
    xDataSet ds;
    ASSERT_NO_THROW(OpenDQHTable(root, ds, true));
    EXPECT_EQ(ds.tagNames().size(), 6);
    EXPECT_EQ(ds.orderName(), QStringLiteral("DQH01"));
  }
  // A table whose header is cut short raises the engine's error naming the
  // file, and nothing is written.
  {
    QFile cut(root + "/DQS.DBF");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The length is given, so exactly these four bytes are written. The first is the mark of a
    // plain table, but the header ends long before its fixed 32 bytes.
    cut.write(QByteArray("\x03\x7c\x03\x05", 4));
  }
  xDataSet ds;
  try {
    OpenDQSTable(root, ds, true);
    FAIL() << "a broken table opened";
  } catch (const xbase::Error& e) {
    EXPECT_NE(std::string(e.what()).find("DQS.DBF"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(ds.active());
  EXPECT_FALSE(QFileInfo::exists(root + "/DQS.NSX"));
  EXPECT_EQ(QFileInfo(root + "/DQS.DBF").size(), 4);
}
