#pragma once
// One tax document as the entry window holds it (TaxDocument: header, 20
// line rows, the amount, VAT and total rules) and its save
// (TaxDocumentWriter: the number checks and the header and line rows of
// KVTAX.DBF and KVTAXB.DBF).
//
// Amounts are 64-bit throughout: line amounts, VAT, totals and balances.
// The header's numeric fields are 12 wide, so 20 lines at the line limit
// are stored exactly.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "orderlib/uLibDQPrt.h"
#include "tax/uKVTaxRecords.h"

class xDataSet;
class xJournalAction;
class xLoadedRecord;
class xRecordLocks;

inline constexpr qint64 kTaxPriceLimit = 2140000000;  // unit price and line amount
inline constexpr qint64 kTaxQuantityLimit = 9999999;

// The three limit messages.
QString kTaxPriceTooLarge();     // "단가의 최대범위(21억)를 넘어섰습니다."
QString kTaxAmountTooLarge();    // "공급가액의 최대범위(21억)를 넘어섰습니다."
QString kTaxQuantityTooLarge();  // "수량의 최대범위(9,999,999)를 넘어섰습니다."

// An amount typed in a field: its digits with the sign kept, in 64 bits
// ("1,234" 1234; "-5" -5; "" 0). Digits beyond 18 are not read.
qint64 xTaxAmountOf(const QString& text);

// round(a × rate ÷ 100), halves to even, exact in 64 bits.
qint64 xTaxVatExclusive(qint64 amount, int rate);

struct TTaxLineRow {
  QString Date = QString::fromLatin1("    .  .  ");
  QString Name, Spec, Unit;
  qint64 Price = 0;
  qint64 Quantity = 1;
  qint64 Amount = 0;
  bool Inclusive = false;
  qint64 Vat = 0;
  bool blank() const;  // the item is blank: the row is not saved
};

struct TTaxHeader {
  QString Number, Date, PartnerNo, BizNo, SubBizNo;
  QString Company, Representative, Address1, Address2, BizType, BizItem, Remark1, Remark2;
  QString Contact, Mobile, Email;
  QString Issue, Payment, EState;
  bool Registered = false;  // partner number from the business-registration data ("관리번호", KVTAX22 "C")
  qint64 Supply = 0, Vat = 0, Total = 0, Previous = 0, Paid = 0, Balance = 0;
};

class TaxDocument {
 public:
  explicit TaxDocument(const TSGSet& settings = TSGSet());

  const TSGSet& settings() const { return m_settings; }
  TTaxHeader Header;
  std::array<TTaxLineRow, kTaxLines> Lines;  // rows 1..20 at index 0..19
  TTaxLineRow& row(int n) { return Lines.at(size_t(n - 1)); }
  const TTaxLineRow& row(int n) const { return Lines.at(size_t(n - 1)); }

  // A new document: issue date today (the clock seam), "청구", blank
  // payment, "연동예정", the label "업체번호", every amount 0, every row reset.
  void ResetNew(const QString& number);
  // Every row reset: blank texts, empty date, quantity 1, amounts 0.
  void ResetLines();

  // Leaving a row's unit price / quantity (the text as typed): the limits,
  // the line amount, the line VAT and the totals. The message of a limit
  // passed, or "".
  QString LeavePrice(int row, const QString& text);
  QString LeaveQuantity(int row, const QString& text);
  // Ticking the inclusive box: line VAT and totals.
  void SetInclusive(int row, bool inclusive);
  // Line amount = quantity × price in 64 bits; above the limit it becomes 1
  // and the message is returned.
  QString ComputeLineAmount(int row);
  // The row's VAT by the settings, then the totals.
  void ComputeLineVat(int row);
  // Supply, VAT and total: the sums over the rows that are stored (an item
  // that is not blank).
  void ComputeTotals();
  // Balance = total + previous − paid, only while previous is above 0.
  void ComputeBalance();

  // Entering an empty row date, or leaving an item of more than one blank
  // while the row's date is empty: the issue date is copied into it.
  void EnterDate(int row);
  void LeaveName(int row);

 private:
  TSGSet m_settings;
};

// Loads the current KVTAX.DBF row and its live lines (by key, "1" to "K",
// into rows 1..n without gaps); each inclusive line gets its VAT computed
// again, and the totals follow. Returns the number as stored, padded to 10.
QString xLoadTaxDocument(xDataSet& head, xDataSet& lines, TaxDocument& doc);

// Goes to the live line of `number` (padded to 10) and key; false when
// there is none. The lines table's tag KVTAXB01 is selected.
bool xSeekTaxLine(xDataSet& lines, const QString& number, const QString& key);

// The record numbers of every live line of a number, each key's in turn
// (a key twice when an older program stopped halfway).
std::vector<uint32_t> xTaxLinesOf(xDataSet& lines, const QString& number);

class TaxDocumentWriter {
 public:
  enum class Mode { New, Change };
  enum class Outcome {
    Saved,
    BlankNumber,
    Duplicate,
    AskNewNumber,  // a new document's number is taken: nothing written; message() is the question,
                   // and a yes saves again with newNumberAgreed
    NoNumber,
    Refused,
    Elsewhere  // change mode: another PC deleted or changed the document since it was loaded; nothing
               // written, message() says what (the loaded record's check)
  };

  // The two tables, open with their tags (the list screen's components).
  TaxDocumentWriter(xDataSet& head, xDataSet& lines) : m_head(head), m_lines(lines) {}
  // The document as the window loaded it: a change is written only while
  // its header row is still live and as loaded (xLoadedRecord).
  TaxDocumentWriter(xDataSet& head, xDataSet& lines, xLoadedRecord& loaded)
      : m_head(head), m_lines(lines), m_loaded(&loaded) {}

  // The proposal for a new document (NextDocumentNumber); "" when it
  // would not fit the field.
  QString NewDocumentNumber();

  // Saves the document. New mode: the number is checked and the header
  // appended under KVTAX.DBF's append lock; a number taken meanwhile
  // answers AskNewNumber with the lock released, and saved again with
  // `newNumberAgreed` the next number is drawn into doc.Header.Number.
  // Change mode: recNo is the header row being changed
  // and oldNumber its number as loaded; another live row of the number is
  // refused, and so is a row another PC deleted (Elsewhere), or with a
  // loaded record one it changed since. Lines stored under the saved number that belong to no live
  // document (new mode, or a renumbered document) are deleted first. Shows
  // nothing: a refusal's text is message(); the engine's errors are raised.
  Outcome Save(TaxDocument& doc, Mode mode, uint32_t recNo = 0, const QString& oldNumber = QString(),
               bool newNumberAgreed = false);

  // Why the last Save() refused, or the question of AskNewNumber, for the
  // window to show; empty after a save.
  const QString& message() const { return m_message; }

  static QString duplicateQuestion();
  static QString duplicateMessage();  // "문서번호는\r중복되어서는 안됩니다.!"
  static QString blankMessage();      // "문서번호가\r공백이면 안됩니다.!"

 private:
  void writeHeader(const TaxDocument& doc, const QString& number);
  // The writes of the lines into the action: changed in place, appended,
  // deleted when blanked, keys made dense again.
  void planLines(xJournalAction& action, xRecordLocks& edits, const TaxDocument& doc, Mode mode, const QString& oldKey,
                 const QString& newKey);

  xDataSet& m_head;
  xDataSet& m_lines;
  xLoadedRecord* m_loaded = nullptr;
  QString m_message;
};
