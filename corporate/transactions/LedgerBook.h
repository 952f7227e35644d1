#pragma once
// The transaction ledger of one company in KVLST.DBF, without a window: the
// entry rules of the entry panel, the save and delete of an entry and the
// running receivable balance.
//
// A company's ledger is the range of tag KVLST01 whose keys begin with the
// owner key (company number right-aligned in 10 + owner kind "C"): by date,
// then time, rows with equal keys in the order they were added. Amounts and
// balances are whole won in 64 bits.
#include <QString>
#include <QtGlobal>
#include <optional>

class xDataSet;

// The automatic values of the entry panel.
struct LedgerEntryRules {
  // VAT of one unit: a tenth of the unit price, the fraction cut off.
  static qint64 Vat(qint64 unitPrice);
  // quantity × (unit price + VAT).
  static qint64 Amount(qint64 quantity, qint64 unitPrice, qint64 vat);
  // Enter in the payment field: amount − payment for a sale; empty (the
  // receivable field is emptied) when the amount is 0.
  static std::optional<qint64> Receivable(qint64 amount, qint64 payment);
  // The balance after a row: a sale adds its receivable; a payment row
  // (amount 0) adds its receivable and takes off the payment.
  static qint64 NextBalance(qint64 balance, qint64 amount, qint64 receivable, qint64 payment);
  // A typed amount: its digits with a leading minus kept (blank is 0).
  // `ok` is false (and the result 0) when the digits are more than 64 bits
  // hold.
  static qint64 ParseAmount(const QString& text, bool* ok = nullptr);
};

// The texts of the entry panel as typed.
struct LedgerEntry {
  QString date;        // KVLST02
  QString content;     // KVLST03
  QString remark;      // KVLST09
  QString unitPrice;   // KVLST10
  QString vat;         // KVLST12
  QString quantity;    // KVLST11
  QString amount;      // KVLST04
  QString payment;     // KVLST06
  QString receivable;  // KVLST05
  QString note;        // KVLST88
};

class xLoadedRecord;

class LedgerBook {
 public:
  // The owner key of a company: its number right-aligned in 10 + the kind.
  static QString OwnerKey(const QString& companyNo, const QString& kind = QStringLiteral("C"));

  // Opens KVLST.DBF of the data root on `ds` (full commit), tag KVLST01,
  // limited to the company's rows, on the last row.
  static void Open(xDataSet& ds, const QString& ownerKey);
  // Limits an open KVLST.DBF (tag KVLST01 selected) to the company's rows.
  static void Scope(xDataSet& ds, const QString& ownerKey);

  // Recomputes KVLST07 from the current row to the end of the ledger:
  // the first row of the ledger takes its own receivable as its balance
  // (its payment is not taken off); any other row starts from the balance
  // of the row before it. Each row is written locked and committed. The
  // data set comes back to the row it was on. Nothing happens at eof.
  // False when a balance would not fit KVLST07: then nothing is written.
  static bool RecalcLedgerBalance(xDataSet& ds);

  // Writes the entry: a new row (time "99:99") or the current one, then the
  // balances from it on. The row stays current. False (nothing written) when
  // a text CP949 cannot hold (the text that failed is in `refused`), when an
  // amount cannot be read or is wider than its field, or when a balance
  // from the row on would be wider than KVLST07 (the row is taken back);
  // `message` then holds the refusal to show. A change is written only
  // while the row is live; with `loaded` (the row as the screen loaded it)
  // only while its entry fields are as loaded too, `message` holding the
  // loaded record's answer otherwise.
  static bool SaveLedgerEntry(xDataSet& ds, const LedgerEntry& e, bool isNew, const QString& ownerKey,
                              const QString& kind = QStringLiteral("C"), QString* refused = nullptr,
                              QString* message = nullptr, xLoadedRecord* loaded = nullptr);

  // Deletes the current row; the row after it becomes current (the last
  // row when it was the last) and the balances are recomputed from there.
  // False at eof, and when a balance without the row would be wider than
  // KVLST07: the row is kept, and `message` holds the refusal.
  static bool DeleteLedgerEntry(xDataSet& ds, QString* message = nullptr);

  // "잔액계산[F7]": the first row, then RecalcLedgerBalance.
  static bool RecalcFromFirst(xDataSet& ds);
  // The refusal of a balance wider than KVLST07.
  static QString BalanceTooWideMessage();

  // The current row in the entry panel's texts.
  static LedgerEntry Read(xDataSet& ds);
};

// A whole number through a number mask ("99,999,999,999"), keeping every
// digit: a value wider than the mask gets the missing leading groups.
QString xLedgerMask(qint64 value, const QString& mask);
// Digit groups ("#,###,###,###,##0"): every digit, "," every three.
QString xLedgerGroups(qint64 value);
// A stored number field as a whole number.
qint64 xLedgerNumber(const xDataSet& ds, const char* field);
