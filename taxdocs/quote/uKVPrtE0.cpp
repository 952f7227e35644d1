/*
 * Prints the current quote, either by filling a text template line by line or by setting the
 * labels of an A4 report form and showing it. PrintQuote reads the settings, puts the shop's
 * registration into them and picks the way by layout. Both ways take their lines from PrintedLines
 * and their sums from PrintedTotals, so rows and totals count the same rows. The supplier texts
 * come from Settings, which therefore has to be filled before TemplateFill or ReportForm runs. The
 * two tables belong to the caller and are held by reference, and reading the lines moves the line
 * table.
 */
#include "quote/uKVPrtE0.h"

#include <QRegularExpression>

#include "orderlib/xShopSupplier.h"
#include "print/xPrtOn.h"
#include "quote/uKVGJQuickE3.h"
#include "quote/uKVGJQuickE4.h"
#include "reports/uDQPrtFrame.h"
#include "tables/uLibKV.h"
#include "tables/xScope.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"

namespace {

constexpr int kTemplateLines = 90;
const QString kKvPrtE0AmountMask = QStringLiteral("999,999,999,999");

// The static inside the function is made on first use, so the hook can be set at any time. While
// it is empty, PrintQuote opens the form's own preview.
TQuotePreview& previewHook() {
  static TQuotePreview hook;
  return hook;
}

// A quote amount as the templates print it: every digit, trimmed, " 원".
QString won(qint64 v) { return xTrim(xFormatIntMaskWide(v, kKvPrtE0AmountMask)) + QStringLiteral(" 원"); }

// The remarks split into lines (CR LF, LF or CR).
QStringList remarkLines(xDataSet& quotes) {
  const QString memo = xFromCP949(QByteArray::fromStdString(quotes.table().memo("KVGJ88")));
  QString text = memo;
  // CR LF is replaced first: were the single CR turned first, "A\r\nB" would give three lines with
  // an empty one between, not two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Splitting an empty text would give one empty line, so an empty memo returns an empty list.
  return memo.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The line table limited to one quote while a print runs, and let go
// afterwards (also when an error leaves early).
class LineScope {
 public:
  LineScope(xDataSet& lines, const QString& number) : m_lines(lines) {
    if (!m_lines.active()) return;
    // The order is chosen before the scope, since the quote number given as both bounds is
    // compared with that order's keys. m_on is set last, so the destructor lifts only a scope that
    // was really set.
    m_lines.setOrderByName(QStringLiteral("KVGJS01"));
    xSetScope(m_lines, number, number);
    m_on = true;
  }
  ~LineScope() {
    if (m_on) xClearScope(m_lines);
  }
  LineScope(const LineScope&) = delete;
  LineScope& operator=(const LineScope&) = delete;

 private:
  xDataSet& m_lines;
  bool m_on = false;
};

// Line n of the quote: true when a live row holds it; the table then
// stands on it.
bool seekLine(xDataSet& lines, const QString& number, int n) {
  // The key is the quote number followed by the character for line n, so a line is found by its
  // own place and not by counting rows.
  return lines.seek(number + xQuoteLineChar(n)) && !lines.table().eof();
}

}  // namespace

void xSetQuotePreview(TQuotePreview preview) { previewHook() = std::move(preview); }

// ---- the template runner ---------------------------------------------------------------

class TKVPrtE0::Run : public TDQPrtFrame {
 public:
  Run(TDQPrtSpec spec, TKVPrtE0& owner) : TDQPrtFrame(std::move(spec)), m_owner(owner) {}

 protected:
  xDataSet* ReportTable() const override { return &m_owner.m_quotes; }
  // Runs for the record the quote table stands on, so number, fill and VAT mode are read anew here
  // and not kept from PrintQuote. The fill is made once and then serves every template line of the
  // record.
  void PrintRecord() override {
    // The quote of this record and its lines.
    LineScope scope(m_owner.m_lines, m_owner.quoteNumber());
    const TFillList fill = m_owner.TemplateFill();
    const bool vat = xQuoteCarriesVat(xDQAsRead(m_owner.m_quotes, "KVGJ12"));
    for (int k = 1; k <= kTemplateLines; ++k) {
      const QString line = Line(k);
      // The line with the end mark is not printed itself, and whatever follows it in the template
      // is ignored.
      if (line.contains(QStringLiteral(".EOF"), Qt::CaseInsensitive)) break;
      // The rate's label is blanked before the line is filled: afterwards the placeholder is gone
      // and the pattern would no longer find it.
      PrintText(xFillTemplate(TemplateLineOf(line, vat), fill));
    }
  }

 private:
  TKVPrtE0& m_owner;
};

// ---- the printer ----------------------------------------------------------------------

TKVPrtE0::TKVPrtE0(xDataSet& quotes, xDataSet& lines) : m_quotes(quotes), m_lines(lines) {}
TKVPrtE0::~TKVPrtE0() = default;

QString TKVPrtE0::TemplateFileOf(const QString& gform) {
  static const QStringList forms = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("4")};
  // Only an exact match counts, so "5" or "03" gives an empty name, at which PrintQuote stops
  // without printing.
  return forms.contains(gform) ? QStringLiteral("KVPRT#E%1.TXT").arg(gform) : QString();
}

QString TKVPrtE0::TemplateLineOf(const QString& line, bool carriesVat) {
  if (carriesVat) return line;
  static const QRegularExpression rate(QStringLiteral("부가세율\\s*:?\\s*\\.KVGJ09"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString out = line;
  for (;;) {
    const QRegularExpressionMatch m = rate.match(out);
    if (!m.hasMatch()) return out;
    // Blanks as wide as the match keep the text to its right in its column. They can't match the
    // pattern again, so the loop ends after the last rate on the line.
    out.replace(m.capturedStart(), m.capturedLength(), QString(xStrLength(m.captured()), QLatin1Char(' ')));
  }
}

// Adds up the amounts stored in the lines and not the sums stored in the quote's header. A row
// that PrintedLines skips counts for nothing here either.
TQuoteTotals TKVPrtE0::PrintedTotals() const {
  qint64 sum = 0;
  for (const TQuotePrintLine& l : PrintedLines()) sum += l.Amount;
  return xQuoteTotals(sum, xDQAsRead(m_quotes, "KVGJ12"));
}

QString TKVPrtE0::VatWordOf(const QString& vatMode) {
  return xQuoteCarriesVat(vatMode) ? QStringLiteral("부가세 포함") : QStringLiteral("부가세 없음");
}

QString TKVPrtE0::quoteNumber() const { return xDQAsRead(m_quotes, "KVGJ01"); }

void TKVPrtE0::PrintQuote(const QString& title) {
  m_title = title;
  Settings = xReadQuoteSettings(QuoteDefaults::Printer);
  // The supplier block is the shop's own registration, as on the tax
  // documents; the shipped sample supplier is never printed.
  TSGSet supplier;
  for (const char* k : {"SGS_FRNO", "SGS_FRCOMP", "SGS_FRNAME", "SGS_FRADDR1", "SGS_FRADDR2", "SGS_FRUP", "SGS_FRJONG"})
    supplier.setValue(QString::fromLatin1(k), Settings.value(QString::fromLatin1(k)));
  // Only the seven values copied above go through the registration. Telephone, fax and the person
  // in charge stay as the settings hold them.
  supplier = xShopSupplier(supplier);
  for (const char* k : {"SGS_FRNO", "SGS_FRCOMP", "SGS_FRNAME", "SGS_FRADDR1", "SGS_FRADDR2", "SGS_FRUP", "SGS_FRJONG"})
    Settings.setValue(QString::fromLatin1(k), supplier.value(QString::fromLatin1(k)));
  const QString gform = Settings.GForm();
  m_file = TemplateFileOf(gform);
  // An unknown layout, a closed quote table or one standing past its last row ends the print
  // silently, before a file is loaded or the line table is limited.
  if (m_file.isEmpty() || !m_quotes.active() || m_quotes.table().eof()) return;
  const bool report = gform == QLatin1String("3") || gform == QLatin1String("4");
  // Layout "4" needs its file although the form draws the page; the
  // template layouts load theirs in the runner.
  if (gform == QLatin1String("4") && !xLoadPrintForm(xPrintFormPath(m_file), m_form, kTemplateLines - 1)) return;
  LineScope scope(m_lines, quoteNumber());
  if (!report) {
    TDQPrtSpec spec;
    spec.File = m_file;
    spec.Lines = kTemplateLines - 1;
    spec.FormName = m_file;
    spec.FormRunner = true;
    if (gform == QLatin1String("0")) {
      spec.CPI = QStringLiteral("12");
      spec.LPI = 8;
      spec.FontSize = 9;
    }
    Run run(spec, *this);
    run.RangeChoice = RangeChoice;
    run.Execute(title);
    return;
  }
  // The form lives until this function returns, so a preview may use the reference it is given
  // only while it runs.
  std::unique_ptr<TQuoteReportForm> form = ReportForm(gform);
  if (previewHook())
    previewHook()(*form, Owner);
  else
    form->Preview(Owner, title);
}

QVector<TQuotePrintLine> TKVPrtE0::PrintedLines() const {
  QVector<TQuotePrintLine> out;
  const QString number = quoteNumber();
  for (int n = 1; n <= kQuoteLines; ++n) {
    if (!seekLine(m_lines, number, n)) continue;
    TQuotePrintLine l;
    l.Name = xDQAsRead(m_lines, "KVGJS02");
    // A line without a name is dropped together with its amount, so the totals leave it out too.
    if (xIsBlank(l.Name)) continue;
    l.Spec = xDQAsRead(m_lines, "KVGJS03");
    l.Price = xDQNum(m_lines, "KVGJS04");
    l.Quantity = xDQNum(m_lines, "KVGJS05");
    l.Amount = xDQNum(m_lines, "KVGJS06");
    out << l;
  }
  return out;
}

TFillList TKVPrtE0::TemplateFill() {
  TFillList f;
  auto add = [&f](const QString& token, const QString& value, const QString& title = QString()) {
    f.push_back({token, value, title});
  };
  add(QStringLiteral(".KVGJ01"), xDQAsRead(m_quotes, "KVGJ01"));
  add(QStringLiteral(".KVGJ02"), xDQAsRead(m_quotes, "KVGJ02"));
  add(QStringLiteral(".KVGJ04"), xDQAsRead(m_quotes, "KVGJ04"));
  add(QStringLiteral(".KVGJ05"), xDQAsRead(m_quotes, "KVGJ05"));
  const TQuoteTotals totals = PrintedTotals();
  const QString vatMode = xDQAsRead(m_quotes, "KVGJ12");
  add(QStringLiteral(".KVGJ07"), won(totals.Supply));
  // The rate the totals were worked out with; a quote without VAT has none.
  add(QStringLiteral(".KVGJ09"),
      xQuoteCarriesVat(vatMode)
          ? xTrim(xFormatIntMaskWide(xQuoteVatRate(vatMode), QStringLiteral("99"))) + QStringLiteral(" % ")
          : QString());
  add(QStringLiteral(".KVGJ10"), won(totals.Vat));
  add(QStringLiteral(".KVGJ11"), won(totals.Total));
  add(QStringLiteral(".KVGJ12"), VatWordOf(vatMode));
  static const char* const kSupplier[] = {"FRNO", "FRCOMP", "FRNAME", "FRADDR1", "FRADDR2",
                                          "FRUP", "FRJONG", "FRTEL",  "FRFAX",   "FRDAM"};
  // The same short name serves both sides: the placeholder ".FRNO" takes the value of the key
  // "SGS_FRNO".
  for (const char* k : kSupplier)
    add(QLatin1Char('.') + QLatin1String(k), Settings.value(QStringLiteral("SGS_") + QLatin1String(k)));

  const QString name = QStringLiteral("제품명"), spec = QStringLiteral("제품규격"), price = QStringLiteral("판매단가"),
                quantity = QStringLiteral("판매수량"), amount = QStringLiteral("합계");
  // Two digits, as in "03", keep one placeholder from being the beginning of another, as ".NAME_1"
  // would be of ".NAME_10".
  auto nn = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  // Set back to zero first, since a second call on the same printer would otherwise add to the
  // earlier quote's quantity.
  QuantityTotal = 0;
  const QVector<TQuotePrintLine> lines = PrintedLines();
  for (int i = 0; i < lines.size(); ++i) {
    const TQuotePrintLine& l = lines[i];
    QuantityTotal += l.Quantity;
    add(QStringLiteral(".NAME_") + nn(i + 1), l.Name, name);
    add(QStringLiteral(".SPEC_") + nn(i + 1), l.Spec, spec);
    add(QStringLiteral(".DANS_") + nn(i + 1), xFormatIntMaskWide(l.Price, kKvPrtE0AmountMask), price);
    add(QStringLiteral(".SUEA_") + nn(i + 1), xFormatIntMaskWide(l.Quantity, kKvPrtE0AmountMask), quantity);
    add(QStringLiteral(".COST_") + nn(i + 1), xFormatIntMaskWide(l.Amount, kKvPrtE0AmountMask), amount);
  }
  // The placeholders of unused lines are filled with empty text so that they don't appear on
  // paper: with 4 printed lines this covers 05 to 30.
  for (int n = int(lines.size()) + 1; n <= kQuoteLines; ++n) {
    add(QStringLiteral(".NAME_") + nn(n), QString(), name);
    add(QStringLiteral(".SPEC_") + nn(n), QString(), spec);
    add(QStringLiteral(".DANS_") + nn(n), QString(), price);
    add(QStringLiteral(".SUEA_") + nn(n), QString(), quantity);
    add(QStringLiteral(".COST_") + nn(n), QString(), amount);
  }
  const QStringList memo = remarkLines(m_quotes);
  // Ten remark lines are taken. Shorter remarks leave the rest empty, and lines past the tenth are
  // not printed.
  for (int k = 0; k < 10; ++k) add(QStringLiteral(".MEMO_") + nn(k + 1), k < memo.size() ? memo[k] : QString());
  add(QStringLiteral(".TotSUEA"), xFormatIntMaskWide(QuantityTotal, kKvPrtE0AmountMask));
  // The amounts column's own sum: the total stands with the supply and VAT
  // of the header (".KVGJ07", ".KVGJ10", ".KVGJ11").
  qint64 lineSum = 0;
  for (const TQuotePrintLine& l : lines) lineSum += l.Amount;
  add(QStringLiteral(".TotCOST"), xFormatIntMaskWide(lineSum, kKvPrtE0AmountMask));
  return f;
}

TQuoteRowTexts TKVPrtE0::RowTexts(bool layout4) const {
  TQuoteRowTexts rows;
  const QVector<TQuotePrintLine> lines = PrintedLines();
  for (int r = 0; r < lines.size() && r < kQuoteLines; ++r) {
    const TQuotePrintLine& l = lines[r];
    TQuoteRowText& t = rows[size_t(r)];
    // The number is the row's place among the printed lines, not the line character it is stored
    // under. Rows past the last printed line keep their empty texts.
    t.No = QLatin1Char(' ') + xNumberPadLeft(r + 1, 2);
    t.Name = xTrim(l.Name);
    t.Spec = layout4 ? QStringLiteral("대") : xTrim(l.Spec);
    t.Price = xFormatIntMaskWide(l.Price, QStringLiteral("999,999"));
    t.Quantity = xFormatIntMaskWide(l.Quantity, QStringLiteral("9,999"));
    t.Amount = xFormatIntMaskWide(l.Amount, QStringLiteral("9,999,999"));
  }
  return rows;
}

QVector<TQuoteFormPage> TKVPrtE0::FormPages(const QString& gform) const {
  const bool layout4 = gform == QLatin1String("4");
  const int rows = layout4 ? TFormKVGJQuickE4().Rows() : TFormKVGJQuickE3().Rows();
  const QVector<TQuotePrintLine> lines = PrintedLines();
  const TQuoteRowTexts texts = RowTexts(layout4);
  auto amount = [](qint64 v) { return xFormatIntMaskWide(v, QStringLiteral("9,999,999")); };
  // One page exists from the start, so a quote without printed lines still gives a page with its
  // head, and pages.last() is valid below.
  QVector<TQuoteFormPage> pages(1);
  if (layout4) {
    const bool folded = lines.size() > rows;
    // Folding gives up the last row for the rest. With 15 lines, 11 are listed and row 12 stands
    // for 4; with exactly 12 lines nothing is folded.
    const int listed = folded ? rows - 1 : int(lines.size());
    for (int i = 0; i < listed; ++i) {
      pages[0].Rows << texts[size_t(i)];
      pages[0].Sum += lines[i].Amount;
    }
    if (folded) {
      TQuoteRowText rest;
      qint64 sum = 0;
      for (int i = listed; i < lines.size(); ++i) sum += lines[i].Amount;
      // The line named here isn't counted again: of 15 lines the twelfth gives its name and " 외
      // 3건" follows.
      rest.Name = xTrim(lines[listed].Name) + QStringLiteral(" 외 %1건").arg(lines.size() - listed - 1);
      rest.Amount = amount(sum);
      pages[0].Rows << rest;
      pages[0].Sum += sum;
    }
    return pages;
  }
  for (int i = 0; i < lines.size(); ++i) {
    // A page is opened only when a further line needs room, so 11 lines stay on one page and 21
    // fill two. With 25 lines the pages take 11, 10 and 4.
    if (pages.last().Rows.size() == rows) {
      const qint64 carried = pages.last().Sum;  // the pages before, the carried row included
      TQuoteFormPage next;
      TQuoteRowText c;
      c.Name = QStringLiteral("전장 이월");
      c.Amount = amount(carried);
      next.Rows << c;
      // The carried sum starts the new page's own sum. With 25 lines of 1,000 each the pages end
      // at 11,000, 21,000 and 25,000.
      next.Sum = carried;
      pages << next;
    }
    pages.last().Rows << texts[size_t(i)];
    pages.last().Sum += lines[i].Amount;
  }
  return pages;
}

std::unique_ptr<TQuoteReportForm> TKVPrtE0::ReportForm(const QString& gform) const {
  const bool layout4 = gform == QLatin1String("4");
  std::unique_ptr<TQuoteReportForm> form;
  if (layout4)
    form = std::make_unique<TFormKVGJQuickE4>();
  else
    form = std::make_unique<TFormKVGJQuickE3>();
  QHash<QString, QString>& l = form->Labels;
  const QString date = xDQAsRead(m_quotes, "KVGJ02");
  // The parts are cut out by position, skipping one separator after the year and one after the
  // month: "2024-03-05" becomes "2024년  03월  05일".
  l.insert(QStringLiteral("DATE"), date.mid(0, 4) + QStringLiteral("년  ") + date.mid(5, 2) + QStringLiteral("월  ") +
                                       date.mid(8, 2) + QStringLiteral("일"));
  l.insert(QStringLiteral("CUSTOMER"), xDQAsRead(m_quotes, "KVGJ04"));
  const TQuoteTotals totals = PrintedTotals();
  const qint64 total = totals.Total;
  l.insert(QStringLiteral("WORDS"), xNumberToKorean(total) + QStringLiteral(" 원정"));
  const QString figure = xFormatIntMaskWide(total, QStringLiteral("999,999,999"));
  l.insert(QStringLiteral("FIGURE"), xTrim(figure));
  // Layout "3" keeps the leading blanks of the mask in its total, while layout "4" prints the
  // figure trimmed.
  l.insert(QStringLiteral("TOTAL"), layout4 ? xTrim(figure) : figure);
  l.insert(QStringLiteral("SUPPLY"), xTrim(xFormatIntMaskWide(totals.Supply, QStringLiteral("999,999,999"))));
  l.insert(QStringLiteral("VATSUM"), xTrim(xFormatIntMaskWide(totals.Vat, QStringLiteral("999,999,999"))));
  if (!layout4) {
    l.insert(QStringLiteral("VAT"), VatWordOf(xDQAsRead(m_quotes, "KVGJ12")).remove(QLatin1Char(' ')));
    for (const char* k : {"FRNO", "FRCOMP", "FRNAME", "FRADDR1", "FRADDR2", "FRUP", "FRJONG", "FRTEL", "FRFAX"})
      l.insert(QLatin1String(k), Settings.value(QStringLiteral("SGS_") + QLatin1String(k)));
    const QStringList memo = remarkLines(m_quotes);
    for (int k = 0; k < 6; ++k) l.insert(QStringLiteral("MEMO%1").arg(k + 1), k < memo.size() ? memo[k] : QString());
  }
  // Every page carries the same head; its rows and its foot are its own.
  const QVector<TQuoteFormPage> pages = FormPages(gform);
  // This has to be a copy. l refers to form->Labels, which the first page overwrites below; taken
  // from there, the last page of a longer quote would inherit the blanked supply and VAT sums.
  const TA4Values head = l;
  for (int p = 0; p < pages.size(); ++p) {
    TA4Values page = head;
    const bool last = p + 1 == pages.size();
    if (!layout4) {
      page.insert(QStringLiteral("PAGE"),
                  pages.size() > 1 ? QStringLiteral("%1 / %2").arg(p + 1).arg(pages.size()) : QString());
      page.insert(QStringLiteral("SUPPLYWORD"), last ? QStringLiteral("공급가액") : QStringLiteral("다음 장에 계속"));
      page.insert(QStringLiteral("VATWORD"), last ? QStringLiteral("부 가 세") : QString());
      page.insert(QStringLiteral("TOTALWORD"), last ? QStringLiteral("총     계") : QStringLiteral("소     계"));
      // The quote's own sums stand on the last page alone. A page before it shows its running sum,
      // with the carried row included, in the place of the total.
      if (!last) {
        page.insert(QStringLiteral("SUPPLY"), QString());
        page.insert(QStringLiteral("VATSUM"), QString());
        page.insert(QStringLiteral("TOTAL"), xFormatIntMaskWide(pages[p].Sum, QStringLiteral("999,999,999")));
      }
    }
    // Every row of the form is set, also those the page has no line for, so their labels hold
    // empty texts.
    for (int r = 0; r < form->Rows(); ++r) {
      const TQuoteRowText t = r < pages[p].Rows.size() ? pages[p].Rows[r] : TQuoteRowText();
      const int n = r + 1;
      page.insert(xQuoteRowLabel("NO", n), t.No);
      page.insert(xQuoteRowLabel("NAME", n), t.Name);
      page.insert(xQuoteRowLabel("SPEC", n), t.Spec);
      page.insert(xQuoteRowLabel("DANS", n), t.Price);
      page.insert(xQuoteRowLabel("SUEA", n), t.Quantity);
      page.insert(xQuoteRowLabel("COST", n), t.Amount);
    }
    // The first page goes into the form's own labels and the others are appended behind it in page
    // order.
    if (p == 0)
      form->Labels = page;
    else
      form->MorePages << page;
  }
  return form;
}
