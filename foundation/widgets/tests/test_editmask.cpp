/*
 * Checks how a mask string shapes a text field, from parsing it to setting, typing, pasting,
 * blanking and validating values, and how numeric formats group digits. A mask is parsed into
 * positions that are either editable or literals, and a masked text built from that mask keeps a
 * value laid out over them. Positions count CP949 bytes, so a Korean syllable fills two of them
 * while being one QChar in the displayed string. Typing takes the caret by reference and moves it,
 * whereas backspace and paste return the new caret. Most tests are tables of cases with exact
 * expected strings; the last one drives random edits and checks what must hold after each.
 */
#include <gtest/gtest.h>

#include <random>

#include "text/xCodePage.h"
#include "widgets/xEditMask.h"

namespace {

const QString kHan = QStringLiteral("한");
// Ten positions: blanks where digits go, with both points still in place. An empty date therefore
// reads back as this string, not as an empty one.
const QString kEmptyDate = QStringLiteral("    .  .  ");

// Types every character of keys from the first caret position; returns the
// inputs that were not accepted.
int typeAll(TxMaskedText& t, const QString& keys, int& caret) {
  // Only Refused is counted. A literal that merely jumps the caret passes as success, and the loop
  // goes on after a refusal with the caret wherever typeChar left it.
  int refused = 0;
  for (QChar c : keys)
    if (t.typeChar(c, caret) == TxMaskedText::Input::Refused) ++refused;
  return refused;
}

}  // namespace

// A comma alone does not make a format numeric: "9,999" ends in a group of three and is Numeric,
// while "99,99" ends in a group of two and is treated as a mask.
TEST(EditMaskFormat, KindFollowsTheFormat) {
  EXPECT_EQ(xTextFormatKind(QString()), TxTextFormatKind::Plain);
  EXPECT_EQ(xTextFormatKind(QStringLiteral("99,999,999")), TxTextFormatKind::Numeric);
  EXPECT_EQ(xTextFormatKind(QStringLiteral("9,999")), TxTextFormatKind::Numeric);
  EXPECT_EQ(xTextFormatKind(QStringLiteral("9999.99.99")), TxTextFormatKind::Masked);
  EXPECT_EQ(xTextFormatKind(QStringLiteral("99,99")), TxTextFormatKind::Masked);
}

// The result is always as wide as the format and filled from the right, with unused places left as
// spaces. With "99,999,999" (10 wide), -500 becomes six spaces and "-500". Commas in the input are
// dropped and set again, and input without a digit, such as "-" or "abc", gives only spaces, while
// "0" still shows a 0.
TEST(EditMaskNumeric, FormatsRightToLeft) {
  struct Case {
    const char* value;
    const char* format;
    const char* shown;
  } cases[] = {
      {"1234567", "99,999,999", " 1,234,567"},
      {"1,234,567", "99,999,999", " 1,234,567"},
      {"-500", "99,999,999", "      -500"},
      {" -1234 ", "999,999,999", "     -1,234"},
      {"", "99,999,999", "          "},
      {"   ", "99,999,999", "          "},
      {"-", "99,999,999", "          "},
      {"abc", "999,999", "       "},
      {"0", "999,999", "      0"},
      {"1234567", "999,999,999", "  1,234,567"},
      {"123456", "9,999", "3,456"},    // too few "9": leading digits dropped
      {"12.5", "999,999", "    125"},  // a point is no decimal point
      {"1234", " 9,999", " 1,234"},    // padded to the untrimmed format
      {"99999999999", "9,999,999,999,999", "   99,999,999,999"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xFormatNumericDisplay(QString::fromUtf8(c.value), QString::fromUtf8(c.format)),
              QString::fromUtf8(c.shown))
        << c.value << " / " << c.format;
}

// Semicolons split the mask into the pattern, a flag where 0 leaves literals out of the text, and
// the blank character. The directives "!", ">" and "<" and the escaping backslash take no
// position, so ">LL\-000" has length 6. An escaped semicolon is a literal and does not end the
// pattern.
TEST(EditMaskParse, LengthsFieldsAndDirectives) {
  struct Case {
    const char* mask;
    int length;
    bool keep;
    char blank;
    bool front;
  } cases[] = {
      {"9999.99.99", 10, true, ' ', false},     {"9999.99.99;0", 10, false, ' ', false},
      {"9999.99.99;1;_", 10, true, '_', false}, {"!99:99;1; ", 5, true, ' ', true},
      {">LL\\-000", 6, true, ' ', false},       {"<>aa;0;*", 2, false, '*', false},
      {"999-99-99999", 12, true, ' ', false},   {"\\;99", 3, true, ' ', false},
  };
  for (const Case& c : cases) {
    const TxEditMask m(QString::fromUtf8(c.mask));
    EXPECT_EQ(m.length(), c.length) << c.mask;
    EXPECT_EQ(m.keepLiterals(), c.keep) << c.mask;
    EXPECT_EQ(m.blankChar(), QLatin1Char(c.blank)) << c.mask;
    EXPECT_EQ(m.blanksInFront(), c.front) << c.mask;
  }
  // A Korean literal takes two positions.
  const TxEditMask han(QStringLiteral("9999년99월"));
  // Four digits, two bytes for 년, two digits and two bytes for 월 make 10. Positions 4 and 5 are
  // the halves of 년, so the month starts at 6.
  EXPECT_EQ(han.length(), 10);
  EXPECT_FALSE(han.isEditable(4));
  EXPECT_FALSE(han.isEditable(5));
  EXPECT_TRUE(han.isEditable(6));
}

TEST(EditMaskText, EmptyDateReadsTheEmptyDateMask) {
  TxMaskedText t(TxEditMask(QStringLiteral("9999.99.99")));
  EXPECT_EQ(t.text(), kEmptyDate);
  // A full value is set first so that the empty one has something to clear; leftovers would show
  // in the text.
  t.setText(QStringLiteral("2025.03.08"));
  t.setText(QString());
  EXPECT_EQ(t.text(), kEmptyDate);
  EXPECT_EQ(t.displayText(), kEmptyDate);
}

// Values may come with or without the literals, and what does not fit is cut off. The text and the
// display differ in two ways: blanks are spaces in the text but the blank character on screen, and
// with flag 0 only the display has literals. With "!" short values move right, so "5" under
// "!99:99" lands on the last position.
TEST(EditMaskText, ValuesAreFittedIntoTheMask) {
  struct Case {
    const char* mask;
    const char* value;
    const char* text;
    const char* shown;
  } cases[] = {
      {"9999.99.99", "2025.03.08", "2025.03.08", "2025.03.08"},
      {"9999.99.99", "20250308", "2025.03.08", "2025.03.08"},
      {"9999.99.99", "2025", "2025.  .  ", "2025.  .  "},
      {"9999.99.99", "2025.03.08XYZ", "2025.03.08", "2025.03.08"},
      {"9999.99.99;1;_", "2025.03", "2025.03.  ", "2025.03.__"},
      {"9999.99.99;0", "20250308", "20250308", "2025.03.08"},
      {"9999.99.99;0;_", "", "        ", "____.__.__"},
      {"99:99", "12:30", "12:30", "12:30"},
      {"99:99", "1230", "12:30", "12:30"},
      {"!9999", "12", "  12", "  12"},
      {"!99:99", "5", "  : 5", "  : 5"},
      {">LLL", "abc", "abc", "abc"},  // setting is not typing: no case, no check
      {"9999", "ab12", "ab12", "ab12"},
  };
  for (const Case& c : cases) {
    TxMaskedText t(TxEditMask(QString::fromUtf8(c.mask)));
    t.setText(QString::fromUtf8(c.value));
    EXPECT_EQ(t.text(), QString::fromUtf8(c.text)) << c.mask << " / " << c.value;
    EXPECT_EQ(t.displayText(), QString::fromUtf8(c.shown)) << c.mask << " / " << c.value;
  }
}

// The value is fitted again into the new mask of 7 positions, which cuts off the day and the point
// before it.
TEST(EditMaskText, NewMaskKeepsTheValue) {
  TxMaskedText t(TxEditMask(QStringLiteral("9999.99.99")));
  t.setText(QStringLiteral("2025.03.08"));
  t.setMask(TxEditMask(QStringLiteral("9999.99")));
  EXPECT_EQ(t.text(), QStringLiteral("2025.03"));
}

TEST(EditMaskTyping, DigitsFillTheDateAroundItsLiterals) {
  TxMaskedText t(TxEditMask(QStringLiteral("9999.99.99")));
  int caret = t.firstCaret();
  EXPECT_EQ(typeAll(t, QStringLiteral("20240305"), caret), 0);
  EXPECT_EQ(t.text(), QStringLiteral("2024.03.05"));
  // Eight keys move the caret 10 positions because the two points are stepped over without being
  // typed.
  EXPECT_EQ(caret, t.length());
  // The field is full: more typing is refused and changes nothing.
  EXPECT_EQ(t.typeChar(QLatin1Char('1'), caret), TxMaskedText::Input::Refused);
  EXPECT_EQ(t.text(), QStringLiteral("2024.03.05"));
}

TEST(EditMaskTyping, RefusedCharactersChangeNothing) {
  TxMaskedText t(TxEditMask(QStringLiteral("9999.99.99")));
  t.setText(QStringLiteral("2024.03.05"));
  // The caret is reset for each key, and the field is full beforehand, so a key that blanked or
  // overwrote a digit would show up.
  for (const QString& key : {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("-"), kHan}) {
    int caret = 0;
    EXPECT_EQ(t.typeChar(key.at(0), caret), TxMaskedText::Input::Refused) << key.toStdString();
    EXPECT_EQ(caret, 0);
    EXPECT_EQ(t.text(), QStringLiteral("2024.03.05"));
  }
}

TEST(EditMaskTyping, LiteralJumpsAndCase) {
  // A literal typed inside a group jumps behind that group's literal.
  TxMaskedText time(TxEditMask(QStringLiteral("99:99")));
  int caret = 0;
  EXPECT_EQ(time.typeChar(QLatin1Char('9'), caret), TxMaskedText::Input::Accepted);
  // The caret is at 1 after the 9, so the jump leaves position 1 blank and lands on 3, just behind
  // the colon. That gap is the space in "9 :05" below.
  EXPECT_EQ(time.typeChar(QLatin1Char(':'), caret), TxMaskedText::Input::Jumped);
  EXPECT_EQ(caret, 3);
  EXPECT_EQ(typeAll(time, QStringLiteral("05"), caret), 0);
  EXPECT_EQ(time.text(), QStringLiteral("9 :05"));

  // Typing the literal that the caret has just passed changes nothing.
  TxMaskedText date(TxEditMask(QStringLiteral("9999.99.99")));
  caret = 0;
  EXPECT_EQ(typeAll(date, QStringLiteral("2024.03.05"), caret), 0);
  EXPECT_EQ(date.text(), QStringLiteral("2024.03.05"));

  // Typing applies the case directives to the positions after them, unlike setText, which stores
  // letters as given.
  TxMaskedText code(TxEditMask(QStringLiteral(">LL<ll")));
  caret = 0;
  EXPECT_EQ(typeAll(code, QStringLiteral("abCD"), caret), 0);
  EXPECT_EQ(code.text(), QStringLiteral("ABcd"));

  TxMaskedText sign(TxEditMask(QStringLiteral("#99")));
  caret = 0;
  EXPECT_EQ(typeAll(sign, QStringLiteral("-12"), caret), 0);
  EXPECT_EQ(sign.text(), QStringLiteral("-12"));
}

TEST(EditMaskTyping, KoreanSyllableTakesTwoPositionsAndIsNeverSplit) {
  const QString name = QStringLiteral("가나다라마");
  TxMaskedText t(TxEditMask(QStringLiteral("cccccccccc")));
  int caret = 0;
  EXPECT_EQ(typeAll(t, name, caret), 0);
  EXPECT_EQ(t.text(), name);
  EXPECT_EQ(caret, 10);

  // One byte used: only four syllables fit, the fifth would be split.
  t.setText(QString());
  caret = 0;
  EXPECT_EQ(t.typeChar(QLatin1Char('a'), caret), TxMaskedText::Input::Accepted);
  EXPECT_EQ(typeAll(t, name, caret), 1);
  EXPECT_EQ(t.text(), QStringLiteral("a가나다라 "));
  EXPECT_EQ(caret, 9);
  // Ten positions show as six characters: a, four syllables and a blank. Display index 2 is 나,
  // which starts at position 3 after one byte for a and two for 가, so the two mappings below must
  // undo each other.
  EXPECT_EQ(t.displayText().size(), 6);
  EXPECT_EQ(t.positionAt(2), 3);
  EXPECT_EQ(t.displayIndex(3), 2);

  // A syllable needs two positions of one class, not a literal or a digit.
  for (const char* mask : {"c-c", "c9", "L", "99"}) {
    TxMaskedText m(TxEditMask(QString::fromUtf8(mask)));
    caret = 0;
    EXPECT_EQ(m.typeChar(kHan.at(0), caret), TxMaskedText::Input::Refused) << mask;
  }
  // Required and optional letters count as one class here, so a syllable may span "L" and "l".
  TxMaskedText letters(TxEditMask(QStringLiteral("Ll")));
  caret = 0;
  EXPECT_EQ(letters.typeChar(kHan.at(0), caret), TxMaskedText::Input::Accepted);
  EXPECT_EQ(letters.text(), kHan);
}

TEST(EditMaskTyping, OverwritingHalfASyllableBlanksTheOtherHalf) {
  TxMaskedText t(TxEditMask(QStringLiteral("cccc")));
  t.setText(QStringLiteral("가나"));
  int caret = 0;
  // The x replaces the first half of 가, and the second half at position 1 turns blank. 나 keeps
  // positions 2 and 3, as nothing shifts.
  EXPECT_EQ(t.typeChar(QLatin1Char('x'), caret), TxMaskedText::Input::Accepted);
  EXPECT_EQ(t.text(), QStringLiteral("x 나"));
  EXPECT_EQ(caret, 1);
  // A syllable over the blank and the first half of 나 takes both.
  EXPECT_EQ(t.typeChar(QChar(0xB2E4), caret), TxMaskedText::Input::Accepted);  // 다
  EXPECT_EQ(t.text(), QStringLiteral("x다 "));
}

// Removing a character leaves a blank in its place, so the later digits keep their meaning as
// month and day. Backspace from 5 skips the point at 4 and clears the year's last digit at 3.
TEST(EditMaskEditing, DeleteBackspaceAndBlankDoNotShift) {
  TxMaskedText t(TxEditMask(QStringLiteral("9999.99.99")));
  t.setText(QStringLiteral("2024.03.05"));
  EXPECT_EQ(t.backspace(5), 3);  // the literal is passed over
  EXPECT_EQ(t.text(), QStringLiteral("202 .03.05"));
  t.deleteAt(8);
  EXPECT_EQ(t.text(), QStringLiteral("202 .03. 5"));
  t.blank(0, 7);
  EXPECT_EQ(t.text(), QStringLiteral("    .  . 5"));
  EXPECT_EQ(t.backspace(0), 0);

  TxMaskedText han(TxEditMask(QStringLiteral("cccc")));
  han.setText(QStringLiteral("가나"));
  // One backspace removes the whole syllable, so the caret goes back two positions.
  EXPECT_EQ(han.backspace(4), 2);
  EXPECT_EQ(han.text(), QStringLiteral("가  "));
  han.blank(1, 2);  // half of 가 blanks all of it
  EXPECT_EQ(han.text(), QStringLiteral("    "));
}

// Unlike typing, paste does not stop at or ignore a character that does not fit: it uses up the
// position and leaves it blank. "20x4" thus gives "20 4", and the caret moves past the point to 5.
// A "-" that meets the point is absorbed by it, and characters beyond the end are dropped.
TEST(EditMaskEditing, PasteFillsPositionsOneByOne) {
  struct Case {
    const char* mask;
    const char* start;
    int caret;
    const char* pasted;
    const char* text;
    int caretAfter;
  } cases[] = {
      {"9999.99.99", "", 0, "20240305", "2024.03.05", 10},
      {"9999.99.99", "", 0, "2024.03.05", "2024.03.05", 10},
      {"9999.99.99", "", 0, "2024-03-05", "2024.03.05", 10},
      {"9999.99.99", "", 0, "20x4", "20 4.  .  ", 5},
      {"9999.99.99", "2024.03.05", 5, "12", "2024.12.05", 8},
      {"9999.99.99", "", 8, "123456", "    .  .12", 10},
      {"cccc", "", 1, "가나", " 가 ", 4},  // 나 would be split: blanked
  };
  for (const Case& c : cases) {
    TxMaskedText t(TxEditMask(QString::fromUtf8(c.mask)));
    t.setText(QString::fromUtf8(c.start));
    EXPECT_EQ(t.paste(QString::fromUtf8(c.pasted), c.caret), c.caretAfter) << c.pasted;
    EXPECT_EQ(t.text(), QString::fromUtf8(c.text)) << c.pasted;
  }
}

TEST(EditMaskValidate, RequiredPositionsMustBeFilled) {
  struct Case {
    const char* mask;
    const char* value;
    int bad;
  } cases[] = {
      {"9999.99.99", "", -1},  // optional positions only: always valid
      {"0000", "12 4", 2},    {"0000", "1234", -1}, {"00:00;1;_", "12:3", 4},
      {"LL", "a", 1},         {"CC", "a ", 1},  // a set space is a blank
      {"CC;1;_", "a_", 1},    {"AA", "a ", 1},
  };
  for (const Case& c : cases) {
    TxMaskedText t(TxEditMask(QString::fromUtf8(c.mask)));
    t.setText(QString::fromUtf8(c.value));
    // Starts at a value no case expects, which proves that validate also writes -1 when the text
    // is valid.
    int bad = 99;
    EXPECT_EQ(t.validate(&bad), c.bad < 0) << c.mask << " / " << c.value;
    EXPECT_EQ(bad, c.bad) << c.mask << " / " << c.value;
  }
  // A typed space is a character under "C" when it is not the blank.
  TxMaskedText t(TxEditMask(QStringLiteral("CC;1;_")));
  int caret = 0;
  EXPECT_EQ(typeAll(t, QStringLiteral("a "), caret), 0);
  EXPECT_TRUE(t.validate());
  // "A" refuses the space that "C" accepted, so the second required position stays blank and
  // validation fails.
  TxMaskedText a(TxEditMask(QStringLiteral("AA;1;_")));
  caret = 0;
  EXPECT_EQ(typeAll(a, QStringLiteral("a "), caret), 1);
  EXPECT_FALSE(a.validate());
}

// Random editing never breaks the layout of a field: literals stay, no
// two-byte character is ever split, the text always takes the whole mask
// and reads back the same when it is set again.
TEST(EditMaskRandom, EditingKeepsTheFieldWhole) {
  const char* masks[] = {"9999.99.99", "cccccccccc", "Ll-cc;1;_", "!#99:99", ">AAaa9999;0;*", "9999년99월", "CCCC"};
  // Mixes digits, letters, literals, signs and a space with syllables. 똠 and 햏 exist in CP949 but
  // not in the smaller EUC-KR set, so the extended range is covered too.
  const QString pool = QStringLiteral("0123456789abcXYZ.:- +가똠햏");
  // The fixed seed repeats the same edits on each run, so a reported step can be reproduced.
  std::mt19937 rng(20240305);
  // n must be above zero, since it is the divisor.
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (const char* maskText : masks) {
    const TxEditMask mask{QString::fromUtf8(maskText)};
    TxMaskedText t(mask);
    const int len = t.length();
    for (int step = 0; step < 3000; ++step) {
      // Includes len itself, the place behind the last position, and may also fall on a literal or
      // inside a syllable.
      int caret = pick(len + 1);
      switch (pick(5)) {
        case 0:
          t.typeChar(pool.at(pick(int(pool.size()))), caret);
          break;
        case 1: {
          const int from = pick(len + 1);
          // The end can lie up to three past the length, so blank has to cope with a range that
          // runs over.
          t.blank(from, from + pick(4));
          break;
        }
        case 2:
          t.backspace(caret);
          break;
        case 3:
          t.deleteAt(caret);
          break;
        default: {
          QString s;
          for (int i = pick(6); i > 0; --i) s.append(pool.at(pick(int(pool.size()))));
          t.paste(s, caret);
        }
      }
      // Only typeChar changes this variable; the results of backspace and paste are not kept.
      ASSERT_LE(caret, len) << maskText;
      const QString shown = t.displayText();
      // Measured in bytes, not QChars: a lost or doubled half of a syllable would change the sum.
      ASSERT_EQ(xCP949Length(shown), len) << maskText << " step " << step;
      if (mask.keepLiterals()) {
        ASSERT_EQ(xCP949Length(t.text()), len) << maskText;
      }
      for (int p = 0; p < len; ++p) {
        // A two-byte literal is compared once, at its first position; the trailing one is skipped.
        // Asking for just that first half must still return the whole character.
        if (!mask.isEditable(p) && !mask.slot(p).trail) {
          ASSERT_EQ(t.displayRange(p, p + 1), QString(mask.slot(p).literal)) << maskText;
        }
        if (t.isCaretPosition(p)) {
          ASSERT_EQ(t.positionAt(t.displayIndex(p)), p) << maskText;
        }
      }
      // A fresh object has no earlier state to lean on, so the text alone must carry the value,
      // including blanks in the middle and under "!".
      TxMaskedText again(mask);
      again.setText(t.text());
      ASSERT_EQ(again.text(), t.text()) << maskText << " step " << step;
    }
  }
}
