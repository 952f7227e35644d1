/*
 * Formats, parses, cuts and wraps the text of screens, lists and prints. Columns are counted in
 * CP949 bytes through xCodePage, and positions given by callers are 1-based until xCopyBytes or
 * xSplitWidth turns them into offsets. The date and time functions cut fixed columns with
 * xCopyBytes and read them with xStrToInt, which gives 0 for a field without digits, so range
 * checks come after the parsing. Masks are filled from the right for grouped numbers and from the
 * left for patterns. Functions that need the current date ask xToday and so follow an installed
 * clock.
 */
#include "text/xText.h"
#include "text/xMaskWide.h"

#include "text/xClock.h"
#include "text/xCodePage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Covers the blank and all control characters below it, tabs and line breaks included. Wider
// spaces such as the no-break space are kept.
inline bool isTrimmed(QChar c) { return c.unicode() <= 0x20; }
// ASCII digits only; full-width digits count as ordinary characters.
inline bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
inline bool isLineBreak(QChar c) { return c.unicode() == '\r' || c.unicode() == '\n'; }

inline char16_t foldLatin(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + ('a' - 'A')) : c; }

// QChar units of the character starting at index i (2 for a surrogate pair).
inline qsizetype unitsAt(const QString& s, qsizetype i) {
  if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) return 2;
  return 1;
}

inline int textWidthAt(const QString& s, qsizetype i) {
  return unitsAt(s, i) == 2 ? 2 : xCP949CharWidth(s.at(i).unicode());
}

// Index of the first character that starts at or after byte offset pos
// (0-based). A character that straddles pos is skipped.
qsizetype indexAtOrAfter(const QString& s, qint64 pos) {
  // In "가나" offset 1 falls inside 가, so the walk goes on to byte 2 and returns the index of 나.
  qint64 b = 0;
  qsizetype i = 0;
  while (i < s.size() && b < pos) {
    b += textWidthAt(s, i);
    i += unitsAt(s, i);
  }
  return i;
}

// Index of the end of the last character that ends at or before byte
// offset pos (0-based).
qsizetype indexAtOrBefore(const QString& s, qint64 pos) {
  // In "가나" offset 3 falls inside 나, so the walk stops behind 가 at index 1.
  qint64 b = 0;
  qsizetype i = 0;
  while (i < s.size()) {
    const int w = textWidthAt(s, i);
    if (b + w > pos) break;
    b += w;
    i += unitsAt(s, i);
  }
  return i;
}

// The byte at 1-based position k when it is a one-byte character there;
// character 0 otherwise.
QChar byteAt(const QString& s, int k) {
  // The cut is empty when k lies past the end or on half of a two-byte character, so
  // xNormalizeDate can test a column without checking the length first.
  const QString c = xCopyBytes(s, k, 1);
  return c.size() == 1 ? c.at(0) : QChar();
}

QString twoDigits(qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// The sign is taken off first so that the divisions see a magnitude: -90 gives "-00:01:30". Hours
// are not wrapped at 24 and take more than two digits when needed.
QString clockText(qint64 seconds) {
  QString sign;
  if (seconds < 0) {
    sign = QStringLiteral("-");
    seconds = -seconds;
  }
  return sign + twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + QLatin1Char(':') +
         twoDigits(seconds % 60);
}

// "HH:MM" / "HH:MM:SS" as seconds: bytes 1-2, 4-5 and 7-8.
qint64 clockSeconds(QString t) {
  if (xStrLength(t) == 5) t += QStringLiteral(":00");
  // The separators are not looked at, only the columns: "01:02:03" gives 3600 + 120 + 3 = 3723. A
  // field without digits counts as 0.
  return qint64(xStrToInt(xCopyBytes(t, 1, 2))) * 3600 + qint64(xStrToInt(xCopyBytes(t, 4, 2))) * 60 +
         xStrToInt(xCopyBytes(t, 7, 2));
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table, so callers must have checked that it is 1 to 12.
int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && isLeapYear(y)) return 29;
  return days[m - 1];
}

QStringList splitLines(const QString& text) {
  // The pair "\r\n" stands first so that it splits once; otherwise it would leave an empty line
  // between its two characters.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  return text.split(breaks);
}

}  // namespace

// ---- text ------------------------------------------------------------------

QString xTrim(const QString& text) {
  // The second loop stops at a, so text of blanks only gives an empty result.
  qsizetype a = 0, b = text.size();
  while (a < b && isTrimmed(text.at(a))) ++a;
  while (b > a && isTrimmed(text.at(b - 1))) --b;
  return text.mid(a, b - a);
}

QString xTrimRight(const QString& text) {
  qsizetype b = text.size();
  while (b > 0 && isTrimmed(text.at(b - 1))) --b;
  return text.left(b);
}

QString xTrimLeft(const QString& text) {
  qsizetype a = 0;
  while (a < text.size() && isTrimmed(text.at(a))) ++a;
  return text.mid(a);
}

// The empty-date constant is compared untrimmed and counts as blank; through this xStrToInt gives
// 0 for it.
bool xIsBlank(const QString& text) { return text == QLatin1String(xEmptyDate) || xTrim(text).isEmpty(); }

QString xSpaces(int n) { return n > 0 ? QString(n, QLatin1Char(' ')) : QString(); }

int xStrLength(const QString& text) { return xCP949Length(text); }

QString xPadRight(const QString& text, int width, QChar fill) {
  // A null fill character stands for a blank.
  return xCP949PadRight(text, width, fill.isNull() ? QLatin1Char(' ') : fill);
}

QString xPadLeft(const QString& text, int width, QChar fill) {
  return xCP949PadLeft(text, width, fill.isNull() ? QLatin1Char(' ') : fill);
}

QString xIntPadLeft(qint64 value, int width, QChar fill) { return xPadLeft(QString::number(value), width, fill); }

QString xFloatToStr(double number) {
  if (std::isnan(number)) return QStringLiteral("NAN");
  if (std::isinf(number)) return number < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // Also catches negative zero, which would otherwise print with a sign.
  if (number == 0) return QStringLiteral("0");

  // Shortest digits that read back as the same double, e.g. "1.2345e+02".
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);
  const auto ePos = sci.find('e');
  std::string mantissa = sci.substr(0, ePos);
  // The exponent text keeps its sign, as in "+02", which stoi accepts.
  const int exp = std::stoi(sci.substr(ePos + 1));
  bool negative = false;
  if (mantissa.front() == '-') {
    negative = true;
    mantissa.erase(0, 1);
  }
  // From here the number is its bare digits plus the exponent of the first one: 123.45 is "12345"
  // with exponent 2.
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;

  std::string out;
  // Outside this range the exponent form is used: 1e15 gives "1E15" and 0.0000015 gives "1.5E-6".
  if (exp >= 15 || exp < -5) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += '.' + digits.substr(1);
    out += 'E' + std::to_string(exp);
  } else if (exp >= 0) {
    // 1200 has digits "12" and exponent 3, so two zeros are added. 123.45 has more digits than its
    // whole part and gets its point after the third.
    if (int(digits.size()) <= exp + 1) {
      out = digits + std::string(exp + 1 - digits.size(), '0');
    } else {
      out = digits.substr(0, exp + 1) + '.' + digits.substr(exp + 1);
    }
  } else {
    // 0.00012 has digits "12" and exponent -4, so three zeros go between the point and the digits.
    out = "0." + std::string(-exp - 1, '0') + digits;
  }
  if (negative) out.insert(out.begin(), '-');
  return QString::fromLatin1(out.c_str());
}

QString xFloatPadLeft(int width, QChar fill, double number) {
  return xPadLeft(xTrim(xFloatToStr(number)), width, fill);
}

QString xCenterStr(const QString& text, int width) {
  // Both sides get the same number of blanks, so an odd remainder leaves the result one byte
  // short: "abc" in 6 gives one blank on each side. Text that is too wide is returned uncut.
  const int k = (width - xStrLength(text)) / 2;
  if (k <= 0) return text;
  return xSpaces(k) + text + xSpaces(k);
}

QString xCopyBytes(const QString& text, int start, int count) {
  // A start below 1 moves to 1 and keeps the full count, whereas xCP949Mid would shorten the
  // width. A negative count reads to the end.
  if (start < 1) start = 1;
  return xCP949Mid(text, start - 1, count);
}

QString xCopyPad(const QString& text, int start, int count) {
  const int length = xStrLength(text);
  // A count of 0 asks for as many bytes as the whole text has.
  const int n = count == 0 ? length : count;
  QString t = text;
  // When the range runs past the text, n blanks fill it for a start inside the text or directly
  // behind it: "ABC" from 2 for 4 gives "BC" and two blanks.
  if (qint64(length) < qint64(start) + count - 1) t += xSpaces(n);
  if (n <= 0) return {};
  // The bytes [first, last) of the extended text; a character that either
  // edge cuts gives a blank for each of its bytes inside, so the result
  // keeps the asked width.
  const qint64 first = std::max(start, 1) - 1;
  const qint64 last = first + n;
  QString out;
  qint64 pos = 0;
  // Walks code points, so a surrogate pair is one character of two bytes. For "가나" from 2 for 2,
  // each character has one byte inside the range and the result is two blanks.
  for (const char32_t ucs : t.toUcs4()) {
    const int w = xCP949CharWidth(ucs);
    const qint64 end = pos + w;
    if (pos >= first && end <= last)
      out += QString::fromUcs4(&ucs, 1);
    else if (end > first && pos < last)
      out += xSpaces(int(std::min(end, last) - std::max(pos, first)));
    pos = end;
    if (pos >= last) break;
  }
  return out;
}

QString xReplaceAll(const QString& text, const QString& find, const QString& replacement) {
  // An empty search text would match everywhere without moving i, and the loop would not end.
  if (find.isEmpty()) return text;
  QString out;
  out.reserve(text.size());
  const qsizetype n = find.size();
  qsizetype i = 0;
  while (i < text.size()) {
    // Matching ignores case for A to Z only. A replacement is not scanned again, so xWrapTextBR
    // can turn "<br>" into "<BR>" although the two match each other.
    bool match = i + n <= text.size();
    for (qsizetype k = 0; match && k < n; ++k)
      match = foldLatin(text.at(i + k).unicode()) == foldLatin(find.at(k).unicode());
    if (match) {
      out += replacement;
      i += n;
    } else {
      out += text.at(i);
      ++i;
    }
  }
  return out;
}

QString xControlText(const QWidget* control) {
  if (!control) return {};
  if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
  // QPlainTextEdit does not derive from QTextEdit, so each needs its own cast.
  if (auto* e = qobject_cast<const QPlainTextEdit*>(control)) return e->toPlainText();
  if (auto* e = qobject_cast<const QTextEdit*>(control)) return e->toPlainText();
  if (auto* e = qobject_cast<const QComboBox*>(control)) return e->currentText();
  if (auto* e = qobject_cast<const QLabel*>(control)) return e->text();
  if (auto* e = qobject_cast<const QAbstractButton*>(control)) return e->text();
  return {};
}

QString xTextDotTrim(const QString& text) {
  // Trimming comes first so that a text of blanks becomes empty and gets no dot. Only the first
  // leading blank is replaced.
  QString t = xTrimRight(text);
  if (t.startsWith(QLatin1Char(' '))) t[0] = QLatin1Char('.');
  return t;
}

QString xTextDotTrim(const QWidget* control) { return xTextDotTrim(xControlText(control)); }

// ---- numbers ---------------------------------------------------------------

QString xDigitsOnly(const QString& text, bool keepMinus) {
  // The point is dropped, not applied: "-1,234.50" gives "123450", or "-123450" with keepMinus.
  // Text without a digit gives "0", so callers do not meet an empty string.
  QString digits;
  for (QChar c : text)
    if (isDigit(c)) digits += c;
  if (digits.isEmpty()) digits = QStringLiteral("0");
  if (keepMinus && xTrim(text).startsWith(QLatin1Char('-'))) digits.prepend(QLatin1Char('-'));
  return digits;
}

int xStrToInt(const QString& text) {
  if (xIsBlank(text)) return 0;
  QString t = xTrim(text);
  const qsizetype dot = t.indexOf(QLatin1Char('.'));
  // The fraction is cut off, not rounded: "1,234.9" gives 1234.
  if (dot >= 0) t.truncate(dot);
  if (t.isEmpty()) return 0;
  bool negative = false;
  qint64 value = 0;
  bool any = false;
  // One more than the largest int, because the smallest int has that magnitude. A positive result
  // is lowered by one at the end.
  constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (i == 0 && c == QLatin1Char('-')) {
      negative = true;
      continue;
    }
    // Commas and other characters are skipped, so "12abc" reads as 12. A minus sign counts only as
    // the first character.
    if (!isDigit(c)) continue;
    any = true;
    // Clamping at each digit keeps the product far below the qint64 limit however long the text
    // is.
    value = std::min(limit, value * 10 + (c.unicode() - '0'));
  }
  if (!any) return 0;
  if (negative) return int(-value);
  return int(std::min(value, limit - 1));
}

double xStrToFloat(const QString& text) {
  QString t = text;
  t.remove(QLatin1Char(','));
  t = xTrim(t);
  bool ok = false;
  // The C locale fixes the point as decimal sign whatever the system setting. The whole text must
  // be a number: "12abc" gives 0 here, while xStrToInt gives 12.
  const double v = QLocale::c().toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) return 0;
  return v;
}

qint64 xRoundToUnit(qint64 amount, qint64 unit) {
  if (unit == 0) return amount;
  if (unit < 0) unit = -unit;
  // Halves go up (toward plus infinity); the quotient is floored so that a
  // negative amount that already is a multiple of the unit stays as it is.
  const qint64 x = amount + unit / 2;
  // Division truncates toward zero, so a negative remainder needs one step down. With unit 100,
  // -1260 becomes -1210, then -12, then -13, giving -1300; -1250 becomes -1200 and stays there.
  qint64 q = x / unit;
  if (x % unit != 0 && x < 0) --q;
  return q * unit;
}

// ---- masks -------------------------------------------------------------------

QString xFormatMask(const QString& value, const QString& mask) {
  // Only a group of three behind a comma makes a number mask. "9999" is a pattern and fills from
  // the left without padding.
  if (mask.contains(QLatin1String(",999"))) return xFormatNumberMask(value, mask);
  return xFormatPatternMask(value, mask);
}

QString xFormatIntMask(qint64 value, const QString& mask) { return xFormatMask(QString::number(value), mask); }

QString xFormatMaskWide(const QString& value, const QString& mask) {
  const QString v = xTrim(value);
  const bool negative = v.startsWith(QLatin1Char('-'));
  if (!mask.contains(QStringLiteral(",999"))) {
    // A pattern mask copies the value from the left and stops at the mask's
    // end: a number longer than the mask (its sign, a leading zero, a
    // decimal) would lose its last bytes. Such a number comes out whole.
    const QString out = xFormatMask(value, mask);
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!number.match(v).hasMatch()) return out;
    // The pattern result is kept only if nothing was lost or added. "12.5" in "99" gives "12",
    // whose digits differ, so "12.5" is returned. "5" in "-99" gives "-5", whose sign differs, so
    // "5" is returned. "1234" in "99.99" passes as "12.34".
    const bool sameDigits = xDigitsOnly(out, false) == xDigitsOnly(v, false);
    const bool sameSign = out.trimmed().startsWith(QLatin1Char('-')) == negative;
    const bool samePoint = out.contains(QLatin1Char('.')) || !v.contains(QLatin1Char('.'));
    return sameDigits && sameSign && samePoint ? out : v;
  }
  const QString digits = xDigitsOnly(value, false);
  // The digits may fit the mask while the sign does not: the padding
  // would then cut the last digit off.
  const qsizetype point = mask.indexOf(QLatin1Char('.'));
  QString out;
  {
    // The mask's decimals stay behind its point; the whole part gets every
    // digit in groups of three.
    const qsizetype decimals =
        point < 0 ? 0 : std::min<qsizetype>(mask.mid(point).count(QLatin1Char('9')), digits.size());
    // The last digits of the value become the decimals, as many as the mask has behind its point,
    // wherever the value had its own.
    const QString whole = digits.left(digits.size() - decimals);
    for (qsizetype i = 0; i < whole.size(); ++i) {
      // A comma goes in where the digits still to come are a multiple of three: in "1234567"
      // before the 2 and before the 5.
      if (i > 0 && (whole.size() - i) % 3 == 0) out += QLatin1Char(',');
      out += whole.at(i);
    }
    if (decimals > 0) out += (whole.isEmpty() ? QStringLiteral("0.") : QStringLiteral(".")) + digits.right(decimals);
  }
  if (negative) out.prepend(QLatin1Char('-'));
  // The wide text built above also serves as the measure: the ordinary mask is used only if it has
  // enough nines and the text with sign and commas fits its width.
  if (digits.size() <= mask.count(QLatin1Char('9')) && out.size() <= xStrLength(mask))
    return xFormatNumberMask(value, mask);
  return out;
}

QString xFormatIntMaskWide(qint64 value, const QString& mask) { return xFormatMaskWide(QString::number(value), mask); }

QString xNumberPadLeft(qint64 value, int width) {
  const QString text = QString::number(value);
  // xPadLeft cuts to the width, so it may only see numbers shorter than that.
  return text.size() >= width ? text : xPadLeft(text, width);
}

QString xFormatNumberMask(const QString& value, const QString& mask) {
  const QString m = xTrim(mask);
  const QString d = xTrim(xDigitsOnly(value, false));
  QString result;
  qsizetype di = d.size() - 1;
  // Runs from the right and stops with the last digit, so no separator is left in front: "1234" in
  // "999,999" gives "1,234" before padding, and "123" gets no comma. Digits left over when the
  // mask ends are not shown.
  for (qsizetype mi = m.size() - 1; mi >= 0 && di >= 0; --mi) {
    const QChar c = m.at(mi);
    if (c == QLatin1Char('9'))
      result.prepend(d.at(di--));
    else if (c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('-'))
      result.prepend(c);
  }
  if (xTrim(value).startsWith(QLatin1Char('-'))) result.prepend(QLatin1Char('-'));
  // Pads to the width of the untrimmed mask, so blanks around a mask widen the column.
  return xPadLeft(result, xStrLength(mask), QLatin1Char(' '));
}

QString xFormatPatternMask(const QString& value, const QString& mask) {
  if (value.isEmpty() || mask.isEmpty()) return {};
  QString out;
  qsizetype vi = 0;
  // Stopping at the end of the value leaves no trailing separator: "2024" in "9999-99" stays
  // "2024". It also keeps the look at value.at(vi) below in range.
  for (qsizetype mi = 0; mi < mask.size() && vi < value.size(); ++mi) {
    const QChar c = mask.at(mi);
    // A 9 takes one character of any kind, not only a digit.
    if (c == QLatin1Char('9')) {
      const qsizetype u = unitsAt(value, vi);
      out += value.mid(vi, u);
      vi += u;
    } else if (c == QLatin1Char('.')) {
      out += c;
      // The value may bring its own point or not: "1234" and "12.34" both give "12.34" in "99.99".
      if (value.at(vi) == QLatin1Char('.')) ++vi;
    } else if (c == QLatin1Char('-') || c == QLatin1Char(':')) {
      // These are inserted without using up the value: "20240105" in "9999-99-99" gives
      // "2024-01-05".
      out += c;
    }
  }
  return out;
}

// ---- codes -------------------------------------------------------------------

QString xNextCode(const QString& text) {
  const QString t = xTrim(text);
  if (t.isEmpty()) return QStringLiteral("1");
  if (!isDigit(t.back())) {
    // Without blanks around it the code fills its field, so the first character is dropped to make
    // room for the 1: "AB" gives "B1". With a blank behind it, "AB" has room and gives "AB1".
    if (xStrLength(text) == xStrLength(t)) {
      const QString grown = t + QLatin1Char('1');
      return grown.mid(unitsAt(grown, 0));
    }
    return t + QLatin1Char('1');
  }
  // Only the digits at the end are counted up, as text, so leading zeros stay and the length has
  // no numeric limit.
  qsizetype runStart = t.size();
  while (runStart > 0 && isDigit(t.at(runStart - 1))) --runStart;
  QString run = t.mid(runStart);
  qsizetype i = run.size() - 1;
  // Carries from the right: "A099" turns both nines to 0 and the 0 to 1, giving "A100".
  while (i >= 0) {
    if (run.at(i) == QLatin1Char('9')) {
      run[i] = QLatin1Char('0');
      --i;
    } else {
      run[i] = QChar(run.at(i).unicode() + 1);
      break;
    }
  }
  // The run was all nines, so the code grows by one digit: "A99" gives "A100".
  if (i < 0) run.prepend(QLatin1Char('1'));
  return t.left(runStart) + run;
}

// ---- splitting and wrapping ----------------------------------------------------

xSplitResult xSplitWidth(const QString& text, int start, int width) {
  const qint64 from = std::max(start, 1) - 1;  // 0-based byte offset
  const qint64 n = width == 0 ? xStrLength(text) : std::max(width, 0);
  const qsizetype a = indexAtOrAfter(text, from);
  // When from cuts a character, the end found can lie before a; the maximum prevents a negative
  // length.
  const qsizetype pieceEnd = std::max(a, indexAtOrBefore(text, from + n));
  qint64 breaks = 0;
  for (qsizetype i = a; i < pieceEnd; ++i)
    if (isLineBreak(text.at(i))) ++breaks;
  // Line-break characters do not use up width, so the piece is extended by their number:
  // "ab\r\ncdef" in width 4 holds two of them, ends at byte 6 and leaves "ef".
  const qsizetype end = std::max(a, indexAtOrBefore(text, from + n + breaks));
  xSplitResult r;
  r.part = text.mid(a, end - a);
  r.rest = text.mid(end);
  // One line-break character directly behind the piece is dropped so that the rest does not open
  // with it.
  if (!r.rest.isEmpty() && isLineBreak(r.rest.front())) r.rest.remove(0, 1);
  return r;
}

QString xWrapTextWidth(const QString& text, int width) {
  QString out;
  QString rest = text;
  // A rest of blanks only is dropped, and a width of 0 or less gives an empty text.
  while (width > 0 && !xTrim(rest).isEmpty()) {
    // A rest of exactly the width is not caught here, so it also gets a line break: "abcd" in 4
    // gives "abcd\r\n".
    if (xStrLength(rest) < width) {
      out += rest;
      break;
    }
    qsizetype end = indexAtOrBefore(rest, width);
    // Without this the rest would not get shorter and the loop would not end.
    if (end == 0)  // a two-byte character on a line of width 1
      end = unitsAt(rest, 0);
    out += rest.left(end);
    out += QStringLiteral("\r\n");
    rest = rest.mid(end);
  }
  return out;
}

QString xWrapTextBR(const QString& text, int width) {
  static const QString marker = QStringLiteral("<BR>");
  // Brings markers of any letter case to one spelling, since the search below is case-sensitive.
  QString rest = xReplaceAll(text, QStringLiteral("<br>"), marker);
  QString out;
  while (width > 0 && !xTrim(rest).isEmpty()) {
    const qsizetype p = rest.indexOf(marker);
    if (p < 0) break;
    QString piece = rest.left(p);
    // A piece wider than the line keeps only its first part; the text behind the last marker is
    // added as it stands.
    if (xStrLength(piece) > width) piece = xSplitWidth(piece, 1, width).part;
    out += piece;
    out += QStringLiteral("\r\n");
    rest = rest.mid(p + marker.size());
  }
  return out + rest;
}

QString xWrapText(const QString& text, int width) {
  if (text.contains(QLatin1String("<br>")) || text.contains(QLatin1String("<BR>"))) return xWrapTextBR(text, width);
  return xWrapTextWidth(text, width);
}

QString xLinesWrapped(const QStringList& lines, int width) {
  QString joined;
  // Lines are joined with nothing between them: "ab " and " cd" become "abcd".
  for (const QString& line : lines) joined += xTrim(line);
  return xWrapText(joined, width);
}

QString xLinesWrapped(const QString& memo, int width) { return xLinesWrapped(splitLines(memo), width); }

QString xMemoText(const QString& text, int width) {
  const QStringList lines = splitLines(text);
  QString out;
  if (width > 0) {
    for (const QString& line : lines) {
      if (line.isEmpty()) continue;
      // Fills a line up to a multiple of the width so that the next one starts on a new row: 13
      // bytes in width 10 get 7 blanks, and 20 bytes get none.
      const int over = xStrLength(line) % width;
      out += line;
      if (over != 0) out += xSpaces(width - over);
      out += QLatin1Char('\n');
    }
  } else {
    QStringList kept;
    for (const QString& line : lines) {
      const QString t = xTrim(line);
      if (!t.isEmpty()) kept << t;
    }
    // Without a width the memo becomes one line, its non-blank lines trimmed and separated by
    // commas.
    out = kept.join(QLatin1Char(','));
  }
  return xTrimRight(out);
}

QString xMemoText(const QWidget* control, int width) { return xMemoText(xControlText(control), width); }

// ---- amounts, telephone numbers, registration numbers ------------------------------

QString xNumberToKorean(qint64 value) {
  if (value == 0) return QStringLiteral("영");
  static const QString digitWord[] = {QString(),
                                      QStringLiteral("일"),
                                      QStringLiteral("이"),
                                      QStringLiteral("삼"),
                                      QStringLiteral("사"),
                                      QStringLiteral("오"),
                                      QStringLiteral("육"),
                                      QStringLiteral("칠"),
                                      QStringLiteral("팔"),
                                      QStringLiteral("구")};
  static const QString smallPlace[] = {QString(), QStringLiteral("십"), QStringLiteral("백"), QStringLiteral("천")};
  static const QString groupPlace[] = {QString(), QStringLiteral("만"), QStringLiteral("억"), QStringLiteral("조"),
                                       QStringLiteral("경")};
  const bool negative = value < 0;
  // The magnitude as digits; unsigned so the smallest value has one.
  const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
  const QString digits = QString::number(magnitude);
  const int count = int(digits.size());
  // Gives 0 to the left of the number, so the look-ahead for a group can ask for places that do
  // not exist.
  auto digitAt = [&](int pos) {  // pos counted from the right, 1-based
    return pos > count ? 0 : digits.at(count - pos).unicode() - '0';
  };
  QString out;
  // Builds from the right by prepending. small is the place inside a group of four digits and
  // group selects the word for the group. A 64-bit magnitude has at most 19 digits, so group stays
  // within the five entries.
  for (int pos = 1; pos <= count; ++pos) {
    const int d = digitAt(pos);
    const int small = (pos - 1) % 4;
    const int group = (pos - 1) / 4;
    const QString place = small ? smallPlace[small] : groupPlace[group];
    if (d == 0) {
      // The group word hangs on its units digit, which may be 0 while the group is not: 100000
      // needs 만 here to become "십만". For 100000000 the whole group is 0 and 만 is left out.
      if (small == 0 && group > 0 && (digitAt(pos + 1) || digitAt(pos + 2) || digitAt(pos + 3))) out.prepend(place);
      continue;
    }
    // A 1 before 십, 백 or 천 is not spoken in the lower nine digits: 1100 gives "천백". From the tenth
    // digit on it is written, so 1000000000 gives "일십억".
    if (d == 1 && small != 0 && pos < 10)
      out.prepend(place);
    else
      out.prepend(digitWord[d] + place);
  }
  if (negative) out.prepend(QLatin1Char('-'));
  return out;
}

QString xFormatTelNo(const QString& text) {
  const QString d = xDigitsOnly(text, false);
  const qsizetype n = d.size();
  // Both helpers take 1-based positions, and dd includes its last one.
  auto dd = [&](int from, int to) { return d.mid(from - 1, to - from + 1); };
  auto tail = [&](int from) { return d.mid(from - 1); };
  const QString hy = QStringLiteral("-");
  // Up to eight digits there is no area code to split off, and the text is returned with its own
  // punctuation.
  if (n <= 8) return text;
  const bool mobile = d.startsWith(QLatin1String("01"));
  const bool seoul = d.startsWith(QLatin1String("02"));
  if (n == 9 && mobile) return dd(1, 3) + hy + dd(4, 6) + hy + dd(7, 9);
  // Blanks fill a two- or three-digit area code to four columns so that the hyphens line up:
  // "0212345678" gives "02  -1234-5678" and "0311234567" gives "031 -123-4567".
  if (seoul && n < 10) return dd(1, 2) + QStringLiteral("  -") + dd(3, 5) + hy + dd(6, 9);
  if (seoul) return dd(1, 2) + QStringLiteral("  -") + dd(3, 6) + hy + dd(7, 10);
  if (mobile && n == 10) return dd(1, 3) + hy + dd(4, 6) + hy + dd(7, 10);
  if (mobile) return dd(1, 3) + hy + dd(4, 7) + hy + dd(8, 11);
  if (n <= 10) return dd(1, 3) + QStringLiteral(" -") + dd(4, 6) + hy + tail(7);
  if (n == 11) return dd(1, 3) + QStringLiteral(" -") + dd(4, 7) + hy + tail(8);
  return dd(1, 4) + QStringLiteral(" -") + dd(5, 8) + hy + tail(9);
}

qint64 xVatOfGross(qint64 gross) {
  // gross - round(gross / 11 * 10) with halves to even is gross / 11
  // rounded toward minus infinity, without the floating point.
  qint64 q = gross / 11;
  // Steps down for negative amounts that do not divide evenly: -12 gives -2, while -22 stays at
  // -2.
  if (gross % 11 != 0 && gross < 0) --q;
  return q;
}

bool xIsBizNo(const QString& text) {
  // The all-zero number and an empty field are accepted without the check digit.
  if (xTrim(text) == QLatin1String("000-00-00000")) return true;
  QString t = text;
  t.remove(QLatin1Char('-'));
  t = xTrim(t);
  if (t.isEmpty()) return true;
  if (xStrLength(t) != 10) return false;
  // Index 0 is unused so that the indexes match the digit positions. A position that holds no
  // digit stays 0.
  int d[11] = {};
  int k = 1;
  for (qsizetype i = 0; i < t.size() && k <= 10;) {
    const qsizetype u = unitsAt(t, i);
    const int w = textWidthAt(t, i);
    if (w == 1 && isDigit(t.at(i))) d[k] = t.at(i).unicode() - '0';
    // Moves by bytes, so a two-byte character takes up two positions, in step with the length
    // check above.
    k += w;
    i += u;
  }
  // The ninth digit is multiplied by 5 and the tens of that product are added once more. For
  // 123-45-6789 the sum is 165 + 4 = 169, the remainder 9, and the tenth digit must be 1.
  const int s = d[1] + 3 * d[2] + 7 * d[3] + d[4] + 3 * d[5] + 7 * d[6] + d[7] + 3 * d[8] + 5 * d[9] + (5 * d[9]) / 10;
  int c = s % 10;
  if (c > 0) c = 10 - c;
  return c == d[10];
}

// ---- dates and times -----------------------------------------------------------

QDate xNullDate() { return QDate(1, 1, 1); }

QString xDateToStr(const QDate& date) {
  // An invalid date gives the same text as xNullDate, which lets xIsNullDate recognise both by
  // comparing text.
  if (!date.isValid() || date.year() < 1) return QStringLiteral("0001.01.01");
  return QString::asprintf("%04d.%02d.%02d", date.year(), date.month(), date.day());
}

QString xDateToStr(const QDateTime& dateTime) { return xDateToStr(dateTime.date()); }

int xYearOf(const QDate& date) { return date.year(); }
int xMonthOf(const QDate& date) { return date.month(); }
int xDayOf(const QDate& date) { return date.day(); }

QString xWeekdayKorean(const QDate& date) {
  static const QString names = QStringLiteral("일월화수목금토");
  if (!date.isValid()) return {};
  // Qt counts Monday as 1 and Sunday as 7; the remainder puts Sunday at 0, where the string
  // starts.
  return names.at(date.dayOfWeek() % 7);
}

bool xIsNullDate(const QDate& date) { return xDateToStr(date) == QLatin1String("0001.01.01"); }

QString xLastDayStr(const QString& text) {
  const int year = xStrToInt(xCopyBytes(text, 1, 4));
  const int month = xStrToInt(xCopyBytes(text, 6, 2));
  // Keeps the month inside the table of daysInMonth. "2024.02" gives "29".
  if (month < 1 || month > 12) return {};
  return twoDigits(daysInMonth(year, month));
}

QDate xStrToDate(const QString& text) {
  const int year = xStrToInt(xCopyBytes(text, 1, 4));
  const int month = xStrToInt(xCopyBytes(text, 6, 2));
  int day = xStrToInt(xCopyBytes(text, 9, 2));
  // Text that holds no usable date gives today, so the result alone does not show that parsing
  // failed.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return xToday();
  // A day past the end of the month moves back to its last day: "2023.02.31" gives February 28.
  day = std::min(day, daysInMonth(year, month));
  const QDate date(year, month, day);
  return date.isValid() ? date : xToday();
}

QString xNormalizeDate(const QString& text) {
  QString s = xTrim(text);
  // Brings the separators to points, so "2024년1월5일" becomes "2024.1.5" once 일 is removed, and the
  // forms below need only length and point positions.
  for (const char* sep : {"년", "월", "-", "/"}) s.replace(QString::fromUtf8(sep), QStringLiteral("."));
  s.remove(QStringLiteral("일"));

  const int n = xStrLength(s);
  const QString yyyy = QString::number(xToday().year()).rightJustified(4, QLatin1Char('0'));
  auto at = [&](int k) { return byteAt(s, k); };
  auto is = [&](int k) { return at(k) == QLatin1Char('.'); };
  auto cut = [&](int from, int to) { return xCopyBytes(s, from, to - from + 1); };
  auto ch = [&](int k) { return xCopyBytes(s, k, 1); };

  // Each form is completed to YYYY.MM.DD. A missing year comes from the clock, a missing day
  // becomes 01, and a two-digit year gets 20 in front: "1.5" becomes January 5 of this year and
  // "24.03.05" becomes "2024.03.05".
  QString r = s;
  if (n == 3 && is(2))
    r = yyyy + ".0" + ch(1) + ".0" + ch(3);
  else if (n == 4 && is(2))
    r = yyyy + ".0" + s;
  else if (n == 4 && is(3))
    r = yyyy + "." + cut(1, 3) + "0" + ch(4);
  else if (n == 5 && is(3))
    r = yyyy + "." + s;
  else if (n == 7 && is(5))
    r = s + ".01";
  else if (n == 8 && is(5) && is(8))
    r = s + "01";
  else if (n == 8 && is(3) && is(6))
    r = "20" + s;
  else if (n == 8 && is(5) && is(7))
    r = cut(1, 4) + ".0" + ch(6) + ".0" + ch(8);
  else if (n == 9 && is(5) && is(7))
    r = cut(1, 4) + ".0" + cut(6, 9);
  else if (n == 9 && is(5) && is(8))
    r = cut(1, 7) + ".0" + ch(9);
  // Only the length is checked, not the digits. An unknown form gives back the caller's text, not
  // the changed copy.
  return xStrLength(r) == 10 ? r : text;
}

QString xTimeSpan(const QString& start, const QString& end) {
  const QString a = xTrim(start);
  const QString b = xTrim(end);
  // A time under four bytes counts as missing, and the span is then a fixed twelve hours.
  if (xStrLength(a) < 4 || xStrLength(b) < 4) return QStringLiteral("12:00:00");
  const qint64 from = clockSeconds(a);
  qint64 to = clockSeconds(b);
  // An end before the start is taken as the next day: "23:30" to "00:15" gives "00:45:00".
  if (to < from) to += 24 * 3600;
  return clockText(to - from);
}

QString xTimeDiff(const QString& later, const QString& earlier) {
  // No day is added here, so an earlier first time gives a negative result: "09:00" against
  // "10:30" is "-01:30:00".
  return clockText(clockSeconds(xTrim(later)) - clockSeconds(xTrim(earlier)));
}
