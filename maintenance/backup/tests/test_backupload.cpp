// A backup taken while other PCs work: two order-taking peers save orders,
// two more play a day of deliveries, payments, cancels and changes, and a
// fifth process writes customers, and companies with memos whose
// memos it changes again, on a 200 MB data root throughout (the company
// table's memo file large enough that commits land while it is copied).
// The archive holds one moment of each table group: every table whole, its
// header count equal to its records, every memo a record points to inside
// its memo file's used blocks, every order of the day table with its
// history rows; restored, it gives a data root whose every registered
// table opens, packs and takes fresh index tags. No writer failed, no save
// waited a second or more, and the header locks were never held that long.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include "foundation/tests/FoundationTestSupport.h"
#include "platform/xbase/MemoFile.h"
#include "platform/xbase/Table.h"
#include "backup/BackupRun.h"
#include "check/SystemCheck.h"
#include "restore/RestoreRun.h"
#include "shell/xHandOff.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/TestPaths.h"

namespace {

const QString kBackuploadPassword = QStringLiteral("Shop-Pass-2024");

std::string local(const QString& p) { return QFile::encodeName(p).toStdString(); }

// Nanoseconds this thread has so far spent ready to run but waiting for a
// CPU (the second figure of its schedstat); 0 where the kernel keeps none.
double queuedNs() {
  FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
  if (!f) return 0;
  unsigned long long onCpu = 0, queued = 0;
  const int got = std::fscanf(f, "%llu %llu", &onCpu, &queued);
  std::fclose(f);
  return got == 2 ? static_cast<double>(queued) : 0;
}

// A customer writer in a process of its own: new customers, and new
// companies each with a memo, one commit each; after each new company the
// memo of one of its earlier ones changes (a changed memo goes to new
// blocks and the record's pointer moves). Until told to stop; its exit
// code says whether a save failed (a company table without a memo field
// counts as one), and the pipe carries its longest save (ms) twice: less the
// time the writer only stood in the CPU queue of a busy machine, which no
// lock of the backup causes, and as the clock saw it.
class CustomerWriter {
 public:
  explicit CustomerWriter(const QString& root)
      : m_child([&](int pipe) {
          static std::atomic<bool> stop{false};
          std::signal(SIGTERM, [](int) { stop = true; });
          double longest = 0, longestWall = 0;
          int failed = 0;
          try {
            xDataSet dqm, kvc;
            OpenDQMTable(root, dqm, true);
            OpenKVC(root, kvc, true);
            xbase::Table& customers = dqm.table();
            xbase::Table& companies = kvc.table();
            int memo = -1;
            for (size_t i = 0; i < companies.fields().size() && memo < 0; ++i)
              if (companies.fields()[i].type == 'M') memo = static_cast<int>(i);
            if (memo < 0) throw std::runtime_error("the company table has no memo field");
            auto timed = [&](const std::function<void()>& save) {
              QElapsedTimer e;
              const double queuedBefore = queuedNs();
              e.start();
              save();
              const double wall = e.nsecsElapsed() / 1e6;
              longestWall = std::max(longestWall, wall);
              longest = std::max(longest, wall - (queuedNs() - queuedBefore) / 1e6);
            };
            std::vector<uint32_t> mine;
            for (int n = 0; !stop; ++n) {
              timed([&] {
                customers.appendBlank();
                dqm.setFieldText(QStringLiteral("KVM01"), QStringLiteral("부하고객") + QString::number(n));
                customers.commit();
                customers.unlockRecord(customers.recNo());
              });
              timed([&] {
                companies.appendBlank();
                kvc.setFieldText(QStringLiteral("KVM01"), QStringLiteral("부하거래처") + QString::number(n));
                companies.replace(memo, std::string(200 + n % 700, 'm'));
                companies.commit();
                mine.push_back(companies.recNo());
                companies.unlockRecord(companies.recNo());
              });
              const uint32_t earlier = mine[static_cast<size_t>(n / 2)];
              timed([&] {
                companies.goTo(earlier);
                companies.lockRecord(earlier);
                companies.replace(memo, std::string(100 + n % 900, static_cast<char>('a' + n % 26)));
                companies.commit();
                companies.unlockRecord(earlier);
              });
              usleep(3000);
            }
          } catch (const std::exception& ex) {
            std::fprintf(stderr, "customer writer: %s\n", ex.what());
            failed = 1;
          }
          char line[64];
          const int len = std::snprintf(line, sizeof line, "%.1f %.1f", longest, longestWall);
          odtest::ForkedChild::say(pipe, std::string_view(line, static_cast<size_t>(len)));
          return failed;
        }) {}
  // Stops it: false when a save failed; `longest` its longest save less
  // its time in the CPU queue, `wall` the same save as the clock saw it.
  bool stop(double* longest, double* wall) {
    const int status = m_child.end(SIGTERM);
    const QList<QByteArray> figures = QByteArray::fromStdString(m_child.read(63)).split(' ');
    *longest = figures.value(0).toDouble();
    *wall = figures.value(1).toDouble();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  odtest::ForkedChild m_child;
};

// A day table of blank orders: bulk for the data root.
void bulkTable(const QString& path, qint64 bytes) {
  xbase::Table::create(local(path), xEngineFields("DAY"));
  int head = 0, rec = 0;
  {
    xbase::Table t;
    t.open(local(path));
    head = static_cast<int>(t.headerLength());
    rec = static_cast<int>(t.recordLength());
  }
  const qint64 rows = bytes / rec;
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.seek(head);
  const QByteArray block(rec * 1000, ' ');
  for (qint64 r = 0; r < rows; r += 1000) f.write(block.constData(), rec * std::min<qint64>(1000, rows - r));
  const quint32 n = static_cast<quint32>(rows);
  const char count[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
  f.seek(4);
  f.write(count, 4);
}

qint64 le(const QByteArray& b, int at, int bytes) {
  qint64 v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
  return v;
}

// What a reader of the file finds wrong with a table: a header count other
// than the records the file holds, or a memo pointer to blocks its memo
// file has not given out (at or past the next free block) or does not
// hold. One line each.
QStringList tableFaults(const QString& path) {
  QStringList faults;
  const QByteArray b = ftest::readFile(path);
  if (b.size() < 32) return {path + ": shorter than a header"};
  const qint64 count = le(b, 4, 4), head = le(b, 8, 2), rec = le(b, 10, 2);
  if (count != (b.size() - head) / rec)
    faults << QStringLiteral("%1: %2 records by the header, %3 in the file")
                  .arg(path)
                  .arg(count)
                  .arg((b.size() - head) / rec);
  xbase::Table t;
  xbase::OpenOptions ro;
  ro.readOnly = true;
  ro.password = local(xUserTablePassword());
  t.open(local(path), ro);
  std::vector<const xbase::Field*> memos;
  for (const xbase::Field& f : t.fields())
    if (f.type == 'M') memos.push_back(&f);
  if (memos.empty()) return faults;
  const QByteArray m = ftest::readFile(QFile::decodeName(QByteArray::fromStdString(t.memoPath())));
  if (m.size() < xbase::MemoFile::kHeaderSize) return faults << path + ": memo file shorter than its header";
  const qint64 nextFree = le(m, xbase::MemoFile::kNextFreeOffset, 4);
  std::string r;
  for (uint32_t n = 1; t.readRecord(n, r); ++n) {
    for (const xbase::Field* f : memos) {
      const QByteArray p = QByteArray::fromStdString(r.substr(static_cast<size_t>(1 + f->offset), 10));
      if (p.trimmed().isEmpty()) continue;
      const qint64 block = le(p, 0, 2) * 8, length = le(p, 2, 4), first = le(p, 6, 4);
      if (length == 0) continue;
      const qint64 blocks = block > 0 ? (length + block - 1) / block : 0;
      if (block == 0 || first * block < xbase::MemoFile::kHeaderSize || first + blocks > nextFree ||
          first * block + length > m.size())
        faults << QStringLiteral("%1: record %2's memo %3 at block %4 (%5 long) past the used blocks (%6)")
                      .arg(path)
                      .arg(n)
                      .arg(QString::fromStdString(f->name))
                      .arg(first)
                      .arg(length)
                      .arg(nextFree);
    }
  }
  return faults;
}

// Every table below `folder`, relative.
QStringList tablesBelow(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, {"*.DBF", "*.dbf"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  out.sort();
  return out;
}

}  // namespace

TEST(BackupUnderLoad, WritersGoOnAndTheArchiveHoldsOneMoment) {
  const QString root = xServerPath();
  xFirstStartOptions o;
  o.templatesFolder = QString(MAINTENANCE_TEMPLATES);
  xLayOutDataRoot(root, o);
  xFillDemoData(root, o);
  QDir(root).mkpath("DATA");
  for (int i = 1; i <= 20; ++i)
    bulkTable(root + QStringLiteral("/DATA/P2402%1.DBF").arg(i, 2, 10, QLatin1Char('0')), 10'000'000);
  // The company table's memo file starts with 32 MB of changed memos' dead
  // blocks, so that its copy lasts long enough for the writer's commits to
  // land in it.
  {
    xDataSet kvc;
    OpenKVC(root, kvc, false);
    xbase::Table& t = kvc.table();
    int memo = -1;
    for (size_t i = 0; i < t.fields().size() && memo < 0; ++i)
      if (t.fields()[i].type == 'M') memo = static_cast<int>(i);
    ASSERT_GE(memo, 0);
    t.appendBlank();
    for (char c : {'a', 'b', 'c', 'd'}) {
      t.replace(memo, std::string(8 << 20, c));
      t.commit();
    }
    t.unlockRecord(t.recNo());
  }
  ASSERT_TRUE(xStoreBackupPassword(kBackuploadPassword));

  // Two order-taking PCs and a customer writer. The second PC starts once
  // the first has saved an order, so the day's table is already made.
  std::vector<std::unique_ptr<QProcess>> peers;
  for (const char* prefix : {"가", "나"}) {
    auto p = std::make_unique<QProcess>();
    p->start(QString(ORDERS_PEER), {root, "2024.03.05", "save", "new", "150", QString::fromUtf8(prefix)});
    ASSERT_TRUE(p->waitForStarted());
    ASSERT_TRUE(p->waitForReadyRead(60000))
        << "orders_peer ended (" << p->exitCode() << "): " << p->readAllStandardError().toStdString();
    peers.push_back(std::move(p));
  }
  CustomerWriter customers(root);
  // Two more PCs deliver, pay, cancel and change orders of the day (every
  // action over several tables passes the data root's action moment).
  std::vector<std::unique_ptr<QProcess>> dayPeers;
  for (int i = 0; i < 2; ++i) {
    auto p = std::make_unique<QProcess>();
    p->start(QString(ORDERS_PEER), {root, "2024.03.05", "random", "3600", QString::number(41 + i), "1", "2", "3"});
    ASSERT_TRUE(p->waitForStarted());
    dayPeers.push_back(std::move(p));
  }

  // The backup on a thread of its own; meanwhile each order a peer saves
  // is timed as it is reported, and the longest pause between two orders
  // of one peer while the backup runs is kept.
  BackupRun run;
  const QString archive = xProgramFolder() + "load.zip";
  QString error;
  std::atomic<bool> finished{false};
  bool made = false;
  QElapsedTimer took;
  took.start();
  std::thread backup([&] {
    made = run.ZipFiles(archive, kBackuploadPassword, &error);
    finished = true;
  });
  std::vector<qint64> lastOrder(peers.size(), took.elapsed());
  std::vector<bool> peerDone(peers.size(), false);
  qint64 longestPause = 0;
  auto allDone = [&] { return std::all_of(peerDone.begin(), peerDone.end(), [](bool d) { return d; }); };
  while (!finished && !allDone()) {
    for (size_t i = 0; i < peers.size(); ++i) {
      if (peerDone[i]) continue;
      peers[i]->waitForReadyRead(5);
      const qint64 now = took.elapsed();
      if (peers[i]->canReadLine()) {
        while (peers[i]->canReadLine()) peers[i]->readLine();
        longestPause = std::max(longestPause, now - lastOrder[i]);
        lastOrder[i] = now;
      }
      if (peers[i]->state() == QProcess::NotRunning) peerDone[i] = true;
    }
  }
  backup.join();
  ASSERT_TRUE(made) << error.toStdString();
  const qint64 backupMs = took.elapsed();
  const bool peersThroughout = !peerDone[0] && !peerDone[1];

  double customerWait = 0, customerWall = 0;
  EXPECT_TRUE(customers.stop(&customerWait, &customerWall));
  double dayPeerLongest = 0;
  for (auto& p : dayPeers) {
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0);
    for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
      const QList<QByteArray> f = line.split(' ');
      if (f.value(0) == "longest") dayPeerLongest = std::max(dayPeerLongest, f.value(1).toDouble());
      // No action failed (its engine error would be the fourth figure of an action's line; the
      // "longest" line's fourth figure is the longest wait at the backup's gate).
      if (f.size() == 4 && f.value(0) != "longest") {
        EXPECT_EQ(f[3], "0") << line.toStdString() << p->readAllStandardError().toStdString();
      }
    }
  }
  // The orders the two PCs would take after the backup count for nothing:
  // they stop after the order under way.
  for (auto& p : peers) {
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(300000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  }
  std::printf(
      "backup under load: %lld ms; longest save of the customer writer %.1f ms (%.1f ms by the clock, its time "
      "waiting for a CPU included); longest pause between two orders of a peer %lld ms%s; header locks held "
      "together at most %.1f ms\n",
      backupMs, customerWait, customerWall, static_cast<long long>(longestPause),
      peersThroughout ? "" : " (a peer ended before the backup)", run.longestHoldMs());
  std::printf("longest action of the PCs delivering and paying meanwhile: %.1f ms\n", dayPeerLongest);
  // The pause between two orders also holds the peer's own work on a busy
  // machine, so it is printed; what the backup makes a writer wait is its
  // hold of the header locks, and the longest single save less the time the
  // writer stood in the CPU queue (a loaded machine, not the backup).
  EXPECT_LT(customerWait, 1000.0);
  EXPECT_LT(run.longestHoldMs(), 1000.0);

  // Unpacked, each table is whole.
  const QString out = xProgramFolder() + "unpacked";
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  zip_set_default_password(za, kBackuploadPassword.toLatin1().constData());
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zip_fread(f, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(f);
    ftest::writeFile(out + "/" + QString::fromUtf8(st.name), bytes);
  }
  zip_close(za);
  int tables = 0;
  for (const QString& name :
       QDir(out).entryList({"*.DBF"}, QDir::Files) + QDir(out + "/DATA").entryList({"*.DBF"}, QDir::Files)) {
    const QString path = QFileInfo::exists(out + "/" + name) ? out + "/" + name : out + "/DATA/" + name;
    const QByteArray b = ftest::readFile(path);
    ASSERT_GE(b.size(), 32) << name.toStdString();
    const qint64 count = le(b, 4, 4), head = le(b, 8, 2), rec = le(b, 10, 2);
    EXPECT_EQ(count, (b.size() - head) / rec) << name.toStdString();
    xbase::Table t;
    xbase::OpenOptions ro;
    ro.readOnly = true;
    ro.password = local(xUserTablePassword());
    try {
      t.open(local(path), ro);
      t.setShowDeleted(true);
      for (t.goTop(); !t.eof(); t.skip())
        for (size_t i = 0; i < t.fields().size(); ++i)
          if (t.fields()[i].type == 'M') (void)t.memo(static_cast<int>(i));
    } catch (const std::exception& e) {
      ADD_FAILURE() << name.toStdString() << ": " << e.what();
    }
    ++tables;
  }
  EXPECT_GT(tables, 30);
  // Every table of the archive, in every folder, with its memos.
  const QStringList archived = tablesBelow(out);
  for (const QString& name : archived)
    for (const QString& fault : tableFaults(out + "/" + name)) ADD_FAILURE() << fault.toStdString();

  // Every order of the day table has its history rows.
  QSet<QString> historyOrders;
  {
    xbase::Table h;
    xbase::OpenOptions ro;
    ro.readOnly = true;
    h.open(local(out + "/DQH.DBF"), ro);
    for (h.goTop(); !h.eof(); h.skip()) historyOrders << QString::fromStdString(h.text("DQH1Q")).trimmed();
  }
  xbase::Table day;
  xbase::OpenOptions ro;
  ro.readOnly = true;
  day.open(local(out + "/DATA/P240305.DBF"), ro);
  int orders = 0;
  QStringList missing;
  for (day.goTop(); !day.eof(); day.skip()) {
    if (!QString::fromStdString(day.text("DQDK3")).trimmed().isEmpty()) continue;  // cancelled: its rows went
    const QString no = QString::fromStdString(day.text("DQD1Q")).trimmed();
    ++orders;
    if (!historyOrders.contains(no)) missing << no;
  }
  EXPECT_GT(orders, 1);
  // An order's day record and its history rows are written under the
  // header locks of both tables, and the two are read at one moment: no
  // order may lack its rows.
  EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
  std::printf("orders in the archive: %d; without their history rows: %lld\n", orders,
              static_cast<long long>(missing.size()));

  // Restored into an empty folder (the restore reads every table whole and
  // refuses one that needs a repair), the archive gives the same tables,
  // and every table the screens open opens, packs and takes fresh tags.
  const QString restored = xProgramFolder() + "restored";
  QDir().mkpath(restored);
  {
    ftest::RecordingMessages messages;
    RestoreRun restore(archive, restored);
    ASSERT_TRUE(restore.Run()) << restore.message().toStdString();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" / ").toStdString();
  }
  EXPECT_EQ(tablesBelow(restored), archived);
  for (const QString& name : tablesBelow(restored))
    for (const QString& fault : tableFaults(restored + "/" + name)) ADD_FAILURE() << fault.toStdString();
  xTableRegistry registry;
  RegisterSystemTables(registry);
  xAppendMainWindowTables(registry);
  SystemCheck check(registry, restored);
  EXPECT_TRUE(check.CheckIndexes()) << check.problems().join('\n').toStdString();
}
