#pragma once
// TKVPrtE0: the quote printer behind the quote list's "견적서출력[F9]". The
// layout comes from this PC's quote settings (SGS_GFORM):
//   "0"  template "KVPRT#E0.TXT", 12 characters and 8 lines per inch, 9 pt
//   "1"  template "KVPRT#E1.TXT", the page set-up's defaults
//   "2"  template "KVPRT#E2.TXT" (the customer layout), the set-up defaults
//   "3"  the report form TFormKVGJQuickE3 in a preview
//   "4"  the report form TFormKVGJQuickE4; "KVPRT#E4.TXT" must exist too
// Templates lie in the data root's sys folder; a missing one gives the
// loader's message and nothing is printed or previewed. Another layout
// value prints nothing.
//
// While it prints, the line table (tag KVGJS01) is limited to the lines of
// the quote; the limit is lifted afterwards, also after an error.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "print/xPrintForm.h"
#include "quote/QuoteSettings.h"
#include "quote/QuoteStore.h"

class QWidget;
class xDataSet;
class TQuoteReportForm;

// One printed line of a quote, as the templates take it.
struct TQuotePrintLine {
  QString Name;  // as stored (blank-padded)
  QString Spec;  // as stored
  qint64 Price = 0;
  qint64 Quantity = 0;
  qint64 Amount = 0;
};

// One row of the report forms, every field a text.
struct TQuoteRowText {
  QString No, Name, Spec, Price, Quantity, Amount;
};
using TQuoteRowTexts = std::array<TQuoteRowText, kQuoteLines>;

// One page of a report form: its rows as printed and what their amounts
// add up to.
struct TQuoteFormPage {
  QVector<TQuoteRowText> Rows;
  qint64 Sum = 0;
};

// The report form's window: by default the preview dialog; tests put a
// function in its place that looks at the form. Empty restores the dialog.
using TQuotePreview = std::function<void(TQuoteReportForm& form, QWidget* owner)>;
void xSetQuotePreview(TQuotePreview preview);

class TKVPrtE0 {
 public:
  TKVPrtE0(xDataSet& quotes, xDataSet& lines);
  ~TKVPrtE0();
  TKVPrtE0(const TKVPrtE0&) = delete;
  TKVPrtE0& operator=(const TKVPrtE0&) = delete;

  QWidget* Owner = nullptr;
  bool RangeChoice = false;  // the user chooses the range in the page set-up

  // Prints the current quote in the layout of the settings.
  void PrintQuote(const QString& title);

  // The template of a layout ("KVPRT#E0.TXT".."KVPRT#E4.TXT"; "" for others).
  static QString TemplateFileOf(const QString& gform);
  // A template line as it is filled for a quote: without VAT the rate's
  // label and placeholder ("부가세율 : .KVGJ09", "부가세율 .KVGJ09") turn
  // into blanks of their width, so no rate is printed.
  static QString TemplateLineOf(const QString& line, bool carriesVat);

  // What stands beside a printed total of a quote in VAT mode `vatMode`:
  // "부가세 포함" when the total holds VAT (modes "포함" and "별도": a
  // quote with VAT on top prints the total with it), "부가세 없음" without.
  static QString VatWordOf(const QString& vatMode);

  // ---- the steps, for the current quote (tests call them) ----
  // The settings as a print reads them.
  TQuoteSettings Settings;
  // The printed lines of the current quote: line characters 1 to 30, each
  // live row whose name is not blank, in that order.
  QVector<TQuotePrintLine> PrintedLines() const;
  // Supply, VAT and total of the printed lines: the sum of their amounts
  // under the quote's VAT mode (xQuoteTotals). Every layout prints these,
  // so a figure on paper is always the sum of the lines beside it.
  TQuoteTotals PrintedTotals() const;
  // The template's placeholders: header, supplier, lines 01..30 (empty
  // tokens after the printed ones), remarks, the column sums ".TotSUEA"
  // and ".TotCOST" of the printed lines. Sets QuantityTotal.
  TFillList TemplateFill();
  // The rows of the report forms: the printed lines (PrintedLines) in
  // order; layout "4" puts "대" in the size column.
  TQuoteRowTexts RowTexts(bool layout4) const;
  // The pages of report layout "3" or "4", so that every line the totals
  // count is on the paper under them:
  //   "3"  runs on to further pages with the same head: page 1 holds the
  //        first 11 lines; each page after it begins with the row "전장
  //        이월" carrying the sum of the pages before it, then 10 more lines.
  //        A page the quote runs on from shows its own sum as "소계" with
  //        "다음 장에 계속"; the last page shows the quote's totals.
  //   "4"  the customer's single sheet: with more lines than its 12 rows,
  //        row 12 holds the rest as one, the name of the first of them
  //        followed by " 외 n건" and the sum of their amounts.
  QVector<TQuoteFormPage> FormPages(const QString& gform) const;
  // The report form of layout "3" or "4" with its labels set.
  std::unique_ptr<TQuoteReportForm> ReportForm(const QString& gform) const;

  qint64 QuantityTotal = 0;

 private:
  class Run;
  QString quoteNumber() const;

  xDataSet& m_quotes;
  xDataSet& m_lines;
  QString m_file;
  QStringList m_form;
  QString m_title;
};
