#pragma once
// TKVBankimport: an Excel sheet into the bank book, through the
// foundation's import screen (TFormExcel2DBF, "표준 엑셀포맷을 지원합니다.").
// Columns A-I: date, description, account, withdrawal, deposit, balance,
// remark, other notes, memo. A row is known by its description (12 bytes)
// and date on tag KVB02; the account is not part of the key. The balance is
// stored as the sheet holds it and no balance run follows.
#include <QString>
#include <QStringList>

#include "screenkit/xSheetImport.h"

class TKVBankimport : public TSheetImport {
 public:
  // Selects tag KVB02, shows the import screen, gives the tag back.
  void Execute(QWidget* parent = nullptr);

  // One sheet row in mode "skip", "over" or "init": "E" (blank date, or
  // text CP949 cannot hold), "D" (the key is there, in "skip" or "init"),
  // "N" (written). The book must be in tag KVB02.
  QString ImportRow(const QString& mode, const QStringList& cells) override;
  TxSheetCheck Check() const override;
};
