// Unpacking card and cash replies by byte position.
#include "FakeApprovalServer.h"
#include "Messages.h"
#include "PinPadXTestSupport.h"

namespace pinpadx::test {
namespace {

// A 512-byte reply buffer of blanks with CP949 bytes laid at offsets.
struct Reply {
  // All tests start from 512 blanks, so a field that a case does not set reads as blank.
  std::string bytes = std::string(512, ' ');
  // Overwrites as many bytes as b has, so the buffer keeps its length as long as b ends within it.
  // Returning the object allows calls to be chained.
  Reply& raw(std::size_t offset, const std::string& b) {
    bytes.replace(offset, b.size(), b);
    return *this;
  }
  // Offsets count CP949 bytes, so the text is converted first: a Korean character takes two bytes
  // here but three in UTF-8.
  Reply& text(std::size_t offset, const char* utf8) { return raw(offset, ansi(utf8)); }
};

std::string replyBlanks(std::size_t n) { return std::string(n, ' '); }

// An approval takes its message from the texts at 123 and 135, each trimmed and joined by a comma,
// so "  A" and "B" give "A,B". Any other answer code takes the trimmed text at 60.
TEST(Reply, CardFieldsAndMessages) {
  struct Case {
    const char* what;
    Reply reply;
    CardOutputs expected;
  };
  const std::string refusal = FakeApprovalServer::refusalMessage();
  // Padding differs by field. The van number is filled to 16 characters, so three Korean ones get
  // 13 blanks. Device data stays at 160 bytes, so two Korean characters leave room for 156 blanks.
  // A device code of "00" or blanks gives "00" and drops its data. A character cut by the end of a
  // field becomes a blank: seven digits fill 92 to 98, and only the first byte of the Korean
  // character at 99 still belongs to the number.
  const Case cases[] = {
      {"approved, two texts",
       Reply().text(26, "VAN0000000012345").text(44, "0000").text(92, "30012345").text(123, "  A").text(135, "B"),
       {"0000", "A,B", "VAN0000000012345", "30012345", "00" + replyBlanks(160)}},
      {"approved, both texts blank",
       Reply().text(44, "0000"),
       {"0000", ",", replyBlanks(16), replyBlanks(8), "00" + replyBlanks(160)}},
      {"approved, Korean texts",
       Reply().text(44, "0000").text(123, "정상승인").text(135, "국민카드"),
       {"0000", "정상승인,국민카드", replyBlanks(16), replyBlanks(8), "00" + replyBlanks(160)}},
      {"refused with a 32-byte Korean message",
       Reply().text(44, "8037").text(60, refusal.c_str()).text(123, "X"),
       {"8037", refusal, replyBlanks(16), replyBlanks(8), "00" + replyBlanks(160)}},
      {"refusal message trimmed",
       Reply().text(44, "8037").text(60, "  잔액부족  "),
       {"8037", "잔액부족", replyBlanks(16), replyBlanks(8), "00" + replyBlanks(160)}},
      {"device code of two blanks",
       Reply().text(44, "0000").text(213, "DATA"),
       {"0000", ",", replyBlanks(16), replyBlanks(8), "00" + replyBlanks(160)}},
      {"device code 00 ignores its data",
       Reply().text(44, "0000").text(211, "00DATA"),
       {"0000", ",", replyBlanks(16), replyBlanks(8), "00" + replyBlanks(160)}},
      {"another device code with data",
       Reply().text(44, "0000").text(211, "E1DATA"),
       {"0000", ",", replyBlanks(16), replyBlanks(8), "E1DATA" + replyBlanks(156)}},
      {"device data with Korean: 160 bytes",
       Reply().text(44, "0000").text(211, "E1오류"),
       {"0000", ",", replyBlanks(16), replyBlanks(8), "E1오류" + replyBlanks(156)}},
      {"Korean van number padded to 16 characters",
       Reply().text(26, "가나다").text(44, "0000"),
       {"0000", ",", "가나다" + replyBlanks(13), replyBlanks(8), "00" + replyBlanks(160)}},
      {"authority cut in half a character",
       Reply().text(44, "0000").text(92, "1234567").raw(99, ansi("가")),
       {"0000", ",", replyBlanks(16), "1234567 ", "00" + replyBlanks(160)}},
  };
  for (const Case& c : cases) {
    const CardOutputs o = unpackCardReply(c.reply.bytes);
    EXPECT_EQ(o.strRetCD, c.expected.strRetCD) << c.what;
    EXPECT_EQ(o.strRetMsg, c.expected.strRetMsg) << c.what;
    EXPECT_EQ(o.strVanNo, c.expected.strVanNo) << c.what;
    EXPECT_EQ(o.strAuthNo, c.expected.strAuthNo) << c.what;
    EXPECT_EQ(o.strDongleRet, c.expected.strDongleRet) << c.what;
  }
}

TEST(Reply, CardReplyWithZeroByteAndForeignBytesUnpacksWithoutHarm) {
  Reply r;
  // The bytes from offset 30 on follow directly after "VAN\x7F" and lie inside the van number,
  // which takes 16 bytes from 26.
  r.text(26, "VAN\x7F").raw(30, "\x80\xFF\xC9").text(44, "0000").text(92, "300123");
  r.raw(100, std::string(1, '\0')).text(123, "NOT SEEN").text(211, "E9");
  // The library buffer is read with everything from the zero byte on as
  // blanks; the unpacking itself must also take raw bytes.
  std::string buffer = r.bytes;
  // Makes the buffer look as it does after the library's reply was read: blanks from the zero byte
  // at offset 100 on.
  std::fill(buffer.begin() + 100, buffer.end(), ' ');
  // Both forms must agree on these fields, as they end before offset 100; the approval number
  // covers 92 to 99.
  for (const std::string& bytes : {buffer, r.bytes}) {
    const CardOutputs o = unpackCardReply(bytes);
    EXPECT_EQ(o.strRetCD, "0000");
    EXPECT_EQ(o.strAuthNo, "300123  ");
    // Foreign bytes may come out as other characters, so only the count of 16 and the readable
    // start are checked.
    EXPECT_EQ(charCountUtf8(o.strVanNo), 16u);
    EXPECT_EQ(o.strVanNo.substr(0, 4), "VAN\x7F");
  }
  // The texts at 123 and the device code at 211 were blanked with the rest, so only the comma and
  // the default "00" remain.
  const CardOutputs o = unpackCardReply(buffer);
  EXPECT_EQ(o.strRetMsg, ",");
  EXPECT_EQ(o.strDongleRet, "00" + replyBlanks(160));
  // Short and empty replies read as blanks.
  EXPECT_EQ(unpackCardReply("").strRetCD, "    ");
  // 46 bytes end in the middle of the answer code at 44 to 47: two zeros are read and two blanks
  // are filled in.
  EXPECT_EQ(unpackCardReply(std::string(46, '0')).strRetCD, "00  ");
}

// In a cash reply the approval message is at 236 and the refusal message at 60. Each half of the
// test puts "NOT THIS" in the place that must be ignored.
TEST(Reply, CashFieldsAndMessages) {
  const Reply approved = Reply()
                             .text(26, "VAN0000000099999")
                             .text(44, "0000")
                             .text(60, "NOT THIS")
                             .text(92, "123456789")
                             .text(116, "현금영수증")
                             .text(132, "소득공제용")
                             .text(156, "Info 2")
                             .text(180, "")
                             .text(236, " 현금영수증 승인")
                             .text(252, "00");
  CashOutputs o = unpackCashReply(approved.bytes);
  EXPECT_EQ(o.strRetCD, "0000");
  // The text fills its 16 bytes exactly: one leading blank, ten bytes, a blank and four bytes. The
  // leading blank is trimmed away.
  EXPECT_EQ(o.strRetMsg, "현금영수증 승인");
  EXPECT_EQ(o.strVanNo, "VAN0000000099999");
  EXPECT_EQ(o.strAuthNo, "123456789");
  EXPECT_EQ(o.strTitle, "현금영수증" + replyBlanks(11));  // 16 characters, trailing blanks kept
  // The information lines are 24 characters wide: five Korean ones and 19 blanks.
  EXPECT_EQ(o.strInfo1, "소득공제용" + replyBlanks(19));
  EXPECT_EQ(o.strInfo2, "Info 2" + replyBlanks(18));
  EXPECT_EQ(o.strinfo3, replyBlanks(24));
  EXPECT_EQ(o.strDongleRet, "00" + replyBlanks(160));

  const Reply refused = Reply().text(44, "7001").text(60, " 발급불가 번호  ").text(236, "NOT THIS").text(252, "F2XY");
  o = unpackCashReply(refused.bytes);
  EXPECT_EQ(o.strRetCD, "7001");
  EXPECT_EQ(o.strRetMsg, "발급불가 번호");
  // The device code at 252 is not "00", so its data from 254 on is kept: two characters of code
  // and 160 of data.
  EXPECT_EQ(o.strDongleRet, "F2XY" + replyBlanks(158));
  EXPECT_EQ(o.strTitle, replyBlanks(16));
}

}  // namespace
}  // namespace pinpadx::test
