#pragma once
// The line-print engine of every report: one TxPrtOn per print job.
//
// PageSetUp shows the page set-up dialog (or takes the scripted choice of
// xPageSetupSeam.h) and fixes the output mode and the page grid; the job
// then places text on a grid of lines and columns:
//   "PRT"  drawn on a canvas: a QPrinter (a CUPS printer or a PDF file), or
//          a test's recording canvas
//   "SCR"  records of the preview spool (DOC/TOLVEN.TXT of the program folder),
//          and each text where the printer would put it (Preview)
//   "TXT"  lines of a CP949 text file with CR LF
//   "EXC"  rows of the Excel spool (same file as the preview)
// Pages are counted and broken automatically unless NoPaging is set.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

#include "print/xPreviewPage.h"
#include "print/xPrintForm.h"
#include "print/xPrtFont.h"

class QPrinter;

// ---- canvas ----------------------------------------------------------------------

// Where printer-mode output is drawn, in printer dots of the job's page.
class TxPrtCanvas {
 public:
  virtual ~TxPrtCanvas() = default;
  // Begins the document; false when the device cannot print.
  virtual bool beginDoc(const QString& title) = 0;
  virtual void newSheet() = 0;
  virtual void endDoc() = 0;
  virtual bool aborted() const { return false; }
  virtual void setFont(const TxPrtFont& font) = 0;
  virtual TxPrtFont font() const = 0;
  // Draws the text with its top at y.
  virtual void drawText(int x, int y, const QString& text) = 0;
};

// Records what is drawn where (tests, scripts).
class TxRecordingCanvas : public TxPrtCanvas {
 public:
  struct Item {
    int sheet = 0;  // 0-based sheet number
    int x = 0;
    int y = 0;
    QString text;
    TxPrtFont font;
  };
  bool beginDoc(const QString& title) override;
  void newSheet() override { ++m_sheets; }
  void endDoc() override { m_ended = true; }
  void setFont(const TxPrtFont& font) override { m_font = font; }
  TxPrtFont font() const override { return m_font; }
  void drawText(int x, int y, const QString& text) override;

  // False from beginDoc when set (a printer that cannot start a document).
  bool failBegin = false;
  const QVector<Item>& items() const { return m_items; }
  int sheets() const { return m_sheets + (m_began ? 1 : 0); }
  const QString& title() const { return m_title; }
  bool began() const { return m_began; }
  bool ended() const { return m_ended; }

 private:
  QVector<Item> m_items;
  TxPrtFont m_font;
  QString m_title;
  int m_sheets = 0;
  bool m_began = false;
  bool m_ended = false;
};

// Draws on a QPrinter (owned) through a QPainter.
class TxPrinterCanvas : public TxPrtCanvas {
 public:
  explicit TxPrinterCanvas(std::unique_ptr<QPrinter> printer);
  ~TxPrinterCanvas() override;
  bool beginDoc(const QString& title) override;
  void newSheet() override;
  void endDoc() override;
  bool aborted() const override;
  void setFont(const TxPrtFont& font) override;
  TxPrtFont font() const override { return m_font; }
  void drawText(int x, int y, const QString& text) override;
  QPrinter* printer() const { return m_printer.get(); }

 private:
  struct Painter;
  std::unique_ptr<QPrinter> m_printer;
  std::unique_ptr<Painter> m_painter;
  TxPrtFont m_font;
};

// ---- printers ----------------------------------------------------------------------

// The installed printers (CUPS) in the system's order. Tests may replace the
// list; an empty replacement means "no printer installed".
QStringList xInstalledPrinters();
QString xDefaultPrinterName();
void xSetInstalledPrintersForTest(const QStringList* names);  // nullptr: the system's

// The PDF printer is offered after the installed printers: its index in the
// printer list is the number of installed printers.
QString xPdfPrinterName();  // "PDF 파일"

// A QPrinter for an entry of the printer list (index -1: the default
// printer; the last index: the PDF printer writing `pdfFile`), with the
// orientation set. nullptr when there is no such printer.
std::unique_ptr<QPrinter> xMakePrinter(int index, bool landscape, const QString& pdfFile = QString());

// ---- spool file ---------------------------------------------------------------------

inline constexpr int kSpoolSlots = 9;
inline constexpr int kSpoolSlotText = 250;
inline constexpr int kSpoolRecordBytes = kSpoolSlots * (kSpoolSlotText + 1);  // 2,259

// The spool file of the preview and the Excel mode: DOC/TOLVEN.TXT in the
// program folder (DOC is created when missing).
QString xSpoolFilePath();

// One record: nine slots of a length byte and 250 bytes of CP949 text.
struct TxSpoolRecord {
  QByteArray slot[kSpoolSlots];
  QByteArray toBytes() const;
  static TxSpoolRecord fromBytes(const QByteArray& bytes);
  // The slot texts joined (an Excel row).
  QByteArray joined() const;
};

// The records of a spool file (an unreadable or missing file gives none; a
// short last record is dropped).
QVector<TxSpoolRecord> xReadSpool(const QString& path);

// CP949 bytes of a text for print output: characters the code page cannot
// hold become "?" of their width (print output only; never used for data).
QByteArray xPrintBytes(const QString& text);

// ---- the engine ------------------------------------------------------------------------

// The page set-up a report asks of its print job: the font and grid, the
// margins in lines and columns, the orientation and the range choices. A
// report holds it and hands it to its TxPrtOn whole.
struct TxPageSetUp {
  QString FontName;
  int FontSize = 0;
  int LPI = 0;
  QString CPI;
  int TopMargin = 0;
  int LeftMargin = 0;
  int BottomMargin = 0;
  bool Landscape = false;
  bool RangeFree = false;
  bool FromStart = false;
  bool NoPreview = false;
};

class TxPrtOn : public TxPageSetUp {
 public:
  TxPrtOn();
  ~TxPrtOn();
  TxPrtOn(const TxPrtOn&) = delete;
  TxPrtOn& operator=(const TxPrtOn&) = delete;

  int Line = 0;
  QString PrinterName;
  bool AutoPrint = false;
  QString Mode;
  QString RangeKind;
  QString Range;
  QString TextFile;
  int Copies = 0;
  int LeftFine = 0;
  int TopFine = 0;
  int PageHeightDots = 0;
  int PageWidthDots = 0;
  int CharsPerLine = 0;
  int LinesPerPage = 0;
  int LastLine = 0;
  QString LoopMenu;
  bool Bold = false;
  int PageCount = 0;
  bool ExcelAllowed = false;
  bool NoPaging = false;

  // Set by PageSetUp beyond the fields above: the PDF file of the PDF
  // printer, the chosen printer's list index (-1 default), landscape as
  // chosen, the page font, and whether the result window (preview, Excel
  // export) is shown at the end (false for scripted runs unless asked).
  QString PdfFile;
  int PrinterIndex = -1;
  bool LandscapeChosen = false;
  TxPrtFont PageFont;
  bool ShowResult = true;
  // Draws "PRT" output here instead of a printer (not owned; scripted runs).
  TxPrtCanvas* ScriptCanvas = nullptr;
  // Set by PageSetUp: the sheet of the chosen printer (resolution, paper,
  // printable area), which the preview draws.
  TxPreviewSheet Sheet;
  // "SCR": every text of the job at the dots the printer canvas would get
  // (filled from BeginOutput on). A printer of forms sets DrawPages so that
  // every page shows as its sheet.
  TxPreviewPages Preview;

  // Runs the page set-up for the print-form name (dialog or scripted
  // choice) and takes over its results. Returns true.
  bool PageSetUp(const QString& formName);

  // Opens the output of Mode: "PRT" begins the document titled `title`,
  // "SCR" creates the spool and writes ".TopPage", "TXT" creates TextFile,
  // "EXC" creates the spool. False (output closed) when it cannot be opened;
  // the reason is in OutputError().
  bool BeginOutput(const QString& title, const QString& spoolFile);
  // "PRT" ends the document, "SCR" writes ".EndPage"; closes the files.
  void EndOutput();
  QString OutputError() const { return m_error; }
  // True when the printer was aborted.
  bool Aborted() const;
  // The canvas of the open "PRT" output (nullptr otherwise).
  TxPrtCanvas* Canvas() const { return m_canvas; }

  void PrintLine(int line, int col, const QString& text);
  void PrintOffset(int line, int col, const QString& text, int dy, int dx);
  void PrintScaled(int line, int col, const QString& text, double dLine, double dCol);
  void ExcelRow(const TFillList& fill);
  void NewPage();
  int GetLine() const { return Line; }
  int LineToY(int line) const;
  int ColToX(int col) const;
  void PrintMarkup(int y, int x, const QString& text);
  static bool HasMarkup(const QString& text) { return ::HasMarkup(text); }
  static char MarkupKind(const QString& text) { return ::MarkupKind(text); }
  static QString StripMarkup(const QString& text) { return ::StripMarkup(text); }

  // Packs one Excel row (cells already joined with "||") into a record:
  // every cell is kept; when the row is longer than the nine slots hold,
  // the longest cells are shortened until it fits.
  static TxSpoolRecord PackExcelRow(const QStringList& cells);

 private:
  enum class Kind { Plain, Offset, Scaled };
  class PreviewCanvas;
  void drawMarkup(TxPrtCanvas& canvas, int y, int x, const QString& text);
  void print(Kind kind, int line, int col, const QString& text, double d1, double d2);
  void writeRecord(const TxSpoolRecord& r);
  void writeMarker(const char* marker);
  void writeTextLine(const QString& text);

  QFile m_spool;
  QFile m_text;
  std::unique_ptr<TxPrtCanvas> m_ownCanvas;
  TxPrtCanvas* m_canvas = nullptr;
  int m_excelRows = 0;
  int m_previewLine = -1;  // the line of the last text of the page in preview
  std::unique_ptr<PreviewCanvas> m_previewCanvas;
  QString m_error;
};
