#pragma once
// The quote's A4 report forms (layouts "3" and "4") as data: each form is a
// list of items placed in its page-header band, 718 x 983 pixels at 96
// pixels per inch, 38 pixels from the left and 76 from the top of the page.
// Static texts, frames and rules are fixed; data labels take the captions
// the quote printer sets by name. One painter routine draws a form onto any
// paint device (screen preview, printer, PDF, image).
#include <QHash>
#include <QString>
#include <QVector>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPaintDevice;
class QWidget;

struct TQuoteFormItem {
  enum Kind { Text, Data, Frame, Rule };
  Kind kind = Text;
  // Text: the caption; Data: the label's name.
  QString text;
  int left = 0, top = 0;
  // Text and Data: the width of a label of fixed width (0: as wide as its
  // text); Frame: the box; Rule: the length (width) of a horizontal rule,
  // or the height of a vertical one.
  int width = 0, height = 0;
  int pt = 10;
  bool bold = true;
  bool right = false;  // right-aligned in its width
  bool underline = false;
  int pen = 1;
};

inline constexpr int kQuoteBandLeft = 38;
inline constexpr int kQuoteBandTop = 76;
inline constexpr int kQuoteBandWidth = 718;
inline constexpr int kQuoteBandHeight = 983;

class TQuoteReportForm {
 public:
  virtual ~TQuoteReportForm();

  // The class name ("TFormKVGJQuickE3", "TFormKVGJQuickE4").
  virtual QString Name() const = 0;
  // The form's items in drawing order.
  virtual const QVector<TQuoteFormItem>& Items() const = 0;
  // The rows the form has (11 or 12).
  virtual int Rows() const = 0;

  // The captions of the data labels by name ("DATE", "CUSTOMER", "WORDS",
  // "FIGURE", "TOTAL", "VAT", "FRNO".."FRFAX", "MEMO1".."MEMO6", and per
  // row nn "NOnn", "NAMEnn", "SPECnn", "DANSnn", "SUEAnn", "COSTnn").
  QHash<QString, QString> Labels;

  // Draws the page with the painter in page pixels at 96 per inch (the
  // caller scales it to its device).
  void Paint(QPainter& painter) const;
  // Draws the page onto a device of its own resolution (an image, a PDF
  // writer, a printer), scaled from 96 pixels per inch.
  void PaintOn(QPaintDevice& device) const;
  // The captions drawn, in drawing order (what Paint writes as text).
  QStringList DrawnTexts() const;
};

// Items of a form's table.
TQuoteFormItem xFormText(const char* caption, int left, int top, int pt = 10);
TQuoteFormItem xFormData(const QString& name, int left, int top, int width = 0, int pt = 10, bool right = false);
TQuoteFormItem xFormFrame(int left, int top, int width, int height, int pen = 1);
TQuoteFormItem xFormRule(int left, int top, int width);

// The name of row label `field` ("NO", "NAME", ...) of row n (1-based): "NAME01".
QString xQuoteRowLabel(const char* field, int n);

// The preview of a form, from which the user prints.
void xShowQuotePreview(TQuoteReportForm& form, const QString& title, QWidget* owner);
