#pragma once
// The preview's picture of a page: what a job in preview mode put on its
// pages, at the place the printer puts it. TxPrtOn records every text of
// its "SCR" output here with the dots the printer canvas would get, and the
// sheet it would print on; the preview draws a page from it at any
// resolution, and the runs of a page (the non-blank pieces the printer
// draws, each where it starts) can be compared with what a PDF shows.
#include <QFontMetrics>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include "print/xPrtFont.h"

class QPaintDevice;

// The pieces of a line the printer canvas draws: each run of characters
// other than the blank, with its distance in device pixels from the line's
// start. Blanks are never drawn (some Korean fixed-pitch fonts share the
// blank's glyph with control characters, and a PDF would read them back).
struct TxTextRun {
  int offset = 0;
  QString text;
};
QVector<TxTextRun> xTextRuns(const QString& text, const QFontMetrics& fm);

// The font of a page font on a device (fixed pitch, the point size, at
// least 1 point).
QFont xPrtQFont(const TxPrtFont& font);

struct TxPreviewText {
  int page = 1;  // 1-based page of the job
  int x = 0;     // dots of the printable area, as the canvas gets them
  int y = 0;     // the text's top
  QString text;
  TxPrtFont font;
  // Put at a place of its own: a column other than the first, a shift, or
  // a line not below the one before (a memo of lines cannot show it).
  bool placed = false;
};

// The sheet of the job's printer: its resolution, the paper and the
// printable area within it (the printer's margins), all in dots.
struct TxPreviewSheet {
  int dpi = 600;
  QSize paper{4961, 7016};                // A4
  QRect printable{142, 136, 4676, 6744};  // the default page of a PC without a printer
};

// One run of a page as it appears on the paper: its top-left corner in
// pixels of the given resolution, from the paper's top-left corner.
struct TxPreviewRun {
  QPointF at;
  QString text;
  TxPrtFont font;
};

class TxPreviewPages {
 public:
  TxPreviewSheet Sheet;
  QVector<TxPreviewText> Texts;
  // The job asked for its pages to be drawn as sheets (forms on paper).
  bool DrawPages = false;

  void clear() {
    Texts.clear();
    DrawPages = false;
  }
  // True when page n is shown as a sheet: the job asked for it, or the page
  // holds a placed text.
  bool DrawnAsSheet(int page) const;
  // The runs of page n at `dpi` pixels per inch.
  QVector<TxPreviewRun> Runs(int page, double dpi = 96) const;
  // Page n drawn on white paper at `dpi` pixels per inch.
  QImage Render(int page, double dpi = 96) const;

 private:
  // A device of the sheet's resolution, for the metrics the printer uses.
  QFontMetrics sheetMetrics(const TxPrtFont& font) const;
};
