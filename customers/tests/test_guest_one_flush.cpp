// The customer's actions that rewrite several tables and rename or remove
// its files, with one durable step per action (their tables' commits wait
// for a checkpoint), stopped after each flush the program makes and once
// its checkpoint is through, by a kill or by a power cut
// (testsupport/PowerCut.h); then the next program settles what was left.
// An acknowledged action is there whole (every row and file under the new
// number, or gone), one that was not is there whole or not at all, and the
// other customers stay as they were. The files' folders are flushed by the
// checkpoint, before the journal goes: without that, a power cut after the
// first action's checkpoint kept its rows under the new number and its
// picture and memo under the old (a deleted customer's picture came back).
#include <gtest/gtest.h>

#include "CustomersTestSupport.h"
#include "GuestCarriers.h"
#include "ledger/LedgerListKit.h"
#include "orderlib/xGuestRecord.h"
#include "tables/uLibProcChange.h"
#include "tables/xFirstStart.h"
#include "testsupport/PowerCut.h"

namespace {

using ctest::no;
using odtest::Stop;

// The rows and files seeded for a customer (ctest::seedGuest) under its
// number.
int seeded(const QString& table) { return table == "DQH" || table == "DQS" ? 2 : 1; }

// In the stopped program: an action that did not happen fails its round.
void orFail(bool happened) {
  if (!happened) _exit(4);
}

// The number a renumbering gives customer n.
int renumbered(int n) { return n + 5000; }

// Customer n renumbered whole: every row and file under the new number,
// none under the old, the memo a deleted customer left at the new number
// put aside and the change logged once; or there whole under its old
// number, the left memo where it was and nothing logged. Returns whether it
// is renumbered.
bool renumberedWhole(int n) {
  const int to = renumbered(n);
  const std::map<QString, int> under = ctest::rowsOf(n), moved = ctest::rowsOf(to);
  const bool done = under.at("DQM") == 0;
  for (const auto& [table, rows] : done ? under : moved)
    EXPECT_EQ(rows, !done && table == "memo" ? 1 : 0)
        << table.toStdString() << " under the number it " << (done ? "left" : "did not take");
  for (const auto& [table, rows] : done ? moved : under)
    EXPECT_EQ(rows, seeded(table)) << table.toStdString() << " under the number it holds";
  EXPECT_EQ(xReadMemoLines(xCustomerMemoPath(no(to))).join('\n').toStdString(),
            (done ? "메모" + QString::number(n) : QStringLiteral("남은메모")).toStdString());
  const QStringList aside = QDir(xServerPath() + "/MEMO").entryList({"DQM-" + QString::number(to) + ".replaced-*"});
  EXPECT_EQ(aside.size(), done ? 1 : 0);
  EXPECT_EQ(ctest::eventsOf("변경", n), done ? 1 : 0) << "the change logged";
  return done;
}

// Customer n deleted whole (its row, anniversary, registration, document
// slot and picture gone, the deletion logged once; its sales, receivables,
// repeat-order slot, calls, orders and memo kept) or there whole with
// nothing logged. Returns whether it is gone.
bool deletedWhole(int n) {
  const std::map<QString, int> left = ctest::rowsOf(n);
  const bool done = left.at("DQM") == 0;
  for (const auto& [table, rows] : left) {
    const bool goes = table == "DQM" || table == "KVMS" || table == "EJDOC" || table == "KVDOC" || table == "picture";
    EXPECT_EQ(rows, goes && done ? 0 : seeded(table)) << table.toStdString();
  }
  EXPECT_EQ(ctest::eventsOf("삭제", n), done ? 1 : 0) << "the deletion logged";
  return done;
}

// An action on customer n: what this program puts in first, the action (in
// the stopped program, through the tables its window opens, at their
// levels) and whether the customer is as the action leaves it (checked
// whole either way).
struct GuestCase {
  const char* key;  // the test's name
  const char* name;
  std::function<void(int n)> before;
  std::function<void(int n)> action;
  std::function<bool(int n)> done;
};

const GuestCase kGuestCases[] = {
    {"Renumber", "a customer's renumbering from the ledger", [](int n) { ctest::seedGuest(n, renumbered(n)); },
     [](int n) {
       // The ledger's tables, at the level it opens them.
       xDataSet dqm, events;
       OpenDQMTable(xServerPath(), dqm, false);
       OpenKVEVENT(xServerPath(), events, false);
       dqm.setOrderByName("KVM05");
       orFail(dqm.seek(no(n)));
       orFail(xWithLedgerRenumbering<xCustomerRenumbering>(dqm, events, xServerPath(), [&](TLibProcChange& p) {
         return p.ChangeOneTo(dqm.table().recNo(), no(n), no(renumbered(n)));
       }));
     },
     renumberedWhole},
    {"DeleteOnScreen", "a customer's deletion on the customer screen", [](int n) { ctest::seedGuest(n, 0); },
     [](int n) {
       // The screen's tables, at the full level it opens them.
       xDataSet dqm, dqs, kvms, events;
       OpenKVEVENT(xServerPath(), events, true);
       OpenDQMTable(xServerPath(), dqm, true);
       OpenDQSTable(xServerPath(), dqs, true);
       OpenKVMS(xServerPath(), kvms, true);
       CustomerWriter writer(dqm, dqs, kvms, events);
       dqm.setOrderByName("KVM05");
       orFail(dqm.seek(no(n)) && writer.Delete());
     },
     deletedWhole},
    {"DeleteFromLedger", "a customer's deletion from the ledger", [](int n) { ctest::seedGuest(n, 0); },
     [](int n) {
       xDataSet dqm, events;
       OpenDQMTable(xServerPath(), dqm, false);
       OpenKVEVENT(xServerPath(), events, false);
       dqm.setOrderByName("KVM05");
       orFail(dqm.seek(no(n)) && xDeleteGuest(dqm, events, QStringLiteral("N")));
     },
     deletedWhole},
};

void PrintTo(const GuestCase& c, std::ostream* os) { *os << c.name; }

class OneFlushGuestActions : public ::testing::TestWithParam<GuestCase> {
 protected:
  void SetUp() override {
    xLayOutDataRoot(xServerPath());
    ctest::ensureTables({"KVDOC", "DQA", "KVCID", "KVCIDT"});
  }
  ftest::RecordingMessages messages;
};

// Each round takes the action on two customers, the first checkpointed
// before the second begins; the last round's customers stay as it left
// them.
TEST_P(OneFlushGuestActions, StoppedAfterAnyFlushIsWholeOrAbsentAndThereOnceAcknowledged) {
  const GuestCase& c = GetParam();
  odtest::everyStopOnTwoRecords<int>(c, "customer");
}

// The same action cut off as its checkpoint begins, with what of its
// tables' files the kernel may have written back on its own.
TEST_P(OneFlushGuestActions, WithAnyOfItsWritesWrittenBackBeforeItsCheckpointIsWhole) {
  const GuestCase& c = GetParam();
  odtest::everyWriteBackOn<int>(c, 1, "customer");
}

INSTANTIATE_TEST_SUITE_P(Actions, OneFlushGuestActions, ::testing::ValuesIn(kGuestCases),
                         [](const ::testing::TestParamInfo<GuestCase>& i) { return std::string(i.param.key); });

}  // namespace
