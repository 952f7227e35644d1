#pragma once
// TFormKVECashPrint ("현금영수증출력"): prints cash receipts from the
// template KVPRT#56.TXT of the data root's sys folder, as the print settings
// (KVTYPE.INI [ECASH]) say: through the printer driver, one page per
// receipt, or on the receipt printer as ESC/POS bytes. It is never shown;
// the caller creates it, hands over the table and the presets, calls
// PrintECashReceipt and frees it. Printing changes no row.
#include <QString>
#include <QStringList>

#include "cash/ECashPrint.h"

class TxPrtOn;
class xDataSet;

class TFormKVECashPrint {
 public:
  TFormKVECashPrint();

  // The template's file name in the sys folder, also the name under which
  // the page set-up keeps its choices.
  static QString FormName();

  // The receipts: the table's current view, walked in its order.
  xDataSet* Table = nullptr;
  // FromStart: every row of the view (the page set-up opens on "처음부터");
  // otherwise the current row (the set-up opens on "현재위치" unless
  // KeepRange).
  bool KeepRange = false;
  bool FromStart = false;

  // As PrintECashReceipt read them.
  TECashSet Settings;
  QStringList Lines;
  TFillList Fill;
  QString Title;

  // Prints as the settings say. False when nothing was printed: no table,
  // no template (after the loader's message), a port that cannot be opened
  // or a write that failed (after the message).
  bool PrintECashReceipt();

  // "시험인쇄": the test pattern to the receipt printer of the settings read
  // now, whatever PR1ON says. False after the message when the port fails.
  bool TestPrint();

  // One receipt of the driver path for the table's current row: the title
  // line by KVEC03 on the current line and two lines down after it, every
  // other line filled on the next line.
  void PrintRecord(TxPrtOn& prt);

 private:
  bool printOnReceiptPrinter();
  void printThroughDriver();
};

// Hands the list's print requests to the print form: with a narrowed view
// (marked rows) every row of it, otherwise the current row.
void RegisterECashPrinting();
