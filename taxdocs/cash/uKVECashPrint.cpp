/*
 * Prints receipts by filling a text template from table rows. Each print reads the settings and
 * the template afresh, then either writes ESC/POS bytes to the receipt printer or runs a report
 * through the printer driver, which calls back for a record. Both ways build the fill list from
 * the table's current row, so moving the table is what selects the receipt.
 */
#include "cash/uKVECashPrint.h"

#include "print/xDBReport.h"
#include "print/xPrtOn.h"
#include "receivers/xTaxReceivers.h"
#include "tables/uLibKV.h"
#include "text/xText.h"

namespace {
constexpr int kLastTemplateLine = 98;  // 99 lines
}

TFormKVECashPrint::TFormKVECashPrint() : Title(QStringLiteral("현금영수증")) {}

QString TFormKVECashPrint::FormName() { return QStringLiteral("KVPRT#56.TXT"); }

bool TFormKVECashPrint::PrintECashReceipt() {
  if (!Table || !Table->active()) return false;
  Settings = TECashSet::Read();
  Title = QStringLiteral("현금영수증");
  if (!xLoadPrintForm(xPrintFormPath(FormName()), Lines, kLastTemplateLine)) return false;
  if (Settings.printerOn) return printOnReceiptPrinter();
  printThroughDriver();
  return true;
}

bool TFormKVECashPrint::printOnReceiptPrinter() {
  xbase::Table& t = Table->table();
  // Case and outer blanks don't matter: "lpt1 " takes the parallel path, while "COM3" or any other
  // name is treated as serial.
  const TReceiptPath path = xTrim(Settings.port).compare(QLatin1String("LPT1"), Qt::CaseInsensitive) == 0
                                ? TReceiptPath::Lpt
                                : TReceiptPath::Serial;
  auto receipt = [&] {
    Fill = ECashFillList(*Table);
    return ECashEscPos(Lines, Fill, xTrim(Table->fieldText(QStringLiteral("KVEC18"))), path);
  };
  if (t.eof()) return false;
  QByteArray bytes;
  if (!FromStart) {
    bytes = receipt();
  } else {
    // The walk ends past the last row, so the caller's row is kept here and restored before
    // anything is sent.
    const uint32_t here = t.recNo();
    for (t.goTop(); !t.eof(); t.skip(1)) bytes += receipt();
    t.goTo(here);
    if (bytes.isEmpty()) return false;
  }
  // One open, one write: a write that fails stops the whole print.
  return ECashSendToPrinter(Settings, bytes);
}

void TFormKVECashPrint::printThroughDriver() {
  TxDBReport2 report;
  report.Title = Title;
  report.FormName = FormName();
  report.Table = &Table->table();
  report.RangeFree = KeepRange;
  report.FromStart = FromStart;
  // Capturing the local report by reference holds because Execute is called before this function
  // returns.
  report.OnRecord = [this, &report] { PrintRecord(*report.PrtOn); };
  report.Execute();
}

void TFormKVECashPrint::PrintRecord(TxPrtOn& prt) {
  Fill = ECashFillList(*Table);
  // Only "개인" gives the income deduction title; any other value, blank included, gives the expense
  // proof title.
  const bool personal = xTrim(Table->fieldText(QStringLiteral("KVEC03"))) == QStringLiteral("개인");
  for (const QString& line : ECashPrintedLines(Lines)) {
    // The template's title line is only a marker: fixed text is printed in its place, without
    // filling.
    if (line.contains(QStringLiteral(".현금영수증"))) {
      prt.PrintLine(
          prt.GetLine(), 1,
          personal ? QStringLiteral("#F20 현금영수증(소득공제)#L") : QStringLiteral("#F20 현금영수증(지출증빙)#L"));
      prt.Line += 2;
    } else {
      prt.PrintLine(prt.GetLine() + 1, 1, xFillTemplate(line, Fill));
    }
  }
}

bool TFormKVECashPrint::TestPrint() {
  Settings = TECashSet::Read();
  return ECashTestPrint(Settings);
}

void RegisterECashPrinting() {
  xRegisterCashPrinter([](QWidget*, xDataSet& kvecash) {
    TFormKVECashPrint form;
    form.Table = &kvecash;
    // The list narrows the view to the marked rows when any are marked.
    const bool marked = kvecash.active() && kvecash.table().hasFilter();
    // Any filter on the view counts as marking, since hasFilter is the only test.
    form.KeepRange = marked;
    form.FromStart = marked;
    form.PrintECashReceipt();
  });
}
