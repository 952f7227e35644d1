/*
 * Prints transaction statements in four layouts, chosen by SGS_GFORM when the printer is built.
 * AcceptRecord reads the header and its lines into m_head and m_slots, and PrintRecord sends these
 * to one of two methods. Layouts "1" and "2" fill named values and flags and let a table of places
 * put them on the paper; layouts "3" and "4" replace placeholders in a text template line by line.
 * The line reader is renewed before each record, so nothing carries over between documents.
 */
#include "forms/uKVPrt3T.h"

#include "print/xPrtOn.h"
#include "reports/cards/uDQStatement.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

constexpr int kLayout1Rows = 14;
constexpr int kLayout2Rows = 18;
constexpr int kTemplateRows = 15;
constexpr int kTemplatePageLines = 60;
// One character for each row of the template, used as the end of its placeholders: row 9 is "9",
// row 10 is "A", row 16 is "G".
const char* const kRowLetters = "123456789ABCDEFG";

// Works out the print job's setup before the printer exists, which is why it is a free function.
// Only "3" and "4" name a template file; "1" sets its pitch instead, and "2" keeps the defaults
// apart from its name.
TDQPrtSpec kvPrt3TSpecOf(const QString& gform) {
  TDQPrtSpec s;
  s.FormName = TKVPrt3T::FormNameOf(gform);
  s.FormRunner = true;
  if (gform == QLatin1String("1")) {
    s.CPI = QStringLiteral("12");
    s.LPI = 8;
  } else if (gform == QLatin1String("3") || gform == QLatin1String("4")) {
    s.File = s.FormName;
    s.Lines = 79;  // template lines 0..79
    if (gform == QLatin1String("3")) {
      s.Landscape = true;
      s.FontSize = 8;
      s.LPI = 8;
      s.CPI = QStringLiteral("12");
    }
  }
  return s;
}

// Rounds up: with 14 rows a page, 14 slots take one page and 15 take two. No slots give 0 pages,
// so the page loops print nothing.
int pagesOf(int count, int perPage) { return (count + perPage - 1) / perPage; }

// Layout "1": the shop's A4 form, 14 rows, two copies a page.
TTaxFormLayout layout1() {
  TTaxFormLayout f;
  f.Copies = {{2, -0.3}, {5, 0.44}};
  f.End = 39;
  QVector<TFormPlace>& h = f.Head;
  // In these tables the text after the two shifts names a flag: the value is placed only if the
  // flag is set, and an empty name means no condition. "PAGES" is set by printLayout1 from two
  // pages on. The last text, where given, is the mask of an amount.
  h << xFormAt("PAGE", 0, 74, 0.5, 0, "PAGES");
  h << xFormAt("YEAR", 2, 6, -0.1) << xFormAt("MONTH", 2, 14, -0.1) << xFormAt("DAY", 2, 21, -0.1);
  h << xFormAt("FRNO", 4, 18, -0.1) << xFormAt("TONO", 4, 58, -0.1);
  h << xFormAt("FRCOMP", 6, 16, -0.1) << xFormAt("FRNAME", 6, 34, -0.1) << xFormAt("TOCOMP", 6, 55, -0.1)
    << xFormAt("TONAME", 6, 73, -0.1);
  // Addresses: a two-line address at S+7 and S+8; a one-line address
  // beside a two-line one at S+7 (supplier) or S+8 (buyer); both one-line at S+8.
  h << xFormAt("FRADDR1", 7, 16, 0.7, 0, "FR2") << xFormAt("FRADDR2", 8, 16, 0.7, 0, "FR2");
  h << xFormAt("FRADDR1", 7, 16, 0.7, 0, "FR1TO2");
  h << xFormAt("TOADDR1", 7, 55, 0.7, 0, "TO2") << xFormAt("TOADDR2", 8, 55, 0.7, 0, "TO2");
  h << xFormAt("TOADDR1", 8, 55, 0.7, 0, "TO1FR2");
  h << xFormAt("FRADDR1", 8, 16, 0, 0, "BOTH1") << xFormAt("TOADDR1", 8, 55, 0, 0, "BOTH1");
  // The keys ending in "+" hold the second half of a text too wide for its cell, placed one line
  // below the first at the same column.
  h << xFormAt("FRUP", 10, 16) << xFormAt("FRJONG", 10, 31) << xFormAt("TOUP", 10, 55) << xFormAt("TOJONG", 10, 70);
  h << xFormAt("FRUP+", 11, 16) << xFormAt("FRJONG+", 11, 31) << xFormAt("TOUP+", 11, 55) << xFormAt("TOJONG+", 11, 70);
  h << xFormAt("SUPPLY", 36, 12, -0.4, 0, "", "99,999,999,999");
  h << xFormAt("VAT", 36, 31, -0.4, 0, "VATON", "99,999,999,999");
  h << xFormAt("GRAND", 36, 52, -0.4, 0, "", "99,999,999,999");
  h << xFormAt("PREVT", 38, 5, -0.4, 0.4, "MIS") << xFormAt("PREV", 38, 12, -0.4, 0, "MIS", "99,999,999,999");
  h << xFormAt("BALT", 38, 24, -0.4, 0.2, "MIS1") << xFormAt("BAL", 38, 31, -0.4, 0, "MIS1", "99,999,999,999");
  h << xFormAt("GLINE", 38, 45, -0.4, 0, "LAST");
  for (int k = 0; k < kLayout1Rows; ++k) {
    f.RowLines << 14 + k;
    f.RowShift << 0.46 * k + 0.3;
  }
  QVector<TFormPlace>& r = f.Row;
  r << xFormAt("ITEM", 0, 6, 0, 0, "ROW") << xFormAt("SPEC", 0, 28, 0, 0, "SPECCELL");
  r << xFormAt("QTY", 0, 38, 0, 0, "UNITPRICES", "9,999,999")
    << xFormAt("PRICE", 0, 46, 0, 0, "UNITPRICES", "999,999,999");
  r << xFormAt("UNIT", 0, 56, 0, 0, "ROW") << xFormAt("SUPPLY", 0, 61, 0, 0.2, "ROW", "99,999,999,999");
  r << xFormAt("VAT", 0, 72, 0, 0.4, "RVAT", "9,999,999,999");
  // Shares column 6 with the item. That is harmless because a row gets either "MARK" or "ROW", not
  // both.
  r << xFormAt("MTEXT", 0, 6, 0, 0, "MARK");
  return f;
}

// Layout "2": the shop's continuous form, 18 rows, whole columns.
TTaxFormLayout layout2() {
  TTaxFormLayout f;
  f.Copies = {{0, 0}};
  f.End = 44;
  QVector<TFormPlace>& h = f.Head;
  h << xFormAt("TONO", 3, 46);
  h << xFormAt("TOCOMP", 6, 46) << xFormAt("TONAME", 6, 62);
  h << xFormAt("TOADDR1", 9, 46) << xFormAt("MARK3", 9, 75);
  h << xFormAt("TOADDR2", 10, 46);
  h << xFormAt("TOUP", 12, 46) << xFormAt("TOJONG", 12, 61) << xFormAt("GRAND", 12, 74, 0, 0, "", "99,999,999,999");
  h << xFormAt("SUPPLY", 37, 54, 0, 0, "", "99,999,999,999") << xFormAt("VAT", 37, 67, 0, 0, "VATON", "9,999,999,999");
  for (int k = 0; k < kLayout2Rows; ++k) f.RowLines << 17 + k;
  QVector<TFormPlace>& r = f.Row;
  r << xFormAt("M", 0, 1, 0, 0, "ROW") << xFormAt("D", 0, 4, 0, 0, "ROW") << xFormAt("ITEM", 0, 7, 0, 0, "ROW")
    << xFormAt("SPEC", 0, 26, 0, 0, "ROW");
  // Quantity and price hang on "ROW" here, so the SGS_NODANS setting, which controls them in
  // layout "1", has no effect on this form.
  r << xFormAt("QTY", 0, 35, 0, 0, "ROW", "99,999,999") << xFormAt("PRICE", 0, 46, 0, 0, "ROW", "999,999");
  r << xFormAt("SUPPLY", 0, 55, 0, 0, "ROW", "9,999,999,999") << xFormAt("VAT", 0, 69, 0, 0, "RVAT", "999,999,999");
  r << xFormAt("MTEXT", 0, 7, 0, 0, "MARK");
  return f;
}

}  // namespace

// Both tables are built on the first call and live as long as the program, so the pointers stay
// valid. The print methods use the result without a test for null, which holds because PrintRecord
// calls them for "1" and "2" only.
const TTaxFormLayout* xTaxStatementForm(const QString& gform) {
  static const TTaxFormLayout f1 = layout1(), f2 = layout2();
  if (gform == QLatin1String("1")) return &f1;
  if (gform == QLatin1String("2")) return &f2;
  return nullptr;
}

// The form is fixed here: job setup and m_form come from the same value, so they agree. A later
// change of SGS_GFORM in Settings alters neither, while the line reader does follow Settings.
TKVPrt3T::TKVPrt3T(const TSGSet& settings)
    : TTaxFormPrinter(kvPrt3TSpecOf(settings.value(QStringLiteral("SGS_GFORM")))),
      m_form(settings.value(QStringLiteral("SGS_GFORM"))),
      m_lines(settings) {
  Settings = settings;
}

// The number in the file name runs one ahead of the setting: "1" gives T2 and "4" gives T5. The
// length is tested first, so an empty value never reaches the character access.
QString TKVPrt3T::FormNameOf(const QString& gform) {
  static const char* names[] = {"KVPRT#T2.TXT", "KVPRT#T3.TXT", "KVPRT#T4.TXT", "KVPRT#T5.TXT"};
  if (gform.size() == 1 && gform[0] >= QLatin1Char('1') && gform[0] <= QLatin1Char('4'))
    return QString::fromLatin1(names[gform[0].unicode() - '1']);
  return QString();
}

// Renews the line reader because Settings may have been changed since construction.
void TKVPrt3T::PrintTaxStatements(const QString& title) {
  m_lines = TaxDocLines(Settings);
  Execute(title);
}

void TKVPrt3T::BeforeRecord() { m_lines = TaxDocLines(Settings); }

// Reads the header first, because its number selects the lines. The slots already include whatever
// marker rows the line reader adds, so the print methods only place them.
void TKVPrt3T::readRecord() {
  m_head = xReadTaxPrintHead(*Head);
  m_lines.ReadDetail(*Lines, m_head.Number);
  // Layouts "3" and "4" print 15 rows a page, the others 14.
  const bool onTemplate = m_form == QLatin1String("3") || m_form == QLatin1String("4");
  m_slots = m_lines.StatementSlots(onTemplate ? kTemplateRows : kLayout1Rows);
}

// Does the reading as well as the test: PrintRecord relies on the m_head and m_slots left here. A
// document without slots is refused, except on layout "2", which still prints its head and totals
// over empty rows.
bool TKVPrt3T::AcceptRecord() {
  readRecord();
  return !m_slots.empty() || m_form == QLatin1String("2");
}

void TKVPrt3T::PrintRecord() {
  // The preview shows the sheet, each value where it prints.
  Job().Preview.DrawPages = true;
  if (m_form == QLatin1String("1"))
    printLayout1();
  else if (m_form == QLatin1String("2"))
    printLayout2();
  else if (m_form == QLatin1String("3") || m_form == QLatin1String("4"))
    printTemplatePages();
  // Other values print no values.
}

namespace {

// The head values both paper layouts share.
void buyerValues(TFormValues& v, const TTaxPrintHead& h, const TaxDocLines& lines) {
  v.Set("TONO", TDQStatement::SpacedRegNo(h.BizNo));
  v.Set("TOCOMP", xTrim(h.Company));
  v.Set("TONAME", xTrim(h.Representative));
  v.Set("TOADDR1", xTrim(h.Address1));
  v.Set("TOADDR2", xTrim(h.Address2));
  v.SetAmount("SUPPLY", lines.SupplyTotal());
  v.SetAmount("VAT", lines.VatTotal());
  v.SetAmount("GRAND", lines.GrandTotal());
  // The tax amount is set in any case; this flag alone decides whether it is placed.
  v.SetFlag("VATON", lines.VatShown());
}

// Sets more than either form shows: layout "1" has no places for month and day, layout "2" none
// for the unit. Item and specification are left to the callers, which join them differently.
void rowAmounts(TFormValues& r, const TTaxLine& l, const TaxDocLines& lines) {
  r.Set("M", l.Month);
  r.Set("D", l.Day);
  r.Set("UNIT", l.Unit);
  r.SetAmount("QTY", l.Quantity);
  r.SetAmount("PRICE", l.Price);
  r.SetAmount("SUPPLY", l.Supply);
  r.SetAmount("VAT", l.Vat);
  r.SetFlag("RVAT", lines.VatShown());
}

}  // namespace

void TKVPrt3T::printLayout1() {
  const int pages = pagesOf(int(m_slots.size()), kLayout1Rows);
  const TTaxPrintHead& h = m_head;
  TFormValues v;
  buyerValues(v, h, m_lines);
  // The date is cut by position with one separator between the parts: "2024-03-15" gives "2024",
  // "03" and "15".
  v.Set("YEAR", h.Date.left(4));
  v.Set("MONTH", h.Date.mid(5, 2));
  v.Set("DAY", h.Date.mid(8, 2));
  v.Set("FRNO", TDQStatement::SpacedRegNo(Setting("SGS_FRNO")));
  v.Set("FRCOMP", xTrim(Setting("SGS_FRCOMP")));
  v.Set("FRNAME", xTrim(Setting("SGS_FRNAME")));
  v.Set("FRADDR1", xTrim(Setting("SGS_FRADDR1")));
  v.Set("FRADDR2", xTrim(Setting("SGS_FRADDR2")));
  const bool fr2 = !xIsBlank(Setting("SGS_FRADDR2"));
  const bool to2 = !xIsBlank(h.Address2);
  v.SetFlag("FR2", fr2);
  v.SetFlag("TO2", to2);
  v.SetFlag("FR1TO2", !fr2 && to2);
  v.SetFlag("TO1FR2", !to2 && fr2);
  v.SetFlag("BOTH1", !fr2 && !to2);
  const QString texts[4] = {xTrim(Setting("SGS_FRUP")), xTrim(Setting("SGS_FRJONG")), xTrim(h.BizType),
                            xTrim(h.BizItem)};
  const char* keys[4] = {"FRUP", "FRJONG", "TOUP", "TOJONG"};
  const int widths[4] = {14, 16, 14, 16};
  for (int i = 0; i < 4; ++i) {
    // Widths are 14 for the first of each pair and 16 for the second; the remainder goes under the
    // same key with "+".
    const xSplitResult split = xSplitWidth(texts[i], 1, widths[i]);
    v.Set(QString::fromLatin1(keys[i]), xFormSize9(split.part));
    v.Set(QString::fromLatin1(keys[i]) + "+", xFormSize9(split.rest));
  }
  const QString mis = Setting("SGS_GMISMODE");
  // Must come after buyerValues, whose grand total it replaces. Mode "2" shows the balance in that
  // place; mode "1" keeps the total and shows the balance in a cell of its own.
  if (mis == QLatin1String("2")) v.SetAmount("GRAND", h.Balance);
  v.Set("PREVT", QStringLiteral("이전미수"));
  v.Set("BALT", QStringLiteral("결제잔액"));
  v.SetAmount("PREV", h.Previous);
  v.SetAmount("BAL", h.Balance);
  v.Set("GLINE", On("SGS_GLINEOK") ? Setting("SGS_GLINE") : QString());
  v.SetFlag("PAGES", pages >= 2);

  const bool gdate = On("SGS_GDATE");
  const bool trm = On("SGS_GTrmOK");
  const bool unitPrices = xNo(Setting("SGS_NODANS"));
  for (int p = 1; p <= pages; ++p) {
    if (p > 1) Job().NewPage();
    const bool last = p == pages;
    v.Set("PAGE", QStringLiteral("%1 / %2").arg(p).arg(pages));
    // The values are reused from page to page, so these flags are set to true or false on each
    // pass. Balances and the closing line thus appear on the last page only, while the totals,
    // having no such flag, appear on each page.
    v.SetFlag("MIS", last && (mis == QLatin1String("1") || mis == QLatin1String("2")));
    v.SetFlag("MIS1", last && mis == QLatin1String("1"));
    v.SetFlag("LAST", last);
    std::vector<TFormValues> rows;
    for (int k = 0; k < kLayout1Rows; ++k) {
      // With 20 slots, page 2 starts at slot 14, fills six rows and leaves eight empty.
      const size_t i = size_t((p - 1) * kLayout1Rows + k);
      TFormValues r;
      if (i < m_slots.size()) {
        const TTaxLine& l = m_slots[i];
        if (l.Marker) {
          r.SetFlag("MARK", true);
          r.Set("MTEXT", l.Item);
        } else if (!xIsBlank(l.Item)) {
          // Reached only if the item has text; a slot with a blank item prints nothing, even if it
          // carries amounts.
          rowAmounts(r, l, m_lines);
          r.SetFlag("ROW", true);
          r.SetFlag("UNITPRICES", unitPrices);
          if (gdate) {
            // Date, item and specification become one text such as "03.15 item spec". SPECCELL
            // stays unset here and in the next case, so the specification is not printed a second
            // time in its own column. The date setting wins if both are on.
            r.Set("ITEM", xTrim(l.Month + "." + l.Day + " " + xTrim(l.Item) + " " + xTrim(l.Spec)));
          } else if (trm) {
            r.Set("ITEM", xTrimRight(l.Item) + " " + xTrim(l.Spec));
          } else {
            r.Set("ITEM", xTrim(l.Item));
            r.Set("SPEC", xTrim(l.Spec));
            r.SetFlag("SPECCELL", true);
          }
        }
      }
      // Empty rows are added too, since a row's position in the list decides its line on the
      // paper.
      rows.push_back(r);
    }
    xPlaceForm(Job(), *xTaxStatementForm(m_form), v, rows);
  }
}

void TKVPrt3T::printLayout2() {
  TFormValues v;
  buyerValues(v, m_head, m_lines);
  v.Set("TOUP", xTrim(m_head.BizType));
  v.Set("TOJONG", xTrim(m_head.BizItem));
  // Three leading blanks move the mark to the right for this one issue word; any other word leaves
  // it at column 75.
  v.Set("MARK3", xTrim(m_head.Issue) == QStringLiteral("영수") ? QStringLiteral("   ===") : QStringLiteral("==="));
  std::vector<TFormValues> rows;
  for (size_t i = 0; i < size_t(kLayout2Rows); ++i) {
    TFormValues r;
    if (i < m_slots.size()) {
      const TTaxLine& l = m_slots[i];
      if (l.Marker) {
        r.SetFlag("MARK", true);
        r.Set("MTEXT", l.Item);
      } else if (!l.Month.trimmed().isEmpty()) {
        // Here a row counts as filled if it has a month, where layout "1" looks at the item.
        rowAmounts(r, l, m_lines);
        r.Set("ITEM", xTrim(l.Item));
        r.Set("SPEC", xTrim(l.Spec));
        r.SetFlag("ROW", true);
      }
    }
    rows.push_back(r);
  }
  xPlaceForm(Job(), *xTaxStatementForm(m_form), v, rows);
}

// Lists the placeholders of one template page with their values, in the order they are to be
// filled. The sums .FS and .HS are blank before the last page; .SUMMONEY and .HANMONEY carry the
// document's total on each page.
TFillList TKVPrt3T::PageFill(int p, int pages) const {
  const TTaxPrintHead& h = m_head;
  const bool last = p == pages;
  TFillList f;
  auto add = [&f](const QString& token, const QString& value) { f.push_back({token, value, QString()}); };
  // The supplier's placeholders first, so that ".FRNAME" is filled before
  // ".NAME" is looked for.
  add(".FRNO", TDQStatement::SpacedRegNo(Setting("SGS_FRNO")));
  // The placeholder and the setting share a name: ".FRCOMP" takes SGS_FRCOMP.
  for (const char* k : {"FRCOMP", "FRNAME", "FRADDR1", "FRADDR2", "FRUP", "FRJONG"})
    add(QStringLiteral(".") + QString::fromLatin1(k), Setting((QByteArray("SGS_") + k).constData()));
  add(".PYYYY", " " + h.Date.left(4));
  add(".PMM", "  " + h.Date.mid(5, 2));
  add(".PDD", "  " + h.Date.mid(8, 2));
  add(".NAME", xTrim(h.Company));
  add(".INFO", xTrim(h.Representative));
  // Nothing is supplied for these, but they are listed with empty values so that the placeholders
  // do not print as text.
  for (const char* k : {".BURU", ".GHOME", ".GMAIL", ".SUMMISU"}) add(QString::fromLatin1(k), QString());
  add(".GLINE", On("SGS_GLINEOK") ? Setting("SGS_GLINE") : QString());
  add(".SUMMONEY", xDQMask(m_lines.GrandTotal(), QStringLiteral("999,999,999")));
  add(".HANMONEY", xNumberToKorean(m_lines.GrandTotal()) + QStringLiteral(" 원정"));
  add(".FS", last ? xDQMask(m_lines.SupplyTotal(), QStringLiteral("9999,999,999")) : QString());
  add(".HS", last ? xDQMask(m_lines.VatTotal(), QStringLiteral("9,999,999")) : QString());
  add(".PAGE", pages > 1 ? QStringLiteral("%1 / %2").arg(p).arg(pages) : QString());
  // Goes one past the 15 rows a page holds: the sixteenth, with letter "G", is only blanked. On
  // page 2, k = 3 reads slot 18.
  for (int k = 0; k < 16; ++k) {
    const QString r = QString(QLatin1Char(kRowLetters[k]));
    const size_t i = size_t((p - 1) * kTemplateRows + k);
    auto put = [&](const char* letter, const QString& value) {
      add(QLatin1Char('.') + QLatin1String(letter) + r, value);
    };
    if (k == kTemplateRows) {
      for (const char* letter : {"B", "C", "D", "E", "F", "G", "H"}) put(letter, QString());
    } else if (i >= m_slots.size()) {
      put("B", QString());
      put("C", QString());
      put("D", QString());
      // Rows after the last slot run a zero through the masks, whereas a marker row gets plain
      // empty texts.
      put("E", xDQMask(0, QStringLiteral("9,999")));
      put("F", xDQMask(0, QStringLiteral("999,999,999")));
      put("G", xDQMask(0, QStringLiteral("99,999,999")));
      put("H", xDQMask(0, QStringLiteral("9,999,999")));
    } else if (m_slots[i].Marker) {
      put("B", QString());
      put("C", m_slots[i].Item);
      for (const char* letter : {"D", "E", "F", "G", "H"}) put(letter, QString());
    } else {
      const TTaxLine& l = m_slots[i];
      put("B", l.Month + l.Day);
      // Item and specification are cut to widths 19 and 16, and the remainder is dropped; the
      // template has one line for a row.
      put("C", xSplitWidth(xTrim(l.Item), 1, 19).part);
      put("D", xSplitWidth(xTrim(l.Spec), 1, 16).part);
      put("E", xDQMask(l.Quantity, QStringLiteral("9,999")));
      put("F", xDQMask(l.Supply, QStringLiteral("999,999,999")));
      put("G", xDQMask(l.Price, QStringLiteral("99,999,999")));
      put("H", xDQMask(l.Vat, QStringLiteral("9,999,999")));
    }
  }
  return f;
}

// Fills the template anew for each page. The values are gathered once a page and applied to each
// line, so a placeholder may stand anywhere in the text.
void TKVPrt3T::printTemplatePages() {
  const int pages = pagesOf(int(m_slots.size()), kTemplateRows);
  for (int p = 1; p <= pages; ++p) {
    if (p > 1) Job().NewPage();
    const TFillList fill = PageFill(p, pages);
    for (int k = 0; k < kTemplatePageLines; ++k) {
      const QString line = Line(k + 1);
      // Ends the page early, in upper or lower case; the line holding the mark is not printed
      // itself.
      if (line.contains(QStringLiteral(".EOF"), Qt::CaseInsensitive)) break;
      Job().PrintLine(k + 1, 1, xFillTemplate(line, fill));
    }
  }
}
