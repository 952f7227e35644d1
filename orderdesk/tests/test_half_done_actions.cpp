// An order save (a known customer's and a new caller's), a delivery and a
// payment killed at any flush of the program making them (another PC, the
// orders peer, killed just before or just after its N-th flush), then what
// a shop does next before any other action (the tables packed, the system
// check, an earlier archive restored, delete-all, the day table removed,
// the customer's 미수금 corrected, a backup made on a PC of another machine
// and restored), then the next PC's delivery of another order (made on
// this machine, or by a PC of another machine through the share) and the
// clerk's retry; the same actions killed on a PC of another machine and
// finished here; and the same actions killed at a step of their journal
// (before, after or between their writes) whose journal is then cut or has
// one byte changed. After each: every customer's DQM18 is
// the sum of their ledger rows, no order has two receivables, no order or
// customer stands twice, no record of another customer or order changed,
// an action the program said was done is whole, a restored root holds
// what the archive held, the next action works, a damaged journal is named
// to the clerk in Korean (with the action and whom it was for, and what
// the tables put right, while its first line or its copy in the last is
// whole, or its writer's copy of it beside it), and no journal is left. A
// journal cut short of its first line whose copy is lost too names nothing
// of its action: what the action wrote then stays, and the clerk is told
// to check; but nothing is booked twice.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "foundation/tests/ActionKillSupport.h"
#include "customers/master/CustomerWriter.h"
#include "maintenance/backup/BackupRun.h"
#include "maintenance/check/SystemCheck.h"
#include "maintenance/restore/RestoreRun.h"
#include "orders/OrderSaver.h"
#include "orders/entry/OrderDraft.h"
#include "orders/peer/SampleOrder.h"
#include "orders/setup/uDQSet.h"
#include "orders/tests/ActionTestSupport.h"
#include "platform/xbase/Checkpoint.h"
#include "platform/xbase/Table.h"
#include "shell/xHandOff.h"
#include "tables/xActionJournal.h"
#include "testsupport/FaultyDisk.h"
#include "testsupport/TestPaths.h"

using namespace atest;

namespace {

QString root() { return xServerPath(); }

// The folders of the program folder that are not the shop's data.
bool kept(const QString& relative) {
  for (const char* own : {"LOG", "keep", "BackUp", "pristine"})
    if (relative == QLatin1String(own) || relative.startsWith(QLatin1String(own) + QLatin1Char('/'))) return true;
  return false;
}

// The data files below the root (relative names), the program's own
// folders left out.
QStringList dataFiles(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString rel = QDir(folder).relativeFilePath(it.next());
    if (!kept(rel)) out << rel;
  }
  out.sort();
  return out;
}

QString pristine() { return xProgramFolder() + "pristine"; }

// Whether `a` and `b` are files of one size and one modification time
// (to the nanosecond).
bool sameStamp(const QString& a, const QString& b) {
  struct stat sa, sb;
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
         sa.st_size == sb.st_size && sa.st_mtim.tv_sec == sb.st_mtim.tv_sec && sa.st_mtim.tv_nsec == sb.st_mtim.tv_nsec;
}

// Copies `from` to `to` with its modification time.
void copyStamped(const QString& from, const QString& to) {
  QFile::remove(to);
  QDir().mkpath(QFileInfo(to).absolutePath());
  ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(from).constData(), &st), 0);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0), 0);
}

// Puts the root back as the pristine copy holds it: a file the case wrote
// (another time or size than its pristine copy's) or made is put back or
// removed; the others stay as they are.
void resetRoot() {
  // What earlier restores of the test moved aside.
  QDir backUp(xProgramFolder() + "BackUp");
  for (const QString& aside : backUp.entryList({"before-restore-*"}, QDir::Dirs))
    QDir(backUp.filePath(aside)).removeRecursively();
  const QStringList kept = dataFiles(pristine());
  for (const QString& rel : dataFiles(root()))
    if (!kept.contains(rel)) QFile::remove(QDir(root()).filePath(rel));
  for (const QString& rel : kept) {
    const QString from = QDir(pristine()).filePath(rel), to = QDir(root()).filePath(rel);
    if (!sameStamp(from, to)) copyStamped(from, to);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// What the shop's tables hold, row by row, for comparing a restored root.
QStringList books() {
  QStringList out;
  for (const char* opener : {"OpenDQMTable", "OpenDQSTable", "OpenDQHTable"}) {
    xDataSet ds;
    xCallOpener(QString::fromLatin1(opener), root(), ds, false, false);
    ds.setOrder(0);
    for (ds.table().goTop(); !ds.table().eof(); ds.table().skip())
      out << QString::fromLatin1(opener) + ":" +
                 QString::fromLatin1(ds.table().current().data, ds.table().recordLength());
  }
  if (QFileInfo::exists(xResolvePath("DATA/" + dayName() + ".DBF", root()))) {
    xDataSet day;
    OpenDayTable(root(), day, false, dayName());
    day.setOrder(0);
    for (day.table().goTop(); !day.table().eof(); day.table().skip())
      out << "day:" + QString::fromLatin1(day.table().current().data, day.table().recordLength());
  }
  return out;
}

// Customers 1-4 with an order each (two history rows); customers 2 and 3
// delivered already with 20,000 and 10,000 unpaid; a deleted ledger row and
// a deleted history row first, so that a pack moves every row after them.
// The archive of that root is kept in keep/.
void layOutShop() {
  ensureRoot();
  {
    xDataSet dqs;
    OpenDQSTable(root(), dqs, true);
    ftest::appendRow(dqs, {{"DQS01", xPadLeft("9", 10)}, {"DQS02", "2025.03.01"}}, true);
    xDataSet dqh;
    OpenDQHTable(root(), dqh, true);
    ftest::appendRow(dqh, {{"DQH1Q", "250301-0001"}}, true);
  }
  addCustomersWithAnOrder(4, 27000);
  ASSERT_EQ(deliverHere(2, "20000").Outcome, TDeliveryOutcome::Delivered);
  ASSERT_EQ(deliverHere(3, "10000").Outcome, TDeliveryOutcome::Delivered);
  ASSERT_TRUE(xStoreBackupPassword(QStringLiteral("Shop-Pass-2025")));
  BackupRun run;
  run.Skip = true;
  run.RunBackup();
  const QStringList made = QDir(root()).entryList({"*.zip"}, QDir::Files);
  ASSERT_EQ(made.size(), 1);
  QDir().mkpath(xProgramFolder() + "keep");
  ASSERT_TRUE(QFile::rename(QDir(root()).filePath(made[0]), xProgramFolder() + "keep/before.zip"));
  QDir(pristine()).removeRecursively();
  for (const QString& rel : dataFiles(root())) {
    copyStamped(QDir(root()).filePath(rel), QDir(pristine()).filePath(rel));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Takes the day table away as a program does: held alone (which settles
// what is half-done on it first), then removed with its engine files.
void removeDayTable() {
  const QString path = xResolvePath("DATA/" + dayName() + ".DBF", root());
  {
    xbase::Table t;
    xbase::OpenOptions o;
    o.exclusive = true;
    t.open(QFile::encodeName(path).toStdString(), o);
  }
  const QString base = path.left(path.size() - 4);
  for (const char* ext : {".DBF", ".NSX", ".NSJ", ".NSW", ".SMT"}) QFile::remove(base + ext);
}

// The customer screen's correction of a customer's 미수금 (a write of the
// customer row, at the full level as the screen opens the customers in a
// shop's settings: through the table's log).
void correctBalance(const QString& customer, int value) {
  xDataSet dqm;
  OpenDQMTable(root(), dqm, true);
  dqm.setOrderByName("KVM05");
  ASSERT_TRUE(dqm.seek(xPadLeft(customer, 10)));
  xbase::Table& t = dqm.table();
  const uint32_t r = t.recNo();
  t.lockRecord(r);
  t.replace("DQM18", value);
  t.commit();
  t.unlockRecord(r);
}

// The ledger, the history and the customers packed, as `xbtool pack` or
// any program packs: held alone, their deleted rows taken out.
void packShopTables() {
  for (const char* name : {"DQS.DBF", "DQH.DBF", "DQM.DBF"}) {
    xbase::Table t;
    xbase::OpenOptions o;
    o.exclusive = true;
    t.open(QFile::encodeName(xResolvePath(QString::fromLatin1(name), root())).toStdString(), o);
    t.pack();
  }
}

QStringList journals(const char* pattern) {
  return QDir(xActionFolder(root())).entryList({QString::fromLatin1(pattern)}, QDir::Files);
}

// This program's save of a new order of customer `customer`, or (with
// `newCaller`) of a new caller named `customerOrName`, as the order peer's
// "save" makes it; through `window` when given (an order window this
// program keeps open, opened by the first save).
OrderSaver::Result saveHere(bool newCaller, const QString& customerOrName, OrderDraft* window = nullptr) {
  OrderDraft own;
  OrderDraft& d = window ? *window : own;
  if (!d.isOpen()) {
    d.DataRoot = root();
    d.Set = LoadDQSet();
    d.OrderDate = QDateTime(kDay, QTime(12, 0));
    d.Open();
  }
  d.NewOrder = true;
  d.NewCustomer = newCaller;
  d.CustomerNo = newCaller ? QStringLiteral("0") : customerOrName;
  d.LoadOrder(false);
  if (newCaller) d.Fields["KVM01"] = customerOrName;
  fillSampleOrder(d, 1);
  return OrderSaver(d).Save();
}

// The number of the live customer named `name` (empty: none; "?": more).
QString customerNamed(const QString& name) {
  xDataSet dqm;
  OpenDQMTable(root(), dqm, false);
  dqm.setOrder(0);
  QString found;
  for (dqm.table().goTop(); !dqm.table().eof(); dqm.table().skip())
    if (dqm.fieldText("KVM01").trimmed() == name) found = found.isEmpty() ? dqm.fieldText("KVM05").trimmed() : "?";
  return found;
}

// The live orders of the day of a customer.
int ordersOf(const QString& customer) {
  if (customer.isEmpty() || !QFileInfo::exists(xResolvePath("DATA/" + dayName() + ".DBF", root()))) return 0;
  xDataSet day;
  OpenDayTable(root(), day, false, dayName());
  day.setOrder(0);
  int n = 0;
  for (day.table().goTop(); !day.table().eof(); day.table().skip())
    if (day.fieldText("DQD01").trimmed() == customer && xIsBlank(day.fieldText("DQDK3"))) ++n;
  return n;
}

// The live rows (their fields but memos) of the customers `customers` in
// the customers, the ledger, the history and (`withDay`) the day's orders,
// one a line.
QString rowsOf(const QStringList& customers, bool withDay) {
  QStringList out;
  auto take = [&](xDataSet& ds, const char* table, const char* customerField) {
    ds.setOrder(0);
    for (ds.table().goTop(); !ds.table().eof(); ds.table().skip()) {
      if (!customers.contains(ds.fieldText(QString::fromLatin1(customerField)).trimmed())) continue;
      QString row = QString::fromLatin1(table);
      for (const xbase::Field& f : ds.table().fields())
        if (f.type != 'M') row += "|" + ds.fieldText(QString::fromStdString(f.name));
      out << row;
    }
  };
  xDataSet dqm, dqs, dqh;
  OpenDQMTable(root(), dqm, false);
  take(dqm, "DQM", "KVM05");
  OpenDQSTable(root(), dqs, false);
  take(dqs, "DQS", "DQS01");
  OpenDQHTable(root(), dqh, false);
  take(dqh, "DQH", "DQH02");
  if (withDay) {
    xDataSet day;
    OpenDayTable(root(), day, false, dayName());
    take(day, "DQD", "DQD01");
  }
  out.sort();
  return out.join("\n");
}

// The order peer (another PC) making an action with
// ORDERDESK_KILL_AT_FLUSH: killed just before (or, `after`, just after) its
// `n`-th flush. `said`: it printed that the action was done before it
// died; `flushes`: how many it made when it ended without reaching `n`.
struct PeerKill {
  bool killed = false;
  bool said = false;
  int flushes = -1;
};

// The settings of a program on a PC of another machine, one that opens the
// data folder through the share: another boot than this machine's, and
// every commit of an action flushed as it is made.
const std::pair<const char*, const char*> kAnotherMachine[] = {{"ORDERDESK_BOOT_STAMP", "0c11e470"},
                                                               {"ORDERDESK_ACTION_FLUSH", "now"}};

void asAnotherMachine(QProcessEnvironment& env) {
  for (const auto& [name, value] : kAnotherMachine) env.insert(name, value);
}

// The same for this process (a forked child that plays the other PC).
void becomeAnotherMachine() {
  for (const auto& [name, value] : kAnotherMachine) ::setenv(name, value, 1);
}

PeerKill peerKilledAtFlush(const QStringList& args, int n, bool after, bool elsewhere = false) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (elsewhere) asAnotherMachine(env);
  env.insert("ORDERDESK_KILL_AT_FLUSH", QString::number(n) + (after ? "+" : ""));
  p.setProcessEnvironment(env);
  p.start(ORDERS_PEER, QStringList{root(), "2025.03.08"} + args);
  PeerKill k;
  EXPECT_TRUE(p.waitForFinished(120000)) << args.join(" ").toStdString();
  k.killed = p.exitStatus() == QProcess::CrashExit;
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  k.said = !out.isEmpty();
  if (!k.killed) {
    EXPECT_EQ(p.exitCode(), 0) << args.join(" ").toStdString() << ": " << err.toStdString();
    const qsizetype at = err.lastIndexOf("flushes ");
    if (at >= 0) k.flushes = err.mid(at + 8).trimmed().toInt();
  }
  return k;
}

// The order peer's action as a PC of another machine makes it (it must
// end well).
void peerOfAnotherMachine(const QStringList& args) {
  EXPECT_FALSE(peerKilledAtFlush(args, 1 << 30, false, true).killed) << args.join(" ").toStdString();
}

}  // namespace


namespace {

// One killed action: `kind` names its journal, `words` the clerk's name
// of it; `last` is its last journal
// step; `customer` the customer it is for (a new caller's: found by
// `callerName` afterwards); `peer` its order peer verb; `here` the same
// action made by this program.
struct Killed {
  const char* what = nullptr;
  const char* kind = nullptr;
  QString words = {};  // the clerk's name of it
  int last = 0;
  QString customer = {};
  QString callerName = {};
  std::function<QStringList()> peer = {};
  std::function<void()> here = {};
  // Killed on a PC of another machine (asAnotherMachine), and finished by
  // this one's.
  bool elsewhere = false;
};

bool isSave(const Killed& k) { return QString::fromLatin1(k.kind) == "order"; }
bool isDelivery(const Killed& k) { return QString::fromLatin1(k.kind) == "delivery"; }

// What happens between the kill and the next PC's action. `damaged`: the
// journal itself is changed (the action is killed at a step of its journal
// instead of a flush, so that the journal stays).
struct Next {
  const char* what;
  std::function<void(const Killed&)> run;
  bool damaged = false;
  bool emptied = false;    // nothing of the shop is left
  bool restored = false;   // the root holds the archive
  bool corrected = false;  // the killed action's customer's 미수금 set by hand
  // The next PC's delivery is made by a PC of another machine, one that
  // opens the data folder through the share: another boot, and every
  // commit flushed as it is made.
  bool elsewhere = false;
};

// The shop laid out and the cases of one killed action walked: killed at
// flushes of the order peer (every one, before and after it, with
// ORDERDESK_KILL_POINTS=all; otherwise one picked by the run's seed per
// next step), or at a step of its journal before the journal is damaged.
void walk(const Killed& k) {
  ftest::RecordingMessages msgs;
  layOutShop();
  if (::testing::Test::HasFatalFailure()) return;
  const QStringList archived = books();

  QByteArray journalBytes;
  QString journalPath;
  int cutAt = 0, flipAt = 0;
  bool headKept = false;  // the journal's first line (kind, whom) is whole
  auto headEnd = [&] { return static_cast<int>(journalBytes.indexOf('\n')) + 1; };
  // The copy of the journal's first lines its writer keeps beside it.
  auto headCopyPath = [&] { return journalPath.chopped(4) + QStringLiteral(".HEAD"); };
  const Next nexts[] = {
      {"nothing", [](const Killed&) {}},
      {"the tables packed", [](const Killed&) { packShopTables(); }},
      {"the system check",
       [](const Killed&) {
         xTableRegistry reg;
         RegisterSystemTables(reg);
         xAppendMainWindowTables(reg);
         SystemCheck check(reg, root());
         check.RunGeneralCheck();
       }},
      {"an earlier archive restored",
       [](const Killed&) {
         RestoreRun run(xProgramFolder() + "keep/before.zip", root());
         EXPECT_TRUE(run.Run()) << run.message().toStdString();
       },
       false, false, true},
      {"an earlier archive restored while the customers could not be read",
       [](const Killed&) {
         // The disk fails the customers' reads while the restore's moment
         // finishes what the killed program left (a share's server away
         // for a moment): the journal is left for later, and the restore
         // goes on and puts back tables that hold what it found before.
         RestoreRun run(xProgramFolder() + "keep/before.zip", root());
         const int failedBefore = odtest::ReadErrors::failed();
         const bool halfDone = !journals("*.ACT").isEmpty();
         std::unique_ptr<odtest::ReadErrors> errors;
         run.setStepHook([&](const QString& step) {
           if (step == "checked") errors = std::make_unique<odtest::ReadErrors>("/DQM.DBF");
           if (step == "held") errors.reset();
         });
         EXPECT_TRUE(run.Run()) << run.message().toStdString();
         if (halfDone) {
           EXPECT_GT(odtest::ReadErrors::failed(), failedBefore);
         }
       },
       false, false, true},
      {"delete-all",
       [](const Killed&) {
         xTableRegistry reg;
         RegisterSystemTables(reg);
         SystemCheck check(reg, root());
         EXPECT_TRUE(check.DeleteAllData());
       },
       false, true},
      {"the day table removed", [](const Killed&) { removeDayTable(); }},
      {"the customer's 미수금 corrected",
       [](const Killed& k) {
         const QString who = k.customer.isEmpty() ? customerNamed(k.callerName) : k.customer;
         if (!who.isEmpty()) correctBalance(who, 4000);
       },
       false, false, false, true},
      {"nothing, and the next PC another machine's", [](const Killed&) {}, false, false, false, false, true},
      {"a backup made on another machine, restored here",
       [](const Killed&) {
         // The other machine's backup (its moment finishes what the killed
         // program left, as to it a lost boot's); its archive then put back
         // by the server's restore.
         const QStringList before = QDir(root()).entryList({"*.zip"}, QDir::Files);
         odtest::ForkedChild child([](int) {
           becomeAnotherMachine();
           BackupRun run;
           run.Skip = true;
           run.RunBackup();
           return 0;
         });
         ASSERT_EQ(child.end(0), 0);
         QStringList made = QDir(root()).entryList({"*.zip"}, QDir::Files);
         for (const QString& old : before) made.removeAll(old);
         ASSERT_EQ(made.size(), 1) << "no archive";
         const QString kept = xProgramFolder() + "keep/elsewhere.zip";
         QFile::remove(kept);
         ASSERT_TRUE(QFile::rename(QDir(root()).filePath(made[0]), kept));
         RestoreRun run(kept, root());
         EXPECT_TRUE(run.Run()) << run.message().toStdString();
       }},
      {"the journal cut",
       [&](const Killed&) {
         // Its writer kept the copy of its first lines beside it: at any
         // length the journal still says what it was for.
         const QString copy = headCopyPath();
         const QByteArray head = ftest::readFile(copy);
         EXPECT_TRUE(!head.isEmpty() && journalBytes.startsWith(head)) << copy.toStdString();
         headKept = true;
         QFile::remove(journalPath);
         ftest::writeFile(journalPath, journalBytes.left(cutAt));
       },
       true},
      {"the journal cut and the copy of its first lines lost",
       [&](const Killed&) {
         headKept = cutAt >= headEnd();
         QFile::remove(headCopyPath());
         QFile::remove(journalPath);
         ftest::writeFile(journalPath, journalBytes.left(cutAt));
       },
       true},
      {"one byte of the journal changed",
       [&](const Killed&) {
         headKept = true;  // the first line, or else its copy in the last
         QByteArray b = journalBytes;
         b[flipAt] = static_cast<char>(b[flipAt] ^ 0x20);
         QFile::remove(journalPath);
         ftest::writeFile(journalPath, b);
       },
       true},
  };

  // The flushes the peer makes for the whole action, on the laid-out root.
  resetRoot();
  if (::testing::Test::HasFatalFailure()) return;
  const int flushes = peerKilledAtFlush(k.peer(), 1 << 30, false, k.elsewhere).flushes;
  ASSERT_GT(flushes, 0) << k.what;
  std::printf("%s: %d flushes\n", k.what, flushes);
  const char* every = std::getenv("ORDERDESK_KILL_POINTS");
  const bool all = every && std::string(every) == "all";

  // The customers no case may change: those the killed action, the next
  // PC's delivery (customer 4) or, with the day table gone, its payment
  // (customer 3) are not for.
  auto others = [&](bool dayGone) {
    QStringList out;
    for (const char* c : {"1", "2", "3", "4"})
      if (c != k.customer && QString(c) != (dayGone ? "3" : "4")) out << c;
    return out;
  };
  resetRoot();
  if (::testing::Test::HasFatalFailure()) return;
  const QString untouched[2] = {rowsOf(others(false), true), rowsOf(others(true), false)};

  // ORDERDESK_HALF_DONE_NEXT: only the next steps whose name holds it
  // (e.g. "journal": the damaged journals).
  const char* only = std::getenv("ORDERDESK_HALF_DONE_NEXT");
  for (const Next& n : nexts) {
    if (only && *only && std::string(n.what).find(only) == std::string::npos) continue;
    // Kill points: a flush's number times two, less one for a kill just
    // before it; for a damaged journal a step of the journal (0: whole,
    // before the first write), each round with another length and offset
    // of the journal.
    std::vector<int> points = n.damaged ? ftest::KillPoints(std::string(k.what) + "/" + n.what, 0, k.last).steps()
                                        : ftest::KillPoints(std::string(k.what) + "/" + n.what, 1, 2 * flushes).steps();
    if (!all) points = {points[ftest::KillPoints::seed() % points.size()]};
    std::vector<int> cuts, flips;
    for (size_t round = 0; round < points.size(); ++round) {
      const int point = points[round];
      const int flush = (point + 1) / 2;
      const bool after = point % 2 == 0;
      SCOPED_TRACE(std::string(k.what) + " killed " +
                   (n.damaged ? "at step " + std::to_string(point)
                              : std::string(after ? "after" : "before") + " flush " + std::to_string(flush)) +
                   ", then " + n.what + (n.damaged ? " (round " + std::to_string(round) + ")" : ""));
      resetRoot();
      if (::testing::Test::HasFatalFailure()) return;
      msgs.texts.clear();
      bool said = false;
      if (n.damaged) {
        ASSERT_TRUE(ftest::killedAtStep(k.kind, point,
                                        k.elsewhere ? std::function<void()>([&k] {
                                          // The child is the other machine's program.
                                          becomeAnotherMachine();
                                          k.here();
                                        })
                                                    : k.here));
        const QStringList left = journals("*.ACT");
        ASSERT_EQ(left.size(), 1);
        journalPath = xActionFolder(root()) + left[0];
        journalBytes = ftest::readFile(journalPath);
        // Its text: one written over a spare file is followed by zeros.
        if (journalBytes.contains('\0')) journalBytes.truncate(journalBytes.indexOf('\0'));
        if (cuts.empty()) {
          cuts = ftest::KillPoints(std::string(k.what) + "/cut", 0, static_cast<int>(journalBytes.size()) - 1).steps();
          flips =
              ftest::KillPoints(std::string(k.what) + "/flip", 0, static_cast<int>(journalBytes.size()) - 1).steps();
        }
        const size_t pick = static_cast<size_t>((round + ftest::KillPoints::seed()) % cuts.size());
        cutAt = std::min(cuts[pick], static_cast<int>(journalBytes.size()) - 1);
        // Every other round cuts it short of its first line.
        if (round % 2 == 1) cutAt %= headEnd();
        flipAt = std::min(flips[std::min(pick, flips.size() - 1)], static_cast<int>(journalBytes.size()) - 1);
      } else {
        said = peerKilledAtFlush(k.peer(), flush, after, k.elsewhere).said;
      }
      SCOPED_TRACE(said ? "the program had said it was done" : "the program had not said it was done");
      n.run(k);
      if (::testing::Test::HasFatalFailure()) return;
      if (n.restored || n.emptied) {
        // Under its moment the killed program's spare journal files went,
        // as a journal being born does (this program keeps its own).
        for (const QString& spare : journals("*.SPR"))
          EXPECT_TRUE(spare.contains(QStringLiteral("-%1-").arg(::getpid()))) << spare.toStdString();
      }
      if (n.restored) {
        EXPECT_TRUE(journals("*.ACT").isEmpty());
        EXPECT_EQ(books(), archived);
        said = false;  // the clerk makes it again on the restored root
      }
      if (n.emptied) {
        EXPECT_TRUE(journals("*.ACT").isEmpty());
        EXPECT_TRUE(ledgers().empty());
        // The next action of the emptied shop works.
        addGuests({{"5", "새고객"}});
        addOrders({{"5", "새고객", "집", 9000, {{"만두", 1}}}});
        EXPECT_EQ(deliverHere(1, "9000").Outcome, TDeliveryOutcome::Delivered);
        EXPECT_EQ(ledgers().size(), 1u);
        expectBalancesAgree();
        continue;
      }
      // The next PC's delivery of another order (customer 4), or, with
      // the day table gone, a payment of customer 3.
      const bool dayGone = !QFileInfo::exists(xResolvePath("DATA/" + dayName() + ".DBF", root()));
      if (n.elsewhere)
        peerOfAnotherMachine({"deliver", "4", "김배달", "1000"});
      else if (!dayGone)
        EXPECT_EQ(deliverHere(4, "1000").Outcome, TDeliveryOutcome::Delivered);
      else
        EXPECT_TRUE(payHere(ledgerRowOf("3"), "1000").has_value());
      EXPECT_TRUE(journals("*.ACT").isEmpty());
      // A journal cut short of its first line whose copy of them is lost
      // too, of an action that had begun to write: what it wrote stays and
      // the clerk is told to check (the tables cannot say which action it
      // was, nor its amounts); but nothing may be booked twice, and nobody
      // else changes.
      const bool halfLeft = n.damaged && !headKept && point > 0 && point < k.last;
      // The clerk's retry of an action the program did not say was done:
      // a delivery or a payment made again; an order saved again unless the
      // board shows it (not with the day table gone), as a known customer's
      // when the new caller stands already.
      const QString customer = k.customer.isEmpty() ? customerNamed(k.callerName) : k.customer;
      if (!said) {
        if (isDelivery(k)) {
          if (!dayGone) {
            const TDeliveryOutcome o = deliverHere(1, "30000").Outcome;
            EXPECT_TRUE(o == TDeliveryOutcome::Delivered || o == TDeliveryOutcome::AlreadyDelivered);
          }
        } else if (!isSave(k)) {
          EXPECT_TRUE(payHere(ledgerRowOf("2"), "5000").has_value());
        } else if (!dayGone && ordersOf(customer) < (k.customer.isEmpty() ? 1 : 2)) {
          EXPECT_EQ(saveHere(customer.isEmpty(), customer.isEmpty() ? k.callerName : customer),
                    OrderSaver::Result::Saved);
        }
      }
      EXPECT_TRUE(journals("*.ACT").isEmpty());
      // A copy of a journal's first lines goes with it, just before it
      // (this program's done ones keep theirs until their checkpoint; a
      // dead program's done one goes at that checkpoint too, meanwhile).
      for (const QString& copy : journals("*.HEAD")) {
        const QString at = xActionFolder(root());
        EXPECT_TRUE(QFileInfo::exists(at + copy.left(copy.size() - 5) + ".DONE") || !QFileInfo::exists(at + copy))
            << copy.toStdString();
      }
      // The books agree; the killed action happened once (once its order
      // is there); nobody else changed.
      const QString whose = k.customer.isEmpty() ? customerNamed(k.callerName) : k.customer;
      expectBalancesAgree(n.corrected || halfLeft ? QStringList{whose} : QStringList{});
      const std::map<QString, LedgerSum> sums = ledgers();
      if (isDelivery(k)) {
        if (!dayGone) {
          const int receivables = sums.count("1") ? sums.at("1").receivables : 0;
          if (halfLeft) {
            EXPECT_LE(receivables, 1);
          } else {
            EXPECT_EQ(receivables, 1);
            if (!n.corrected) {
              EXPECT_EQ(guestValue("1", "DQM18"), 30000);
            }
            for (const HistoryRow& h : historyOf("250308-0001")) EXPECT_FALSE(h.person.isEmpty());
          }
          EXPECT_EQ(historyOf("250308-0001").size(), 2u);
        }
      } else if (!isSave(k)) {
        EXPECT_EQ(sums.at("2").receivables, 1);
        if (!n.corrected && !halfLeft) {
          EXPECT_EQ(guestValue("2", "DQM18"), 15000);
        }
        EXPECT_FALSE(sums.count("1"));
      } else {
        EXPECT_FALSE(sums.count("1"));
        EXPECT_NE(whose, "?") << "the new caller stands twice";
        if (!dayGone) {
          ASSERT_FALSE(whose.isEmpty()) << "the order was lost";
          const int orders = k.customer.isEmpty() ? 1 : 2;
          if (halfLeft) {
            EXPECT_EQ(ordersOf(whose), orders);
          } else {
            expectCountersMatchTheOrders(whose, orders);
          }
          if (k.customer.isEmpty()) {
            // The change-log row comes last: a damaged journal may leave
            // it unwritten, never written twice.
            const int logged = rowsHolding("OpenKVEVENT", "KVEVENT05", whose);
            if (halfLeft) {
              EXPECT_LE(logged, 1);
            } else {
              EXPECT_EQ(logged, 1);
            }
          }
        }
      }
      EXPECT_EQ(sums.at("3").balance, dayGone ? 9000 : 10000);
      if (!dayGone) {
        EXPECT_EQ(sums.at("4").balance, 1000);
      }
      if (!n.corrected) {
        EXPECT_EQ(rowsOf(others(dayGone), !dayGone).toStdString(), untouched[dayGone ? 1 : 0].toStdString());
      }
      if (n.damaged) {
        ASSERT_EQ(msgs.texts.size(), 1) << msgs.texts.join("\n").toStdString();
        EXPECT_TRUE(msgs.texts[0].contains(QStringLiteral("손상되어 마무리하지 못했습니다")))
            << msgs.texts[0].toStdString();
        // Whole, its first line names the action and whom it was for.
        // Cut short of its first line, it names nothing: the message names
        // a customer whose balance the tables show differing from the
        // ledger (a delivery's new ledger row, a payment's row).
        if (halfLeft && !isSave(k) && guestValue(whose, "DQM18") != ledgerOf(whose).balance) {
          EXPECT_TRUE(msgs.texts[0].contains(QStringLiteral("고객 %1의 미수금(").arg(whose)))
              << msgs.texts[0].toStdString();
        }
        // and what the tables showed and put right.
        if (headKept) {
          EXPECT_TRUE(msgs.texts[0].contains(k.words + "(")) << msgs.texts[0].toStdString();
          EXPECT_TRUE(msgs.texts[0].contains(QStringLiteral("남은 자료로 확인하였습니다")))
              << msgs.texts[0].toStdString();
        }
      }
    }
  }
}

// The delivery of order 1 (customer 1, 30,000 unpaid: journal steps 0 the
// journal, 1 the order row, 2 the ledger row, 3 the balance, 4-5 the
// history rows).
Killed delivery() {
  return {.what = "delivery",
          .kind = "delivery",
          .words = "배달처리",
          .last = 5,
          .customer = "1",
          .peer =
              [] {
                return QStringList{"deliver", "1", "김배달", "30000"};
              },
          .here = [] { deliverHere(1, "30000"); }};
}

// A new caller's order, "새손님1" as the peer names its first (0 the
// journal, 1 the new customer, 2 the order, 3 its history row, 4 the
// customer's repeat-order row, 5 the change-log row).
Killed newCallersOrder() {
  return {.what = "new caller's order",
          .kind = "order",
          .words = "주문 저장",
          .last = 5,
          .callerName = "새손님1",
          .peer =
              [] {
                return QStringList{"save", "new", "1", "새손님"};
              },
          .here = [] { saveHere(true, "새손님1"); }};
}

// The same action made on a PC of another machine, whose commits are
// flushed as they are made and whose journal names no boot, killed there
// and finished by a program of this one.
Killed onAnotherMachine(Killed k, const char* what) {
  k.what = what;
  k.elsewhere = true;
  return k;
}

}  // namespace

TEST(HalfDoneActions, ADeliveryKilledAtAnyFlushNeverBooksTwiceNorWritesAnotherCustomer) { walk(delivery()); }

// A payment of 5,000 on customer 2's receivable (0 the journal, 1 the row,
// 2 the balance).
TEST(HalfDoneActions, APaymentKilledAtAnyFlushNeverBooksTwiceNorWritesAnotherCustomer) {
  walk({.what = "payment",
        .kind = "payment",
        .words = "미수금 입금",
        .last = 2,
        .customer = "2",
        .peer =
            [] {
              return QStringList{"pay", QString::number(ledgerRowOf("2")), "5000"};
            },
        .here = [] { payHere(ledgerRowOf("2"), "5000"); }});
}

// A second order of customer 1 (0 the journal, 1 the customer's counters,
// 2 the order, 3 its history row, 4 the customer's repeat-order row).
TEST(HalfDoneActions, AKnownCustomersOrderKilledAtAnyFlushIsSavedOnce) {
  walk({.what = "known customer's order",
        .kind = "order",
        .words = "주문 저장",
        .last = 4,
        .customer = "1",
        .peer =
            [] {
              return QStringList{"save", "known", "1", "1"};
            },
        .here = [] { saveHere(false, "1"); }});
}

TEST(HalfDoneActions, ANewCallersOrderKilledAtAnyFlushIsSavedOnceWithOneCustomer) { walk(newCallersOrder()); }

TEST(HalfDoneActions, ADeliveryOfAnotherMachineKilledAtAnyFlushIsFinishedHereOnce) {
  walk(onAnotherMachine(delivery(), "delivery of another machine"));
}

TEST(HalfDoneActions, ANewCallersOrderOfAnotherMachineKilledAtAnyFlushIsSavedOnceWithOneCustomer) {
  walk(onAnotherMachine(newCallersOrder(), "new caller's order of another machine"));
}

namespace {

// The killed delivery the tests below start from: the shop laid out, the
// delivery of order 1 (customer 1, 30,000) killed with the order row and
// the ledger row written, the balance not.
void killADeliveryAfterItsLedgerRow() {
  layOutShop();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  resetRoot();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(ftest::killedAtStep("delivery", 2, [] { deliverHere(1, "30000"); }));
  ASSERT_EQ(journals("*.ACT").size(), 1);
}

// Another program that keeps customer `no`'s record locked and finishes no
// journal (the orders peer's "hold guestquiet"), until it lets go.
class CustomerHeldElsewhere {
 public:
  explicit CustomerHeldElsewhere(const QString& no) {
    m_peer.start(ORDERS_PEER, {root(), "2025.03.08", "hold", "guestquiet", no});
    m_held = m_peer.waitForReadyRead(10000);
  }
  ~CustomerHeldElsewhere() { letGo(); }
  CustomerHeldElsewhere(const CustomerHeldElsewhere&) = delete;
  CustomerHeldElsewhere& operator=(const CustomerHeldElsewhere&) = delete;
  bool held() const { return m_held; }
  void letGo() {
    if (m_peer.state() == QProcess::NotRunning) return;
    m_peer.write("\n");
    m_peer.closeWriteChannel();
    EXPECT_TRUE(m_peer.waitForFinished(10000));
  }

 private:
  QProcess m_peer;
  bool m_held = false;
};

}  // namespace

// A backup while what a killed delivery left half-done cannot be finished
// (a record another program never lets go; the disk failing or full under
// the moment does the same). The archive would hold the order's
// receivable without the customer's balance, and no journal to finish it
// with: no archive is made, and the clerk is told why. Once the record is
// let go the backup finishes the delivery first, and its archive restores
// books that agree.
TEST(HalfDoneActions, ABackupThatCannotFinishAKilledDeliveryMakesNoArchiveOfIt) {
  ftest::RecordingMessages msgs;
  killADeliveryAfterItsLedgerRow();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  auto archives = [] { return QDir(root()).entryList({"*.zip"}, QDir::Files); };
  auto restored = [](const QString& archive) {
    const QString kept = xProgramFolder() + "keep/" + archive;
    QFile::remove(kept);
    EXPECT_TRUE(QFile::rename(QDir(root()).filePath(archive), kept));
    RestoreRun run(kept, root());
    EXPECT_TRUE(run.Run()) << run.message().toStdString();
  };
  {
    // Another program keeps the customer's record locked and never lets it
    // go, as a program that does not finish journals would (the disk
    // failing or full under the moment leaves the journal the same way).
    CustomerHeldElsewhere holder("1");
    ASSERT_TRUE(holder.held());
    ASSERT_EQ(journals("*.ACT").size(), 1);
    BackupRun run;
    run.Skip = true;
    const BackupOutcome out = run.RunBackup();
    EXPECT_EQ(out.label, QStringLiteral("파일압축에 실패하였습니다"));
    EXPECT_TRUE(out.messages.contains(BackupRun::UnfinishedText())) << out.messages.join("\n").toStdString();
  }
  for (const QString& made : archives()) {
    ADD_FAILURE() << "an archive of the half-done delivery: " << made.toStdString();
    restored(made);
    expectBalancesAgree();
    resetRoot();
    ASSERT_TRUE(ftest::killedAtStep("delivery", 2, [] { deliverHere(1, "30000"); }));
  }
  BackupRun run;
  run.Skip = true;
  run.RunBackup();
  const QStringList made = archives();
  ASSERT_EQ(made.size(), 1);
  EXPECT_TRUE(journals("*.ACT").isEmpty());
  restored(made[0]);
  expectBalancesAgree();
  EXPECT_EQ(ledgers()["1"].receivables, 1);
  EXPECT_EQ(guestValue("1", "DQM18"), 30000);
}

// A pack of the ledger a killed delivery wrote, while another program holds
// the delivery's customer so that the pack's own settling must leave the
// journal: the pack would move the rows the journal names by number, and
// the journal could then only be set aside with the delivery half made
// (the receivable booked, the customer's balance not). The pack is refused
// with what kept the journal (the customer in use); once the record is let
// go the next action finishes the delivery, and the pack goes on.
TEST(HalfDoneActions, APackWhileAKilledDeliverysCustomerIsHeldWaitsUntilTheDeliveryIsFinished) {
  ftest::RecordingMessages msgs;
  killADeliveryAfterItsLedgerRow();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const QString ledger = xResolvePath(QStringLiteral("DQS.DBF"), root());
  {
    CustomerHeldElsewhere holder("1");
    ASSERT_TRUE(holder.held());
    xbase::Table t;
    xbase::OpenOptions o;
    o.exclusive = true;
    t.open(QFile::encodeName(ledger).toStdString(), o);
    try {
      t.pack();
      ADD_FAILURE() << "the ledger was packed under the half-done delivery";
    } catch (const xbase::Error& e) {
      EXPECT_EQ(e.kind(), xbase::ErrorKind::LockTimeout) << e.what();
      EXPECT_NE(std::string(e.what()).find("DQM.DBF"), std::string::npos) << e.what();
    }
    t.close();
    EXPECT_EQ(journals("*.ACT").size(), 1);
  }
  EXPECT_EQ(deliverHere(4, "1000").Outcome, TDeliveryOutcome::Delivered);
  EXPECT_TRUE(journals("*.ACT").isEmpty());
  EXPECT_TRUE(msgs.firstShown(QString()));
  expectBalancesAgree();
  EXPECT_EQ(ledgers()["1"].receivables, 1);
  EXPECT_EQ(guestValue("1", "DQM18"), 30000);
  packShopTables();
  expectBalancesAgree();
}

// The customer screen's save of a corrected 미수금 waits for the customer
// while another PC's delivery holds the record, and that PC is killed
// between the delivery's ledger row and the customer's balance. The record
// comes to the screen after the screen's look for dead actions: the
// delivery is finished first, and the clerk's correction (4,000 typed over
// the 0 the screen showed) moves the finished balance. Before, the save
// wrote 4,000 over the half-made balance, and the delivery could only be
// set aside: a receivable of 30,000 booked that the customer's 미수금 never
// took in.
TEST(HalfDoneActions, ACustomerSaveThatWaitedOutAKilledDeliveryCorrectsTheFinishedBalance) {
  ftest::RecordingMessages msgs;
  layOutShop();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  resetRoot();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  xDataSet dqm, dqs, kvms, events;
  OpenDQMTable(root(), dqm, false);
  OpenDQSTable(root(), dqs, false);
  OpenKVMS(root(), kvms, false);
  OpenKVEVENT(root(), events, false);
  dqm.setOrderByName("KVM05");
  ASSERT_TRUE(dqm.seek(xPadLeft("1", 10)));
  CustomerEntry shown = xReadCustomer(dqm);
  ASSERT_EQ(guestValue("1", "DQM18"), 0);
  const auto deliverer = ftest::pausedAtStep("delivery", 2, [] { deliverHere(1, "30000"); });
  ASSERT_EQ(deliverer->read(1), "y");
  shown.set("DQM18", "4,000");
  // The delivery's PC dies while the save waits for the customer.
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    deliverer->end(SIGKILL);
  });
  CustomerWriter writer(dqm, dqs, kvms, events);
  const CustomerWriter::Result saved = writer.Save(xEntryMode::Change, shown);
  killer.join();
  EXPECT_EQ(saved, CustomerWriter::Result::Saved) << writer.message().toStdString();
  EXPECT_TRUE(journals("*.ACT").isEmpty());
  EXPECT_TRUE(journals("*.ASIDE").isEmpty());
  EXPECT_EQ(guestValue("1", "DQM18"), 34000);
  EXPECT_EQ(ledgers()["1"].receivables, 1);
  EXPECT_FALSE(msgs.texts.join("\n").contains(QStringLiteral("마무리하지 못했습니다")))
      << msgs.texts.join("\n").toStdString();
}

// A payment (customer 2, 20,000 -> 15,000) whose program died after it had
// said it was done, before its checkpoint: its done journal stays a moment.
// A clerk of this machine then sets the balance back to 20,000 by hand
// (the customer paid by a cheque that bounced), and a PC of another
// machine delivers. The payment's writes were never lost (this machine did
// not go down): nothing of it may be made again over the correction,
// whether the customers were let go by every program (the next opener
// empties the log the killed program wrote) or a window of this machine
// keeps them open all along (another program holding a customer: the log
// stays live); and whether another program of this machine is seen to run
// (it keeps journal files in the folder: the other PC leaves the journal
// to this machine, whose checkpoint removes it) or the killed program was
// the only one the other PC could see (to it this machine's boot may have
// ended, as after a power cut, and the journal is one to finish).
TEST(HalfDoneActions, ADoneJournalOfAKilledProgramIsNotMadeAgainByAnotherMachineOverALaterWrite) {
  // This program's checkpoint held off: the journal files it keeps are the
  // ones each case makes.
  xbase::setCheckpointDelay(std::chrono::hours(1));
  struct Delay {
    ~Delay() {
      xbase::setCheckpointDelay(std::chrono::seconds(1));
      xCheckpointActions();
    }
  } delay;
  layOutShop();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const QStringList pay{"pay", QString::number(ledgerRowOf("2")), "5000"};
  resetRoot();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const int flushes = peerKilledAtFlush(pay, 1 << 30, false).flushes;
  ASSERT_GT(flushes, 0);
  const QString mine = QStringLiteral("-%1-").arg(::getpid());
  for (const bool seenRunning : {false, true})
    for (const bool keptOpen : {false, true}) {
      SCOPED_TRACE(seenRunning ? "another program of this machine seen running" : "no other program seen");
      SCOPED_TRACE(keptOpen ? "the customers kept open here" : "the customers let go");
      std::unique_ptr<CustomerHeldElsewhere> window;
      bool doneLeft = false;
      for (int n = 1; n <= flushes && !doneLeft; ++n) {
        window.reset();
        resetRoot();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (keptOpen) {
          window = std::make_unique<CustomerHeldElsewhere>("3");
          ASSERT_TRUE(window->held());
        }
        const PeerKill k = peerKilledAtFlush(pay, n, false);
        doneLeft = k.killed && k.said && journals("*.DONE").size() == 1;
      }
      ASSERT_TRUE(doneLeft) << "no flush between the payment's end and its checkpoint";
      const QString killedJournal = journals("*.DONE").front();
      ASSERT_EQ(guestValue("2", "DQM18"), 15000);
      correctBalance("2", 20000);
      // This program's order window, kept open: its save's done journal
      // waits for the checkpoint held off.
      std::unique_ptr<OrderDraft> here;
      if (seenRunning) {
        here = std::make_unique<OrderDraft>();
        ASSERT_EQ(saveHere(false, "1", here.get()), OrderSaver::Result::Saved);
      } else {
        for (const QString& name : QDir(xActionFolder(root())).entryList(QDir::Files))
          if (name.contains(mine)) QFile::remove(xActionFolder(root()) + name);
      }
      peerOfAnotherMachine({"deliver", "4", "김배달", "1000"});
      EXPECT_EQ(journals("*.DONE").contains(killedJournal), seenRunning);
      here.reset();
      xCheckpointActions();
      EXPECT_FALSE(journals("*.DONE").contains(killedJournal));
      EXPECT_EQ(guestValue("2", "DQM18"), 20000);
      EXPECT_EQ(guestValue("4", "DQM18"), 1000);
      EXPECT_EQ(ledgerOf("2").balance, 15000);
    }
}

namespace {

// What was opened in `folder` while `run` ran, by whichever program
// (inotify): each file's opens by name, and the folder's own (its
// listings, and the flushes of its names).
struct OpensSeen {
  std::map<QString, int> files;
  int ofFolder = 0;
};

OpensSeen opensIn(const QString& folder, const std::function<void()>& run) {
  OpensSeen seen;
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_GE(::inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_OPEN), 0);
  run();
  alignas(inotify_event) char buffer[64 * 1024];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    for (const char* p = buffer; p < buffer + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      if (e->len == 0)
        ++seen.ofFolder;
      else
        ++seen.files[QFile::decodeName(e->name)];
      p += sizeof(inotify_event) + e->len;
    }
  ::close(fd);
  return seen;
}

}  // namespace

// This machine's clerk saved orders and waits for the next call: the
// program keeps its spare journal files (made again after its checkpoint)
// or, before its checkpoint, its orders' done journals. A PC of another
// machine saves an order meanwhile. To it those files are of another
// boot, but one that runs: nothing of them is its to finish, and its save
// looks at no more of them than one per look at the folder (whether that
// boot runs), however many the program keeps.
TEST(HalfDoneActions, ASaveOnAPCOfAnotherMachineLooksOnceAtTheFilesOfThisMachinesRunningProgram) {
  layOutShop();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  for (const char* keep : {"keep", "keepdone"}) {
    SCOPED_TRACE(keep);
    resetRoot();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QProcess clerk;
    clerk.start(ORDERS_PEER, {root(), "2025.03.08", "save", "known", "3", "1", keep});
    QByteArray said;
    while (!said.contains("kept\n") && clerk.waitForReadyRead(30000)) said += clerk.readAllStandardOutput();
    ASSERT_TRUE(said.contains("kept\n")) << said.toStdString() << clerk.readAllStandardError().toStdString();
    const QStringList its = journals("*.SPR") + journals("*.DONE");
    ASSERT_GE(its.size(), 3) << its.join(",").toStdString();
    const OpensSeen seen = opensIn(xActionFolder(root()), [] { peerOfAnotherMachine({"save", "known", "1", "2"}); });
    int opened = 0;
    for (const QString& name : its) opened += seen.files.count(name) ? seen.files.at(name) : 0;
    std::printf(
        "%s: the other PC's save opened %d times %d files of this machine's program, over %d opens of the "
        "folder\n",
        keep, opened, static_cast<int>(its.size()), seen.ofFolder);
    EXPECT_GT(seen.ofFolder, 0);
    EXPECT_LE(opened, seen.ofFolder) << its.size() << " files kept";
    // Left as they were, to the program that keeps them.
    for (const QString& name : its) EXPECT_TRUE(QFile::exists(xActionFolder(root()) + name)) << name.toStdString();
    clerk.write("\n");
    clerk.closeWriteChannel();
    ASSERT_TRUE(clerk.waitForFinished(30000));
    EXPECT_EQ(clerk.exitCode(), 0) << clerk.readAllStandardError().toStdString();
    EXPECT_TRUE(journals("*.ACT").isEmpty());
    EXPECT_TRUE(journals("*.DONE").isEmpty());
    // The clerk's spares went with its program (this one's own pool stays).
    QStringList spares = journals("*.SPR");
    spares.removeIf([](const QString& name) { return name.contains(QStringLiteral("-%1-").arg(::getpid())); });
    EXPECT_TRUE(spares.isEmpty()) << spares.join(",").toStdString();
    EXPECT_EQ(std::llround(guestValue("1", "DQM02")), 4);
    EXPECT_EQ(std::llround(guestValue("2", "DQM02")), 2);
  }
}
