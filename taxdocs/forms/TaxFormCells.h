#pragma once
// The cells of pre-printed forms: an amount one digit a cell, the document
// number's cells and the ten digit cells of a registration number. Used by
// the current and the old-style form printers.
#include <QString>
#include <QStringList>

// An amount in digit cells: the decimal text padded on the left with
// blanks to `width` characters; the cells are characters first..width of
// it, one a cell; the blank count is the number of its leading blanks.
// An amount with more characters than the cells hold fills no cell and
// gives no blank count (Fits false): a form never shows part of a number.
struct TDigitCells {
  QStringList Cells;   // width - first + 1 entries, blank when it does not fit
  QString BlankCount;  // decimal; "" when it does not fit
  bool Fits = true;
};
TDigitCells xDigitCells(qint64 amount, int width, int first = 1);

// The document number's cells: characters 1, 2, 4, 5, 6 and 7 (the third,
// the "-" of "1000-00001"'s kind, is printed by the form); blanks past the
// number's end.
QStringList xDocNumberCells(const QString& number);

// The ten digit cells of a registration number "NNN-NN-NNNNN": characters
// 1-3, 5-6 and 8-12; blanks past the number's end.
QStringList xRegNoCells(const QString& number);
