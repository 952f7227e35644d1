/*
 * Sends a job's lines to the output that Mode names: a canvas for "PRT", a spool file plus
 * recorded preview pages for "SCR", a spool of packed rows for "EXC" and a CP949 text file for
 * "TXT". BeginOutput opens the target, the line printing calls meet in print(), which turns line
 * and column into dots, and EndOutput closes the target. Mode is read again at every step, so it
 * must not change between BeginOutput and EndOutput. Spool records have a fixed size, so a reader
 * steps through them without separators.
 */
#include "print/xPrtOn.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

#include "text/xCodePage.h"
#include "settings/xSettings.h"
#include "text/xText.h"

// ---- canvases ---------------------------------------------------------------------------

bool TxRecordingCanvas::beginDoc(const QString& title) {
  if (failBegin) return false;
  m_title = title;
  m_began = true;
  return true;
}

void TxRecordingCanvas::drawText(int x, int y, const QString& text) { m_items.append({m_sheets, x, y, text, m_font}); }

struct TxPrinterCanvas::Painter {
  QPainter p;
};

TxPrinterCanvas::TxPrinterCanvas(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer)) {}

TxPrinterCanvas::~TxPrinterCanvas() {
  // Ended here while the printer still exists, because an active QPainter must not outlive its
  // device.
  if (m_painter && m_painter->p.isActive()) m_painter->p.end();
}

bool TxPrinterCanvas::beginDoc(const QString& title) {
  if (!m_printer) return false;
  m_printer->setDocName(title);
  m_painter = std::make_unique<Painter>();
  if (!m_painter->p.begin(m_printer.get())) {
    m_painter.reset();
    return false;
  }
  // A font set before the painter existed was only remembered, so it is applied now.
  setFont(m_font);
  return true;
}

void TxPrinterCanvas::newSheet() {
  if (m_painter) m_printer->newPage();
}

void TxPrinterCanvas::endDoc() {
  if (m_painter && m_painter->p.isActive()) m_painter->p.end();
  m_painter.reset();
}

bool TxPrinterCanvas::aborted() const { return m_printer && m_printer->printerState() == QPrinter::Aborted; }

void TxPrinterCanvas::setFont(const TxPrtFont& font) {
  m_font = font;
  if (!m_painter) return;
  m_painter->p.setFont(xPrtQFont(font));
}

void TxPrinterCanvas::drawText(int x, int y, const QString& text) {
  if (!m_painter) return;
  // Measured on the printer, so the run offsets come out in printer dots; y is the top of the text
  // and the ascent takes it to the baseline.
  const QFontMetrics fm(m_painter->p.font(), m_printer.get());
  for (const TxTextRun& r : xTextRuns(text, fm)) m_painter->p.drawText(x + r.offset, y + fm.ascent(), r.text);
}

// What a job in preview mode draws: every text goes into the job's preview
// pages, on the job's current page, with its placed flag.
class TxPrtOn::PreviewCanvas : public TxPrtCanvas {
 public:
  explicit PreviewCanvas(TxPrtOn& job) : m_job(job) {}
  bool beginDoc(const QString&) override { return true; }
  void newSheet() override {}
  void endDoc() override {}
  void setFont(const TxPrtFont& font) override { m_font = font; }
  TxPrtFont font() const override { return m_font; }
  void drawText(int x, int y, const QString& text) override {
    // PageCount is read at the moment of drawing, so a text drawn after NewPage belongs to the new
    // page.
    m_job.Preview.Texts.append({m_job.PageCount, x, y, text, m_font, placed});
  }
  bool placed = false;

 private:
  TxPrtOn& m_job;
  TxPrtFont m_font;
};

// ---- printers ---------------------------------------------------------------------------

namespace {
// Only the pointer is kept: the list must stay alive until this is set back to null.
const QStringList* g_printersForTest = nullptr;
}

QStringList xInstalledPrinters() {
  if (g_printersForTest) return *g_printersForTest;
  return QPrinterInfo::availablePrinterNames();
}

QString xDefaultPrinterName() {
  if (g_printersForTest) return g_printersForTest->isEmpty() ? QString() : g_printersForTest->first();
  return QPrinterInfo::defaultPrinterName();
}

void xSetInstalledPrintersForTest(const QStringList* names) { g_printersForTest = names; }

QString xPdfPrinterName() { return QStringLiteral("PDF 파일"); }

std::unique_ptr<QPrinter> xMakePrinter(int index, bool landscape, const QString& pdfFile) {
  const QStringList printers = xInstalledPrinters();
  std::unique_ptr<QPrinter> p;
  // The index just past the last installed printer means PDF: with three printers, 0 to 2 are real
  // and 3 is PDF; with none, 0 is PDF.
  if (index == printers.size()) {
    p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setResolution(600);
    p->setPageSize(QPageSize(QPageSize::A4));
    if (!pdfFile.isEmpty()) p->setOutputFileName(pdfFile);
  } else {
    // Any other index out of range, such as -1, falls back to the default printer and then to the
    // first one. The result is null when no name is left or Qt does not know the printer.
    QString name = index >= 0 && index < printers.size() ? printers[index] : xDefaultPrinterName();
    if (name.isEmpty() && !printers.isEmpty()) name = printers.first();
    if (name.isEmpty()) return nullptr;
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return nullptr;
    p = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  // Puts the origin at the corner of the printable area, which is why the preview adds
  // Sheet.printable to its positions.
  p->setFullPage(false);
  p->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  return p;
}

// ---- spool --------------------------------------------------------------------------------

QString xSpoolFilePath() {
  const QString doc = xProgramFolder() + QStringLiteral("DOC");
  QDir().mkpath(doc);
  return doc + QStringLiteral("/TOLVEN.TXT");
}

// A slot is written as one length byte, the text, and zero bytes up to the slot width. Longer text
// is cut, so the next slot still starts at its fixed place.
QByteArray TxSpoolRecord::toBytes() const {
  QByteArray out;
  out.reserve(kSpoolRecordBytes);
  for (const QByteArray& s : slot) {
    const QByteArray t = s.left(kSpoolSlotText);
    out.append(char(t.size()));
    out.append(t);
    out.append(QByteArray(kSpoolSlotText - t.size(), '\0'));
  }
  return out;
}

TxSpoolRecord TxSpoolRecord::fromBytes(const QByteArray& bytes) {
  TxSpoolRecord r;
  for (int i = 0; i < kSpoolSlots; ++i) {
    const int at = i * (kSpoolSlotText + 1);
    if (at >= bytes.size()) break;
    // Read as unsigned, since lengths from 128 up would turn negative in a signed char. The upper
    // limit keeps a damaged length from reaching into the next slot.
    const int len = std::min<int>(static_cast<unsigned char>(bytes[at]), kSpoolSlotText);
    r.slot[i] = bytes.mid(at + 1, len);
  }
  return r;
}

QByteArray TxSpoolRecord::joined() const {
  QByteArray out;
  for (const QByteArray& s : slot) out += s;
  return out;
}

QVector<TxSpoolRecord> xReadSpool(const QString& path) {
  QVector<TxSpoolRecord> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (;;) {
    const QByteArray rec = f.read(kSpoolRecordBytes);
    // A short read is the end of the file or an incomplete last record, which is dropped.
    if (rec.size() < kSpoolRecordBytes) break;
    out.append(TxSpoolRecord::fromBytes(rec));
  }
  return out;
}

QByteArray xPrintBytes(const QString& text) {
  bool ok = false;
  QByteArray b = xToCP949(text, &ok);
  if (ok) return b;
  // Something has no CP949 form, so the text is converted again one character at a time. A failing
  // character becomes as many question marks as its CP949 width, which keeps the columns after it
  // in place.
  b.clear();
  for (int i = 0; i < text.size(); ++i) {
    // A surrogate pair is one character and is converted as a whole, not half by half.
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
    const QString ch = pair ? text.mid(i, 2) : text.mid(i, 1);
    if (pair) ++i;
    const QByteArray c = xToCP949(ch, &ok);
    b += ok ? c : QByteArray(xCP949Length(ch), '?');
  }
  return b;
}

// ---- the engine --------------------------------------------------------------------------

TxPrtOn::TxPrtOn() = default;

TxPrtOn::~TxPrtOn() {
  if (m_spool.isOpen()) m_spool.close();
  if (m_text.isOpen()) m_text.close();
}

bool TxPrtOn::BeginOutput(const QString& title, const QString& spoolFile) {
  m_error.clear();
  m_canvas = nullptr;
  m_ownCanvas.reset();
  // Zero makes the next ExcelRow write the title row first.
  m_excelRows = 0;
  const auto openFile = [this](QFile& f, const QString& path) {
    if (f.isOpen()) f.close();
    f.setFileName(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      m_error = QStringLiteral("화일을 만들 수 없습니다: ") + path + QStringLiteral("\r") + f.errorString();
      return false;
    }
    return true;
  };
  if (Mode == QLatin1String("PRT")) {
    if (ScriptCanvas) {
      m_canvas = ScriptCanvas;
    } else {
      std::unique_ptr<QPrinter> p = xMakePrinter(PrinterIndex, LandscapeChosen, PdfFile);
      if (p) {
        m_ownCanvas = std::make_unique<TxPrinterCanvas>(std::move(p));
        m_canvas = m_ownCanvas.get();
      }
    }
    if (m_canvas) m_canvas->setFont(PageFont);
    if (!m_canvas || !m_canvas->beginDoc(title)) {
      // With no canvas set, later print calls in this mode draw nothing.
      m_canvas = nullptr;
      m_ownCanvas.reset();
      m_error = QStringLiteral("프린터를 사용할 수 없습니다");
      return false;
    }
    m_canvas->setFont(PageFont);
    return true;
  }
  if (Mode == QLatin1String("SCR")) {
    if (!openFile(m_spool, spoolFile)) return false;
    // Only the texts are cleared; DrawPages keeps what the job asked for, which Preview.clear()
    // would lose.
    Preview.Texts.clear();
    Preview.Sheet = Sheet;
    // Below any line number of a page, so the first plain text at column 1 does not count as
    // placed.
    m_previewLine = -1;
    m_previewCanvas = std::make_unique<PreviewCanvas>(*this);
    m_previewCanvas->setFont(PageFont);
    writeMarker(".TopPage");
    return true;
  }
  if (Mode == QLatin1String("EXC")) return openFile(m_spool, spoolFile);
  if (Mode == QLatin1String("TXT")) return openFile(m_text, TextFile);
  // Any other Mode opens nothing and still succeeds; its lines are not written anywhere.
  return true;
}

void TxPrtOn::EndOutput() {
  if (Mode == QLatin1String("PRT")) {
    if (m_canvas) m_canvas->endDoc();
    // A ScriptCanvas is only let go, since the job does not own it; the reset below frees a
    // printer canvas made by BeginOutput.
    m_canvas = nullptr;
    m_ownCanvas.reset();
  } else if (Mode == QLatin1String("SCR")) {
    if (m_spool.isOpen()) writeMarker(".EndPage");
    m_spool.close();
  } else if (Mode == QLatin1String("EXC")) {
    m_spool.close();
  } else if (Mode == QLatin1String("TXT")) {
    m_text.close();
  }
}

bool TxPrtOn::Aborted() const { return m_canvas && m_canvas->aborted(); }

int TxPrtOn::LineToY(int line) const {
  if (LinesPerPage <= 0) return 0;
  return static_cast<int>(qint64(TopMargin + line - 1) * PageHeightDots / LinesPerPage);
}

int TxPrtOn::ColToX(int col) const {
  if (CharsPerLine <= 0) return 0;
  return static_cast<int>(qint64(LeftMargin + col - 1) * PageWidthDots / CharsPerLine);
}

void TxPrtOn::writeRecord(const TxSpoolRecord& r) {
  if (m_spool.isOpen()) m_spool.write(r.toBytes());
}

void TxPrtOn::writeMarker(const char* marker) {
  TxSpoolRecord r;
  r.slot[0] = QByteArray(marker);
  writeRecord(r);
}

void TxPrtOn::writeTextLine(const QString& text) {
  if (!m_text.isOpen()) return;
  m_text.write(xPrintBytes(text));
  m_text.write("\r\n", 2);
}

void TxPrtOn::print(Kind kind, int line, int col, const QString& text, double d1, double d2) {
  // Set before the page check, so that the 0 from NewPage stands when the line starts a new page.
  Line = line;
  int at = line;
  if (!NoPaging && line > LastLine) {
    NewPage();
    if (kind == Kind::Plain) at = 0;
  }
  const bool preview = Mode == QLatin1String("SCR");
  TxPrtCanvas* const target = preview ? m_previewCanvas.get() : Mode == QLatin1String("PRT") ? m_canvas : nullptr;
  if (target) {
    int y = LineToY(at) + TopFine;
    int x = ColToX(col) + LeftFine;
    if (kind == Kind::Offset) {
      // For Offset, d1 and d2 are dots; for Scaled they are fractions of a line and a column. Half
      // a line at 66 lines on 6744 dots is 51.09, cut to 51.
      y += static_cast<int>(d1);
      x += static_cast<int>(d2);
    } else if (kind == Kind::Scaled) {
      if (LinesPerPage > 0) y += static_cast<int>(std::trunc(PageHeightDots * d1 / LinesPerPage));
      if (CharsPerLine > 0) x += static_cast<int>(std::trunc(PageWidthDots * d2 / CharsPerLine));
    }
    // A top margin of 0 puts line 0 above the sheet; nothing is drawn there.
    y = std::max(0, y);
    x = std::max(0, x);
    if (preview) {
      // A memo of lines shows a text where it prints only when it starts a
      // line of its own below the one before.
      m_previewCanvas->placed = kind != Kind::Plain || col != 1 || at <= m_previewLine;
      m_previewLine = at;
    }
    // An Offset text is taken literally: its codes are neither drawn as fonts here nor stripped
    // below.
    if (kind != Kind::Offset && ::HasMarkup(text))
      drawMarkup(*target, y, x, text);
    else
      target->drawText(x, y, text);
  }
  if (preview) {
    TxSpoolRecord r;
    // The spool holds one slot per line, cut without splitting a two-byte character. It carries no
    // position, which is why the preview pages are recorded as well.
    r.slot[0] = xCP949CutBytes(xPrintBytes(kind == Kind::Offset ? text : ::StripMarkup(text)), kSpoolSlotText);
    writeRecord(r);
  } else if (Mode == QLatin1String("TXT")) {
    writeTextLine(kind == Kind::Offset ? text : ::StripMarkup(text));
  }
}

void TxPrtOn::PrintLine(int line, int col, const QString& text) { print(Kind::Plain, line, col, text, 0, 0); }

void TxPrtOn::PrintOffset(int line, int col, const QString& text, int dy, int dx) {
  print(Kind::Offset, line, col, text, dy, dx);
}

void TxPrtOn::PrintScaled(int line, int col, const QString& text, double dLine, double dCol) {
  print(Kind::Scaled, line, col, text, dLine, dCol);
}

void TxPrtOn::PrintMarkup(int y, int x, const QString& text) {
  // Takes dots, not lines and columns, and acts only in "PRT", because BeginOutput leaves m_canvas
  // null in the other modes.
  if (m_canvas) drawMarkup(*m_canvas, y, x, text);
}

void TxPrtOn::drawMarkup(TxPrtCanvas& canvas, int y, int x, const QString& text) {
  const auto advance = [this](const QString& piece) {
    // The pen moves by CP949 bytes on the page grid, whatever the point size, so a large heading
    // does not shift what follows. " 현금영수증" is 11 bytes: at 80 columns on 4676 dots it advances
    // 642.
    return CharsPerLine > 0 ? static_cast<int>(qint64(xCP949Length(piece)) * PageWidthDots / CharsPerLine) : 0;
  };
  for (const TMarkupPiece& p : xSplitMarkup(text)) {
    if (!p.kind) {
      canvas.drawText(x, y, p.text);
      x += advance(p.text);
      continue;
    }
    const TxPrtFont saved = canvas.font();
    TxPrtFont f = saved;
    f.pointSize = p.size;
    // B, U, J and W set all three styles, overriding the page font; F keeps the page's styles.
    switch (p.kind) {
      case 'B':
        f.bold = true;
        f.italic = false;
        f.underline = false;
        break;
      case 'U':
        f.bold = false;
        f.italic = false;
        f.underline = true;
        break;
      case 'J':
        f.bold = true;
        f.italic = true;
        f.underline = false;
        break;
      case 'W':
        f.bold = true;
        f.italic = false;
        f.underline = true;
        break;
      default:
        break;  // F: size only
    }
    canvas.setFont(f);
    canvas.drawText(x, y, p.text);
    // Restored before the next piece, so a code's font ends at its "#L".
    canvas.setFont(saved);
    x += advance(p.text);
  }
}

void TxPrtOn::NewPage() {
  ++PageCount;
  Line = 0;
  if (Mode == QLatin1String("PRT")) {
    if (m_canvas) m_canvas->newSheet();
  } else if (Mode == QLatin1String("SCR")) {
    writeMarker(".NewPage");
    // Line numbers start over on the new page, so the comparison with the line before must too.
    m_previewLine = -1;
  }
}

namespace {

// Decides by the token, not by title or value, so the title row and the value rows skip the same
// entries. Tokens that are blank, hold "_" or hold ".SEQ" in any letter case get no column.
bool excelCell(const TFillItem& t) {
  return !xIsBlank(t.token) && !t.token.contains(QLatin1Char('_')) &&
         !t.token.contains(QStringLiteral(".SEQ"), Qt::CaseInsensitive);
}

// Splits the row's bytes into at most nine slots at character boundaries;
// false when they do not fit.
bool packSlots(const QByteArray& row, TxSpoolRecord& r) {
  int at = 0;
  for (int i = 0; i < kSpoolSlots; ++i) {
    if (at >= row.size()) return true;
    const QByteArray rest = row.mid(at);
    // A slot may end a byte early to keep a two-byte character whole, so a row slightly under the
    // total capacity can still fail to fit.
    const int len = rest.size() <= kSpoolSlotText ? rest.size() : xCP949Boundary(rest, kSpoolSlotText);
    r.slot[i] = rest.left(len);
    at += len;
  }
  return at >= row.size();
}

}  // namespace

// Joins the trimmed cells with "||" after each one, the last included. With nine slots of 250
// bytes, ASCII cells of 1000, 1000 and 500 bytes need 2506; the width drops to 872, where 872 +
// 872 + 500 + 6 is exactly 2250.
TxSpoolRecord TxPrtOn::PackExcelRow(const QStringList& cellTexts) {
  QVector<QByteArray> full;
  int longest = 0;
  for (const QString& c : cellTexts) {
    full.append(xPrintBytes(xTrim(c)));
    longest = std::max(longest, static_cast<int>(full.back().size()));
  }
  // Too wide a row: every cell is cut to a common width, the widest that
  // lets the row fit, so every cell keeps its place and its beginning.
  for (int width = longest; width >= 0; --width) {
    QByteArray row;
    for (const QByteArray& c : full) row += (c.size() > width ? xCP949CutBytes(c, width) : c) + "||";
    // A fresh record for each width, because a failed packSlots leaves its slots filled.
    TxSpoolRecord r;
    if (packSlots(row, r)) return r;
  }
  // More than 1,125 cells cannot be held even empty.
  TxSpoolRecord r;
  // Keeps as many empty cells as fit, dropping the rest.
  QByteArray row;
  for (int i = 0; i < full.size() && row.size() + 2 <= kSpoolSlots * kSpoolSlotText; ++i) row += "||";
  packSlots(row, r);
  return r;
}

void TxPrtOn::ExcelRow(const TFillList& fill) {
  if (Mode != QLatin1String("EXC") || !m_spool.isOpen()) return;
  // A triple with a blank title still gets its (empty) title cell, so titles
  // and values stay in the same columns.
  if (m_excelRows == 0) {
    QStringList titles;
    for (const TFillItem& t : fill)
      if (excelCell(t)) titles.append(t.title);
    // Titles go through the same packing as values, but may be cut to a different width.
    writeRecord(PackExcelRow(titles));
    ++m_excelRows;
  }
  QStringList values;
  for (const TFillItem& t : fill)
    if (excelCell(t)) values.append(t.value);
  writeRecord(PackExcelRow(values));
  // The count includes the title row.
  ++m_excelRows;
}
