#pragma once
// The quote's A4 report forms (layouts "3" and "4") as data on the shared A4
// painter (forms/xA4Form.h): each form is the geometry of its page-header
// band, 718 x 983 pixels at 96 pixels per inch, 38 pixels from the left and
// 76 from the top of the page, with static texts, frames, rules and named
// data labels whose captions the quote printer sets.
#include <QString>
#include <QVector>

#include "forms/xA4Form.h"

class QPainter;

class TQuoteReportForm {
 public:
  virtual ~TQuoteReportForm();

  // The class name ("TFormKVGJQuickE3", "TFormKVGJQuickE4").
  virtual QString Name() const = 0;
  // The form's geometry.
  virtual const TA4Form& Form() const = 0;
  // The rows the form has (11 or 12).
  virtual int Rows() const = 0;

  // The captions of the data labels of page 1 by name ("DATE", "CUSTOMER",
  // "WORDS", "FIGURE", "TOTAL", "SUPPLY", "VATSUM", "VAT", "FRNO".."FRFAX",
  // "MEMO1".."MEMO6", layout "3"'s foot words "SUPPLYWORD", "VATWORD",
  // "TOTALWORD" and "PAGE", and per row nn "NOnn", "NAMEnn", "SPECnn",
  // "DANSnn", "SUEAnn", "COSTnn").
  TA4Values Labels;
  // The captions of the pages after the first, when the quote runs on.
  QVector<TA4Values> MorePages;
  int PageCount() const { return 1 + int(MorePages.size()); }
  // The captions of page `page` (0-based).
  const TA4Values& PageLabels(int page) const { return page <= 0 ? Labels : MorePages.at(page - 1); }

  // Draws a page; the painter is in design pixels from the band's corner.
  void Paint(QPainter& painter, int page = 0) const;
  // The preview, from which the user prints (a queued page set-up choice
  // stands for the user, see xA4Preview). True when it printed.
  bool Preview(QWidget* owner, const QString& title) const;
};

// ---- building a form ----------------------------------------------------------------------

// What both quote forms share: A4 portrait, the band's place and size, the
// designer's proportional Korean face for texts and labels, the outer frame,
// the title, the date and customer labels with "貴下", and the remarks box.
TA4Form xQuoteFormBase();
// A bold static text at its left-top corner, in points.
void xQuoteText(TA4Form& f, const QString& text, int left, int top, int pt = 10);
// A bold data label at its left-top corner; `width` above 0 gives the label
// a width, in which `right` aligns it to the right. A text wider than its
// label is never cut: a right-aligned figure grows to the left.
void xQuoteLabel(TA4Form& f, const QString& name, int left, int top, int width = 0, int pt = 10, bool right = false);
void xQuoteFrame(TA4Form& f, int left, int top, int width, int height, int pen = 1);
// A horizontal rule of `width` pixels.
void xQuoteRule(TA4Form& f, int left, int top, int width);

// The name of row label `field` ("NO", "NAME", ...) of row n (1-based): "NAME01".
QString xQuoteRowLabel(const char* field, int n);
