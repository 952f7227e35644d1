/*
 * Pins down the text rules of the library with tables of literal inputs and expected outputs:
 * trimming, padding, masks, code counting, wrapping, Korean amounts and lenient dates. Most tests
 * follow one path: a local Case table is decoded from UTF-8, passed through one function and
 * compared, with the input attached to a failure. Widths and positions in the cut, pad and wrap
 * rules count bytes, where a Hangul syllable takes two and a Latin letter one, and positions start
 * at 1. The tests share no state; the ones that depend on today's date fix it with a clock object
 * of their own.
 */
#include "text/xText.h"
#include "text/xRound.h"
#include "text/xClock.h"
#include "text/xMaskWide.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>
#include <limits>

namespace {

// The literals in the tables are UTF-8, so they are decoded explicitly here. Lengths are then
// judged by the function under test and not by the UTF-8 bytes, of which 가 has three.
QString textU(const char* utf8) { return QString::fromUtf8(utf8); }
// Turns a result back into UTF-8, so that it compares with a plain literal and a failure prints
// readable Hangul.
std::string show(const QString& s) { return s.toStdString(); }

// Each 가 counts two bytes, so syllables(10) is a text of width 20.
QString syllables(int n) { return QString(n, QChar(u'가')); }


}  // namespace

// ---- text --------------------------------------------------------------------

TEST(Text, BlankAndTrim) {
  // The last entry is an empty date field: four blanks for the year, then two blanks after each
  // point. It counts as blank although it holds points.
  for (const char* t : {"", "   ", "\t\r\n ", "    .  .  "}) EXPECT_TRUE(xIsBlank(textU(t))) << t;
  // The points are accepted in that exact shape only. One or three blanks in place of the four, or
  // a year that is filled in, make the text count as not blank.
  for (const char* t : {" a ", "2025.  .  ", " .  .  ", "   .  .  "}) EXPECT_FALSE(xIsBlank(textU(t))) << t;
  EXPECT_EQ(xTrim(textU("\t 가 a \r\n")), textU("가 a"));
  EXPECT_EQ(xTrimRight(textU(" a \n")), textU(" a"));
  EXPECT_EQ(xTrimLeft(textU(" a \n")), textU("a \n"));
  EXPECT_EQ(xSpaces(3), textU("   "));
  EXPECT_EQ(xSpaces(0), textU(""));
  // A negative count gives an empty text and not an error, so callers may pass a computed
  // difference.
  EXPECT_EQ(xSpaces(-2), textU(""));
  // One byte for A, two for 가 and one for the tilde make 4, although the string has three
  // characters.
  EXPECT_EQ(xStrLength(textU("A가~")), 4);
}

TEST(Text, PaddingAndCentring) {
  struct Case {
    const char* text;
    int width;
    char16_t fill;
    const char* right;
    const char* left;
  };
  // The columns are named after the side that is filled: right is the result of xPadRight, left
  // that of xPadLeft. In the row 가나 at width 3, 가 takes two bytes and 나 would need bytes 3 and 4,
  // so 나 is left out whole and one fill character makes up the width.
  const Case cases[] = {
      {"ab", 5, 0, "ab   ", "   ab"},                                   // fill character 0 is a blank
      {"12345", 3, ' ', "123", "123"},                                  // a longer text keeps its left bytes
      {"7", 2, '0', "70", "07"},       {"가나", 3, ' ', "가 ", " 가"},  // never half a character
      {"~가", 2, '*', "~*", "*~"},     {"abc", 0, ' ', "", ""},        {"", 2, '-', "--", "--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.width));
    EXPECT_EQ(xPadRight(textU(c.text), c.width, QChar(c.fill)), textU(c.right));
    EXPECT_EQ(xPadLeft(textU(c.text), c.width, QChar(c.fill)), textU(c.left));
  }
  EXPECT_EQ(xIntPadLeft(7, 2, QLatin1Char('0')), textU("07"));
  EXPECT_EQ(xIntPadLeft(-5, 4, QLatin1Char(' ')), textU("  -5"));
  // A number wider than the field keeps its leading digits, like any other text. Where each digit
  // matters, xNumberPadLeft is the function that widens instead.
  EXPECT_EQ(xIntPadLeft(12345, 3, QLatin1Char(' ')), textU("123"));
  // The argument order differs from xIntPadLeft: width and fill come first, the value last. 1234.5
  // takes six characters, so two blanks bring it to 8.
  EXPECT_EQ(xFloatPadLeft(8, QLatin1Char(' '), 1234.5), textU("  1234.5"));
  EXPECT_EQ(xFloatPadLeft(6, QLatin1Char('0'), 0.1), textU("0000.1"));

  // Both sides get the same number of blanks, (width - length) / 2 rounded down. For 7 that is 5 /
  // 2 = 2 on each side and for 8 it is 3, so an odd difference leaves the result one short.
  EXPECT_EQ(xCenterStr(textU("AB"), 7), textU("  AB  "));  // one byte short of 7
  EXPECT_EQ(xCenterStr(textU("AB"), 8), textU("   AB   "));
  EXPECT_EQ(xCenterStr(textU("AB"), 3), textU("AB"));
  // Unlike the two pad functions, centring returns a text that is too long uncut.
  EXPECT_EQ(xCenterStr(textU("ABCD"), 2), textU("ABCD"));
  EXPECT_EQ(xCenterStr(textU("가"), 6), textU("  가  "));
}

TEST(Text, FloatInShortestForm) {
  struct Case {
    double value;
    const char* text;
  };
  // Fifteen digits before the point are still written out, while 1e15 with its sixteen switches to
  // the exponent form, which has a capital E and no plus sign. On the small side 0.00001 stays
  // plain and 1.5e-6 switches.
  const Case cases[] = {
      {0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1234.5, "1234.5"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {1e-5, "0.00001"},
      {1.5e-6, "1.5E-6"},
      {1.0 / 3, "0.3333333333333333"},
  };
  for (const Case& c : cases) EXPECT_EQ(xFloatToStr(c.value), textU(c.text)) << c.value;
}

TEST(Text, CopyPadAndCopyBytes) {
  struct Case {
    const char* text;
    int start;
    int count;
    const char* result;
  };
  // The blanks appended are as many as the count, not as many as are lacking: "abc" from 6 for 2
  // grows to five bytes only, so byte 6 does not exist and the result is empty. In 똠방각하 from 2 for
  // 4, the range covers the second half of 똠, all of 방 and the first half of 각; each half becomes
  // one blank.
  const Case cases[] = {
      {"abc", 2, 2, "bc"},        {"abc", 3, 3, "c  "},  // shorter than 3+3-1: three blanks appended first
      {"abc", 1, 0, "abc"},                              // count 0: the length of the text
      {"abc", 6, 2, ""},                                 // start beyond the extended text
      {"가나다", 3, 2, "나"},     {"가나", 2, 2, "  "},  // both characters cut by an edge: a blank per byte
      {"똠방각하", 2, 4, " 방 "}, {"가나", 1, 3, "가 "},
      {"a가", 3, 2, "  "},  // the second half, then one appended blank
      {"ab", 2, 4, "b   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start) + "," + std::to_string(c.count));
    EXPECT_EQ(xCopyPad(textU(c.text), c.start, c.count), textU(c.result));
  }
  EXPECT_EQ(xCopyBytes(textU("2025.03.08"), 6, 2), textU("03"));
  // Without a count the copy runs to the end of the text. Nothing is padded here, unlike xCopyPad.
  EXPECT_EQ(xCopyBytes(textU("a가b"), 2), textU("가b"));
  // A start below 1 is taken as 1 and the count stays whole; shifting the range instead would give
  // only "a".
  EXPECT_EQ(xCopyBytes(textU("abc"), 0, 2), textU("ab"));
}

TEST(Text, ReplaceAll) {
  struct Case {
    const char* text;
    const char* find;
    const char* repl;
    const char* result;
  };
  // The search ignores the case of Latin letters, so <br>, <Br> and <BR> are all found by one
  // call. An empty search text returns the input unchanged, since it would otherwise match at
  // every position.
  const Case cases[] = {
      {"aXbxc", "x", "-", "a-b-c"},     {"aaa", "a", "aa", "aaaaaa"},  // a replacement is never scanned again
      {"abc", "", "z", "abc"},          {"1<br>2<Br>3<BR>", "<br>", "<BR>", "1<BR>2<BR>3<BR>"},
      {"가나가", "가", "다", "다나다"}, {"Σσ", "σ", "s", "Σs"},  // only Latin letters ignore case
      {"abab", "bab", "", "a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xReplaceAll(textU(c.text), textU(c.find), textU(c.repl)), textU(c.result)) << c.text;
}

TEST(Text, SmallHelpers) {
  EXPECT_EQ(xIIF(true, 1, 2), 1);
  EXPECT_EQ(xIIF(false, textU("a"), textU("b")), textU("b"));
  EXPECT_STREQ(xIIF(true, "yes", "no"), "yes");
  // The two branches may differ in type: a QString with a literal gives a QString, and below an
  // int with a double gives a double.
  EXPECT_EQ(xIIF(false, textU("가"), "나"), textU("나"));
  EXPECT_DOUBLE_EQ(xIIF(false, 1, 2.5), 2.5);
  EXPECT_EQ(xMax(3, -4), 3);
  EXPECT_EQ(xMax(-3, 4), 4);

  EXPECT_EQ(xTextDotTrim(textU(" abc  ")), textU(".abc"));
  EXPECT_EQ(xTextDotTrim(textU("abc ")), textU("abc"));
  // Only the first leading blank turns into the point; the second one stays. Blanks at the end are
  // removed, and a text without a leading blank gets no point.
  EXPECT_EQ(xTextDotTrim(textU("  a")), textU(". a"));
  // A QLineEdit is a widget, so a QApplication has to exist before this test runs. The same holds
  // for the QPlainTextEdit further down.
  QLineEdit edit;
  edit.setText(textU(" 가나 "));
  EXPECT_EQ(xTextDotTrim(&edit), textU(".가나"));
  EXPECT_EQ(xControlText(nullptr), textU(""));
}

// ---- numbers -----------------------------------------------------------------

TEST(Text, DigitsAndLenientNumbers) {
  EXPECT_EQ(xDigitsOnly(textU("a1-2b3")), textU("123"));
  // A text without digits gives "0" and not an empty text, so the result can always be read as a
  // number.
  EXPECT_EQ(xDigitsOnly(textU("abc")), textU("0"));
  EXPECT_EQ(xDigitsOnly(textU(" -12"), true), textU("-12"));
  // With the second argument true, a minus sign survives only in front of the first digit; one
  // between digits is dropped like any other character.
  EXPECT_EQ(xDigitsOnly(textU("1-2"), true), textU("12"));

  struct Case {
    const char* text;
    int value;
  };
  // Reading stops at the point, so -12.9 is cut to -12 and not rounded, while commas and letters
  // are skipped, so 12ab3 gives 123. Values outside the range of int end at its nearest limit and
  // do not wrap around.
  const Case ints[] = {
      {"", 0},
      {"   ", 0},
      {"1,234", 1234},
      {"-12.9", -12},
      {"12ab3", 123},
      {"-", 0},
      {"  42  ", 42},
      {".5", 0},
      {"abc", 0},
      {"--5", -5},
      {"+7", 7},
      {"    .  .  ", 0},
      {"2147483647", 2147483647},
      {"9999999999", std::numeric_limits<int>::max()},
      {"-9999999999", std::numeric_limits<int>::min()},
      {"-2147483648", std::numeric_limits<int>::min()},
  };
  for (const Case& c : ints) EXPECT_EQ(xStrToInt(textU(c.text)), c.value) << c.text;

  struct FCase {
    const char* text;
    double value;
  };
  // Commas are dropped here too, but a text that is malformed as a whole gives 0: 1.2.3 is not
  // read as far as 1.2, and the word inf does not become an infinity.
  const FCase floats[] = {
      {"1,234.5", 1234.5}, {"abc", 0}, {"", 0}, {"-0.25", -0.25}, {" 12 ", 12}, {"inf", 0}, {"1.2.3", 0},
  };
  for (const FCase& c : floats) EXPECT_DOUBLE_EQ(xStrToFloat(textU(c.text)), c.value) << c.text;
}

TEST(Text, RoundToUnit) {
  struct Case {
    qint64 amount, unit, result;
  };
  // Halves go up towards the larger number, not away from zero: 1250 becomes 1300 but -1250
  // becomes -1200. The results equal floor((amount + unit / 2) / unit) * unit; for -1251 that is
  // floor(-1201 / 100) = -13, giving -1300, where C++ division alone would stop at -12. A unit of
  // 0 leaves the amount as it is.
  const Case cases[] = {
      {1250, 100, 1300},   {1249, 100, 1200},   {-1250, 100, -1200}, {1250, 0, 1250},
      {-1249, 100, -1200}, {-1251, 100, -1300}, {-1300, 100, -1300}, {-1350, 100, -1300},
      {1234, 10, 1230},    {1235, 10, 1240},    {0, 100, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(xRoundToUnit(c.amount, c.unit), c.result) << c.amount << "/" << c.unit;
}

// ---- masks -------------------------------------------------------------------

TEST(Text, NumberMasks) {
  struct Case {
    const char* value;
    const char* mask;
    const char* result;
  };
  // Each result is as long as its mask, filled with blanks on the left: 999,999,999 has 11
  // columns, so 1,234,567 gets two. An empty value prints as 0.
  const Case cases[] = {
      {"1234567", "999,999,999", "  1,234,567"},
      {"-1234", "999,999,999", "     -1,234"},
      {"0", "999,999", "      0"},
      {"", "999,999", "      0"},
      {"12.34", "999,999", "  1,234"},  // a point is no decimal point here
      {"1234", "9,999,999,999", "        1,234"},
      {"1,000", "999,999", "  1,000"},
      {"123456", "999,999", "123,456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.mask);
    EXPECT_EQ(xFormatNumberMask(textU(c.value), textU(c.mask)), textU(c.result));
    // xFormatMask chooses between the number and the pattern form from the mask. Masks grouped by
    // commas must take the number form, and the pattern test makes the same check for the other
    // kind.
    EXPECT_EQ(xFormatMask(textU(c.value), textU(c.mask)), textU(c.result));
  }
  EXPECT_EQ(xFormatIntMask(1234567, textU("999,999,999")), textU("  1,234,567"));
  // Fewer "9" than digits drop the leading digits.
  EXPECT_EQ(xFormatNumberMask(textU("1234567"), textU("999")), textU("567"));
}

TEST(Text, WideMasksKeepEveryDigit) {
  struct Case {
    const char* value;
    const char* mask;
    const char* result;
  };
  // The mask sets a minimum width here. 9989990001 has ten digits for the seven nines of
  // 9,999,999, so the text grows to 9,989,990,001 instead of losing its first three digits as in
  // xFormatNumberMask.
  const Case cases[] = {
      {"999999", "999,999", "999,999"},     // fits: as the mask gives it
      {"1000000", "999,999", "1,000,000"},  // one digit more: a new group
      {"1234567", ",999,999", "1,234,567"},
      {"123456789", "99,999,999", "123,456,789"},  // groups of three, not the mask's
      {"9989990001", "9,999,999", "9,989,990,001"},
      {"-3000000000", "999,999,999", "-3,000,000,000"},
      {"28500", "999,999,999", "     28,500"},
      {"-999999999", "999,999,999", "-999,999,999"},  // the sign beside full digits
      {"-99999999", "999,999,999", "-99,999,999"},
      {"12", "99", "12"},    // pattern masks copy what fits as before
      {"123", "99", "123"},  // and widen for what does not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.mask);
    EXPECT_EQ(xFormatMaskWide(textU(c.value), textU(c.mask)), textU(c.result));
  }
  // The largest qint64 has 19 digits. Formatting it by way of a double would round it to a number
  // ending in 808, so this row holds the path to whole-number arithmetic or text.
  EXPECT_EQ(xFormatIntMaskWide(Q_INT64_C(9223372036854775807), textU("999,999")), textU("9,223,372,036,854,775,807"));
}

TEST(Text, WideMasksGiveTheMinusSignAColumn) {
  // Negative values whose digits fill the mask exactly, one digit more and
  // one digit less.
  struct Case {
    qint64 value;
    const char* mask;
    const char* result;
  };
  // The minus sign takes a column of its own. The mask 999,999 has 7: -12,345 fills them exactly,
  // while -123,456 needs 8 and so widens the text. In the 13 columns of 9,999,999,999 the 12
  // characters of -999,999,999 leave one blank.
  const Case cases[] = {
      {-123456, "999,999", "-123,456"},
      {-1234567, "999,999", "-1,234,567"},
      {-12345, "999,999", "-12,345"},
      {-1234567, "9,999,999", "-1,234,567"},
      {-99999999, "99,999,999", "-99,999,999"},
      {-100000000, "99,999,999", "-100,000,000"},
      {-9999999, "99,999,999", "-9,999,999"},
      {-101036999, "999,999,999", "-101,036,999"},
      {-1000000000, "999,999,999", "-1,000,000,000"},
      {-99999999, "999,999,999", "-99,999,999"},
      {-9999999999, "9,999,999,999", "-9,999,999,999"},
      {-10000000000, "9,999,999,999", "-10,000,000,000"},
      {-999999999, "9,999,999,999", " -999,999,999"},
      {101036999, "999,999,999", "101,036,999"},
      {0, "999,999", "      0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + c.mask);
    EXPECT_EQ(xFormatIntMaskWide(c.value, textU(c.mask)), textU(c.result));
    // The text form has to agree with the integer form for the same value.
    EXPECT_EQ(xFormatMaskWide(QString::number(c.value), textU(c.mask)), textU(c.result));
  }
}

// Every mask shape the prints use, with values that fit, that just fill it,
// that need one more column, negative ones, leading zeros and decimals: the
// text always holds every digit of the value, its sign and its point, and a
// value that fits comes out as xFormatMask gives it.
TEST(Text, WideMasksKeepEveryDigitAndTheSignForEveryMaskShape) {
  struct Case {
    const char* value;
    const char* mask;
    const char* result;
  };
  // A value with its own point keeps it, so 123.45 outgrows 99.99 unchanged. Without one, the last
  // digits fill the decimals of the mask: 1234567 under 9,999.99 splits into 12345 and 67 and
  // prints as 12,345.67. Leading zeros survive, so the value must not pass through an integer.
  const Case cases[] = {
      // plain nines
      {"-99", "99", "-99"},
      {"-9", "99", "-9"},
      {"99", "99", "99"},
      {"7", "99", "7"},
      {"100", "99", "100"},
      {"-999", "999", "-999"},
      {"-9999", "9999", "-9999"},
      {"12345", "9999", "12345"},
      {"2026", "9999", "2026"},
      // leading zeros
      {"07", "99", "07"},
      {"007", "99", "007"},
      {"-007", "999", "-007"},
      // decimals
      {"12.05", "99.99", "12.05"},
      {"1205", "99.99", "12.05"},
      {"-1.5", "99.99", "-1.5"},
      {"-12.75", "99.99", "-12.75"},
      {"123.45", "99.99", "123.45"},
      {"1234567", "9,999.99", "12,345.67"},
      {"-123456", "9,999.99", "-1,234.56"},
      {"123456", "9,999.99", "1,234.56"},
      // texts that are not numbers keep their pattern
      {"20250308", "9999.99.99", "2025.03.08"},
      {"2025.03.08", "9999.99.99", "2025.03.08"},
      {"1230", "99:99", "12:30"},
      {"1234567890", "999-99-99999", "123-45-67890"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.mask);
    EXPECT_EQ(xFormatMaskWide(textU(c.value), textU(c.mask)), textU(c.result));
  }
  EXPECT_EQ(xFormatIntMaskWide(-99, textU("99")), textU("-99"));

  const char* const shapes[] = {
      "99",           "999",           "9999",           "9,999",           "99,999",
      "999,999",      ",999,999",      "9,999,999",      "99,999,999",      "999,999,999",
      "9999,999,999", "9,999,999,999", "99,999,999,999", "999,999,999,999", "9,999,999,999,999"};
  for (const char* shape : shapes) {
    const QString mask = textU(shape);
    const int nines = int(mask.count(QLatin1Char('9')));
    qint64 full = 0;
    // Builds the largest number with one digit for each nine: 99 for two nines, 999999 for six.
    // Then full + 1 is the first value that needs another digit. The longest shape has 13 nines,
    // which is far from overflowing qint64.
    for (int i = 0; i < nines; ++i) full = full * 10 + 9;
    for (const qint64 v : {qint64(0), qint64(7), qint64(-7), full, -full, full + 1, -(full + 1), full / 10,
                           -(full / 10), Q_INT64_C(-9223372036854775807)}) {
      SCOPED_TRACE(std::string(shape) + " " + std::to_string(v));
      const QString out = xFormatIntMaskWide(v, mask);
      // Taking the commas and blanks out again must give back the very number, sign included,
      // whatever the width became.
      EXPECT_EQ(xDigitsOnly(out, true), QString::number(v)) << out.toStdString();
      // A value with room to spare in the mask comes out as the plain mask gives it.
      const QString plain = xFormatIntMask(v, mask);
      // The plain mask is a fair reference only where it lost nothing itself and a nine is left
      // over. Under the mask 99 the value -7 is compared, but -99 is not, because it uses both
      // nines and has no column for the sign.
      if (xDigitsOnly(plain, true) == QString::number(v) && xDigitsOnly(plain, false).size() < nines) {
        EXPECT_EQ(out, plain);
      }
    }
  }
}

// The width is a minimum: -123 needs four characters and gets them, where xIntPadLeft would cut
// the text to three.
TEST(Text, NumberPadLeftWidensAndNeverCuts) {
  EXPECT_EQ(xNumberPadLeft(7, 3), textU("  7"));
  EXPECT_EQ(xNumberPadLeft(1000, 3), textU("1000"));
  EXPECT_EQ(xNumberPadLeft(1811, 3), textU("1811"));
  EXPECT_EQ(xNumberPadLeft(-12, 3), textU("-12"));
  EXPECT_EQ(xNumberPadLeft(-123, 3), textU("-123"));
}

TEST(Text, PatternMasks) {
  struct Case {
    const char* value;
    const char* mask;
    const char* result;
  };
  // Separators already in the value are not doubled, and one from the mask is written only when
  // another digit follows it, so 2025 gets no point and 202503 gets one. Digits beyond the mask
  // are dropped, and an empty mask gives an empty text.
  const Case cases[] = {
      {"20250308", "9999.99.99", "2025.03.08"},
      {"2025.03.08", "9999.99.99", "2025.03.08"},
      {"2025", "9999.99.99", "2025"},  // no trailing point
      {"202503", "9999.99.99", "2025.03"},
      {"2025030812", "9999.99.99", "2025.03.08"},
      {"1230", "99:99", "12:30"},
      {"0101234", "999-9999", "010-1234"},
      {"", "99:99", ""},
      {"123", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.mask);
    EXPECT_EQ(xFormatPatternMask(textU(c.value), textU(c.mask)), textU(c.result));
    EXPECT_EQ(xFormatMask(textU(c.value), textU(c.mask)), textU(c.result));
  }
  EXPECT_EQ(xFormatIntMask(20250308, textU("9999.99.99")), textU("2025.03.08"));
}

// ---- codes -------------------------------------------------------------------

TEST(Text, NextCode) {
  struct Case {
    const char* text;
    const char* next;
  };
  // The run of digits at the end counts up and keeps its zeros, and a carry out of it makes the
  // code longer, as from A99 to A100. The row with 21 digits exceeds any 64-bit integer, so the
  // counting cannot go through one. A code without final digits gets a 1, and ABC gives up its
  // first character for it.
  const Case cases[] = {
      {"", "1"},
      {"   ", "1"},
      {"A09", "A10"},
      {"A99", "A100"},
      {"0009", "0010"},
      {"K0099", "K0100"},
      {"2199999999", "2200000000"},
      {"999999999999999", "1000000000000000"},
      {"123456789012345678901", "123456789012345678902"},
      {"9", "10"},
      {"ABC", "BC1"},  // same length when there were no blanks around
      {"ABC ", "ABC1"},
      {" 12", "13"},
      {"가A", "A1"},  // the first character goes whole
  };
  for (const Case& c : cases) EXPECT_EQ(xNextCode(textU(c.text)), textU(c.next)) << c.text;
}

// ---- splitting and wrapping ----------------------------------------------------

TEST(Text, SplitWidth) {
  struct Case {
    const char* text;
    int start;
    int width;
    const char* part;
    const char* rest;
  };
  // Width 0 takes the whole text. For ab, CR, LF, cd at width 3 the first three bytes hold one
  // line break byte, so the limit grows to 4 and takes in the LF as well. For abc, CR, LF, de they
  // hold none: the part ends after c, the CR is dropped and the rest begins with the LF.
  const Case cases[] = {
      {"가나다라", 1, 5, "가나", "다라"},
      {"가나다라", 1, 6, "가나다", "라"},
      {"~가나", 1, 2, "~", "가나"},  // "~" starts nothing
      {"{가|나}", 1, 4, "{가|", "나}"},
      {"똠햏똠", 1, 3, "똠", "햏똠"},
      {"ab\r\ncd", 1, 3, "ab\r\n", "cd"},  // CR and LF do not count
      {"abc\r\nde", 1, 3, "abc", "\nde"},  // one line break byte is dropped
      {"abcdef", 3, 2, "cd", "ef"},
      {"abcdef", 1, 0, "abcdef", ""},
      {"", 1, 4, "", ""},
      {"a가나", 2, 3, "가", "나"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start) + "," + std::to_string(c.width));
    const xSplitResult r = xSplitWidth(textU(c.text), c.start, c.width);
    EXPECT_EQ(show(r.part), c.part);
    EXPECT_EQ(show(r.rest), c.rest);
  }
}

TEST(Text, WrapTextWidth) {
  // Twenty syllables at width 15: lines of 14, 14 and 12 bytes.
  const QString wrapped = xWrapTextWidth(syllables(20), 15);
  const QStringList lines = wrapped.split(textU("\r\n"));
  // An ASSERT, because the lines below index the list and would read past its end if the wrap gave
  // fewer.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(xStrLength(lines[0]), 14);
  EXPECT_EQ(xStrLength(lines[1]), 14);
  EXPECT_EQ(xStrLength(lines[2]), 12);

  struct Case {
    const char* text;
    int width;
    const char* result;
  };
  // A line that fills the width is closed with CR LF at once, even at the end of the text, so
  // abcdef at 3 ends with one. In abcde the remainder de is shorter than the width and stays open.
  // A width of 0 gives an empty text.
  const Case cases[] = {
      {"abcdef", 3, "abc\r\ndef\r\n"},  // a text exactly width long ends with CR LF
      {"abcde", 3, "abc\r\nde"},
      {"abc   ", 3, "abc\r\n"},  // a blank remainder is dropped
      {"", 3, ""},
      {"abc", 0, ""},
      {"~가", 2, "~\r\n가\r\n"},
      {"a똠햏", 2, "a\r\n똠\r\n햏\r\n"},
      {"가a", 1, "가\r\na\r\n"},  // width 1 cannot hold 가: it goes alone
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(xWrapTextWidth(textU(c.text), c.width)), c.result) << c.text << " @" << c.width;
}

TEST(Text, WrapTextAtMarkers) {
  struct Case {
    const char* text;
    int width;
    const char* result;
  };
  // Only the segments before a marker are cut to the width: 가나다 at 5 keeps 가나, since 다 would end
  // at byte 6. What follows the last marker is kept with its blanks, unlike the blank remainder in
  // xWrapTextWidth.
  const Case cases[] = {
      {"first<br>second", 10, "first\r\nsecond"},
      {"abcdefgh<BR>xy", 4, "abcd\r\nxy"},  // the bytes beyond the width are dropped
      {"가나다<bR>끝", 5, "가나\r\n끝"},
      {"a<br>", 10, "a\r\n"},
      {"a<br>b<br>  ", 10, "a\r\nb\r\n  "},
  };
  for (const Case& c : cases) EXPECT_EQ(show(xWrapTextBR(textU(c.text), c.width)), c.result) << c.text;

  // xWrapText looks for <br> or <BR> to choose the marker form; without either it wraps by width,
  // as abcdef at 4 shows.
  EXPECT_EQ(show(xWrapText(textU("ab<br>cd"), 10)), "ab\r\ncd");
  EXPECT_EQ(show(xWrapText(textU("ab<BR>cd"), 10)), "ab\r\ncd");
  EXPECT_EQ(show(xWrapText(textU("ab<Br>cd"), 10)), "ab<Br>cd");  // a mixed spelling alone does not count
  EXPECT_EQ(show(xWrapText(textU("abcdef"), 4)), "abcd\r\nef");
}

TEST(Text, LinesWrappedAndMemoText) {
  EXPECT_EQ(show(xLinesWrapped(QStringList{textU(" 가나 "), textU("다라 ")}, 16)), "가나다라");
  // The lines are trimmed and joined without a separator before wrapping, so the old breaks
  // vanish: ab, cd and ef become abcdef and are cut anew at 3.
  EXPECT_EQ(show(xLinesWrapped(textU("ab\r\n cd\nef"), 3)), "abc\r\ndef\r\n");
  EXPECT_EQ(show(xLinesWrapped(syllables(10), 16)), show(syllables(8) + textU("\r\n") + syllables(2)));

  // Each line but the last is filled with blanks to a multiple of the width, and empty lines are
  // left out. The 6 bytes of 가나다 in the next check therefore grow to 8 at width 4.
  EXPECT_EQ(show(xMemoText(textU("ab\r\ncdef\r\n\r\ng"), 4)), "ab  \ncdef\ng");
  EXPECT_EQ(show(xMemoText(textU("가나다\nx"), 4)), "가나다  \nx");
  // Width 0 means no columns: the lines are trimmed, blank ones are dropped and the others are
  // joined by commas.
  EXPECT_EQ(show(xMemoText(textU(" ab \r\n\r\n cd\n  "), 0)), "ab,cd");
  QPlainTextEdit memo;
  memo.setPlainText(textU("첫줄\n둘째줄"));
  EXPECT_EQ(show(xMemoText(&memo, 0)), "첫줄,둘째줄");
}

// ---- amounts, telephone numbers, registration numbers ------------------------------

TEST(Text, NumberToKorean) {
  struct Case {
    qint64 value;
    const char* words;
  };
  // The digits are read in groups of four, closed by 만 and 억, and an empty group is left out, so
  // 100010000 is 일억일만. A one before 십, 백 or 천 is normally not spoken, as in 천만, but 1000000000
  // keeps it and reads 일십억.
  const Case cases[] = {
      {123, "백이십삼"},
      {10000, "일만"},
      {150000, "십오만"},
      {20005000, "이천만오천"},
      {1000000000, "일십억"},
      {-3000, "-삼천"},
      {0, "영"},
      {10000000, "천만"},
      {1, "일"},
      {11, "십일"},
      {1010, "천십"},
      {110000, "십일만"},
      {100000000, "일억"},
      {100010000, "일억일만"},
      {2000000000, "이십억"},
      {2147483647, "이십일억사천칠백사십팔만삼천육백사십칠"},
      {-2147483648LL, "-이십일억사천칠백사십팔만삼천육백사십팔"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(xNumberToKorean(c.value)), c.words) << c.value;
}

TEST(Text, FormatTelNo) {
  struct Case {
    const char* text;
    const char* result;
  };
  // From nine digits on, the typed punctuation is discarded and the number is grouped anew;
  // shorter texts come back as typed. Mobile prefixes stand directly before the hyphen, while 02
  // is followed by two blanks and the other area codes by one.
  const Case cases[] = {
      {"1234-5678", "1234-5678"},  // eight digits stay as typed
      {"123", "123"},
      {"010123456", "010-123-456"},         // nine digits, mobile
      {"021234567", "02  -123-4567"},       // Seoul, fewer than ten
      {"0212345678", "02  -1234-5678"},     // Seoul, ten
      {"021234567890", "02  -1234-5678"},   // Seoul, extra digits dropped
      {"0111234567", "011-123-4567"},       // mobile, ten
      {"01012345678", "010-1234-5678"},     // mobile, eleven
      {"010123456789", "010-1234-5678"},    // mobile, extra digit dropped
      {"0311234567", "031 -123-4567"},      // other, ten
      {"031123456", "031 -123-456"},        // other, nine
      {"03112345678", "031 -1234-5678"},    // other, eleven
      {"050712345678", "0507 -1234-5678"},  // other, twelve
      {"(031) 123-4567", "031 -123-4567"},
      {"02-1234-5678", "02  -1234-5678"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(xFormatTelNo(textU(c.text))), c.result) << c.text;
}

TEST(Text, VatOfGross) {
  struct Case {
    qint64 gross, vat;
  };
  // The result is gross / 11 rounded down, also below zero: 1000 / 11 is 90.9 and gives 90, -1000
  // / 11 gives -91. C++ division truncates towards zero and would give -90.
  const Case cases[] = {{11000, 1000}, {1000, 90}, {1001, 91}, {-1000, -91}, {0, 0},
                        {11, 1},       {-11, -1},  {10, 0},    {-1, -1}};
  for (const Case& c : cases) EXPECT_EQ(xVatOfGross(c.gross), c.vat) << c.gross;

  // The floor division is the same as the old floating-point rule: the net
  // amount gross / 11 * 10 + 0.5 rounded half to even in extended precision.
  auto byFloatingPoint = [](qint64 gross) {
    // For a multiple of 11 the added half makes an exact tie: 1001 gives 910.5. The net amount is
    // then a multiple of ten and thus even, so half to even goes back to 910 and leaves 91. This
    // relies on the default rounding mode.
    const long double net = std::nearbyintl(static_cast<long double>(gross) / 11 * 10 + 0.5L);
    return gross - static_cast<qint64>(net);
  };
  // ASSERT ends the test at the first difference; with EXPECT a broken rule could report hundreds
  // of thousands of failures.
  for (qint64 g = -300000; g <= 300000; ++g) ASSERT_EQ(xVatOfGross(g), byFloatingPoint(g)) << g;
  for (qint64 g : {qint64(std::numeric_limits<int>::max()), qint64(std::numeric_limits<int>::min()), qint64(2147483600),
                   qint64(-2147483600), qint64(1234567891)})
    EXPECT_EQ(xVatOfGross(g), byFloatingPoint(g)) << g;
}

TEST(Text, DivRoundHalfEven) {
  struct Case {
    qint64 num, den, result;
  };
  // Only exact halves look at the parity: 2.5 goes to 2 and 3.5 to 4, while 16 / 11 = 1.45 simply
  // goes to 1. The sign may be on either operand, and a denominator of 0 gives 0 instead of a
  // division error.
  const Case cases[] = {{7, 2, 4},
                        {5, 2, 2},
                        {-5, 2, -2},
                        {-7, 2, -4},
                        {25, 10, 2},
                        {35, 10, 4},
                        {16, 11, 1},
                        {10, 11, 1},
                        {5, -2, -2},
                        {0, 3, 0},
                        {1, 0, 0},
                        {1100000, 110, 10000},
                        {999999999999LL * 10, 100, 99999999999LL + 1}};
  for (const Case& c : cases) EXPECT_EQ(xDivRoundHalfEven(c.num, c.den), c.result) << c.num << " / " << c.den;
}

TEST(Text, BusinessRegistrationNumber) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Empty and all-zero numbers pass, so a field left blank is accepted. Hyphens and outer blanks
  // do not matter, but there must be ten digits and the last must match the others: 2208162517
  // passes, the same number ending in 8 does not.
  const Case cases[] = {
      {"000-00-00000", true},   {"", true},
      {"220-81-62517", true},   {"2208162517", true},
      {"124-81-00998", true},   {" 120-81-47521 ", true},
      {"220-81-62518", false},  {"220-81-6251", false},
      {"220-81-625170", false}, {"2A0-81-62517", false},  // a non-digit counts 0
  };
  for (const Case& c : cases) EXPECT_EQ(xIsBizNo(textU(c.text)), c.valid) << c.text;
}

// ---- dates and times -----------------------------------------------------------

TEST(Text, DatesAsText) {
  EXPECT_EQ(xDateToStr(QDate(2025, 3, 8)), textU("2025.03.08"));
  EXPECT_EQ(xDateToStr(QDateTime(QDate(2025, 12, 31), QTime(23, 59))), textU("2025.12.31"));
  EXPECT_EQ(xDateToStr(xNullDate()), textU("0001.01.01"));
  // An invalid QDate and the null date give the same text and both count as null, so callers need
  // not tell them apart.
  EXPECT_EQ(xDateToStr(QDate()), textU("0001.01.01"));
  EXPECT_TRUE(xIsNullDate(xNullDate()));
  EXPECT_TRUE(xIsNullDate(QDate()));
  EXPECT_FALSE(xIsNullDate(QDate(2025, 1, 1)));
  EXPECT_EQ(xYearOf(QDate(2025, 3, 8)), 2025);
  EXPECT_EQ(xMonthOf(QDate(2025, 3, 8)), 3);
  EXPECT_EQ(xDayOf(QDate(2025, 3, 8)), 8);

  // 2025-03-09 is a Sunday.
  const char* week[] = {"일", "월", "화", "수", "목", "금", "토"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(show(xWeekdayKorean(QDate(2025, 3, 9).addDays(i))), week[i]);

  struct Case {
    const char* text;
    const char* last;
  };
  // Only the year and the month are used; the day in 2024.02.15 has no effect. 2000 is a leap year
  // and 2100 is not, and a month outside 1 to 12 gives an empty text.
  const Case lastDays[] = {
      {"2025.02", "28"}, {"2024.02.15", "29"}, {"2025.12", "31"}, {"2025.04.01", "30"},
      {"2000.02", "29"}, {"2100.02", "28"},    {"2025.13", ""},   {"2025.00", ""},
  };
  for (const Case& c : lastDays) EXPECT_EQ(show(xLastDayStr(textU(c.text))), c.last) << c.text;
}

// The date rules read "today" through the clock seam: a clock in another
// year than the machine's shows it.
TEST(Text, StrToDate) {
  struct Case {
    const char* text;
    QDate date;
  };
  xFixedClock clock(QDateTime(QDate(2031, 7, 14), QTime(9, 0)));
  const QDate today(2031, 7, 14);
  // A day up to 31 that the month lacks is pulled back to its last day, so 2025.02.30 becomes the
  // 28th. A day of 0 or 32, a bad month, the year 0 or a blank text gives today instead, so a
  // caller cannot tell such input from the current date.
  const Case cases[] = {
      {"2025.03.08", QDate(2025, 3, 8)},
      {"2025.02.30", QDate(2025, 2, 28)},
      {"2024.02.30", QDate(2024, 2, 29)},
      {"2025.04.31", QDate(2025, 4, 30)},
      {"2025.01.5", QDate(2025, 1, 5)},
      {"0000.01.01", today},
      {"2025.13.01", today},
      {"2025.00.10", today},
      {"2025.01.00", today},
      {"2025.01.32", today},
      {"", today},
      {"    .  .  ", today},
  };
  for (const Case& c : cases) EXPECT_EQ(xStrToDate(textU(c.text)), c.date) << c.text;
}

TEST(Text, NormalizeDate) {
  xFixedClock clock(QDateTime(QDate(2031, 7, 14), QTime(9, 0)));
  const QString y = textU("2031");
  struct Case {
    const char* text;
    QString result;
  };
  // A missing year comes from the clock, a missing day becomes 01 and 25 is read as 2025. The
  // Korean signs for year, month and day separate the parts just as points, hyphens and slashes
  // do. A text without separators, such as 0305, comes back unchanged, so the result is not
  // certain to be a date.
  const Case cases[] = {
      {"3.5", y + textU(".03.05")},
      {"3.15", y + textU(".03.15")},
      {"12.5", y + textU(".12.05")},
      {"12.25", y + textU(".12.25")},
      {"2025.03", textU("2025.03.01")},
      {"2025.03.", textU("2025.03.01")},
      {"25.03.08", textU("2025.03.08")},
      {"2025.3.8", textU("2025.03.08")},
      {"2025.3.15", textU("2025.03.15")},
      {"2025.12.5", textU("2025.12.05")},
      {"2025년3월8일", textU("2025.03.08")},
      {"2025-03-08", textU("2025.03.08")},
      {"2025/03/08", textU("2025.03.08")},
      {"2025.03.08", textU("2025.03.08")},
      {" 3.5 ", y + textU(".03.05")},
      {"12월25일", y + textU(".12.25")},
      {"0305", textU("0305")},
      {"abc", textU("abc")},
      {"", textU("")},
  };
  for (const Case& c : cases) EXPECT_EQ(xNormalizeDate(textU(c.text)), c.result) << c.text;
}

TEST(Text, TimeSpanAndDiff) {
  struct Case {
    const char* a;
    const char* b;
    const char* result;
  };
  // The span runs from a to b and wraps at midnight: 09:00:10 to 09:00:05 is a day less five
  // seconds, 23:59:55. Both starts shorter than 4 bytes give 12:00:00 with the same end, so 9:0 is
  // not read as nine o'clock.
  const Case spans[] = {
      {"23:50", "00:10", "00:20:00"},  // across midnight
      {"09:00", "17:30", "08:30:00"}, {"09:00:10", "09:00:05", "23:59:55"},
      {"10:00", "10:00", "00:00:00"}, {"9:0", "10:00", "12:00:00"},  // shorter than 4 bytes
      {"", "10:00", "12:00:00"},      {" 08:15 ", "08:16:30", "00:01:30"},
  };
  for (const Case& c : spans) EXPECT_EQ(show(xTimeSpan(textU(c.a), textU(c.b))), c.result) << c.a << " " << c.b;

  // Here the order is reversed, a minus b, and nothing wraps: 09:00 less 10:00 is -01:00:00, where
  // xTimeSpan would not go below zero.
  const Case diffs[] = {
      {"17:30", "09:15", "08:15:00"},
      {"10:00:30", "09:59:45", "00:00:45"},
      {"09:00", "10:00", "-01:00:00"},
  };
  for (const Case& c : diffs) EXPECT_EQ(show(xTimeDiff(textU(c.a), textU(c.b))), c.result) << c.a << " " << c.b;
}
