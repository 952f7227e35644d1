#pragma once
// What the list reports of this folder share (the consultation report and
// the company rosters): a template of header lines, a separator between
// rows, a row block and two footer lines, run through TxDBReport with the
// title centred, the date and the page number in the header, and each
// row's tokens handed to the Excel output. Also the delete of a list's
// current row.
#include <QString>
#include <QStringList>
#include <functional>

#include "print/xPrintForm.h"

class TxPrtOn;
class xDataSet;

struct TLineReport {
  QString Title;
  QString FormName;
  QStringList Lines;  // template line k in slot k - 1
  xDataSet* Table = nullptr;
  bool RangeFree = false;
  bool FromStart = false;
  int TitleWidth = 0;  // the width ".TITLE" is centred in
  int HeaderEnd = 0;   // header lines 1..HeaderEnd, printed at their own line numbers
  int Separator = 0;   // printed before every row but the first of a page
  bool FillSeparator = false;
  int BlockFrom = 0, BlockTo = 0;
  int Footer1 = 0, Footer2 = 0;               // printed unfilled at each page end
  std::function<TFillList(int seq)> RowFill;  // ".SEQ" first; the Excel row leaves it out
  // After the row block (more lines of the same row), optional.
  std::function<void(TxPrtOn& prt, const TFillList& fill)> AfterRow;

  void Execute();
};

// Deletes the current record of a list after the question (a grid's shown
// row goes through xDeleteShownRow instead): "삭제할 자료가
// 없습니다..." when nothing is shown; one lock, delete, commit; the next row
// (or the last) becomes current. False when nothing was deleted.
bool xDeleteCurrentRow(xDataSet& ds, const QString& question);
