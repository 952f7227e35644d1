#pragma once
// The lines and totals of a transaction statement, without a printer: the
// fifteen statement lines of an order (line r from product slot r, line 15
// always empty), VAT by SGS_PERMODE, the sums, the grand total with the
// receivable when SGS_GMISMODE is "1", and the registration numbers spaced
// for the boxes of the pre-printed forms. All amounts are 64-bit.
#include <QString>
#include <array>

class xDataSet;

struct TLSTRec {
  QString Month;  // characters 6-7 of the statement date
  QString Day;    // characters 9-10
  QString Name;   // DQDx4 as read
  QString Code;   // DQDx1 as read
  qint64 Quantity = 0;
  qint64 Price = 0;
  qint64 Amount = 0;  // supply amount
  qint64 Vat = 0;
  QString Note;
  // No product on this line.
  bool Empty() const;
};

// Rounding to a whole number with halves to the even one: n / d.
qint64 xDivRoundEven(qint64 n, qint64 d);

class TDQStatement {
 public:
  static constexpr int kLines = 15;
  std::array<TLSTRec, kLines> Lines;  // Lines[0] is line 1
  qint64 SupplySum = 0;
  qint64 VatSum = 0;
  qint64 GrandTotal = 0;
  qint64 Receivable = 0;

  // Lines and totals emptied.
  void Clear();
  // Line r (1-14) of a product: quantity times price, VAT by the mode
  // ("1": VAT inside the amount, supply amount and unit price recomputed;
  // "2": a tenth added, halves to even; otherwise none); the sums grow.
  void AddLine(int r, const QString& date, const QString& name, const QString& code, qint64 quantity, qint64 price,
               const QString& perMode);
  // Lines 1-14 from the day table's current order (slots with a name only).
  void FillFromOrder(const xDataSet& day, const QString& date, const QString& perMode);
  // Grand total: supply + VAT, plus the receivable when gmisMode is "1".
  void Finish(const QString& gmisMode, qint64 receivable);
  // Each of the first 12 characters followed by one blank (24 bytes; a
  // shorter number is padded with blanks).
  static QString SpacedRegNo(const QString& number);
};
