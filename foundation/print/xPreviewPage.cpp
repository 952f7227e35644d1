/*
 * Turns the recorded texts of a job into positioned runs, and the runs into a picture. Positions
 * stay in sheet dots, measured with the sheet's own resolution, and are scaled to the wanted dpi
 * last, so the layout keeps its proportions at any zoom. Render draws what Runs returns, and the
 * printer canvas uses the same splitter and font.
 */
#include "print/xPreviewPage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

QVector<TxTextRun> xTextRuns(const QString& text, const QFontMetrics& fm) {
  QVector<TxTextRun> runs;
  qsizetype i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    qsizetype j = i;
    while (j < text.size() && text[j] != QLatin1Char(' ')) ++j;
    // The offset is the width of everything before the run, blanks included, so undrawn blanks
    // still take their room: two blanks and "AB" give one run, two blank widths in.
    if (j > i) runs.append({fm.horizontalAdvance(text.left(i)), text.mid(i, j - i)});
    i = j;
  }
  return runs;
}

QFont xPrtQFont(const TxPrtFont& font) {
  QFont f(font.family);
  f.setPointSize(font.pointSize > 0 ? font.pointSize : 7);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setFixedPitch(true);
  f.setStyleHint(QFont::TypeWriter);
  return f;
}

namespace {

// An image that stands for a device of `dpi` dots per inch.
QImage deviceOf(double dpi, QSize size = QSize(1, 1)) {
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  // An inch is 0.0254 m, so 600 dpi becomes 23622 dots per metre. Font metrics turn point sizes
  // into pixels from this.
  const int perMeter = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(perMeter);
  image.setDotsPerMeterY(perMeter);
  return image;
}

}  // namespace

bool TxPreviewPages::DrawnAsSheet(int page) const {
  if (DrawPages) return true;
  for (const TxPreviewText& t : Texts)
    if (t.page == page && t.placed) return true;
  return false;
}

QFontMetrics TxPreviewPages::sheetMetrics(const TxPrtFont& font) const {
  const QImage device = deviceOf(Sheet.dpi > 0 ? Sheet.dpi : 600);
  return QFontMetrics(xPrtQFont(font), &device);
}

QVector<TxPreviewRun> TxPreviewPages::Runs(int page, double dpi) const {
  QVector<TxPreviewRun> out;
  const double scale = dpi / (Sheet.dpi > 0 ? Sheet.dpi : 600);
  for (const TxPreviewText& t : Texts) {
    if (t.page != page) continue;
    for (const TxTextRun& r : xTextRuns(t.text, sheetMetrics(t.font)))
      out.append({QPointF((Sheet.printable.x() + t.x + r.offset) * scale, (Sheet.printable.y() + t.y) * scale), r.text,
                  t.font});
  }
  return out;
}

QImage TxPreviewPages::Render(int page, double dpi) const {
  const double scale = dpi / (Sheet.dpi > 0 ? Sheet.dpi : 600);
  const QSize size(static_cast<int>(std::lround(Sheet.paper.width() * scale)),
                   static_cast<int>(std::lround(Sheet.paper.height() * scale)));
  QImage image = deviceOf(dpi, size);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  // The printable area, faintly: where the printer's margins end.
  p.setPen(QColor(225, 225, 225));
  p.drawRect(QRectF(Sheet.printable.x() * scale, Sheet.printable.y() * scale, Sheet.printable.width() * scale,
                    Sheet.printable.height() * scale));
  p.setPen(Qt::black);
  for (const TxPreviewRun& r : Runs(page, dpi)) {
    const QFont f = xPrtQFont(r.font);
    p.setFont(f);
    // A run holds its top but drawText wants the baseline, so the ascent at the image's resolution
    // is added.
    p.drawText(QPointF(r.at.x(), r.at.y() + QFontMetricsF(f, &image).ascent()), r.text);
  }
  return image;
}
