// The receivables of one customer: the running-balance recompute from the
// first marked row, payments and DQM18 (also from two PCs at once),
// deletion and recount marks, and the statement against a golden text.
#include <gtest/gtest.h>

#include "platform/xbase/Filter.h"

#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>

#include "DeliveryTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"
#include "board/uDQDay.h"
#include "history/uDQHistScan.h"
#include "history/uDqMisuOne.h"
#include "widgets/xEdit.h"
#include "history/xDQScope.h"
#include "testsupport/PrintedAmount.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"

using namespace dtest;

namespace {

// One ledger row as a test writes it: sale goes to DQS04, unpaid to DQS05, paid1 to DQS12, paid2
// to DQS22 and mark to DQS55. The text members are bare pointers, so a customer number built at
// run time has to outlive the addLedger call that reads it.
struct Entry {
  const char* date;
  qint64 sale, unpaid, paid1, paid2;
  const char* mark;
  const char* customer = "1";
  const char* time = "11:30";
};

// Appends the rows in the order given and leaves DQS09 and DQS06 unset, because those are the
// results of a recompute. Repeated calls add to what is already there, so tests with several cases
// give each case its own customer number.
void addLedger(const std::vector<Entry>& rows) {
  xDataSet dqs;
  OpenDQSTable(xServerPath(), dqs, true);
  for (const Entry& e : rows) {
    xbase::Table& t = dqs.table();
    t.appendBlank();
    dqs.setFieldText("DQS01", xPadLeft(e.customer, 10));
    dqs.setFieldText("DQS02", e.date);
    dqs.setFieldText("DQS03", e.time);
    // The amounts go through double, which holds whole numbers exactly up to 2^53, about 9.0e15.
    // The largest test amount, 999999999999, is far below that.
    t.replace("DQS04", static_cast<double>(e.sale));
    t.replace("DQS05", static_cast<double>(e.unpaid));
    t.replace("DQS12", static_cast<double>(e.paid1));
    t.replace("DQS22", static_cast<double>(e.paid2));
    dqs.setFieldText("DQS55", e.mark);
    t.commit();
    t.unlockRecord(t.recNo());
  }
}

// The recomputed part of a ledger row. before is DQS09, the previous balance plus the row's unpaid
// amount; after is DQS06, which is before less both payments.
struct Balance {
  qint64 before, after;
  QString mark;
  bool operator==(const Balance& o) const { return before == o.before && after == o.after && mark == o.mark; }
};
// Lets gtest print a failed comparison in readable form, for example 10000/7000/I instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Balance& b) {
  return os << b.before << "/" << b.after << "/" << b.mark.toStdString();
}

// Reads the rows in the order and filter the ledger handle has at that moment. The walk leaves the
// cursor at the end of the table, so a test must call goTop again before it pays on or deletes a
// row.
std::vector<Balance> balances(Receivables& r) {
  std::vector<Balance> out;
  xbase::Table& t = r.ledger().table();
  for (t.goTop(); !t.eof(); t.skip())
    out.push_back({static_cast<qint64>(t.number("DQS09")), static_cast<qint64>(t.number("DQS06")),
                   r.ledger().fieldText("DQS55")});
  return out;
}

// Sets DQM18 of customer 1 directly, without a ledger row to explain it. ASSERT_TRUE needs a void
// function and returns from this helper alone, so after a failed seek the calling test still runs
// on.
void setBalance(double value) {
  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, true);
  dqm.setOrderByName("KVM05");
  ASSERT_TRUE(dqm.seek(xPadLeft("1", 10)));
  dqm.table().lockRecord(dqm.table().recNo());
  dqm.table().replace("DQM18", value);
  dqm.table().commit();
  dqm.table().unlockRecord(dqm.table().recNo());
}

}  // namespace

// Each row follows before = previous after + unpaid, after = before - paid1 - paid2. With the mark
// on row 1 the chain is 0+10000=10000, then 10000+5000=15000 less 3000 gives 12000, then 12000
// less 4000 and 2000 gives 6000. With the mark on row 3 it starts from the stored 99 and ends at
// 99-6000=-5901. The mark is blank afterwards in both cases.
TEST(Receivables, RecomputeStartsAtTheFirstMarkedRow) {
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}, {"2", "김철수"}});
  struct Case {
    const char* marks[3];
    std::vector<Balance> want;
  } cases[] = {
      {{"B", "", ""}, {{10000, 10000, ""}, {15000, 12000, ""}, {12000, 6000, ""}}},
      // Rows 1 and 2 keep their stored values; row 3 starts from row 2's 99.
      {{"", "", "I"}, {{0, 50, ""}, {0, 99, ""}, {99, -5901, ""}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // The trace above takes n before it is incremented here. The second case gets customer 2, so
    // the rows of the first case, still in the same table, stay out of its balances.
    const char* customer = n++ == 0 ? "1" : "2";
    addLedger({{"2024.03.01", 10000, 10000, 0, 0, c.marks[0], customer},
               {"2024.03.02", 5000, 5000, 3000, 0, c.marks[1], customer},
               {"2024.03.03", 0, 0, 4000, 2000, c.marks[2], customer}});
    if (QString(customer) == "2") {
      // Stored balances that the recompute must not touch.
      xDataSet dqs;
      OpenDQSTable(xServerPath(), dqs, true);
      // Order 0 walks the records as they were appended, so the counter row matches the position
      // in the list above and replacing a field cannot move a record during the walk.
      dqs.setOrder(0);
      int row = 0;
      for (dqs.table().goTop(); !dqs.table().eof(); dqs.table().skip()) {
        if (dqs.fieldText("DQS01").trimmed() != "2") continue;
        dqs.table().lockRecord(dqs.table().recNo());
        // Row 1 gets 50 and rows 2 and 3 get 99. The two different values show that row 3
        // continues from the row directly before it; its own 99 is then replaced by -5901.
        dqs.table().replace("DQS06", row == 0 ? 50.0 : 99.0);
        dqs.table().replace("DQS05", row == 2 ? 0.0 : dqs.table().number("DQS05"));
        dqs.table().commit();
        dqs.table().unlockRecord(dqs.table().recNo());
        ++row;
      }
    }
    xDataSet guests;
    OpenDQMTable(xServerPath(), guests, false);
    Receivables r(guests, customer);
    ASSERT_TRUE(r.open());
    EXPECT_TRUE(r.Recompute());
    EXPECT_EQ(balances(r), c.want);
  }
}

TEST(Receivables, OpeningWithoutAMarkWritesNothing) {
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addLedger({{"2024.03.01", 10000, 10000, 0, 0, ""}, {"2024.03.02", 5000, 5000, 0, 0, ""}});
  xDataSet guests;
  OpenDQMTable(xServerPath(), guests, false);
  xDataSet dqs;
  OpenDQSTable(xServerPath(), dqs, false);
  // The table's change counter stands in for a comparison of contents: if it is equal after the
  // form has been opened and closed, nothing was written, not even a value equal to the old one.
  // It is read through a handle of the test's own, separate from the form's.
  const uint32_t before = dqs.table().changeCounter();
  TFormDqMisuOne f(guests, "홍길동", "1");
  f.show();
  EXPECT_EQ(f.Model->rowCount(), 2);
  f.close();
  EXPECT_EQ(dqs.table().changeCounter(), before);
  // "다시계산[F5]" without rows changes nothing.
  TFormDqMisuOne empty(guests, "김없음", "5");
  empty.show();
  // Customer 5 has neither a guest record nor ledger rows, so the recount has to cope with an
  // empty ledger.
  empty.RecountRows();
  empty.close();
  EXPECT_EQ(dqs.table().changeCounter(), before);
}

TEST(Receivables, PaymentsChangeTheBalanceByTheirDifference) {
  xFixedClock clock(QDateTime(QDate(2024, 3, 17), QTime(9, 0)));
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  // DQM18 starts equal to the unpaid amount of the single ledger row, so the stored balance and
  // the recomputed one can be compared at the end.
  setBalance(10000);
  addLedger({{"2024.03.01", 10000, 10000, 0, 0, "B"}});
  xDataSet guests;
  OpenDQMTable(xServerPath(), guests, false);
  Receivables r(guests, "1");
  ASSERT_TRUE(r.open());
  r.ledger().table().goTop();
  // The amount may contain a thousands comma. The return value is the change of the balance, old
  // payments less new ones: 0-3000=-3000, which takes DQM18 from 10000 to 7000.
  EXPECT_EQ(xBookMisuPayment(r.ledger(), guests, {"2024.03.17", "3,000", "2024.03.17", "0"}), -3000);
  EXPECT_EQ(guestValue("1", "DQM18"), 7000);
  EXPECT_EQ(r.ledger().fieldText("DQS11"), "2024.03.17");
  // The second payment came with a date but with the amount 0, so its date field stays empty.
  EXPECT_EQ(r.ledger().fieldText("DQS21"), "");
  // Booking replaces the B mark with I, which makes the next recompute start at this row.
  EXPECT_EQ(r.ledger().fieldText("DQS55"), "I");
  // The new amount replaces the old one and is not added to it: 3000-1000=2000 goes back on the
  // balance, giving 9000. Text that is no number, here abc, counts as 0.
  EXPECT_EQ(xBookMisuPayment(r.ledger(), guests, {"2024.03.17", "1000", "2024.03.17", "abc"}), 2000);
  EXPECT_EQ(guestValue("1", "DQM18"), 9000);
  r.Recompute();
  // The recompute arrives at the same figure by its own way, 0+10000-1000=9000, so ledger and
  // customer record agree again.
  EXPECT_EQ(balances(r), std::vector<Balance>({{10000, 9000, ""}}));
}

TEST(Receivables, ScreenAndPeerPayingTwoRowsAtOnceLowerTheBalanceByBoth) {
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  setBalance(20000);
  addLedger({{"2024.03.01", 10000, 10000, 0, 0, ""}, {"2024.03.02", 10000, 10000, 0, 0, ""}});
  xDataSet holder;
  OpenDQMTable(xServerPath(), holder, false);
  holder.setOrderByName("KVM05");
  ASSERT_TRUE(holder.seek(xPadLeft("1", 10)));
  const uint32_t row = holder.table().recNo();
  // Holding the customer's record makes the peer's booking meet a lock at the very record whose
  // DQM18 both sides are about to change.
  holder.table().lockRecord(row);
  QProcess p;
  p.start(ORDERS_PEER, {xServerPath(), "2025.03.08", "pay", "2", "4000"});
  ASSERT_TRUE(p.waitForStarted(5000));
  // Gives the peer time to reach the held record before it is released, so that its booking and
  // the one below fall close together.
  QThread::msleep(400);
  holder.table().unlockRecord(row);
  xDataSet guests;
  OpenDQMTable(xServerPath(), guests, false);
  Receivables r(guests, "1");
  ASSERT_TRUE(r.open());
  r.ledger().table().goTop();
  xBookMisuPayment(r.ledger(), guests, {"2024.03.17", "3000", "", "0"});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // 20000-3000-4000=13000. If either side wrote back a balance it had read before the other's
  // booking, the result would be 17000 or 16000. The peer must have finished before this is read,
  // hence the wait above.
  EXPECT_EQ(guestValue("1", "DQM18"), 13000);
}

TEST(Receivables, DeletingMarksTheRowBeforeOrTheNewFirstRow) {
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  xDataSet guests;
  OpenDQMTable(xServerPath(), guests, false);
  addLedger({{"2024.03.01", 1000, 1000, 0, 0, "B"},
             {"2024.03.02", 2000, 2000, 0, 0, "B"},
             {"2024.03.03", 4000, 4000, 0, 0, "B"}});
  Receivables r(guests, "1");
  ASSERT_TRUE(r.open());
  r.Recompute();
  // The middle row: the first row is marked, then recomputed.
  xbase::Table& t = r.ledger().table();
  t.goTop();
  t.skip();
  ASSERT_TRUE(r.DeleteCurrent());
  // Deleting by itself does not recompute: the last row still shows 7000 from the old chain 1000,
  // 3000, 7000. The D on the row before tells the next Recompute where to start, and it then gives
  // 1000+4000=5000.
  EXPECT_EQ(balances(r), std::vector<Balance>({{1000, 1000, "D"}, {7000, 7000, ""}}));
  r.Recompute();
  EXPECT_EQ(balances(r), std::vector<Balance>({{1000, 1000, ""}, {5000, 5000, ""}}));
  // The first row: the new first row is marked and starts from 0.
  t.goTop();
  ASSERT_TRUE(r.DeleteCurrent());
  r.Recompute();
  EXPECT_EQ(balances(r), std::vector<Balance>({{4000, 4000, ""}}));
  // The only row: an empty ledger and no mark written.
  t.goTop();
  const uint32_t before = t.changeCounter();
  ASSERT_TRUE(r.DeleteCurrent());
  // Exactly one change is counted, the deletion itself. With no row left to carry a mark, a second
  // write would show up here.
  EXPECT_EQ(t.changeCounter(), before + 1);
  EXPECT_TRUE(balances(r).empty());
  EXPECT_EQ(r.rowCount(), 0);
  // On an empty ledger there is no current row, and the call reports that by returning false.
  EXPECT_FALSE(r.DeleteCurrent());
}

namespace {
// The old copy is removed first because QFile::copy refuses to overwrite an existing file. A
// failed assertion leaves this helper but not the calling test.
void receivablesInstallTemplate(const char* name) {
  QDir().mkpath(xServerPath() + "/sys");
  QFile::remove(xServerPath() + "/sys/" + name);
  ASSERT_TRUE(QFile::copy(QString(ORDERS_TEMPLATES) + "/" + name, xServerPath() + "/sys/" + name));
}
}  // namespace

TEST(ReceivableStatement, TwoSalesWithThreeAndTwoLinesMatchTheGoldenText) {
  xFixedClock clock(QDateTime(QDate(2024, 3, 17), QTime(9, 0)));
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동", "02 123 4567", "010-9999-0000", "행복아파트"}});
  receivablesInstallTemplate("DQPRT#62.txt");
  // The February row is appended last, so the order of the records differs from the order of the
  // dates. It also has no history lines, unlike the two March sales.
  addLedger({{"2024.03.02", 30000, 20000, 5000, 0, "B"},
             {"2024.03.09", 12000, 12000, 0, 2000, "B", "1", "18:00"},
             {"2024.02.20", 9000, 9000, 0, 0, "B"}});
  {
    xDataSet dqh;
    OpenDQHTable(xServerPath(), dqh, true);
    // Appends one history line and then fills in its numbers. goBottom has to land on the line
    // just appended, otherwise the amounts go to another one; the calls below run in ascending
    // date and time.
    auto line = [&](const char* date, const char* time, const char* name, int qty, int price) {
      ftest::appendRow(dqh, {{"DQH01", date}, {"DQH02", xPadLeft("1", 10)}, {"DQH08", time}, {"DQH05", name}});
      xbase::Table& t = dqh.table();
      t.goBottom();
      t.lockRecord(t.recNo());
      t.replace("DQH06", qty);
      t.replace("DQH07", price);
      t.replace("DQH10", qty * price);
      t.commit();
      t.unlockRecord(t.recNo());
    };
    // The lines carry the date and time of their ledger row and add up to its sale:
    // 12000+15000+3000=30000 for the first, 7000+5000=12000 for the second.
    line("2024.03.02", "11:30", "짜장면", 2, 6000);
    line("2024.03.02", "11:30", "탕수육", 1, 15000);
    line("2024.03.02", "11:30", "군만두", 1, 3000);
    line("2024.03.09", "18:00", "짬뽕", 1, 7000);
    line("2024.03.09", "18:00", "우동", 1, 5000);
  }
  xDataSet guests;
  OpenDQMTable(xServerPath(), guests, false);
  TFormDqMisuOne f(guests, "홍길동", "1");
  f.show();
  const QString out = printToText("statement.txt");
  // Has to be set up before Statement, which does not return until its modal period dialog is
  // closed. F12 accepts the period the dialog proposes.
  ftest::whenModal<TFormDQScope>([](TFormDQScope* d) { QTest::keyClick(d, Qt::Key_F12); });
  f.Statement();
  // The grid still holds all three rows after printing, so the statement's choice of rows has not
  // stayed behind on the ledger.
  EXPECT_EQ(f.Model->rowCount(), 3);
  f.close();
  const QByteArray got = ftest::readFile(out);
  const QByteArray want = ftest::readFile(QString(ORDERS_FIXTURES) + "/dqprt62-statement.txt");
  // On a difference the actual output is kept in the artefact directory under the golden file's
  // name, so the two can be compared directly.
  if (got != want) ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/dqprt62-statement.txt", got);
  EXPECT_EQ(xFromCP949(got).toStdString(), xFromCP949(want).toStdString());
}

TEST(ReceivableStatement, AnEmptyPeriodPrintsTheCustomersHeaderWithZeroTotals) {
  xFixedClock clock(QDateTime(QDate(2024, 3, 17), QTime(9, 0)));
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  receivablesInstallTemplate("DQPRT#62.txt");
  xDataSet guests, dqs, dqh;
  OpenDQMTable(xServerPath(), guests, false);
  OpenDQSTable(xServerPath(), dqs, false);
  OpenDQHTable(xServerPath(), dqh, false);
  // A query that rejects every row gives the report an empty ledger. The customer's name must then
  // come from the guest table through CustomerNo, as there is no ledger row to lead to it.
  xbase::setQuery(dqs.table(), [](const xbase::RecordView&) { return false; });
  const QString out = printToText("empty.txt");
  TDQPrt62 prt;
  prt.CustomerNo = "1";
  prt.Guests = &guests;
  prt.Ledger = &dqs.table();
  prt.History = &dqh;
  ASSERT_TRUE(prt.Execute("미수금청구서"));
  const QString text = xFromCP949(ftest::readFile(out));
  EXPECT_TRUE(text.contains("고 객 명 : 홍길동")) << text.toStdString();
  // The spaces are part of the check: a total without rows prints as a right-aligned 0 and not as
  // a blank.
  EXPECT_TRUE(text.contains("판매금액 :          0")) << text.toStdString();
}

// The statement's three totals are the sums of the figures printed above
// them and of the stored ledger rows, whatever the rows hold: sales with
// several lines, a sale whose history lines are gone, a payment without a
// sale, a return, and amounts at the whole width of their fields.
TEST(ReceivableStatement, TheTotalsAreTheSumsOfThePrintedLinesAndTheStoredRows) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  QDir().mkpath(xServerPath() + "/sys");
  // Every figure of a detail line and of the totals between bars.
  QStringList form(18, QString());
  form[0] = ".TITLE";
  // Splitting a printed line at the bars gives six parts for D and four for S. The parser below
  // relies on these counts and positions, so form and parser must change together.
  form[12] = "D|.DQS02|.DQH10|.DQS12|.DQS05|.DQS06";
  form[13] = "S|.SUM04|.SUM12|.SUM05";
  ftest::writeFile(xServerPath() + "/sys/DQPRT#62.txt", xToCP949(form.join("\r\n") + "\r\n"));
  struct Line {
    const char* date;
    qint64 qty, price;
  };
  struct Case {
    const char* name;
    std::vector<Entry> rows;  // the customer is the case's own
    std::vector<Line> lines;  // history lines, at the rows' time
  };
  // Both values fill twelve characters, twelve digits or a minus sign and eleven digits. The sales
  // of the last case add up to 1899999999999, which is thirteen digits, so a total has to be wider
  // than a single amount.
  const qint64 full = 999999999999LL, low = -99999999999LL;  // the widths of an amount field
  const std::vector<Case> cases = {
      {"two sales of three and two lines, payments in both fields",
       {{"2024.03.02", 30000, 20000, 5000, 5000, "B"}, {"2024.03.09", 12000, 12000, 0, 2000, "B"}},
       {{"2024.03.02", 2, 6000},
        {"2024.03.02", 1, 15000},
        {"2024.03.02", 1, 3000},
        {"2024.03.09", 1, 7000},
        {"2024.03.09", 1, 5000}}},
      {"a sale whose history lines are gone and a payment without a sale",
       {{"2024.03.02", 30000, 30000, 0, 0, "B"},
        {"2024.03.03", 8000, 8000, 0, 0, "B"},
        {"2024.03.04", 0, 0, 10000, 0, "B"}},
       {{"2024.03.02", 2, 15000}}},
      {"sales whose history lines add up to less and to more than their amounts",
       {{"2024.03.10", 30000, 30000, 0, 0, "B"}, {"2024.03.11", 5000, 5000, 0, 0, "B"}},
       {{"2024.03.10", 1, 20000}, {"2024.03.11", 2, 4000}}},
      {"a return",
       {{"2024.03.05", 9000, 9000, 0, 0, "B"}, {"2024.03.06", -5000, -5000, 0, 0, "B"}},
       {{"2024.03.05", 1, 9000}, {"2024.03.06", -1, 5000}}},
      {"amounts at the whole width of the fields",
       {{"2024.03.07", full, full, full, full, "B"},
        {"2024.03.08", low, low, low, low, "B"},
        {"2024.03.09", full, full, 0, 0, "B"}},
       {{"2024.03.07", 1, full}, {"2024.03.08", -1, -low}}},
  };
  // A line's amount columns are blank where they hold nothing.
  auto number = [](const QString& text) { return odtest::printedAmount(text, odtest::BlankAmount::IsZero); };
  // Each case takes the next customer number, because the rows of earlier cases stay in the shared
  // tables.
  int customer = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entries point into this buffer, so it must live as long as rows does.
    const QByteArray no = QByteArray::number(customer++);
    const QString noText = QString::fromLatin1(no);
    std::vector<Entry> rows = c.rows;
    for (Entry& e : rows) e.customer = no.constData();
    addLedger(rows);
    {
      xDataSet dqh;
      OpenDQHTable(xServerPath(), dqh, true);
      for (const Line& l : c.lines) {
        ftest::appendRow(dqh, {{"DQH01", l.date},
                               {"DQH02", xPadLeft(noText, 10)},
                               {"DQH08", "11:30"},
                               {"DQH05", "품목"},
                               {"DQH06", QString::number(l.qty)},
                               {"DQH07", QString::number(l.price)},
                               {"DQH10", QString::number(l.qty * l.price)}});
      }
    }
    // The expected totals come from the test's own rows and ignore the history lines. In the case
    // with a 30000 sale and one line of 20000, the printed sales still have to come to 30000.
    qint64 sales = 0, paid = 0, unpaid = 0;
    for (const Entry& e : rows) {
      sales += e.sale;
      paid += e.paid1 + e.paid2;
      unpaid += e.unpaid;
    }
    xDataSet guests, dqs, dqh;
    OpenDQMTable(xServerPath(), guests, false);
    OpenDQSTable(xServerPath(), dqs, false);
    OpenDQHTable(xServerPath(), dqh, false);
    // The query compares the raw field, so the number needs its leading blanks up to the full ten
    // characters; a bare 10 would match nothing. The query captures want and f01 by reference, so
    // both must outlive its use.
    const std::string want = xPadLeft(noText, 10).toStdString();
    const int f01 = dqs.table().fieldIndex("DQS01");
    xbase::setQuery(dqs.table(), [&](const xbase::RecordView& r) { return r.raw(size_t(f01)) == want; });
    // Setting a query does not by itself promise a matching current row, so the cursor is put on
    // the customer's first row.
    dqs.table().goTop();
    const QString out = printToText("sums-" + noText + ".txt");
    TDQPrt62 prt;
    prt.CustomerNo = noText;
    prt.Guests = &guests;
    prt.Ledger = &dqs.table();
    prt.History = &dqh;
    prt.RangeFree = true;
    ASSERT_TRUE(prt.Execute("미수금청구서"));
    qint64 printedSales = 0, printedPaid = 0, printedUnpaid = 0;
    std::vector<qint64> sums;
    const QString text = xFromCP949(ftest::readFile(out));
    for (const QString& line : text.split("\r\n")) {
      // split returns at least one part even for an empty line, so parts[0] exists for the blank
      // lines of the form too.
      const QStringList parts = line.split('|');
      if (parts[0] == "D" && parts.size() == 6) {
        printedSales += number(parts[2]);
        printedPaid += number(parts[3]);
        printedUnpaid += number(parts[4]);
      } else if (parts[0] == "S" && parts.size() == 4) {
        // If no totals line is printed, sums stays empty and both comparisons below fail instead
        // of passing with zeros.
        sums = {number(parts[1]), number(parts[2]), number(parts[3])};
      }
    }
    // The first check says the page adds up in itself, the second that it agrees with the stored
    // rows. Either could hold while the other fails, for instance when a row is missing from both
    // the lines and the totals.
    EXPECT_EQ(sums, (std::vector<qint64>{printedSales, printedPaid, printedUnpaid})) << text.toStdString();
    EXPECT_EQ(sums, (std::vector<qint64>{sales, paid, unpaid}));
  }
}

TEST(BoardButtons, HistoryAndReceivablesOpenForTheCurrentOrdersCustomer) {
  xFixedClock clock(dayAt());
  ftest::RecordingMessages msgs;
  Registered reg;
  addGuests({{"1", "홍길동", "", "", "", "", 1, 6000}});
  addOrders({{"1", "홍길동", "집", 6000, {{"짜장면", 1}}}});
  addLines({{"250308-0001", "1", "1", "11:30", "2025.03.08", 6000}});
  addLedger({{"2025.03.08", 6000, 6000, 0, 0, "B"}});
  TFormDQDay board;
  board.show();
  ASSERT_TRUE(board.button("SpeedButtonMisu")->isEnabled());
  int rows = -1;
  // The poller is in place before the click, since the click does not return while the modal
  // ledger is open. Escape closes it and lets the test go on. rows starts at -1 so that a dialog
  // that never came is not taken for an empty one.
  ftest::ModalPoller<TFormDqMisuOne> poller([&](TFormDqMisuOne& d) {
    rows = d.Model->rowCount();
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  board.button("SpeedButtonMisu")->click();
  EXPECT_EQ(poller.seen, 1);
  EXPECT_EQ(rows, 1);
  board.button("SpeedButtonHis")->click();
  // The history window is not modal, so the click returns at once and the window is fetched by its
  // registered name.
  auto* scan = qobject_cast<TFormDQHistScan*>(xScreenInstance("FormDQHistScan"));
  ASSERT_NE(scan, nullptr);
  EXPECT_TRUE(scan->isVisible());
  EXPECT_EQ(scan->scan().shown().Count, 1);
  EXPECT_TRUE(scan->scan().shown().Matches());
  scan->close();
  // The registration is cleared before the window is deleted, so no later lookup can return a dead
  // pointer.
  xSetScreenInstance("FormDQHistScan", nullptr);
  delete scan;
  board.close();
}

TEST(Receivables, F8ShowsTheHistoryAboveTheModalLedgerUntilItCloses) {
  ftest::RecordingMessages msgs;
  addGuests({{"1", "홍길동"}});
  addLines({{"A-1", "1", "1", "11:30", "2025.03.08", 6000}});
  addLedger({{"2025.03.08", 6000, 6000, 0, 0, ""}});
  // The history window is created and registered beforehand but not shown, as if it had been
  // opened earlier from elsewhere.
  auto* scan = new TFormDQHistScan;
  xSetScreenInstance("FormDQHistScan", scan);
  xDataSet guests;
  OpenDQMTable(xServerPath(), guests, false);
  TFormDqMisuOne f(guests, "홍길동", "1");
  f.show();
  int rows = -1;
  bool modal = false;
  ftest::ModalPoller<TFormDQHistScan> poller([&](TFormDQHistScan& s) {
    // Modality and row count are read while the window is open, because closing it ends the state
    // under test.
    modal = s.isModal();
    rows = s.scan().shown().Count;
    s.close();
  });
  QTest::keyClick(&f, Qt::Key_F8);
  EXPECT_EQ(poller.seen, 1);
  EXPECT_TRUE(modal);
  EXPECT_EQ(rows, 1);
  // The modal state lasts for that one showing; the registered window is an ordinary one again
  // after it closes.
  EXPECT_FALSE(scan->isModal());
  f.close();
  xSetScreenInstance("FormDQHistScan", nullptr);
  delete scan;
}

// The payment dialog on a ledger row another PC deletes or pays on before
// F12: told in Korean, naming the row; a refusal keeps the dialog with the
// typed amount and leaves DQS.DBF and DQM.DBF byte for byte as the other PC
// left them. A payment elsewhere can be written over (the balance moves by
// the difference to what is stored then) or loaded again; the running
// balance another PC's recompute moves asks nothing.
TEST(Receivables, APaymentOnARowDeletedOrChangedElsewhereIsNeverBookedUnasked) {
  xFixedClock clock(QDateTime(QDate(2024, 3, 17), QTime(9, 0)));
  ftest::RecordingMessages msgs;
  const struct {
    const char* name;
    QStringList peer;
    // The replies to the questions in the order they are asked. The first is whether to write over
    // the other PC's payment; after a no, the second is whether to load the row again.
    std::deque<bool> answers;
    const char* told;  // the first message or question's start; "" when nothing is said
    bool refused;
    qint64 amountShown;  // EditAmount1 afterwards (refused)
    qint64 stored1;      // DQS12 afterwards
    qint64 balance;      // DQM18 afterwards
  } cases[] = {
      {"deleted", {"delete"}, {}, "다른 컴퓨터에서 삭제된 미수내역 2024.03.01입니다.", true, 3000, 0, 0},
      {"paid elsewhere, kept",
       {"DQS12", "1000"},
       {false, false},
       "다른 컴퓨터에서 바뀐 미수내역 2024.03.01입니다 (입금액(1)).",
       true,
       3000,
       1000,
       0},
      {"paid elsewhere, loaded again",
       {"DQS12", "1000"},
       {false, true},
       "다른 컴퓨터에서 바뀐 미수내역 2024.03.01입니다 (입금액(1)).",
       true,
       1000,
       1000,
       0},
      {"paid elsewhere, written over",
       {"DQS12", "1000"},
       {true},
       "다른 컴퓨터에서 바뀐 미수내역 2024.03.01입니다 (입금액(1)).",
       false,
       0,
       3000,
       -2000},
      {"balance recomputed elsewhere", {"DQS06", "777"}, {}, "", false, 0, 3000, -3000},
  };
  std::vector<Guest> guests;
  // One customer per case, numbered from 1 to match the counter below. Their DQM18 starts at 0,
  // which is why the expected balances are plain differences.
  for (int i = 1; i <= int(std::size(cases)); ++i) guests.push_back({QString::number(i), "홍길동"});
  addGuests(guests);
  int customer = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString no = QString::number(++customer);
    const QByteArray noBytes = no.toUtf8();
    addLedger({{"2024.03.01", 10000, 10000, 0, 0, "", noBytes.constData()}});
    xDataSet dqm;
    OpenDQMTable(xServerPath(), dqm, false);
    Receivables r(dqm, no);
    ASSERT_TRUE(r.open());
    const uint32_t recNo = r.ledger().table().recNo();
    TFormDQMisuIn in(r.ledger(), dqm);
    in.show();
    in.EditAmount1->setText("3000");
    // The order matters: the dialog has loaded the row and the amount is typed before the other
    // process changes it. Done earlier, the dialog would simply load the new state and there would
    // be no conflict.
    odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "DQS.DBF", recNo, c.peer);
    // Both files are read after the peer's change and before F12, so any later difference comes
    // from the dialog.
    const QByteArray ledgerBefore = ftest::readFile(xServerPath() + "/DQS.DBF");
    const QByteArray guestsBefore = ftest::readFile(xServerPath() + "/DQM.DBF");
    msgs.restart(c.answers);
    QTest::keyClick(in.EditAmount1, Qt::Key_F12);
    EXPECT_TRUE(msgs.firstShown(QString::fromUtf8(c.told)));
    xDataSet dqs;
    OpenDQSTable(xServerPath(), dqs, false);
    // The row is fetched by record number through a fresh handle. An xBase deletion only flags the
    // record, so the deleted case can still read its DQS12.
    dqs.table().goTo(recNo);
    EXPECT_EQ(std::llround(dqs.table().number("DQS12")), c.stored1);
    // Writing 3000 over the other PC's 1000 moves the balance by 1000-3000=-2000, not by -3000, as
    // the difference is taken against the payment stored at that moment.
    EXPECT_EQ(guestValue(no, "DQM18"), c.balance);
    if (c.refused) {
      EXPECT_TRUE(in.isVisible());
      EXPECT_EQ(xStrToInt(in.EditAmount1->text()), c.amountShown);
      EXPECT_EQ(ftest::readFile(xServerPath() + "/DQS.DBF"), ledgerBefore);
      EXPECT_EQ(ftest::readFile(xServerPath() + "/DQM.DBF"), guestsBefore);
    } else {
      EXPECT_EQ(in.result(), QDialog::Accepted);
    }
  }
}
