#pragma once
// TDQMimport: customers loaded from an Excel sheet into DQM.DBF through the
// foundation's import screen (TFormExcel2DBF). The sheet has the standard
// layout (a heading row, then 21 columns per customer: number, name,
// registration date, card, information, two delivery places, postcode, two
// address lines, telephone, mobile, three other telephones, member class,
// joining date, last visit, total amount, visits, receivable).
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "excel/xSheetCheck.h"

class QWidget;
class xAppendLock;
class xDataSet;

class TDQMimport {
 public:
  xDataSet* Table = nullptr;  // the ledger's DQM.DBF (not owned)

  // The import screen's title line.
  static QString Title();

  // Shows the import screen; returns when it has closed. Rows that were
  // refused are named in one message at the end.
  void Execute(QWidget* parent = nullptr);

  // Before the rows of one sheet: every row of it (cells as ImportRow gets
  // them). The numbers the sheet claims are kept from the rows without a
  // number, which take the next numbers no claimed number and no customer
  // has; what the earlier sheet wrote is forgotten.
  void BeginSheet(const QList<QStringList>& rows);

  // One sheet row in mode "skip", "over" or "init": "E" (both number and
  // name blank), "R" (refused: a number that cannot be a file-name key,
  // text CP949 cannot hold, a number an earlier row of the same sheet
  // already wrote), "D" (a number already there, in "skip" and "init"),
  // "U" (an existing customer replaced, in "over"), "N" (appended).
  QString ImportRow(const QString& mode, const QStringList& cells);
  // What every row must hold before any is written: a number that fits,
  // real dates, amounts that fit.
  TxSheetCheck Check() const;

  // The rows refused so far ("3행 고객번호 ../x", ...), and the message that
  // names them, ten and then how many more (empty when there are none).
  QStringList Refused;
  QString RefusedMessage() const;

 private:
  int m_row = 0;
  QSet<QString> m_claimed;  // numbers the sheet's rows give (padded)
  QSet<QString> m_written;  // numbers this sheet has written
  QString nextFreeNumber(const xAppendLock& held);
};
