#include "cp949.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp949, RoundTripsTheWholeCodePage) {
  struct Case {
    std::string utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"똠", "\x8C\x63"},  // extension syllable
      {"햏", "\xC1\x64"},  // extension syllable
      {"가", "\xB0\xA1"},  // KS X 1001 syllable
      {"A1 ~", "A1 ~"},
      {"", ""},
      {"똠a햏",
       "\x8C\x63"
       "a"
       "\xC1\x64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const auto enc = cp949::fromUtf8(c.utf8);
    ASSERT_TRUE(enc.has_value());
    EXPECT_EQ(*enc, c.bytes);
    const auto dec = cp949::toUtf8(c.bytes);
    ASSERT_TRUE(dec.has_value());
    EXPECT_EQ(*dec, c.utf8);
  }
}

TEST(Cp949, RefusesWhatItCannotHoldAndNeverWritesQuestionMarks) {
  const std::string refused[] = {
      "a\xF0\x9F\x98\x80"
      "b",             // emoji
      "\xE2\x82\xA9",  // won sign
      "x\xC3",         // UTF-8 cut in a character
      "\xC0\xAF",      // overlong UTF-8
      "\xFF",          // not UTF-8 at all
  };
  for (const auto& s : refused) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(cp949::fromUtf8(s).has_value());
  }
  EXPECT_FALSE(cp949::toUtf8("ab\xB0").has_value());    // lone lead byte at the end
  EXPECT_FALSE(cp949::toUtf8("\xC9\x41").has_value());  // no such pair
}

TEST(Cp949, ByteHelpersNeverSplitACharacter) {
  const std::string s =
      "a\xB0\xA1"
      "b\x8C\x63";  // a가b똠
  EXPECT_EQ(cp949::boundary(s, 0), 0u);
  EXPECT_EQ(cp949::boundary(s, 2), 1u);
  EXPECT_EQ(cp949::boundary(s, 3), 3u);
  EXPECT_EQ(cp949::boundary(s, 5), 4u);
  EXPECT_EQ(cp949::boundary(s, 99), s.size());

  EXPECT_EQ(cp949::cut(s, 2), "a");
  EXPECT_EQ(cp949::cut(s, 4),
            "a\xB0\xA1"
            "b");
  EXPECT_EQ(cp949::fitRight(s, 5, '.'),
            "a\xB0\xA1"
            "b.");
  EXPECT_EQ(cp949::fitRight("ab", 4), "ab  ");
  EXPECT_EQ(cp949::fitLeft(s, 2, '0'), "0a");
  EXPECT_EQ(cp949::fitLeft("", 3, '0'), "000");
  // A lone lead byte at the end is a character of its own.
  EXPECT_EQ(cp949::cut("ab\xB0", 3), "ab\xB0");
}

TEST(Cp949, FieldBlanksHalfCharactersAtItsEdges) {
  const std::string rec =
      "a\xB0\xA1"
      "b\x8C\x63"
      "c";  // a가b똠c
  EXPECT_EQ(cp949::field(rec, 1, 2), "\xB0\xA1");
  EXPECT_EQ(cp949::field(rec, 2, 2), " b");  // trail of 가 at the start
  EXPECT_EQ(cp949::field(rec, 3, 2), "b ");  // lead of 똠 at the end
  EXPECT_EQ(cp949::field(rec, 2, 3), " b ");
  EXPECT_EQ(cp949::field(rec, 5, 9), " c");  // clamped to the record
  EXPECT_EQ(cp949::field(rec, 20, 3), "");
  EXPECT_EQ(cp949::field(rec, 4, 1), " ");  // a lone lead byte
}

}  // namespace
