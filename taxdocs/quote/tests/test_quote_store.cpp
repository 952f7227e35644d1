// Quote records: numbers, totals, the save's line pass, copy, delete,
// search, and two PCs saving at once.
#include <QFile>
#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <QSet>

#include "QuoteTestSupport.h"
#include "tables/xScope.h"
#include "text/xCodePage.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

using qtest::addQuote;
using qtest::linesOf;
using qtest::no;

namespace {

// Drives the store directly, without a dialog. `store` is built from `t` and so has to be declared
// after it. The recorder is there to show whether the store puts up messages itself.
class QuoteStoreTest : public ::testing::Test {
 protected:
  qtest::QuoteTables t;
  QuoteStore store{t.quotes, t.lines};
  ftest::RecordingMessages messages;

  // Makes quote n the current record, which ReadHeader and DeleteQuote work on, and leaves the
  // table in number order. A failed seek ends only this helper, not the calling test.
  void go(int n) {
    t.quotes.setOrderByName("KVGJ01");
    ASSERT_TRUE(t.quotes.seek(no(n)));
  }
  static TGJSRec line(const QString& name, qint64 price, qint64 quantity) {
    TGJSRec s;
    s.Name = name;
    s.Price = price;
    s.Quantity = quantity;
    s.Amount = price * quantity;
    return s;
  }
  TQuoteHeader header(const QString& number) {
    TQuoteHeader h;
    h.Number = number;
    h.Date = "2026.12.14";
    h.Customer = "판매처";
    h.VatMode = "별도";
    return h;
  }
  // Counts visible records, so a deleted quote drops out although its record may still be in the
  // file.
  int liveQuotes() { return int(xbase::visibleCount(t.quotes.table())); }
};

// The proposal is the highest number plus one, whatever the order of entry: 99 and then 7 give
// 100. A deleted quote still counts, so after the deleted 100 comes 101. Right alignment in ten
// places makes the text order agree with the numeric order.
TEST_F(QuoteStoreTest, NumbersCountUpRightAlignedAndDeletedOnesAreNotHandedOutAgain) {
  EXPECT_EQ(store.NextQuoteNumber(), "         1");
  addQuote(t, 99);
  addQuote(t, 7);
  t.quotes.setOrderByName("KVGJ04");  // the list's order stays
  EXPECT_EQ(store.NextQuoteNumber(), "       100");
  EXPECT_EQ(t.quotes.orderName(), "KVGJ04");
  addQuote(t, 100, 0, true);
  EXPECT_EQ(store.NextQuoteNumber(), "       101");
}

// With VAT included the tax is the sum / 11 and the supply is what remains: 11,000 splits into
// 1,000 and 10,000. With VAT on top it is a tenth, halves going to the even neighbour, also below
// zero: -2.5 becomes -2. The last case lies above 2^53 and is odd, so a calculation passing
// through double would lose its last digit.
TEST_F(QuoteStoreTest, TotalsUnderTheThreeVatModes) {
  struct Case {
    const char* mode;
    qint64 sum;
    qint64 supply, vat, total;
  } cases[] = {
      {"포함", 11000, 10000, 1000, 11000},
      {"별도", 10000, 10000, 1000, 11000},
      {"별도", 25, 25, 2, 27},  // 2.5 to the even neighbour
      {"별도", 35, 35, 4, 39},  // 3.5 to the even neighbour
      {"포함", 16, 15, 1, 16},  // 16 / 11 = 1.45
      {"없음", 10000, 10000, 0, 10000},
      {"", 500, 500, 0, 500},
      {"별도", -25, -25, -2, -27},
      {"별도", 99999999LL * 99999999LL, 99999999LL * 99999999LL, 999999980000000LL, 10999999780000001LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.sum));
    TQuoteSlots quoteSlots;
    quoteSlots[0] = line("A", c.sum, 1);
    quoteSlots[5] = line("", 0, 1);  // an empty row adds nothing
    const TQuoteTotals r = RecalcQuoteTotals(quoteSlots, QString::fromUtf8(c.mode));
    EXPECT_EQ(r.Supply, c.supply);
    EXPECT_EQ(r.Vat, c.vat);
    EXPECT_EQ(r.Total, c.total);
  }
  // G is price x quantity, not the slot amounts.
  TQuoteSlots quoteSlots;
  // The amount is set to 1 on purpose; the expected 900 can only come from 300 x 3.
  quoteSlots[2] = line("B", 300, 3);
  quoteSlots[2].Amount = 1;
  EXPECT_EQ(RecalcQuoteTotals(quoteSlots, "없음").Supply, 900);
}

// Commas and surrounding blanks are skipped and reading stops at the first other character, so
// "12ab3" gives 12 and not 123. Empty text counts as 0.
TEST_F(QuoteStoreTest, AmountTextsAreReadIn64Bits) {
  EXPECT_EQ(xQuoteAmount("999,999,999,999"), 999999999999LL);
  EXPECT_EQ(xQuoteAmount(" -12,345 "), -12345);
  EXPECT_EQ(xQuoteAmount(""), 0);
  EXPECT_EQ(xQuoteAmount("12ab3"), 12);
}

TEST_F(QuoteStoreTest, EmptySlotsShowQuantityOneAndAreNotSaved) {
  QuoteMode mode = QuoteMode::New;
  TQuoteHeader h = header(store.NextQuoteNumber());
  TQuoteSlots quoteSlots;  // all empty, as the dialog opens them
  // The default quantity is 1, so quantity alone does not mark a slot as used; the blank name is
  // what keeps it from being saved.
  EXPECT_EQ(quoteSlots[3].Quantity, 1);
  quoteSlots[0] = line("하나", 1000, 2);
  ASSERT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::Saved);
  // The mode is passed by reference and turns to Change with the save, so saving the same quote
  // again updates it and does not add a second one.
  EXPECT_EQ(mode, QuoteMode::Change);
  EXPECT_EQ(linesOf(t, 1), QStringList({"1:하나"}));
  const TQuoteSlots back = store.LoadQuoteLines(no(1));
  EXPECT_EQ(back[0].Amount, 2000);
  EXPECT_EQ(back[1].Name, "");
  EXPECT_EQ(back[1].Quantity, 1);
  EXPECT_EQ(back[1].Price, 0);
}

TEST_F(QuoteStoreTest, LinePassDeletesAndRenumbersInScreenOrder) {
  struct Case {
    const char* what;
    bool blankName;  // else quantity 0
  } cases[] = {{"quantity 0", false}, {"name blanked", true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    addQuote(t, n, 3);
    // ReadHeader takes the current record, so the quote must be positioned before the header is
    // read.
    go(n);
    TQuoteSlots quoteSlots = store.LoadQuoteLines(no(n));
    if (c.blankName)
      quoteSlots[1].Name.clear();
    else
      quoteSlots[1].Quantity = 0;
    QuoteMode mode = QuoteMode::Change;
    TQuoteHeader h = store.ReadHeader();
    ASSERT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::Saved);
    EXPECT_EQ(linesOf(t, n), QStringList({"1:품목1", "2:품목3"}));
    const TQuoteSlots back = store.LoadQuoteLines(no(n));
    EXPECT_EQ(back[0].Name, "품목1");
    EXPECT_EQ(back[1].Name, "품목3");
    EXPECT_EQ(back[1].Price, 3000);
    EXPECT_EQ(back[2].Name, "");
    // A second save of what was loaded changes nothing.
    go(n);
    h = store.ReadHeader();
    ASSERT_EQ(store.SaveQuote(mode, h, back), QuoteStore::SaveResult::Saved);
    EXPECT_EQ(linesOf(t, n), QStringList({"1:품목1", "2:품목3"}));
  }
}

// The header's sums are set to wrong values to show that they are ignored. The number "5" comes
// back padded to its full width, and the remarks keep their CR LF.
TEST_F(QuoteStoreTest, HeaderAndLinesAreStoredAtFullWidthNegativeToo) {
  QuoteMode mode = QuoteMode::New;
  TQuoteHeader h = header("5");
  h.Supply = 99999999999LL;
  h.Vat = -99999999999LL;
  h.Total = 0;
  h.Remarks = "첫줄\r\n둘째줄";
  h.Customer = "가나다라마바사아자차카타";  // 24 bytes
  TQuoteSlots quoteSlots;
  quoteSlots[0] = line("최대", 99999999, 999);
  quoteSlots[1] = line("마이너스", -99999999, 1);
  ASSERT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::Saved);
  EXPECT_EQ(h.Number, no(5));
  go(5);
  // The header holds what the lines add up to, whatever the edits said.
  const TQuoteHeader back = store.ReadHeader();
  // 99,999,999 x 999 less 99,999,999 is 99,799,999,002. A tenth of that is 9,979,999,900.2, which
  // rounds to the VAT expected below.
  EXPECT_EQ(back.Supply, 99999999LL * 999 - 99999999LL);
  EXPECT_EQ(back.Vat, 9979999900LL);  // a tenth, VAT on top
  EXPECT_EQ(back.Total, back.Supply + back.Vat);
  EXPECT_EQ(back.Customer, h.Customer);
  EXPECT_EQ(back.Remarks, h.Remarks);
  const TQuoteSlots lines = store.LoadQuoteLines(no(5));
  EXPECT_EQ(lines[0].Amount, 99999999LL * 999);
  EXPECT_EQ(lines[1].Amount, -99999999LL);
}

TEST_F(QuoteStoreTest, CopySavesEveryLineUnderTheNewNumberAndLeavesTheSource) {
  addQuote(t, 3, 30, false, {{"KVGJ04", "원본"}});
  go(3);
  QuoteMode mode = QuoteMode::Copy;
  // The lines are read under the source number before the header gets its new one, the same order
  // the dialog uses for a copy.
  TQuoteSlots quoteSlots = store.LoadQuoteLines(no(3));
  TQuoteHeader h = store.ReadHeader();
  h.Number = store.NextQuoteNumber();
  h.Customer.clear();
  ASSERT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::Saved);
  EXPECT_EQ(h.Number, no(4));
  EXPECT_EQ(linesOf(t, 4).size(), 30);
  // The source must still have its 30 lines: a copy adds lines and may not renumber the existing
  // ones.
  EXPECT_EQ(linesOf(t, 4), linesOf(t, 3));
  EXPECT_EQ(t.quotes.fieldText("KVGJ01"), no(4));  // stands on the saved quote
  go(3);
  EXPECT_EQ(t.quotes.fieldText("KVGJ04"), "원본");
  EXPECT_EQ(liveQuotes(), 2);
}

TEST_F(QuoteStoreTest, DeletingA30LineQuoteRemovesAllItsLinesAndNoOther) {
  addQuote(t, 1, 30);
  addQuote(t, 2, 2);
  t.lines.setOrderByName("KVGJS01");
  // Deleting has to work while the line table is narrowed to the quote being deleted, and it may
  // not reach the lines of quote 2.
  xSetScope(t.lines, no(1), no(1));  // as the list holds it
  go(1);
  store.DeleteQuote();
  EXPECT_EQ(liveQuotes(), 1);
  EXPECT_TRUE(linesOf(t, 1).isEmpty());
  EXPECT_EQ(linesOf(t, 2).size(), 2);
}

// Saving a taken number needs two calls. The first writes nothing, leaves the mode at New and
// returns the question, with the number already padded. The second, with the consent flag, takes
// the next number: 9, because the deleted 8 still counts.
TEST_F(QuoteStoreTest, ATypedDuplicateAsksAndYesTakesTheFreshNumber) {
  addQuote(t, 7, 1);
  addQuote(t, 8, 0, true);  // deleted: still counts for the proposal
  QuoteMode mode = QuoteMode::New;
  TQuoteHeader h = header("7");
  TQuoteSlots quoteSlots;
  quoteSlots[0] = line("새것", 10, 1);
  ASSERT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::AskNewNumber);
  EXPECT_EQ(store.message(), QuoteStore::DuplicateQuestion());
  EXPECT_EQ(h.Number, no(7));
  EXPECT_EQ(mode, QuoteMode::New);
  ASSERT_EQ(store.SaveQuote(mode, h, quoteSlots, true), QuoteStore::SaveResult::Saved);  // the yes
  EXPECT_EQ(h.Number, no(9));
  EXPECT_EQ(linesOf(t, 9), QStringList({"1:새것"}));
  EXPECT_EQ(linesOf(t, 7), QStringList({"1:품목1"}));
}

// Declining simply means not calling a second time, so after the first call there must be no trace
// of the new quote.
TEST_F(QuoteStoreTest, ATypedDuplicateAnsweredNoSavesNothing) {
  addQuote(t, 7, 1);
  QuoteMode mode = QuoteMode::New;
  TQuoteHeader h = header("7");
  TQuoteSlots quoteSlots;
  quoteSlots[0] = line("새것", 10, 1);
  EXPECT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::AskNewNumber);  // and the no
  EXPECT_EQ(mode, QuoteMode::New);
  EXPECT_EQ(liveQuotes(), 1);
  EXPECT_EQ(linesOf(t, 7), QStringList({"1:품목1"}));
}

// A number whose quote is deleted can be typed again. Its three old lines must go first, or the
// new quote would show them beside its own.
TEST_F(QuoteStoreTest, LinesLeftUnderAFreeNumberGoBeforeANewQuoteTakesIt) {
  addQuote(t, 4, 3, true);  // a deleted quote whose lines stayed behind
  QuoteMode mode = QuoteMode::New;
  TQuoteHeader h = header("4");
  TQuoteSlots quoteSlots;
  quoteSlots[0] = line("새것", 10, 1);
  ASSERT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::Saved);
  EXPECT_EQ(linesOf(t, 4), QStringList({"1:새것"}));
}

TEST_F(QuoteStoreTest, TextTheCodePageCannotHoldWritesNothing) {
  QuoteMode mode = QuoteMode::New;
  TQuoteHeader h = header("1");
  TQuoteSlots quoteSlots;
  quoteSlots[0] = line(QString::fromUtf8("웃음😀"), 10, 1);
  EXPECT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::Refused);
  // Only the characters that cannot be stored are reported, not the whole name, so the message can
  // point at them.
  EXPECT_EQ(store.RefusedText(), QString::fromUtf8("😀"));
  EXPECT_EQ(store.message(), TxEdit::refusedTextMessage(QString::fromUtf8("😀")));
  EXPECT_TRUE(messages.texts.isEmpty()) << "the store shows nothing";
  EXPECT_EQ(liveQuotes(), 0);
  // The record count includes deleted records, so zero means that no line was even appended and
  // taken back.
  EXPECT_EQ(t.lines.table().recCount(), 0u);
}

// Another PC holds the third line locked: the save stops with the
// engine's error before it writes anything (every line it changes is
// locked first), and the next save writes the quote whole without a
// second row under any key.
TEST_F(QuoteStoreTest, ASaveStoppedByALockWritesNothingAndTheNextSaveWritesItWhole) {
  addQuote(t, 1, 3);
  go(1);
  TQuoteSlots quoteSlots = store.LoadQuoteLines(no(1));
  quoteSlots[0].Name = "새하나";
  quoteSlots[1].Quantity = 0;  // line 3 moves up over line 2's key
  quoteSlots[2].Name = "새셋";
  TQuoteHeader h = store.ReadHeader();
  h.Customer = "바뀜";
  QuoteMode mode = QuoteMode::Change;
  // A short wait makes the blocked save give up quickly.
  t.lines.table().setLockTimeoutMs(200);
  {
    // The holder's scope ends before the second save, which releases the lock on record 3.
    ftest::RecordHolder holder(t.lines.filePath(), 3);
    EXPECT_ANY_THROW(store.SaveQuote(mode, h, quoteSlots));
  }
  go(1);
  EXPECT_NE(t.quotes.fieldText("KVGJ04"), "바뀜");
  EXPECT_EQ(linesOf(t, 1).size(), 3);
  // The same header, slots and mode are used again after the exception, so a failed save may not
  // leave them half changed.
  ASSERT_EQ(store.SaveQuote(mode, h, quoteSlots), QuoteStore::SaveResult::Saved);
  EXPECT_EQ(liveQuotes(), 1);
  EXPECT_EQ(linesOf(t, 1), QStringList({"1:새하나", "2:새셋"}));
}

// The cases run in sequence and share the table's position. "ALPHA" stops on quote 2, the next
// search goes on from there to quote 4, and the one after it finds nothing and must leave the
// position where it was. Without `anywhere` the text has to match the whole joined record, which
// is why "1" fails for a quote that also has a date and a customer.
TEST_F(QuoteStoreTest, SearchComparesTheJoinedRecordText) {
  addQuote(t, 1, 0, false, {{"KVGJ02", "2026.01.02"}, {"KVGJ04", "가게"}, {"KVGJ05", "김"}});
  addQuote(t, 2, 0, false, {{"KVGJ04", "Alpha상회"}});
  addQuote(t, 3);
  addQuote(t, 4, 0, false, {{"KVGJ04", "alpha마트"}});
  t.quotes.setOrderByName("KVGJ01");
  t.quotes.table().goTop();
  struct Case {
    const char* text;
    bool matchCase, anywhere, fromStart;
    const char* found;  // result line; "" not found
  } cases[] = {
      {"1", false, false, true, ""},     // the number alone: the record has more
      {"3", false, false, true, "(3)"},  // nothing else filled
      {"ALPHA", false, true, true, "Alpha상회 (2)"},
      {"alpha", false, true, false, "alpha마트 (4)"},  // goes on after the one found
      {"alpha", false, true, false, ""},
      {"alpha", true, true, true, "alpha마트 (4)"},
      {"가게", false, true, true, "가게 (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const uint32_t before = t.quotes.table().recNo();
    const bool found = store.FindQuote(QString::fromUtf8(c.text), c.matchCase, c.anywhere, c.fromStart);
    EXPECT_EQ(found, *c.found != 0);
    if (found)
      EXPECT_EQ(xTrim(store.FoundText()), QString::fromUtf8(c.found));
    else
      EXPECT_EQ(t.quotes.table().recNo(), before);
  }
}

// Both processes are started before either is waited for, so their saves overlap. A number handed
// out twice would make the set of numbers smaller than the count of quotes.
TEST_F(QuoteStoreTest, TwoProcessesSaving100QuotesEachGet200DistinctNumbers) {
  QProcess a, b;
  // Passes on what the child processes write to standard error, so a failure there shows up in
  // this test's output.
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  a.start(TAXDOCS_PEER, {"quotes", "100", "A"});
  b.start(TAXDOCS_PEER, {"quotes", "100", "B"});
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  QSet<QString> numbers;
  xbase::Table& q = t.quotes.table();
  // The tables were opened before the other processes wrote, so they are refreshed before being
  // walked.
  q.refresh();
  for (q.goTop(); !q.eof(); q.skip(1)) numbers.insert(t.quotes.fieldText("KVGJ01"));
  EXPECT_EQ(liveQuotes(), 200);
  EXPECT_EQ(numbers.size(), 200);
  // Every quote has its two lines, under distinct keys.
  QSet<QString> keys;
  xbase::Table& l = t.lines.table();
  l.refresh();
  int lines = 0;
  // The key is the quote number followed by the line number. 200 quotes with two lines each must
  // give 400 different ones; a line saved under another quote's key would reduce that.
  for (l.goTop(); !l.eof(); l.skip(1), ++lines)
    keys.insert(t.lines.fieldText("KVGJS01") + t.lines.fieldText("KVGJS07"));
  EXPECT_EQ(lines, 400);
  EXPECT_EQ(keys.size(), 400);
}

}  // namespace
