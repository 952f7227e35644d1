// A delivery or a payment killed at its writes, then what a shop does next
// before any other action (the tables packed, the system check, an earlier
// archive restored, delete-all, the day table removed, the customer's
// 미수금 corrected, the journal cut or one byte of it changed), then the
// next PC's delivery of another order and the clerk's retry. After each:
// every customer's DQM18 is the sum of their ledger rows, no order has two
// receivables, no other customer changed, a restored root holds what the
// archive held, the next action works, a damaged journal is named to the
// clerk in Korean, and no journal is left.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "foundation/tests/ActionKillSupport.h"
#include "maintenance/backup/BackupRun.h"
#include "maintenance/check/SystemCheck.h"
#include "maintenance/restore/RestoreRun.h"
#include "orders/tests/ActionTestSupport.h"
#include "platform/xbase/Table.h"
#include "shell/xHandOff.h"
#include "tables/xActionJournal.h"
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

// Puts the root back as the pristine copy holds it.
void resetRoot() {
  // What earlier restores of the test moved aside.
  QDir backUp(xProgramFolder() + "BackUp");
  for (const QString& aside : backUp.entryList({"before-restore-*"}, QDir::Dirs))
    QDir(backUp.filePath(aside)).removeRecursively();
  for (const QString& rel : dataFiles(root())) QFile::remove(QDir(root()).filePath(rel));
  for (const QString& rel : dataFiles(pristine())) {
    const QString to = QDir(root()).filePath(rel);
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(QDir(pristine()).filePath(rel), to)) << rel.toStdString();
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

// The ledger row of a customer (the last one).
uint32_t ledgerRowOf(const QString& customer) {
  xDataSet dqs;
  OpenDQSTable(root(), dqs, false);
  dqs.setOrder(0);
  uint32_t row = 0;
  for (dqs.table().goTop(); !dqs.table().eof(); dqs.table().skip())
    if (dqs.fieldText("DQS01").trimmed() == customer) row = dqs.table().recNo();
  return row;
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
  std::vector<Guest> guests;
  std::vector<Order> orders;
  std::vector<Line> lines;
  for (int i = 1; i <= 4; ++i) {
    const QString no = QString::number(i);
    guests.push_back({no, "고객" + no, {}, {}, {}, {}, 1, 27000});
    orders.push_back({no, "고객" + no, "집", 27000, {{"짜장면", 2}, {"탕수육", 1}}});
    const QString order = "250308-" + xIntPadLeft(i, 4, '0');
    lines.push_back({order, "1", no});
    lines.push_back({order, "2", no});
  }
  addGuests(guests);
  addOrders(orders);
  addLines(lines);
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
    const QString to = QDir(pristine()).filePath(rel);
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(QDir(root()).filePath(rel), to));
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
// customer row).
void correctBalance(const QString& customer, int value) {
  xDataSet dqm;
  OpenDQMTable(root(), dqm, false);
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

}  // namespace

TEST(HalfDoneActions, WhatTheShopDoesNextNeverBooksTwiceNorWritesAnotherCustomer) {
  ftest::RecordingMessages msgs;
  layOutShop();
  if (HasFatalFailure()) return;
  const QStringList archived = books();

  // The killed actions: the delivery of order 1 (customer 1, 30,000
  // unpaid: 0 journal, 1 ledger row, 2 balance, 3-4 history rows, 5 the
  // order row) and a payment of 5,000 on customer 2's row (0 journal, 1 the
  // row, 2 the balance).
  struct Killed {
    const char* kind;
    int last;
    QString customer;
  };
  const Killed killedActions[] = {{"delivery", 5, "1"}, {"payment", 2, "2"}};

  // What happens between the kill and the next PC's action. `damaged`:
  // the journal itself is changed (the action is killed once its journal
  // is whole, before its first write).
  struct Next {
    const char* what;
    std::function<void(const Killed&)> run;
    bool damaged = false;
    bool emptied = false;    // nothing of the shop is left
    bool restored = false;   // the root holds the archive
    bool corrected = false;  // the killed action's customer's 미수금 set by hand
  };
  QByteArray journalBytes;
  QString journalPath;
  int cutAt = 0, flipAt = 0;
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
      {"delete-all",
       [](const Killed&) {
         xTableRegistry reg;
         RegisterSystemTables(reg);
         SystemCheck check(reg, root());
         EXPECT_TRUE(check.DeleteAllData());
       },
       false, true},
      {"the day table removed", [](const Killed&) { removeDayTable(); }},
      {"the customer's 미수금 corrected", [](const Killed& k) { correctBalance(k.customer, 4000); }, false, false,
       false, true},
      {"the journal cut",
       [&](const Killed&) {
         QFile::remove(journalPath);
         ftest::writeFile(journalPath, journalBytes.left(cutAt));
       },
       true},
      {"one byte of the journal changed",
       [&](const Killed&) {
         QByteArray b = journalBytes;
         b[flipAt] = static_cast<char>(b[flipAt] ^ 0x20);
         QFile::remove(journalPath);
         ftest::writeFile(journalPath, b);
       },
       true},
  };

  for (const Killed& k : killedActions) {
    for (const Next& n : nexts) {
      // Each case takes a second or two (a fork, a whole data root put
      // back): a plain run visits one of KillPoints' steps of each action
      // and next step, in turn by the run's seed, and a long run
      // (ORDERDESK_KILL_POINTS=all) every one. A damaged journal is tried
      // on lengths and offsets of the journal of an action killed before
      // its first write.
      const std::vector<int> points = ftest::KillPoints(std::string(k.kind) + "/" + n.what, 0, k.last).steps();
      const char* every = std::getenv("ORDERDESK_KILL_POINTS");
      const bool all = every && std::string(every) == "all";
      std::vector<int> steps = points;
      if (!all) steps = {points[ftest::KillPoints::seed() % points.size()]};
      if (n.damaged) steps.assign(steps.size(), 0);
      std::vector<int> cuts, flips;
      for (size_t round = 0; round < steps.size(); ++round) {
        const int step = steps[round];
        SCOPED_TRACE(std::string(k.kind) + " killed at step " + std::to_string(step) + ", then " + n.what +
                     (n.damaged ? " (round " + std::to_string(round) + ")" : ""));
        resetRoot();
        if (HasFatalFailure()) return;
        msgs.texts.clear();
        const QString orderNo = "250308-0001";
        const uint32_t paidRow = ledgerRowOf("2");
        ASSERT_TRUE(ftest::killedAtStep(k.kind, step, [&] {
          if (QString(k.kind) == "delivery")
            deliverHere(1, "30000");
          else
            payHere(paidRow, "5000");
        }));
        if (n.damaged) {
          const QStringList left = journals("*.ACT");
          ASSERT_EQ(left.size(), 1);
          journalPath = xActionFolder(root()) + left[0];
          journalBytes = ftest::readFile(journalPath);
          if (cuts.empty()) {
            cuts =
                ftest::KillPoints(std::string(k.kind) + "/cut", 0, static_cast<int>(journalBytes.size()) - 1).steps();
            flips =
                ftest::KillPoints(std::string(k.kind) + "/flip", 0, static_cast<int>(journalBytes.size()) - 1).steps();
          }
          const size_t pick = static_cast<size_t>((round + ftest::KillPoints::seed()) % cuts.size());
          cutAt = cuts[pick];
          flipAt = flips[std::min(pick, flips.size() - 1)];
        }
        n.run(k);
        if (HasFatalFailure()) return;
        if (n.restored) {
          EXPECT_TRUE(journals("*.ACT").isEmpty());
          EXPECT_EQ(books(), archived);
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
        if (!dayGone)
          EXPECT_EQ(deliverHere(4, "1000").Outcome, TDeliveryOutcome::Delivered);
        else
          EXPECT_TRUE(payHere(ledgerRowOf("3"), "1000").has_value());
        EXPECT_TRUE(journals("*.ACT").isEmpty());
        // The clerk's retry of the killed action.
        if (QString(k.kind) == "delivery") {
          if (!dayGone) {
            const TDeliveryOutcome o = deliverHere(1, "30000").Outcome;
            EXPECT_TRUE(o == TDeliveryOutcome::Delivered || o == TDeliveryOutcome::AlreadyDelivered);
          }
        } else {
          EXPECT_TRUE(payHere(ledgerRowOf("2"), "5000").has_value());
        }
        EXPECT_TRUE(journals("*.ACT").isEmpty());
        // The books agree; the killed delivery booked once (once the order
        // is there to deliver); nobody else changed.
        expectBalancesAgree(n.corrected ? QStringList{k.customer} : QStringList{});
        const std::map<QString, LedgerSum> sums = ledgers();
        if (QString(k.kind) == "delivery") {
          if (!dayGone) {
            EXPECT_EQ(sums.count("1") ? sums.at("1").receivables : 0, 1);
            if (!n.corrected) {
              EXPECT_EQ(guestValue("1", "DQM18"), 30000);
            }
          }
          EXPECT_EQ(sums.at("2").balance, 20000);
        } else {
          EXPECT_EQ(sums.at("2").receivables, 1);
          if (!n.corrected) {
            EXPECT_EQ(guestValue("2", "DQM18"), 15000);
          }
          EXPECT_FALSE(sums.count("1"));
        }
        EXPECT_EQ(sums.at("3").balance, dayGone ? 9000 : 10000);
        if (!dayGone) {
          EXPECT_EQ(sums.at("4").balance, 1000);
          EXPECT_EQ(historyOf(orderNo).size(), 2u);
          for (const HistoryRow& h : historyOf(orderNo))
            if (QString(k.kind) == "delivery") {
              EXPECT_FALSE(h.person.isEmpty());
            }
        }
        if (n.damaged) {
          ASSERT_EQ(msgs.texts.size(), 1) << msgs.texts.join("\n").toStdString();
          EXPECT_TRUE(msgs.texts[0].contains(QStringLiteral("손상되어 마무리하지 못했습니다")))
              << msgs.texts[0].toStdString();
        }
      }
    }
  }
}
