#include "quote/QuoteReportForm.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include "settings/xSettings.h"

TQuoteReportForm::~TQuoteReportForm() = default;

QString xQuoteRowLabel(const char* field, int n) {
  return QString::fromLatin1(field) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

TQuoteFormItem xFormText(const char* caption, int left, int top, int pt) {
  TQuoteFormItem i;
  i.kind = TQuoteFormItem::Text;
  i.text = QString::fromUtf8(caption);
  i.left = left;
  i.top = top;
  i.pt = pt;
  return i;
}

TQuoteFormItem xFormData(const QString& name, int left, int top, int width, int pt, bool right) {
  TQuoteFormItem i;
  i.kind = TQuoteFormItem::Data;
  i.text = name;
  i.left = left;
  i.top = top;
  i.width = width;
  i.pt = pt;
  i.right = right;
  return i;
}

TQuoteFormItem xFormFrame(int left, int top, int width, int height, int pen) {
  TQuoteFormItem i;
  i.kind = TQuoteFormItem::Frame;
  i.left = left;
  i.top = top;
  i.width = width;
  i.height = height;
  i.pen = pen;
  return i;
}

TQuoteFormItem xFormRule(int left, int top, int width) {
  TQuoteFormItem i;
  i.kind = TQuoteFormItem::Rule;
  i.left = left;
  i.top = top;
  i.width = width;
  return i;
}


namespace {

// The forms' labels are in the designer's proportional Korean face.
QFont fontOf(const TQuoteFormItem& i) {
  QFont f(xFontFamily(QStringLiteral("굴림")));
  f.setPointSizeF(i.pt);
  f.setBold(i.bold);
  f.setUnderline(i.underline);
  return f;
}

}  // namespace

void TQuoteReportForm::Paint(QPainter& p) const {
  p.save();
  p.translate(kQuoteBandLeft, kQuoteBandTop);
  p.setBrush(Qt::NoBrush);
  for (const TQuoteFormItem& i : Items()) {
    switch (i.kind) {
      case TQuoteFormItem::Frame:
        p.setPen(QPen(Qt::black, i.pen));
        p.drawRect(QRectF(i.left, i.top, i.width, i.height));
        break;
      case TQuoteFormItem::Rule:
        p.setPen(QPen(Qt::black, i.pen));
        if (i.width > 0)
          p.drawLine(QPointF(i.left, i.top), QPointF(i.left + i.width, i.top));
        else
          p.drawLine(QPointF(i.left, i.top), QPointF(i.left, i.top + i.height));
        break;
      case TQuoteFormItem::Text:
      case TQuoteFormItem::Data: {
        const QString text = i.kind == TQuoteFormItem::Text ? i.text : Labels.value(i.text);
        if (text.isEmpty()) break;
        p.setPen(Qt::black);
        // Points at 96 pixels per inch, whatever the device's own resolution.
        QFont f = fontOf(i);
        f.setPixelSize(qRound(i.pt * 96.0 / 72.0));
        p.setFont(f);
        const QFontMetricsF m(f, p.device());
        const double w = i.width > 0 ? i.width : m.horizontalAdvance(text);
        // A text wider than its label is never cut: a right-aligned figure
        // grows to the left, other labels to the right.
        const int flags = (i.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        p.drawText(QRectF(i.left, i.top, w, m.height()), flags, text);
        break;
      }
    }
  }
  p.restore();
}

void TQuoteReportForm::PaintOn(QPaintDevice& device) const {
  QPainter p(&device);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double sx = device.logicalDpiX() / 96.0;
  const double sy = device.logicalDpiY() / 96.0;
  p.scale(sx, sy);
  Paint(p);
}

QStringList TQuoteReportForm::DrawnTexts() const {
  QStringList out;
  for (const TQuoteFormItem& i : Items()) {
    if (i.kind == TQuoteFormItem::Text && !i.text.isEmpty()) out << i.text;
    if (i.kind == TQuoteFormItem::Data && !Labels.value(i.text).isEmpty()) out << Labels.value(i.text);
  }
  return out;
}

#include <QPrintPreviewDialog>
#include <QPrinter>

void xShowQuotePreview(TQuoteReportForm& form, const QString& title, QWidget* owner) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true);
  printer.setDocName(title);
  QPrintPreviewDialog d(&printer, owner);
  d.setWindowTitle(title);
  QObject::connect(&d, &QPrintPreviewDialog::paintRequested, &d, [&form](QPrinter* p) { form.PaintOn(*p); });
  d.exec();
}
