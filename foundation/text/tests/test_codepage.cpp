#include "text/xCodePage.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }
QByteArray b(std::initializer_list<int> bytes) {
  QByteArray out;
  for (int x : bytes) out.append(char(x));
  return out;
}

}  // namespace

TEST(CodePage, RoundTripsExtensionSyllables) {
  bool ok = false;
  const QByteArray bytes = xToCP949(u("똠햏 A가"), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(bytes, b({0x8C, 0x63, 0xC1, 0x64, 0x20, 0x41, 0xB0, 0xA1}));
  EXPECT_EQ(xFromCP949(bytes, &ok), u("똠햏 A가"));
  EXPECT_TRUE(ok);
}

TEST(CodePage, RefusesTextItCannotHold) {
  struct Case {
    const char* text;
    const char* bad;
  };
  const Case cases[] = {
      {"가나다", ""}, {"주문😀완료😀", "😀"},
      {"₩1000", "₩"}, {"a\u00A0b€", "\u00A0"},  // € is in CP949, the no-break space is not
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool ok = true;
    const QByteArray bytes = xToCP949(u(c.text), &ok);
    EXPECT_EQ(ok, QByteArray(c.bad).isEmpty());
    EXPECT_EQ(xCanEncodeCP949(u(c.text)), ok);
    EXPECT_EQ(xCP949Unencodable(u(c.text)), u(c.bad));
    if (!ok) {
      EXPECT_TRUE(bytes.isEmpty()) << "no '?' may reach the caller";
    }
    EXPECT_FALSE(!ok && bytes.contains('?'));
  }
  // A failed conversion does not spoil the next one.
  bool ok = false;
  EXPECT_EQ(xToCP949(u("똠"), &ok), b({0x8C, 0x63}));
  EXPECT_TRUE(ok);
}

TEST(CodePage, ReportsBrokenBytes) {
  bool ok = true;
  EXPECT_EQ(xFromCP949(b({0x41, 0xA1, 0x20, 0x42}), &ok), u("A\uFFFD B"));
  EXPECT_FALSE(ok);
  EXPECT_EQ(xFromCP949(b({0x41, 0xB0}), &ok), u("A"));  // lone lead byte at the end
  EXPECT_FALSE(ok);
  EXPECT_EQ(xFromCP949(b({0xB0, 0xA1}), &ok), u("가"));
  EXPECT_TRUE(ok);
}

// The width rule must agree with the converter for every character CP949
// holds: this is what lets the byte rules work on QString without encoding.
TEST(CodePage, CharWidthMatchesConverterForTheWholeBasicPlane) {
  int held = 0;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const QString s{QChar(char16_t(c))};
    bool ok = false;
    const QByteArray bytes = xToCP949(s, &ok);
    if (!ok) continue;
    ++held;
    ASSERT_EQ(bytes.size(), xCP949CharWidth(c)) << std::hex << unsigned(c);
    if (bytes.size() == 2) {
      ASSERT_TRUE(xCP949IsLead(bytes[0])) << std::hex << unsigned(c);
    }
  }
  EXPECT_GT(held, 17000);  // 11172 syllables, 4888 hanja, symbols, ASCII
}

TEST(CodePage, LengthCutAndMidOnText) {
  EXPECT_EQ(xCP949Length(u("")), 0);
  EXPECT_EQ(xCP949Length(u("ab가나~")), 7);
  EXPECT_EQ(xCP949Length(u("😀")), 2);  // measured, refused only when stored

  struct Case {
    const char* text;
    int width;
    const char* left;
  };
  const Case cases[] = {
      {"~가", 2, "~"},     {"~가", 3, "~가"}, {"가나다", 5, "가나"}, {"가나다", 6, "가나다"},
      {"똠햏똠", 3, "똠"}, {"a똠b", 2, "a"},  {"abc", 0, ""},        {"abc", -1, ""},
      {"abc", 9, "abc"},   {"}가{", 2, "}"},  {"😀x", 1, ""},         {"😀x", 2, "😀"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.width));
    EXPECT_EQ(xCP949Left(u(c.text), c.width), u(c.left));
  }

  // Mid leaves out a character cut at either edge.
  EXPECT_EQ(xCP949Mid(u("가나다"), 1, 4), u("나"));
  EXPECT_EQ(xCP949Mid(u("가나다"), 2, 4), u("나다"));
  EXPECT_EQ(xCP949Mid(u("a가b"), 1), u("가b"));
  EXPECT_EQ(xCP949Mid(u("a가b"), 2), u("b"));
  EXPECT_EQ(xCP949Mid(u("abc"), 5, 2), u(""));
  EXPECT_EQ(xCP949Mid(u("abc"), -1, 2), u("a"));
}

TEST(CodePage, PadsToExactWidth) {
  struct Case {
    const char* text;
    int width;
    const char* right;
    const char* left;
    const char* centre;
  };
  const Case cases[] = {
      {"ab", 5, "ab   ", "   ab", " ab  "},
      {"가나", 3, "가 ", " 가", "가 "},
      {"가나", 4, "가나", "가나", "가나"},
      {"가나다", 5, "가나 ", " 가나", "가나 "},
      {"", 2, "  ", "  ", "  "},
      {"x", 0, "", "", ""},
      {"~가", 2, "~ ", " ~", "~ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.width));
    EXPECT_EQ(xCP949PadRight(u(c.text), c.width), u(c.right));
    EXPECT_EQ(xCP949PadLeft(u(c.text), c.width), u(c.left));
    EXPECT_EQ(xCP949PadCenter(u(c.text), c.width), u(c.centre));
  }
  EXPECT_EQ(xCP949PadLeft(u("7"), 3, QLatin1Char('0')), u("007"));
  // A two-byte fill is used while it fits, blanks make up the rest.
  EXPECT_EQ(xCP949PadRight(u("a"), 4, QChar(u("가").at(0))), u("a가 "));
}

TEST(CodePage, ByteRulesFollowTheLeadByte) {
  // "~가" : the tilde is above 122 but starts nothing.
  const QByteArray tildeGa = b({0x7E, 0xB0, 0xA1});
  EXPECT_EQ(xCP949Boundary(tildeGa, 2), 1);
  EXPECT_EQ(xCP949CutBytes(tildeGa, 2), b({0x7E}));
  EXPECT_EQ(xCP949CutBytes(tildeGa, 3), tildeGa);
  // 똠 has a trail byte (0x63 'c') in the ASCII range.
  const QByteArray ttom2 = b({0x8C, 0x63, 0x8C, 0x63});
  EXPECT_EQ(xCP949CutBytes(ttom2, 3), b({0x8C, 0x63}));
  EXPECT_EQ(xCP949PadRightBytes(ttom2, 3), b({0x8C, 0x63, 0x20}));
  EXPECT_EQ(xCP949PadLeftBytes(ttom2, 3, '0'), b({0x30, 0x8C, 0x63}));
  EXPECT_EQ(xCP949PadCenterBytes(b({0x41}), 4), b({0x20, 0x41, 0x20, 0x20}));
  // A lead byte at the end stands alone.
  EXPECT_EQ(xCP949Boundary(b({0x41, 0xB0}), 2), 2);
  EXPECT_EQ(xCP949Boundary(b({0x41, 0xB0}), 9), 2);
  EXPECT_EQ(xCP949Boundary(b({0x41, 0xB0}), -3), 0);
  EXPECT_TRUE(xCP949PadRightBytes(b({0x41}), 0).isEmpty());
}
