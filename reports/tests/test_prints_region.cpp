// Reports 8 and "a": the work table of sales per postcode and product with
// its subtotals, and the orders per delivery person over the day tables of
// a range.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QRegularExpression>
#include <tuple>

#include "MenuTestSupport.h"
#include "tables/uLibDQ.h"
#include "foundation/tests/test_print_support.h"
#include "menuprints/uDQPrt39.h"
#include "menuprints/uDQPrt43.h"
#include "menu/uDQRep34.h"
#include "menu/uDQRep39.h"
#include "menu/uDQRep43.h"
#include "excel/uDBF2Excel.h"
#include "print/xDBReport.h"
#include "testsupport/PrintedAmount.h"
#include "testsupport/RequiredTools.h"
#include "testsupport/XlrdSheet.h"

using namespace mtest;

#include <vector>

namespace {

// The month goes into the third member of the scope. The period ends stay empty, and xRep43Range
// derives them where they are needed.
TRepScope march() { return {TRepScopeKind::Month, {}, "2024.03", {}, {}}; }

// ---- report "a" -------------------------------------------------------------------

struct Order {
  const char* person;
  qint64 amount;
  bool cancelled = false;
};

// A day table DATA/<file> holding the orders.
void dayTable(const QString& file, const std::vector<Order>& orders) {
  QDir().mkpath(xServerPath() + "/DATA");
  {
    xDataSet ds;
    ASSERT_TRUE(CreateDayTable(ds, xServerPath() + "/DATA/" + file));
  }
  xDataSet ds;
  OpenDayTable(xServerPath(), ds, false, file);
  for (const Order& o : orders)
    ftest::appendRow(ds, {{"DQD07", QString::fromUtf8(o.person)},
                          {"DQD10", QString::number(o.amount)},
                          {"DQDK3", o.cancelled ? "D" : ""}});
}

// Lays down the day tables of 1, 3 and 4 March and leaves 2 March without one. Across them the
// live orders are five, worth 26,000. A test that needs other figures adds a day of its own and
// prints a range that fits it.
class DeliveryPrints : public ::testing::Test {
 protected:
  void SetUp() override {
    dayTable("P240301.DBF", {{"김", 5000}, {"이", 5000}, {"", 3000}});
    dayTable("P240303.DBF", {{"김", 12000}, {"이", 2000, true}});
    // The file name is in lower case on purpose: the search for day tables has to find it like the
    // others.
    dayTable("p240304.dbf", {{"김", 1000}});
  }
  // An empty name prints every person, otherwise the orders of the named person alone. The
  // messages and totals are copied into the fixture, because the print and its recorder end with
  // this call.
  QStringList run(const QString& from, const QString& to, const QString& name = QString(), int copies = 0,
                  const QString& file = QStringLiteral("out.txt")) {
    TextRun r(file, copies);
    TDQPrt43 prt;
    prt.FromDate = from;
    prt.ToDate = to;
    prt.Name = name;
    prt.Table = &m_day;
    prt.Execute(xRep43Title({TRepScopeKind::Period, {}, {}, from, to}));
    messages = r.messages.texts;
    totals = prt.Totals();
    return r.lines();
  }
  // No test opens this data set. It is handed to the print as it is.
  xDataSet m_day;
  QStringList messages;
  QVector<TDeliverySum> totals;
  FixedClock clock;
  printtest::NoPrinters printers;
  Tables t;
};

// The three orders of 김 come from three different day tables: 5,000 + 12,000 + 1,000. The 2,000 of
// 이 on 3 March is cancelled and appears neither in the count nor in the amount. The blank person
// sorts before the names.
TEST_F(DeliveryPrints, LiveOrdersPerPersonOverTheRange) {
  copyTemplate("DQPRT#43.txt");
  const QStringList lines = run("2024.03.01", "2024.03.04");
  ASSERT_EQ(totals.size(), 3);
  EXPECT_EQ(totals[0].Name, "");
  EXPECT_EQ(totals[0].Count, 1);
  EXPECT_EQ(totals[0].Amount, 3000);
  EXPECT_EQ(totals[1].Name, "김");
  EXPECT_EQ(totals[1].Count, 3);
  EXPECT_EQ(totals[1].Amount, 18000);
  EXPECT_EQ(totals[2].Name, "이");
  EXPECT_EQ(totals[2].Count, 1);
  EXPECT_EQ(totals[2].Amount, 5000);
  expectGolden(lines, "report43.txt");
}

TEST_F(DeliveryPrints, ANineDigitAmountKeepsItsDistanceFromTheCount) {
  // 111 deliveries of one person worth 203,136,498: the count's field is
  // wider than its token, the amount fills its column.
  std::vector<Order> orders(111, Order{"박", 1830000});
  // The last order takes the remainder: 203,136,498 - 110 * 1,830,000 = 1,836,498.
  orders.back().amount = 203136498 - 110 * 1830000;
  dayTable("P240305.DBF", orders);
  copyTemplate("DQPRT#43.txt");
  const QStringList lines = run("2024.03.05", "2024.03.05");
  ASSERT_EQ(totals.size(), 1);
  EXPECT_EQ(totals[0].Count, 111);
  EXPECT_EQ(totals[0].Amount, 203136498);
  // One blank has to remain between the three-digit count and the eleven characters of the amount.
  EXPECT_TRUE(lines.join('\n').contains("111 203,136,498")) << lines.join('\n').toStdString();
}

TEST_F(DeliveryPrints, TwoCopiesPrintTheSameFigures) {
  numberedTemplate("DQPRT#43.txt", 14, ".NAME1|.CNT1|.MON1|.NAME2|.CNT2|.CNTALL|.MONALL");
  const QStringList lines = run("2024.03.01", "2024.03.04", QString(), 2);
  QStringList sevens;
  for (const QString& l : lines)
    if (l.startsWith("07") || l.startsWith("08")) sevens << QString(l.mid(3)).remove(' ');
  // Three persons fill line 7; the totals come on line 8.
  const QString seven = "|1|3,000|김|3||";
  const QString eight = "|||||5|26,000";
  EXPECT_EQ(sevens, QStringList({seven, eight, seven, eight}));
}

// The range reaches to the end of the month, past the last day table, and the days without one are
// passed over. The amounts are written without separators.
TEST_F(DeliveryPrints, ExcelRowPerPersonInNameOrder) {
  copyTemplate("DQPRT#43.txt");
  ExcelRun excel;
  TDQPrt43 prt;
  prt.FromDate = "2024.03.01";
  prt.ToDate = "2024.03.31";
  prt.Table = &m_day;
  prt.Execute("x");
  const QVector<TxSpoolRecord> rows = excel.rows();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(xFromCP949(rows[0].joined()), "배달자명||합계금액||건수||");
  EXPECT_EQ(xFromCP949(rows[1].joined()), "||3000||1||");
  EXPECT_EQ(xFromCP949(rows[2].joined()), "김||18000||3||");
  EXPECT_EQ(xFromCP949(rows[3].joined()), "이||5000||1||");
}

TEST_F(DeliveryPrints, ExcelFileWithTwoCopiesHoldsEachPersonOnceAsNumbers) {
  // Names and amounts as wide as their fields (10 bytes, 8 digits), a
  // negative amount, a sum wider than the field and a count of thousands.
  const char* full = "가나다라마";
  // The two full amounts add up to 199,999,998, nine digits where the field holds eight. The sum
  // of 박 is -9,999,999 + 1 = -9,999,998.
  std::vector<Order> orders{{full, 99999999}, {full, 99999999}, {"박", -9999999}, {"박", 1}};
  for (int i = 0; i < 1234; ++i) orders.push_back({"최", 500});
  dayTable("P240310.DBF", orders);
  copyTemplate("DQPRT#43.txt");

  // Excel mode with two copies kept from a paper print; the export window
  // saves through its save dialog into DOC, as at the shop.
  xRegisterExcelExport();
  // Takes the export handler away when the test ends, also when a fatal check leaves it early, so
  // that later tests do not open the export window.
  struct Unregister {
    ~Unregister() { xSetExcelExportHandler(nullptr); }
  } unregister;
  ftest::RecordingMessages msgs(false);  // not opened afterwards
  TxPageSetupChoice c;
  c.mode = "EXC";
  c.copies = 2;
  c.showResult = true;
  xPushPageSetupChoice(c);
  QString saved;
  // Both pollers are set up before the call that opens their window, since a modal window keeps
  // that call from returning. The outer one waits during Execute, the inner one during the F6 key.
  // The file name is read before the window is closed, and closing it lets Execute go on.
  ftest::ModalPoller<TFormDBF2Excel> exportWindow([&](TFormDBF2Excel& f) {
    // QFileDialog declares accept as protected while QDialog has it public. The call is virtual,
    // so the file dialog's own version still runs.
    ftest::ModalPoller<QFileDialog> saveDialog([](QFileDialog& d) { static_cast<QDialog&>(d).accept(); });
    QTest::keyClick(&f, Qt::Key_F6);
    saved = f.SavedFile;
    f.close();
  });
  TDQPrt43 prt;
  prt.FromDate = "2024.03.10";
  prt.ToDate = "2024.03.10";
  prt.Table = &m_day;
  prt.Execute("x");
  // Two copies were asked for, but the export window may open just once.
  ASSERT_EQ(exportWindow.seen, 1);
  ASSERT_FALSE(saved.isEmpty()) << msgs.texts.join('\n').toStdString();
  EXPECT_TRUE(saved.startsWith(xProgramFolder() + "DOC/")) << saved.toStdString();

  const testsupport::XlrdSheet sheet = testsupport::readWithXlrd(saved);
  // An absent reader is handled apart from a read error, so it does not look like a damaged sheet.
  if (sheet.readerMissing) OD_SKIP_WITHOUT_TOOL(sheet.error.toStdString());
  ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
  ASSERT_EQ(sheet.sheets, 1);
  // The persons stand in name order with the sums of one copy; 1,234 orders of 500 make 617,000. A
  // double holds whole numbers of this size exactly, so they can be compared for equality.
  struct Row {
    const char* name;
    double amount, count;
  } want[] = {{full, 199999998, 2}, {"박", -9999998, 2}, {"최", 617000, 1234}};
  ASSERT_EQ(sheet.rows.size(), 4);  // the titles and one row per person
  QStringList titles;
  for (const testsupport::XlrdCell& cell : sheet.rows[0]) titles << cell.text;
  EXPECT_EQ(titles, QStringList({"배달자명", "합계금액", "건수"}));
  for (int r = 0; r < 3; ++r) {
    const QVector<testsupport::XlrdCell>& row = sheet.rows[r + 1];
    ASSERT_EQ(row.size(), 3) << r;
    EXPECT_EQ(row[0].kind, QStringLiteral("text")) << r;
    EXPECT_EQ(row[0].text, QString::fromUtf8(want[r].name)) << r;
    // Amounts and counts have to be stored as number cells. A text cell showing the same digits
    // fails here.
    EXPECT_EQ(row[1].kind, QStringLiteral("number")) << r;
    EXPECT_EQ(row[1].number, want[r].amount) << r;
    EXPECT_EQ(row[2].kind, QStringLiteral("number")) << r;
    EXPECT_EQ(row[2].number, want[r].count) << r;
  }
}

// Each case checks which days and persons are taken and how the names spread over lines of three.
// A name that never occurs still prints a page with zero totals, because the day tables themselves
// were found.
TEST_F(DeliveryPrints, RangesNamesAndColumns) {
  numberedTemplate("DQPRT#43.txt", 14, ".NAME1|.NAME2|.NAME3|.CNTALL|.MONALL");
  dayTable("P240331.DBF", {{"박", 700}, {"최", 800}});
  // The file name has a two-digit year, and 98 has to be read as 1998.
  dayTable("P980101.DBF", {{"정", 100}});
  struct Case {
    const char *from, *to, *name;
    QStringList sevens;  // line 7 after the blanks are removed
    const char* eight;
  } cases[] = {
      {"2024.03.01", "2024.03.04", "홍", {"|||0|0"}, "0|0"},                          // a name that never occurs
      {"2024.03.01", "2024.03.31", "", {"|김|박||", "이|최||7|27,500"}, "7|27,500"},  // five names: 3 + 2
      {"2024.03.03", "2024.03.31", "김", {"김|||2|13,000"}, "2|13,000"},
      {"1990.01.01", "1998.01.01", "", {"정|||1|100"}, "1|100"},  // the search starts at 1998.01.01
  };
  for (const Case& c : cases) {
    const QStringList lines = run(c.from, c.to, QString::fromUtf8(c.name));
    QStringList sevens;
    QString eight;
    for (const QString& l : lines) {
      if (l.startsWith("07")) sevens << QString(l.mid(3)).remove(' ');
      if (l.startsWith("08")) eight = QString(l.mid(3)).remove(' ').section('|', 3);
    }
    EXPECT_EQ(sevens, c.sevens) << c.from << " " << c.name;
    EXPECT_EQ(eight, QString::fromUtf8(c.eight)) << c.from << " " << c.name;
    EXPECT_FALSE(messages.contains(TDQPrt43::NoDataMessage()));
  }
  // A month covers its days 01 to 31.
  QString from, to;
  xRep43Range(march(), from, to);
  EXPECT_EQ(from, "2024.03.01");
  EXPECT_EQ(to, "2024.03.31");
}

// The first range runs backwards and the second covers a month without day tables. Both have to
// end with exactly one message, before an output file is created.
TEST_F(DeliveryPrints, NoDayTableGivesTheMessageAndNoOutput) {
  copyTemplate("DQPRT#43.txt");
  for (auto [from, to] : {std::pair{"2024.03.04", "2024.03.01"}, std::pair{"2024.05.01", "2024.05.31"}}) {
    TextRun r;
    TDQPrt43 prt;
    prt.FromDate = from;
    prt.ToDate = to;
    prt.Table = &m_day;
    prt.Execute("x");
    ASSERT_EQ(r.messages.texts.size(), 1);
    EXPECT_EQ(r.messages.texts[0], TDQPrt43::NoDataMessage());
    EXPECT_FALSE(QFileInfo::exists(r.path));
    // The print stopped early, so a page setup choice may be left over. It is cleared here so that
    // the next round starts with its own.
    xClearPageSetupChoices();
  }
}

TEST_F(DeliveryPrints, DamagedDayTableStopsThePrint) {
  copyTemplate("DQPRT#43.txt");
  // Six bytes are too few for the header of a DBF file. The damaged day lies between two readable
  // ones, so the print meets it in the middle of the range.
  ftest::writeFile(xServerPath() + "/DATA/P240302.DBF", QByteArray("\x03short", 6));
  const QStringList lines = run("2024.03.01", "2024.03.04");
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.join("\n").contains("P240302")) << messages.join("\n").toStdString();
  // 26,000 is the sum of the readable days. If it were printed, the damaged day would have been
  // passed over as if it had held no orders.
  EXPECT_TRUE(lines.filter("26,000").isEmpty());
}

// ---- report 8 --------------------------------------------------------------------------

// Report "a": the total count and amount are the sums of the persons'
// figures printed above them and of the live orders stored in the day
// tables: cancelled orders, a blank person, returns, more persons than a
// line holds, and amounts at the whole width of the field.
TEST_F(DeliveryPrints, TotalsAreTheSumsOfThePersonsAndOfTheStoredOrders) {
  numberedTemplate("DQPRT#43.txt", 14, ".NAME1|.CNT1|.MON1|.NAME2|.CNT2|.MON2|.NAME3|.CNT3|.MON3|.CNTALL|.MONALL");
  // Both values fill eight characters: eight digits, or a minus sign and seven digits.
  const qint64 full = 99999999, low = -9999999;  // the widths of DQD10
  struct Case {
    const char* name;
    // None of these days is among the tables of SetUp, so a range of this single day reads the
    // orders of the case and nothing else.
    const char* day;  // the case's own day table
    std::vector<Order> orders;
  };
  const std::vector<Case> cases = {
      {"persons, a blank one and cancelled orders",
       "P240310.DBF",
       {{"김", 5000}, {"이", 7000}, {"", 3000}, {"김", 9000, true}, {"박", 1000}}},
      {"returns", "P240311.DBF", {{"김", -5000}, {"김", 2000}, {"이", -300}}},
      {"more persons than a line holds and the whole width",
       "P240312.DBF",
       {{"가", full},
        {"나", full},
        {"다", low},
        {"라", full},
        {"마", low},
        {"바", full},
        {"사", full},
        {"가", full},
        {"나", low, true}}},
  };
  // A person's column is blank where the person had no order.
  auto number = [](const QString& text) { return odtest::printedAmount(text, odtest::BlankAmount::IsZero); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dayTable(QString::fromLatin1(c.day), c.orders);
    qint64 storedCount = 0, storedAmount = 0;
    for (const Order& o : c.orders) {
      // The expected sums are built from the orders by the same rule the print must follow. In the
      // first case the 9,000 is left out, and four orders worth 16,000 remain.
      if (o.cancelled) continue;
      ++storedCount;
      storedAmount += o.amount;
    }
    // Takes the day out of the file name: "P240310.DBF" gives "10" and so "2024.03.10".
    const QString date = "2024.03." + QString::fromLatin1(c.day).mid(5, 2);
    const QStringList lines = run(date, date, QString(), 0, QStringLiteral("p43-%1.txt").arg(date));
    qint64 count = 0, amount = 0;
    // This local list hides the fixture's member of the same name, which run() has just filled.
    // The check is about the printed page.
    QStringList totals;
    for (const QString& line : lines) {
      const QStringList parts = QString(line.mid(3)).remove(' ').split('|');
      // Eleven parts are three persons of three fields each and the two totals. Lines of any other
      // shape are passed over.
      if (parts.size() != 11) continue;
      if (line.startsWith("07 "))
        for (int k = 0; k < 3; ++k) {
          count += number(parts[1 + 3 * k]);
          amount += number(parts[2 + 3 * k]);
        }
      if (line.startsWith("08 ")) totals = parts;
    }
    ASSERT_EQ(totals.size(), 11);
    // The total must match the persons printed above it and also the stored orders. In the widest
    // case six full amounts and two negative ones give eight orders worth 579,999,996.
    EXPECT_EQ(number(totals[9]), count);
    EXPECT_EQ(number(totals[10]), amount);
    EXPECT_EQ(count, storedCount);
    EXPECT_EQ(amount, storedAmount);
  }
}

// Customers 1 and 2 live in one district under different postcodes, and customer 3 in another
// province. Customer 4 has no postcode and the sale of customer 0 has no customer at all; both end
// up under the postcode "xxx-   ". fill() builds the work table from these sales, and the tests
// read it back or print it.
class RegionPrints : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureTables({"POSTCODE", "DQP"});
    OpenPostCode(xServerPath(), post, false);
    for (auto [zip, sido, gugun, dong] :
         {std::tuple{"135-080", "서울", "강남구", "역삼동"}, std::tuple{"135-081", "서울", "강남구", "역삼1동"},
          std::tuple{"612-020", "부산", "해운대구", "우동"}})
      ftest::appendRow(post, {{"ZIPCODE", zip},
                              {"SIDO", QString::fromUtf8(sido)},
                              {"GUGUN", QString::fromUtf8(gugun)},
                              {"DONG", QString::fromUtf8(dong)}});
    // The work table finds province, district and quarter by postcode, so the table is put in that
    // order before it is used.
    post.setOrderByName("ZIPCODE");
    addCustomer(t.dqm, 1, {{"KVM01", "가"}, {"KVM31", "135-080"}});
    addCustomer(t.dqm, 2, {{"KVM01", "나"}, {"KVM31", "135-081"}});
    addCustomer(t.dqm, 3, {{"KVM01", "다"}, {"KVM31", "612-020"}});
    addCustomer(t.dqm, 4, {{"KVM01", "라"}});
    addSale(t.dqh, {"2024.03.02", "12:00", 1, "A001", "짜장", 2, 10000});
    addSale(t.dqh, {"2024.03.03", "12:00", 2, "A002", "짬뽕", 1, 6000});
    addSale(t.dqh, {"2024.03.04", "12:00", 1, "A001", "짜장", 1, 5000});
    addSale(t.dqh, {"2024.03.05", "12:00", 3, "A001", "짜장", 1, 5000});
    addSale(t.dqh, {"2024.03.06", "12:00", 4, "A002", "짬뽕", 2, 12000});
    addSale(t.dqh, {"2024.03.07", "12:00", 0, "A002", "짬뽕", 1, 6000});
    // The one sale outside March. It must be absent from the March figures and is the single row
    // of April.
    addSale(t.dqh, {"2024.04.01", "12:00", 1, "A001", "짜장", 1, 9000});
    t.dqm.setOrderByName("KVM05");
    OpenDQPTable(xServerPath(), dqp, true);
  }
  // The sales are put in date order and narrowed to the scope before the work table is built. The
  // date order matters for the result, because the first sale of a group gives it its product
  // name.
  void fill(const TRepScope& scope) {
    t.dqh.setOrderByName("DQH01");
    xbase::setQuery(t.dqh.table(), xRep34Filter(scope, ""));
    xFillRegionTable(t.dqh, t.dqm, post, dqp);
  }
  // Reads the work table in postcode order, one text per row: postcode, product name, quantity,
  // amount and quarter. The postcode is padded to seven characters, so the one for unknown
  // customers always reads "xxx-   ".
  QStringList workRows() {
    QStringList out;
    dqp.setOrderByName("DQP01");
    for (dqp.table().goTop(); !dqp.table().eof(); dqp.table().skip(1))
      out << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(dqp.fieldText("DQP01").leftJustified(7), dqp.fieldText("DQP03"), dqp.fieldText("DQP04").trimmed(),
                      dqp.fieldText("DQP05").trimmed(), dqp.fieldText("DQP08"));
    return out;
  }
  FixedClock clock;
  printtest::NoPrinters printers;
  Tables t;
  xDataSet post, dqp;
};

TEST_F(RegionPrints, WorkTablePerPostcodeAndProduct) {
  // A deleted sales row counts nowhere.
  addSale(t.dqh, {"2024.03.08", "12:00", 1, "A001", "짜장", 5, 50000});
  xbase::Table& h = t.dqh.table();
  h.lockRecord(h.recNo());
  h.deleteRecord();
  h.unlockRecord(h.recNo());
  fill(march());
  // The first row joins two sales, 2 + 1 pieces and 10,000 + 5,000. The last one joins customer 4
  // and the unknown customer, 2 + 1 pieces and 12,000 + 6,000. The deleted 50,000 is in neither.
  EXPECT_EQ(workRows(), QStringList({"135-080|짜장|3|15000|역삼동", "135-081|짬뽕|1|6000|역삼1동",
                                     "612-020|짜장|1|5000|우동", "xxx-   |짬뽕|3|18000|"}));
  // Another month empties the table first.
  fill({TRepScopeKind::Month, {}, "2024.04", {}, {}});
  EXPECT_EQ(workRows(), QStringList({"135-080|짜장|1|9000|역삼동"}));
  // A month without sales still has to empty the table, or the April row would remain.
  fill({TRepScopeKind::Month, {}, "2024.05", {}, {}});
  EXPECT_TRUE(workRows().isEmpty());
}

// The name of a work row is that of its first sales row in date order, not
// in file order; a deleted customer counts under the blank postcode, whether
// the customers are read in one pass (few in the table) or looked up by
// number (many in the table, few of them buying).
TEST_F(RegionPrints, NamesInDateOrderAndCustomersReadOrLookedUpAlike) {
  // Stored last but dated first, with the same product code as the other sales of 짜장. Its name
  // must therefore win for the row of customer 1, which grows to 4 pieces and 16,000.
  addSale(t.dqh, {"2024.03.01", "09:00", 1, "A001", "간짜장", 1, 1000});
  t.dqm.setOrderByName("KVM05");
  // Deletes customer 3, whose sale stays. The seek needs the number order set just before.
  ASSERT_TRUE(t.dqm.seek(no(3)));
  xbase::Table& m = t.dqm.table();
  m.lockRecord(m.recNo());
  m.deleteRecord();
  m.unlockRecord(m.recNo());
  // The postcode 612-020 is gone. Its sale moved to the blank postcode, where it forms a row of
  // its own beside 짬뽕, since rows are kept apart by product.
  const QStringList expected{"135-080|간짜장|4|16000|역삼동", "135-081|짬뽕|1|6000|역삼1동", "xxx-   |짜장|1|5000|",
                             "xxx-   |짬뽕|3|18000|"};
  t.dqm.setOrderByName("KVM05");
  fill(march());
  EXPECT_EQ(workRows(), expected);
  // Two hundred customers without any sale. They make the customer table large beside the few
  // buyers, and since none of them bought, the postcode 999-999 must not show up.
  for (int c = 100; c < 300; ++c) addCustomer(t.dqm, c, {{"KVM31", "999-999"}});
  t.dqm.setOrderByName("KVM05");
  fill(march());
  EXPECT_EQ(workRows(), expected);
}

TEST_F(RegionPrints, PrintEqualsGoldenFileWithItsSubtotals) {
  copyTemplate("DQPrt#39.txt");
  fill(march());
  TextRun r;
  TDQPrt39 prt;
  prt.Table = &dqp;
  dqp.table().goTop();
  prt.Execute(xRep39Title(march()));
  const QStringList lines = r.lines();
  // District and province both hold the two postcodes of customers 1 and 2: 3 + 1 pieces and
  // 15,000 + 6,000. The total adds the 5,000 of the other province and the 18,000 without a
  // postcode. A count of one also catches a subtotal printed twice.
  EXPECT_EQ(lines.filter(QRegularExpression("구군 소계 : +4 +21,000")).size(), 1) << lines.join("\n").toStdString();
  EXPECT_EQ(lines.filter(QRegularExpression("시도 소계 : +4 +21,000")).size(), 1);
  EXPECT_EQ(lines.filter(QRegularExpression("총 +계 : +8 +44,000")).size(), 1);
  expectGolden(lines, "report39.txt");
}

TEST_F(RegionPrints, EmptySelectionPrintsZeroTotals) {
  numberedTemplate("DQPrt#39.txt", 22, ".SUM_TE|.SUM_TC");
  fill({TRepScopeKind::Month, {}, "2024.05", {}, {}});
  TextRun r;
  TDQPrt39 prt;
  prt.Table = &dqp;
  dqp.table().goTop();
  prt.Execute("x");
  const QStringList lines = r.lines();
  EXPECT_EQ(lineNumbers(lines), QList<int>({1, 2, 3, 4, 5, 6, 16, 17, 18, 13, 14, 9, 19, 20, 21, 22}));
  // The text is the line number 20 followed by "0|0"; removing the blanks joins them to "200|0".
  EXPECT_EQ(lines.filter(QRegularExpression("^20 ")).value(0).remove(' '), "200|0");
}

// Every subtotal of report 8 is the sum of the lines printed since the
// subtotal of its level before it, the total the sum of every line and of
// the stored work rows: postcodes, districts and provinces that change
// together or alone, returns, and amounts at the whole width of the fields.
TEST_F(RegionPrints, SubtotalsAndTotalAreTheSumsOfTheirLines) {
  numberedTemplate("DQPrt#39.txt", 22, ".DQP04|.DQP05|.SUM_DE|.SUM_DC|.SUM_GE|.SUM_GC|.SUM_SE|.SUM_SC|.SUM_TE|.SUM_TC");
  const qint64 full = 999999999999LL, low = -99999999999LL;  // the widths of DQP04 and DQP05
  struct Row {
    const char* post;
    const char* code;
    qint64 qty, amount;
  };
  // The rows are listed in postcode order. In the first case the step to 135-081 changes the
  // postcode alone, the one to 136-010 the district as well, and the one to 612-020 all three
  // levels.
  const std::vector<std::pair<const char*, std::vector<Row>>> cases = {
      {"postcodes, districts and provinces",
       {{"135-080", "A001", 3, 15000},
        {"135-080", "A002", 1, 6000},
        {"135-081", "A001", 2, 10000},
        {"136-010", "A001", 1, 5000},
        {"612-020", "A002", 4, 24000},
        {"xxx-   ", "A002", 3, 18000}}},
      {"returns", {{"135-080", "A001", -1, -5000}, {"135-080", "A002", 2, 12000}, {"612-020", "A001", -3, -15000}}},
      {"amounts at the whole width of the fields",
       {{"135-080", "A001", full, full},
        {"135-080", "A002", full, full},
        {"135-081", "A001", low, low},
        {"612-020", "A001", full, full},
        {"612-021", "A002", low, low}}},
  };
  const auto number = [](const QString& text) { return odtest::printedAmount(text); };
  int n = 0;
  for (const auto& [name, rows] : cases) {
    SCOPED_TRACE(name);
    // The work table holds the case's rows alone.
    dqp.table().zap();
    qint64 storedQty = 0, storedAmount = 0;
    for (const Row& r : rows) {
      ftest::appendRow(dqp, {{"DQP01", r.post},
                             {"DQP02", r.code},
                             {"DQP03", "품목"},
                             {"DQP04", QString::number(r.qty)},
                             {"DQP05", QString::number(r.amount)},
                             {"DQP06", QStringLiteral("시%1").arg(QChar(r.post[0]))},
                             {"DQP07", QStringLiteral("구%1").arg(QString::fromLatin1(r.post, 3))},
                             {"DQP08", "동"}});
      storedQty += r.qty;
      storedAmount += r.amount;
    }
    // The subtotals depend on equal postcodes standing next to each other, so the order is chosen
    // before the move to the first row.
    dqp.setOrderByName("DQP01");
    dqp.table().goTop();
    TextRun run(QStringLiteral("p39-%1.txt").arg(++n));
    TDQPrt39 prt;
    prt.Table = &dqp;
    prt.Execute("x");
    // Sums of the lines since each level's last subtotal: post, district, province, all.
    qint64 qty[4] = {0, 0, 0, 0}, amount[4] = {0, 0, 0, 0};
    int subtotals[4] = {0, 0, 0, 0};
    // Pairs each subtotal line of the template with its level, from the postcode to the total.
    const std::pair<const char*, int> levels[] = {{"17 ", 0}, {"14 ", 1}, {"09 ", 2}, {"20 ", 3}};
    for (const QString& line : run.lines()) {
      const QStringList parts = QString(line.mid(3)).remove(' ').split('|');
      if (parts.size() != 10) continue;
      if (line.startsWith("07 ")) {
        // A printed line counts toward all four levels at once, as each level is reset at a
        // different time.
        for (int k = 0; k < 4; ++k) {
          qty[k] += number(parts[0]);
          amount[k] += number(parts[1]);
        }
        continue;
      }
      for (const auto& [prefix, k] : levels) {
        if (!line.startsWith(QLatin1String(prefix))) continue;
        ++subtotals[k];
        // The tokens stand in pairs of quantity and amount after the two line fields, so level k
        // is found in parts 2 + 2k and 3 + 2k.
        EXPECT_EQ(number(parts[2 + 2 * k]), qty[k]) << line.toStdString();
        EXPECT_EQ(number(parts[3 + 2 * k]), amount[k]) << line.toStdString();
        // Each level is reset by its own subtotal, and the total is never reset. In the first case
        // the postcode 135-080 closes with 4 and 21,000, and the district 135 later with 6 and
        // 31,000.
        if (k < 3) qty[k] = amount[k] = 0;
      }
    }
    EXPECT_EQ(subtotals[3], 1);
    // Without printed subtotals the comparisons in the loop would never run, so their number is
    // checked as well. Each case has at least two postcodes.
    EXPECT_GE(subtotals[0], 2);
    // The last sums were never reset and so hold every printed line. They must equal the stored
    // rows, 14 pieces and 78,000 in the first case, which shows that no row was lost or printed
    // twice.
    EXPECT_EQ(qty[3], storedQty);
    EXPECT_EQ(amount[3], storedAmount);
  }
}

}  // namespace
