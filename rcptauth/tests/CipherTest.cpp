/*
 * Checks the enciphered side of the engine against an independent DES implementation and against
 * its own plain output. The first tests build the same request with a plain and an enciphering
 * engine, decipher the second frame with openssl and compare the bodies. The later ones go the
 * other way: helper functions lay out answer bodies, which getRetData turns into the 53-byte
 * result of number, name, code and message. Files go to the test home directory, which the engines
 * also take their settings from.
 */
#include "AuthEngine.h"
#include "Cipher.h"
#include "RcptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace rcptauth;
using rtest::blanks;
using rtest::cp;

namespace {

// Deciphers with the openssl command line, as a peer with only the key would.
std::string opensslDecrypt(const std::string& data, const std::string& keyHex) {
  const std::string in = odtest::home() + "/cipher.bin";
  const std::string out = odtest::home() + "/plain.bin";
  rtest::writeFile(in, data);
  // The bodies are filled up with zero bytes, so -nopad is needed: openssl would otherwise look
  // for its own padding and fail. Single DES sits in the legacy provider, and once one provider is
  // named, default has to be named too.
  const std::string cmd = "openssl enc -d -des-ecb -provider legacy -provider default -nopad -K " + keyHex + " -in " +
                          in + " -out " + out + " 2>/dev/null";
  // A marker no frame can equal, so the caller's comparison fails with a readable reason.
  if (std::system(cmd.c_str()) != 0) return "<openssl failed>";
  std::FILE* f = std::fopen(out.c_str(), "rb");
  std::string r;
  char buf[512];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.append(buf, n);
  std::fclose(f);
  return r;
}

TEST(RcptCipher, EncipheredFramesDecipherWithTheKey) {
  auto plain = rtest::engine(true);
  auto enc = rtest::engine(false);
  EXPECT_EQ(enc->state().encryptFlag, "Y");
  std::string pbuf(kBuildBufferSize, '\0');
  std::string ebuf(kBuildBufferSize, '\0');
  const RequestArgs a = rtest::goldenArgs();
  ASSERT_EQ(plain->makeAuthReq(pbuf.data(), false, a, "1234567890", "420", 12), 190);
  // DES works on blocks of 8, so 190 bytes grow to 192, and the length digits in the clear header
  // count the enciphered size.
  ASSERT_EQ(enc->makeAuthReq(ebuf.data(), false, a, "1234567890", "420", 12), 192);
  EXPECT_EQ(ebuf.substr(0, 4), "0192");
  // The first 20 bytes are the header, which is never enciphered here.
  const std::string body = pbuf.substr(20, 190);
  std::string want = body;
  want[159] = 'Y';  // the flag travels in the body
  want += std::string(2, '\0');
  EXPECT_EQ(opensslDecrypt(ebuf.substr(20, 192), "3836343139373533"), want);
  EXPECT_EQ(DesCipher("86419753").encrypt(want), ebuf.substr(20, 192));

  ASSERT_EQ(enc->makeOpenReq(ebuf.data(), "1234567890", "420", false), 104);
  EXPECT_EQ(ebuf.substr(0, 4), "0104");
  ASSERT_EQ(plain->makeOpenReq(pbuf.data(), "1234567890", "420", false), 100);
  // The open body carries no cipher flag, so it differs from the plain one just by the fill from
  // 100 to 104 bytes.
  EXPECT_EQ(opensslDecrypt(ebuf.substr(20, 104), "3836343139373533"), pbuf.substr(20, 100) + std::string(4, '\0'));
}

TEST(RcptCipher, KeyComesFromTheSetting) {
  rtest::writeFile(odtest::home() + "/rcptauth.ini", "[Encrypt]\nKey=ABCDEFGH\n");
  auto e = rtest::engine(false);
  std::string buf(kBuildBufferSize, '\0');
  ASSERT_EQ(e->makeOpenReq(buf.data(), "1234567890", "420", false), 104);
  // The hex digits are the ASCII codes of ABCDEFGH, the key written to the ini file above.
  const std::string p = opensslDecrypt(buf.substr(20, 104), "4142434445464748");
  EXPECT_EQ(p.substr(0, 14), "0100QNCASH    ");
}

std::string approvalAnswer(const std::string& code, const std::string& message) {
  std::string a(190, ' ');
  a.replace(0, 4, "0210");
  a.replace(22, 9, "123456789");
  a.replace(112, 4, code);
  // Replaces as many bytes as it inserts, so the body stays 190 long and the message may take up
  // to 74 bytes.
  a.replace(116, message.size(), message);
  return a;
}

std::string openAnswer() {
  std::string a(100, ' ');
  const std::string name = cp("가나상회");
  a.replace(32, name.size(), name);
  a.replace(52, 4, "0000");
  a.replace(56, 4, "OKAY");
  return a;
}

TEST(RcptCipher, GetRetDataReadsPlainAndEncipheredAnswers) {
  const std::string msg = cp("정상승인");
  const std::string ans = approvalAnswer("0000", msg);
  char result[kApprovalResultSize];

  auto plain = rtest::engine(true);
  ASSERT_EQ(plain->getRetData(result, "0190" + ans, 2), 190);
  EXPECT_EQ(std::string(result, 53), "123456789" + blanks(20) + "0000" + msg + blanks(20 - msg.size()));
  // The stored answer is the body without its four length digits.
  EXPECT_EQ(plain->state().lastAnswer, ans);

  auto enc = rtest::engine(false);
  const std::string cipherText = DesCipher("86419753").encrypt(ans);
  ASSERT_EQ(cipherText.size(), 192u);
  ASSERT_EQ(enc->getRetData(result, "0192" + cipherText, 2), 192);
  EXPECT_EQ(std::string(result, 53), "123456789" + blanks(20) + "0000" + msg + blanks(20 - msg.size()));

  // The result buffer still holds the approval from above, so the nine leading blanks also show
  // that the old number is wiped.
  ASSERT_EQ(plain->getRetData(result, "0100" + openAnswer(), 1), 100);
  const std::string name = cp("가나상회");
  EXPECT_EQ(std::string(result, 53), blanks(9) + name + blanks(20 - name.size()) + "0000" + "OKAY" + blanks(16));
}

TEST(RcptCipher, GetRetDataRefusesLengthsItCannotTrust) {
  const std::string ans = approvalAnswer("0000", "OK");
  struct Case {
    const char* name;
    bool enciphered;
    std::string text;
    int kind;
    int want;
  };
  // The short cases sit one byte below the border: the approval message ends at 116 + 20 = 136 and
  // the open message at 56 + 20 = 76. The enciphered case fails because 190 leaves 6 over when
  // divided by 8.
  const Case cases[] = {
      {"kind 3", false, "0190" + ans, 3, 0},
      {"kind 0", false, "xxxx", 0, 0},
      {"length not digits", false, "01a0" + ans, 2, -1},
      {"length above 200", false, "0201" + ans + std::string(11, ' '), 2, -1},
      {"shorter than the approval fields", false, "0135" + ans.substr(0, 135), 2, -1},
      {"shorter than the open fields", false, "0075" + ans.substr(0, 75), 1, -1},
      {"fewer bytes than the length", false, "0190" + ans.substr(0, 150), 2, -1},
      {"enciphered, not a multiple of 8", true, "0190" + ans, 2, -1},
      {"too short for the digits", false, "01", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = rtest::engine(!c.enciphered);
    char result[kApprovalResultSize];
    // The fill shows that a refused answer still blanks the 53 result bytes, also for the unknown
    // kinds that return 0.
    std::memset(result, '#', sizeof result);
    EXPECT_EQ(e->getRetData(result, c.text, c.kind), c.want);
    EXPECT_EQ(std::string(result, 53), blanks(53));
  }
}

}  // namespace
