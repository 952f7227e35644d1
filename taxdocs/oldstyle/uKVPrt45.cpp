/*
 * Prints a tax invoice by laying named values on a fixed sheet: kvPrt45Form gives the place of
 * each value, and RowValues fills in those that this sheet treats in its own way. A place may name
 * a flag as its condition, with "!" for the opposite, so the value and flag names used in the
 * layout and in RowValues have to agree. The other values come from TSGFormPrinter.
 */
#include "oldstyle/uKVPrt45.h"

#include "text/xText.h"

namespace {

TTaxFormLayout kvPrt45Form() {
  TTaxFormLayout f;
  f.Copies = {{1, 0.5}, {5, 0.4}};
  f.ColShift = 0.5;
  f.End = 28;
  QVector<TFormPlace>& h = f.Head;
  h << xFormAt("NO", 1, 68, 0.2);
  h << xFormAt("FRNO", 3, 18) << xFormAt("TONO", 3, 54);
  h << xFormAt("FRCOMP", 5, 15) << xFormAt("FRNAME", 5, 35) << xFormAt("TOCOMP", 5, 51) << xFormAt("TONAME", 5, 74);
  h << xFormAt("FRADDR1", 7, 15, 0, 0, "!FR2") << xFormAt("FRADDR1", 7, 15, -0.3, 0, "FR2")
    << xFormAt("FRADDR2", 7, 15, 0.5, 0, "FR2");
  h << xFormAt("TOADDR1", 7, 51, 0, 0, "!TO2") << xFormAt("TOADDR1", 7, 51, -0.3, 0, "TO2")
    << xFormAt("TOADDR2", 7, 51, 0.5, 0, "TO2");
  h << xFormAt("FRUP", 9, 15) << xFormAt("FRJONG", 9, 31) << xFormAt("TOUP", 9, 51) << xFormAt("TOJONG", 9, 67);
  h << xFormAt("YEAR", 13, 8, 0, 0.7) << xFormAt("MONTH", 13, 13, 0, 0.4) << xFormAt("DAY", 13, 17, 0, 0.4);
  h << xFormAt("BLANKS", 13, 22, 0, 0, "CELLS");
  h += xCellPlaces(QStringLiteral("SUP"), 13, xSGEvery2(25, 10), QStringLiteral("CELLS"));
  h += xCellPlaces(QStringLiteral("VAT"), 13, xSGEvery2(45, 9), QStringLiteral("CELLS"));
  h << xFormAt("GRAND", 25, 9, 0.2, 0, "CELLS", "99,999,999,999");
  h << xFormAt("ISSUE", 25, 77, -0.3);
  h << xFormAt("SLINE", 28, 9);
  f.RowLines = {16, 18, 20, 22};
  QVector<TFormPlace>& r = f.Row;
  r << xFormAt("M", 0, 8, 0, 0.7, "ROW") << xFormAt("D", 0, 11, 0, 0.3, "ROW");
  r << xFormAt("ITEM45", 0, 14, 0, 0, "ROW") << xFormAt("SPEC", 0, 35, 0, 0, "SPECON");
  r << xFormAt("QTY", 0, 40, 0, -0.2, "QTY", "999,999") << xFormAt("PRICE", 0, 47, 0, -0.4, "PRICE", "999,999,999");
  r << xFormAt("SUPPLY", 0, 56, 0, 0, "AMT", "9,999,999,999") << xFormAt("VAT", 0, 68, 0, 0, "AMT", "9,999,999,999");
  return f;
}

}  // namespace

// The 4 equals the number of RowLines, and 10 and 9 equal the cell counts given to xSGEvery2 for
// SUP and VAT, so the constructor and the layout must change together.
TKVPrt45::TKVPrt45() : TSGFormPrinter(xSGPrintSpec("KVPRT#45", "12", 6), 4, 10, 9) {}

const TTaxFormLayout& TKVPrt45::Form() {
  static const TTaxFormLayout f = kvPrt45Form();
  return f;
}

void TKVPrt45::RowValues(int k, const TTaxLine& l, TFormValues& r) const {
  // This call has to come first: ITEMSPEC, read below, is not set in this method.
  TSGFormPrinter::RowValues(k, l, r);
  // With the size in the unit column the item stands alone; otherwise the
  // size follows the item after a "/".
  const bool unitSpec = On("SGS_DANOK");
  r.Set("ITEM45", unitSpec ? l.Item : r.Text("ITEMSPEC"));
  r.SetFlag("SPECON", unitSpec);
  SheetZeroRules(k, l, r);
}
