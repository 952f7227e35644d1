// The document model (amounts, VAT, totals, limits) and its save (numbers,
// dense line keys, orphan lines).
#include <gtest/gtest.h>

#include <QHash>
#include <QProcess>
#include <QSet>

#include "TaxTestSupport.h"
#include "testsupport/TestHome.h"
#include "tables/xUniqueKeys.h"
#include "tax/uKVTaxDocument.h"
#include "text/xClock.h"
#include "testsupport/TestPaths.h"

namespace {

// Flag and rate go in as text, so a case can pass a blank or a word for either. The defaults mean
// VAT on at 10 percent.
TSGSet taxDocumentSettings(const QString& vatOn = "Y", const QString& rate = "10") {
  TSGSet s;
  s.setValue("SGS_BUGAOK", vatOn);
  s.setValue("SGS_BUGAPER", rate);
  return s;
}

// Sets a row as typed: item, price, quantity, box.
void line(TaxDocument& d, int n, const QString& name, qint64 price, qint64 quantity = 1, bool inclusive = false) {
  // The name goes in first because a row without an item adds nothing to the totals, which the
  // later calls recompute. The VAT kind comes last and turns 11,000 from a bare supply into 10,000
  // plus 1,000.
  d.row(n).Name = name;
  d.row(n).Date = "2024.03.05";
  d.LeaveQuantity(n, QString::number(quantity));
  d.LeavePrice(n, QString::number(price));
  d.SetInclusive(n, inclusive);
}

// Holds copies of the field values, so a list of them stays valid when the table moves on to
// another record.
struct StoredLine {
  QString key, name;
  qint64 amount;
};

// The live lines of a number in key order.
std::vector<StoredLine> storedLines(xDataSet& lines, const QString& number) {
  // Probes one key after the other by seek, so a gap is skipped and a key stored twice appears
  // once. A line with a key outside the range is not seen here, but liveLineCount counts it.
  std::vector<StoredLine> out;
  for (int k = 1; k <= kTaxLines; ++k) {
    const QString key = xTaxLineKey(k);
    if (xSeekTaxLine(lines, number, key))
      out.push_back(
          {lines.fieldText("KVTAXB02"), lines.fieldText("KVTAXB04"), qint64(lines.table().number("KVTAXB08"))});
  }
  return out;
}

// Walks the table in record order, whatever the number or key, so it also finds lines that no
// lookup by number reaches. It leaves the data set in that order and at its end.
int liveLineCount(xDataSet& lines) {
  int n = 0;
  lines.setOrder(0);
  for (lines.table().goTop(); !lines.table().eof(); lines.table().skip(1)) ++n;
  return n;
}

// Joins key and item, as in "2:셋", so one comparison covers keys, names and their order, and a
// failure prints them readably.
QStringList keysOf(const std::vector<StoredLine>& v) {
  QStringList out;
  for (const auto& l : v) out << l.key + ":" + l.name;
  return out;
}

// Saves a new document of the given items under a number.
void saveNew(taxtest::TaxTables& t, const QString& number, const QStringList& items) {
  // Prices rise with the position, 1000, 2000, 3000, which lets a test see whether an amount moved
  // together with its item. A failed ASSERT in here ends the helper, not the calling test.
  TaxDocument d(taxDocumentSettings());
  d.ResetNew(number);
  for (int i = 0; i < items.size(); ++i) line(d, i + 1, items[i], 1000 * (i + 1));
  TaxDocumentWriter w(t.head, t.lines);
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Saved);
}

// Loads the document of a number for a change.
uint32_t taxDocumentLoad(taxtest::TaxTables& t, const QString& number, TaxDocument& d, QString& old) {
  // The record number is read right after the seek, before the load works with both data sets. The
  // caller hands it and the returned text back to Save in Change mode. The check is an EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  t.head.setOrderByName("KVTAX01");
  EXPECT_TRUE(t.head.seek(xTaxNumberKey(number)));
  const uint32_t rec = t.head.table().recNo();
  old = xLoadTaxDocument(t.head, t.lines, d);
  return rec;
}

}  // namespace

// The VAT is rounded to a whole number, with halves going to the even neighbour: 10 percent of
// 1,005 is 100.5 and gives 100, of 1,015 is 101.5 and gives 102, of 1,025 is 102.5 and gives 102.
TEST(TaxDocumentModel, VatAndSupplyOfOneLine) {
  struct Case {
    const char* name;
    TSGSet s;
    qint64 amount;
    bool inclusive;
    qint64 vat, supply;
  };
  // An inclusive amount contains its VAT as one eleventh, whatever the rate: 12 / 11 is 1.09, so
  // VAT 1 and supply 11. An exclusive amount is itself the supply and takes the rate: 5 percent of
  // 1,010 is 50.5 and gives 50. A rate that is no number counts as 0, a blank flag as on, and with
  // VAT off an inclusive amount is supply in full.
  const Case cases[] = {
      {"inclusive 11,000", taxDocumentSettings(), 11000, true, 1000, 10000},
      {"inclusive 12", taxDocumentSettings(), 12, true, 1, 11},
      {"inclusive -11,000", taxDocumentSettings(), -11000, true, -1000, -10000},
      {"exclusive 1,005", taxDocumentSettings(), 1005, false, 100, 1005},
      {"exclusive 1,015", taxDocumentSettings(), 1015, false, 102, 1015},
      {"exclusive 1,025", taxDocumentSettings(), 1025, false, 102, 1025},
      {"exclusive -1,015", taxDocumentSettings(), -1015, false, -102, -1015},
      {"rate abc", taxDocumentSettings("Y", "abc"), 1000, false, 0, 1000},
      {"rate 5", taxDocumentSettings("Y", "5"), 1010, false, 50, 1010},
      {"inclusive ignores the rate", taxDocumentSettings("Y", "5"), 11000, true, 1000, 10000},
      {"VAT off", taxDocumentSettings("N"), 11000, true, 0, 11000},
      {"blank keeps VAT on", taxDocumentSettings(""), 1000, false, 100, 1000},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, since the checks below are shared by all cases.
    SCOPED_TRACE(c.name);
    TaxDocument d(c.s);
    d.row(1).Name = "품목";  // a row without an item is not stored and adds nothing
    d.row(1).Amount = c.amount;
    d.row(1).Inclusive = c.inclusive;
    // The assignments above recompute nothing, so this call has to bring both the row's VAT and
    // the header up to date.
    d.ComputeLineVat(1);
    EXPECT_EQ(d.row(1).Vat, c.vat);
    EXPECT_EQ(d.Header.Supply, c.supply);
    EXPECT_EQ(d.Header.Total, c.supply + c.vat);
  }
}

// The two lines give 10,000 + 1,000 and 1,005 + 100, together 11,005 supply, 1,100 VAT and 12,105
// total.
TEST(TaxDocumentModel, TotalsAndBalance) {
  TaxDocument d(taxDocumentSettings());
  line(d, 1, "포함", 11000, 1, true);
  line(d, 2, "별도", 1005);
  EXPECT_EQ(d.Header.Supply, 11005);
  EXPECT_EQ(d.Header.Vat, 1100);
  EXPECT_EQ(d.Header.Total, 12105);
  // A value the figures here would not produce, so it shows whether ComputeBalance writes the
  // field.
  d.Header.Balance = 777;
  d.ComputeBalance();
  EXPECT_EQ(d.Header.Balance, 777);  // nothing carried: kept
  d.Header.Previous = 5000;
  d.Header.Paid = 2000;
  d.ComputeBalance();
  // Total plus previous minus paid: 12,105 + 5,000 - 2,000.
  EXPECT_EQ(d.Header.Balance, 15105);
}

TEST(TaxDocumentModel, VatOffReplacesAHandTypedVat) {
  TaxDocument d(taxDocumentSettings("N"));
  line(d, 1, "품목", 1000);
  // std::function gives the lambdas one common type, which the braced list needs. The edits act on
  // the same row in turn, so the quantity already meets the price 2000.
  for (auto change : {std::function<void()>([&] { d.LeavePrice(1, "2000"); }),
                      std::function<void()>([&] { d.LeaveQuantity(1, "3"); }),
                      std::function<void()>([&] { d.SetInclusive(1, true); })}) {
    d.row(1).Vat = 123;  // typed by hand
    change();
    EXPECT_EQ(d.row(1).Vat, 0);
  }
}

// The limit itself is allowed: a price of 2,140,000,000 passes and one more is refused. A refused
// price or quantity ends as 0, and so does the amount. An amount over the limit, 3,000 *
// 1,000,000, keeps both factors and becomes 1.
TEST(TaxDocumentModel, Limits) {
  struct Case {
    const char* name;
    QString price, quantity;
    QString message;
    qint64 wantPrice, wantQuantity, wantAmount;
  };
  const Case cases[] = {
      {"price over", "2,140,000,001", "1", kTaxPriceTooLarge(), 0, 1, 0},
      {"price at the limit", "2,140,000,000", "1", "", 2140000000, 1, 2140000000},
      {"amount over", "3,000", "1,000,000", kTaxAmountTooLarge(), 3000, 1000000, 1},
      {"quantity over", "5", "10,000,000", kTaxQuantityTooLarge(), 5, 0, 0},
      {"negative price", "-1,500", "2", "", -1500, 2, -3000},
      {"full width", "999,999,999", "2", "", 999999999, 2, 1999999998},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaxDocument d(taxDocumentSettings());
    // A braced list is evaluated from left to right, so the quantity is entered before the price.
    // Each call returns its message, which is empty when the input was accepted.
    QStringList shown = {d.LeaveQuantity(1, c.quantity), d.LeavePrice(1, c.price)};
    // Drops the empty answers, so the comparison also fails when an unexpected second message
    // turns up.
    shown.removeAll(QString());
    EXPECT_EQ(shown, c.message.isEmpty() ? QStringList() : QStringList({c.message}));
    EXPECT_EQ(d.row(1).Price, c.wantPrice);
    EXPECT_EQ(d.row(1).Quantity, c.wantQuantity);
    EXPECT_EQ(d.row(1).Amount, c.wantAmount);
  }
}

// Entering the date column or leaving a filled item column takes a missing line date from the
// header. A date already there stays.
TEST(TaxDocumentModel, LineDates) {
  TaxDocument d(taxDocumentSettings());
  d.ResetNew("1000-00001");
  d.Header.Date = "2024.03.05";
  d.EnterDate(1);
  EXPECT_EQ(d.row(1).Date, "2024.03.05");
  d.row(2).Date = "2024.01.02";
  d.EnterDate(2);
  EXPECT_EQ(d.row(2).Date, "2024.01.02");
  // A single blank counts as no item, so the row is left with the empty mask: ten characters, with
  // the dots where 2024.03.05 has them.
  d.row(3).Name = " ";
  d.LeaveName(3);
  EXPECT_EQ(d.row(3).Date, "    .  .  ");
  // The mask counts as a missing date, so naming the item now brings in the header's date.
  d.row(3).Name = "품목";
  d.LeaveName(3);
  EXPECT_EQ(d.row(3).Date, "2024.03.05");
}

// Twenty lines at the price limit give sums far beyond 32 bits: 20 * 2,140,000,000 =
// 42,800,000,000, and 20 * 214,000,000 = 4,280,000,000 VAT. The figures are followed from the
// model through the file to another reader.
TEST(TaxDocumentWriter, TwentyLinesAtTheLimitAreStoredExactly) {
  taxtest::TaxTables t;
  TaxDocument d(taxDocumentSettings());
  d.ResetNew("1000-00001");
  for (int i = 1; i <= kTaxLines; ++i) line(d, i, QStringLiteral("품목%1").arg(i), 2140000000);
  EXPECT_EQ(d.Header.Supply, 42800000000LL);
  EXPECT_EQ(d.Header.Vat, 4280000000LL);
  EXPECT_EQ(d.Header.Total, 47080000000LL);
  TaxDocumentWriter w(t.head, t.lines);
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Saved);
  t.head.setOrderByName("KVTAX01");
  ASSERT_TRUE(t.head.seek(xTaxNumberKey("1000-00001")));
  // Compared as text, so lost digits or an exponent cannot hide behind a conversion to a number.
  EXPECT_EQ(t.head.fieldText("KVTAX13").trimmed(), "42800000000");
  EXPECT_EQ(t.head.fieldText("KVTAX14").trimmed(), "4280000000");
  EXPECT_EQ(t.head.fieldText("KVTAX15").trimmed(), "47080000000");
  EXPECT_EQ(t.head.fieldText("KVTAX22"), "P");
  EXPECT_EQ(t.head.fieldText("KVTAX21"), "청구");
  EXPECT_EQ(t.head.fieldText("KVTAX29"), "연동예정");
  // Derived from the document number: its digits without the dash, then two commas. LineRewrites
  // checks that it follows a changed number.
  EXPECT_EQ(t.head.fieldText("KVTAX65"), "100000001,,");
  // An outside reader sees the same whole numbers.
  QProcess reader;
  // Needs python3 with the dbfread module. A sum stored with a fraction would be printed with a
  // decimal point and fail the comparison below.
  reader.start("/usr/bin/python3", {"-c",
                                    "import sys, dbfread\n"
                                    "for r in dbfread.DBF(sys.argv[1], encoding='cp949'):\n"
                                    "    print(r['KVTAX13'], r['KVTAX14'], r['KVTAX15'])\n",
                                    xServerPath() + "/KVTAX.DBF"});
  // This is also false when the program could not be started at all.
  ASSERT_TRUE(reader.waitForFinished(30000));
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  EXPECT_EQ(reader.readAllStandardOutput(), "42800000000 4280000000 47080000000\n");
  const auto stored = storedLines(t.lines, "1000-00001");
  ASSERT_EQ(stored.size(), 20u);
  // Keys are a single character. The twentieth is K, since 1 to 9 followed by A to K makes twenty.
  EXPECT_EQ(stored.back().key, "K");
  EXPECT_EQ(stored.back().name, "품목20");
}

// One set of tables and one TaxDocument serve all the steps, so their order matters: each load has
// to replace what the last one left, and the count at the end adds up what the steps stored.
TEST(TaxDocumentWriter, LineRewrites) {
  taxtest::TaxTables t;
  TaxDocumentWriter w(t.head, t.lines);
  TaxDocument d(taxDocumentSettings());
  QString old;

  // Lines 1-3 with the second item cleared: keys 1 and 2, the old third at 2.
  saveNew(t, "1000-00001", {"하나", "둘", "셋"});
  uint32_t rec = taxDocumentLoad(t, "1000-00001", d, old);
  d.row(2).Name = "";
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::Change, rec, old), TaxDocumentWriter::Outcome::Saved);
  EXPECT_EQ(keysOf(storedLines(t.lines, "1000-00001")), QStringList({"1:하나", "2:셋"}));
  // 3000 was the price of the third item, so the amount moved down together with its name.
  EXPECT_EQ(storedLines(t.lines, "1000-00001")[1].amount, 3000);

  // Row 5 typed while rows 1-3 are filled and row 4 is blank: key 4.
  saveNew(t, "1000-00002", {"가", "나", "다"});
  rec = taxDocumentLoad(t, "1000-00002", d, old);
  line(d, 5, "마", 500);
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::Change, rec, old), TaxDocumentWriter::Outcome::Saved);
  EXPECT_EQ(keysOf(storedLines(t.lines, "1000-00002")), QStringList({"1:가", "2:나", "3:다", "4:마"}));

  // A changed number moves every line; the old number keeps none.
  rec = taxDocumentLoad(t, "1000-00002", d, old);
  d.Header.Number = "2000-00001";
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::Change, rec, old), TaxDocumentWriter::Outcome::Saved);
  EXPECT_TRUE(storedLines(t.lines, "1000-00002").empty());
  EXPECT_EQ(keysOf(storedLines(t.lines, "2000-00001")), QStringList({"1:가", "2:나", "3:다", "4:마"}));
  t.head.setOrderByName("KVTAX01");
  ASSERT_TRUE(t.head.seek(xTaxNumberKey("2000-00001")));
  // The same record number shows that the header was rewritten in place, not appended under the
  // new number.
  EXPECT_EQ(t.head.table().recNo(), rec);
  EXPECT_EQ(t.head.fieldText("KVTAX65"), "200000001,,");

  // Stored keys 1 and 3 (a gap), loaded and saved unchanged: 1 and 2.
  ftest::appendRow(t.head, {{"KVTAX01", "1000-00009"}, {"KVTAX02", "2024.03.05"}});
  ftest::appendRow(t.lines, {{"KVTAXB01", "1000-00009"}, {"KVTAXB02", "1"}, {"KVTAXB04", "첫째"}});
  ftest::appendRow(t.lines, {{"KVTAXB01", "1000-00009"}, {"KVTAXB02", "3"}, {"KVTAXB04", "셋째"}});
  rec = taxDocumentLoad(t, "1000-00009", d, old);
  EXPECT_EQ(d.row(1).Name, "첫째");
  EXPECT_EQ(d.row(2).Name, "셋째");
  // The document still held four rows from the previous load, so this also shows that loading
  // empties the rows it does not fill.
  EXPECT_TRUE(d.row(3).blank());
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::Change, rec, old), TaxDocumentWriter::Outcome::Saved);
  EXPECT_EQ(keysOf(storedLines(t.lines, "1000-00009")), QStringList({"1:첫째", "2:셋째"}));

  // Two orphan lines under 1000-00007 are gone after a new document of
  // that number is saved with one line.
  ftest::appendRow(t.lines, {{"KVTAXB01", "1000-00007"}, {"KVTAXB02", "1"}, {"KVTAXB04", "고아1"}});
  ftest::appendRow(t.lines, {{"KVTAXB01", "1000-00007"}, {"KVTAXB02", "2"}, {"KVTAXB04", "고아2"}});
  saveNew(t, "1000-00007", {"새것"});
  EXPECT_EQ(keysOf(storedLines(t.lines, "1000-00007")), QStringList({"1:새것"}));
  // Every other document kept its lines.
  EXPECT_EQ(liveLineCount(t.lines), 2 + 4 + 2 + 1);
}

// A row whose item was blanked, a quantity set to 0, both, and a total typed
// over: the stored header is the sum of the stored lines, with and without
// a line that includes its VAT.
TEST(TaxDocumentWriter, TheHeaderIsTheSumOfTheStoredLines) {
  // Single bits, so that one case can combine several changes.
  enum Change { BlankItem = 1, ZeroQuantity = 2, TypedTotal = 4 };
  const struct {
    int change;
    bool inclusive;
  } cases[] = {{BlankItem, false},  {ZeroQuantity, false},          {BlankItem | ZeroQuantity, false},
               {TypedTotal, false}, {BlankItem | TypedTotal, true}, {ZeroQuantity | TypedTotal, true}};
  taxtest::TaxTables t;
  TaxDocumentWriter w(t.head, t.lines);
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.change) + (c.inclusive ? " inclusive" : ""));
    const QString no = QStringLiteral("1000-%1").arg(++number, 5, 10, QLatin1Char('0'));
    TaxDocument d(taxDocumentSettings());
    d.ResetNew(no);
    // The amounts are 2,000, 2,000, 11,000, 3,000 and 4,000. The cases change rows 2 and 4, and
    // row 3 is the one that may include its VAT.
    line(d, 1, "하나", 1000, 2);
    line(d, 2, "둘", 2000);
    line(d, 3, "셋", 11000, 1, c.inclusive);
    line(d, 4, "넷", 1500, 2);
    line(d, 5, "다섯", 4000);
    ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Saved);
    QString old;
    const uint32_t rec = taxDocumentLoad(t, no, d, old);
    // Clearing the name and typing the total are plain assignments that recompute nothing, so the
    // header in memory is out of step with the rows when Save starts.
    if (c.change & BlankItem) d.row(2).Name.clear();
    if (c.change & ZeroQuantity) d.LeaveQuantity(4, "0");
    if (c.change & TypedTotal) d.Header.Total = 99999;
    ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::Change, rec, old), TaxDocumentWriter::Outcome::Saved);

    qint64 supply = 0, vat = 0;
    for (int k = 1; k <= kTaxLines; ++k) {
      if (!xSeekTaxLine(t.lines, no, xTaxLineKey(k))) continue;
      const qint64 amount = qint64(t.lines.table().number("KVTAXB08"));
      const qint64 lineVat = qint64(t.lines.table().number("KVTAXB10"));
      // Takes the VAT out of an inclusive line, 11,000 - 1,000 = 10,000, and leaves an exclusive
      // amount as it is.
      supply += xTaxLineSupply(t.lines.fieldText("KVTAXB09"), amount, lineVat);
      vat += lineVat;
    }
    // A second reckoning from the typed figures, so that lines and header cannot agree on a wrong
    // sum. With item 2 blanked and row 3 inclusive it is 2,000 + 10,000 + 3,000 + 4,000 = 19,000,
    // which with 1,900 VAT makes a total of 20,900.
    EXPECT_EQ(supply, 2000 + ((c.change & BlankItem) ? 0 : 2000) + (c.inclusive ? 10000 : 11000) +
                          ((c.change & ZeroQuantity) ? 0 : 3000) + 4000);
    t.head.setOrderByName("KVTAX01");
    ASSERT_TRUE(t.head.seek(xTaxNumberKey(no)));
    EXPECT_EQ(qint64(t.head.table().number("KVTAX13")), supply);
    EXPECT_EQ(qint64(t.head.table().number("KVTAX14")), vat);
    EXPECT_EQ(qint64(t.head.table().number("KVTAX15")), supply + vat);
  }
  // Without lines the header keeps the amounts typed into it.
  TaxDocument d(taxDocumentSettings());
  d.ResetNew("1000-00099");
  d.Header.Supply = 5000;
  d.Header.Vat = 500;
  d.Header.Total = 5500;
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Saved);
  // Relies on the number order selected in the loop above still being active.
  ASSERT_TRUE(t.head.seek(xTaxNumberKey("1000-00099")));
  EXPECT_EQ(qint64(t.head.table().number("KVTAX15")), 5500);
}

// Save reports through its outcome and message() and leaves asking and showing to the caller. The
// recorder would catch a message box opened by the writer.
TEST(TaxDocumentWriter, NumbersTakenAndRefused) {
  taxtest::TaxTables t;
  ftest::RecordingMessages messages;
  saveNew(t, "1000-00001", {"가"});
  saveNew(t, "1000-00002", {"나"});
  TaxDocumentWriter w(t.head, t.lines);

  // New: a taken number answers with the question and writes nothing; the
  // yes saves as the next free number.
  TaxDocument d(taxDocumentSettings());
  d.ResetNew("1000-00001");
  line(d, 1, "다", 100);
  const uint32_t before = t.head.table().recCount();
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::AskNewNumber);
  EXPECT_EQ(w.message(), TaxDocumentWriter::duplicateQuestion());
  EXPECT_EQ(d.Header.Number, "1000-00001");
  EXPECT_EQ(t.head.table().recCount(), before);
  // The last argument stands for the user's yes. 1000-00001 and 1000-00002 are taken, so the
  // document becomes 1000-00003, and that number is written back into d.
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New, 0, QString(), true), TaxDocumentWriter::Outcome::Saved);
  EXPECT_EQ(d.Header.Number, "1000-00003");
  EXPECT_TRUE(messages.texts.isEmpty()) << "the writer asks nothing itself";
  EXPECT_EQ(keysOf(storedLines(t.lines, "1000-00003")), QStringList({"1:다"}));
  EXPECT_EQ(keysOf(storedLines(t.lines, "1000-00001")), QStringList({"1:가"}));

  // Change: another document's number is refused, nothing written.
  QString old;
  const uint32_t rec = taxDocumentLoad(t, "1000-00003", d, old);
  d.Header.Number = "1000-00001";
  EXPECT_EQ(w.Save(d, TaxDocumentWriter::Mode::Change, rec, old), TaxDocumentWriter::Outcome::Duplicate);
  EXPECT_EQ(w.message(), "문서번호는\r중복되어서는 안됩니다.!");
  EXPECT_EQ(keysOf(storedLines(t.lines, "1000-00003")), QStringList({"1:다"}));
  EXPECT_EQ(keysOf(storedLines(t.lines, "1000-00001")), QStringList({"1:가"}));
  // Its own number, or the same number with blanks after it, is its own.
  d.Header.Number = "1000-00003  ";
  EXPECT_EQ(w.Save(d, TaxDocumentWriter::Mode::Change, rec, old), TaxDocumentWriter::Outcome::Saved);

  // A blank number.
  d.Header.Number = "   ";
  EXPECT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::BlankNumber);
  EXPECT_EQ(w.message(), "문서번호가\r공백이면 안됩니다.!");
  // One more than before: the yes added a header, while the question, the duplicate, the rewrite
  // and the blank number added none.
  EXPECT_EQ(t.head.table().recCount(), before + 1);
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST(TaxDocumentWriter, BlankIssueDateAndUnencodableText) {
  taxtest::TaxTables t;
  ftest::RecordingMessages messages;
  TaxDocumentWriter w(t.head, t.lines);
  TaxDocument d(taxDocumentSettings());
  d.ResetNew("1000-00001");
  d.Header.Date = "    .  .  ";
  line(d, 1, "가", 100);
  // The emoji does not exist in code page 949, the encoding of the tables. The message names the
  // character, so the user knows what to change.
  d.Header.Company = "좋은😀회사";
  EXPECT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Refused);
  EXPECT_EQ(w.message(), "'😀' 문자는 사용할 수 없습니다.");
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
  // The refusal leaves not even an empty record behind, so the corrected document can be saved
  // under the same number.
  EXPECT_EQ(t.head.table().recCount(), 0u);
  d.Header.Company = "좋은회사";
  ASSERT_EQ(w.Save(d, TaxDocumentWriter::Mode::New), TaxDocumentWriter::Outcome::Saved);
  // A successful save clears the message of the earlier refusal.
  EXPECT_EQ(w.message(), "");
  t.head.setOrderByName("KVTAX01");
  t.head.seek(xTaxNumberKey("1000-00001"));
  // Read raw because the stored bytes matter: a blank date keeps its dots in the file.
  EXPECT_EQ(t.head.table().rawField(t.head.table().fieldIndex("KVTAX02")), "    .  .  ");
}

TEST(TaxDocumentWriter, ALockHeldElsewhereRaisesTheEnginesError) {
  taxtest::TaxTables t;
  TaxDocumentWriter w(t.head, t.lines);
  TaxDocument d(taxDocumentSettings());
  d.ResetNew("1000-00001");
  line(d, 1, "가", 100);
  // Shortens the wait for the lock, so the save gives up after 200 ms.
  t.head.table().setLockTimeoutMs(200);
  // Taken after the tables are open and kept to the end of the test, so the last check reads the
  // table while it is still held.
  ftest::TableHolder holder(xServerPath() + "/KVTAX.DBF", true);
  EXPECT_THROW(w.Save(d, TaxDocumentWriter::Mode::New), std::exception);
  t.head.table().goTop();
  EXPECT_TRUE(t.head.table().eof());
}

// Two PCs (processes) save 50 new documents of three lines each at once.
TEST(TaxDocumentWriter, TwoProcessesSavingAtOnceKeepNumbersAndLinesApart) {
  // The tables and their index files exist before the two start, as in a
  // shop (the first open builds the index exclusively).
  { taxtest::TaxTables first; }
  QProcess a, b;
  // Passes the peers' error output on to the test's own, where it can be read if one of them
  // fails.
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // start returns at once, so both run side by side. Waiting for the first before starting the
  // second would remove the contention.
  a.start(TAXDOCS_PEER, {"new", "50", "A"});
  b.start(TAXDOCS_PEER, {"new", "50", "B"});
  ASSERT_TRUE(a.waitForFinished(180000));
  ASSERT_TRUE(b.waitForFinished(180000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  taxtest::TaxTables t;
  QSet<QString> numbers;
  QHash<QString, QString> itemOf;  // number -> the item its header's lines must hold
  for (t.head.table().goTop(); !t.head.table().eof(); t.head.table().skip(1))
    numbers.insert(t.head.fieldText("KVTAX01"));
  // A set keeps a number once, so one given out to both processes would bring the count below 2 *
  // 50.
  EXPECT_EQ(numbers.size(), 100);
  EXPECT_EQ(liveLineCount(t.lines), 300);
  for (const QString& n : numbers) {
    const auto stored = storedLines(t.lines, n);
    ASSERT_EQ(stored.size(), 3u) << n.toStdString();
    // The lines are compared with the name of the first, so a line of another document under this
    // number stands out.
    EXPECT_EQ(keysOf(stored), QStringList({"1:" + stored[0].name, "2:" + stored[0].name, "3:" + stored[0].name}))
        << n.toStdString();
    itemOf.insert(n, stored[0].name);
  }
  EXPECT_EQ(QSet<QString>(itemOf.cbegin(), itemOf.cend()).size(), 100);  // each document its own lines
}
