#pragma once
// Reading an .XLS workbook (Excel 97-2003, BIFF8 in a compound file) with
// our own reader: the first worksheet as rows of text, each cell as the
// spreadsheet program that saved it showed it.
//
//   TxXlsReader r;
//   TxXlsRows rows;
//   if (!r.Read(path, rows)) ... xMessage(r.Error()) ...
//
// Text cells arrive as stored (an empty string is an empty cell); whole
// numbers without a decimal part ("18000"), other numbers in their
// shortest form ("0.5"); dates as "YYYY.MM.DD" (date and time as
// "YYYY.MM.DD HH:MM:SS"); times as "HH:MM:SS"; booleans "TRUE"/"FALSE";
// error cells as the sheet shows them ("#DIV/0!"); empty cells empty.
// A formula cell yields the result the program computed when it saved the
// workbook, in the same forms. Every row has the sheet's column count.
//
// Refused, with a Korean reason in Error() that names the file's problem
// or the cell by its heading's caption ("3행 '출금액' 칸: ..."), or by its
// column's letters when the column has no caption or the sheet no heading
// row ("2행 B열: ..."):
// - a file that is not an Excel 97-2003 workbook (an .xlsx, a text file,
//   an older Excel 5.0/95 workbook), cut short, or protected by a password;
// - a formula cell whose saved result cannot be what the sheet shows (the
//   program recomputes it at every opening, or a text formula saved with a
//   number as its result);
// - a cell merged over several rows below the heading (over any rows in a
//   sheet without a heading), whose one value the sheet shows beside rows
//   that hold none.
#include <QString>

#include "excel/xXlsWriter.h"

// The text of a number cell: whole numbers without a decimal part, others
// in their shortest form.
QString xXlsNumberText(double value);

// The letters of a sheet column: 0 is "A", 26 is "AA".
QString xXlsColumnLetters(int column);

class TxXlsReader {
 public:
  // False for a file that cannot be read or a sheet refused (above); `rows`
  // is then empty and Error() says why in Korean.
  bool Read(const QString& path, TxXlsRows& rows);
  const QString& Error() const { return m_error; }

  // Whether the sheet's first row is a heading whose captions name the
  // columns; false for a sheet of data rows only.
  bool Headed = true;

 private:
  QString m_error;
};
