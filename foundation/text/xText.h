#pragma once
// Text, number, date and telephone rules of the common unit.
//
// Every length, width and position here counts CP949 bytes (see
// xCodePage.h): a Latin letter, digit or sign is one byte, a Korean
// syllable two. Positions are 1-based. No rule ever cuts a two-byte
// character in half: where a byte width would end inside one, the
// character is left out (the piece is one byte shorter). None of these
// functions fails; bad input gives the documented fallback.
//
// "Trim" means removing blanks and control characters (everything up to
// U+0020) on both sides.
//
// Dates are "YYYY.MM.DD"; the empty date of a date mask is "    .  .  "
// (xEmptyDate); the null date is 0001.01.01 (xNullDate). Times are "HH:MM"
// or "HH:MM:SS".

#include <QDate>
#include <QString>
#include <QStringList>

#include <type_traits>

class QWidget;

// The empty date as a date mask shows it: four blanks, ".", two blanks,
// ".", two blanks.
inline constexpr const char* xEmptyDate = "    .  .  ";

// ---- text --------------------------------------------------------------

// Blanks and control characters removed on both sides / on the right /
// on the left.
QString xTrim(const QString& text);
QString xTrimRight(const QString& text);
QString xTrimLeft(const QString& text);

// True when the trimmed text is empty or the text is exactly "    .  .  ".
bool xIsBlank(const QString& text);

// n blanks ("" for n <= 0).
QString xSpaces(int n);

// Length in bytes.
int xStrLength(const QString& text);

// The text cut to its first `width` bytes when longer; otherwise `fill`
// (a blank when fill is character 0) appended / put in front until the
// length reaches the width. A cut that would split a two-byte character
// leaves it out and fills the byte it leaves, so the result is always
// exactly `width` bytes (for width >= 0).
QString xPadRight(const QString& text, int width, QChar fill = QLatin1Char(' '));
QString xPadLeft(const QString& text, int width, QChar fill = QLatin1Char(' '));

// The integer in decimal through xPadLeft ("7", 2, '0' gives "07").
QString xIntPadLeft(qint64 value, int width, QChar fill = QLatin1Char(' '));

// The number in its shortest general decimal form (as many digits as it
// takes to read back the same double, exponent form "1E20" outside
// 1E-5 .. 1E15) through xPadLeft.
QString xFloatPadLeft(int width, QChar fill, double number);
QString xFloatToStr(double number);

// k blanks + text + k blanks, k = (width - length) / 2 truncated; a text as
// long as the width or longer is returned whole. An odd remainder leaves
// the result one byte short of the width.
QString xCenterStr(const QString& text, int width);

// `count` bytes from byte `start` (1-based); count 0 means the length of
// the text. When the text is shorter than start + count - 1 bytes, that
// many blanks are appended first. Fewer bytes come back when start lies
// beyond the extended text. A two-byte character that either edge would
// split gives a blank for each of its bytes inside, so the asked width holds.
QString xCopyPad(const QString& text, int start, int count);

// The `count` bytes from byte `start` (1-based), never half a character
// (a character cut by either edge is left out). count < 0: to the end.
QString xCopyBytes(const QString& text, int start, int count = -1);

// Every occurrence of `find` replaced by `replacement`, matching Latin
// letters without regard to case, left to right; a replacement is never
// scanned again. An empty find changes nothing.
QString xReplaceAll(const QString& text, const QString& find, const QString& replacement);

// a when the flag is true, else b, in the common type of both
// (xIIF(paid, QString(name), "미수") is a QString).
template <typename A, typename B>
inline std::common_type_t<std::decay_t<A>, std::decay_t<B>> xIIF(bool flag, const A& a, const B& b) {
  using R = std::common_type_t<std::decay_t<A>, std::decay_t<B>>;
  return flag ? R(a) : R(b);
}

// The larger of two integers.
inline int xMax(int a, int b) { return a > b ? a : b; }

// The control's text with trailing blanks removed and a leading blank, if
// any, replaced by ".". The widget form reads QLineEdit, QTextEdit,
// QPlainTextEdit, QComboBox, QLabel and QAbstractButton.
QString xTextDotTrim(const QString& text);
QString xTextDotTrim(const QWidget* control);

// The text of a control (see xTextDotTrim); "" for other widgets.
QString xControlText(const QWidget* control);

// ---- numbers -----------------------------------------------------------

// The digits of the text in order, "0" when there are none; with keepMinus
// a "-" goes in front when the trimmed text begins with "-".
QString xDigitsOnly(const QString& text, bool keepMinus = false);

// Lenient integer: 0 for blank text; else trimmed, cut at the first ".",
// the first byte kept when it is "-" or a digit, afterwards only digits
// ("1,234" 1234; "-12.9" -12; "12ab3" 123). Values beyond the 32-bit range
// stop at 2147483647 / -2147483648.
int xStrToInt(const QString& text);

// The text without "," read as a decimal number ("." is the point);
// 0 when it is not a (finite) number.
double xStrToFloat(const QString& text);

// Unit 0: the amount; else rounded to a multiple of the unit, halves up
// (1250/100 gives 1300, 1249 gives 1200, -1250 gives -1200, -1300 stays).
qint64 xRoundToUnit(qint64 amount, qint64 unit);

// ---- masks ---------------------------------------------------------------

// A mask that contains ",999" is a number mask, every other mask a pattern
// mask.
QString xFormatMask(const QString& value, const QString& mask);
QString xFormatIntMask(qint64 value, const QString& mask);

// Right to left: "9" takes the next digit of the value, ",", "." and "-"
// are written while digits remain; a leading "-" of the value is kept;
// padded left with blanks to the mask's length. 1234567 with
// "999,999,999" gives "  1,234,567".
QString xFormatNumberMask(const QString& value, const QString& mask);

// Left to right while both have characters left: "9" copies the next
// character of the value, "." writes "." (and skips a "." in the value),
// "-" and ":" write themselves; other mask characters write nothing.
// 20250308 and 2025.03.08 with "9999.99.99" both give 2025.03.08.
QString xFormatPatternMask(const QString& value, const QString& mask);

// ---- codes -------------------------------------------------------------

// The next code of a numbered series: "" gives "1", "A09" "A10", "A99"
// "A100", "2199999999" "2200000000" (runs of any length are increased
// exactly). A code not ending in a digit gets "1" appended; when it had no
// blanks around it, its first character is dropped so the code does not
// grow ("ABC" gives "BC1").
QString xNextCode(const QString& text);

// ---- splitting and wrapping by byte width --------------------------------

struct xSplitResult {
  QString part;
  QString rest;
};

// Splits the text from byte `start` (1-based): the part takes `width` bytes
// (0: the whole length) plus one byte for each CR or LF among the first
// `width` bytes, never ending inside a two-byte character; the rest is
// everything after the part, less one CR or LF it begins with. A character
// that begins before `start` belongs to neither.
xSplitResult xSplitWidth(const QString& text, int start, int width);

// Lines of at most `width` bytes, each followed by CR LF except a last
// shorter line; a blank remainder is dropped. A two-byte character that
// would end a line half goes to the next line. (A width of 1 puts a lone
// two-byte character on a line of its own.)
QString xWrapTextWidth(const QString& text, int width);

// Lines broken at "<br>" (any letter case); a line longer than `width` is
// cut to its xSplitWidth part (the bytes beyond are dropped). The text after
// the last marker is appended whole.
QString xWrapTextBR(const QString& text, int width);

// xWrapTextBR when the text holds "<br>" or "<BR>", else xWrapTextWidth.
QString xWrapText(const QString& text, int width);

// The lines trimmed, joined without separator, then xWrapText. The text
// form splits at CR LF, LF or CR.
QString xLinesWrapped(const QStringList& lines, int width);
QString xLinesWrapped(const QString& memo, int width);

// width > 0: every non-empty line padded with blanks to the next multiple of
// width bytes and followed by LF; width 0: the trimmed non-empty lines joined
// with ","; in both cases trailing blanks and control characters removed.
QString xMemoText(const QString& text, int width);
QString xMemoText(const QWidget* control, int width);

// ---- amounts, telephone numbers, registration numbers --------------------

// The amount in Korean words as printed on invoices: 123 "백이십삼",
// 10000 "일만", 20005000 "이천만오천", 1000000000 "일십억", -3000 "-삼천",
// 0 "영". Defined over the 32-bit range.
QString xNumberToKorean(qint64 value);

// The telephone layout: "02  -1234-5678", "031 -123-4567",
// "010-1234-5678"; eight digits or fewer stay as typed.
QString xFormatTelNo(const QString& text);

// The 10 % VAT inside a VAT-inclusive amount (gross / 11 rounded toward
// minus infinity): 11000 gives 1000, 1000 gives 90, -1000 gives -91.
qint64 xVatOfGross(qint64 gross);

// The check digit of a Korean business registration number
// ("123-45-67890"); "000-00-00000" and an empty text pass.
bool xIsBizNo(const QString& text);

// ---- dates and times -----------------------------------------------------

// 0001.01.01.
QDate xNullDate();

// "YYYY.MM.DD"; an invalid date counts as the null date "0001.01.01".
QString xDateToStr(const QDate& date);
QString xDateToStr(const QDateTime& dateTime);

int xYearOf(const QDate& date);
int xMonthOf(const QDate& date);
int xDayOf(const QDate& date);

// The weekday as one letter of "일월화수목금토" (Sunday "일").
QString xWeekdayKorean(const QDate& date);

// True when xDateToStr gives "0001.01.01".
bool xIsNullDate(const QDate& date);

// The last day of the month of a text beginning "YYYY.MM", as two digits
// (February by the Gregorian leap-year rule); "" when the month is not
// 1..12.
QString xLastDayStr(const QString& text);

// "YYYY.MM.DD" as a date (year, month and day read from bytes 1-4, 6-7 and
// 9-10 through xStrToInt); a day beyond the month's last day becomes the
// last day ("2025.02.30" gives 28 February). Year 0, month 0 or above 12, day 0
// or above 31, or a date the calendar rejects give today.
QDate xStrToDate(const QString& text);

// A typed date made "YYYY.MM.DD": "3.5", "12.25", "2025.3.8", "25.03.08",
// "2025년3월8일", "2025-03-08" ... (the current year where none is typed);
// a text of no known shape comes back as given.
QString xNormalizeDate(const QString& text);

// The time from start to end as "HH:MM:SS", across midnight when the end is
// earlier ("23:50", "00:10" gives "00:20:00"); "12:00:00" when either time
// is shorter than 4 bytes.
QString xTimeSpan(const QString& start, const QString& end);

// later - earlier as "HH:MM:SS" (a negative difference gets "-" in front).
QString xTimeDiff(const QString& later, const QString& earlier);
