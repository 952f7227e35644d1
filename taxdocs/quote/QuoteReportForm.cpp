/*
 * Turns a quote form's geometry and a page's captions into a printed or previewed A4 page. The
 * free functions build the geometry: the base form fills in page size, margins, fonts and the
 * shared items, and the text, label, frame and rule helpers add to the form they are given.
 * Preview hands the shared painter a callback that leads back to Paint for the page asked for.
 */
#include "quote/QuoteReportForm.h"

#include <QPainter>

TQuoteReportForm::~TQuoteReportForm() = default;

void TQuoteReportForm::Paint(QPainter& painter, int page) const { xPaintA4Form(painter, Form(), PageLabels(page)); }

bool TQuoteReportForm::Preview(QWidget* owner, const QString& title) const {
  return xA4Preview(owner, title, Form(), PageCount(), [this](QPainter& p, int page) { Paint(p, page); });
}

namespace {

constexpr double kMmPerPixel = 25.4 / 96.0;
// Font sizes are kept in pixels at 96 per inch, so 20 pt becomes 26.67 and 10 pt becomes 13.33.
double pixelsOf(int pt) { return pt * 96.0 / 72.0; }

}  // namespace

TA4Form xQuoteFormBase() {
  TA4Form f;
  f.PageSize = QPageSize::A4;
  f.MarginsMm = QMarginsF(38 * kMmPerPixel, 76 * kMmPerPixel, 10, 10);
  f.Band = QSizeF(718, 983);
  f.TextFamily = QStringLiteral("굴림");
  f.LabelFamily = QStringLiteral("굴림");
  // What both forms carry: the outer frame, the title, date and customer,
  // and the remarks box.
  xQuoteFrame(f, 0, 63, 714, 874, 5);
  xQuoteText(f, QStringLiteral("見    積    書"), 268, 20, 20);
  xQuoteLabel(f, QStringLiteral("DATE"), 36, 84, 0, 12);
  xQuoteLabel(f, QStringLiteral("CUSTOMER"), 36, 156, 193, 12);
  xQuoteText(f, QStringLiteral("貴下"), 200, 148, 20);
  xQuoteFrame(f, 0, 774, 33, 161);
  xQuoteText(f, QStringLiteral("비"), 12, 826);
  xQuoteText(f, QStringLiteral("고"), 12, 878);
  return f;
}

void xQuoteText(TA4Form& f, const QString& text, int left, int top, int pt) {
  TA4Item& i = f.Text(left, top, text);
  i.pixels = pixelsOf(pt);
  i.bold = true;
}

void xQuoteLabel(TA4Form& f, const QString& name, int left, int top, int width, int pt, bool right) {
  TA4Item& i = f.Label(name, left, top);
  i.pixels = pixelsOf(pt);
  i.bold = true;
  if (width > 0) i.rect.setWidth(width);
  if (right) i.align = Qt::AlignRight | Qt::AlignTop;
}

void xQuoteFrame(TA4Form& f, int left, int top, int width, int height, int pen) {
  // Box takes two corners, not a size: the outer frame at top 63 with height 874 ends at 937, just
  // below the remarks box's 935.
  f.Box(left, top, left + width, top + height).penWidth = pen;
}

void xQuoteRule(TA4Form& f, int left, int top, int width) { f.Rule(left, top, left + width, top); }

QString xQuoteRowLabel(const char* field, int n) {
  return QString::fromLatin1(field) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
