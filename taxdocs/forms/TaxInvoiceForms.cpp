// The four pre-printed tax-invoice forms as place tables. Keys of the head
// values and row values are those uKVPrt3S.cpp prepares; conditions:
//   CELLS  the blank count, digit cells and grand total are printed
//   VATON  VAT cells (SGS_BUGAOK "Y", or VAT on the lines)
//   FR2/TO2  the supplier's / buyer's address has a second line
//   FRLONG/TOLONG  (form "3") the name is longer than its cell
//   ROW  a row that is not the marker; MARK the marker row
//   SHOW  (forms "1", "2") the row's item or size is not blank
//   QTY/PRICE  quantity / unit price shown; AMT supply shown; RVAT VAT shown
#include "forms/uKVPrt3S.h"

namespace {

// Column numbers for n digit cells two columns apart: every2(25, 10) gives 25, 27 and so on up to
// 43.
QVector<int> every2(int first, int n) {
  QVector<int> cols;
  for (int i = 0; i < n; ++i) cols << first + 2 * i;
  return cols;
}

void addCells(QVector<TFormPlace>& to, const char* key, int line, const QVector<int>& cols, const char* when) {
  to += xCellPlaces(QString::fromLatin1(key), line, cols, QString::fromLatin1(when));
}

// Forms "1" (own A4, two copies) and "2" (own continuous, one copy).
TTaxFormLayout ownForm(bool a4) {
  TTaxFormLayout f;
  if (a4)
    f.Copies = {{2, 0.5}, {6, 0.4}};
  else
    f.Copies = {{1, 0.5}};
  f.End = 27;
  f.ColShift = 0.9;
  QVector<TFormPlace>& h = f.Head;
  h << xFormAt("NO", 1, 68, 0.3);
  h << xFormAt("FRNO", 3, 18) << xFormAt("TONO", 3, 54);
  h << xFormAt("FRCOMP", 5, 15) << xFormAt("FRNAME", 5, 35) << xFormAt("TOCOMP", 5, 51) << xFormAt("TONAME", 5, 74);
  // FR2 and !FR2 exclude each other, so FRADDR1 may be listed twice yet prints once: at 6.7 with
  // FRADDR2 at 7.5 below it, or alone at 7. Keep the conditions paired when moving any of the
  // three.
  h << xFormAt("FRADDR1", 7, 15, -0.3, 0, "FR2") << xFormAt("FRADDR2", 7, 15, 0.5, 0, "FR2")
    << xFormAt("FRADDR1", 7, 15, 0, 0, "!FR2");
  h << xFormAt("TOADDR1", 7, 51, -0.3, 0, "TO2") << xFormAt("TOADDR2", 7, 51, 0.5, 0, "TO2")
    << xFormAt("TOADDR1", 7, 51, 0, 0, "!TO2");
  h << xFormAt("FRUP", 9, 15) << xFormAt("FRJONG", 9, 31) << xFormAt("TOUP", 9, 51) << xFormAt("TOJONG", 9, 67);
  if (a4)
    h << xFormAt("FRUP+", 10, 15, -0.2) << xFormAt("FRJONG+", 10, 31, -0.2) << xFormAt("TOUP+", 10, 51, -0.2)
      << xFormAt("TOJONG+", 10, 67, -0.2);
  h << xFormAt("YEAR", 13, 8, 0, 0.7) << xFormAt("MONTH", 13, 13, 0, 0.4) << xFormAt("DAY", 13, 17, 0, 0.4);
  h << xFormAt("BLANKS", 13, 22, 0, 0, "CELLS");
  // Ten supply cells end at column 43, so the nine VAT cells can start at 45 in the same
  // two-column rhythm. VAT has its own condition and can stay blank while the supply prints.
  addCells(h, "SUP", 13, every2(25, 10), "CELLS");
  addCells(h, "VAT", 13, every2(45, 9), "CELLSVAT");
  h << xFormAt("GRAND", 25, 8, 0.2, 0, "CELLS", "99,999,999,999");
  h << xFormAt("ISSUE", 25, 77, -0.4);
  h << xFormAt("SLINE", 27, 9, 0.5);
  f.RowLines = {16, 18, 20, 22};
  QVector<TFormPlace>& r = f.Row;
  r << xFormAt("M", 0, 8, 0, 0.7, "ROW") << xFormAt("D", 0, 11, 0, 0.3, "ROW");
  r << xFormAt("ITEM", 0, 14, 0, 0, "SHOW") << xFormAt("UNIT", 0, 39, 0, 0, "SHOW");
  r << xFormAt("QTY", 0, 44, 0, 0, "QTY", "999,999") << xFormAt("PRICE", 0, 51, 0, -0.4, "PRICE", "999,999,999");
  r << xFormAt("SUPPLY", 0, 61, 0, 0, "AMT", "9,999,999,999") << xFormAt("VAT", 0, 74, 0, 0, "RVAT", "999,999,999");
  // Starts in the month's column, which is free because a marker row never meets ROW.
  r << xFormAt("MTEXT", 0, 8, 0, 0, "MARK");
  return f;
}

// Form "3" (183 mm x 133 mm sheet): whole-dot shifts throughout.
TTaxFormLayout form3() {
  TTaxFormLayout f;
  // Dot places ignore LineShift and ColShift, so the copies carry 0 and ColShift is left alone;
  // fine adjustment is done by the dots right and down in each place.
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
  h << xFormDots("BLANKS", 12, 17, 40, 0, "CELLS");
  // The cells are spaced unevenly by two or three columns, so every2 cannot describe them. Each
  // column pairs with the dot shift at the same index: SUP4 is column 29 plus 20 dots, SUP7 is
  // column 37 less 10 dots. Both arrays must keep as many entries as the loop runs.
  const int supCols[] = {22, 24, 27, 29, 32, 34, 37, 39, 42, 44, 46};
  const int supRight[] = {10, 0, 0, 20, 0, 20, -10, 4, -10, 0, 10};
  for (int i = 0; i < 11; ++i) {
    const QByteArray key = "SUP" + QByteArray::number(i + 1);
    h << xFormDots(key.constData(), 12, supCols[i], supRight[i], 0, "CELLS");
  }
  // Same pairing for ten VAT cells; VAT3, for instance, is column 55 plus 30 dots.
  const int vatCols[] = {52, 54, 55, 58, 60, 63, 65, 68, 70, 72};
  const int vatRight[] = {0, 0, 30, 0, 30, 0, 10, 0, 10, 30};
  for (int i = 0; i < 10; ++i) {
    const QByteArray key = "VAT" + QByteArray::number(i + 1);
    h << xFormDots(key.constData(), 12, vatCols[i], vatRight[i], 0, "CELLSVAT");
  }
  h << xFormDots("ISSUE", 23, 87);
  h << xFormDots("GRAND", 23, 5, 0, 40, "CELLS", "99,999,999,999");
  f.RowLines = {15, 17, 19, 21};
  f.RowDots = {20, 0, -20, -40};
  QVector<TFormPlace>& r = f.Row;
  r << xFormDots("M", 0, 6, 0, 0, "ROW") << xFormDots("DOT", 0, 8, 0, 0, "ROW") << xFormDots("D", 0, 9, 0, 0, "ROW");
  r << xFormDots("ITEM", 0, 12, 0, 0, "ROW") << xFormDots("SPEC", 0, 33, 0, 0, "ROW");
  // The pictures fill the gaps between columns: three characters from 44 stop before 48, ten from
  // 48 stop before 59, and fourteen from 59 stop before 74. Widening one means moving its
  // neighbours.
  r << xFormDots("QTY", 0, 44, 0, 0, "QTY", "999") << xFormDots("PRICE", 0, 48, 0, 0, "PRICE", "99,999,999");
  r << xFormDots("SUPPLY", 0, 59, 0, 0, "AMT", "99,999,999,999")
    << xFormDots("VAT", 0, 74, 0, 0, "RVAT", "9,999,999,999");
  r << xFormDots("MTEXT", 0, 12, 0, 0, "MARK");
  return f;
}

// Form "4" (182 mm x 128 mm sheet).
TTaxFormLayout form4() {
  TTaxFormLayout f;
  f.Copies = {{0, 0.3}, {6, 0.2}};
  f.End = 24;
  QVector<TFormPlace>& h = f.Head;
  // Steps of three columns, except for a jump of six between the second and third cell.
  const int noCols[] = {60, 63, 69, 72, 75, 78};
  for (int i = 0; i < 6; ++i) {
    const QByteArray key = "NOC" + QByteArray::number(i + 1);
    h << xFormAt(key.constData(), 0, noCols[i], 0.2);
  }
  h << xFormAt("FRNO", 2, 18);
  // The buyer's number goes one digit to a cell here, in groups of three, two and five as in
  // 123-45-67890, while the supplier's stays a single text.
  addCells(h, "TOC", 2, {51, 53, 55, 61, 63, 70, 72, 74, 76, 78}, "");
  h << xFormAt("FRCOMP", 4, 16) << xFormAt("FRNAME", 4, 33) << xFormAt("TOCOMP", 4, 51) << xFormAt("TONAME", 4, 69);
  h << xFormAt("FRADDR1", 6, 16, -0.4, 0, "FR2") << xFormAt("FRADDR2", 6, 16, 0.3, 0, "FR2")
    << xFormAt("FRADDR1", 6, 16, 0, 0, "!FR2");
  h << xFormAt("TOADDR1", 6, 51, -0.4, 0, "TO2") << xFormAt("TOADDR2", 6, 51, 0.3, 0, "TO2")
    << xFormAt("TOADDR1", 6, 51, 0, 0, "!TO2");
  h << xFormAt("FRUP", 8, 16) << xFormAt("FRJONG", 8, 31) << xFormAt("TOUP", 8, 51) << xFormAt("TOJONG", 8, 67);
  h << xFormAt("YY", 12, 8) << xFormAt("MONTH", 12, 11) << xFormAt("DAY", 12, 14);
  h << xFormAt("BLANKS", 12, 17, 0, 0.2, "CELLS");
  addCells(h, "SUP", 12, every2(20, 11), "CELLS");
  addCells(h, "VAT", 12, every2(42, 10), "CELLSVAT");
  h << xFormAt("PAID", 23, 73, -0.4, 0, "BOTTOM");
  h << xFormAt("GRAND", 24, 7, -0.4, 0, "BOTTOM", "99,999,999,999");
  h << xFormAt("CLAIM", 24, 73, 0, 0, "BOTTOM");
  f.RowLines = {15, 17, 19, 21};
  QVector<TFormPlace>& r = f.Row;
  r << xFormAt("M", 0, 8, 0, 0, "ROW") << xFormAt("D", 0, 11, 0, 0, "ROW") << xFormAt("ITEM", 0, 14, 0, 0, "ROW");
  // The same value has two possible columns, each under its own condition.
  r << xFormAt("SPEC", 0, 26, 0, 0, "SPEC26") << xFormAt("SPEC", 0, 31, 0, 0, "SPEC31");
  r << xFormAt("QTY", 0, 36, 0, -0.2, "QTY", "999,999") << xFormAt("PRICE", 0, 42, 0, -0.4, "PRICE", "99,999,999");
  r << xFormAt("SUPPLY", 0, 51, 0, 0, "AMT", "99,999,999,999") << xFormAt("VAT", 0, 64, 0, 0, "RVAT", "9,999,999,999");
  r << xFormAt("MTEXT", 0, 14, 0, 0, "MARK");
  return f;
}

}  // namespace

const TTaxFormLayout* xTaxInvoiceForm(const QString& sform) {
  // Built once, on the first call, and shared by all callers; the pointers stay valid until the
  // program ends and must not be deleted.
  static const TTaxFormLayout f1 = ownForm(true), f2 = ownForm(false), f3 = form3(), f4 = form4();
  if (sform == QLatin1String("1")) return &f1;
  if (sform == QLatin1String("2")) return &f2;
  if (sform == QLatin1String("3")) return &f3;
  if (sform == QLatin1String("4")) return &f4;
  // The match is exact, so "01" or a padded "1 " also ends here; callers must check for null.
  return nullptr;
}
