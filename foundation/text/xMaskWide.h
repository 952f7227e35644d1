#pragma once
// Masks that never drop a digit, beside xFormatMask (xText.h): the prints of
// the lists and reports show amounts, counts and totals through them.
#include <QString>

// xFormatMask, except that no digit, sign or decimal point is ever lost:
// - a number mask (one holding ",999") too short for the value's digits
//   gives every digit in groups of three (a leading "-" kept, the mask's
//   decimals behind its point, no padding), so the text is longer than the
//   mask: "999,999" with 1234567 gives "1,234,567". The minus sign counts:
//   a negative value whose digits just fill the mask comes out wide
//   ("-123,456" from "999,999").
// - a pattern mask ("99", "9999", "99.99") that would cut a number (its
//   sign, a digit, its point) gives the number as it stands: "-99" in "99"
//   is "-99", "123" is "123". Texts that are not plain numbers (dates,
//   telephone numbers) are formatted as xFormatMask does.
// Values that fit come out exactly as xFormatMask gives them.
QString xFormatMaskWide(const QString& value, const QString& mask);
QString xFormatIntMaskWide(qint64 value, const QString& mask);

// A number right-aligned in `width` columns, or wider when it needs more
// (".SEQ" 1000 in three columns is "1000", never "100").
QString xNumberPadLeft(qint64 value, int width);
