// The cash book's Excel import, row by row.
#include "CashTestSupport.h"
#include "cashbook/uKVCoinImport.h"

namespace {

// Each test starts with one row in March 2024 and an importer bound to the open table.
class CoinImport : public ::testing::Test {
 protected:
  void SetUp() override {
    ptest::addRows("202403", {{{"KVB01", "05"},
                               {"KVB02", "가스"},
                               {"KVB03", "LPG"},
                               {"KVB05", "VAT"},
                               {"KVB12", "1000"},
                               {"KVB13", "-1000"}}});
    OpenCoinBook(xServerPath(), month, false, "202403");
    month.setOrderByName("KVB02");
    imp.Table = &month;
  }
  // One sheet row in the importer's column order, with the expense before the income; the seventh
  // and eighth cells are the same for every row.
  QStringList cells(const QString& day, const QString& d, const QString& r, const QString& out = "0",
                    const QString& in = "0", const QString& bal = "0", const QString& memo = QString()) {
    return {day, d, r, out, in, bal, "0", "기타", memo};
  }
  // Counts by walking the table, which leaves it at its end; a test has to move to a row before
  // reading fields.
  int live() {
    int n = 0;
    for (month.table().goTop(); !month.table().eof(); month.table().skip(1)) ++n;
    return n;
  }
  xDataSet month;
  TKVCoinImport imp;
};

TEST_F(CoinImport, AnswersPerRow) {
  struct Case {
    const char* what;
    QString mode;
    QStringList cells;
    const char* answer;
    int rows;
  };
  // The cases share one table and build on each other, so their order matters: the first two keep
  // the single row, the third adds one, and the last two add none. A typed "5" has to meet the
  // stored "05", as do " 5" and "가스 " with their extra blanks.
  const Case cases[] = {
      {"equal day, description and remark under skip", "skip", cells("5", "가스", "LPG", "2000"), "D", 1},
      {"the same under over rewrites the row", "over", cells(" 5", "가스 ", "LPG", "2000", "0", "777"), "N", 1},
      {"a day without a description is imported", "skip", cells("7", "", ""), "N", 2},
      {"neither day nor description", "over", cells("", " ", "x"), "E", 2},
      {"text CP949 cannot hold", "over", cells("8", "가스😀", ""), "E", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(imp.ImportRow(c.mode, c.cells), c.answer) << c.what;
    EXPECT_EQ(live(), c.rows) << c.what;
  }
  month.setOrderByName("KVB01");
  month.table().goTop();
  EXPECT_EQ(month.fieldText("KVB01"), "05");
  EXPECT_EQ(month.table().number("KVB12"), 2000);
  EXPECT_EQ(month.table().number("KVB13"), 777) << "the sheet's balance is stored as it is";
  EXPECT_EQ(month.fieldText("KVB05"), "VAT") << "KVB05 is not imported";
  // Two rows were answered "E", but only the one with the unencodable text is listed as refused.
  EXPECT_EQ(imp.Refused.size(), 1);
  EXPECT_TRUE(imp.RefusedNote().contains("😀"));
}

TEST_F(CoinImport, MemoLineFeedsBecomeCrLfAndTextsAreCutBetweenCharacters) {
  // Seven syllables take 14 bytes in CP949; the field's 12 bytes end exactly after the sixth.
  ASSERT_EQ(imp.ImportRow("over", cells("9", "가나다라마바사", "비고", "0", "5", "0", "첫줄\n둘째줄")), "N");
  month.setOrderByName("KVB01");
  // In day order the new row "09" stands behind the fixture's "05", so it is the last one.
  month.table().goBottom();
  EXPECT_EQ(month.fieldText("KVB02"), "가나다라마바") << "12 bytes, never half a character";
  EXPECT_EQ(xFromCP949(QByteArray::fromStdString(month.table().memo("KVB09"))), "첫줄\r\n둘째줄");
}

}  // namespace
