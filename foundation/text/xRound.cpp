/*
 * Works on magnitudes and restores the sign last: -7 / 2 has quotient 3, odd at a half, giving -4.
 */
#include "text/xRound.h"

qint64 xDivRoundHalfEven(qint64 num, qint64 den) {
  if (den == 0) return 0;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const bool negative = num < 0;
  const qint64 a = negative ? -num : num;
  qint64 q = a / den;
  const qint64 twice = (a % den) * 2;
  if (twice > den || (twice == den && q % 2 != 0)) ++q;
  return negative ? -q : q;
}
