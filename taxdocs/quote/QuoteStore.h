#pragma once
#include <vector>
// QuoteStore: the quote records without a window. A quote is one header row
// of KVGJ.DBF with up to 30 line rows of KVGJS.DBF; line n is stored under
// the quote number + the n-th character of "123456789ABC...U". The entry
// dialog and the quote list do their numbering, loading, totals, saving,
// deleting and searching here.
//
// Amounts are whole numbers in 64 bits from the edit text to the table.
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

class xDataSet;
class xLoadedRecord;

inline constexpr int kQuoteLines = 30;

// One line slot of the entry dialog.
struct TGJSRec {
  QString Name;  // trimmed
  QString Spec;  // trimmed
  qint64 Price = 0;
  qint64 Quantity = 1;
  qint64 Amount = 0;
};
using TQuoteSlots = std::array<TGJSRec, kQuoteLines>;

// The header fields of a quote as the dialog edits them.
struct TQuoteHeader {
  QString Number;     // KVGJ01, right-aligned in 10
  QString Date;       // KVGJ02 "YYYY.MM.DD"
  QString Customer;   // KVGJ04
  QString Person;     // KVGJ05
  QString VatMode;    // KVGJ12 "포함", "별도", "없음"
  qint64 Supply = 0;  // KVGJ07
  qint64 Vat = 0;     // KVGJ10
  qint64 Total = 0;   // KVGJ11
  QString Remarks;    // KVGJ88
};

struct TQuoteTotals {
  qint64 Supply = 0;
  qint64 Vat = 0;
  qint64 Total = 0;
};

enum class QuoteMode { New, Copy, Change };

// "신규", "복사", "수정".
QString xQuoteModeCaption(QuoteMode mode);

// The line character of line n (1 to 30): "1".."9", "A".."U".
QChar xQuoteLineChar(int n);

// A whole amount from an edit text: blanks and "," ignored, a leading "-"
// kept, digits up to the first other character; 0 for blank text. Values
// past 18 digits stop at the 18th.
qint64 xQuoteAmount(const QString& text);

// True when a save stores the slot as a line: a name that is not blank and
// a quantity other than 0.
bool xQuoteSlotKept(const TGJSRec& slot);

// The totals of a quote whose stored lines add up to `lineSum` (64 bits):
// "포함": VAT = lineSum / 11 rounded, supply = lineSum - VAT; "별도": VAT =
// lineSum x 0.1 rounded, supply = lineSum; other modes: VAT 0, supply =
// lineSum. Halves go to the even neighbour. The entry dialog, the save and
// every print layout take their supply, VAT and total from here.
TQuoteTotals xQuoteTotals(qint64 lineSum, const QString& vatMode);

// True for the VAT modes that put VAT on the quote ("포함", "별도").
bool xQuoteCarriesVat(const QString& vatMode);
// The VAT rate in per cent the totals use: 10 with VAT, 0 without.
int xQuoteVatRate(const QString& vatMode);

// xQuoteTotals of the slots a save stores (xQuoteSlotKept), each as
// price x quantity: a row whose name was blanked or whose quantity is 0
// leaves the total as it leaves the table.
TQuoteTotals RecalcQuoteTotals(const TQuoteSlots& quoteSlots, const QString& vatMode);

class QuoteStore {
 public:
  // The quote table (tag KVGJ01, KVGJ02 or KVGJ04 selected) and the line
  // table (tag KVGJS01), both open.
  QuoteStore(xDataSet& quotes, xDataSet& lines);

  // The number after the highest KVGJ01 (deleted rows count), right-aligned
  // in 10; "         1" for an empty table.
  QString NextQuoteNumber();

  // The 30 quoteSlots of a quote: a live row under number + line character fills
  // its slot, an empty slot has quantity 1.
  TQuoteSlots LoadQuoteLines(const QString& number);
  // The record numbers of the live lines of a quote, slot by slot.
  std::vector<uint32_t> LineRecNos(const QString& number);

  // The header of the current quote.
  TQuoteHeader ReadHeader();

  enum class SaveResult {
    Saved,         // the quote and its lines written
    AskNewNumber,  // "신규" or "복사" with a number a live quote holds: nothing written;
                   // the question is DuplicateQuestion(), and a yes saves again with newNumberAgreed
    Refused,       // text CP949 cannot hold (RefusedText() names the characters), or no
                   // free number: nothing written
    Elsewhere,     // "수정": another PC deleted the quote or (with a loaded record) changed it since
                   // it was loaded; nothing written, message() says what
  };
  // The quote as the dialog loaded it: a change is written only while its
  // row is live and as loaded; a quote the save appends becomes the loaded
  // one (xLoadedRecord).
  void setLoaded(xLoadedRecord* loaded) { m_loaded = loaded; }
  // Writes the header and the lines. The header's supply, VAT and total
  // are those of the lines stored (RecalcQuoteTotals), whatever the edits
  // held, and each stored amount is price x quantity. In "신규" and "복사" a
  // number that a live quote holds answers AskNewNumber (the table's append
  // lock let go); saved again with `newNumberAgreed`, the number after the
  // highest at that moment goes into header.Number. The test and the append
  // run under the append lock. Once the header is appended `mode` becomes
  // Change, so a save repeated after an engine error writes the same quote
  // again. Afterwards the quote table stands on the saved quote. Shows and
  // asks nothing; engine errors go on to the caller; what was committed
  // stays.
  SaveResult SaveQuote(QuoteMode& mode, TQuoteHeader& header, const TQuoteSlots& quoteSlots,
                       bool newNumberAgreed = false);
  static QString DuplicateQuestion();
  // The question of AskNewNumber, or why the last save refused (also when
  // no free number was found after the highest), for the window to show.
  const QString& message() const { return m_message; }

  QString RefusedText() const { return m_refused; }

  // Deletes the current quote and its 30 line keys in one action (after
  // finishing what a program dying on it left).
  void DeleteQuote();

  // Searches the quotes in the table's order from the first quote or from
  // the one after the current: the record text is KVGJ01, KVGJ02, KVGJ04
  // and KVGJ05 at their stored widths joined and trimmed; it matches when
  // it holds the search text (anywhere) or equals it. Letter case counts
  // only with matchCase. The table stands on the quote found; without one
  // it stays where it was and the result is false.
  bool FindQuote(const QString& text, bool matchCase, bool anywhere, bool fromStart);
  // The result line of a found quote: customer " (" number ")".
  QString FoundText() const;

 private:
  xDataSet& m_quotes;
  xDataSet& m_lines;
  QString m_refused;
  xLoadedRecord* m_loaded = nullptr;
  QString m_message;
};
