// The cash book of one month without a window: entries, the running
// balance, VAT, month steps and the find rule.
#include <QFileInfo>
#include <QProcess>
#include <random>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "cashbook/CoinBook.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "testsupport/TestPaths.h"

namespace {

// Plain copies of one row's values, still usable after the table's cursor has moved on.
struct CoinBookRow {
  QString day;
  QString description;
  qint64 balance;
};

// Opens January 2024 by setting the month directly, so no pinned clock is needed. The helpers walk
// the book's own cursor: after rows() or balances() a test must find its row again before it edits
// or deletes.
class CoinBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book.Shown = {2024, 1};
    book.OpenCoinMonth();
  }
  // Amounts go in as digit text, as the form sends them. The ASSERT leaves only this helper when
  // it fails, not the test that called it.
  void add(const char* day, int income, int expense, const QString& description = QString(),
           const QString& remark = QString()) {
    TCoinEntry e;
    e.day = QString::fromLatin1(day);
    e.income = QString::number(income);
    e.expense = QString::number(expense);
    e.description = description;
    e.remark = remark;
    ASSERT_TRUE(book.StoreEntry(e, true));
  }
  // The month in tag-1 order.
  std::vector<CoinBookRow> rows() {
    std::vector<CoinBookRow> out;
    xbase::Table& t = book.table().table();
    const int order = book.table().order();
    // The walk needs day order whatever order the test has set; that order is put back below, the
    // record position is not.
    book.table().setOrder(1);
    for (t.goTop(); !t.eof(); t.skip(1))
      out.push_back(
          {book.table().fieldText("KVB01"), book.table().fieldText("KVB02"), static_cast<qint64>(t.number("KVB13"))});
    book.table().setOrder(order);
    return out;
  }
  std::vector<qint64> balances() {
    std::vector<qint64> out;
    for (const CoinBookRow& r : rows()) out.push_back(r.balance);
    return out;
  }
  // Stops on the first match in the current order and leaves the cursor there, ready for
  // CurrentEntry or DeleteCurrent. Without a match the cursor ends at eof.
  bool goToDescription(const QString& d) {
    xbase::Table& t = book.table().table();
    for (t.goTop(); !t.eof(); t.skip(1))
      if (book.table().fieldText("KVB02") == d) return true;
    return false;
  }
  CoinBook book;
};

TEST_F(CoinBookTest, BalancesRunInDayOrderAfterEverySaveAndDelete) {
  add("5", 100, 0, "a");
  add("03", 0, 30, "b");
  add("05", 0, 20, "c");
  // Day 03 gives -30, then the two rows of day 05 in the order entered: -30 + 100 = 70 and 70 - 20
  // = 50. The "5" typed without a zero sorts with "05".
  EXPECT_EQ(balances(), (std::vector<qint64>{-30, 70, 50}));
  EXPECT_EQ(rows()[0].day, "03");

  ASSERT_TRUE(goToDescription("b"));
  ASSERT_TRUE(book.DeleteCurrent());
  // Without the -30 the later rows move up: 100, then 100 - 20 = 80.
  EXPECT_EQ(balances(), (std::vector<qint64>{100, 80}));

  ASSERT_TRUE(goToDescription("a"));
  ASSERT_TRUE(book.DeleteCurrent());
  EXPECT_EQ(balances(), (std::vector<qint64>{-20}));
  ASSERT_TRUE(goToDescription("c"));
  ASSERT_TRUE(book.DeleteCurrent());
  EXPECT_TRUE(rows().empty());
  // On an empty table goTop() leaves the cursor at eof, where DeleteCurrent answers false.
  book.table().table().goTop();
  EXPECT_FALSE(book.DeleteCurrent()) << "an empty month has nothing to delete";
}

TEST_F(CoinBookTest, RowsOfOneDayKeepTheirOrderThroughEveryRun) {
  // Four rows share one day and so one sort key; neither a changed amount nor a balance run may
  // swap them.
  for (const char* d : {"x1", "x2", "x3", "x4"}) add("10", 10, 0, d);
  add("02", 5, 0, "early");
  add("20", 0, 7, "late");
  ASSERT_TRUE(goToDescription("x2"));
  TCoinEntry e = book.CurrentEntry();
  e.income = "1";
  ASSERT_TRUE(book.StoreEntry(e, false));
  book.RecalcAll();
  QStringList order;
  for (const CoinBookRow& r : rows()) order << r.description;
  EXPECT_EQ(order, (QStringList{"early", "x1", "x2", "x3", "x4", "late"}));
  // With x2 changed from 10 to 1: 5, 5 + 10 = 15, 15 + 1 = 16, 26, 36, and 36 - 7 = 29.
  EXPECT_EQ(balances(), (std::vector<qint64>{5, 15, 16, 26, 36, 29}));
}

// The balances were 100, 90, 80 before the move. Once the 100 sits on day 20, "b" and "c" must
// become -10 and -20, so a run from the new day alone would leave them wrong.
TEST_F(CoinBookTest, ADayMovedLaterPutsTheRowsItCrossedRight) {
  add("03", 100, 0, "moved");
  add("10", 0, 10, "b");
  add("15", 0, 10, "c");
  ASSERT_TRUE(goToDescription("moved"));
  TCoinEntry e = book.CurrentEntry();
  e.day = "20";
  ASSERT_TRUE(book.StoreEntry(e, false));
  EXPECT_EQ(balances(), (std::vector<qint64>{-10, -20, 80}));
}

TEST_F(CoinBookTest, FullRunMendsBalancesAnotherWriterDamaged) {
  add("01", 100, 0);
  add("02", 0, 40);
  add("03", 10, 0);
  {
    // A second data set plays the other writer and spoils the three balances under record locks;
    // the block ends it before the book reads again.
    xDataSet other;
    OpenCoinBook(xServerPath(), other, false, "202401");
    xbase::Table& t = other.table();
    for (t.goTop(); !t.eof(); t.skip(1)) {
      xLockedWrite(t, [&] { t.replace("KVB13", 999.0); });
    }
  }
  book.table().table().refresh();
  // The result is the number of balances written: three here, and none on the second run because
  // they already agree.
  EXPECT_EQ(book.RecalcAll(), 3);
  EXPECT_EQ(balances(), (std::vector<qint64>{100, 60, 70}));
  EXPECT_EQ(book.RecalcAll(), 0) << "a run writes only the balances that differ";
}

// Each amount fits its own field, but the sum 1800000000 has ten digits and does not fit KVB13.
TEST_F(CoinBookTest, ABalanceTooWideForItsFieldStopsWithTheEnginesMessage) {
  add("01", 900000000, 0);
  try {
    add("02", 900000000, 0);
    FAIL() << "no overflow";
  } catch (const xbase::Error& e) {
    EXPECT_NE(std::string(e.what()).find("Numeric overflow in field KVB13"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("DB202401"), std::string::npos) << e.what();
  }
  // The error leaves the day order in place. Both rows are there, so the entry itself was written
  // before its balance failed.
  EXPECT_EQ(book.table().order(), 1);
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(CoinBookTest, StoredFieldsOfAnEntry) {
  TCoinEntry e;
  // Blanks around the day are dropped and it is padded, giving "07"; the empty income comes back
  // as "0".
  e.day = " 7 ";
  e.description = "식자재";
  e.remark = "시장";
  e.other = "메모";
  e.vat = true;
  e.expense = "11000";
  e.income = "";
  e.vatAmount = "1000";
  e.memo = "첫줄\r\n둘째줄";
  ASSERT_TRUE(book.StoreEntry(e, true));
  // After a store the book stands on the stored row, so CurrentEntry reads back what was just
  // written.
  const TCoinEntry got = book.CurrentEntry();
  EXPECT_EQ(got.day, "07");
  EXPECT_EQ(got.description, "식자재");
  EXPECT_EQ(got.remark, "시장");
  EXPECT_TRUE(got.vat);
  EXPECT_EQ(got.expense, "11000");
  EXPECT_EQ(got.income, "0");
  EXPECT_EQ(got.vatAmount, "1000");
  EXPECT_EQ(got.memo, "첫줄\r\n둘째줄");
  e.description = "😀";
  EXPECT_FALSE(book.StoreEntry(e, true)) << "text CP949 cannot hold is not stored";
}

// A ticked entry holds an eleventh of its amount as VAT, fraction dropped: 11000 gives 1000 and
// 100 gives 9. In the last case the negative expense is left out: 1100 / 11 = 100, where the sum
// 990 would give 90.
TEST(CoinRules, VatPart) {
  struct Case {
    bool ticked;
    const char* expense;
    const char* income;
    const char* vat;
  } cases[] = {{true, "11000", "0", "1000"},
               {true, "0", "100", "9"},
               {false, "11000", "0", "0"},
               {true, "0", "0", "0"},
               {true, "-110", "1100", "100"}};
  for (const Case& c : cases)
    EXPECT_EQ(xCoinVatPart(c.ticked, c.expense, c.income), c.vat) << c.expense << "/" << c.income;
}

TEST(CoinRules, MonthStepsAndKinds) {
  EXPECT_EQ((TCoinMonth{2024, 1}.stepped(-1).key()), "202312");
  EXPECT_EQ((TCoinMonth{2023, 12}.stepped(1).key()), "202401");
  EXPECT_EQ((TCoinMonth{2024, 5}.stepped(0).key()), "202405");
  EXPECT_EQ(TCoinMonth::ofDate("2019.07.31").key(), "201907");
  // Equal amounts on both sides count as expense, as 30 against 30 shows.
  EXPECT_EQ(xCoinKindOfCopy(100, 30), "수입");
  EXPECT_EQ(xCoinKindOfCopy(30, 30), "지출");
  EXPECT_EQ(xCoinKindOfRow(100, 0), "수입");
  EXPECT_EQ(xCoinKindOfRow(0, 1), "지출");
}

TEST_F(CoinBookTest, FindRule) {
  add("01", 1, 0, "가스", "");
  add("02", 1, 0, "가스", "LPG");
  add("03", 1, 0, "전기", "한전");
  book.table().setOrder(1);
  TCoinFindOptions o;
  o.partial = false;
  o.text = "가스";
  // True searches from the top of the month, false goes on after the current row.
  ASSERT_TRUE(book.FindNext(o, true));
  EXPECT_EQ(book.table().fieldText("KVB01"), "01") << "a blank remark matches by the description alone";
  EXPECT_FALSE(book.FindNext(o, false)) << "with a remark, the description alone does not match";
  // A search without a hit leaves the cursor at eof, so a caller that wants its row back has to
  // keep the position itself.
  EXPECT_TRUE(book.table().table().eof());
  // "가스" takes 4 bytes in CP949, so 8 blanks fill the description to 12 before the remark begins.
  // The small letters still match "LPG" until caseSensitive is set.
  o.text = xCP949PadRight("가스", 12) + "lpg";
  ASSERT_TRUE(book.FindNext(o, true));
  EXPECT_EQ(book.table().fieldText("KVB01"), "02") << "12-byte description, its blanks and the remark";
  o.caseSensitive = true;
  EXPECT_FALSE(book.FindNext(o, true));
  o.caseSensitive = false;
  o.partial = true;
  // A partial search looks into the remark too: "한" is found in "한전" on day 03.
  o.text = "한";
  ASSERT_TRUE(book.FindNext(o, true));
  EXPECT_EQ(book.table().fieldText("KVB01"), "03");
  o.text = "가";
  ASSERT_TRUE(book.FindNext(o, true));
  ASSERT_TRUE(book.FindNext(o, false));
  EXPECT_EQ(book.table().fieldText("KVB01"), "02") << "again finds the next match";
  EXPECT_FALSE(book.FindNext(o, false));
}

// Opening a month that has no table creates one, and the new table takes over sort order 3 from
// the month left behind.
TEST_F(CoinBookTest, VisitingAMonthCreatesItsTableAndKeepsTheSortOrder) {
  book.table().setOrder(3);
  book.Shown = book.Shown.stepped(-1);
  book.OpenCoinMonth();
  EXPECT_TRUE(QFileInfo::exists(xServerPath() + "/COIN/DB202312.DBF"));
  EXPECT_EQ(book.table().order(), 3);
  QStringList fields;
  for (const auto& f : book.table().table().fields()) fields << QString::fromStdString(f.name);
  // The names are compared in sequence, so a field added, dropped or moved in a new month's table
  // fails here.
  EXPECT_EQ(fields,
            (QStringList{"KVB01", "KVB02", "KVB03", "KVB04", "KVB05", "KVB09", "KVB11", "KVB12", "KVB13", "KVB14"}));
  EXPECT_EQ(book.table().tagNames(), (QStringList{"KVB01", "KVB02", "KVB03"}));
}

TEST_F(CoinBookTest, TwoProcessesSavingIntoOneMonthLeaveEveryBalanceRight) {
  add("15", 500, 0, "base");
  QProcess peer;
  peer.start(PLANNER_PEER, {"coin", "202401", "100", "7"});
  // Waiting for the start makes the peer's 100 saves overlap with the 100 below instead of coming
  // after them.
  ASSERT_TRUE(peer.waitForStarted());
  // A fixed seed gives the same number sequence in each run; the days stay within 1 to 28.
  std::mt19937 random(11);
  for (int i = 0; i < 100; ++i) {
    const int day = 1 + static_cast<int>(random() % 28);
    add(QString::number(day).toLatin1().constData(), random() % 2 ? 37 : 0, random() % 2 ? 0 : 13,
        QStringLiteral("me%1").arg(i));
  }
  ASSERT_TRUE(peer.waitForFinished(120000));
  EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
  book.table().table().refresh();
  // Checked through a data set opened afresh, so the balances are those on file and not the ones
  // the book holds.
  xDataSet check;
  OpenCoinBook(xServerPath(), check, false, "202401");
  xbase::Table& t = check.table();
  qint64 run = 0;
  int n = 0;
  for (t.goTop(); !t.eof(); t.skip(1), ++n) {
    // The balance is summed anew from income and expense along the walk, and each stored KVB13 has
    // to equal the sum so far.
    run += static_cast<qint64>(t.number("KVB11")) - static_cast<qint64>(t.number("KVB12"));
    EXPECT_EQ(static_cast<qint64>(t.number("KVB13")), run) << "row " << n;
  }
  // One base row, 100 rows from here and 100 from the peer: no save was lost.
  EXPECT_EQ(n, 201);
}

}  // namespace

namespace {

TEST_F(CoinBookTest, ALockNotHadInARunGivesTheEnginesErrorAndKeepsTheOrderAndRecord) {
  add("01", 10, 0, "a");
  add("02", 10, 0, "b");
  add("03", 10, 0, "c");
  xDataSet other;
  OpenCoinBook(xServerPath(), other, false, "202401");
  other.table().goBottom();
  // Locks the row of day 03. Saving day 01 also has to write the balances after it, so the run
  // reaches this record and cannot get its lock.
  other.table().lockRecord(other.table().recNo());
  // A short timeout lets the failing save give up after 200 ms.
  book.table().table().setLockTimeoutMs(200);
  book.table().setOrder(2);
  ASSERT_TRUE(goToDescription("a"));
  const uint32_t at = book.table().table().recNo();
  TCoinEntry e = book.CurrentEntry();
  e.income = "50";
  EXPECT_THROW(book.StoreEntry(e, false), xbase::Error);
  EXPECT_EQ(book.table().order(), 2);
  // Order and record are restored after the error too, so the caller still stands on the row it
  // was editing.
  EXPECT_EQ(book.table().table().recNo(), at);
  other.table().unlockRecord(other.table().recNo());
  book.RecalcAll();
  // 50, 60, 70 shows that the new income was stored although the save threw; the full run only had
  // to bring the balances into line.
  EXPECT_EQ(balances(), (std::vector<qint64>{50, 60, 70}));
}

}  // namespace
