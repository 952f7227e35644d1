// Bank balances on fixture books, headless: per account and over all rows,
// the "잔액실사" restart, whatever order and filter the screen shows, and
// against a second process saving at the same time.
#include <QProcess>
#include <random>

#include "BookTestSupport.h"
#include "platform/xbase/Filter.h"
#include "testsupport/TestPaths.h"

namespace {

using btest::bank;
using Balances = std::vector<qint64>;

// Each test lays down rows with btest::addRows, then opens the same book in `ds` and acts through
// BankBook or BankBalance. The results are read back by btest::bankBalances, which opens a data
// set of its own, so an expectation sees what the tables hold and not what `ds` remembers. The
// rows must be added before open(), because addRows is also what creates the tables.
class BankBalanceTest : public ::testing::Test {
 protected:
  void open() { xOpenBook(TBookKind::Bank, xServerPath(), ds, true); }
  // Goes to the row of a description (physical walk).
  void goTo(const QString& description) {
    // The walk stops at the first match and leaves the table there, since StoreEntry with isNew
    // false and DeleteCurrent both act on the current row. A description used twice would give the
    // first one met.
    xbase::Table& t = ds.table();
    for (t.goTop(); !t.eof(); t.skip(1))
      if (ds.fieldText("KVB02") == description) return;
    // Ends this helper alone: the calling test runs on, with the table at its end.
    FAIL() << description.toStdString();
  }
  // Carries no KVB13, because a balance is never typed. What a test finds in that field comes from
  // a run or from the row as addRows wrote it.
  TBookEntry entry(const QString& date, const QString& description, const QString& account, qint64 deposit,
                   qint64 withdrawal) {
    return {{"KVB01", date},
            {"KVB02", description},
            {"KVB03", account},
            {"KVB11", QString::number(deposit)},
            {"KVB12", QString::number(withdrawal)}};
  }
  xDataSet ds;
};

TEST_F(BankBalanceTest, PerAccountRunsRestartAtABalanceCheck) {
  struct Case {
    const char* what;
    std::vector<btest::Row> rows;
    Balances expected;
  };
  // First case in date order: 100000, then 100000 - 30000 = 70000; the check drops that and starts
  // at 65000 - 0; then 65000 + 10000 = 75000. In the second the check's name has trailing blanks
  // and still counts: 5000 - 1000 = 4000, then 4010. In the third all dates are equal, so entry
  // order decides: 1, 1 - 10 = -9, -9 + 100 = 91.
  const Case cases[] = {
      {"deposit, withdrawal, check, deposit (entered out of date order)",
       {bank("2024.03.04", "입금", "A", 10000, 0), bank("2024.03.01", "입금", "A", 100000, 0),
        bank("2024.03.03", "잔액실사", "A", 65000, 0), bank("2024.03.02", "출금", "A", 0, 30000)},
       {100000, 70000, 65000, 75000}},
      {"a balance check that is the account's first row starts from its own amounts",
       {bank("2024.03.01", "잔액실사  ", "A", 5000, 1000), bank("2024.03.02", "입금", "A", 10, 0)},
       {4000, 4010}},
      {"equal dates keep the order of their record numbers",
       {bank("2024.03.01", "a", "A", 1, 0), bank("2024.03.01", "b", "A", 0, 10), bank("2024.03.01", "c", "A", 100, 0)},
       {1, -9, 91}},
      {"rows at the full width of the amounts, negative too",
       {bank("2024.03.01", "a", "A", 999999999, 0), bank("2024.03.02", "b", "A", 0, 999999999),
        bank("2024.03.03", "c", "A", 0, 999999999)},
       {999999999, 0, -999999999}},
  };
  for (const Case& c : cases) {
    // The book is closed before its files are removed, so that addRows lays out an empty one;
    // otherwise a case would add to the rows of the case before it.
    ds.close();
    xDataSet wipe;
    QFile::remove(xServerPath() + "/KVBANK.DBF");
    QFile::remove(xServerPath() + "/KVBANK.NSX");
    QFile::remove(xServerPath() + "/KVBANK.SMT");
    btest::addRows(TBookKind::Bank, c.rows);
    open();
    BankBalance(ds).RecalcAccountBalance("A");
    EXPECT_EQ(btest::balancesOf("A"), c.expected) << c.what;
    ds.close();
  }
}

TEST_F(BankBalanceTest, PerAccountSaveTouchesOnlyItsAccountAndAMovedRowRecomputesBoth) {
  // Every row starts with a balance of 7, which no run over these amounts gives, so a 7 found
  // later marks a row that was not written.
  btest::addRows(TBookKind::Bank, {bank("2024.03.01", "a1", "A", 100, 0, 7), bank("2024.03.02", "b1", "B", 50, 0, 7),
                                   bank("2024.03.03", "a2", "A", 10, 0, 7), bank("2024.03.04", "b2", "B", 0, 5, 7)});
  open();
  BankBook book(ds);
  book.PerAccount = true;
  goTo("b2");
  // The withdrawal changes from 5 to 20, so account B runs 50, then 50 - 20 = 30.
  ASSERT_TRUE(book.StoreEntry(entry("2024.03.04", "b2", "B", 0, 20), false));
  EXPECT_EQ(btest::balancesOf("A"), (Balances{7, 7})) << "A is not touched";
  EXPECT_EQ(btest::balancesOf("B"), (Balances{50, 30}));
  goTo("a2");
  // Only the account changes, from A to B. A keeps a1 alone and is run for the first time, which
  // turns its 7 into 100; B now runs 50, 50 + 10 = 60, 60 - 20 = 40.
  ASSERT_TRUE(book.StoreEntry(entry("2024.03.03", "a2", "B", 10, 0), false));
  EXPECT_EQ(btest::balancesOf("A"), (Balances{100})) << "the account the row left";
  EXPECT_EQ(btest::balancesOf("B"), (Balances{50, 60, 40}));
}

TEST_F(BankBalanceTest, AllRowsSaveRunsFromItsDateOnWithTheBalanceBefore) {
  // The stored balances disagree with the amounts on purpose: 1000 stands where the amounts give
  // 100. That shows whether a run took its start from the stored balance or added up the whole
  // book.
  btest::addRows(TBookKind::Bank, {bank("2024.03.01", "a", "A", 100, 0, 1000), bank("2024.03.02", "b", "B", 50, 0, 1),
                                   bank("2024.03.05", "c", "A", 10, 0, 1)});
  open();
  BankBook book(ds);
  book.PerAccount = false;
  // The run starts at 2024.03.03 and carries the 1 stored in row b: 1 - 20 = -19, then -19 + 10 =
  // -9 for row c.
  ASSERT_TRUE(book.StoreEntry(entry("2024.03.03", "d", "B", 0, 20), true));
  EXPECT_EQ(btest::bankBalances(),
            (std::vector<std::pair<QString, qint64>>{{"A", 1000}, {"B", 1}, {"B", -19}, {"A", -9}}))
      << "rows before the saved date keep what they hold; the run carries the row before";
  goTo("b");
  // Row b leaves 2024.03.02 for 2024.03.06, so the run starts at the earlier date and carries
  // 1000: d 980, c 990, b 1040. A run from the new date alone would leave d and c at -19 and -9,
  // which still count the 50 that moved.
  ASSERT_TRUE(book.StoreEntry(entry("2024.03.06", "b", "B", 50, 0), false));
  EXPECT_EQ(btest::bankBalances(),
            (std::vector<std::pair<QString, qint64>>{{"A", 1000}, {"B", 980}, {"A", 990}, {"B", 1040}}))
      << "a row moved later runs from its old date";
  // The whole book has no row before it to carry from, so the run starts at zero and the stored
  // 1000 gives way to 100.
  book.Recalc();
  EXPECT_EQ(btest::bankBalances(),
            (std::vector<std::pair<QString, qint64>>{{"A", 100}, {"B", 80}, {"A", 90}, {"B", 140}}));
}

TEST_F(BankBalanceTest, TheScreensOrderAndFilterDoNotChangeTheBalances) {
  for (bool perAccount : {true, false}) {
    ds.close();
    QFile::remove(xServerPath() + "/KVBANK.DBF");
    QFile::remove(xServerPath() + "/KVBANK.NSX");
    btest::addRows(TBookKind::Bank, {bank("2024.03.03", "가", "A", 1, 0), bank("2024.03.01", "다", "A", 100, 0),
                                     bank("2024.03.02", "나", "B", 10, 0), bank("2024.03.04", "라", "A", 0, 1000)});
    open();
    // Order and filter are set before the save, so the run has to work against both. The filter
    // hides the row of account B, yet the run over all rows must count its 10: 100, 110, 111, 111
    // - 1000 = -889. Per account, B keeps the 0 it was written with.
    ds.setOrder(2);  // description order
    xSetAccountFilter(ds, "A");
    goTo("라");
    // The record number names the row whatever order is active, so it can tell afterwards whether
    // the cursor came back.
    const uint32_t at = ds.table().recNo();
    BankBook book(ds);
    book.PerAccount = perAccount;
    // The entry repeats what the row holds, so the balances are all that may change.
    ASSERT_TRUE(book.StoreEntry(entry("2024.03.04", "라", "A", 0, 1000), false));
    book.Recalc();
    const auto expected =
        perAccount ? std::vector<std::pair<QString, qint64>>{{"A", 100}, {"B", 0}, {"A", 101}, {"A", -899}}
                   : std::vector<std::pair<QString, qint64>>{{"A", 100}, {"B", 110}, {"A", 111}, {"A", -889}};
    EXPECT_EQ(btest::bankBalances(), expected) << (perAccount ? "per account" : "all rows");
    EXPECT_EQ(ds.order(), 2) << "the screen keeps its order";
    EXPECT_EQ(ds.table().recNo(), at) << "and its row";
    int visible = 0;
    // This walk moves the cursor, so it comes after the check of the current row. Three of the
    // four rows belong to account A.
    for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1)) ++visible;
    EXPECT_EQ(visible, 3) << "and its filter";
  }
}

TEST_F(BankBalanceTest, WithoutAutoBalanceSavesAndDeletesLeaveTheBalances) {
  btest::addRows(TBookKind::Bank, {bank("2024.03.01", "a", "A", 100, 0, 5), bank("2024.03.02", "b", "A", 50, 0, 6)});
  open();
  BankBook book(ds);
  book.AutoBalance = false;
  // The three steps cover a new row, a changed row and a deleted one. Row a keeps 5 although its
  // deposit doubles, b goes, and c, never given a balance, reads as 0. On their shared date a
  // comes first by its lower record number.
  ASSERT_TRUE(book.StoreEntry(entry("2024.03.01", "c", "A", 1, 0), true));
  goTo("a");
  ASSERT_TRUE(book.StoreEntry(entry("2024.03.01", "a", "A", 200, 0), false));
  goTo("b");
  ASSERT_TRUE(book.DeleteCurrent());
  EXPECT_EQ(btest::balancesOf("A"), (Balances{5, 0})) << "the new row keeps an empty balance";
}

TEST_F(BankBalanceTest, AFieldNameTheBookLacksRaisesAndWritesNothing) {
  btest::addRows(TBookKind::Bank, {bank("2024.03.01", "a", "A", 100, 0, 100)});
  open();
  BankBook book(ds);
  for (const bool isNew : {true, false}) {
    // Date, description and account all differ from the stored row, so a partial write before the
    // error would show.
    TBookEntry e = entry("2024.03.09", "바뀜", "B", 7, 0);
    e.insert("KVB99", "x");  // misspelt
    // With isNew false the entry goes to the current row, so there has to be one.
    ds.table().goTop();
    // An unchanged counter shows that neither a blank appended row nor a single field was written
    // before the error was raised.
    const uint32_t before = ds.table().changeCounter();
    EXPECT_THROW(book.StoreEntry(e, isNew), xbase::Error) << isNew;
    EXPECT_EQ(ds.table().changeCounter(), before) << isNew;
  }
  ds.table().refresh();
  EXPECT_EQ(xbase::visibleCount(ds.table()), 1u);
  ds.table().goTop();
  EXPECT_EQ(ds.fieldText("KVB02"), "a");
}

TEST_F(BankBalanceTest, DeletingTheLastRowOfAnAllRowsBookWritesNothing) {
  btest::addRows(TBookKind::Bank, {bank("2024.03.01", "a", "A", 100, 0, 100)});
  open();
  BankBook book(ds);
  book.PerAccount = false;
  ds.table().goTop();
  // The delete raises the counter by one. A balance written by the run that follows it would raise
  // it further.
  const uint32_t before = ds.table().changeCounter();
  ASSERT_TRUE(book.DeleteCurrent());
  EXPECT_EQ(ds.table().changeCounter(), before + 1) << "the delete only";
  EXPECT_EQ(BankBalance(ds).RecalcBankBalance(), 0);
  EXPECT_FALSE(book.DeleteCurrent()) << "an empty book";
}

TEST_F(BankBalanceTest, SettingsReadTheirDefaultsAndAnyOtherStatMeansAllRows) {
  EXPECT_TRUE(ReadBankStat());
  EXPECT_TRUE(ReadBankAuto());
  EXPECT_TRUE(QFileInfo::exists(xServerPath() + "/LOG")) << "the data root's LOG folder is made";
  // "11" shows that the whole value is compared and not just its first character.
  for (const char* stat : {"2", "0", "", "11"}) {
    xIniWrite(xBankIniPath(), "SET", "BANKSTAT", stat);
    EXPECT_FALSE(ReadBankStat()) << stat;
  }
  xIniWrite(xBankIniPath(), "SET", "BANKAUTO", "y");
  EXPECT_FALSE(ReadBankAuto()) << "only \"Y\" is on";
  // Both settings are off at this point, so the two readings below come from what is written here
  // and not from the defaults.
  ASSERT_TRUE(WriteBankStat(true, true));
  EXPECT_TRUE(ReadBankStat());
  EXPECT_TRUE(ReadBankAuto());
}

TEST_F(BankBalanceTest, TwoProcessesSavingOneAccountLeaveTheRunningSumsInDateOrder) {
  btest::addRows(TBookKind::Bank, {bank("2024.06.01", "base", "공용", 500, 0)});
  open();
  BankBook book(ds);
  QProcess peer;
  // The second process saves into the same account while the loop below runs, so the two compete
  // for the append lock that a run holds.
  peer.start(PLANNER_PEER, {"bank", "공용", "50", "7"});
  ASSERT_TRUE(peer.waitForStarted());
  // A fixed seed gives the same dates and amounts each time; only the interleaving of the two
  // processes varies.
  std::mt19937 random(11);
  for (int i = 0; i < 50; ++i) {
    // The dates spread over 365 days, so a new row can land before rows already stored, and the
    // run must then rewrite the balances after it.
    const QString date = QDate(2024, 1, 1).addDays(static_cast<int>(random() % 365)).toString("yyyy.MM.dd");
    // Deposit and withdrawal are drawn separately, so a row may carry both (37 - 13 = 24) or
    // neither.
    ASSERT_TRUE(book.StoreEntry(
        entry(date, QStringLiteral("me%1").arg(i), "공용", random() % 2 ? 37 : 0, random() % 2 ? 0 : 13), true));
  }
  // The peer must have ended before the book is read, or its last saves could still be under way.
  ASSERT_TRUE(peer.waitForFinished(120000));
  EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
  xDataSet check;
  xOpenBook(TBookKind::Bank, xServerPath(), check, false);
  xbase::Table& t = check.table();
  qint64 run = 0;
  int n = 0;
  // Adds up the amounts afresh and compares at each row. No row here is a balance check, so the
  // sum never restarts.
  for (t.goTop(); !t.eof(); t.skip(1), ++n) {
    run += static_cast<qint64>(t.number("KVB11")) - static_cast<qint64>(t.number("KVB12"));
    EXPECT_EQ(static_cast<qint64>(t.number("KVB13")), run) << "row " << n;
  }
  // One base row and 50 from each process. The count is needed because a lost row would leave the
  // remaining sums consistent.
  EXPECT_EQ(n, 101);
}

}  // namespace
