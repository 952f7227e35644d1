#pragma once
// TKVPrt3L: the consultation as a receipt ("라벨출력") on the receipt
// printer of the port "LPT1" (through the port map), from template lines
// 1-13 of KVPRT#L1.TXT, for every chosen row and copy. The page set-up
// chooses the rows and copies; its own printer output is not used.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "print/xPrintForm.h"

class QWidget;
class xDataSet;

// The receipt of one row: 1B 47 01, 1B 4D 30; template lines 1-13 filled,
// the size codes ".R2C2", ".R2C1", ".R1C2", ".R1C1" turned into 1D 21 12,
// 1D 21 02, 1D 21 10, 1D 21 00, each line with CR LF; five CR LF; 1D 56 01.
QByteArray xFrontReceiptBytes(const QStringList& lines, const TFillList& fill);

class TKVPrt3L {
 public:
  xDataSet* Table = nullptr;  // the log's table (not owned)
  bool RangeFree = false;

  // False when the template is missing or the port failed (its message
  // shown, naming the port and its device; the job stops there).
  bool Execute(const QString& title, QWidget* parent = nullptr);
  // The receipt tokens of the current row.
  TFillList ReceiptFill() const;
  // Writes one receipt to LPT1; throws with the port's message on failure.
  void SendFrontReceipt(const TFillList& fill);

  QStringList Lines;
};
