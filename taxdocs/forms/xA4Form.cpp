/*
 * Collects a page's boxes, rules, texts and named labels as data in 96 dpi pixels, then draws that
 * list onto a printer or PDF device. The adders append to Items, taking font and ink from the
 * form's defaults at the moment of the call. Preview and PDF writing both end in xPaintA4Pages,
 * which sets up the page, scales the painter and calls the caller's page function.
 */
#include "forms/xA4Form.h"

#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "print/xPageSetupSeam.h"
#include "settings/xSettings.h"

namespace {

// Wide enough for any label or static text anchored at its left edge.
constexpr double kOpenWidth = 2000;

TA4Item item(TA4Item::Kind kind, const QRectF& rect, const QColor& ink) {
  TA4Item i;
  i.kind = kind;
  i.rect = rect;
  i.color = ink;
  return i;
}

// Font sizes stay in design pixels, since the painter is already scaled; a size that rounds to 0
// becomes 1, as Qt rejects pixel sizes of 0 or less.
QFont fontOf(const TA4Item& i) {
  QFont f(xFontFamily(i.family));
  f.setPixelSize(qMax(1, qRound(i.pixels)));
  f.setBold(i.bold);
  return f;
}

}  // namespace

// The reference returned points into Items and holds only until the next element is added, so
// change the element at once.
TA4Item& TA4Form::Box(double x1, double y1, double x2, double y2) {
  Items.push_back(item(TA4Item::Box, QRectF(QPointF(x1, y1), QPointF(x2, y2)), Ink));
  return Items.back();
}

TA4Item& TA4Form::RoundBox(double x1, double y1, double x2, double y2) {
  Items.push_back(item(TA4Item::RoundBox, QRectF(QPointF(x1, y1), QPointF(x2, y2)), Ink));
  return Items.back();
}

// The corners are kept as given, without normalising, so a rule from (0, 10) to (50, 0) has a
// height of -10 and is still drawn rising.
TA4Item& TA4Form::Rule(double x1, double y1, double x2, double y2) {
  Items.push_back(item(TA4Item::Line, QRectF(QPointF(x1, y1), QPointF(x2, y2)), Ink));
  return Items.back();
}

TA4Item& TA4Form::Text(double x, double y, const QString& text) {
  TA4Item i = item(TA4Item::Text, QRectF(x, y, kOpenWidth, TextPixels * 2), Ink);
  i.text = text;
  i.family = TextFamily;
  i.pixels = TextPixels;
  Items.push_back(i);
  return Items.back();
}

TA4Item& TA4Form::CenteredText(double x1, double y1, double x2, double y2, const QString& text) {
  TA4Item i = item(TA4Item::Text, QRectF(QPointF(x1, y1), QPointF(x2, y2)), Ink);
  i.text = text;
  i.family = TextFamily;
  i.pixels = TextPixels;
  i.align = Qt::AlignCenter;
  Items.push_back(i);
  return Items.back();
}

TA4Item& TA4Form::Label(const QString& name, double x, double y) {
  TA4Item i = item(TA4Item::Label, QRectF(x, y, kOpenWidth, LabelPixels * 2), Qt::black);
  i.name = name;
  i.family = LabelFamily;
  i.pixels = LabelPixels;
  Items.push_back(i);
  return Items.back();
}

TA4Item& TA4Form::RightLabel(const QString& name, double x1, double y, double x2) {
  TA4Item& i = Label(name, x1, y);
  i.rect = QRectF(x1, y, x2 - x1, LabelPixels * 2);
  i.align = Qt::AlignRight | Qt::AlignTop;
  return i;
}

TA4Item& TA4Form::CenteredLabel(const QString& name, double x, double y, double width, double height) {
  TA4Item& i = Label(name, x, y);
  i.rect = QRectF(x, y, width, height);
  i.align = Qt::AlignCenter;
  return i;
}

// The source list must not be this form's own Items, because appending can move the storage the
// loop is reading. Labels keep their colour; with an empty rename they also keep their names, so
// both copies then show the same values.
void TA4Form::AddCopy(const QVector<TA4Item>& other, double dy, const QColor& ink,
                      const std::function<QString(const QString&)>& rename) {
  for (TA4Item i : other) {
    i.rect.translate(0, dy);
    if (i.kind == TA4Item::Label)
      i.name = rename ? rename(i.name) : i.name;
    else
      i.color = ink;
    Items.push_back(i);
  }
}

QStringList TA4Form::LabelNames() const {
  QStringList out;
  for (const TA4Item& i : Items)
    if (i.kind == TA4Item::Label) out << i.name;
  return out;
}

// With duplicate names the first one added is found; the pointer is no longer valid once Items
// grows.
const TA4Item* TA4Form::FindLabel(const QString& name) const {
  for (const TA4Item& i : Items)
    if (i.kind == TA4Item::Label && i.name == name) return &i;
  return nullptr;
}

void xPaintA4Form(QPainter& p, const TA4Form& form, const TA4Values& values) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const TA4Item& i : form.Items) {
    switch (i.kind) {
      case TA4Item::Box:
      case TA4Item::RoundBox:
      case TA4Item::Line: {
        QPen pen(i.color);
        pen.setWidthF(i.penWidth);
        p.setPen(pen);
        // Without this, a brush set on the caller's painter would fill the boxes and cover what
        // was drawn before them.
        p.setBrush(Qt::NoBrush);
        if (i.kind == TA4Item::Line)
          p.drawLine(i.rect.topLeft(), i.rect.bottomRight());
        else if (i.kind == TA4Item::Box)
          p.drawRect(i.rect);
        else
          p.drawRoundedRect(i.rect, 4, 4);
        break;
      }
      case TA4Item::Text:
      case TA4Item::Label: {
        const QString text = i.kind == TA4Item::Text ? i.text : values.value(i.name);
        // A label with no entry in values yields an empty string and is left off the page.
        if (text.isEmpty()) break;
        p.setFont(fontOf(i));
        p.setPen(i.color);
        p.drawText(i.rect, int(i.align) | Qt::TextDontClip, text);
        break;
      }
    }
  }
  p.restore();
}

bool xPaintA4Pages(QPagedPaintDevice& device, const TA4Form& form, int pages, const TA4PagePainter& painter) {
  device.setPageLayout(
      QPageLayout(QPageSize(form.PageSize), QPageLayout::Portrait, form.MarginsMm, QPageLayout::Millimeter));
  QPainter p;
  if (!p.begin(&device)) return false;
  // A PDF at 600 dpi gives 600 / 96 = 6.25 device dots per design pixel.
  const double sx = device.logicalDpiX() / 96.0;
  const double sy = device.logicalDpiY() / 96.0;
  for (int page = 0; page < pages; ++page) {
    // begin has already opened the first page, so a new one is needed only from index 1; with
    // pages at 0 one blank page still comes out.
    if (page > 0) device.newPage();
    p.save();
    p.scale(sx, sy);
    painter(p, page);
    p.restore();
  }
  p.end();
  return true;
}

bool xWriteA4Pdf(const QString& file, const TA4Form& form, int pages, const TA4PagePainter& painter,
                 const QString& title, QString* error) {
  QPdfWriter pdf(file);
  pdf.setTitle(title);
  pdf.setResolution(600);
  pdf.setCreator(QStringLiteral("OrderDesk"));
  if (!xPaintA4Pages(pdf, form, pages, painter)) {
    if (error) *error = QStringLiteral("PDF 파일을 만들 수 없습니다.\r%1").arg(QFileInfo(file).absoluteFilePath());
    return false;
  }
  return true;
}

bool xA4Preview(QWidget* owner, const QString& title, const TA4Form& form, int pages, const TA4PagePainter& painter) {
  TxPageSetupChoice choice;
  if (xTakePageSetupChoice(choice)) {
    if (choice.mode == QLatin1String("PRT") && !choice.pdfFile.isEmpty())
      return xWriteA4Pdf(choice.pdfFile, form, pages, painter, title);
    return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title.trimmed());
  printer.setPageLayout(
      QPageLayout(QPageSize(form.PageSize), QPageLayout::Portrait, form.MarginsMm, QPageLayout::Millimeter));
  QPrintPreviewDialog dialog(&printer, owner);
  dialog.setWindowTitle(title);
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  dialog.resize(1024, 768);
  if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
    view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view->setZoomFactor(1.0);
  }
  // The dialog can ask for the pages repeatedly, for the preview and again for printing, so the
  // painter must give the same result for an index each time. The captured references stay valid
  // because exec returns before this function does.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&](QPrinter* target) { xPaintA4Pages(*target, form, pages, painter); });
  return dialog.exec() == QDialog::Accepted;
}
