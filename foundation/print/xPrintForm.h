#pragma once
// Print templates: plain CP949 text files in the data root's sys folder that
// lay out every printed page, the loader, the line filler and the inline
// font codes ("#F20 현금영수증#L").
//
// A template is loaded into N + 1 line slots (0..N); a report fills a line's
// placeholders (tokens such as ".DATE" or ".DQD07") with its values and
// hands the line to the print engine (xPrtOn.h). All widths count CP949
// bytes.
#include <QString>
#include <QStringList>
#include <QVector>

// One entry of a fill list: the token as written in the template, the value
// that replaces it (already formatted by the caller) and the column heading
// the Excel mode of the print engine writes.
struct TFillItem {
  QString token;
  QString value;
  QString title;
};
using TFillList = QVector<TFillItem>;

// Bytes a template line keeps from the file, and bytes a slot may hold.
inline constexpr int kPrintFormLineBytes = 254;
inline constexpr int kPrintFormSlotBytes = 255;

// The template file of a print-form name in the data root's sys folder:
// "<name>.TXT" (no extension added when the name already holds a "."),
// found without regard to letter case.
QString xPrintFormPath(const QString& formName);

// Reads the template into lines[0..n] (the list is resized to n + 1; slots
// past the end of the file are empty). A file line keeps at most 254 bytes,
// cut before a two-byte character that would be split. Cut markers ".FCUT"
// and ".WCUT" on lines 0..n-4 are moved to "#FCUT" five lines below
// (six when xWindowsKind() is "XP") and "#WCUT" four lines below; a target
// past line n lands on line n. When the file does not exist, shows the
// missing-template message and returns false. A file that cannot be read
// also gives false, with a message naming it.
bool xLoadPrintForm(const QString& fileName, QStringList& lines, int n);

// The loader's work on lines already read (slots 0..n): the marker moves.
void xMoveCutMarkers(QStringList& lines, int n, const QString& windowsKind);

// Every listed token replaced by its value, in the caller's order, matched
// without regard to Latin letter case. Per occurrence, left to right: a longer
// value takes the blanks after the token when enough follow and a blank still
// parts it from a following word, figure or token (a token whose value begins
// with a blank brings its own), so the rest keeps its columns and two columns
// never run together; a shorter value is padded to the token's width; else
// the value goes in whole and the rest moves right. Text inserted is never
// scanned again, so a value that holds its own token is filled once.
QString xFillTemplate(const QString& line, const TFillList& fill);

// ---- inline font codes -------------------------------------------------------

// One piece of a line with codes: plain text (kind 0) or the text of a code
// with its kind letter ('F', 'B', 'U', 'J', 'W') and point size.
struct TMarkupPiece {
  QString text;
  char kind = 0;
  int size = 0;
};

// True when the line carries a code that prints: some kind letter K has
// "#K" (not as part of "PRT#K") and the line holds "#L"; and the code
// handled next starts its size with a digit 0..8 followed by a digit, and
// has a "#L" after it. Otherwise the line prints as plain text.
bool HasMarkup(const QString& text);
// The kind letter handled next: 'W' when the line holds a "#W" code, else the
// first of F, B, U, J the line holds; 0 when the line carries no code.
char MarkupKind(const QString& text);
// The line split into plain pieces and code pieces, left to right.
QVector<TMarkupPiece> xSplitMarkup(const QString& text);
// Every code replaced by blanks of the same width: "#", the kind letter and
// the size become four blanks, "#L" two; the columns of the line are kept.
QString StripMarkup(const QString& text);
