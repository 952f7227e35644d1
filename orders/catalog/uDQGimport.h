#pragma once
// TDQGimport: products loaded from an Excel sheet into DQG.DBF through the
// foundation's import screen (TFormExcel2DBF). The sheet's columns are the
// export's: code, name, unit price, event price, three member prices,
// notes, display order, menu flag and kind (a heading row first).
#include <QString>
#include <QStringList>

#include "excel/xSheetCheck.h"

class QWidget;
class xDataSet;

class TDQGimport {
 public:
  xDataSet* Table = nullptr;  // the screen's DQG.DBF (not owned)

  // Shows the import screen with the name order active; the order comes
  // back afterwards. Rows refused for a reason of their own are named in
  // the closing summary.
  void Execute(QWidget* parent = nullptr);

  // One sheet row in mode "skip", "over" or "init": "E" (blank name, or
  // text CP949 cannot hold), "D" (the name is there in "skip" and "init",
  // or its code is another live product's), "N" (written). An existing
  // name is overwritten in "over". A blank code or display order becomes
  // the table's physical row count + 1 (4 and 3 digits).
  QString ImportRow(const QString& mode, const QStringList& cells);
  // What every row must hold before any is written: a code and a name that
  // fit their fields whole, prices that fit.
  TxSheetCheck Check() const;

  // The rows refused so far ("3행 A1 (중복된 제품약명)", ...), and the text
  // that names them (empty when there are none).
  QStringList Refused;
  QString RefusedNote() const;

 private:
  int m_row = 0;
};
