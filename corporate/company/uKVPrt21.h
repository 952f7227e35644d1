#pragma once
// TKVPrt21: company cards, one page per company of the caller's KVC.DBF
// component in its current filter and order, laid out by the template
// KVPRT#21.TXT of the data root's sys folder (38 lines):
//   lines 1-33  the card, placeholders ".KVM05", ".KVM01", ... filled;
//   line 34     not printed;
//   line 35     printed once before the memo, only when there is a memo;
//   line 36     once per memo line (".MEMO", the line's first 76 bytes);
//   lines 37-38 after the memo block.
// The page set-up, the range and the outputs are TxDBReport2's.
#include <QString>
#include <QStringList>

#include "print/xPrintForm.h"

class xDataSet;
class TxPrtOn;

class TKVPrt21 {
 public:
  xDataSet* CardTable = nullptr;  // not owned
  int RangeOpen = 0;              // 0: the range is preset to the current company; 1: open
  int RangeAll = 0;               // 1: the range is preset to "처음부터"

  // Loads the template and runs the report; nothing is printed when the
  // template is missing (the loader shows its message).
  void PrintCorpCard(const QString& title);

  // The record step: prints the current company on `prt` from line 1.
  void FillCorpCard(TxPrtOn& prt);
  // The 33 placeholder pairs of the current company.
  TFillList CorpCardFill() const;

  QStringList Lines;  // the loaded template: template line k in slot k - 1
};
