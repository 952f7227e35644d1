#include "oldstyle/uKVPrt43.h"

#include "text/xText.h"

namespace {

TDQPrtSpec spec() {
  TDQPrtSpec s;
  s.FormName = QStringLiteral("KVPRT#43");
  s.CPI = QStringLiteral("15");
  s.LPI = 6;
  return s;
}

TTaxFormLayout form() {
  TTaxFormLayout f;
  f.Copies = {{2, 0}, {8, 0}};
  f.End = 23;
  QVector<TFormPlace>& h = f.Head;
  h << xFormDots("NOC1", 0, 72, 0, 30) << xFormDots("NOC2", 0, 75, 0, 30) << xFormDots("NOC3", 0, 82, 20, 30)
    << xFormDots("NOC4", 0, 86, 0, 30) << xFormDots("NOC5", 0, 90, 0, 30) << xFormDots("NOC6", 0, 93, 20, 30);
  h << xFormDots("FRNO", 2, 22) << xFormDots("TONO", 2, 66);
  h << xFormDots("FRCOMP", 4, 18, 0, 0, "!FRLONG") << xFormDots("FRCOMPA", 3, 18, 0, 50, "FRLONG")
    << xFormDots("FRCOMPB", 4, 18, 0, 40, "FRLONG");
  h << xFormDots("TOCOMP", 4, 62, 0, 0, "!TOLONG") << xFormDots("TOCOMPA", 3, 62, 0, 50, "TOLONG")
    << xFormDots("TOCOMPB", 4, 62, 0, 40, "TOLONG");
  h << xFormDots("FRNAME", 4, 39) << xFormDots("TONAME", 4, 83);
  h << xFormDots("FRADDR1", 6, 18, 0, 0, "!FR2") << xFormDots("FRADDR1", 5, 18, 0, 50, "FR2")
    << xFormDots("FRADDR2", 6, 18, 0, 50, "FR2");
  h << xFormDots("TOADDR1", 6, 62, 0, 0, "!TO2") << xFormDots("TOADDR1", 5, 62, 0, 50, "TO2")
    << xFormDots("TOADDR2", 6, 62, 0, 50, "TO2");
  h << xFormDots("FRUP", 8, 18) << xFormDots("FRJONG", 8, 35) << xFormDots("TOUP", 8, 62) << xFormDots("TOJONG", 8, 79);
  h << xFormDots("DATE", 12, 6);
  h << xFormDots("BLANKS", 12, 17, 40, 0);
  const int supCols[] = {22, 24, 27, 29, 32, 34, 37, 39, 42, 44, 46};
  const int supRight[] = {10, 0, 0, 20, 0, 20, -10, 4, -10, 0, 10};
  for (int i = 0; i < 11; ++i) {
    const QByteArray key = "SUP" + QByteArray::number(i + 1);
    h << xFormDots(key.constData(), 12, supCols[i], supRight[i], 0);
  }
  const int vatCols[] = {52, 54, 55, 58, 60, 63, 65, 68, 70, 72};
  const int vatRight[] = {0, 0, 30, 0, 30, 0, 10, 0, 10, 30};
  for (int i = 0; i < 10; ++i) {
    const QByteArray key = "VAT" + QByteArray::number(i + 1);
    h << xFormDots(key.constData(), 12, vatCols[i], vatRight[i], 0);
  }
  h << xFormDots("ISSUE", 23, 87);
  h << xFormDots("GRAND", 23, 5, 0, 40, "", "99,999,999,999");
  f.RowLines = {15, 17, 19, 21};
  f.RowDots = {20, 0, -20, -40};
  QVector<TFormPlace>& r = f.Row;
  r << xFormDots("M", 0, 6, 0, 0, "ROW") << xFormDots("DOT", 0, 8, 0, 0, "ROW") << xFormDots("D", 0, 9, 0, 0, "ROW");
  r << xFormDots("ITEM", 0, 12, 0, 0, "ROW") << xFormDots("SPEC", 0, 33, 0, 0, "ROW");
  r << xFormDots("QTY", 0, 44, 0, 0, "QTY", "999") << xFormDots("PRICE", 0, 48, 0, 0, "PRICE", "99,999,999");
  r << xFormDots("SUPPLY", 0, 59, 0, 0, "AMT", "99,999,999,999")
    << xFormDots("VAT", 0, 74, 0, 0, "AMT", "9,999,999,999");
  return f;
}

}  // namespace

TKVPrt43::TKVPrt43() : TSGFormPrinter(spec(), 4, 11, 10) {}

const TTaxFormLayout& TKVPrt43::Form() {
  static const TTaxFormLayout f = form();
  return f;
}

bool TKVPrt43::RowExists(int k, const TTaxLine& l) const {
  return k == 0 || (k < m_doc.Count() && !xIsBlank(l.Month));
}

void TKVPrt43::RowValues(int k, const TTaxLine& l, TFormValues& r) const {
  TSGFormPrinter::RowValues(k, l, r);
  SheetZeroRules(k, l, r);
}
