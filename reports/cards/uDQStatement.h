#pragma once
// The lines and totals of a transaction statement, without a printer: the
// fifteen statement lines of an order (line r from product slot r; line 15
// holds the difference to the order's sale amount when the slots do not
// add up to it, and is empty otherwise), VAT by SGS_PERMODE, the sums, the grand total with the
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
  // The line of the difference between the order's lines and its sale
  // amount: no quantity and no unit price are printed.
  bool Difference = false;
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
  qint64 GrossSum = 0;  // quantity times price over the lines, before the VAT split

  // Lines and totals emptied.
  void Clear();
  // Line r (1-14) of a product: quantity times price, VAT by the mode
  // ("1": VAT inside the amount, supply amount and unit price recomputed;
  // "2": a tenth added, halves to even; otherwise none); the sums grow.
  void AddLine(int r, const QString& date, const QString& name, const QString& code, qint64 quantity, qint64 price,
               const QString& perMode);
  // Lines 1-14 from the day table's current order (slots with a name only).
  // When they do not add up to the order's sale amount DQD10 (a discount, a
  // coupon or a free line, a slot without a name), line 15 is the
  // difference "판매금액 차이" under the same VAT mode, so that the printed
  // lines add up to what the order charged.
  void FillFromOrder(const xDataSet& day, const QString& date, const QString& perMode);
  // Line 15 as the difference between `saleAmount` and the lines' gross sum
  // (nothing when they agree).
  void AddDifference(const QString& date, qint64 saleAmount, const QString& perMode);
  // Grand total: supply + VAT, plus the receivable when gmisMode is "1"
  // (the balance printed beside the receivable; the statement's own total
  // is SupplySum + VatSum).
  void Finish(const QString& gmisMode, qint64 receivable);
  // Each of the first 12 characters followed by one blank (24 bytes; a
  // shorter number is padded with blanks).
  static QString SpacedRegNo(const QString& number);
};
