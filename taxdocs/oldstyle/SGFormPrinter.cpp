// Keys of the values the forms place:
//   head  NO (blank with SGS_SEQOK "Y"), NOC1-NOC6 number cells, FRNO/TONO
//         spaced registration numbers, TOREG (EJDOC12 as stored), TOC1-TOC10
//         its digit cells, FRCOMP FRNAME TOCOMP TONAME, FRCOMPA/FRCOMPB and
//         TOCOMPA/TOCOMPB (a name split at 14 bytes; FRLONG/TOLONG), FRADDR1
//         FRADDR2 TOADDR1 TOADDR2 (FR2/TO2 a second line, ANY2 either,
//         TOONE the supplier's alone), FRUP FRJONG TOUP TOJONG, TOUPA/TOUPB
//         TOJONGA/TOJONGB (split at 16 bytes; SPLIT, else ONELINE), DATE
//         YEAR YY MONTH DAY of the issue date, BLANKS SUP1.. VAT1.. (digit
//         cells; CELLS: printed), GRAND SUPTOT VATTOT amounts, SUPDIGITS
//         VATDIGITS plain digits, ISSUE, PAID/CLAIM ("○" or two blanks), EQ
//         ("===" or "   ==="), SLINE, GLINE
//   rows  M D DOT ITEM SPEC, ITEMSPEC (item "/" size), QTY PRICE SUPPLY VAT
//         amounts; ROW the row is printed, QTY PRICE AMT its cells shown
#include "oldstyle/SGFormPrinter.h"

#include <cmath>

#include "orderlib/xShopSupplier.h"
#include "forms/TaxFormCells.h"
#include "print/xPrtOn.h"
#include "reports/cards/uDQStatement.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xMessage.h"

namespace {

qint64 sgFormPrinterAmountOf(const xDataSet& ds, const char* field) {
  return qint64(std::llround(ds.table().number(std::string_view(field))));
}

QString sgFormPrinterTextOf(const xDataSet& ds, const char* field) { return ds.fieldText(QString::fromLatin1(field)); }

}  // namespace

TTaxLine xSGPrintLine(const xDataSet& lines) {
  TTaxLine l;
  l.Month = sgFormPrinterTextOf(lines, "LST11");
  l.Day = sgFormPrinterTextOf(lines, "LST12");
  l.Item = sgFormPrinterTextOf(lines, "LST13");
  l.Spec = sgFormPrinterTextOf(lines, "LST14");
  l.Quantity = sgFormPrinterAmountOf(lines, "LST16");
  l.Price = sgFormPrinterAmountOf(lines, "LST15");
  l.Supply = sgFormPrinterAmountOf(lines, "LST17");
  l.Vat = sgFormPrinterAmountOf(lines, "LST19");
  if (xYes(sgFormPrinterTextOf(lines, "LST20"))) {
    if (l.Price == 0) {
      l.Vat = xVatOfGross(l.Supply);
      l.Supply -= l.Vat;
    } else {
      const qint64 unitVat = xVatOfGross(l.Price);
      l.Price -= unitVat;
      l.Supply = l.Price * l.Quantity;
      l.Vat = unitVat * l.Quantity;
    }
  }
  return l;
}

TSGDocument xSGReadDocument(xDataSet& lines) {
  TSGDocument d;
  xbase::Table& t = lines.table();
  for (t.goTop(); !t.eof(); t.skip(1)) {
    TTaxLine l = xSGPrintLine(lines);
    d.Supply += l.Supply;
    d.Vat += l.Vat;
    d.Lines.push_back(std::move(l));
  }
  t.goTop();
  return d;
}

TDQPrtSpec xSGPrintSpec(const char* formName, const char* cpi, int lpi, int fontSize) {
  TDQPrtSpec s;
  s.FormName = QString::fromLatin1(formName);
  s.CPI = QString::fromLatin1(cpi);
  s.LPI = lpi;
  s.FontSize = fontSize;
  return s;
}

QVector<int> xSGEvery2(int first, int n) {
  QVector<int> cols;
  for (int i = 0; i < n; ++i) cols << first + 2 * i;
  return cols;
}

QString xSGTooManyLinesMessage(int rows, const QString& number, int count) {
  return QStringLiteral(
             "이 양식에는 품목을 %1줄까지만 인쇄할 수 있습니다.\r문서번호 %2의 품목이 %3줄이므로 인쇄하지 않습니다.")
      .arg(rows)
      .arg(xTrim(number))
      .arg(count);
}

TSGFormPrinter::TSGFormPrinter(TDQPrtSpec spec, int rows, int supplyCells, int vatCells)
    : TDQPrtFrame([&] {
        spec.FormRunner = true;
        return spec;
      }()),
      m_rows(rows),
      m_supplyCells(supplyCells),
      m_vatCells(vatCells) {}

QString TSGFormPrinter::Partner(const char* field) const { return Partners ? xDQAsRead(*Partners, field) : QString(); }

bool TSGFormPrinter::Print(const QString& title) {
  if (!Lines || !Partners) return false;
  // The supplier block of the paper is the shop's own registration.
  Settings = xShopSupplier(Settings);
  if (m_rows > 0) {
    // Each sheet of these forms is a whole document with its own totals:
    // one that leaves lines out would understate what the buyer pays.
    const TSGDocument d = xSGReadDocument(*Lines);
    if (d.Count() > m_rows) {
      xMessage(xSGTooManyLinesMessage(m_rows, Number, d.Count()));
      return false;
    }
  }
  Execute(title);
  return true;
}

void TSGFormPrinter::BeforeRecord() {
  // Lines and totals start afresh for every record and copy.
  m_doc = Lines ? xSGReadDocument(*Lines) : TSGDocument();
}

void TSGFormPrinter::HeadValues(TFormValues& v) const {
  v.Set("NO", On("SGS_SEQOK") ? QString() : Number);
  v.SetCells("NOC", xDocNumberCells(xTrim(Number)));
  const QString regNo = Partner("EJDOC12");
  v.Set("FRNO", TDQStatement::SpacedRegNo(Setting("SGS_FRNO")));
  v.Set("TONO", TDQStatement::SpacedRegNo(regNo));
  v.Set("TOREG", regNo);
  v.SetCells("TOC", xRegNoCells(regNo));
  v.Set("FRCOMP", Setting("SGS_FRCOMP"));
  v.Set("FRNAME", Setting("SGS_FRNAME"));
  v.Set("TOCOMP", Partner("EJDOC03"));
  v.Set("TONAME", Partner("EJDOC04"));
  for (const auto& [key, name] : {std::pair<const char*, QString>{"FR", xTrim(Setting("SGS_FRCOMP"))},
                                  std::pair<const char*, QString>{"TO", xTrim(Partner("EJDOC03"))}}) {
    const QString k = QString::fromLatin1(key);
    const xSplitResult split = xSplitWidth(name, 1, 14);
    v.SetFlag(k + "LONG", xStrLength(name) > 14);
    v.Set(k + "COMPA", split.part);
    v.Set(k + "COMPB", split.rest);
  }
  const QString frAddr2 = Setting("SGS_FRADDR2"), toAddr2 = Partner("EJDOC06");
  const bool fr2 = !xIsBlank(frAddr2), to2 = !xIsBlank(toAddr2);
  v.Set("FRADDR1", Setting("SGS_FRADDR1"));
  v.Set("FRADDR2", frAddr2);
  v.Set("TOADDR1", Partner("EJDOC05"));
  v.Set("TOADDR2", toAddr2);
  v.SetFlag("FR2", fr2);
  v.SetFlag("TO2", to2);
  v.SetFlag("ANY2", fr2 || to2);
  v.SetFlag("TOONE", fr2 && !to2);
  v.Set("FRUP", Setting("SGS_FRUP"));
  v.Set("FRJONG", Setting("SGS_FRJONG"));
  v.Set("TOUP", Partner("EJDOC07"));
  v.Set("TOJONG", Partner("EJDOC09"));
  const QString type = xTrim(Partner("EJDOC07")), item = xTrim(Partner("EJDOC09"));
  const bool split = xStrLength(type) > 16 || xStrLength(item) > 15;
  v.SetFlag("SPLIT", split);
  v.SetFlag("ONELINE", !split);
  const xSplitResult typeSplit = xSplitWidth(type, 1, 16), itemSplit = xSplitWidth(item, 1, 16);
  v.Set("TOUPA", typeSplit.part);
  v.Set("TOUPB", typeSplit.rest);
  v.Set("TOJONGA", itemSplit.part);
  v.Set("TOJONGB", itemSplit.rest);
  v.Set("DATE", Date);
  v.Set("YEAR", Date.left(4));
  v.Set("YY", Date.mid(2, 2));
  v.Set("MONTH", Date.mid(5, 2));
  v.Set("DAY", Date.mid(8, 2));
  if (m_supplyCells > 0) {
    const TDigitCells supply = xDigitCells(m_doc.Supply, m_supplyCells);
    v.Set("BLANKS", supply.BlankCount);
    v.SetCells("SUP", supply.Cells);
    v.SetCells("VAT", xDigitCells(m_doc.Vat, m_vatCells).Cells);
  }
  v.SetFlag("CELLS", !(On("SGS_ZEROBUGA") && m_doc.Grand() == 0));
  v.SetAmount("GRAND", m_doc.Grand());
  v.SetAmount("SUPTOT", m_doc.Supply);
  v.SetAmount("VATTOT", m_doc.Vat);
  v.Set("SUPDIGITS", QString::number(m_doc.Supply));
  v.Set("VATDIGITS", QString::number(m_doc.Vat));
  const bool paid = xTrim(Kind) == QStringLiteral("영수");
  const bool claim = xTrim(Kind) == QStringLiteral("청구");
  v.Set("ISSUE", Kind);
  v.Set("PAID", paid ? QStringLiteral("○") : QStringLiteral("  "));
  v.Set("CLAIM", claim ? QStringLiteral("○") : QStringLiteral("  "));
  if (claim)
    v.Set("EQ", QStringLiteral("==="));
  else if (paid)
    v.Set("EQ", QStringLiteral("   ==="));
  v.Set("SLINE", On("SGS_SLINEOK") ? Setting("SGS_SLINE") : QString());
  v.Set("GLINE", On("SGS_GLINEOK") ? Setting("SGS_GLINE") : QString());
}

void TSGFormPrinter::RowValues(int, const TTaxLine& l, TFormValues& r) const {
  r.Set("M", l.Month);
  r.Set("D", l.Day);
  r.Set("DOT", QStringLiteral("."));
  r.Set("ITEM", l.Item);
  r.Set("SPEC", l.Spec);
  r.Set("ITEMSPEC", xIsBlank(l.Spec) ? xTrim(l.Item) : xTrim(l.Item) + QLatin1Char('/') + xTrim(l.Spec));
  r.SetAmount("QTY", l.Quantity);
  r.SetAmount("PRICE", l.Price);
  r.SetAmount("SUPPLY", l.Supply);
  r.SetAmount("VAT", l.Vat);
  r.SetFlag("QTY", true);
  r.SetFlag("PRICE", true);
  r.SetFlag("AMT", true);
}

void TSGFormPrinter::SheetZeroRules(int k, const TTaxLine& l, TFormValues& r) const {
  const bool hide = On("SGS_ZEROHIDE");
  if (k == 0) {
    r.SetFlag("QTY", !hide || l.Quantity != 0);
    r.SetFlag("PRICE", !hide || l.Price != 0);
  } else {
    const bool both = !(hide && (l.Quantity == 0 || l.Price == 0));
    r.SetFlag("QTY", both);
    r.SetFlag("PRICE", both);
  }
  r.SetFlag("AMT", !(On("SGS_ZEROBUGA") && l.Supply == 0 && l.Vat == 0));
}

void TSGFormPrinter::PrepareValues(TFormValues& head, std::vector<TFormValues>& rows) {
  if (m_doc.Lines.empty() && Lines) m_doc = xSGReadDocument(*Lines);
  HeadValues(head);
  rows.clear();
  const int n = std::max(1, m_doc.Count());
  for (int k = 0; k < n; ++k) {
    const TTaxLine l = k < m_doc.Count() ? m_doc.Lines[size_t(k)] : TTaxLine();
    // Every line is printed, whatever it holds: each counts in the totals.
    TFormValues r;
    r.SetFlag("ROW", true);
    RowValues(k, l, r);
    rows.push_back(r);
  }
}

void TSGFormPrinter::PrintRecord() {
  // The preview shows the sheet, each value where it prints.
  Job().Preview.DrawPages = true;
  TFormValues head;
  std::vector<TFormValues> rows;
  PrepareValues(head, rows);
  xPlaceForm(Job(), Layout(), head, rows);
}
