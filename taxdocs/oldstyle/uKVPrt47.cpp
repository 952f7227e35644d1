/*
 * Prints a tax invoice on a sheet with its own measurements, in which the document number, the
 * partner's number, the supply amount and the VAT are spread over single cells. kvPrt47Form holds
 * the places; HeadValues and RowValues first let TSGFormPrinter fill the common values and then
 * add the cells and flags that only this layout uses.
 */
#include "oldstyle/uKVPrt47.h"

#include "forms/TaxFormCells.h"
#include "text/xText.h"

namespace {

TTaxFormLayout kvPrt47Form() {
  TTaxFormLayout f;
  f.Copies = {{0, 0.3}, {6, 0.2}};
  f.End = 24;
  QVector<TFormPlace>& h = f.Head;
  // The columns are listed one by one because the cells are not evenly spaced: the step is mostly
  // 3, but 6 between 63 and 69. The loop names them NOC1 to NOC6, the prefix under which
  // HeadValues sets the number.
  const int noCols[] = {60, 63, 69, 72, 75, 78};
  for (int i = 0; i < 6; ++i) {
    const QByteArray key = "NOC" + QByteArray::number(i + 1);
    h << xFormAt(key.constData(), 0, noCols[i], 0.2);
  }
  h << xFormAt("FRNO", 2, 18);
  h += xCellPlaces(QStringLiteral("TOC"), 2, {51, 53, 55, 61, 63, 70, 72, 74, 76, 78});
  h << xFormAt("FRCOMP", 4, 16) << xFormAt("FRNAME", 4, 33) << xFormAt("TOCOMP", 4, 51) << xFormAt("TONAME", 4, 69);
  h << xFormAt("FRADDR1", 6, 16, 0, 0, "!FR2") << xFormAt("FRADDR1", 6, 16, -0.4, 0, "FR2")
    << xFormAt("FRADDR2", 6, 16, 0.3, 0, "FR2");
  h << xFormAt("TOADDR1", 6, 51, 0, 0, "!TO2") << xFormAt("TOADDR1", 6, 51, -0.4, 0, "TO2")
    << xFormAt("TOADDR2", 6, 51, 0.3, 0, "TO2");
  h << xFormAt("FRUP", 8, 16) << xFormAt("FRJONG", 8, 31) << xFormAt("TOUP", 8, 51) << xFormAt("TOJONG", 8, 67);
  h << xFormAt("YY", 12, 8) << xFormAt("MONTH", 12, 11) << xFormAt("DAY", 12, 14);
  h << xFormAt("BLANKS", 12, 17, 0, 0.2, "CELLS");
  h += xCellPlaces(QStringLiteral("SUP"), 12, xSGEvery2(20, 11), QStringLiteral("CELLS"));
  h += xCellPlaces(QStringLiteral("VAT"), 12, xSGEvery2(42, 10), QStringLiteral("CELLS"));
  h << xFormAt("PAID", 23, 73, -0.4, 0, "CELLS");
  h << xFormAt("GRAND", 24, 7, -0.4, 0, "CELLS", "99,999,999,999");
  h << xFormAt("CLAIM", 24, 73, 0, 0, "CELLS");
  f.RowLines = {15, 17, 19, 21};
  QVector<TFormPlace>& r = f.Row;
  r << xFormAt("M", 0, 8, 0, 0, "ROW") << xFormAt("D", 0, 11, 0, 0, "ROW") << xFormAt("ITEM", 0, 14, 0, 0, "ROW");
  r << xFormAt("SPEC", 0, 26, 0, 0, "SPEC26") << xFormAt("SPEC", 0, 31, 0, 0, "SPEC31");
  r << xFormAt("QTY", 0, 36, 0, 0, "QTY", "999,999") << xFormAt("PRICE", 0, 42, 0, 0, "PRICE", "99,999,999");
  r << xFormAt("SUPPLY", 0, 51, 0, 0, "AMT", "99,999,999,999") << xFormAt("VAT", 0, 64, 0, 0, "AMT", "9,999,999,999");
  return f;
}

}  // namespace

// 4 is the number of RowLines; 11 and 10 are the cell counts given to xSGEvery2 for SUP and VAT. A
// change in one place needs the other.
TKVPrt47::TKVPrt47() : TSGFormPrinter(xSGPrintSpec("KVPRT#47", "12", 6, 8), 4, 11, 10) {}

const TTaxFormLayout& TKVPrt47::Form() {
  static const TTaxFormLayout f = kvPrt47Form();
  return f;
}

void TKVPrt47::HeadValues(TFormValues& v) const {
  TSGFormPrinter::HeadValues(v);
  v.SetCells("NOC", xDocNumberCells(xPadLeft(xTrim(Number), 7)));
}

void TKVPrt47::RowValues(int k, const TTaxLine& l, TFormValues& r) const {
  TSGFormPrinter::RowValues(k, l, r);
  // The two flags are opposites, so the size prints exactly once in a row with a size: at column
  // 31 with SGS_DANOK on, at column 26 with it off.
  r.SetFlag("SPEC31", On("SGS_DANOK"));
  r.SetFlag("SPEC26", !On("SGS_DANOK"));
  SheetZeroRules(k, l, r);
}
