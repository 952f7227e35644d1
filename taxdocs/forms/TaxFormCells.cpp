/*
 * Splits amounts and numbers into single characters for the boxes of a form.
 */
#include "forms/TaxFormCells.h"

#include "text/xText.h"

TDigitCells xDigitCells(qint64 amount, int width, int first) {
  TDigitCells out;
  const QString digits = QString::number(amount);
  const int cells = width - first + 1;
  if (cells <= 0) return out;
  // A minus sign counts as a character and takes a cell.
  if (digits.size() > cells) {
    out.Fits = false;
    for (int i = 0; i < cells; ++i) out.Cells << QString();
    return out;
  }
  // Amount 1234 with width 8 and first 3 is padded to four blanks and "1234"; characters 3 to 8
  // give two blank cells and the four digits, and BlankCount is "4".
  const QString padded = xPadLeft(digits, width);
  for (int i = first - 1; i < width; ++i) out.Cells << padded.mid(i, 1);
  out.BlankCount = QString::number(width - digits.size());
  return out;
}

namespace {

QStringList charsAt(const QString& text, std::initializer_list<int> positions) {
  QStringList out;
  for (int p : positions) out << (p - 1 < text.size() ? text.mid(p - 1, 1) : QStringLiteral(" "));
  return out;
}

}  // namespace

QStringList xDocNumberCells(const QString& number) { return charsAt(number, {1, 2, 4, 5, 6, 7}); }

QStringList xRegNoCells(const QString& number) { return charsAt(number, {1, 2, 3, 5, 6, 8, 9, 10, 11, 12}); }
