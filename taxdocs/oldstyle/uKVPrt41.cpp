/*
 * Prints a tax invoice by a fixed table of places, each giving a value's name with its line and
 * column. The table is built on first use and then shared by all printers of this class, which
 * hand it to the base class through Layout(). Paper changes are therefore made in the table alone.
 */
#include "oldstyle/uKVPrt41.h"

namespace {

TTaxFormLayout form() {
  TTaxFormLayout f;
  f.Copies = {{0, 0}};
  f.End = 44;
  QVector<TFormPlace>& h = f.Head;
  h << xFormAt("TOREG", 3, 46);
  h << xFormAt("TOCOMP", 6, 45) << xFormAt("TONAME", 6, 67);
  h << xFormAt("TOADDR1", 8, 45) << xFormAt("TOADDR2", 9, 45);
  // Business type and item on one line, or split at 16 bytes over two.
  h << xFormAt("TOUP", 12, 46, 0, 0, "ONELINE") << xFormAt("TOJONG", 12, 63, 0, 0, "ONELINE");
  h << xFormAt("TOUPA", 11, 46, 0, 0, "SPLIT") << xFormAt("TOJONGA", 11, 63, 0, 0, "SPLIT");
  h << xFormAt("TOUPB", 12, 46, 0, 0, "SPLIT") << xFormAt("TOJONGB", 12, 63, 0, 0, "SPLIT");
  h << xFormAt("YEAR", 16, 2) << xFormAt("MONTH", 16, 8) << xFormAt("DAY", 16, 12);
  h << xFormAt("SUPDIGITS", 16, 16) << xFormAt("VATDIGITS", 16, 25);
  h << xFormAt("GRAND", 34, 1, 0, 0, "", "99,999,999,999");
  h << xFormAt("EQ", 35, 54);
  f.RowLines = {22, 24, 26, 28};
  QVector<TFormPlace>& r = f.Row;
  r << xFormAt("M", 0, 1, 0, 0, "ROW") << xFormAt("D", 0, 3, 0, 0, "ROW") << xFormAt("ITEM", 0, 5, 0, 0, "ROW")
    << xFormAt("SPEC", 0, 18, 0, 0, "ROW");
  // The unit price has four places; a wider one is printed whole.
  r << xFormAt("QTY", 0, 21, 0, 0, "ROW", "99,999,999") << xFormAt("PRICE", 0, 34, 0, 0, "ROW", "9,999");
  r << xFormAt("SUPPLY", 0, 36, 0, 0, "ROW", "9,999,999,999") << xFormAt("VAT", 0, 48, 0, 0, "ROW", "999,999,999");
  return f;
}

}  // namespace

TKVPrt41::TKVPrt41() : TSGFormPrinter(xSGPrintSpec("KVPRT#41"), 4, 0, 0) {}

const TTaxFormLayout& TKVPrt41::Form() {
  static const TTaxFormLayout f = form();
  return f;
}
