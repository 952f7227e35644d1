/*
 * Converts between QString and CP949 bytes, and measures, cuts and pads text by byte width. The
 * conversions use one encoder and one decoder per thread and must read the error flag after each
 * run. The QString rules measure through xCP949CharWidth alone, so they work without a converter
 * and also accept text that could not be encoded. The byte-array rules cut through xCP949Boundary,
 * which has to walk from the first byte.
 */
#include "text/xCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr const char* kCodec = "windows-949";

// ICU converters are not free to open, so each thread keeps one. The error
// flag of a Qt/ICU converter is sticky (resetState does not clear it), so a
// converter that saw an error is thrown away and the next call opens a
// fresh one.
QStringEncoder& encoder() {
  thread_local std::optional<QStringEncoder> enc;
  // Stateless makes each call stand alone: half a character at the end of one input is not carried
  // into the next.
  if (!enc || enc->hasError()) enc.emplace(kCodec, QStringConverter::Flag::Stateless);
  return *enc;
}

QStringDecoder& decoder() {
  thread_local std::optional<QStringDecoder> dec;
  if (!dec || dec->hasError()) dec.emplace(kCodec, QStringConverter::Flag::Stateless);
  return *dec;
}

// Length in QChar units of the character starting at index i (2 for a
// surrogate pair).
inline qsizetype charUnits(const QString& s, qsizetype i) {
  if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) return 2;
  return 1;
}

// A surrogate pair has no single code unit to look up, so it is given two bytes here; the other
// characters go through the width rule.
inline int widthAt(const QString& s, qsizetype i, qsizetype units) {
  if (units == 2) return 2;
  return xCP949CharWidth(s.at(i).unicode());
}

// Index (in QChar units) of the end of the longest head of at most width
// bytes, and that head's byte length.
qsizetype headEnd(const QString& s, int width, int* bytes) {
  // Stops at the first character that does not fit, even if a narrower one follows. With width 3,
  // "가나" takes 가 (2 bytes), finds that 나 would make 4, and returns index 1 with 2 bytes used.
  int used = 0;
  qsizetype i = 0;
  while (i < s.size()) {
    const qsizetype u = charUnits(s, i);
    const int w = widthAt(s, i, u);
    if (used + w > width) break;
    used += w;
    i += u;
  }
  if (bytes) *bytes = used;
  return i;
}

QString repeatFill(QChar fill, int bytes) {
  const int fw = xCP949CharWidth(fill.unicode());
  QString out;
  // A two-byte fill over 5 bytes goes in twice and leaves 1 byte, which the blank below takes. The
  // width is at least 1, so the loop ends.
  while (bytes >= fw) {
    out += fill;
    bytes -= fw;
  }
  if (bytes > 0) out += QString(bytes, QLatin1Char(' '));
  return out;
}

}  // namespace

// ---- conversion -----------------------------------------------------------

bool xCanEncodeCP949(const QString& text) {
  bool ok = false;
  xToCP949(text, &ok);
  return ok;
}

QString xCP949Unencodable(const QString& text) {
  if (xCanEncodeCP949(text)) return {};
  QString bad;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype u = charUnits(text, i);
    const QString ch = text.mid(i, u);
    // Tests whole characters, since one half of a surrogate pair could not be encoded by itself.
    if (!xCanEncodeCP949(ch) && !bad.contains(ch)) bad += ch;
    i += u;
  }
  return bad;
}

QByteArray xToCP949(const QString& text, bool* ok) {
  QStringEncoder& enc = encoder();
  // Qt converts only when the result of encode is turned into a QByteArray, so the error flag
  // means nothing before this line.
  QByteArray out = enc.encode(text);
  const bool good = !enc.hasError();
  if (ok) *ok = good;
  if (!good) return {};
  return out;
}

QString xFromCP949(const QByteArray& bytes, bool* ok) {
  QStringDecoder& dec = decoder();
  QString out = dec.decode(bytes);
  // Unlike xToCP949, the text is returned on failure too, with its replacement characters.
  if (ok) *ok = !dec.hasError();
  return out;
}

// ---- byte rules on QString -------------------------------------------------

int xCP949CharWidth(char32_t ucs) {
  if (ucs <= 0x80 || ucs == 0xF8F7) return 1;
  return 2;
}

int xCP949Length(const QString& text) {
  int n = 0;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype u = charUnits(text, i);
    n += widthAt(text, i, u);
    i += u;
  }
  return n;
}

QString xCP949Left(const QString& text, int width) {
  if (width <= 0) return {};
  return text.left(headEnd(text, width, nullptr));
}

QString xCP949Mid(const QString& text, int start, int width) {
  if (start < 0) {
    // The part of the range before the text uses up width: start -2 with width 5 becomes start 0
    // with width 3. A negative width keeps its meaning of "to the end".
    if (width >= 0) width = std::max(0, width + start);
    start = 0;
  }
  // Computed in 64 bits so that a large start plus width cannot overflow.
  const qint64 end = width < 0 ? std::numeric_limits<qint64>::max() : qint64(start) + width;
  qsizetype from = -1, to = -1;
  int pos = 0;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype u = charUnits(text, i);
    const int w = widthAt(text, i, u);
    // For "가나다" with start 1 and width 4 the range is [1, 5): 가 begins before it, 다 ends at 6, and
    // only 나 at [2, 4) is kept.
    if (pos >= start && pos + w <= end) {
      if (from < 0) from = i;
      to = i + u;
    } else if (pos >= end) {
      break;
    }
    pos += w;
    i += u;
  }
  if (from < 0) return {};
  return text.mid(from, to - from);
}

QString xCP949PadRight(const QString& text, int width, QChar fill) {
  if (width <= 0) return {};
  int used = 0;
  const QString head = text.left(headEnd(text, width, &used));
  return head + repeatFill(fill, width - used);
}

QString xCP949PadLeft(const QString& text, int width, QChar fill) {
  if (width <= 0) return {};
  int used = 0;
  const QString head = text.left(headEnd(text, width, &used));
  return repeatFill(fill, width - used) + head;
}

QString xCP949PadCenter(const QString& text, int width, QChar fill) {
  if (width <= 0) return {};
  int used = 0;
  const QString head = text.left(headEnd(text, width, &used));
  // Width 7 around 2 used bytes gives 2 on the left and 3 on the right.
  const int left = (width - used) / 2;
  return repeatFill(fill, left) + head + repeatFill(fill, width - used - left);
}

// ---- byte rules on CP949 bytes ---------------------------------------------

int xCP949Boundary(const QByteArray& bytes, int pos) {
  const int size = int(bytes.size());
  pos = std::clamp(pos, 0, size);
  int i = 0;
  // Starts at the first byte because a second byte can also lie in the lead range, so the bytes
  // near pos do not tell where a character begins. For "A가" and pos 2 the walk stops at 1.
  while (i < pos) {
    const int len = (xCP949IsLead(bytes[i]) && i + 1 < size) ? 2 : 1;
    if (i + len > pos) break;
    i += len;
  }
  return i;
}

QByteArray xCP949CutBytes(const QByteArray& bytes, int width) {
  if (width <= 0) return {};
  return bytes.left(xCP949Boundary(bytes, width));
}

QByteArray xCP949PadRightBytes(const QByteArray& bytes, int width, char fill) {
  if (width <= 0) return {};
  QByteArray out = xCP949CutBytes(bytes, width);
  // The cut never exceeds width, so this count is zero or more.
  out.append(width - out.size(), fill);
  return out;
}

QByteArray xCP949PadLeftBytes(const QByteArray& bytes, int width, char fill) {
  if (width <= 0) return {};
  const QByteArray head = xCP949CutBytes(bytes, width);
  return QByteArray(width - head.size(), fill) + head;
}

QByteArray xCP949PadCenterBytes(const QByteArray& bytes, int width, char fill) {
  if (width <= 0) return {};
  const QByteArray head = xCP949CutBytes(bytes, width);
  const int left = int(width - head.size()) / 2;
  return QByteArray(left, fill) + head + QByteArray(width - head.size() - left, fill);
}
