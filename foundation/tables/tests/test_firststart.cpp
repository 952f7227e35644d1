// First start of a data root: the complete layout on an empty folder, on
// which every opener of the catalogue succeeds; nothing existing is touched;
// the demo fill.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "users/uKVPass21.h"
#include "widgets/xMessage.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "tables/xSchema.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"

namespace {

QString firststartHome() { return QString::fromStdString(odtest::home()); }

// The defaults give three sibling folders under the test home, so each Paths value names the same
// places. The program folder stays apart from the data root because the address tables are laid
// out under the former.
struct Paths {
  QString program = firststartHome() + "/prog";
  QString root = firststartHome() + "/root";
  QString templates = firststartHome() + "/templates";
};

xFirstStartOptions optionsFor(const Paths& p) {
  xFirstStartOptions o;
  o.programFolder = p.program;
  o.templatesFolder = p.templates;
  return o;
}

// Makes the program and template folders but leaves the root absent, so the layout itself has to
// create it. ORDERDESK_HOME is overwritten with this program folder. The template file is closed
// when its QFile goes out of scope on return, so its bytes are on disk before a caller copies it.
Paths prepare() {
  Paths p;
  QDir().mkpath(p.program);
  QDir().mkpath(p.templates);
  setenv("ORDERDESK_HOME", p.program.toLocal8Bit().constData(), 1);
  QFile t(p.templates + "/DQPRT#D1.TXT");
  EXPECT_TRUE(t.open(QIODevice::WriteOnly));
  t.write("TEMPLATE\r\n");
  return p;
}

// Walks the opener catalogue and gives each opener the folder and key its definition asks for; a
// shape not listed below gets an empty key. The EXPECT checks let the loop go on after a failure,
// and the trace names the opener concerned.
void openEveryMember(const Paths& p) {
  for (const xOpenerDef& d : xOpenerMembers()) {
    SCOPED_TRACE(d.name);
    xDataSet ds;
    QString folder = p.root;
    QString key;
    if (d.folder == xFolderRule::GivenZip) folder = p.program;
    if (d.shape == xOpenerShape::PerKey) key = "202403";
    if (d.shape == xOpenerShape::PerYear) key = "2024";
    if (d.shape == xOpenerShape::Day) key = "P240305";
    // The password has to be set before the opener runs, because this table is enciphered and
    // opening it without one throws.
    if (d.has(kOpenPresetAuto)) ds.setPassword(kDefaultUserTablePassword);
    EXPECT_NO_THROW(xCallOpener(QString::fromStdString(d.name), folder, ds, true, false, key));
    EXPECT_TRUE(ds.active());
    // An opener must also leave the catalogue's order selected, since a later seek depends on it.
    EXPECT_EQ(ds.order(), d.selected);
  }
}

}  // namespace

TEST(FirstStart, LaysOutADataRootOnWhichEveryOpenerSucceeds) {
  const Paths p = prepare();
  EXPECT_TRUE(xNeedsFirstStart(p.root));
  const QStringList made = xLayOutDataRoot(p.root, optionsFor(p));
  EXPECT_FALSE(made.isEmpty());
  EXPECT_FALSE(xNeedsFirstStart(p.root));
  for (const char* f : {"DATA", "MEMO", "IMAGE", "sys", "LOG", "BackUp"})
    EXPECT_TRUE(QFileInfo(p.root + "/" + f).isDir()) << f;
  // Installation tables with their layout and an empty index.
  for (const char* t : {"DQM", "DQH", "KVC", "KVCIDT", "KVEVENT", "KVSYNC", "KVWITH", "POSTCODE"}) {
    EXPECT_TRUE(QFileInfo::exists(p.root + "/" + t + ".DBF")) << t;
  }
  EXPECT_TRUE(QFileInfo::exists(p.root + "/DQM.NSX"));
  EXPECT_TRUE(QFileInfo::exists(p.root + "/KVC.SMT")) << "tables with memo fields get their memo file";
  EXPECT_FALSE(QFileInfo::exists(p.root + "/KVWITH.NSX")) << "presets have no index";
  // The address tables are laid out under the program folder, not under the root like the tables
  // checked above.
  EXPECT_TRUE(QFileInfo::exists(p.program + "/ZIPCODE/ZIPCODE.DBF"));
  EXPECT_TRUE(QFileInfo::exists(p.program + "/ZIPCODE/ZIPCB.NSX"));
  EXPECT_TRUE(QFileInfo::exists(p.root + "/sys/DQPRT#D1.TXT"));
  {
    xDataSet dqm;
    OpenDQMTable(p.root, dqm, true);
    EXPECT_EQ(dqm.table().fields().size(), xSchema("DQM").fields.size());
    EXPECT_EQ(dqm.table().recCount(), 0u);
  }
  // The user table is enciphered with its password.
  {
    xDataSet users;
    users.setTableName("KVPASS21.DBF");
    // No password was set on this data set, so the open has to fail; success would mean the table
    // lies there in the clear.
    EXPECT_THROW(OpenPresetAuto(p.root, users), xbase::Error);
  }
  openEveryMember(p);
}

TEST(FirstStart, NeverReplacesWhatExists) {
  const Paths p = prepare();
  QDir().mkpath(p.root + "/sys");
  // The name differs from the template DQPRT#D1.TXT only in case. On a case-sensitive file system
  // a plain existence check would miss it and put a second file beside it, which the file count at
  // the end would show.
  QFile own(p.root + "/sys/dqprt#d1.txt");
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.write("MINE");
  own.close();
  xLayOutDataRoot(p.root, optionsFor(p));
  {
    // The inner scope closes the table, with its one row written, before the next start runs over
    // the same root.
    xDataSet ds;
    OpenDQGTable(p.root, ds, true);
    ftest::appendRow(ds, {{"DQG02", QStringLiteral("짜장면")}});
  }
  EXPECT_FALSE(xFirstStart(p.root, optionsFor(p))) << "the customer master is there";
  EXPECT_TRUE(xLayOutDataRoot(p.root, optionsFor(p)).isEmpty()) << "a second layout adds nothing";
  xDataSet ds;
  OpenDQGTable(p.root, ds, true);
  EXPECT_EQ(ds.table().recCount(), 1u);
  QFile check(p.root + "/sys/dqprt#d1.txt");
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("MINE"));
  EXPECT_EQ(QDir(p.root + "/sys").entryList(QDir::Files).size(), 1) << "no second template beside it";
}

// A first start killed while it lays out the tables (here once KVC.DBF is
// there, past the customer master in the catalogue's order) is laid out
// again whole by the next start: no table is missing for good.
TEST(FirstStart, AStartKilledWhileLayingOutIsCompletedByTheNext) {
  const Paths p = prepare();
  const QString marker = p.root + "/KVC.DBF";
  // The layout runs in a child process so that it can be killed at an arbitrary point without
  // taking the test program down.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      xLayOutDataRoot(p.root, optionsFor(p));
    } catch (...) {
    }
    // Leaves without returning into the test framework and without running the exit handlers
    // inherited from the parent; otherwise the child would carry on with the remaining tests.
    _exit(0);
  }
  while (!QFileInfo::exists(marker)) {
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs and its pid once it has ended. In
    // the latter case the marker may never appear, so the test stops here instead of polling
    // forever.
    if (waitpid(child, &status, WNOHANG) == child) FAIL() << "the layout ended before the kill";
    usleep(200);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  // Blocks until the killed child is gone, so that it can no longer write to the root while the
  // next start works on it.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The result is not checked; what counts is the state of the root afterwards, tested table by
  // table and then through the openers.
  xFirstStart(p.root, optionsFor(p));
  // Every table of the root; the per-period ones come with their first use.
  const std::set<std::string> elsewhere = {"ZIPCODE", "ZIPAREA", "DAY",    "COIN",  "TIME",
                                           "BILL",    "DOCPAY",  "DOCMEM", "DOCAUT"};
  for (const xTableSchema& s : xAllSchemas()) {
    if (elsewhere.count(s.code)) continue;
    EXPECT_TRUE(QFileInfo::exists(p.root + "/" + QString::fromStdString(s.code) + ".DBF")) << s.code;
  }
  openEveryMember(p);
}

TEST(FirstStart, EveryStartBringsBackADeletedTemplate) {
  const Paths p = prepare();
  {
    QFile second(p.templates + "/dqprt#41.txt");
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.write("REPORT9\r\n");
  }
  EXPECT_TRUE(xFirstStart(p.root, optionsFor(p)));
  ASSERT_TRUE(QFile::remove(p.root + "/sys/dqprt#41.txt"));
  // A later start lays nothing out again but the missing template is back,
  // whole, and the one that is there is kept as it is.
  QFile own(p.root + "/sys/DQPRT#D1.TXT");
  // WriteOnly truncates the file, so it now holds just these four bytes and differs from its
  // template. A start that copied over existing files would be noticed.
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.write("MINE");
  own.close();
  // False although a template is restored by this very call: the result tells whether a layout was
  // made, not whether files were copied.
  EXPECT_FALSE(xFirstStart(p.root, optionsFor(p)));
  QFile back(p.root + "/sys/dqprt#41.txt");
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), QByteArray("REPORT9\r\n"));
  QFile kept(p.root + "/sys/DQPRT#D1.TXT");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("MINE"));
  // Two templates give two files; a temporary copy left under another name would make it three.
  EXPECT_EQ(QDir(p.root + "/sys").entryList(QDir::Files).size(), 2) << "no passing copy left behind";
}

TEST(FirstStart, KeepsTheProgramsOwnAddressTables) {
  const Paths p = prepare();
  QDir().mkpath(p.program + "/ZIPCODE");
  {
    xDataSet ds;
    ASSERT_TRUE(xCreateTable(ds, p.program + "/ZIPCODE/ZIPCODE.DBF", "ZIPCODE"));
    ASSERT_TRUE(xCreateTable(ds, p.program + "/ZIPCODE/POSTCODE.DBF", "POSTCODE"));
    // The same data set has just created two tables, so it is pointed explicitly at ZIPCODE.DBF
    // before it is opened for the row.
    ds.setDatabaseName(p.program + "/ZIPCODE");
    ds.setTableName("ZIPCODE.DBF");
    ds.open();
    ds.table().appendBlank();
    ds.table().replace("ZIPCODE", "123-456");
    ds.table().commit();
  }
  const QStringList made = xLayOutDataRoot(p.root, optionsFor(p));
  for (const QString& m : made) EXPECT_FALSE(m.contains("/prog/")) << m.toStdString();
  xDataSet ds;
  OpenZipCode(p.root, ds, false);
  // The row was written under the program folder, so finding it through an opener given the root
  // shows both that the table was kept and that this is the one being read.
  EXPECT_EQ(ds.table().recCount(), 1u);
}

TEST(FirstStart, DemoFillGivesALivingShopOnce) {
  const Paths p = prepare();
  // Nothing has laid out the root yet, so the fill has to do that itself before it can add rows.
  const int written = xFillDemoData(p.root, optionsFor(p));
  EXPECT_GE(written, 10);
  {
    xDataSet dqm;
    OpenDQMTable(p.root, dqm, true);
    EXPECT_EQ(dqm.table().recCount(), 5u);
    EXPECT_EQ(dqm.orderName(), QStringLiteral("KVM05"));
    // The key is right-aligned with blanks in front, and the seek runs in the order whose name was
    // checked just before; under another order it would look up a different value.
    EXPECT_TRUE(dqm.seek("         1"));
    EXPECT_EQ(dqm.fieldText("KVM01"), QStringLiteral("홍길동"));
    EXPECT_TRUE(dqm.fieldText("KVM65").contains(QStringLiteral("01011112222")));
    EXPECT_EQ(dqm.fieldText("KVM00").size(), 16);
    xDataSet dqg;
    OpenDQGTable(p.root, dqg, true);
    EXPECT_GE(dqg.table().recCount(), 5u);
    xDataSet dqb;
    OpenDQBTable(p.root, dqb, true);
    EXPECT_GE(dqb.table().recCount(), 2u);
    dqb.table().goTop();
    EXPECT_FALSE(dqb.fieldText("DQB01").isEmpty());
    xDataSet kvc;
    OpenKVC(p.root, kvc, true);
    EXPECT_EQ(kvc.table().recCount(), 3u);
    kvc.table().goTop();
    // The numbers are stored without hyphens and each is followed by a comma, the last one too.
    EXPECT_TRUE(kvc.fieldText("KVM65").contains(QStringLiteral("01012345678,01022223333,021234567,")));
  }
  EXPECT_EQ(xFillDemoData(p.root, optionsFor(p)), 0) << "a shop with customers gets no demo rows";
}

// The demo start on a shop whose DQM.DBF header was damaged (overwritten
// whole, or only its version byte zeroed or set): the table is only read
// (byte for byte as it was) and the start shows a Korean message naming
// DQM.DBF; the engine's reason goes to the log.
TEST(FirstStart, DemoStartOnADamagedCustomerTableChangesNothingAndSaysWhichTable) {
  const Paths p = prepare();
  xFillDemoData(p.root, optionsFor(p));
  QString dqmPath;
  for (const QFileInfo& f : QDir(p.root).entryInfoList(QDir::Files))
    if (f.fileName().compare(QStringLiteral("DQM.DBF"), Qt::CaseInsensitive) == 0) dqmPath = f.filePath();
  ASSERT_FALSE(dqmPath.isEmpty());
  const QByteArray good = ftest::readFile(dqmPath);
  struct Case {
    const char* what;
    std::function<void(QByteArray&)> damage;
  };
  const std::vector<Case> cases = {
      {"header overwritten",
       [](QByteArray& b) {
         // A fixed pattern, so each run does the same damage: byte 0 becomes 41, byte 1 becomes
         // 114, and byte 3 comes to 260, which is masked to 4.
         for (int i = 0; i < 32; ++i) b[i] = static_cast<char>((i * 73 + 41) & 0xFF);
         // The pattern already gives 24 * 73 + 41 = 1793, masked to 1, so the bit is set either
         // way; the OR keeps it set should the pattern change.
         b[24] = static_cast<char>(b[24] | 1);  // "the redo log may hold entries"
       }},
      {"version byte 0x00", [](QByteArray& b) { b[0] = '\x00'; }},
      {"version byte 0xFF", [](QByteArray& b) { b[0] = '\xFF'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the undamaged bytes, so the damage of one does not carry over into the
    // next.
    QByteArray bytes = good;
    c.damage(bytes);
    ftest::writeFile(dqmPath, bytes);
    // Created anew for each case, so the count of one below covers this case's messages alone.
    ftest::RecordingMessages boxes(false);
    try {
      xFillDemoData(p.root, optionsFor(p));
      ADD_FAILURE() << "the demo start went on over a damaged DQM.DBF";
    } catch (const std::exception& e) {
      xEngineErrorMessage(e);
    }
    // Compared with the damaged bytes, not the good ones: an attempt at repair would fail here
    // just as a stray write would.
    EXPECT_EQ(ftest::readFile(dqmPath), bytes) << "the damaged table was written";
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0].startsWith(QStringLiteral("고객(DQM.DBF) 파일이 손상되어 사용할 수 없습니다.")))
        << boxes.messages[0].toStdString();
    // The engine's own words are for support: in the log, not on the screen.
    EXPECT_FALSE(boxes.messages[0].contains(QStringLiteral("Damaged table "))) << boxes.messages[0].toStdString();
    EXPECT_TRUE(ftest::readFile(xLogFile(QStringLiteral("ENGINE.LOG"))).contains("Damaged table "));
  }
}

TEST(FirstStart, UserTableTakesThisPCsPasswordSetting) {
  const Paths p = prepare();
  xEnsureLogFolder();
  // The setting must be there before the first start, because the user table is enciphered with
  // the password while it is being laid out. The log folder is ensured first since the file lies
  // in it.
  ASSERT_TRUE(xIniWrite(xLogFolder() + "KVUSER.INI", "PASS", "UserTablePass", "shop-secret"));
  ASSERT_TRUE(xFirstStart(p.root, optionsFor(p)));
  xDataSet ds;
  // No password is passed in; the opener has to find the one from the setting by itself.
  EXPECT_NO_THROW(xOpenUserTable(p.root, ds));
  EXPECT_TRUE(ds.active());
  xDataSet old;
  old.setDatabaseName(p.root);
  old.setTableName("KVPASS21.DBF");
  old.setPassword(kDefaultUserTablePassword);
  // The built-in default must no longer open the table, which shows that the setting replaced it
  // when the table was made.
  EXPECT_THROW(old.open(), xbase::Error);
}
