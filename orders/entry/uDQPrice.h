#pragma once
// The one pricing rule of order taking. The order window, the menu boards,
// re-accepting an order, the history rebuild and the receipt all price a
// line, spread the order's discount and count points here, so they agree
// to the won.
//
// Rounding: the factor (100 - p) / 100 is computed in 80-bit extended
// precision (64-bit significand), multiplied in the same precision by the
// whole-number amount, and the product is rounded to the nearest whole
// number, an exact half to the even neighbour. 325 won at 22 % gives 253
// (0.78 in extended precision lies just below 0.78); a double would give 254
// for some amounts, and so would "amount * (100 - p) / 100".
#include <QString>
#include <QtGlobal>
#include <span>

struct TDQSet;

// A product's prices as the product table holds them.
struct TDQProductPrices {
  qint64 price = 0;       // DQG03
  qint64 eventPrice = 0;  // DQG11
  qint64 member1 = 0;     // DQG06
  qint64 member2 = 0;     // DQG07
  qint64 member3 = 0;     // DQG08
  QString kind;           // DQG05
};

// What ComputeAmounts sets besides the line amounts.
struct TDQOrderTotals {
  qint64 total = 0;          // "합계금액"
  qint64 afterDiscount = 0;  // "할 인 후": total minus the typed discount
  qint64 recordSum = 0;      // quantity x unit price over the "실적" lines
  bool pointsSet = false;    // false: points mode "1" leaves the field alone
  qint64 points = 0;         // "적립포인트" when pointsSet
};

class TDQPriceRule {
 public:
  // Line kinds as stored (4 bytes each in CP949).
  static const QString kPlain;    // four blanks
  static const QString kApplied;  // "적용"
  static const QString kFree;     // "무료"
  static const QString kRecord;   // "실적"
  static const QString kCoupon;   // "쿠폰"

  // round((100 - percent) / 100 x amount).
  static qint64 Round(int percent, qint64 amount);

  // The unit price of a product by the discount mode of the settings
  // (DQS_DCMODE "1".."5"; any other value prices as "1"). memberGrade is the
  // customer's DQM16 text as shown.
  static qint64 UnitPrice(const TDQProductPrices& product, const TDQSet& set, const QString& memberGrade);

  // One line's amount by its kind (exact comparison): "무료" and "실적" 0,
  // "쿠폰" -(price x quantity), four blanks price x quantity, any other kind
  // (the empty kind of a typed line included) rounded at the rate.
  static qint64 LineAmount(const QString& kind, qint64 unitPrice, qint64 quantity, int ratePercent);

  // Spreads the order's discount over the line amounts: first the named
  // "적용" lines in order, then, when some is left, every named line. A
  // line gives up at most its amount (down to 0); what is left after both
  // passes is dropped. Returns what was left.
  static qint64 SpreadDiscount(std::span<qint64> amounts, std::span<const QString> names,
                               std::span<const QString> kinds, qint64 discount);

  // Decimal text read as an extended-precision number ("2.5", "1,000");
  // 0 when it is not a number.
  static long double ExtendedOf(const QString& text);

  // Points by DQS_PTMODE for the amount after discount: "2" one point per
  // DQS_PT2 won (quotient toward zero; 0 when DQS_PT2 is below 1), "3"
  // DQS_PT3 percent rounded half to even, "1" not set, any other 0.
  static void Points(const TDQSet& set, qint64 afterDiscount, TDQOrderTotals& totals);

  // The whole computation of an order: line amounts into `amounts`, the
  // discount spread, the totals, the "실적" sum and the points. All spans
  // have one element per line.
  static TDQOrderTotals ComputeAmounts(std::span<const QString> names, std::span<const QString> kinds,
                                       std::span<const qint64> unitPrices, std::span<const qint64> quantities,
                                       std::span<qint64> amounts, int ratePercent, qint64 discount, const TDQSet& set);
};
