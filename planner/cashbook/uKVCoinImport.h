#pragma once
// TKVCoinImport: an Excel sheet into the shown month of the cash book,
// through the foundation's import screen (TFormExcel2DBF). The sheet has
// the columns of the screen's export: day, description, remark, expense,
// income, balance, VAT amount, other notes, memo. KVB05 is not imported and
// the balances are stored as the sheet holds them ("잔액계산[F7]" puts them
// right again).
#include <QString>
#include <QStringList>

#include "screenkit/xSheetImport.h"

class TKVCoinImport : public TSheetImport {
 public:
  // Shows the import screen; returns when it has closed.
  void Execute(QWidget* parent = nullptr);

  // One sheet row in mode "skip", "over" or "init": "E" (day and
  // description blank, or text CP949 cannot hold), "D" (the key is there,
  // in "skip"), "N" (written). The month table must be in tag KVB02.
  QString ImportRow(const QString& mode, const QStringList& cells) override;
  TxSheetCheck Check() const override;
};
