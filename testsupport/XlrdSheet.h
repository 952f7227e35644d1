#pragma once
// A written .XLS read back by a reader of its own: xlrd (python3-xlrd, run
// with Debian's /usr/bin/python3 through testsupport/xls_cells.py). Each
// cell comes with its kind as xlrd sees it, so a test can tell a number
// cell (one Excel can sum) from a text that looks like a number.
#include <QString>
#include <QVector>

namespace testsupport {

struct XlrdCell {
  QString kind;       // "number", "text", "blank", "empty", ...
  QString text;       // a text cell's text
  double number = 0;  // a number cell's value
};

struct XlrdSheet {
  bool readerMissing = false;  // no /usr/bin/python3 or no xlrd: the reason is in `error`
  QString error;               // empty when the file was read
  int sheets = 0;
  QVector<QVector<XlrdCell>> rows;  // of the first sheet
};

XlrdSheet readWithXlrd(const QString& path);

}  // namespace testsupport
