#pragma once
// The receivers the tax-document and cash-receipt lists hand their rows to:
// the form printers, the A4 layout, the issue lists and the e-tax
// withdrawal. A list screen never names a printer's class; it looks the
// receiver up here by the printer's class name, and keeps its button
// disabled while nothing is registered under that name. Each printer
// registers itself from its folder's Register... function.
#include <QString>
#include <functional>

#include "platform/xbase/Expression.h"
#include "orderlib/uLibDQPrt.h"

class QWidget;
class xDataSet;

// A form printer over the header and line tables ("TKVPrt3S" tax invoice,
// "TKVPrt3T" statement).
struct TTaxPrintJob {
  QWidget* Owner = nullptr;
  xDataSet* Head = nullptr;
  xDataSet* Lines = nullptr;
  bool KeepRange = true;   // the page set-up does not force "현재위치"
  bool FromStart = false;  // rows are marked: propose "처음부터"
  TSGSet Settings;         // a copy; the printer may change it freely
  QString Title;
};

// The A4 layout with its preview ("TFormKVPrt3SQuick").
struct TTaxQuickJob {
  QWidget* Owner = nullptr;
  QString Mode = QStringLiteral("TAX");
  xDataSet* Head = nullptr;
  xDataSet* Lines = nullptr;
  bool Selection = false;  // rows are marked
  int Pages = 1;           // the mark count, or 1 when nothing is marked
  TSGSet Settings;
};

// An issue list ("TKVPrt51"-"TKVPrt53" tax documents, "TKVPrt54",
// "TKVPrt55" cash receipts): the rows are those of the condition, in the
// list's index order; the company mode is used by "TKVPrt52".
struct TTaxListJob {
  QWidget* Owner = nullptr;
  xbase::Condition Filter = xbase::Condition::all();
  int IndexOrder = 0;
  int CompanyMode = 1;
  QString Title;
};

// The e-tax withdrawal (DeleteBaroInvoice): data root and management key;
// true on success, with the service's result text.
using TTaxWithdrawReceiver = std::function<bool(const QString& dataRoot, const QString& key, QString& resultText)>;

// The cash-receipt print form ("TFormKVECashPrint"): one receipt for each
// row of the table's current view (the list narrows it to the marked rows
// first and restores it afterwards).
using TCashPrintReceiver = std::function<void(QWidget* owner, xDataSet& kvecash)>;

// The quote printer ("TKVPrtE0"): the current quote of the quote table in
// the layout of the PC's quote settings.
struct TQuotePrintJob {
  QWidget* Owner = nullptr;
  xDataSet* Quotes = nullptr;  // on the current quote
  xDataSet* Lines = nullptr;
  bool RangeChoice = false;  // the range preset flag of the page set-up
  QString Title;
};
using TQuotePrintReceiver = std::function<void(const TQuotePrintJob&)>;

using TTaxPrintReceiver = std::function<void(const TTaxPrintJob&)>;
using TTaxQuickReceiver = std::function<void(const TTaxQuickJob&)>;
using TTaxListReceiver = std::function<void(const TTaxListJob&)>;

// Registers (or replaces; an empty function removes) a receiver by class name.
void xRegisterTaxPrinter(const QString& className, TTaxPrintReceiver receiver);
void xRegisterTaxQuick(const QString& className, TTaxQuickReceiver receiver);
void xRegisterTaxList(const QString& className, TTaxListReceiver receiver);
void xRegisterTaxWithdraw(TTaxWithdrawReceiver receiver);
void xRegisterCashPrinter(TCashPrintReceiver receiver);
void xRegisterQuotePrinter(TQuotePrintReceiver receiver);

// The receiver of a class name; an empty function when none is registered.
TTaxPrintReceiver xTaxPrinter(const QString& className);
TTaxQuickReceiver xTaxQuick(const QString& className);
TTaxListReceiver xTaxList(const QString& className);
TTaxWithdrawReceiver xTaxWithdraw();
TCashPrintReceiver xCashPrinter();
TQuotePrintReceiver xQuotePrinter();

// Every receiver removed (tests).
void xClearTaxReceivers();
