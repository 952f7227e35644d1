#pragma once

#include <QtGlobal>

// num / den rounded to the nearest whole number, an exact half to the even
// neighbour, in whole numbers (7 / 2 gives 4, 5 / 2 gives 2, -5 / 2 gives
// -2, 25 / 10 gives 2). A den of 0 gives 0.
qint64 xDivRoundHalfEven(qint64 num, qint64 den);
