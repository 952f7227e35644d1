// The sales history of one customer: the key range and its check of DQM03,
// single and ranged deletion, the correcting mode, navigation, the sort
// dialog and the printed history (month filter, title, page filling).
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <deque>

#include "DeliveryTestSupport.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "text/xCodePage.h"
#include "tables/xTableModel.h"
#include "history/uDQHistComp.h"
#include "history/uDQHistScan.h"
#include "history/uDQHistSort.h"
#include "history/uDQPrt33.h"
#include "widgets/xEdit.h"
#include "history/xDQScope.h"

using namespace dtest;

namespace {

// The amount is stored as customer 1's DQM03. The default of 17000 equals the sum of that
// customer's three rows (10000 + 5000 + 2000), so the history and the master agree until a test
// changes one of them.
void historyFixture(qint64 accumulated = 17000) {
  addGuests({{"1", "홍길동", "", "", "", "", 3, accumulated}, {"2", "김철수"}, {"3", "이영희"}});
  // The third value is the customer number. Rows of customers 2 and 3 stand between those of
  // customer 1, so a walk that ignored the key range would show foreign rows.
  addLines({{"A-1", "1", "2", "10:00", "2024.03.01", 700},
            {"B-1", "1", "1", "11:00", "2024.02.28", 10000},
            {"B-2", "1", "1", "12:00", "2024.03.05", 5000},
            {"C-1", "1", "3", "12:00", "2024.03.06", 900},
            {"B-3", "1", "1", "13:00", "2024.04.01", 2000}});
}

// Walks the rows in the table's current order and range and leaves the cursor at the end. A caller
// that needs a certain row must position the table again.
QStringList dates(xDataSet& h) {
  QStringList out;
  for (h.table().goTop(); !h.table().eof(); h.table().skip()) out << h.fieldText("DQH01");
  return out;
}

}  // namespace

TEST(HistoryScan, TheCustomersRowsAreCountedAndCheckedAgainstTheAccumulatedAmount) {
  ftest::RecordingMessages msgs;
  historyFixture();
  HistoryScan s;
  ASSERT_TRUE(s.open());
  // The result is a reference, so all checks on it are made before the next ShowCustomer.
  const THistShown& a = s.ShowCustomer("1");
  EXPECT_EQ(a.Count, 3);
  EXPECT_EQ(a.Computed, 17000);
  EXPECT_TRUE(a.Matches());
  EXPECT_EQ(a.Name, "홍길동");
  EXPECT_EQ(a.Position, "1 / 3");
  EXPECT_EQ(dates(s.history()), QStringList({"2024.02.28", "2024.03.05", "2024.04.01"}));
  EXPECT_TRUE(msgs.texts.isEmpty());
  // A number missing from the master: the damage message, the rows listed.
  addLines({{"X-1", "1", "9", "09:00", "2024.01.01", 400}});
  // Customer 9 has a sales row but no master record. The row is still counted and summed, and one
  // message is shown.
  const THistShown& m = s.ShowCustomer("9");
  EXPECT_EQ(msgs.messages.size(), 1);
  EXPECT_EQ(m.Count, 1);
  EXPECT_EQ(m.Computed, 400);
}

TEST(HistoryScan, DeletingARowLowersTheComputedAmountAndTheCorrectionStoresIt) {
  ftest::RecordingMessages msgs;
  historyFixture();
  TFormDQHistScan f;
  f.show();
  f.ShowCustomer("1");
  EXPECT_EQ(f.EditComputed->text(), "17,000");
  EXPECT_TRUE(f.EditComputed->styleSheet().contains("black"));
  // The 5,000 row is the second of the customer.
  f.scan().history().table().goTop();
  // DeleteRow works on the row where the history table stands, so the cursor is moved to the 5,000
  // row first.
  f.scan().history().table().skip();
  f.DeleteRow();
  ASSERT_EQ(msgs.questions.size(), 1);
  // 17,000 less the deleted 5,000 gives 12,000. The field turns red because the stored amount is
  // still 17,000.
  EXPECT_EQ(f.EditComputed->text(), "12,000");
  EXPECT_TRUE(f.EditComputed->styleSheet().contains("red"));
  // Deleting a sales row leaves the master record alone. DQM03 changes only when the correction is
  // saved below.
  EXPECT_EQ(guestValue("1", "DQM03"), 17000);
  EXPECT_EQ(guestValue("1", "DQM02"), 3);
  EXPECT_EQ(f.Model->rowCount(), 2);
  f.ButtonCorrect->click();
  EXPECT_TRUE(f.correcting());
  // Moving to another customer is blocked while an amount is being corrected.
  EXPECT_FALSE(f.ButtonNext->isEnabled());
  // Assign takes over the computed 12,000 as the corrected amount, and Save then writes it to
  // DQM03 and ends the correcting mode.
  f.ButtonAssign->click();
  f.ButtonSave->click();
  EXPECT_FALSE(f.correcting());
  EXPECT_EQ(guestValue("1", "DQM03"), 12000);
  f.ShowCustomer("1");
  EXPECT_TRUE(f.EditComputed->styleSheet().contains("black"));
  // Against 20,000 the amount is red.
  f.scan().StoreAccumulated(20000);
  f.ShowCustomer("1");
  EXPECT_TRUE(f.EditComputed->styleSheet().contains("red"));
  f.close();
}

// The accumulated amount being corrected ("누계실사") is changed by another
// PC before "저장" (an order moves it), or the customer deleted: asked about
// or refused, naming the customer; kept, the correction stays on the screen
// and DQM.DBF is byte for byte as the other PC left it; loaded again, the
// screen shows the other PC's amount; written over, the typed amount is
// stored. A change of a field the screen does not correct asks nothing.
TEST(HistoryScan, ACorrectionOfAnAmountChangedElsewhereIsNeverStoredUnasked) {
  const struct {
    const char* name;
    QStringList elsewhere;
    // Answers to the questions in the order they are asked. False then true declines writing over
    // but accepts loading again, while a single true writes over at once.
    std::deque<bool> answers;
    const char* shown;   // the first text's start; "" when nothing is shown
    bool correcting;     // afterwards
    const char* screen;  // 누적금액 on the screen afterwards
    double stored;       // DQM03 afterwards (-1: no live customer)
  } cases[] = {
      {"deleted", {"delete"}, {}, "다른 컴퓨터에서 삭제된 고객 홍길동입니다.", true, "12000", -1},
      {"changed, kept",
       {"DQM03", "25000"},
       {false, false},
       "다른 컴퓨터에서 바뀐 고객 홍길동입니다 (누적금액).",
       true,
       "12000",
       25000},
      {"changed, loaded again",
       {"DQM03", "25000"},
       {false, true},
       "다른 컴퓨터에서 바뀐 고객 홍길동입니다 (누적금액).",
       false,
       "25000",
       25000},
      {"changed, written over",
       {"DQM03", "25000"},
       {true},
       "다른 컴퓨터에서 바뀐 고객 홍길동입니다 (누적금액).",
       false,
       "12000",
       12000},
      {"the name changed", {"KVM01", "홍길순"}, {}, "", false, "12000", 12000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ftest::RecordingMessages msgs;
    // The cases share one server folder, so the tables are removed first. Otherwise the fixture's
    // rows would pile up on those the previous case changed.
    for (const QString& f : QDir(xServerPath()).entryList({"DQM.*", "DQH.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    historyFixture();
    TFormDQHistScan f;
    f.show();
    f.ShowCustomer("1");
    f.ButtonCorrect->click();
    ASSERT_TRUE(f.correcting());
    f.EditAccumulated->setText("12000");
    // The other PC's change comes after the correction has begun, so the form holds an older
    // amount than the file when Save is pressed.
    odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "DQM.DBF", 1, c.elsewhere);
    // Read after the other PC's change, so a later difference can only come from the form's own
    // save.
    const QByteArray before = ftest::readFile(xServerPath() + "/DQM.DBF");
    // The answers are loaded just before Save, so that they meet the questions of the save and
    // firstShown looks at its texts.
    msgs.restart(c.answers);
    f.ButtonSave->click();
    EXPECT_TRUE(msgs.firstShown(QString::fromUtf8(c.shown)));
    EXPECT_EQ(f.correcting(), c.correcting);
    // The thousands comma is taken out, so 12,000 on the screen compares equal to 12000.
    EXPECT_EQ(f.EditAccumulated->text().remove(',').trimmed(), c.screen);
    if (c.correcting) {
      EXPECT_EQ(ftest::readFile(xServerPath() + "/DQM.DBF"), before);
    }
    if (c.stored >= 0) {
      EXPECT_EQ(guestValue("1", "DQM03"), c.stored);
    }
    f.close();
  }
}

TEST(HistoryScan, NavigationStopsAtTheFirstAndLastCustomer) {
  ftest::RecordingMessages msgs;
  historyFixture();
  TFormDQHistScan f;
  f.show();
  f.ShowCustomer("1");
  f.ButtonPrior->click();
  // Prior on the first customer stays there instead of wrapping or emptying the screen.
  EXPECT_EQ(f.EditNo->text().trimmed(), "1");
  QTest::keyClick(&f, Qt::Key_PageDown);
  EXPECT_EQ(f.EditNo->text().trimmed(), "2");
  // Customer 2 has the single row A-1 of 700.
  EXPECT_EQ(f.scan().shown().Computed, 700);
  f.ButtonLast->click();
  // Next after Last must stay on customer 3.
  f.ButtonNext->click();
  EXPECT_EQ(f.EditNo->text().trimmed(), "3");
  f.close();
}

TEST(HistoryRange, DeletesByTextDatesForOneCustomerOrAll) {
  ftest::RecordingMessages msgs;
  historyFixture();
  HistoryScan s;
  ASSERT_TRUE(s.open());
  // The cases run in order on the same table, so each one sees what the earlier ones deleted. The
  // ALL case counts 2 and not 3 because the case before it has already removed customer 1's March
  // row.
  struct Case {
    const char* customer;
    const char* start;
    const char* end;
    int deleted;
  } cases[] = {{"1", "2024.03.10", "2024.03.01", 0},     // start after end
               {"1", "2024.03.01", "", 0},               // empty end
               {"1", "2024.03.01", "2024.04.30", 2},     // 1's March and April rows
               {"ALL", "2024.03.01", "2024.03.31", 2}};  // 2's and 3's March rows
  for (const Case& c : cases) {
    SCOPED_TRACE(c.customer + std::string(" ") + c.start);
    // A customer number is padded to ten places to match the key, while the word ALL is passed as
    // it is.
    const QString no = QString(c.customer) == "ALL" ? "ALL" : xPadLeft(c.customer, 10);
    EXPECT_EQ(xDeleteHistoryRange(s.history(), no, c.start, c.end), c.deleted);
  }
  // Of five rows 2 + 2 are deleted, which leaves B-1 of February.
  EXPECT_EQ(liveRows("DQH.DBF"), 1);
  s.ShowCustomer("1");
  EXPECT_EQ(dates(s.history()), QStringList({"2024.02.28"}));
}

TEST(HistorySort, DigitKeysSelectTheirTagAndClose) {
  ensureRoot();
  xDataSet dqh;
  OpenDQHTable(xServerPath(), dqh, false);
  struct Case {
    const char* key;
    const char* tag;
  } cases[] = {{"3", "DQH04"}, {"9", "DQH12"}, {"1", "DQH01"}, {"E", "DQH12"}};
  // The order set by one case stays for the next. Since 1 has just selected DQH01, the DQH12 after
  // E cannot be left over from 9.
  for (const Case& c : cases) {
    TFormDQHistSort sort(dqh);
    // The key presses are set up before exec, which blocks until the dialog closes.
    ftest::whenModal<TFormDQHistSort>([&](TFormDQHistSort* d) { QTest::keyClicks(d, c.key); });
    EXPECT_EQ(sort.exec(), QDialog::Accepted);
    EXPECT_EQ(dqh.orderName(), c.tag);
  }
}

TEST(HistoryPrint, MonthPrintKeepsTheMonthsRowsUnderItsTitle) {
  xFixedClock clock(QDateTime(QDate(2024, 3, 17), QTime(9, 0)));
  ftest::RecordingMessages msgs;
  historyFixture();
  otest::writeLogIni("");
  QDir().mkpath(xServerPath() + "/sys");
  QFile::remove(xServerPath() + "/sys/dqprt#33.txt");
  QByteArray tpl;
  // The eighth line is the row line that is repeated for the sales rows; the title stands above it
  // and the total below.
  for (const char* l : {".TITLE", "", "", "", "", "", "", "ROW .H01 .SUM", "", "", "TOTAL .TOTAL", "", ""})
    tpl += QByteArray(l) + "\r\n";
  ftest::writeFile(xServerPath() + "/sys/dqprt#33.txt", xToCP949(QString::fromUtf8(tpl)));
  TFormDQHistScan f;
  f.show();
  f.ShowCustomer("1");
  const QString out = printToText("hist.txt");
  // Print opens the scope dialog itself, so its answers must be waiting before the call.
  ftest::whenModal<TFormDQScope>([](TFormDQScope* d) {
    d->Kind[1]->setChecked(true);
    d->EditMonth->setText("2024.03");
    d->ButtonOK->click();
  });
  f.Print();
  const QStringList lines = xFromCP949(ftest::readFile(out)).split("\r\n");
  EXPECT_EQ(lines.value(0).trimmed(), "거래내역서 ( 홍길동, 월별: 2024.03 )");
  // B-2 is customer 1's one row in March. B-1 and B-3 lie outside the month, and A-1 and C-1
  // belong to other customers.
  EXPECT_EQ(lines.filter(QRegularExpression("^ROW ")), QStringList({"ROW 2024.03.05       5,000"}));
  EXPECT_TRUE(lines.contains("TOTAL       5,000")) << lines.join("|").toStdString();
  // The screen shows the customer's rows again.
  EXPECT_EQ(f.Model->rowCount(), 3);
  f.close();
}

TEST(HistoryPrint, OnePageFillsWithLineEightDownToLastLineLessEight) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  QFile::remove(xServerPath() + "/sys/dqprt#33.txt");
  QByteArray tpl;
  for (int i = 0; i <= 12; ++i) tpl += (i == 7 ? QByteArray("D .SEQ") : "L" + QByteArray::number(i)) + "\r\n";
  ftest::writeFile(xServerPath() + "/sys/dqprt#33.txt", tpl);
  std::vector<Line> rows;
  for (int i = 0; i < 20; ++i) rows.push_back({"R", "1", "1", "10:00", "2024.03.01", 100});
  addLines(rows);
  xDataSet dqh;
  OpenDQHTable(xServerPath(), dqh, false);
  dqh.setOrder(0);
  dqh.table().goTop();
  const QString out = printToText("page.txt");
  TDQPrt33 prt;
  // The printer works on the table through a pointer, so dqh must outlive the run.
  prt.Table = &dqh.table();
  prt.BottomMargin = 5;  // 90 lines a page: LastLine 85
  ASSERT_TRUE(prt.Execute("T"));
  const QStringList lines = xFromCP949(ftest::readFile(out)).split("\r\n");
  // Print line n is text line n - 1.
  EXPECT_EQ(lines.value(7), "D   1 ");
  EXPECT_EQ(lines.value(26), "D  20 ");
  EXPECT_EQ(lines.value(27), "L8");
  EXPECT_EQ(lines.value(77), "L8");   // print line 78
  EXPECT_EQ(lines.value(78), "L9");   // 79
  EXPECT_EQ(lines.value(79), "L10");  // 80
  EXPECT_EQ(lines.value(80), "L11");  // 81
  EXPECT_EQ(lines.value(81), "L12");  // 82
}

TEST(DQScope36, ProposesTheFirstOfTheMonthToToday) {
  xFixedClock clock(QDateTime(QDate(2024, 3, 17), QTime(9, 0)));
  ensureRoot();
  TxDQScope36 scope;
  // F12 accepts the dialog with its fields untouched, so Start and End are the proposals made from
  // the fixed clock.
  ftest::whenModal<TFormDQScope>([](TFormDQScope* d) { QTest::keyClick(d, Qt::Key_F12); });
  ASSERT_TRUE(scope.Execute());
  EXPECT_EQ(scope.Start, "2024.03.01");
  EXPECT_EQ(scope.End, "2024.03.17");
}
