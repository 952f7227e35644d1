#pragma once
// TKVFrontImport: consultations loaded from an Excel sheet into
// KVFRONT.DBF through the foundation's import screen (TFormExcel2DBF). The
// sheet has the column order of the log's own export: date, time,
// consultant, customer number, customer information, telephone, mobile,
// subject, other details 1-5, processing date, time and handler, status
// and the notes.
#include <QString>
#include <QStringList>

class QWidget;
#include "excel/xSheetCheck.h"

class xDataSet;

class TKVFrontImport {
 public:
  xDataSet* Table = nullptr;  // the log's KVFRONT.DBF (not owned)

  // Shows the import screen on tag KVFRONT01; the tag comes back after it.
  // Rows that were refused are named in one message at the end.
  void ImportFrontExcel(QWidget* parent = nullptr);

  // One sheet row in mode "skip", "over" or "init": "E" (date and time
  // blank, or refused: text CP949 cannot hold), "D" (the same date, time
  // and consultant already there, in "skip" and "init"), "N" (written; an
  // existing row of that key is overwritten in "over").
  QString ImportFrontRow(const QString& mode, const QStringList& cells);
  // What every row must hold before any is written.
  TxSheetCheck Check() const;

  QStringList Refused;
  QString RefusedMessage() const;

 private:
  int m_row = 0;
};
