// The company screen's actions with one durable step per action (their
// tables' commits wait for a checkpoint), stopped after each flush the
// program makes and once its checkpoint is through, by a kill or by a
// power cut (testsupport/PowerCut.h); then the next program settles what
// was left. An acknowledged action is there whole, one that was not is
// there whole or not at all, and the other companies stay as they were.
#include <gtest/gtest.h>

#include "CorporateTestSupport.h"
#include "customers/ledger/LedgerListKit.h"
#include "tables/uLibProcChange.h"
#include "testsupport/PowerCut.h"

namespace {

using corptest::no;
using odtest::Stop;

// The master screen's tables, at the level the company window opens them.
struct ScreenTables {
  xDataSet kvc, events;
  ScreenTables() {
    OpenKVEVENT(xServerPath(), events, true);
    OpenKVC(xServerPath(), kvc, true);
    kvc.setOrderByName("KVM05");
  }
};

// Live rows of company n, and the change log's rows of its deletion.
std::pair<int, int> rowsOfCompany(int n) {
  int live = 0, logged = 0;
  xDataSet kvc, events;
  OpenKVC(xServerPath(), kvc, false);
  kvc.setOrder(0);
  for (kvc.table().goTop(); !kvc.table().eof(); kvc.table().skip(1))
    if (kvc.fieldText("KVM05") == no(n)) {
      ++live;
      EXPECT_EQ(kvc.fieldText("KVM01").trimmed(), "회사" + QString::number(n)) << "company " << n;
    }
  OpenKVEVENT(xServerPath(), events, false);
  events.setOrder(0);
  for (events.table().goTop(); !events.table().eof(); events.table().skip(1))
    if (events.fieldText("KVEVENT05") == no(n) && events.fieldText("KVEVENT04") == "삭제") ++logged;
  return {live, logged};
}

// Company n deleted whole (its row gone, its deletion logged once) or
// there whole (its row as it was, nothing logged). Returns whether it is
// gone.
bool deletedWhole(int n) {
  const auto [live, logged] = rowsOfCompany(n);
  EXPECT_EQ(live + logged, 1) << "company " << n << ": " << live << " rows, " << logged << " deletions logged";
  return live == 0;
}

// In the stopped program: an action that did not happen fails its round.
void orFail(bool happened) {
  if (!happened) _exit(4);
}

// The number a renumbering gives company n.
int renumbered(int n) { return n + 5000; }

// Company n renumbered whole: every row and file under the new number, none
// under the old, the memo a deleted company left at the new number put
// aside and the change logged once; or there whole under its old number,
// the left memo where it was and nothing logged. Returns whether it is
// renumbered.
bool renumberedWhole(int n) {
  const int to = renumbered(n);
  const std::map<QString, int> under = corptest::companyRows(n), moved = corptest::companyRows(to);
  const bool done = under.at("KVC") == 0;
  for (const auto& [table, rows] : done ? under : moved)
    EXPECT_EQ(rows, !done && table == "memo" ? 1 : 0)
        << table.toStdString() << " under the number it " << (done ? "left" : "did not take");
  for (const auto& [table, rows] : done ? moved : under)
    EXPECT_EQ(rows, table == "KVLST" ? 2 : 1) << table.toStdString() << " under the number it holds";
  EXPECT_EQ(xFromCP949(ftest::readFile(xCorpMemoPath(no(to)))), done ? "회사 메모" : "남은 메모");
  const QStringList aside = QDir(xServerPath() + "/MEMO").entryList({"KVC-" + QString::number(to) + ".replaced-*"});
  EXPECT_EQ(aside.size(), done ? 1 : 0);
  xDataSet events;
  OpenKVEVENT(xServerPath(), events, false);
  EXPECT_EQ(corptest::countRows(events, "KVEVENT05", no(n)), done ? 1 : 0) << "the change logged";
  return done;
}

// An action on company n: what this program does to it first, the action
// (in the stopped program, through the tables its screen opens, at their
// levels) and whether the company is as the action leaves it (checked
// whole either way).
struct CompanyCase {
  const char* key;  // the test's name
  const char* name;
  std::function<void(int n)> before;
  std::function<void(int n)> action;
  std::function<bool(int n)> done;
};

const CompanyCase kCompanyCases[] = {
    {"Delete", "a company's deletion",
     [](int n) {
       corptest::Tables t;
       corptest::addCompany(t.kvc, n, {{"KVM01", "회사" + QString::number(n)}});
     },
     [](int n) {
       ScreenTables t;
       CorpWriter writer(t.kvc, t.events);
       orFail(t.kvc.seek(no(n)) && writer.DeleteCorp());
     },
     deletedWhole},
    {"Renumber", "a company's renumbering from the roster", [](int n) { corptest::seedCompany(n, renumbered(n)); },
     [](int n) {
       // The roster's tables, at the level it opens them.
       xDataSet kvc, events;
       OpenKVC(xServerPath(), kvc, false);
       OpenKVEVENT(xServerPath(), events, false);
       kvc.setOrderByName("KVM05");
       orFail(kvc.seek(no(n)));
       orFail(xWithLedgerRenumbering<xCorpRenumbering>(kvc, events, xServerPath(), [&](TLibProcChange& p) {
         return p.ChangeOneTo(kvc.table().recNo(), no(n), no(renumbered(n)));
       }));
     },
     renumberedWhole},
};

void PrintTo(const CompanyCase& c, std::ostream* os) { *os << c.name; }

class OneFlushCompanyActions : public ::testing::TestWithParam<CompanyCase> {};

// Each round takes the action on two companies, the first checkpointed
// before the second begins; the last round's companies stay as it left
// them.
TEST_P(OneFlushCompanyActions, StoppedAfterAnyFlushIsWholeOrAbsentAndThereOnceAcknowledged) {
  const CompanyCase& c = GetParam();
  ftest::RecordingMessages msgs;
  corptest::createCarrierTables();
  odtest::everyStopOnTwoRecords<int>(c, "company");
}

// The same action cut off as its checkpoint begins, with what of its
// tables' files the kernel may have written back on its own.
TEST_P(OneFlushCompanyActions, WithAnyOfItsWritesWrittenBackBeforeItsCheckpointIsWhole) {
  const CompanyCase& c = GetParam();
  ftest::RecordingMessages msgs;
  corptest::createCarrierTables();
  odtest::everyWriteBackOn<int>(c, 1, "company");
}

INSTANTIATE_TEST_SUITE_P(Actions, OneFlushCompanyActions, ::testing::ValuesIn(kCompanyCases),
                         [](const ::testing::TestParamInfo<CompanyCase>& i) { return std::string(i.param.key); });

}  // namespace
