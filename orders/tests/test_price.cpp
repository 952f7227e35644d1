// The pricing rule against the worked examples and against an independent
// integer model of 64-bit-significand arithmetic.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "entry/uDQPrice.h"
#include "setup/uDQSet.h"

namespace {

using u128 = unsigned __int128;

// Rounds v / 2^shift to the nearest integer, a half to even.
u128 shiftRoundEven(u128 v, int shift) {
  // A shift of zero or less loses no bits, so it is an exact left shift; returning here also keeps
  // the shift by shift - 1 below from going negative.
  if (shift <= 0) return v << -shift;
  const u128 q = v >> shift;
  const u128 rem = v & ((u128(1) << shift) - 1);
  const u128 half = u128(1) << (shift - 1);
  // A tie rounds up when q is odd: 14 over 4 gives q 3, rem 2, half 2 and returns 4, while 10 over
  // 4 gives q 2 with the same rem and stays 2.
  if (rem > half || (rem == half && (q & 1))) return q + 1;
  return q;
}

// Position of the highest set bit, counted from 1; zero gives 0, so an amount of 0 skips the
// significand rounding in modelRound.
int bitLength(u128 v) {
  int n = 0;
  while (v) {
    v >>= 1;
    ++n;
  }
  return n;
}

// round((100 - p) / 100 x amount) with each step rounded to a 64-bit
// significand, done in exact integer arithmetic (p 0..99, amount >= 0).
long long modelRound(int p, long long amount) {
  // p must stay below 100: with 100 this would be 0, and the search for k could never reach 2^63.
  const u128 q = static_cast<u128>(100 - p);
  // factor = m / 2^k with 2^63 <= m < 2^64, rounded half to even.
  int k = 0;
  while ((q << (k + 1)) / 100 < (u128(1) << 63)) ++k;
  // The loop tests k + 1, so this step lands on the first exponent that passes. For p = 22, q is
  // 78 and k ends at 64.
  ++k;
  // q * 2^k / 100 lies in [2^63, 2^64); round the division.
  const u128 num = q << k;
  u128 m = num / 100;
  const u128 rem = num % 100;
  if (rem * 2 > 100 || (rem * 2 == 100 && (m & 1))) ++m;
  if (m == (u128(1) << 64)) {  // rounding carried into the next binade
    // m is now 2^64, so halving it is exact, and lowering k keeps m / 2^k unchanged.
    m >>= 1;
    --k;
  }
  // product = m * amount / 2^k, its significand rounded to 64 bits.
  u128 prod = m * static_cast<u128>(amount);
  int exp = -k;
  const int len = bitLength(prod);
  if (len > 64) {
    // This first rounding can decide the result. For 22 % on 325, m lies 0.48 below 0.78 x 2^64,
    // so the product lies 156 below 253.5 x 2^64. It has 72 bits, so one unit after the shift is
    // 256, and 156 rounds to a whole unit below. The value is then just under 253.5, and the last
    // step gives 253, not the 254 of an exact tie.
    prod = shiftRoundEven(prod, len - 64);
    exp += len - 64;
    if (bitLength(prod) > 64) {
      prod >>= 1;
      ++exp;
    }
  }
  // The whole number nearest prod * 2^exp.
  if (exp >= 0) return static_cast<long long>(prod << exp);
  return static_cast<long long>(shiftRoundEven(prod, -exp));
}

// Baseline that tests alter field by field. The percentages and point values are text, and the
// ALLPER of 10 is what yields 4500 from 5000 in the mode 4 row of the unit price table.
TDQSet settings(const char* dcmode = "1", const char* ptmode = "1") {
  TDQSet s;
  s.DCMODE = QString::fromLatin1(dcmode);
  s.PTMODE = QString::fromLatin1(ptmode);
  s.ALLPER = QStringLiteral("10");
  s.DISPER = QStringLiteral("0");
  s.PT2 = QStringLiteral("0");
  s.PT3 = QStringLiteral("0");
  return s;
}

}  // namespace

TEST(PriceRule, RoundingAgreesWithTheExtendedModelEverywhere) {
  int mismatches = 0, doubleDiffers = 0;
  for (int p = 0; p <= 99; ++p) {
    for (long long a = 0; a <= 20000; ++a) {
      const long long model = modelRound(p, a);
      // The increment sits after the comparison, so it counts each mismatch, while the message is
      // limited to the first nine.
      if (TDQPriceRule::Round(p, a) != model && ++mismatches < 10)
        ADD_FAILURE() << p << " % on " << a << ": " << TDQPriceRule::Round(p, a) << " model " << model;
      // Same formula with a 53-bit significand; nearbyint rounds ties to even in the default
      // rounding mode, so differences from the model come from precision, not from the tie rule.
      const double d = std::nearbyint((100 - p) / 100.0 * static_cast<double>(a));
      if (static_cast<long long>(d) != model) ++doubleDiffers;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The model tells extended from double: a double shortcut would fail here.
  EXPECT_EQ(doubleDiffers, 2310);
}

TEST(PriceRule, WorkedRoundingExamples) {
  struct Case {
    int percent;
    qint64 amount;
    qint64 expected;
  };
  // 4.5 goes to 4 and 13.5 to 14, which shows half to even. The 100 % and negative rows lie
  // outside the model's range and are checked only here.
  const Case cases[] = {{22, 325, 253},   {10, 5, 4},    {10, 15, 14},  {15, 12345, 10493},
                        {10, 2500, 2250}, {0, 777, 777}, {100, 999, 0}, {22, -325, -253}};
  for (const Case& c : cases)
    EXPECT_EQ(TDQPriceRule::Round(c.percent, c.amount), c.expected) << c.percent << " " << c.amount;
}

TEST(PriceRule, EveryPathGivesTheSame253) {
  TDQProductPrices product;
  product.price = 325;
  product.kind = QStringLiteral("적용");
  // The order window's line of kind "적용" at 22 %.
  EXPECT_EQ(TDQPriceRule::LineAmount(QStringLiteral("적용"), 325, 1, 22), 253);
  // Mode 4 with DQS_ALLPER 22.
  TDQSet s4 = settings("4");
  s4.ALLPER = QStringLiteral("22");
  EXPECT_EQ(TDQPriceRule::UnitPrice(product, s4, QStringLiteral("1")), 253);
  // Mode 5 with DQS_DISPER 22 for a member.
  TDQSet s5 = settings("5");
  s5.DISPER = QStringLiteral("22");
  EXPECT_EQ(TDQPriceRule::UnitPrice(product, s5, QStringLiteral("1")), 253);
  // The receipt's line amount goes through the same rule.
  std::array<QString, 1> names{QStringLiteral("짜장면")};
  std::array<QString, 1> kinds{QStringLiteral("적용")};
  std::array<qint64, 1> prices{325}, qty{1}, amounts{};
  TDQPriceRule::ComputeAmounts(names, kinds, prices, qty, amounts, 22, 0, settings());
  EXPECT_EQ(amounts[0], 253);
}

TEST(PriceRule, UnitPriceByDiscountMode) {
  TDQProductPrices p;
  p.price = 5000;
  p.eventPrice = 4500;
  p.member1 = 4800;
  p.member2 = 4600;
  p.member3 = 4400;
  struct Case {
    const char* mode;
    const char* kind;
    const char* grade;
    qint64 expected;
  };
  const Case cases[] = {
      {"1", "적용", "1", 5000}, {"2", "    ", "", 4500},  {"2", "일반", "", 4500}, {"2", "무료", "", 5000},
      {"3", "적용", "1", 4800}, {"3", "적용", "2", 4600}, {"3", "", "3", 4400},    {"3", "적용", "7", 5000},
      {"3", "쿠폰", "2", 5000}, {"4", "    ", "", 4500},  {"4", "실적", "", 5000}, {"5", "적용", "2", 4500},
      {"5", "    ", "2", 5000}, {"5", "적용", "0", 5000}, {"5", "적용", "", 5000}, {"5", "적용", " 1", 5000},
      {"7", "적용", "1", 5000},
  };
  for (const Case& c : cases) {
    TDQSet s = settings(c.mode);
    // Replaces the 0 from settings so that mode 5 has a visible effect: 10 % off 5000 is 4500, the
    // same figure as the event price that mode 2 picks.
    s.DISPER = QStringLiteral("10");
    p.kind = QString::fromUtf8(c.kind);
    EXPECT_EQ(TDQPriceRule::UnitPrice(p, s, QString::fromUtf8(c.grade)), c.expected)
        << c.mode << " " << c.kind << " " << c.grade;
  }
}

// Four blanks and an empty kind are different: blanks keep the full 3000, empty gets the 10 % off.
// A coupon counts as minus the undiscounted 3000.
TEST(PriceRule, LineAmountsByKind) {
  struct Case {
    const char* kind;
    qint64 expected;
  };
  // 1,500 x 2 at 10 %.
  const Case cases[] = {{"무료", 0},    {"실적", 0}, {"쿠폰", -3000}, {"    ", 3000},
                        {"적용", 2700}, {"", 2700},  {"일반", 2700}};
  for (const Case& c : cases)
    EXPECT_EQ(TDQPriceRule::LineAmount(QString::fromUtf8(c.kind), 1500, 2, 10), c.expected) << c.kind;
}

TEST(PriceRule, OrderWithRateDiscountAndCoupon) {
  std::array<QString, 3> names{QStringLiteral("탕수육"), QStringLiteral("쿠폰"), QString()};
  std::array<QString, 3> kinds{QStringLiteral("적용"), QStringLiteral("쿠폰"), QStringLiteral("    ")};
  std::array<qint64, 3> prices{12345, 1500, 0}, qty{1, 2, 1}, amounts{};
  const TDQOrderTotals t = TDQPriceRule::ComputeAmounts(names, kinds, prices, qty, amounts, 15, 1000, settings());
  // 15 % off 12345 is 10493, and the 1000 discount is then taken from this line. The total below
  // is still the sum before that discount.
  EXPECT_EQ(amounts[0], 9493);
  EXPECT_EQ(amounts[1], -3000);
  EXPECT_EQ(t.total, 10493 - 3000);
  EXPECT_EQ(t.afterDiscount, 10493 - 3000 - 1000);
  EXPECT_FALSE(t.pointsSet);
}

TEST(PriceRule, DiscountSpreadPasses) {
  struct Case {
    std::array<qint64, 4> amounts;
    std::array<const char*, 4> kinds;
    std::array<const char*, 4> names;
    qint64 discount;
    std::array<qint64, 4> expected;
    qint64 left;
  };
  const Case cases[] = {
      // "적용" lines first, then every named line.
      {{3000, 2000, 5000, 0}, {"적용", "적용", "    ", "    "}, {"a", "b", "c", ""}, 4000, {0, 1000, 5000, 0}, 0},
      {{3000, 2000, 5000, 0}, {"적용", "적용", "    ", "    "}, {"a", "b", "c", ""}, 6000, {0, 0, 4000, 0}, 0},
      // A coupon reached by the second pass becomes 0 and its value joins the rest.
      {{1000, -3000, 5000, 0}, {"적용", "쿠폰", "    ", "    "}, {"a", "b", "c", ""}, 2000, {0, 0, 1000, 0}, 0},
      // Unnamed lines are skipped; what is left is dropped.
      {{1000, 0, 700, 9000}, {"적용", "    ", "    ", "적용"}, {"a", "", "c", "  "}, 5000, {0, 0, 0, 9000}, 3300},
      {{1000, 0, 0, 0}, {"적용", "    ", "    ", "    "}, {"a", "", "", ""}, -50, {1000, 0, 0, 0}, -50},
  };
  for (const Case& c : cases) {
    // SpreadDiscount changes the amounts in place, so it works on a copy; its return value is the
    // part of the discount it could not place.
    std::array<qint64, 4> amounts = c.amounts;
    std::array<QString, 4> kinds, names;
    for (int i = 0; i < 4; ++i) {
      kinds[i] = QString::fromUtf8(c.kinds[i]);
      names[i] = QString::fromUtf8(c.names[i]);
    }
    EXPECT_EQ(TDQPriceRule::SpreadDiscount(amounts, names, kinds, c.discount), c.left);
    EXPECT_EQ(amounts, c.expected) << c.discount;
  }
}

// The "실적" line stays out of the total and goes to recordSum as 700 x 3. The line amount stops at
// 0, though afterDiscount falls to 1000 - 5000.
TEST(PriceRule, AfterDiscountMayBeNegativeAndRecordSum) {
  std::array<QString, 2> names{QStringLiteral("a"), QStringLiteral("b")};
  std::array<QString, 2> kinds{QStringLiteral("    "), QStringLiteral("실적")};
  std::array<qint64, 2> prices{1000, 700}, qty{1, 3}, amounts{};
  const TDQOrderTotals t = TDQPriceRule::ComputeAmounts(names, kinds, prices, qty, amounts, 0, 5000, settings());
  EXPECT_EQ(t.total, 1000);
  EXPECT_EQ(t.afterDiscount, -4000);
  EXPECT_EQ(t.recordSum, 2100);
  EXPECT_EQ(amounts[0], 0);
}

TEST(PriceRule, PointsByMode) {
  struct Case {
    const char* mode;
    const char* pt2;
    const char* pt3;
    qint64 after;
    bool set;
    qint64 points;
  };
  // Mode 2 divides by PT2 and cuts toward zero, so -9999 gives -9; a zero, negative or unreadable
  // PT2 gives 0 points. Mode 3 takes PT3 percent, half to even: 252.5 becomes 252 and 257.5
  // becomes 258.
  const Case cases[] = {
      {"2", "1000", "0", 9999, true, 9},   {"2", "1,000", "0", -9999, true, -9}, {"2", "0", "0", 9999, true, 0},
      {"2", "-5", "0", 9999, true, 0},     {"2", "abc", "0", 9999, true, 0},     {"3", "0", "2.5", 10100, true, 252},
      {"3", "0", "2.5", 10300, true, 258}, {"3", "0", "x", 10100, true, 0},      {"1", "1000", "2", 9999, false, 0},
      {"9", "1000", "2", 9999, true, 0},
  };
  for (const Case& c : cases) {
    TDQSet s = settings("1", c.mode);
    s.PT2 = QString::fromLatin1(c.pt2);
    s.PT3 = QString::fromLatin1(c.pt3);
    TDQOrderTotals t;
    TDQPriceRule::Points(s, c.after, t);
    EXPECT_EQ(t.pointsSet, c.set) << c.mode << " " << c.pt2 << " " << c.pt3;
    // Points are compared only where they are expected to be set, so the 0 in the mode 1 row is
    // never checked.
    if (c.set) {
      EXPECT_EQ(t.points, c.points) << c.mode << " " << c.pt2 << " " << c.pt3 << " " << c.after;
    }
  }
}
