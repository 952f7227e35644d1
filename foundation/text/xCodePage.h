#pragma once
// The CP949 boundary.
//
// Screens and logic work in QString. Everything that is stored or sent
// (tables, INI files, templates, print output, port and network messages)
// is CP949: Microsoft's code page 949 (Unified Hangul Code), which Qt/ICU
// call "windows-949". Never use the converter names "cp949" or "EUC-KR":
// in ICU they are a different, smaller table (no 똠, no 햏).
//
// Widths, lengths and positions of the byte rules count CP949 bytes:
// ASCII (and U+0080) is one byte, every other character CP949 holds is two.
// A byte 0x81..0xFE starts a two-byte character; the rules here never cut
// between its two bytes. A character that CP949 cannot hold (emoji, ₩,
// no-break space ...) is measured as two bytes so that a QString keeps
// every character through the byte rules; such text is refused when it is
// converted with xToCP949 (ok = false), never turned into "?".
//
// Positions in this header are 0-based byte offsets; the 1-based positions
// of the text rules live in xText.h.

#include <QByteArray>
#include <QString>

// ---- conversion -----------------------------------------------------------

// True when every character of the text has a CP949 form.
bool xCanEncodeCP949(const QString& text);

// The characters of the text that CP949 cannot hold, each once, in order of
// first appearance (empty when the text is fine). For messages such as
// "'😀' 문자는 사용할 수 없습니다".
QString xCP949Unencodable(const QString& text);

// The CP949 bytes of the text. When a character cannot be held the result
// is EMPTY and *ok is false: callers must check ok (or xCanEncodeCP949
// first) and refuse the text; nothing is ever stored as "?".
QByteArray xToCP949(const QString& text, bool* ok = nullptr);

// The text of CP949 bytes. Byte sequences that are not CP949 become
// U+FFFD and *ok is false (a lone lead byte at the end is dropped, also
// with ok false); the rest of the text is decoded.
QString xFromCP949(const QByteArray& bytes, bool* ok = nullptr);

// ---- byte rules on QString (measuring the CP949 form) ---------------------

// Bytes the character with this code point takes in CP949: 1 for
// U+0000..U+0080 and U+F8F7 (which CP949 maps to 0xFF), 2 for everything
// else (also for characters CP949 cannot hold).
int xCP949CharWidth(char32_t ucs);

// Length of the text in CP949 bytes.
int xCP949Length(const QString& text);

// The longest head of the text of at most width bytes (a two-byte
// character that would be cut in half is left out, so the result may be one
// byte short). Width <= 0 gives "".
QString xCP949Left(const QString& text, int width);

// The characters that lie wholly inside the byte range [start, start+width)
// (0-based). A two-byte character cut by either edge is left out. width < 0
// means "to the end".
QString xCP949Mid(const QString& text, int start, int width = -1);

// Exactly `width` bytes (for width > 0): the text cut to its head of at
// most width bytes, then `fill` added on the right / left / both sides
// until the width is reached (left side gets the smaller half when
// centring). A fill that takes two bytes is used while it fits and blanks
// make up the rest. Width <= 0 gives "".
QString xCP949PadRight(const QString& text, int width, QChar fill = QLatin1Char(' '));
QString xCP949PadLeft(const QString& text, int width, QChar fill = QLatin1Char(' '));
QString xCP949PadCenter(const QString& text, int width, QChar fill = QLatin1Char(' '));

// ---- byte rules on CP949 bytes (for table, file and port writers) ---------

// True for a byte that starts a two-byte character (0x81..0xFE).
inline bool xCP949IsLead(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  return b >= 0x81 && b <= 0xFE;
}

// The largest character boundary at or before byte offset pos, scanning by
// the lead-byte rule from the start of the bytes (pos is clamped to
// 0..size). A lead byte at the very end counts as a character of its own.
int xCP949Boundary(const QByteArray& bytes, int pos);

// The bytes cut to at most width bytes at a character boundary.
QByteArray xCP949CutBytes(const QByteArray& bytes, int width);

// Exactly `width` bytes (width > 0): cut at a boundary, then filled with
// the one-byte `fill` on the right / left / both sides (left gets the
// smaller half). Width <= 0 gives an empty array.
QByteArray xCP949PadRightBytes(const QByteArray& bytes, int width, char fill = ' ');
QByteArray xCP949PadLeftBytes(const QByteArray& bytes, int width, char fill = ' ');
QByteArray xCP949PadCenterBytes(const QByteArray& bytes, int width, char fill = ' ');
