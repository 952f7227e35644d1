// The three cash-book reports in text mode against golden files, and the
// Excel mode's titles.
#include "CashTestSupport.h"
#include "cashbook/uKVPrt91.h"
#include "cashbook/uKVPrt92.h"
#include "print/xPrtOn.h"
#include "text/xClock.h"
#include "testsupport/PrintedAmount.h"

#include <QRegularExpression>

namespace {

using ptest::Row;

// The reports run under this fixed time, so whatever they print from the clock matches the golden
// files on every run.
const QDateTime kNow(QDate(2024, 7, 1), QTime(9, 0));

// Makes one table row. The balance is stored as given and never worked out here, so a test that
// prints balances has to pass the right ones.
Row entry(const char* day, const char* d, const char* r, int income, int expense, bool vat = false, int vatPart = 0,
          int balance = 0) {
  return {{"KVB01", day},
          {"KVB02", QString::fromUtf8(d)},
          {"KVB03", QString::fromUtf8(r)},
          {"KVB04", "note"},
          {"KVB05", vat ? "VAT" : ""},
          {"KVB11", QString::number(income)},
          {"KVB12", QString::number(expense)},
          {"KVB13", QString::number(balance)},
          {"KVB14", QString::number(vatPart)}};
}

class CoinReports : public ::testing::Test {
 protected:
  void SetUp() override {
    // These balances start from 0 on the 15th and leave out the 10th, which lies before the
    // default period: -11000, then 110000 in makes 99000, 22000 out makes 77000 and 3300 out makes
    // 73700.
    ptest::addRows("202404",
                   {entry("10", "가스", "LPG", 0, 5000), entry("15", "식자재", "시장", 0, 11000, true, 1000, -11000),
                    entry("20", "매출", "현금", 110000, 0, true, 10000, 99000),
                    entry("20", "식자재", "마트", 0, 22000, false, 0, 77000),
                    entry("30", "가스", "LPG", 0, 3300, true, 300, 73700)});
    // May has no table, so the default period runs across a gap. The row of the 11th lies one day
    // behind its end and must not be printed.
    ptest::addRows("202406",
                   {entry("01", "매출", "현금", 50000, 0, false, 0, 50000),
                    entry("05", "식자재", "시장", 0, 7000, false, 0, 43000),
                    entry("10", "가스", "LPG", 0, 1100, true, 100, 41900), entry("11", "매출", "카드", 9999, 0)});
    ptest::installTemplate("KVPRT#91.txt");
    ptest::installTemplate("kvprt#92.txt");
    ptest::installTemplate("KVPRT#97.txt");
  }
  void period(TKVPrt91& p, const char* from = "2024.04.15", const char* to = "2024.06.10") {
    p.DateFrom = from;
    p.DateTo = to;
  }
  xFixedClock clock{kNow};
  ftest::RecordingMessages msgs;
};

TEST_F(CoinReports, PeriodAcrossMonthsWithBothSubtotalSections) {
  TKVPrt91 p;
  period(p);
  // With these set to "N" the subtotal sections are printed; the next test leaves the defaults and
  // gets none.
  p.NoKVB02 = p.NoKVB03 = p.NoKVB13 = "N";
  const QString out = ptest::printTo("p91.txt");
  p.Print("기간별 금전관리");
  ptest::expectGolden(out, "kvprt91_sections.txt");
  // Seven rows fall into the period under three descriptions; "식자재" comes on 04.15, 04.20 and
  // 06.05.
  ASSERT_EQ(p.Descriptions().entries().size(), 3u);
  EXPECT_EQ(p.Descriptions().entries()[0].count, 3) << "식자재 three times in the period";
}

TEST_F(CoinReports, PeriodWithoutSubtotalsEndsWithTheTotals) {
  TKVPrt91 p;
  period(p);
  const QString out = ptest::printTo("p91plain.txt");
  p.Print("기간별 금전관리");
  ptest::expectGolden(out, "kvprt91_plain.txt");
}

TEST_F(CoinReports, VatFilterTwoLeavesOutTheVatLinesAndVatRows) {
  TKVPrt91 p;
  period(p);
  p.Vat = "2";
  const QString out = ptest::printTo("p91vat.txt");
  p.Print("기간별 금전관리");
  const QString text = ptest::textLines(out).join("\n");
  EXPECT_FALSE(text.contains("지출분")) << text.toStdString();
  EXPECT_TRUE(text.contains("부가세가 포함되지 않은 자료만"));
  // This row and the one expected below share their description and differ in the VAT mark, so the
  // filter must go by the mark.
  EXPECT_FALSE(text.contains("2024.04.15 식자재")) << "a VAT row is left out";
  EXPECT_TRUE(text.contains("2024.04.20 식자재"));
}

TEST_F(CoinReports, StartDayAfterEndDayPrintsNoEntriesAndZeroTotals) {
  TKVPrt91 p;
  // Both days lie in a month that has rows, so the empty result comes from the reversed period and
  // not from an absent table.
  period(p, "2024.04.25", "2024.04.20");
  const QString out = ptest::printTo("p91none.txt");
  p.Print("기간별 금전관리");
  const QStringList lines = ptest::textLines(out);
  EXPECT_TRUE(lines.filter("2024.04.").filter("기간").size() == 1);
  // An entry line starts with blanks, its sequence number and the year; the period line does not
  // match this.
  EXPECT_TRUE(lines.filter(QRegularExpression("^  +\\d+ 2024")).isEmpty());
  EXPECT_FALSE(lines.filter("건수       0").isEmpty()) << lines.join("\n").toStdString();
}

TEST_F(CoinReports, APeriodWithoutAnyMonthTablePrintsTheHeaderAndZeroTotals) {
  TKVPrt91 p;
  // No month of this period has a table, and the report still has to print its header and totals.
  period(p, "2023.01.01", "2023.03.31");
  const QString out = ptest::printTo("p91empty.txt");
  p.Print("기간별 금전관리");
  const QStringList lines = ptest::textLines(out);
  EXPECT_FALSE(lines.filter("기간: 2023.01.01 ~ 2023.03.31").isEmpty());
  EXPECT_FALSE(lines.filter("건수       0").isEmpty()) << lines.join("\n").toStdString();
}

// The print engine leaves the sequence column out of Excel rows; the other
// eight titles head the sheet.
TEST_F(CoinReports, ExcelModeRowsCarryTheTitles) {
  TKVPrt91 p;
  period(p);
  ptest::printTo("p91.xls", "EXC");
  p.Print("기간별 금전관리");
  // In Excel mode the rows are read from the spool file, so the path returned by printTo is not
  // needed.
  const QVector<TxSpoolRecord> rows = xReadSpool(xSpoolFilePath());
  // The titles and at least one more record.
  ASSERT_GE(rows.size(), 2);
  const QString titles = xFromCP949(rows[0].joined());
  for (const char* t : {"적요일", "적요", "비고", "기타사항", "지출", "수입", "잔액", "부가세"})
    EXPECT_TRUE(titles.contains(QString::fromUtf8(t))) << t << " in " << titles.toStdString();
}

TEST_F(CoinReports, SummaryOfAnEmptyMonthAndDetailGivesTheTableBack) {
  xDataSet empty;
  OpenCoinBook(xServerPath(), empty, false, "202405");
  TKVPrt92 s;
  s.Table = &empty;
  const QString out = ptest::printTo("p92empty.txt");
  s.Print(xCoinMonthHead(2024, 5));
  ptest::expectGolden(out, "kvprt92_empty.txt");

  xDataSet april;
  OpenCoinBook(xServerPath(), april, false, "202404");
  // Tag 3 and the third row are a position the report would hardly end on by chance, so a report
  // that fails to restore them is noticed.
  april.setOrder(3);
  april.table().goTop();
  april.table().skip(2);
  const uint32_t at = april.table().recNo();
  TKVPrt92 s2;
  s2.Table = &april;
  const QString out2 = ptest::printTo("p92.txt");
  s2.Print(xCoinMonthHead(2024, 4));
  ptest::expectGolden(out2, "kvprt92_april.txt");
  EXPECT_EQ(april.order(), 3);
  EXPECT_EQ(april.table().recNo(), at);

  // Runs on the same data set after the summary, with the same tag and record expected afterwards.
  TKVPrt97 d;
  d.Table = &april;
  const QString out3 = ptest::printTo("p97.txt");
  d.Print(xCoinMonthHead(2024, 4));
  ptest::expectGolden(out3, "kvprt97_april.txt");
  EXPECT_EQ(april.order(), 3);
  EXPECT_EQ(april.table().recNo(), at);
}

TEST_F(CoinReports, DetailShowsTheDescriptionOnlyOnAGroupsFirstLineAcrossAPageBreak) {
  std::vector<Row> rows;
  // All 80 rows share one day and one description, making a single group longer than a page; the
  // remarks r01 to r80 make each line countable.
  for (int i = 1; i <= 80; ++i)
    rows.push_back(entry("03", "식자재", QString("r%1").arg(i, 2, 10, QChar('0')).toUtf8().constData(), 0, 100));
  ptest::addRows("202402", rows);
  xDataSet feb;
  OpenCoinBook(xServerPath(), feb, false, "202402");
  TKVPrt97 d;
  d.Table = &feb;
  const QString out = ptest::printTo("p97long.txt");
  d.Print(xCoinMonthHead(2024, 2));
  const QStringList lines = ptest::textLines(out);
  // One hit over all pages: the description is not repeated at the top of the second page.
  EXPECT_EQ(lines.filter("식자재").size(), 1) << lines.join("\n").toStdString();
  // This text belongs to the page header, so its count tells the number of pages.
  EXPECT_GE(lines.filter("해당년월").size(), 2) << "two pages";
  EXPECT_EQ(lines.filter(QRegularExpression("r\\d\\d ")).size(), 80);
}

// The period list's totals are the sums of the lines printed above them and
// of the stored rows, and so are the subtotals by description and by remark:
// income and expense with and without VAT, refunds, amounts at the whole
// width of the fields, more rows than a page holds.
TEST_F(CoinReports, TotalsAreTheSumsOfThePrintedLinesAndTheStoredRows) {
  // Replaces the shipped template with a bare form: the field values stand between bars behind a
  // letter that names the kind of line, so the output can be split and added up without knowing
  // the real layout.
  QStringList form(21, QString());
  form[7] = "D|.KVB11|.KVB12|.KVB05";
  // Two form lines carry the same text, so the sums do not depend on which of them is printed for
  // a group.
  form[9] = form[10] = "G|.TCNT|.TLB11|.TLB12";
  form[12] = form[13] = "R|.TCNT|.TLB11|.TLB12";
  form[14] = "S|.HCNT|.HLB11|.HLB12|.HLB13|.HLB05_I|.HLB05_O|.HLB05";
  ftest::writeFile(xServerPath() + "/sys/KVPRT#91.txt", xToCP949(form.join("\r\n") + "\r\n"));
  // The minus sign takes a place too: -99999999 fills nine characters just as 999999999 does.
  const qint64 full = 999999999, low = -99999999, vatFull = 99999999;  // the widths of KVB11 and KVB14
  struct Line {
    qint64 income, expense;
    bool vat;
    qint64 vatPart;
  };
  struct Case {
    const char* name;
    const char* month;
    std::vector<Line> lines;
  };
  std::vector<Case> cases = {
      {"income and expense with and without VAT",
       "202501",
       {{110000, 0, true, 10000}, {0, 22000, true, 2000}, {0, 5000, false, 0}, {9999, 0, false, 0}}},
      {"refunds", "202502", {{-5000, 0, false, 0}, {0, -11000, true, -1000}, {30000, 0, true, 3000}}},
      {"amounts at the whole width of the fields",
       "202503",
       {{full, 0, true, vatFull}, {0, full, true, vatFull}, {low, 0, false, 0}, {0, low, true, -9999999}}},
  };
  Case many{"more rows than a page holds", "202504", {}};
  // Odd rows are income and even rows expense, with VAT on every third. The other rows also store
  // a VAT part, which must stay out of the totals.
  for (int i = 0; i < 120; ++i) many.lines.push_back({i % 2 ? 1000 * i : 0, i % 2 ? 0 : 700 + i, i % 3 == 0, i});
  cases.push_back(many);
  // An income or expense column is blank on the lines of the other side.
  auto number = [](const QString& text) { return odtest::printedAmount(text, odtest::BlankAmount::IsZero); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Row> rows;
    qint64 income = 0, expense = 0, vatIn = 0, vatOut = 0;
    int n = 0;
    for (const Line& l : c.lines) {
      // Days run from 1 to 28 and then repeat; the remainders by 3 and by 2 mix two descriptions
      // with two remarks, so both kinds of subtotal have more than one group.
      Row r = entry(QString::asprintf("%02d", 1 + n % 28).toLatin1().constData(), n % 3 ? "식자재" : "매출",
                    n % 2 ? "시장" : "현금", 0, 0, l.vat);
      ++n;
      for (auto& [field, value] : r) {
        if (field == "KVB11") value = QString::number(l.income);
        if (field == "KVB12") value = QString::number(l.expense);
        if (field == "KVB14") value = QString::number(l.vatPart);
      }
      rows.push_back(r);
      income += l.income;
      expense += l.expense;
      // A VAT part goes to the expense side only when the expense is above zero. In the refunds
      // case the expense of -11000 puts its -1000 on the income side, which with 3000 makes 2000
      // there and 0 on the other.
      if (l.vat) (l.expense <= 0 ? vatIn : vatOut) += l.vatPart;
    }
    ptest::addRows(c.month, rows);
    TKVPrt91 p;
    const QString m = QString::fromLatin1(c.month);
    p.DateFrom = m.left(4) + "." + m.mid(4) + ".01";
    // No row lies after day 28, so 31 takes in the whole month, also where the month is shorter.
    p.DateTo = m.left(4) + "." + m.mid(4) + ".31";
    p.NoKVB02 = p.NoKVB03 = p.NoKVB13 = "N";
    const QString out = ptest::printTo("sums91-" + m + ".txt");
    p.Print("t");
    // The three places are row count, income and expense, in the order of the printed columns.
    std::vector<qint64> lines(3, 0), byDescription(3, 0), byRemark(3, 0), sums;
    qint64 printedVatIn = 0, printedVatOut = 0;
    for (const QString& line : ptest::textLines(out)) {
      // Splitting an empty line still gives one part, so parts[0] exists for every line.
      const QStringList parts = line.split('|');
      if (parts[0] == "D" && parts.size() == 4) {
        ++lines[0];
        lines[1] += number(parts[1]);
        lines[2] += number(parts[2]);
        (number(parts[2]) <= 0 ? printedVatIn : printedVatOut) += number(parts[3]);
      } else if ((parts[0] == "G" || parts[0] == "R") && parts.size() == 4) {
        // Each section covers all rows once, so its groups must add up to the same three numbers
        // as the detail lines.
        std::vector<qint64>& to = parts[0] == "G" ? byDescription : byRemark;
        for (int k = 0; k < 3; ++k) to[size_t(k)] += number(parts[1 + k]);
      } else if (parts[0] == "S" && parts.size() == 8) {
        for (int k = 1; k < 8; ++k) sums.push_back(number(parts[k]));
      }
    }
    // The totals are appended and not added up, so a totals line printed twice would give 14
    // values and fail here.
    ASSERT_EQ(sums.size(), 7u);
    EXPECT_EQ(lines, (std::vector<qint64>{qint64(c.lines.size()), income, expense}));
    EXPECT_EQ((std::vector<qint64>{sums[0], sums[1], sums[2]}), lines);
    EXPECT_EQ(byDescription, lines);
    EXPECT_EQ(byRemark, lines);
    // The refunds case gives 25000 - (-11000) = 36000.
    EXPECT_EQ(sums[3], sums[1] - sums[2]);
    EXPECT_EQ((std::vector<qint64>{sums[4], sums[5], sums[6]}),
              (std::vector<qint64>{printedVatIn, printedVatOut, printedVatOut - printedVatIn}));
    // The checks above compare printed values with each other; these two tie the VAT sums to the
    // stored rows.
    EXPECT_EQ(printedVatIn, vatIn);
    EXPECT_EQ(printedVatOut, vatOut);
  }
}

}  // namespace
