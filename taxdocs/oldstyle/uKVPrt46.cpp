#include "oldstyle/uKVPrt46.h"

#include "print/xPrtOn.h"
#include "text/xText.h"

namespace {

TTaxFormLayout kvPrt46Form() {
  TTaxFormLayout f;
  f.Copies = {{2, -0.3}, {5, 0.44}};
  f.End = 39;
  QVector<TFormPlace>& h = f.Head;
  h << xFormAt("PAGE", 0, 74, 0, 0, "PAGED");
  h << xFormAt("YEAR", 2, 6) << xFormAt("MONTH", 2, 14) << xFormAt("DAY", 2, 21);
  h << xFormAt("FRNO", 4, 18) << xFormAt("TONO", 4, 58);
  h << xFormAt("FRCOMP", 6, 16) << xFormAt("FRNAME", 6, 34) << xFormAt("TOCOMP", 6, 55) << xFormAt("TONAME", 6, 73);
  // Neither side with a second address line: both first lines at S+8.
  // Otherwise every address is moved half a line down: the first lines at
  // S+7 (the partner's at S+8 when only the supplier has a second line),
  // the second lines at S+8.
  h << xFormAt("FRADDR1", 8, 16, 0, 0, "!ANY2") << xFormAt("TOADDR1", 8, 55, 0, 0, "!ANY2");
  h << xFormAt("FRADDR1", 7, 16, 0.5, 0, "ANY2") << xFormAt("FRADDR2", 8, 16, 0.5, 0, "FR2");
  h << xFormAt("TOADDR1", 7, 55, 0.5, 0, "TO2") << xFormAt("TOADDR2", 8, 55, 0.5, 0, "TO2")
    << xFormAt("TOADDR1", 8, 55, 0.5, 0, "TOONE");
  h << xFormAt("FRUP", 10, 16) << xFormAt("FRJONG", 10, 30) << xFormAt("TOUP", 10, 55) << xFormAt("TOJONG", 10, 69);
  h << xFormAt("SUPTOT", 36, 12, 0.2, 0, "", "99,999,999,999")
    << xFormAt("VATTOT", 36, 31, 0.2, 0, "", "99,999,999,999")
    << xFormAt("GRAND", 36, 52, 0.2, 0, "", "99,999,999,999");
  h << xFormAt("NEXT", 37, 12, 0.2, 0, "MORE");
  h << xFormAt("GLINE", 39, 4, -0.5);
  for (int k = 1; k <= TKVPrt46::kLinesPerPage; ++k) {
    f.RowLines << 12 + k;
    f.RowShift << 0.46 * k + 0.3;
  }
  QVector<TFormPlace>& r = f.Row;
  r << xFormAt("ITEM46", 0, 6, 0, 0, "ROW") << xFormAt("SPEC46", 0, 28, 0, 0, "ROW");
  r << xFormAt("QTY", 0, 38, 0, 0, "LINE", "99,999") << xFormAt("PRICE", 0, 47, 0, 0, "LINE", "9,999,999,999");
  r << xFormAt("SUPPLY", 0, 62, 0, 0, "ROW", "99,999,999,999") << xFormAt("VAT", 0, 72, 0, 0, "ROW", "9,999,999,999");
  return f;
}

}  // namespace

QString TKVPrt46::CarriedWords() { return QStringLiteral("전장 이월"); }
QString TKVPrt46::GoesOnWords() { return QStringLiteral("다음 장에 계속"); }

TKVPrt46::TKVPrt46() : TSGFormPrinter(xSGPrintSpec("KVPRT#46", "12", 8, 9), 0, 0, 0) {}

const TTaxFormLayout& TKVPrt46::Form() {
  static const TTaxFormLayout f = kvPrt46Form();
  return f;
}

void TKVPrt46::HeadValues(TFormValues& v) const {
  TSGFormPrinter::HeadValues(v);
  v.SetFlag("PAGED", false);
}

void TKVPrt46::RowValues(int k, const TTaxLine& l, TFormValues& r) const {
  TSGFormPrinter::RowValues(k, l, r);
  r.SetFlag("LINE", true);
  if (On("SGS_GDATE")) {
    r.Set("ITEM46",
          l.Month + QLatin1Char('.') + l.Day + QLatin1Char(' ') + xTrim(l.Item) + QLatin1Char(' ') + xTrim(l.Spec));
    r.Set("SPEC46", QString());
  } else {
    r.Set("ITEM46", l.Item);
    r.Set("SPEC46", l.Spec);
  }
}

void TKVPrt46::PrintRecord() {
  // The preview shows the sheet, each value where it prints.
  Job().Preview.DrawPages = true;
  TFormValues head;
  std::vector<TFormValues> rows;
  PrepareValues(head, rows);
  // Every line is printed: as many pages as the lines need, each after the
  // first carrying the sums of the pages before it in its first row.
  struct Page {
    std::vector<TFormValues> Rows;
    qint64 Supply = 0, Vat = 0;  // of its rows, the carried row included
  };
  std::vector<Page> pages;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (pages.empty() || pages.back().Rows.size() == size_t(kLinesPerPage)) {
      Page next;
      if (!pages.empty()) {
        next.Supply = pages.back().Supply;
        next.Vat = pages.back().Vat;
        TFormValues carried;
        carried.SetFlag("ROW", true);
        carried.SetFlag("AMT", true);
        carried.Set("ITEM46", CarriedWords());
        carried.SetAmount("SUPPLY", next.Supply);
        carried.SetAmount("VAT", next.Vat);
        next.Rows.push_back(carried);
      }
      pages.push_back(next);
    }
    Page& page = pages.back();
    page.Rows.push_back(rows[i]);
    if (i < m_doc.Lines.size()) {
      page.Supply += m_doc.Lines[i].Supply;
      page.Vat += m_doc.Lines[i].Vat;
    }
  }
  const int count = int(pages.size());
  head.SetFlag("PAGED", count >= 2);
  for (int p = 0; p < count; ++p) {
    const bool last = p + 1 == count;
    if (p > 0) Job().NewPage();
    TFormValues values = head;
    values.Set("PAGE", QStringLiteral("%1 / %2").arg(p + 1).arg(count));
    values.SetFlag("MORE", !last);
    values.Set("NEXT", last ? QString() : GoesOnWords());
    if (!last) {
      const Page& page = pages[size_t(p)];
      values.SetAmount("SUPTOT", page.Supply);
      values.SetAmount("VATTOT", page.Vat);
      values.SetAmount("GRAND", page.Supply + page.Vat);
    }
    xPlaceForm(Job(), Form(), values, pages[size_t(p)].Rows);
  }
}
