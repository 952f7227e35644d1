/*
 * Prints a transaction statement from a table of named places, built once on first use and shared
 * by all printers of this class. The base class gets it through Layout().
 */
#include "oldstyle/uKVPrt42.h"

namespace {

TTaxFormLayout kvPrt42Form() {
  TTaxFormLayout f;
  f.Copies = {{0, 0}};
  f.End = 44;
  QVector<TFormPlace>& h = f.Head;
  h << xFormAt("TOREG", 3, 46);
  h << xFormAt("TOCOMP", 6, 46) << xFormAt("TONAME", 6, 62);
  h << xFormAt("TOADDR1", 9, 46) << xFormAt("EQ", 9, 75);
  h << xFormAt("TOADDR2", 10, 46);
  h << xFormAt("TOUP", 12, 46) << xFormAt("TOJONG", 12, 61) << xFormAt("GRAND", 12, 74, 0, 0, "", "99,999,999,999");
  h << xFormAt("SUPTOT", 37, 54, 0, 0, "", "99,999,999,999") << xFormAt("VATTOT", 37, 67, 0, 0, "", "9,999,999,999");
  for (int k = 0; k < 18; ++k) f.RowLines << 17 + k;
  QVector<TFormPlace>& r = f.Row;
  r << xFormAt("M", 0, 1, 0, 0, "ROW") << xFormAt("D", 0, 4, 0, 0, "ROW") << xFormAt("ITEM", 0, 7, 0, 0, "ROW")
    << xFormAt("SPEC", 0, 26, 0, 0, "ROW");
  r << xFormAt("QTY", 0, 35, 0, 0, "ROW", "99,999,999") << xFormAt("PRICE", 0, 46, 0, 0, "ROW", "999,999");
  r << xFormAt("SUPPLY", 0, 55, 0, 0, "ROW", "9,999,999,999") << xFormAt("VAT", 0, 69, 0, 0, "ROW", "999,999,999");
  return f;
}

}  // namespace

TKVPrt42::TKVPrt42() : TSGFormPrinter(xSGPrintSpec("KVPRT#42"), 18, 0, 0) {}

const TTaxFormLayout& TKVPrt42::Form() {
  static const TTaxFormLayout f = kvPrt42Form();
  return f;
}
