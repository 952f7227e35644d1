#pragma once
// Reading an .XLS workbook (Excel 97-2003, BIFF8 and older) through FreeXL:
// the first worksheet as rows of text.
//
//   TxXlsReader r;
//   TxXlsRows rows;
//   if (!r.Read(path, rows)) ... r.Error() ...
//
// Text cells arrive as stored; whole numbers without a decimal part
// ("18000"), other numbers in their shortest form ("0.5"); dates as
// "YYYY.MM.DD" (date and time as "YYYY.MM.DD HH:MM:SS"); times as
// "HH:MM:SS"; empty cells empty. Every row has the sheet's column count.
#include <QString>

#include "excel/xXlsWriter.h"

// The text of a number cell: whole numbers without a decimal part, others
// in their shortest form.
QString xXlsNumberText(double value);

class TxXlsReader {
 public:
  // False for a file FreeXL cannot read (not a workbook, an .xlsx, cut
  // short, protected by a password, no worksheet); `rows` is then empty.
  bool Read(const QString& path, TxXlsRows& rows);
  const QString& Error() const { return m_error; }

 private:
  QString m_error;
};
