#pragma once
// The shared A4 painter: banded forms on plain A4 paper (the tax invoice,
// the quote layouts), drawn by one routine onto any paint device.
//
// A form's geometry is data: boxes, rules, static texts and named data
// labels, in pixels at the design resolution of 96 dpi inside the form's
// band, whose top-left corner sits at the page's margins. The painter
// scales the band to the device (screen preview, printer, PDF), so the
// same routine serves the preview dialog, the printer and the tests.
//
//   TA4Form form;                      // geometry, built once
//   form.Text(17, 9, "제목", ...);     // static text
//   form.Label("QRLabelDoc01", 548, 47);
//   TA4Values v{{"QRLabelDoc01", "1000-00001"}};
//   xA4Preview(owner, " 세금계산서", pages,
//              [&](QPainter& p, int page) { xPaintA4Form(p, form, valuesOf(page)); });
#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>

class QPainter;
class QPagedPaintDevice;
class QWidget;

// One element of a form, in design pixels (96 dpi) from the band's corner.
struct TA4Item {
  enum Kind { Box, RoundBox, Line, Text, Label };
  Kind kind = Text;
  QRectF rect;         // Box/RoundBox: the box; Line: from top-left to bottom-right;
                       // Text/Label: the text's box (left/top anchor when not centred)
  QString text;        // Text: the words; Label: unused
  QString name;        // Label: the name its value is looked up by
  QString family;      // stored font name, mapped through xFontFamily
  double pixels = 12;  // font size in design pixels
  bool bold = false;
  QColor color = Qt::black;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
  double penWidth = 1;  // Box/RoundBox/Line
};

// The values of a page's data labels: label name -> text.
using TA4Values = QHash<QString, QString>;

// A form's geometry: page set-up and its elements.
class TA4Form {
 public:
  QPageSize::PageSizeId PageSize = QPageSize::A4;
  QMarginsF MarginsMm{10, 10, 10, 10};  // left, top, right, bottom
  QSizeF Band{718, 1022};               // design pixels
  QVector<TA4Item> Items;

  // The defaults used by the adders below.
  QString TextFamily = QStringLiteral("나눔고딕");
  double TextPixels = 11;
  QString LabelFamily = QStringLiteral("Arial Narrow");
  double LabelPixels = 12;
  QColor Ink = Qt::black;  // lines and static texts

  // Adders; each returns the element added, for further changes.
  TA4Item& Box(double x1, double y1, double x2, double y2);
  TA4Item& RoundBox(double x1, double y1, double x2, double y2);
  TA4Item& Rule(double x1, double y1, double x2, double y2);  // a straight line
  // A static text: left-top anchored at (x, y).
  TA4Item& Text(double x, double y, const QString& text);
  // A static text centred in the box x1..x2, y1..y2.
  TA4Item& CenteredText(double x1, double y1, double x2, double y2, const QString& text);
  // A data label, left-top anchored at (x, y).
  TA4Item& Label(const QString& name, double x, double y);
  // A data label right-aligned in x1..x2, its top at y (amounts in a column).
  TA4Item& RightLabel(const QString& name, double x1, double y, double x2);
  // A data label centred on a cell x..x+width, y..y+height.
  TA4Item& CenteredLabel(const QString& name, double x, double y, double width, double height);

  // Adds the items of `other` moved `dy` pixels down, with every line and
  // static text in `ink` and each label name passed through `rename`.
  void AddCopy(const QVector<TA4Item>& other, double dy, const QColor& ink,
               const std::function<QString(const QString&)>& rename);

  // The label names of the form, in order.
  QStringList LabelNames() const;
  // The item of a label; nullptr when there is none.
  const TA4Item* FindLabel(const QString& name) const;
};

// Draws the form's elements with the labels' values through `p`, whose
// coordinates are design pixels from the band's corner.
void xPaintA4Form(QPainter& p, const TA4Form& form, const TA4Values& values);

// Draws one page: called with a painter in design pixels (band corner at
// 0,0) and the page's index from 0.
using TA4PagePainter = std::function<void(QPainter& p, int page)>;

// Sets the device to the form's page size and margins, then draws `pages`
// pages on it, each scaled from 96 dpi to the device's resolution. False
// when the device cannot be painted on.
bool xPaintA4Pages(QPagedPaintDevice& device, const TA4Form& form, int pages, const TA4PagePainter& painter);

// Writes the pages to a PDF file; false with a message in `error` on failure.
bool xWriteA4Pdf(const QString& file, const TA4Form& form, int pages, const TA4PagePainter& painter,
                 const QString& title, QString* error = nullptr);

// The preview: a QPrintPreviewDialog of 1024 x 768 that stays on top, at
// 100 %, from which the user prints. While a page set-up choice is queued
// (print/xPageSetupSeam.h) it stands for the user instead: "PRT" with a PDF
// file writes the pages there, anything else closes the preview unprinted.
// True when the pages were printed.
bool xA4Preview(QWidget* owner, const QString& title, const TA4Form& form, int pages, const TA4PagePainter& painter);
