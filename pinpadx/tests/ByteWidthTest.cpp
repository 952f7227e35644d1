// Byte widths on the CP949 form: FixWidth, LenAnsi, MidAnsi, the number
// fields, the conversions and the request offsets with Korean text.
#include "Messages.h"
#include "PinPadXTestSupport.h"

namespace pinpadx::test {
namespace {

TEST(ByteWidth, FixWidthLenAnsiMidAnsi) {
  struct Fix {
    const char* value;
    int width;
    const char* expected;
  } fixes[] = {
      {"  AB  ", 5, "AB   "}, {"ABCDEFG", 4, "ABCD"}, {"", 3, "   "},     {"    ", 2, "  "},
      {"가나", 5, "가나 "},   {"가나", 4, "가나"},    {"가나", 3, "가 "},  // never half a character: a blank instead
      {"a가", 2, "a "},       {"똠햏", 4, "똠햏"},
  };
  for (const Fix& f : fixes)
    EXPECT_EQ(FixWidth(ansi(f.value), f.width), ansi(f.expected)) << f.value << " to " << f.width;

  EXPECT_EQ(LenAnsi(ansi("가나abc")), 7);
  EXPECT_EQ(LenAnsi(ansi("똠")), 2);
  EXPECT_EQ(LenAnsi(""), 0);

  struct Mid {
    const char* value;
    int start;
    int count;
    std::string expected;  // CP949 bytes
  } mids[] = {
      {"ABCDEF", 2, 3, "BCD"}, {"ABCDEF", 5, 10, "EF"},    {"ABCDEF", 7, 1, ""},  // past the end
      {"ABCDEF", 99, 5, ""},   {"가나", 2, 2, "\xA1\xB3"},  // a pure byte cut: the trail of 가, the lead of 나
  };
  for (const Mid& m : mids)
    EXPECT_EQ(MidAnsi(ansi(m.value), m.start, m.count), m.expected) << m.value << " " << m.start;
}

TEST(ByteWidth, ConversionsAtTheBoundary) {
  // The extension syllables of code page 949.
  EXPECT_EQ(ansi("똠햏"), "\x8C\x63\xC1\x64");
  EXPECT_EQ(fromAnsi("\x8C\x63\xC1\x64"), "똠햏");
  // Text CP949 cannot hold, and bytes that are not UTF-8, are refused.
  EXPECT_FALSE(toAnsi("카드😀").has_value());
  EXPECT_FALSE(toAnsi("\xC3\x28").has_value());
  // Reply bytes never fail: half a character at the end is a blank, a zero
  // byte a blank, bytes that are not CP949 U+FFFD.
  EXPECT_EQ(fromAnsi("A\xB0"), "A ");
  EXPECT_EQ(fromAnsi(std::string("A\0B", 3)), "A B");
  EXPECT_EQ(fromAnsi("\x80Z\xFF"), "\xEF\xBF\xBDZ\xEF\xBF\xBD");
  EXPECT_EQ(fromAnsi("\xB0 A"), "\xEF\xBF\xBD A");
}

TEST(ByteWidth, FieldAtTurnsCutCharactersIntoBlanks) {
  const std::string record = ansi("AB가나C");  // A B [B0 A1] [B3 AA] C
  EXPECT_EQ(fieldAt(record, 0, 3), "AB ");
  EXPECT_EQ(fieldAt(record, 3, 3), " " + ansi("나"));  // starts on the trail of 가
  EXPECT_EQ(fieldAt(record, 6, 4), "C   ");
  EXPECT_EQ(fieldAt(record, 20, 2), "  ");
}

TEST(ByteWidth, NumberFields) {
  struct Case {
    const char* value;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"50000", "000050000"},
      {" 4545 ", "000004545"},
      {"", "000000000"},
      {"   ", "000000000"},
      {"999999999", "999999999"},
      {"0000000001234", "000001234"},  // leading zeros are no digits of the value
      {"1234567890", nullptr},
      {"12.5", nullptr},
      {"-5", nullptr},
      {"+5", nullptr},
      {"1 000", nullptr},
      {"１２", nullptr},
  };
  for (const Case& c : cases) {
    const auto r = numberField(ansi(c.value), 9);
    if (c.expected) {
      ASSERT_TRUE(r.has_value()) << c.value;
      EXPECT_EQ(*r, c.expected) << c.value;
    } else {
      EXPECT_FALSE(r.has_value()) << c.value;
    }
  }
}

TEST(ByteWidth, KoreanUserInfoLeavesEveryLaterFieldAtItsOffset) {
  RequestInput in;
  in.siteID = "1234567890";
  in.track2Data = "9410123456789012=2512";
  in.install = "00";
  in.authMoney = "000050000";
  in.tax = "000004545";
  in.dongleInfo = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ab";
  RequestParts parts;
  parts.dateTime = "20240305134501";
  parts.keyIndex = 7;
  parts.fourDigits = 42;
  parts.enciphered = std::string(40, 'E');
  parts.pinBlock = std::string(16, 'P');

  for (const char* user : {"", "홍길동", "홍길동홍길동홍길동홍길동홍길동홍길동", "a홍길동홍길동홍길동홍길동홍길동홍"}) {
    in.userInfo = ansi(user);
    const std::string card = buildRequest(Method::CardAuth, in, parts);
    ASSERT_EQ(card.size(), 240u) << user;
    EXPECT_EQ(card.substr(181, 2), "07") << user;
    EXPECT_EQ(card.substr(201, 38), in.dongleInfo) << user;
    EXPECT_EQ(card[239], '\r');
    EXPECT_EQ(fromAnsi(card.substr(149, 32)).find("\xEF\xBF\xBD"), std::string::npos) << "no half character";
    const std::string cash = buildRequest(Method::CashAuth, in, parts);
    ASSERT_EQ(cash.size(), 204u) << user;
    EXPECT_EQ(cash.substr(145, 2), "07") << user;
    EXPECT_EQ(cash.substr(165, 38), in.dongleInfo) << user;
  }
  // Korean site, installment, date and authority keep their widths too.
  in.siteID = ansi("가맹점가맹점");  // 12 bytes into 10
  in.install = ansi("가");
  in.transDate = ansi("날짜날짜날");
  in.authority = ansi("승인번호X");
  const std::string cancel = buildRequest(Method::CardCancel, in, parts);
  ASSERT_EQ(cancel.size(), 240u);
  EXPECT_EQ(cancel.substr(16, 10), ansi("가맹점가맹"));
  EXPECT_EQ(cancel.substr(85, 2), ansi("가"));
  EXPECT_EQ(cancel.substr(117, 8), ansi("날짜날짜"));
  EXPECT_EQ(cancel.substr(125, 8), ansi("승인번호"));
  EXPECT_EQ(cancel.substr(133, 16), std::string(16, ' '));
}

TEST(ByteWidth, SignatureRequestIs1832BytesWithItsSeparators) {
  RequestInput in;
  in.signInfo = std::string(60, 'S');
  in.signData = std::string(2000, 'D');  // cut to its 1536 bytes
  RequestParts parts;
  parts.dateTime = "20240305134501";
  parts.enciphered = std::string(40, 'E');
  parts.pinBlock = std::string(16, 'P');
  const std::string r = buildRequest(Method::CardSignAuth, in, parts);
  ASSERT_EQ(r.size(), 1832u);
  EXPECT_EQ(r[239], '\r');
  EXPECT_EQ(r[240], '\x1c');
  EXPECT_EQ(r.substr(241, 54), std::string(54, 'S'));
  EXPECT_EQ(r.substr(295, 1536), std::string(1536, 'D'));
  EXPECT_EQ(r[1831], '\r');
  EXPECT_EQ(r.substr(133, 16), std::string(16, ' ')) << "only type 10 carries the PIN block";
}

TEST(ByteWidth, LoggedRequestsMaskThePinBlockAndTheTrack) {
  std::string card(240, 'x');
  const std::string masked = maskedForLog(Method::CardAuth, card);
  EXPECT_EQ(masked.substr(45, 40), std::string(40, '*'));
  EXPECT_EQ(masked.substr(133, 16), std::string(16, '*'));
  EXPECT_EQ(masked.substr(0, 45) + masked.substr(85, 48) + masked.substr(149), std::string(240 - 56, 'x'));
  const std::string cash = maskedForLog(Method::CashCancel, std::string(204, 'x'));
  EXPECT_EQ(cash.substr(46, 40), std::string(40, '*'));
  EXPECT_EQ(cash.substr(0, 46) + cash.substr(86), std::string(204 - 40, 'x'));
}

}  // namespace
}  // namespace pinpadx::test
