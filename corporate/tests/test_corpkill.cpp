// A company's renumbering (the roster's F2) or deletion killed at each of its
// writes, then another PC doing it again: nothing of the company is left
// half-done, the change is logged once and no journal is left. Each run
// visits a sample of the kill points, a long run every one
// (ftest::KillPoints).
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "CorporateTestSupport.h"
#include "foundation/tests/ActionKillSupport.h"
#include "customers/ledger/LedgerListKit.h"
#include "tables/uLibProcChange.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"

namespace {

using corptest::no;

class CorpKill : public ::testing::Test {
 protected:
  void SetUp() override { corptest::createCarrierTables(); }
  ftest::RecordingMessages messages;
};

}  // namespace

// The steps: -1 the journal being made, 0 the journal, 1 the company's
// row, 2 the change-log row, 3-4 the two ledger rows, 5 the detail row, 6
// the employee, 7 the product, 8 the related person, 9 the document slot,
// 10 the registration, 11-12 the calls, 13 the picture, 14 the memo left at
// the new number put aside, 15 the memo. Afterwards no row or file stands
// under the old number, every one stands once under the new and the
// ledger's running balance is the sum of its rows.
TEST_F(CorpKill, ARenumberingKilledAtAnyStepIsFinishedWholeByTheNextPc) {
  ftest::killAtSteps("renumbering", 17, [&](int step, bool& killed) {
    const int oldNo = 20 + step, newNo = 900 + step;
    SCOPED_TRACE("renumbering killed at step " + std::to_string(step));
    corptest::seedCompany(oldNo, newNo);
    killed = ftest::killedAtStep("renumber", step, [&] {
      xDataSet kvc, events;
      OpenKVC(xServerPath(), kvc, false);
      OpenKVEVENT(xServerPath(), events, false);
      kvc.setOrderByName("KVM05");
      if (!kvc.seek(no(oldNo))) std::_Exit(3);
      xWithLedgerRenumbering<xCorpRenumbering>(kvc, events, xServerPath(), [&](TLibProcChange& p) {
        return p.ChangeOneTo(kvc.table().recNo(), no(oldNo), no(newNo));
      });
    });
    // The clerk renumbers the company again on another PC: renumbered then
    // when nothing was written; once the journal stands, that PC's first
    // open of the companies finishes the dead program's change, so the old
    // number is gone, and the change stands whole for the next action of
    // any PC (here a backup's moment).
    const int rc = QProcess::execute(CORPORATE_PEER, {"renumber", QString::number(oldNo), QString::number(newNo)});
    EXPECT_EQ(rc, step < 0 && killed ? 0 : 3);
    if (rc == 3) xActionMoment moment(xServerPath());

    for (const auto& [table, rows] : corptest::companyRows(oldNo))
      EXPECT_EQ(rows, 0) << table.toStdString() << " under the old number";
    for (const auto& [table, rows] : corptest::companyRows(newNo))
      EXPECT_EQ(rows, table == "KVLST" ? 2 : 1) << table.toStdString() << " under the new number";
    xDataSet lst;
    OpenKVLST(xServerPath(), lst, false);
    lst.setOrder(0);
    qint64 sum = 0, last = -1;
    for (lst.table().goTop(); !lst.table().eof(); lst.table().skip(1))
      if (lst.fieldText("KVLST01") == no(newNo) + "C") {
        sum += std::llround(lst.table().number("KVLST05") - lst.table().number("KVLST06"));
        last = std::llround(lst.table().number("KVLST07"));
      }
    EXPECT_EQ(last, sum);
    EXPECT_EQ(xFromCP949(ftest::readFile(xCorpMemoPath(no(newNo)))), "회사 메모");
    const QStringList aside =
        QDir(xServerPath() + "/MEMO").entryList({"KVC-" + QString::number(newNo) + ".replaced-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(xFromCP949(ftest::readFile(xServerPath() + "/MEMO/" + aside[0])), "남은 메모");
    xDataSet events;
    OpenKVEVENT(xServerPath(), events, false);
    events.setOrder(0);
    int logged = 0;
    for (events.table().goTop(); !events.table().eof(); events.table().skip(1))
      if (events.fieldText("KVEVENT05") == no(oldNo) && events.fieldText("KVEVENT04") == "변경") ++logged;
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
  });
}

// A company's deletion killed at each step (-1 the journal being made, 0 the
// journal, 1 the change-log row, 2 the company's row), then the clerk
// deletes it again on another PC: the company is gone, the deletion is
// logged once, and its other rows and files stay.
TEST_F(CorpKill, ADeletionKilledAtAnyStepIsFinishedWholeByTheNextPc) {
  ftest::killAtSteps("deletion", 4, [&](int step, bool& killed) {
    const int n = 60 + step;
    SCOPED_TRACE("deletion killed at step " + std::to_string(step));
    corptest::seedCompany(n, 0);
    killed = ftest::killedAtStep("corpdel", step, [&] {
      corptest::Tables t;
      CorpWriter writer(t.kvc, t.events);
      t.kvc.setOrderByName("KVM05");
      if (!t.kvc.seek(no(n)) || !writer.DeleteCorp()) std::_Exit(3);
    });
    const int rc = QProcess::execute(CORPORATE_PEER, {"delete", QString::number(n)});
    // Once its journal was whole, the other PC's first write of the data
    // root (its tables' open) finishes the deletion: the company is gone.
    EXPECT_EQ(rc, step < 0 && killed ? 0 : 3);
    if (rc == 3) xActionMoment moment(xServerPath());
    for (const auto& [table, rows] : corptest::companyRows(n))
      EXPECT_EQ(rows, table == "KVC" ? 0 : table == "KVLST" ? 2 : 1) << table.toStdString();
    xDataSet events;
    OpenKVEVENT(xServerPath(), events, false);
    events.setOrder(0);
    int logged = 0;
    for (events.table().goTop(); !events.table().eof(); events.table().skip(1))
      if (events.fieldText("KVEVENT05") == no(n) && events.fieldText("KVEVENT04") == "삭제") ++logged;
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
  });
}
