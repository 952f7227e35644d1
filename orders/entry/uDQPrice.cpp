/*
 * Turns a product's prices, the shop settings and a customer grade into won amounts for an order.
 * UnitPrice picks the price of one product; ComputeAmounts takes such prices with quantities and
 * runs LineAmount, SpreadDiscount and Points in that order, each step using what the one before
 * left. Percentages go through Round, which shares its half-to-even rounding with the points
 * calculation. Nothing is kept between calls: line amounts are changed in place in the caller's
 * span, and totals come back by value.
 */
#include "entry/uDQPrice.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "text/xText.h"
#include "setup/uDQSet.h"

// The rounding needs the 64-bit significand of the x87 extended format.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the 80-bit extended format");

const QString TDQPriceRule::kPlain = QStringLiteral("    ");
const QString TDQPriceRule::kApplied = QStringLiteral("적용");
const QString TDQPriceRule::kFree = QStringLiteral("무료");
const QString TDQPriceRule::kRecord = QStringLiteral("실적");
const QString TDQPriceRule::kCoupon = QStringLiteral("쿠폰");

namespace {

// Nearest whole number, an exact half to the even neighbour, whatever the
// current rounding mode of the thread.
qint64 roundHalfEven(long double x) {
  const long double fl = std::floor(x);
  const long double diff = x - fl;  // exact for values of our size
  qint64 r = static_cast<qint64>(fl);
  // Testing the remainder against 0 also works below zero, where an odd r gives -1: -2.5 floors to
  // -3, which is odd, and goes up to -2, while 2.5 stays at 2.
  if (diff > 0.5L || (diff == 0.5L && (r % 2 != 0))) ++r;
  return r;
}

// Keeps the compiler from folding or widening a step: every intermediate
// is stored in the 80-bit format.
long double extended(long double v) {
  volatile long double x = v;
  return x;
}

// The kind is trimmed here, so four blanks and an empty kind both count as priced; LineAmount
// compares untrimmed and tells them apart.
bool pricedKind(const QString& kind) {
  const QString k = kind.trimmed();
  return k.isEmpty() || k == TDQPriceRule::kApplied || k == QStringLiteral("일반");
}

}  // namespace

qint64 TDQPriceRule::Round(int percent, qint64 amount) {
  // Widening percent before the subtraction keeps an extreme value from overflowing int. At 0
  // percent the factor is exactly 1 and the amount comes back unchanged.
  const long double factor = extended(static_cast<long double>(100 - static_cast<qint64>(percent)) / 100.0L);
  const long double product = extended(factor * static_cast<long double>(amount));
  return roundHalfEven(product);
}

qint64 TDQPriceRule::UnitPrice(const TDQProductPrices& p, const TDQSet& set, const QString& memberGrade) {
  const QString mode = set.DCMODE;
  if (mode == QStringLiteral("2")) return pricedKind(p.kind) ? p.eventPrice : p.price;
  if (mode == QStringLiteral("3")) {
    if (!pricedKind(p.kind)) return p.price;
    // A grade other than 1, 2 or 3 falls back to the base price.
    switch (xStrToInt(memberGrade)) {
      case 1:
        return p.member1;
      case 2:
        return p.member2;
      case 3:
        return p.member3;
      default:
        return p.price;
    }
  }
  if (mode == QStringLiteral("4")) return pricedKind(p.kind) ? Round(xStrToInt(set.ALLPER), p.price) : p.price;
  if (mode == QStringLiteral("5")) {
    // The grade is compared as text, not as a number: "" and "0" fail, "1" and "10" pass. Unlike
    // the modes above, a blank kind gets no reduction here.
    if (memberGrade > QStringLiteral("0") && p.kind.trimmed() == kApplied) return Round(xStrToInt(set.DISPER), p.price);
    return p.price;
  }
  return p.price;
}

qint64 TDQPriceRule::LineAmount(const QString& kind, qint64 unitPrice, qint64 quantity, int ratePercent) {
  if (kind == kFree || kind == kRecord) return 0;
  if (kind == kCoupon) return -(unitPrice * quantity);
  if (kind == kPlain) return unitPrice * quantity;
  // The rate is applied to the whole line, so rounding happens once per line and not once per
  // piece.
  return Round(ratePercent, unitPrice * quantity);
}

// With an applied line of 3000, a plain one of 5000 and a discount of 4000, the first pass empties
// the applied line and leaves 1000; the second takes that from the plain line, giving 0 and 4000.
// A discount of 0 or less skips both passes and is returned as it came.
qint64 TDQPriceRule::SpreadDiscount(std::span<qint64> amounts, std::span<const QString> names,
                                    std::span<const QString> kinds, qint64 discount) {
  const size_t n = std::min({amounts.size(), names.size(), kinds.size()});
  for (int pass = 0; pass < 2 && discount > 0; ++pass) {
    for (size_t i = 0; i < n && discount > 0; ++i) {
      if (names[i].trimmed().isEmpty()) continue;
      if (pass == 0 && kinds[i] != kApplied) continue;
      if (amounts[i] >= discount) {
        amounts[i] -= discount;
        discount = 0;
      } else {
        discount -= amounts[i];
        amounts[i] = 0;
      }
    }
  }
  return discount;
}

long double TDQPriceRule::ExtendedOf(const QString& text) {
  // Digits and one point, "," ignored, an optional sign in front; the value
  // is the whole digits divided once by the power of ten, so it is the
  // nearest extended number for the texts a setting holds.
  QString t = text.trimmed();
  t.remove(QLatin1Char(','));
  if (t.isEmpty()) return 0;
  bool negative = false;
  int i = 0;
  if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
    negative = t[0] == QLatin1Char('-');
    i = 1;
  }
  unsigned long long digits = 0;
  int scale = 0;
  bool point = false, any = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c == QLatin1Char('.') && !point) {
      point = true;
      continue;
    }
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    any = true;
    // Stops before the next step could overflow: up to this limit, digits * 10 + 9 still fits in
    // 64 bits.
    if (digits > (std::numeric_limits<unsigned long long>::max() - 9) / 10) return 0;
    digits = digits * 10 + static_cast<unsigned>(c.unicode() - '0');
    if (point) ++scale;
  }
  // Text without a digit, such as "." or "-", counts as 0. Up to 19 decimals the power of ten is
  // exact in the extended format, so only the division rounds: "2.5" becomes 25 / 10.
  if (!any || scale > 19) return 0;
  long double pow10 = 1;
  for (int s = 0; s < scale; ++s) pow10 *= 10;
  const long double v = extended(static_cast<long double>(digits) / pow10);
  return negative ? -v : v;
}

void TDQPriceRule::Points(const TDQSet& set, qint64 afterDiscount, TDQOrderTotals& totals) {
  if (set.PTMODE == QStringLiteral("1")) {
    totals.pointsSet = false;
    return;
  }
  totals.pointsSet = true;
  if (set.PTMODE == QStringLiteral("2")) {
    const qint64 per = xStrToInt(set.PT2);
    // One point per PT2 won; a setting below 1 gives no points.
    totals.points = per >= 1 ? afterDiscount / per : 0;
  } else if (set.PTMODE == QStringLiteral("3")) {
    const long double product = extended(static_cast<long double>(afterDiscount) * ExtendedOf(set.PT3));
    // Dividing by 100 last lets an exact half show up as one: 12340 at 2.5 gives 30850, then
    // 308.5, which rounds to the even 308.
    totals.points = roundHalfEven(extended(product / 100.0L));
  } else {
    totals.points = 0;
  }
}

TDQOrderTotals TDQPriceRule::ComputeAmounts(std::span<const QString> names, std::span<const QString> kinds,
                                            std::span<const qint64> unitPrices, std::span<const qint64> quantities,
                                            std::span<qint64> amounts, int ratePercent, qint64 discount,
                                            const TDQSet& set) {
  TDQOrderTotals t;
  // The shortest span sets the line count; amounts past it are left untouched.
  const size_t n = std::min({names.size(), kinds.size(), unitPrices.size(), quantities.size(), amounts.size()});
  for (size_t i = 0; i < n; ++i) {
    amounts[i] = LineAmount(kinds[i], unitPrices[i], quantities[i], ratePercent);
    t.total += amounts[i];
  }
  // Must come after the total is summed, because it lowers the amounts in place; summing
  // afterwards would count the discount twice in afterDiscount.
  SpreadDiscount(amounts.first(n), names.first(n), kinds.first(n), discount);
  t.afterDiscount = t.total - discount;
  // These lines have amount 0 and add nothing to the total, so their value is worked out again
  // from quantity and unit price.
  for (size_t i = 0; i < n; ++i)
    if (kinds[i] == kRecord) t.recordSum += quantities[i] * unitPrices[i];
  Points(set, t.afterDiscount, t);
  return t;
}
