// The company ledger without a window: the entry rules, saves and deletes
// with the running balance, the receivables and period lists and their
// Excel copies.
#include <QDir>

#include "excel/tests/xls_readback.h"
#include "transactions/LedgerLists.h"
#include "LedgerTestSupport.h"
#include "testsupport/TestHome.h"
#include "text/xClock.h"

using ledgertest::addRow;
using ledgertest::balances;
using ledgertest::entry;
using ledgertest::Row;

namespace {

// Each test starts with newly created tables and a data set narrowed to company 7, so
// balances(lst) lists that company's rows and no others until Scope selects another key.
class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ledgertest::createLedgerTables();
    LedgerBook::Open(lst, LedgerBook::OwnerKey("7"));
  }
  xDataSet lst;
  ftest::RecordingMessages messages;
};

// Works the amount rules with numbers. VAT is a tenth rounded down: 1005 gives 100 and 9 gives 0.
// It belongs to the unit price, so three pieces cost 3 * (1005 + 100) = 3315. Without an amount
// there is no receivable at all, rather than a negative one.
TEST(LedgerRules, VatAmountReceivableAndTypedAmounts) {
  EXPECT_EQ(LedgerEntryRules::Vat(1005), 100);
  EXPECT_EQ(LedgerEntryRules::Vat(9), 0);
  EXPECT_EQ(LedgerEntryRules::Amount(3, 1005, LedgerEntryRules::Vat(1005)), 3315);
  EXPECT_EQ(LedgerEntryRules::Receivable(50000, 20000), std::optional<qint64>(30000));
  EXPECT_EQ(LedgerEntryRules::Receivable(0, 20000), std::nullopt);
  // Parsing drops whatever is not a digit, and a minus counts only in front of the number: 12a3
  // becomes 123 and 3-4 becomes 34. Blank text is 0.
  const std::vector<std::pair<const char*, qint64>> typed = {{"", 0},
                                                             {"  ", 0},
                                                             {"1,234", 1234},
                                                             {"-1,234", -1234},
                                                             {" -50", -50},
                                                             {"12a3", 123},
                                                             {"9,999,999,999,999", 9999999999999LL},
                                                             {"3-4", 34}};
  for (const auto& [text, value] : typed) EXPECT_EQ(LedgerEntryRules::ParseAmount(text), value) << text;
}

// The mask sets a minimum width, not a limit. 32,000 is filled with blanks to the mask's 14
// characters, while a longer number spills over its mask with its digits and sign intact: -999,999
// takes 8 places under a mask of 7.
TEST(LedgerRules, MasksKeepEveryDigit) {
  EXPECT_EQ(xLedgerMask(32000, "99,999,999,999"), "        32,000");
  EXPECT_EQ(xLedgerMask(-5000, "99,999,999,999"), "        -5,000");
  EXPECT_EQ(xLedgerMask(123456789012345LL, "99,999,999,999"), "123,456,789,012,345");
  EXPECT_EQ(xLedgerMask(1234567, "999,999"), "1,234,567");
  EXPECT_EQ(xLedgerMask(-999999, "999,999"), "-999,999");
  EXPECT_EQ(xLedgerMask(-99999, "999,999"), "-99,999");
  EXPECT_EQ(xLedgerGroups(4294967296LL), "4,294,967,296");
  EXPECT_EQ(xLedgerGroups(-1000), "-1,000");
  EXPECT_EQ(xLedgerGroups(0), "0");
}

// Traces the balance over three saves. The first row adds its receivable of 30000, from which the
// payment of 20000 is already taken off; the second has no amount, so its payment lowers the
// balance to 20000; the third adds 12000 and gives 32000.
TEST_F(LedgerTest, SavedEntriesCarryTheRunningBalance) {
  struct Case {
    qint64 amount, receivable, payment, balance;
  };
  const Case cases[] = {{50000, 30000, 20000, 30000}, {0, 0, 10000, 20000}, {12000, 12000, 0, 32000}};
  int day = 1;
  for (const Case& c : cases)
    ASSERT_TRUE(LedgerBook::SaveLedgerEntry(
        lst, entry(QString("2024.03.%1").arg(day++, 2, 10, QChar('0')), c.amount, c.receivable, c.payment), true,
        LedgerBook::OwnerKey("7")));
  EXPECT_EQ(balances(lst), (std::vector<qint64>{30000, 20000, 32000}));
  lst.table().goBottom();
  // These three were not passed in by the test: the save fills in the time and owner type, and the
  // key is the right-aligned company number followed by that type.
  EXPECT_EQ(lst.fieldText("KVLST08"), "99:99");
  EXPECT_EQ(lst.fieldText("KVLST13"), "C");
  EXPECT_EQ(lst.fieldText("KVLST01"), "         7C");
}

// A payment with nothing before it leaves the balance at 0 instead of -10000, and the next row
// starts from that 0. The same payment after a sale is subtracted: 50000 - 10000 = 40000.
TEST_F(LedgerTest, AFirstPaymentRowStaysAtZeroAndALaterOneLowersTheBalance) {
  const QString key = LedgerBook::OwnerKey("7");
  ASSERT_TRUE(LedgerBook::SaveLedgerEntry(lst, entry("2024.03.01", 0, 0, 10000), true, key));
  ASSERT_TRUE(LedgerBook::SaveLedgerEntry(lst, entry("2024.03.02", 50000, 50000, 0), true, key));
  ASSERT_TRUE(LedgerBook::SaveLedgerEntry(lst, entry("2024.03.03", 0, 0, 10000), true, key));
  EXPECT_EQ(balances(lst), (std::vector<qint64>{0, 50000, 40000}));
}

// Neither an empty date nor empty content makes the save fail or puts in a default; the balance is
// worked out as usual.
TEST_F(LedgerTest, BlankContentAndDateAreStoredAsTyped) {
  LedgerEntry e = entry("", 1000, 1000, 0, "");
  ASSERT_TRUE(LedgerBook::SaveLedgerEntry(lst, e, true, LedgerBook::OwnerKey("7")));
  EXPECT_EQ(lst.fieldText("KVLST02"), "");
  EXPECT_EQ(lst.fieldText("KVLST03"), "");
  EXPECT_EQ(xLedgerNumber(lst, "KVLST07"), 1000);
}

TEST_F(LedgerTest, TextTheCodePageCannotHoldWritesNothing) {
  QString refused;
  // The four bytes are an emoji, which CP949 cannot represent. The save has to find this out
  // before it appends, since the record count must stay 0, and it hands the offending text back
  // through the last argument.
  LedgerEntry e = entry("2024.03.01", 1000, 1000, 0, QString::fromUtf8("부품 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(LedgerBook::SaveLedgerEntry(lst, e, true, LedgerBook::OwnerKey("7"), "C", &refused));
  EXPECT_EQ(refused, e.content);
  EXPECT_EQ(lst.table().recCount(), 0u);
}

TEST_F(LedgerTest, AChangeInTheMiddleRewritesThatRowAndTheLaterOnesOnly) {
  // Row 1 holds a deliberately wrong balance: a change further down keeps it.
  addRow(lst, 7, {"2024.03.01", 10000, 10000, 0, 999});
  // addRow stores the balance it is given without calculating, which lets the tests set up wrong
  // values on purpose.
  addRow(lst, 7, {"2024.03.02", 5000, 5000, 0, 15000});
  const uint32_t third = addRow(lst, 7, {"2024.03.03", 1000, 1000, 0, 0});
  addRow(lst, 7, {"2024.03.04", 0, 0, 500, 0});
  // The same date under another company: a recalculation that ran by date alone would overwrite
  // this row.
  addRow(lst, 8, {"2024.03.03", 7777, 7777, 0, 7777});
  lst.table().goTo(third);
  LedgerEntry e = LedgerBook::Read(lst);
  // Raising the third row to 3000 continues from the stored 15000 of the row before it: 15000 +
  // 3000 = 18000, then 18000 - 500 = 17500. The wrong 999 in row 1 survives because the
  // calculation does not go back that far.
  e.amount = e.receivable = "3000";
  ASSERT_TRUE(LedgerBook::SaveLedgerEntry(lst, e, false, LedgerBook::OwnerKey("7")));
  // The later rows are rewritten too, yet the cursor has to return to the row that was changed.
  EXPECT_EQ(lst.table().recNo(), third);
  EXPECT_EQ(balances(lst), (std::vector<qint64>{999, 15000, 18000, 17500}));
  // Another company's ledger is not touched.
  LedgerBook::Scope(lst, LedgerBook::OwnerKey("8"));
  EXPECT_EQ(balances(lst), (std::vector<qint64>{7777}));
}

// Unlike a change in the middle, this starts from nothing and ignores the stored balances: 10000,
// then 10000 - 4000 = 6000, then 6000 + 2000 = 8000. The two rows of the same day are taken in the
// order they were entered, and the cursor ends on the first row.
TEST_F(LedgerTest, RecalcFromTheFirstRowPutsEveryBalanceRight) {
  addRow(lst, 7, {"2024.03.01", 10000, 10000, 0, 999});
  addRow(lst, 7, {"2024.03.02", 0, 0, 4000, 1});
  addRow(lst, 7, {"2024.03.02", 2000, 2000, 0, 1});
  EXPECT_TRUE(LedgerBook::RecalcFromFirst(lst));
  EXPECT_EQ(lst.table().recNo(), 1u);
  EXPECT_EQ(balances(lst), (std::vector<qint64>{10000, 6000, 8000}));
}

TEST_F(LedgerTest, ARecalcWhoseBalanceWouldNotFitItsFieldWritesNoRow) {
  // Rows another program stored: their sum has 16 digits, KVLST07 holds 15.
  addRow(lst, 7, {"2024.03.01", 999999999999999LL, 999999999999999LL, 0, 5});
  // The running sum is 999,999,999,995,999 here and still fits; it passes 15 digits at the third
  // row. That rows 1 and 2 keep 5 and 6 shows that the whole run is checked before the first
  // write.
  addRow(lst, 7, {"2024.03.02", 0, 0, 4000, 6});
  addRow(lst, 7, {"2024.03.03", 5000, 5000, 0, 7});
  LedgerBook::Scope(lst, LedgerBook::OwnerKey("7"));
  EXPECT_FALSE(LedgerBook::RecalcFromFirst(lst));
  EXPECT_EQ(balances(lst), (std::vector<qint64>{5, 6, 7}));
  EXPECT_FALSE(LedgerBook::BalanceTooWideMessage().isEmpty());
}

// With no row after the deleted one, the cursor falls back to the row before. Its stored balance
// of 4 is worked out anew as 10000 + 5000 = 15000.
TEST_F(LedgerTest, DeletingTheLastRowMakesTheOneBeforeCurrentAndRecomputesIt) {
  addRow(lst, 7, {"2024.03.01", 10000, 10000, 0, 10000});
  const uint32_t second = addRow(lst, 7, {"2024.03.02", 5000, 5000, 0, 4});
  const uint32_t last = addRow(lst, 7, {"2024.03.03", 1000, 1000, 0, 16000});
  lst.table().goTo(last);
  ASSERT_TRUE(LedgerBook::DeleteLedgerEntry(lst));
  EXPECT_EQ(lst.table().recNo(), second);
  EXPECT_EQ(xLedgerNumber(lst, "KVLST07"), 15000);
  EXPECT_EQ(balances(lst), (std::vector<qint64>{10000, 15000}));
}

// After a middle row goes, the next one becomes current and continues from the row before the gap:
// 10000 + 1000 = 11000. Its record number stays the same, since deleting does not renumber the
// file.
TEST_F(LedgerTest, DeletingAMiddleRowMovesToTheNextAndAnEmptyLedgerChangesNothing) {
  addRow(lst, 7, {"2024.03.01", 10000, 10000, 0, 10000});
  const uint32_t middle = addRow(lst, 7, {"2024.03.02", 5000, 5000, 0, 15000});
  const uint32_t last = addRow(lst, 7, {"2024.03.03", 1000, 1000, 0, 16000});
  lst.table().goTo(middle);
  ASSERT_TRUE(LedgerBook::DeleteLedgerEntry(lst));
  EXPECT_EQ(lst.table().recNo(), last);
  EXPECT_EQ(balances(lst), (std::vector<qint64>{10000, 11000}));
  // Company 9 has no rows. Deleting reports false, and a recalculation leaves the cursor at the
  // end of the file.
  LedgerBook::Scope(lst, LedgerBook::OwnerKey("9"));
  lst.table().goTop();
  EXPECT_FALSE(LedgerBook::DeleteLedgerEntry(lst));
  LedgerBook::RecalcFromFirst(lst);
  EXPECT_TRUE(lst.table().eof());
}

// Two amounts of 2,000,000,000 fit a signed 32-bit number but their sum of 4,000,000,000 does not,
// so the balance has to be 64 bits wide on its whole way through calculation, file and reading.
TEST_F(LedgerTest, BalancesPastTheThirtyTwoBitRangeKeepEveryDigit) {
  const QString key = LedgerBook::OwnerKey("7");
  ASSERT_TRUE(LedgerBook::SaveLedgerEntry(lst, entry("2024.03.01", 2000000000, 2000000000, 0), true, key));
  ASSERT_TRUE(LedgerBook::SaveLedgerEntry(lst, entry("2024.03.02", 2000000000, 2000000000, 0), true, key));
  ASSERT_TRUE(LedgerBook::SaveLedgerEntry(lst, entry("2024.03.03", 9999999999999LL, 9999999999999LL, 0), true, key));
  EXPECT_EQ(balances(lst), (std::vector<qint64>{2000000000LL, 4000000000LL, 10003999999999LL}));
  // Reopening makes the check read from the file. No cursor move is needed because Open leaves the
  // last row current.
  lst.close();
  LedgerBook::Open(lst, key);
  EXPECT_EQ(xLedgerNumber(lst, "KVLST07"), 10003999999999LL);
}

// ---- the two lists -------------------------------------------------------------

class LedgerListTest : public ::testing::Test {
 protected:
  // Lays out one company per rule: 1 with a running balance, 2 ending at zero, 3 in credit, 4
  // without entries and 5 deleted while its ledger row remains. The handle is closed at the end
  // because the list functions open the tables themselves by folder.
  void SetUp() override {
    ledgertest::createLedgerTables();
    corptest::Tables t;
    corptest::addCompany(t.kvc, 1,
                         {{"KVM01", "가나상사 "},
                          {"KVM04", "VIP"},
                          {"KVC08", "홍길동"},
                          {"KVM13", "010-1111-2222"},
                          {"KVM21", "100-100"},
                          {"KVM27", "02-123-4567"}});
    corptest::addCompany(t.kvc, 2, {{"KVM01", "영잔액"}});
    corptest::addCompany(t.kvc, 3, {{"KVM01", "선수금"}});
    corptest::addCompany(t.kvc, 4, {{"KVM01", "거래없음"}});
    corptest::addCompany(t.kvc, 5, {{"KVM01", "지운업체"}}, true);
    OpenKVLST(xServerPath(), lst, false);
    addRow(lst, 1, {"2024.03.01", 50000, 30000, 20000, 30000, "부품", "첫 거래"});
    addRow(lst, 1, {"2024.03.05", 0, 0, 10000, 20000, "입금"});
    addRow(lst, 1, {"2024.03.09", 12000, 12000, 0, 32000, "부품"});
    addRow(lst, 2, {"2024.03.02", 1000, 1000, 0, 1000});
    addRow(lst, 2, {"2024.03.31", 0, 0, 1000, 0});
    addRow(lst, 3, {"2024.02.28", 0, 0, 5000, -5000});
    addRow(lst, 5, {"2024.03.10", 700, 700, 0, 700, "지운업체 거래"});
    // Same number 1 but owner type M, a private customer: neither list may show this row or take
    // its balance for company 1's.
    addRow(lst, 1, {"2024.03.10", 9, 9, 0, 9, "개인고객", "", "M"});
    addRow(lst, 1, {"2024.04.01", 1, 1, 0, 32001, "다음달"});
    lst.close();
  }
  xDataSet lst;
  ftest::RecordingMessages messages;
};

TEST_F(LedgerListTest, ReceivablesListTheLastBalanceOfEachCompanyButZero) {
  // A deleted last row leaves the row before it the company's last.
  OpenKVLST(xServerPath(), lst, false);
  const uint32_t gone = addRow(lst, 3, {"2024.03.20", 0, 0, 0, 777});
  lst.table().goTo(gone);
  // The record is locked before it is marked deleted and released after the commit, so the change
  // is in the file before others can lock the row.
  lst.table().lockRecord(gone);
  lst.table().deleteRecord();
  lst.table().commit();
  lst.table().unlockRecord(gone);
  lst.close();
  const CorpRows r = FillReceivablesRows(xServerPath());
  ASSERT_EQ(r.titles.size(), 18);
  EXPECT_EQ(r.titles[9], "담장자휴대폰");
  // Two of the five companies are left: 2 has a last balance of 0, 4 has no ledger rows and 5 is
  // deleted. A negative balance does count, so company 3 is listed with -5,000.
  ASSERT_EQ(r.rows.size(), 2);
  const QStringList& one = r.rows[0];
  ASSERT_EQ(one.size(), 18);
  EXPECT_EQ(one[0], "   1");
  EXPECT_EQ(one[1], corptest::no(1));
  EXPECT_EQ(one[2], "가나상사");
  // Company 1's last entry lies in April: this list has no end date and takes the newest row.
  EXPECT_EQ(one[3], "2024.04.01");
  EXPECT_EQ(one[4], "        32,001");
  EXPECT_EQ(one[5], "VIP");
  EXPECT_EQ(one[6], "홍길동");
  EXPECT_EQ(one[7], "010-1111-2222");
  EXPECT_EQ(one[11], "100-100");
  EXPECT_EQ(one[14], "02-123-4567");
  EXPECT_EQ(one[17], "1");
  EXPECT_EQ(r.rows[1][1], corptest::no(3));
  EXPECT_EQ(r.rows[1][3], "2024.02.28");
  EXPECT_EQ(r.rows[1][4], "        -5,000");
}

// Rows dated on the first and the last day are both included, while 2024.02.28 and 2024.04.01 fall
// outside. The result runs by date across the companies and not in the order the rows were added.
TEST_F(LedgerListTest, PeriodListsEveryCompanyRowFromStartToEndInclusive) {
  const CorpRows r = FillPeriodRows(xServerPath(), "2024.03.01", "2024.03.31");
  ASSERT_EQ(r.titles.size(), 26);
  EXPECT_EQ(r.titles[17], "담장자휴대폰");
  QStringList dates, owners;
  for (const QStringList& row : r.rows) {
    ASSERT_EQ(row.size(), 26);
    dates << row[1];
    owners << row[11].trimmed();
  }
  EXPECT_EQ(dates, (QStringList{"2024.03.01", "2024.03.02", "2024.03.05", "2024.03.09", "2024.03.10", "2024.03.31"}));
  EXPECT_EQ(owners, (QStringList{"1C", "2C", "1C", "1C", "5C", "2C"}));
  const QStringList& first = r.rows[0];
  EXPECT_EQ(first[2], "부품");
  EXPECT_EQ(first[3], "첫 거래");
  EXPECT_EQ(first[7], "        50,000");
  EXPECT_EQ(first[8], "        20,000");
  EXPECT_EQ(first[9], "        30,000");
  EXPECT_EQ(first[12], "가나상사");
  EXPECT_EQ(first[19], "100-100");
  // The company that is gone leaves its columns blank.
  const QStringList& gone = r.rows[4];
  // Columns 12 to 24 come from the company record, which is deleted for company 5; the ledger's
  // own columns, such as the content, are still filled.
  for (int c = 12; c <= 24; ++c) EXPECT_TRUE(gone[c].isEmpty()) << c;
  EXPECT_EQ(gone[2], "지운업체 거래");
}

TEST_F(LedgerListTest, BothListsStopAtAThousandRows) {
  OpenKVLST(xServerPath(), lst, false);
  // These 1005 rows share a day on which the fixture has no entries, so the period matches nothing
  // else and the row count is the limit itself.
  for (int i = 0; i < 1005; ++i) addRow(lst, 1, {"2024.05.01", 1, 1, 0, 1});
  lst.close();
  EXPECT_EQ(FillPeriodRows(xServerPath(), "2024.05.01", "2024.05.01").rows.size(), kLedgerListMaxRows);
}

TEST_F(LedgerListTest, ExcelCopiesReadBackWithTheirTitles) {
  xSetClock([] { return QDateTime(QDate(2024, 5, 10), QTime(14, 30)); });
  for (int tab : {1, 2}) {
    const CorpRows rows =
        tab == 1 ? FillReceivablesRows(xServerPath()) : FillPeriodRows(xServerPath(), "2024.03.01", "2024.03.31");
    QString proposed;
    // Set again in each round because an answer is used up by its question; false declines to open
    // the finished file.
    messages.answers = {false};
    // The callback stands in for the file dialog: it receives the proposed name and returns the
    // chosen one, here the same.
    const QString path = xSaveRowsAsXls(nullptr, rows.sheet(), xProgramFolder() + QString("DOC/export%1.XLS").arg(tab),
                                        [&](const QString& p) {
                                          proposed = p;
                                          return p;
                                        });
    ASSERT_FALSE(path.isEmpty());
    QString error;
    const TxXlsRows back = xlstest::readFreeXL(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(back.size(), rows.rows.size() + 1);
    EXPECT_EQ(back[0], rows.titles);
    // Compared without outer blanks, because the cells of the list are padded to a fixed width.
    EXPECT_EQ(back[1][1].trimmed(), rows.rows[0][1].trimmed());
    EXPECT_TRUE(messages.questions.last().startsWith("작업을 정상적으로 완료하였습니다.\r\r" + path));
    EXPECT_TRUE(messages.questions.last().endsWith(" 엑셀파일을 지금 열어보겠습니끼 ?"));
  }
  // An existing file is overwritten only after the question.
  messages.answers = {false};
  // The number of questions asked so far is the index of the next one, which picks out the
  // overwrite question. export1.XLS exists from the loop's first round, and refusing gives an
  // empty path.
  const int before = messages.questions.size();
  EXPECT_TRUE(xSaveRowsAsXls(nullptr, {{"a"}}, xProgramFolder() + "DOC/export1.XLS", [](const QString& p) {
                return p;
              }).isEmpty());
  EXPECT_TRUE(messages.questions.at(before).startsWith("파일 "));
  EXPECT_TRUE(messages.questions.at(before).endsWith(" 이미 존재합니다. 덮어쓰시겠습니까  ?"));
  // A folder that cannot be written: the failure text.
  EXPECT_TRUE(xSaveRowsAsXls(nullptr, {{"a"}}, "/proc/x/none.XLS", [](const QString& p) { return p; }).isEmpty());
  EXPECT_EQ(messages.messages.last(), "문제가 발생하여 자료를 저장할 수 없습니다.");
  xSetClock({});
}

}  // namespace
