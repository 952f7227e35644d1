#pragma once
// TKVCimport: companies loaded from an Excel sheet in the standard
// corporate layout (34 columns) into KVC.DBF through the foundation's
// import screen; the ledger list's "&3. 엑셀을 붙여넣기".
#include <QString>
#include <QStringList>

class QWidget;
#include "excel/xSheetCheck.h"

class xDataSet;

class TKVCimport {
 public:
  xDataSet* Table = nullptr;  // KVC.DBF (not owned)

  // Shows the import screen on tag KVM05; the tag comes back after it.
  // Refused rows are named in one message at the end.
  void ImportCorpExcel(QWidget* parent = nullptr);

  // One row in mode "skip", "over" or "init": "E" (number and date blank,
  // or refused: a number that cannot be a file-name key, text CP949 cannot
  // hold), "D" (the number exists, in "skip" and "init"), "N" (written).
  // A row with a date and a blank number takes the next number.
  QString ImportCorpRow(const QString& mode, const QStringList& cells);
  // What every row must hold before any is written.
  TxSheetCheck Check() const;

  QStringList Refused;
  QString RefusedMessage() const;

 private:
  int m_row = 0;
};
