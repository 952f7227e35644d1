#pragma once
// Masks that never drop a digit, beside xFormatMask (xText.h): the prints of
// the lists and reports show amounts, counts and totals through them.
#include <QString>

// xFormatMask, except that a number mask (one holding ",999") too short for
// the value's digits gives every digit in groups of three (a leading "-"
// kept, no padding), so the text is longer than the mask: "999,999" with
// 1234567 gives "1,234,567". Values that fit, and pattern masks, come out
// exactly as xFormatMask gives them.
QString xFormatMaskWide(const QString& value, const QString& mask);
QString xFormatIntMaskWide(qint64 value, const QString& mask);
