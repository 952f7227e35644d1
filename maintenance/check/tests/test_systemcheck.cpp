// The general check, its name rules, a check while another process works on
// the customer master, delete-all and the server rule, on real data roots.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "foundation/tests/FoundationTestSupport.h"
#include "platform/xbase/Index.h"
#include "platform/xbase/Table.h"
#include "check/SystemCheck.h"
#include "settings/xClientPC.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uKVEvent.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "users/uKVPass21.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/TestPaths.h"

namespace {

std::string systemcheckLocal(const QString& p) { return QFile::encodeName(p).toStdString(); }

// The tests work in the server path because RunDeleteAll goes there whatever root the constructor
// was given.
QString systemcheckRoot() { return xServerPath(); }

void systemcheckLayOut() {
  xFirstStartOptions o;
  o.templatesFolder = QString(MAINTENANCE_TEMPLATES);
  xLayOutDataRoot(systemcheckRoot(), o);
}

// Appends `live` rows and `dead` deleted rows through the table's opener
// (so its index follows), the first character field numbered.
void addRows(const QString& opener, int live, int dead, const QString& key = QString()) {
  xDataSet ds;
  // For dated tables the key picks the file: OpenCoinBook with "202403" works on
  // COIN/DB202403.DBF.
  xCallOpener(opener, systemcheckRoot(), ds, false, false, key);
  xbase::Table& t = ds.table();
  int field = -1;
  for (size_t i = 0; i < t.fields().size(); ++i)
    if (t.fields()[i].type == 'C') {
      field = static_cast<int>(i);
      break;
    }
  // An ASSERT in a helper ends only the helper; the calling test records the failure and runs on.
  ASSERT_GE(field, 0);
  for (int i = 0; i < live + dead; ++i) {
    t.appendBlank();
    // The new row is already counted when its value is made, so an empty table starts at R2. Five
    // live and two dead rows run from R2 to R8.
    t.replace(field, "R" + std::to_string(t.recCount() + 1));
    // The live rows come first and the dead ones last, which lets a test work out which values a
    // pack must remove.
    if (i >= live) t.deleteRecord();
    t.commit();
    t.unlockRecord(t.recNo());
  }
  ds.close();
}

// `all` includes the deleted rows, so a table with three live and two deleted rows gives 5 and 2
// before a pack, and 3 and 0 after it.
struct Counts {
  int all = 0, deleted = 0;
};
Counts countRows(const QString& path) {
  Counts c;
  xbase::Table t;
  xbase::OpenOptions o;
  o.readOnly = true;
  o.password = systemcheckLocal(xUserTablePassword());
  t.open(systemcheckLocal(xResolvePath(path, systemcheckRoot())), o);
  t.scanRecords(1, t.recCount(), [&](const xbase::RecordView& r) {
    ++c.all;
    if (r.deleted()) ++c.deleted;
    return true;
  });
  return c;
}

// Tells whether an index is still the same file after a run. 0 means there is no such file, so
// tests first make sure that the number they remember is not 0.
ino_t inodeOf(const QString& path) {
  struct stat st {};
  if (::stat(systemcheckLocal(xResolvePath(path, systemcheckRoot())).c_str(), &st) != 0) return 0;
  return st.st_ino;
}

// Every tag of the table's index checks clean (as `xbtool check` does).
std::vector<std::string> indexFaults(const QString& path) {
  xbase::Table t;
  xbase::OpenOptions o;
  o.readOnly = true;
  t.open(systemcheckLocal(xResolvePath(path, systemcheckRoot())), o);
  xbase::Index idx(t);
  idx.open();
  // An absent index is reported as a fault; otherwise its empty fault list would look like a sound
  // index.
  if (!idx.isOpen()) return {"no index"};
  return idx.check();
}

xTableRegistry fullRegistry() {
  xTableRegistry r;
  RegisterSystemTables(r);
  xAppendMainWindowTables(r);
  return r;
}

class SystemCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    systemcheckLayOut();
    QDir(systemcheckRoot()).mkpath(QStringLiteral("DATA"));
  }
  // The probe is set for the whole process. Without this, the network drive pretended by one test
  // would still be there in the next.
  void TearDown() override { xSetFileSystemKindProbe(nullptr); }
};

}  // namespace

TEST(SystemCheckRegistry, HoldsTheFortyThreeSharedTablesInOrderThenTheEditionsEight) {
  xTableRegistry r = fullRegistry();
  // 43 shared tables and the edition's 8. Positions count from 1, so 46 is the third table the
  // edition adds; 18 and 41 are the two entries registered through local wrappers.
  ASSERT_EQ(r.count(), 51);
  EXPECT_EQ(r.at(1).name, QStringLiteral("EJDOC.DBF/SMT"));
  EXPECT_EQ(r.at(18).name, QStringLiteral("KVCOMT.DBF"));
  EXPECT_EQ(r.at(41).name, QStringLiteral("KVWITH.DBF"));
  EXPECT_EQ(r.at(43).name, QStringLiteral("KVSYNC.DBF"));
  EXPECT_EQ(r.at(46).name, QStringLiteral("DQM.DBF/SMT"));
}

// One table is taken away and the others get deleted rows. The check must return false for the
// one, yet finish its work on the rest.
TEST_F(SystemCheckTest, PacksAndReindexesEveryTableAndNamesTheMissingOne) {
  addRows("OpenKVC", 3, 2);
  addRows("OpenKVEVENT", 4, 3);
  addRows("OpenDQMTable", 5, 2);
  addRows("OpenDQHTable", 2, 2);
  addRows("OpenCoinBook", 2, 2, "202403");
  addRows("OpenTimeTable", 2, 1, "2024");
  addRows("OpenDayTable", 3, 2, "P240305");
  ASSERT_TRUE(QFile::remove(xResolvePath("KVD.DBF", systemcheckRoot())));

  ftest::RecordingMessages box;
  xTableRegistry reg = fullRegistry();
  SystemCheck check(reg, systemcheckRoot());
  int steps = 0;
  check.setProgress([&](int pos, int max, const QString&) {
    ++steps;
    // The position may reach the maximum but not pass it, which holds only if the dated files were
    // counted before the first step.
    EXPECT_LE(pos, max);
  });
  EXPECT_FALSE(check.RunGeneralCheck());
  EXPECT_EQ(check.problems(), QStringList{QStringLiteral("인덱스검사 : KVD.DBF (not exists)")});
  // The check puts its text into message() and opens no box of its own; the recorder would have
  // caught one.
  EXPECT_TRUE(box.messages.isEmpty());
  EXPECT_TRUE(check.message().startsWith(QStringLiteral("시스템점검을 중지하였습니다.")));
  EXPECT_TRUE(check.message().contains(QStringLiteral(
      "다음과 같은 파일들에서 문제가 발견되었습니다.\r---------------------------------------------------------------"
      "\r인덱스검사 : KVD.DBF (not exists)\r")));
  // No support site set: no "()" after the word.
  EXPECT_TRUE(check.message().contains(QStringLiteral("홈페이지 수리센터에 올려주세요")));
  // The 51 registry entries each take a step, the removed table included, and the dated files come
  // on top.
  EXPECT_GT(steps, 51);

  for (const char* t :
       {"KVC.DBF", "KVEVENT.DBF", "DQM.DBF", "DQH.DBF", "COIN/DB202403.DBF", "TIME/KV2024.DBF", "DATA/P240305.DBF"}) {
    const QString name = QString::fromLatin1(t);
    // No deleted row left shows that the table was packed. The totals below show that the live
    // rows stayed.
    EXPECT_EQ(countRows(name).deleted, 0) << t;
  }
  EXPECT_EQ(countRows("KVC.DBF").all, 3);
  EXPECT_EQ(countRows("DQM.DBF").all, 5);
  for (const char* t : {"KVC.DBF", "KVEVENT.DBF", "DQM.DBF", "DQH.DBF", "COIN/DB202403.DBF", "TIME/KV2024.DBF"})
    EXPECT_TRUE(indexFaults(QString::fromLatin1(t)).empty()) << t;
  // The day table is packed only: its tags come at its next use.
  EXPECT_FALSE(QFileInfo::exists(xResolvePath("DATA/P240305.NSX", systemcheckRoot())));

  // Seeks find the live rows through the rebuilt tags.
  xDataSet ds;
  OpenDQMTable(systemcheckRoot(), ds, false);
  ds.setOrderByName("KVM00");
  // (the rows were numbered R2.. as they came; R7 and R8 were deleted)
  EXPECT_TRUE(ds.seek("R2"));
  EXPECT_TRUE(ds.seek("R6"));
  EXPECT_FALSE(ds.seek("R7"));
}

TEST_F(SystemCheckTest, ACleanRootEndsWithTheCompletionMessageAndTheSupportAddress) {
  xIniWrite(xLogFile("KVUSER.INI"), "SUPPORT", "SiteAddress", "http://help.example.kr");
  // Read after the setting is written, since the host comes from that setting.
  const QString host = xSupportSiteHost();
  ftest::RecordingMessages box;
  xTableRegistry reg = fullRegistry();
  SystemCheck check(reg, systemcheckRoot());
  EXPECT_TRUE(check.RunGeneralCheck());
  EXPECT_TRUE(box.messages.isEmpty());
  EXPECT_TRUE(check.message().startsWith(QStringLiteral("시스템점검을 완료하였습니다.")));
  ASSERT_FALSE(host.isEmpty());
  EXPECT_TRUE(check.message().contains(QStringLiteral("홈페이지(") + host + QStringLiteral(") 수리센터에 올려주세요")));
}

TEST_F(SystemCheckTest, NameRulesDecideWhatIsReopenedAndADamagedTableDoesNotStopTheCheck) {
  addRows("OpenCoinBook", 1, 2, "202403");
  addRows("OpenBillTable", 1, 1, "202403");
  addRows("OpenDocPay", 1, 1, "12345678");
  addRows("OpenDocMem", 1, 1, "12345678");
  addRows("OpenDocAut", 1, 1, "12345678");
  addRows("OpenDayTable", 1, 1, "P240306");
  // A planner table whose year is no number: only its presence is tested.
  addRows("OpenTimeTable", 1, 1, "2024");
  // Table, memo and index are copied together, so KVABCD is a whole table with one deleted row.
  // Its name has the right length but no digits where the year belongs, so the check must pass it
  // by.
  for (const char* ext : {".DBF", ".SMT", ".NSX"})
    QFile::copy(xResolvePath(QStringLiteral("TIME/KV2024") + ext, systemcheckRoot()),
                xResolvePath(QStringLiteral("TIME/KVABCD") + ext, systemcheckRoot()));
  const ino_t abcdIndex = inodeOf("TIME/KVABCD.NSX");
  ASSERT_NE(abcdIndex, 0u);
  // A damaged registry table early in the list; the ones after it go on.
  addRows("OpenKVC", 1, 1);
  // The bytes are no table, so the open fails without anyone using the file. This is the case in
  // which the check has to go on.
  ftest::writeFile(xResolvePath("KVBACK.DBF", systemcheckRoot()), QByteArray("not a table at all"));

  ftest::RecordingMessages box;
  xTableRegistry reg = fullRegistry();
  SystemCheck check(reg, systemcheckRoot());
  EXPECT_FALSE(check.CheckIndexes());
  ASSERT_EQ(check.problems().size(), 1) << check.problems().join("\n").toStdString();
  EXPECT_TRUE(check.problems()[0].startsWith(QStringLiteral("인덱스검사 : KVBACK.DBF (")));
  EXPECT_TRUE(check.problems()[0].endsWith(QStringLiteral(")")));
  // Longer than the line with empty brackets, so a reason must stand between them; its wording is
  // left to the engine.
  EXPECT_GT(check.problems()[0].size(), QStringLiteral("인덱스검사 : KVBACK.DBF ()").size());

  EXPECT_EQ(countRows("KVC.DBF").deleted, 0);
  for (const char* t : {"COIN/DB202403.DBF", "BILL/M202403.DBF", "DOCPAY/p12345678.DBF", "DOCMEM/m12345678.DBF",
                        "DOCAUT/a12345678.DBF", "DATA/P240306.DBF", "TIME/KV2024.DBF"})
    EXPECT_EQ(countRows(QString::fromLatin1(t)).deleted, 0) << t;
  // The day table is left out because its kind has no opener, so no index is built for it.
  for (const char* t : {"COIN/DB202403.DBF", "BILL/M202403.DBF", "DOCPAY/p12345678.DBF", "DOCMEM/m12345678.DBF",
                        "DOCAUT/a12345678.DBF"})
    EXPECT_TRUE(indexFaults(QString::fromLatin1(t)).empty()) << t;
  // The deleted row is still there and the index is the same file, so only the presence of KVABCD
  // was tested.
  EXPECT_EQ(countRows("TIME/KVABCD.DBF").deleted, 1);
  EXPECT_EQ(inodeOf("TIME/KVABCD.NSX"), abcdIndex);
}

TEST_F(SystemCheckTest, MoreThanAHundredProblemsListTheFirstHundredAndTheRest) {
  QDir(systemcheckRoot()).mkpath("MONTH");
  xTableRegistry reg;
  // None of these files exists, so the opener given here is not called; each entry adds one
  // problem.
  for (int i = 0; i < 99; ++i) reg.add(QStringLiteral("GONE%1.DBF").arg(i), &OpenKVC);
  // Names such as BAD0.DBF meet MONTH's length rule and are opened, which fails. 99 absent and 5
  // damaged tables make 104 problems, of which 100 are kept and 4 are summed up in the last line.
  for (int i = 0; i < 5; ++i)
    ftest::writeFile(xJoinPath(systemcheckRoot(), QStringLiteral("MONTH/BAD%1.DBF").arg(i)), QByteArray("damaged"));
  SystemCheck check(reg, systemcheckRoot());
  EXPECT_FALSE(check.CheckIndexes());
  EXPECT_EQ(check.problemCount(), 104);
  EXPECT_EQ(check.problems().size(), 100);
  EXPECT_TRUE(check.problemLines().endsWith(QStringLiteral("외 4건\r")));
}

TEST_F(SystemCheckTest, AClientPcIsRefusedWithTheServerMessageAndNothingIsTouched) {
  addRows("OpenKVC", 1, 1);
  // Makes the data root look like a network drive, so both runs must take this PC for a client.
  xSetFileSystemKindProbe([](const QString&) { return kFileSystemNfs; });
  ftest::RecordingMessages box;
  xTableRegistry reg = fullRegistry();
  SystemCheck check(reg, systemcheckRoot());
  EXPECT_FALSE(check.RunGeneralCheck());
  EXPECT_TRUE(box.messages.isEmpty());
  EXPECT_EQ(check.message(), xServerOnlyText(systemcheckRoot()));
  // The deleted row has not been packed away, and after the refused delete-all below both rows are
  // still there.
  EXPECT_EQ(countRows("KVC.DBF").deleted, 1);
  EXPECT_FALSE(check.RunDeleteAll());
  EXPECT_TRUE(box.messages.isEmpty());
  EXPECT_TRUE(check.message().startsWith(QStringLiteral("이 작업은 서버(Server)에서만 가능합니다.")));
  EXPECT_EQ(countRows("KVC.DBF").all, 2);
}

// A second process appends to the customer master and seeks every row it
// wrote, again and again, while the check runs.
TEST_F(SystemCheckTest, ACheckWhileAnotherProcessWorksOnTheCustomerMasterLeavesItsIndexAlone) {
  // The four tables stand on both sides of the busy one: KVC comes before DQM in the check, DQS
  // and the coin book after it.
  addRows("OpenKVC", 2, 2);
  addRows("OpenDQMTable", 3, 1);
  addRows("OpenDQSTable", 1, 2);
  addRows("OpenCoinBook", 1, 1, "202403");
  const ino_t dqmIndex = inodeOf("DQM.NSX");
  const ino_t dqsIndex = inodeOf("DQS.NSX");

  // `ready` tells the parent that the child has the table open; `report` brings back the child's
  // two counts at the end.
  int ready[2], report[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(report), 0);
  // Output still buffered at the fork would otherwise exist in both processes and could be written
  // twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(report[0]);
    int bad = 0, rounds = 0;
    try {
      xDataSet ds;
      OpenDQMTable(systemcheckRoot(), ds, true);
      ds.setOrderByName("KVM05");
      xbase::Table& t = ds.table();
      // Sent only once the table is open, so the check cannot start before there is a user to
      // find.
      char c = 'r';
      (void)!::write(ready[1], &c, 1);
      // Static because the signal handler is a lambda without captures, and of the type a handler
      // may set while the loop reads it.
      static volatile sig_atomic_t stop = 0;
      signal(SIGTERM, [](int) { stop = 1; });
      std::vector<QString> mine;
      while (!stop) {
        const QString no = QStringLiteral("%1").arg(900000 + rounds, 10);
        t.appendBlank();
        ds.setFieldText("KVM05", no);
        t.commit();
        t.unlockRecord(t.recNo());
        mine.push_back(no);
        // Each round seeks all earlier rows again, so an index that is replaced or damaged during
        // the check shows up as misses.
        for (const QString& k : mine)
          if (!ds.seek(k)) ++bad;
        ++rounds;
        usleep(2000);
      }
      ds.close();
    } catch (...) {
      // An exception in the child is reported through the same count, large enough to stand out
      // from single misses.
      bad += 1000;
    }
    const std::string line = std::to_string(bad) + " " + std::to_string(rounds);
    (void)!::write(report[1], line.data(), line.size());
    // Leaves the child without running the exit handlers and the rest of the test inherited from
    // the parent.
    _exit(0);
  }
  ::close(ready[1]);
  ::close(report[1]);
  char c = 0;
  // Blocks until the child is ready. The parent has closed its own write ends, so a child that
  // dies first ends the read with 0 instead of leaving it waiting.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  xTableRegistry reg = fullRegistry();
  SystemCheck check(reg, systemcheckRoot());
  EXPECT_FALSE(check.CheckIndexes());
  // Gives the peer time for some more rounds after the check, so its seeks also cover the state
  // the check left behind.
  usleep(50000);
  ::kill(pid, SIGTERM);
  // Filled with zeros and read one byte short, so the text always ends in a zero for sscanf.
  char buf[64] = {};
  ssize_t n = ::read(report[0], buf, sizeof buf - 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_GT(n, 0);
  int bad = -1, rounds = 0;
  std::sscanf(buf, "%d %d", &bad, &rounds);
  EXPECT_EQ(bad, 0) << "the peer's seeks missed rows";
  EXPECT_GT(rounds, 1);

  // A table in use is listed without a reason, and it is the only line: the later tables are left
  // alone, not reported.
  EXPECT_EQ(check.problems(), QStringList{QStringLiteral("인덱스검사 : DQM.DBF")});
  // Before it: packed and re-indexed.
  EXPECT_EQ(countRows("KVC.DBF").deleted, 0);
  EXPECT_TRUE(indexFaults("KVC.DBF").empty());
  // It and everything after it: untouched.
  EXPECT_EQ(inodeOf("DQM.NSX"), dqmIndex);
  EXPECT_EQ(inodeOf("DQS.NSX"), dqsIndex);
  EXPECT_EQ(countRows("DQS.DBF").deleted, 2);
  EXPECT_EQ(countRows("COIN/DB202403.DBF").deleted, 1);
  // The busy table keeps its deleted row as well, so it was not packed under the peer.
  EXPECT_EQ(countRows("DQM.DBF").deleted, 1);
  EXPECT_TRUE(indexFaults("DQM.DBF").empty());
  // The peer's rows are all found after the check too.
  xDataSet ds;
  OpenDQMTable(systemcheckRoot(), ds, false);
  ds.setOrderByName("KVM05");
  for (int i = 0; i < rounds; ++i) EXPECT_TRUE(ds.seek(QStringLiteral("%1").arg(900000 + i, 10))) << i;
}

// ---- delete-all -------------------------------------------------------------------------

namespace {

// Maps relative names such as "COIN/DB202403.DBF" to file contents, going down into folders by
// calling itself. Two snapshots are equal only if names and bytes agree; an empty folder leaves no
// entry.
std::map<QString, QByteArray> snapshot(const QString& folder) {
  std::map<QString, QByteArray> out;
  QDir d(folder);
  for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (fi.isDir()) {
      for (auto& [k, v] : snapshot(fi.absoluteFilePath())) out[fi.fileName() + "/" + k] = v;
    } else {
      out[fi.fileName()] = ftest::readFile(fi.absoluteFilePath());
    }
  }
  return out;
}

// Lays out both sides of delete-all: tables that must be emptied or deleted, and things that must
// survive, namely KVABCD, the memo, the picture, the backup archive and OTHER.DBF.
void fillForDeleteAll() {
  addRows("OpenKVC", 2, 1);
  addRows("OpenDQMTable", 3, 0);
  addRows("OpenDQHTable", 3, 0);
  addRows("OpenKVEVENT", 2, 0);
  addRows("OpenKVSONG", 2, 0);
  addRows("OpenCoinBook", 1, 0, "202403");
  addRows("OpenTimeTable", 1, 0, "2024");
  addRows("OpenDayTable", 1, 0, "P240305");
  for (const char* ext : {".DBF", ".SMT", ".NSX"})
    QFile::copy(xResolvePath(QStringLiteral("TIME/KV2024") + ext, systemcheckRoot()),
                xResolvePath(QStringLiteral("TIME/KVABCD") + ext, systemcheckRoot()));
  ftest::writeFile(xJoinPath(systemcheckRoot(), "MEMO/DQM-1.TXT"), "memo");
  ftest::writeFile(xJoinPath(systemcheckRoot(), "IMAGE/M1.OLE"), "pic");
  ftest::writeFile(xJoinPath(systemcheckRoot(), "BackUp/old.zip"), "zip");
  // The schema does not know this name, so delete-all must never open it; plain text is therefore
  // enough as content.
  ftest::writeFile(xJoinPath(systemcheckRoot(), "OTHER.DBF"), "a table of another edition");
}

}  // namespace

TEST_F(SystemCheckTest, DeleteAllRefusesAnotherServerFolder) {
  fillForDeleteAll();
  const auto before = snapshot(systemcheckRoot());
  QDir().mkpath(xProgramFolder() + "/elsewhere");
  xIniWrite(xLogFile("KVUSER.INI"), "SERVER", "ServerName", xProgramFolder() + "/elsewhere");
  ftest::RecordingMessages box;
  // An empty registry will do: delete-all finds its tables through the schema and the folders.
  xTableRegistry reg;
  SystemCheck check(reg, xProgramFolder());
  EXPECT_FALSE(check.RunDeleteAll());
  EXPECT_TRUE(box.messages.isEmpty());
  EXPECT_TRUE(check.message().startsWith(QStringLiteral("이 작업은 서버(Server)에서만 가능합니다.")));
  xIniWrite(xLogFile("KVUSER.INI"), "SERVER", "ServerName", "");
  auto after = snapshot(xProgramFolder());
  // The test itself writes to KVUSER.INI, so that file is left out on both sides of the
  // comparison.
  after.erase("LOG/KVUSER.INI");
  auto b = before;
  b.erase("LOG/KVUSER.INI");
  EXPECT_TRUE(after == b);
}

TEST_F(SystemCheckTest, DeleteAllAcceptsTheProgramFolderSpelledWithAClosingSlash) {
  xIniWrite(xLogFile("KVUSER.INI"), "SERVER", "ServerName", xProgramFolder() + "/");
  EXPECT_TRUE(GetServerInformation().IsServer);
  xIniWrite(xLogFile("KVUSER.INI"), "SERVER", "ServerName", "//server/share");
  EXPECT_FALSE(GetServerInformation().IsServer);
}

TEST_F(SystemCheckTest, DeleteAllChangesNothingWhileAnotherProcessHoldsTheOrderHistory) {
  fillForDeleteAll();
  const auto before = snapshot(systemcheckRoot());
  ftest::RecordingMessages box;
  {
    // DQH is one table among many, yet holding it must stop the whole run before anything is
    // emptied.
    ftest::TableHolder holder(xResolvePath("DQH.DBF", systemcheckRoot()));
    xTableRegistry reg;
    SystemCheck check(reg, systemcheckRoot());
    EXPECT_FALSE(check.RunDeleteAll());
    EXPECT_TRUE(check.message().startsWith(QStringLiteral("모든자료삭제를 중지하였습니다.")));
    EXPECT_TRUE(check.message().endsWith(
        QStringLiteral("------------------------------------------------------------\rDQH.DBF\r")));
  }
  EXPECT_TRUE(box.messages.isEmpty());
  // Compares every byte, so it would also show a mark left behind or a new row in the change log.
  EXPECT_TRUE(snapshot(systemcheckRoot()) == before);
}

TEST_F(SystemCheckTest, DeleteAllEmptiesTheDataKeepsTheSuppliedTablesAndLeavesOneTrace) {
  fillForDeleteAll();
  // Rows in two of the kept tables, since a table that was empty from the start could not show
  // whether it was spared.
  addRows("OpenKVCMSBK", 1, 0);
  xDataSet with;
  with.setTableName("KVWITH.DBF");
  OpenPreset(systemcheckRoot(), with, false);
  ftest::appendRow(with, {{"KVB0211", QStringLiteral("적요")}});
  with.close();
  const QByteArray pass = ftest::readFile(xResolvePath("KVPASS21.DBF", systemcheckRoot()));
  const QByteArray post = ftest::readFile(xResolvePath("POSTCODE.DBF", systemcheckRoot()));
  const QByteArray songCj = ftest::readFile(xResolvePath("KVSONGCJ.DBF", systemcheckRoot()));
  const QByteArray other = ftest::readFile(xResolvePath("OTHER.DBF", systemcheckRoot()));

  ftest::RecordingMessages box;
  xTableRegistry reg;
  SystemCheck check(reg, systemcheckRoot());
  EXPECT_TRUE(check.RunDeleteAll()) << check.problemLines().toStdString();
  EXPECT_TRUE(box.messages.isEmpty());
  EXPECT_EQ(check.message(),
            QStringLiteral("모든 자료를 삭제하였습니다.\r\r경우에 따라 제품정보는 삭제되지 않을수도 있습니다.\r"));

  // KVSONG is emptied although KVSONGCJ is kept: the kept names are compared whole, not by their
  // beginning.
  for (const char* t : {"KVC.DBF", "DQM.DBF", "DQH.DBF", "KVSONG.DBF"}) EXPECT_EQ(countRows(t).all, 0) << t;
  EXPECT_EQ(countRows("KVCMSBK.DBF").all, 1);
  EXPECT_EQ(countRows("KVWITH.DBF").all, 1);
  EXPECT_EQ(ftest::readFile(xResolvePath("KVPASS21.DBF", systemcheckRoot())), pass);
  EXPECT_EQ(ftest::readFile(xResolvePath("POSTCODE.DBF", systemcheckRoot())), post);
  EXPECT_EQ(ftest::readFile(xResolvePath("KVSONGCJ.DBF", systemcheckRoot())), songCj);
  EXPECT_EQ(ftest::readFile(xResolvePath("OTHER.DBF", systemcheckRoot())), other);
  EXPECT_FALSE(QFileInfo::exists(xResolvePath("COIN/DB202403.DBF", systemcheckRoot())));
  EXPECT_FALSE(QFileInfo::exists(xResolvePath("COIN/DB202403.NSX", systemcheckRoot())));
  EXPECT_FALSE(QFileInfo::exists(xResolvePath("TIME/KV2024.DBF", systemcheckRoot())));
  EXPECT_FALSE(QFileInfo::exists(xResolvePath("DATA/P240305.DBF", systemcheckRoot())));
  EXPECT_TRUE(QFileInfo::exists(xResolvePath("TIME/KVABCD.DBF", systemcheckRoot())));
  EXPECT_EQ(ftest::readFile(xJoinPath(systemcheckRoot(), "MEMO/DQM-1.TXT")), QByteArray("memo"));
  EXPECT_EQ(ftest::readFile(xJoinPath(systemcheckRoot(), "IMAGE/M1.OLE")), QByteArray("pic"));
  EXPECT_EQ(ftest::readFile(xJoinPath(systemcheckRoot(), "BackUp/old.zip")), QByteArray("zip"));

  // The change log holds exactly the one row of this run.
  xDataSet ev;
  OpenKVEVENT(systemcheckRoot(), ev, false);
  // The change log is one of the emptied tables, so its two earlier rows are gone and the row
  // written after the run is the only one.
  EXPECT_EQ(ev.table().recCount(), 1u);
  ev.table().goTop();
  EXPECT_EQ(ev.fieldText("KVEVENT03"), QStringLiteral("ALL"));
  // Every emptied table opens again with its index.
  xDataSet ds;
  EXPECT_NO_THROW(OpenDQMTable(systemcheckRoot(), ds, false));
}

// A delete-all killed at its first, a middle and its last table: the
// change log's "ALLCLEAR" row is there once the next start has run, and
// only once, however often the start runs.
TEST_F(SystemCheckTest, ADeleteAllKilledPartWayGetsItsChangeLogRowAtTheNextStart) {
  // -1 means the last table, whose number is known only when the callback gets the maximum.
  for (const int killAt : {1, 5, -1}) {
    SCOPED_TRACE("killed at table " + std::to_string(killAt));
    // A change log of this round only.
    for (const char* f : {"KVEVENT.DBF", "KVEVENT.NSX", "KVEVENT.SMT"})
      QFile::remove(xResolvePath(QString::fromLatin1(f), systemcheckRoot()));
    // Lays out again what the round before deleted, including the change log removed just above.
    systemcheckLayOut();
    fillForDeleteAll();
    odtest::ForkedChild run([&](int) {
      xTableRegistry reg;
      SystemCheck check(reg, systemcheckRoot());
      check.setProgress([&](int position, int maximum, const QString&) {
        // The callback runs before the table is worked on. Killed at 1, the run has emptied
        // nothing, yet the mark must already be there.
        if (position == (killAt > 0 ? killAt : maximum)) ::kill(::getpid(), SIGKILL);
      });
      check.RunDeleteAll();
      return 0;
    });
    // Waits for the child to end, so the mark is looked for only when no process is left to change
    // it.
    run.read(1);  // until it is gone
    const int status = run.end(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_TRUE(QFileInfo::exists(xAllClearMarkPath(systemcheckRoot())));
    // The second call plays another program start and must not add a second row.
    for (int start = 0; start < 2; ++start) xFinishAllClear(systemcheckRoot());
    EXPECT_FALSE(QFileInfo::exists(xAllClearMarkPath(systemcheckRoot())));
    xDataSet ev;
    OpenKVEVENT(systemcheckRoot(), ev, false);
    // Counted by the value of KVEVENT05, because a run killed early leaves older rows in the
    // change log.
    int rows = 0;
    for (ev.table().goTop(); !ev.table().eof(); ev.table().skip())
      rows += ev.fieldText("KVEVENT05") == QStringLiteral("ALLCLEAR");
    EXPECT_EQ(rows, 1);
    ev.table().goTo(ev.table().recCount());
    EXPECT_EQ(ev.fieldText("KVEVENT05"), QStringLiteral("ALLCLEAR"));
  }
}

TEST_F(SystemCheckTest, TheApprovalCodeIsTheSettingKeptAsAHash) {
  EXPECT_TRUE(xCheckClearCode("90817263"));
  EXPECT_FALSE(xCheckClearCode("9081726"));
  xIniWrite(xLogFile("KVUSER.INI"), "PASS", "ClearCode", "shop-code-1");
  // Once a code is stored, the built-in one no longer opens delete-all.
  EXPECT_FALSE(xCheckClearCode("90817263"));
  EXPECT_TRUE(xCheckClearCode("shop-code-1"));
  xHashStoredClearCode();
  const QString stored = xIniRead(xLogFile("KVUSER.INI"), "PASS", "ClearCode", "");
  EXPECT_TRUE(xIsPasswordHash(stored));
  EXPECT_FALSE(stored.contains("shop-code-1"));
  // The same typed code is accepted before and after the change, so hashing is not noticed by the
  // people who use it.
  EXPECT_TRUE(xCheckClearCode("shop-code-1"));
  EXPECT_FALSE(xCheckClearCode("shop-code-2"));
}

TEST_F(SystemCheckTest, DeleteIndexFilesDeletesOnlyTheIndexesOfTablesItCanHold) {
  addRows("OpenKVC", 1, 0);
  addRows("OpenCoinBook", 1, 0, "202403");
  // The index is there before the run, so finding the same number afterwards shows that it was
  // left alone.
  const ino_t dqm = inodeOf("DQM.NSX");
  ASSERT_NE(dqm, 0u);
  QStringList inUse;
  {
    // The table is held only inside this block; the checks after it run with nobody holding it.
    ftest::TableHolder holder(xResolvePath("DQM.DBF", systemcheckRoot()));
    xTableRegistry reg;
    SystemCheck check(reg, systemcheckRoot());
    inUse = check.DeleteIndexFiles();
  }
  EXPECT_EQ(inUse, QStringList{"DQM.DBF"});
  EXPECT_EQ(inodeOf("DQM.NSX"), dqm);
  EXPECT_FALSE(QFileInfo::exists(xResolvePath("KVC.NSX", systemcheckRoot())));
  EXPECT_FALSE(QFileInfo::exists(xResolvePath("COIN/DB202403.NSX", systemcheckRoot())));
  xDataSet ds;
  // The regular opener works without an index and builds it again, which is why deleting it after
  // a restore is enough.
  EXPECT_NO_THROW(OpenKVC(systemcheckRoot(), ds, false));
  EXPECT_TRUE(QFileInfo::exists(xResolvePath("KVC.NSX", systemcheckRoot())));
}
