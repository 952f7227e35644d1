/*
 * Pins the byte layout of the request frames and the rules a request must meet before one is
 * built. buildApproval works from settings already stored in the engine and returns a result code
 * with the body, while makeAuthReq takes the settings as arguments, stores them and writes header
 * and body to the caller's buffer. Buffers are filled with 0x5A beforehand, so a byte written out
 * of place shows up. Several tests depend on state that one call leaves in the engine for the
 * next, such as the point identity and the card number question.
 */
#include "AuthCodec.h"
#include "AuthEngine.h"
#include "RcptTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace rcptauth;
using rtest::blanks;
using rtest::cp;

namespace {

// The default arguments are the ones the golden frames were made with. The whole buffer comes
// back, including the bytes behind the frame, so callers can check those too.
std::string makeAuth(AuthEngine& e, bool cancelKind, const RequestArgs& a, int* rc, const char* biz = "1234567890",
                     const char* corp = "420", int pos = 12) {
  std::string buf(kBuildBufferSize, '\x5A');
  *rc = e.makeAuthReq(buf.data(), cancelKind, a, biz, corp, pos);
  return buf;
}

TEST(RcptCodec, GoldenApprovalAndCancelFrames) {
  auto e = rtest::engine();
  int rc = 0;
  std::string buf = makeAuth(*e, false, rtest::goldenArgs(), &rc);
  ASSERT_EQ(rc, 190);
  // 210 is the header of 20 plus the body of 190.
  EXPECT_EQ(buf.substr(0, 210), rtest::goldenFrame(false));
  EXPECT_EQ(buf.substr(210), std::string(10, '\x5A'));  // nothing past the frame

  RequestArgs c = rtest::goldenArgs();
  c.cancel = 1;
  buf = makeAuth(*e, true, c, &rc);
  ASSERT_EQ(rc, 190);
  EXPECT_EQ(buf.substr(0, 210), rtest::goldenFrame(true));
  // The settings the build stored as their setters would.
  EXPECT_EQ(e->state().businessNo, "1234567890");
  EXPECT_EQ(e->state().companyCode, "420");
  EXPECT_EQ(e->state().posNumber, "12");
  EXPECT_EQ(e->state().amtCheck, 0);
}

TEST(RcptCodec, GoldenOpenFrame) {
  auto e = rtest::engine();
  e->setPos(3);
  std::string buf(kBuildBufferSize, '\x5A');
  ASSERT_EQ(e->makeOpenReq(buf.data(), "1234567890", "420", false), 100);
  // The NUL is added as a char because a string literal would end at it. Header: 4 + 1 + 11 + 4 =
  // 20 bytes. Body: 4 + 10 + 4 + 4 + 10 + 44 + 2 + 7 + 7 + 3 + 5 = 100 bytes.
  const std::string want = std::string("0100") + '\0' + "CR_OPEN_SVR" + std::string(4, '\0') + "0100" + "QNCASH    " +
                           "0003" + "0000" + "1234567890" + blanks(44) + "18" + "0000000" + "0000000" + "420" +
                           blanks(5);
  EXPECT_EQ(buf.substr(0, 120), want);
  EXPECT_EQ(buf.substr(120), std::string(100, '\x5A'));
  // The A twin zeroes the rest of the buffer.
  ASSERT_EQ(e->makeOpenReq(buf.data(), "1234567890", "420", true), 100);
  EXPECT_EQ(buf.substr(120), std::string(100, '\0'));
  // The fixed number comes from rcptauth.ini.
  rtest::writeFile(odtest::home() + "/RCPTAUTH.INI", "[Open]\r\nFixedNo=4321\r\n");
  auto f = rtest::engine();
  ASSERT_EQ(f->makeOpenReq(buf.data(), "1234567890", "420", false), 100);
  // Within the body, the fixed number follows the kind (4), the name (10) and the POS (4), which
  // puts it at offset 18.
  EXPECT_EQ(buf.substr(20 + 18, 4), "4321");
}

TEST(RcptCodec, TextBlockOriginalNumberAndDate) {
  auto e = rtest::engine();
  e->setBussinessCode("1234567890");
  e->setCorpNum("420");
  e->setJumCode("SHOP");
  const std::string text = "ABCDEFGHIJKLMNOPQRS";  // 19 bytes
  // The text is laid down from offset 153 and then partly overwritten: the version and the cipher
  // flag take 154 to 159, so bytes 2 to 7 of the text, B to G, are lost.
  BuildOutcome b = e->buildApproval("0200", "SHOP", rtest::goldenArgs(), {}, {}, {}, text, true);
  ASSERT_EQ(b.result, 0);
  // Bytes 8-18 at 160-170; byte 19 stays at 171 while no original number is written.
  EXPECT_EQ(b.body.substr(153, 34), "A1.29 N" + text.substr(7, 11) + "S" + blanks(15));

  b = e->buildApproval("0200", "SHOP", rtest::goldenArgs(), {}, "123456789", "20240305", std::string(40, 'x'), true);
  ASSERT_EQ(b.result, 0);
  // The text reaches to 186, and the original number (171 to 179) and the date without its century
  // (180 to 185) are written over it. One x is left at 186.
  EXPECT_EQ(b.body.substr(153, 34), "x1.29 N" + std::string(11, 'x') + "123456789" + "240305" + "x");
  // A long original number and date stop at the end of their areas.
  b = e->buildApproval("0600", "SHOP", rtest::goldenArgs(), "987654321XYZ", "1234567890123", "2024030599999", "", true);
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(b.body.substr(22, 9), "987654321");
  EXPECT_EQ(b.body.substr(171, 16), "123456789240305 ");
  EXPECT_EQ(b.body.substr(187, 3), blanks(3));
}

// One faulty request with the result, code and text it must give. change spoils an otherwise valid
// engine or request; it is null where the fault lies in the kind or the shop code, which are
// neither in the state nor in RequestArgs.
struct FailCase {
  const char* name;
  int result;
  const char* code;
  const char* text;
  std::function<void(AuthEngine&, RequestArgs&)> change;
};

TEST(RcptCodec, EveryBuildFailureLeavesTheBufferAlone) {
  const FailCase cases[] = {
      {"kind", -1, "2026", "전문(전문번호)", nullptr},  // built below with a bad kind
      {"request number 12345", -1, "2026", "전문(전문번호)", [](AuthEngine&, RequestArgs& a) { a.requestNo = 12345; }},
      {"request number -1", -1, "2026", "전문(전문번호)", [](AuthEngine&, RequestArgs& a) { a.requestNo = -1; }},
      {"POS 10000", -1, "2026", "전문(전문번호)", [](AuthEngine& e, RequestArgs&) { e.state().posNumber = "10000"; }},
      {"shop code of 11", -2, "2025", "전문(점포코드)", nullptr},
      {"business number of 9 digits", -3, "2027", "전문(사업자번호)",
       [](AuthEngine& e, RequestArgs&) { e.state().businessNo = "123456789"; }},
      {"month 13", -4, "2028", "전문(거래일자오류)",
       [](AuthEngine&, RequestArgs& a) { a.dateTime = "20241305134501"; }},
      {"hour 24", -4, "2028", "전문(거래일자오류)", [](AuthEngine&, RequestArgs& a) { a.dateTime = "20240305244501"; }},
      {"date of 13 digits", -4, "2028", "전문(거래일자오류)",
       [](AuthEngine&, RequestArgs& a) { a.dateTime = "2024030513450"; }},
      {"supply 0", -5, "2029", "전문(공급가액에러)",
       [](AuthEngine&, RequestArgs& a) {
         // Zero VAT is legal in itself, as BordersThatPass shows with a supply of 1, so the
         // refusal here comes from the supply.
         a.supply = 0;
         a.vat = 0;
       }},
      {"supply 1,234,567,890", -5, "2029", "전문(공급가액에러)",
       [](AuthEngine&, RequestArgs& a) { a.supply = 1'234'567'890; }},
      {"total above nine digits", -5, "2029", "전문(공급가액에러)",
       [](AuthEngine&, RequestArgs& a) {
         // The sum is 1,000,000,000, one digit too many for the nine-digit amount. BordersThatPass
         // takes the sum one lower, 999,999,999.
         a.supply = 999'999'999;
         a.vat = 1;
       }},
      {"VAT -1", -6, "2030", "전문(부가세-에러)", [](AuthEngine&, RequestArgs& a) { a.vat = -1; }},
      {"VAT 1,000 on supply 1,000", -7, "2030", "전문(부가세>공급가)",
       [](AuthEngine&, RequestArgs& a) {
         // Equal amounts are already refused: VAT has to be below the supply, although the message
         // speaks of VAT being greater.
         a.supply = 1000;
         a.vat = 1000;
       }},
      {"service -1", -8, "2031", "전문(봉사료-에러)", [](AuthEngine&, RequestArgs& a) { a.service = -1; }},
      {"service 1,000,000,000", -8, "2031", "전문(봉사료-에러)",
       [](AuthEngine&, RequestArgs& a) { a.service = 1'000'000'000; }},
      {"ten equal digits", -10, "2035", "전문(신분확인에러)",
       [](AuthEngine&, RequestArgs& a) { a.identity = "1111111111"; }},
      {"02 and 9 digits", -10, "2035", "전문(신분확인에러)",
       [](AuthEngine&, RequestArgs& a) { a.identity = "02123456789"; }},
      {"usage 1, 11 digits not 01", -10, "2035", "전문(신분확인에러)",
       [](AuthEngine&, RequestArgs& a) {
         a.usage = 1;
         a.identity = "02123456789";
       }},
      {"kind 0 with 11 digits", -10, "2035", "전문(신분확인에러)",
       [](AuthEngine&, RequestArgs& a) { a.identityKind = 0; }},
      {"keyed with 14 digits", -10, "2035", "전문(신분확인에러)",
       [](AuthEngine&, RequestArgs& a) { a.identity = "12345678901234"; }},
      {"company code 42", -11, "2038", "전문(회사코드길이)",
       [](AuthEngine& e, RequestArgs&) { e.state().companyCode = "42"; }},
      {"point identity with keyed number", -12, "2040", "전문(포인트주민번호)",
       [](AuthEngine& e, RequestArgs&) { e.setPointJumin("1234"); }},
      {"voluntary-issue number", -13, "2052", "전문(자진거래구분)",
       [](AuthEngine&, RequestArgs& a) {
         // Usage matters here: the same number passes with usage 0 in BordersThatPass.
         a.usage = 1;
         a.identity = "0100001234";
       }},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh engine for each case, since the changes and the build itself leave traces in the
    // state.
    auto e = rtest::engine();
    e->setBussinessCode("1234567890");
    e->setCorpNum("420");
    RequestArgs a = rtest::goldenArgs();
    std::string kind = "0200";
    std::string shop = "SHOP";
    // These two faults are picked by case name, so renaming a case here means changing the
    // matching string in the table.
    if (std::string(c.name) == "kind") kind = "020";
    if (std::string(c.name) == "shop code of 11") shop = "ABCDEFGHIJK";
    if (c.change) c.change(*e, a);
    const BuildOutcome b = e->buildApproval(kind, shop, a, {}, {}, {}, {}, true);
    EXPECT_EQ(b.result, c.result);
    const Failure f = approvalBuildFailure(b.result);
    ASSERT_NE(f.code, nullptr);
    EXPECT_STREQ(f.code, c.code);
    // Both sides go through the same conversion, so the comparison is made on the bytes a caller
    // would get.
    EXPECT_EQ(cp(f.text), cp(c.text));

    // The same failure through the build-only export leaves the buffer alone.
    if (kind == "0200" && shop == "SHOP") {
      std::string buf(kBuildBufferSize, '\x5A');
      // A copy, because makeAuthReq stores its arguments into the same state. A spoiled setting,
      // such as the nine-digit business number, thus reaches the second build as an argument.
      const AuthState s = e->state();
      const int rc = e->makeAuthReq(buf.data(), false, a, s.businessNo, s.companyCode, std::atoi(s.posNumber.c_str()));
      // buildApproval has already blanked the point identity when it returned -12, so the second
      // build of that case has nothing left to refuse.
      if (std::string(c.name) != "point identity with keyed number") {
        EXPECT_EQ(rc, c.result);
        EXPECT_EQ(buf, std::string(kBuildBufferSize, '\x5A'));
      }
    }
  }
}

TEST(RcptCodec, FailureTextsArePaddedCp949) {
  char result[kApprovalResultSize];
  std::memset(result, '#', sizeof result);
  const Failure f = approvalBuildFailure(-7);
  // Offset 29 is where the code starts in an approval result, behind the number (9) and the name
  // (20). The call writes 4 + 20 bytes there and must leave the 29 before them alone.
  writeFailure(result, 29, f.code, cp(f.text));
  EXPECT_EQ(std::string(result + 29, 4), "2030");
  const std::string t = cp("전문(부가세>공급가)");
  EXPECT_EQ(std::string(result + 33, 20), t + blanks(20 - t.size()));
  EXPECT_EQ(std::string(result, 29), std::string(29, '#'));
}

// The accepted neighbours of the failure cases above. Tightening a check in the engine should
// break a case here, loosening it one there. The first case shows that the day is not checked
// against the length of the month.
TEST(RcptCodec, BordersThatPass) {
  struct Pass {
    const char* name;
    std::function<void(RequestArgs&)> change;
  };
  const Pass cases[] = {
      {"30 February", [](RequestArgs& a) { a.dateTime = "20240230134501"; }},
      {"supply 1, nothing else",
       [](RequestArgs& a) {
         a.supply = 1;
         a.vat = 0;
       }},
      {"010 and usage 1", [](RequestArgs& a) { a.usage = 1; }},
      {"voluntary number with usage 0", [](RequestArgs& a) { a.identity = "0100001234"; }},
      {"total exactly 999,999,999",
       [](RequestArgs& a) {
         a.supply = 999'999'998;
         a.vat = 1;
       }},
      {"request number 9999", [](RequestArgs& a) { a.requestNo = 9999; }},
      {"card number of 16 digits",
       [](RequestArgs& a) {
         a.identityKind = 0;
         a.identity = "9410123456789012";
       }},
  };
  for (const Pass& p : cases) {
    SCOPED_TRACE(p.name);
    auto e = rtest::engine();
    RequestArgs a = rtest::goldenArgs();
    p.change(a);
    int rc = 0;
    const std::string buf = makeAuth(*e, false, a, &rc);
    EXPECT_EQ(rc, 190);
  }
  auto e = rtest::engine();
  RequestArgs a = rtest::goldenArgs();
  a.supply = 1;
  a.vat = 0;
  int rc = 0;
  const std::string buf = makeAuth(*e, false, a, &rc);
  // Amounts are right-aligned in nine digits with leading zeros.
  EXPECT_EQ(buf.substr(20 + 80, 9), "000000001");
}

TEST(RcptCodec, PointIdentityWithKeyedNumberPassesWhenRepeated) {
  auto e = rtest::engine();
  e->setBussinessCode("1234567890");
  e->setCorpNum("420");
  e->setPointJumin("1234");
  // The refusal has a side effect: it blanks the stored identity. The same call with the same
  // arguments therefore passes the second time, and the body goes out with the 13 identity bytes
  // blank.
  EXPECT_EQ(e->buildApproval("0200", "S", rtest::goldenArgs(), {}, {}, {}, {}, true).result, -12);
  EXPECT_EQ(e->state().pointIdentity, "    ");
  const BuildOutcome b = e->buildApproval("0200", "S", rtest::goldenArgs(), {}, {}, {}, {}, true);
  EXPECT_EQ(b.result, 0);
  EXPECT_EQ(b.body.substr(140, 13), blanks(13));
}

TEST(RcptCodec, DialUpCheckBytes) {
  auto e = rtest::engine();
  e->setModem("0800", "ATZ", "3", 1, 0, 60);
  // setModem also changes the port, so a caller with another port must call setServer after it.
  EXPECT_EQ(e->state().port, 5503);
  int rc = 0;
  std::string buf = makeAuth(*e, false, rtest::goldenArgs(), &rc);
  ASSERT_EQ(rc, 190);
  const std::string golden = rtest::goldenFrame();
  // Dial-up changes just the last three body bytes, 187 to 189: a C and two check bytes.
  EXPECT_EQ(buf.substr(0, 207), golden.substr(0, 207));
  EXPECT_EQ(buf.substr(207, 3), std::string("C\x05\x06", 3));

  // 똠 (8C 63) as point identity makes the XOR negative: truncating division.
  e->setPointJumin(cp("똠"));
  buf = makeAuth(*e, false, rtest::goldenArgs(), &rc);
  ASSERT_EQ(rc, 190);
  EXPECT_EQ(buf.substr(20 + 140, 2), "\x8C\x63");
  // The check bytes are quotient and remainder of the XOR by 16. Before, 5 and 6 stood for 86. Two
  // equal blanks cancel out in an XOR, so putting 8C 63 in their place changes 0x56 by 0xEF to
  // 0xB9, which is -71 as a signed byte. -71 / 16 truncates to -4 with remainder -7, stored as FC
  // F9; rounding down would give -5 and 9.
  EXPECT_EQ(buf.substr(207, 3), std::string("\x43\xFC\xF9", 3));
  // The answer check is the same computation.
  EXPECT_EQ(checkBytes(buf.substr(20)), std::string("\xFC\xF9", 2));
}

TEST(RcptCodec, ResidentRegistrationCheck) {
  // The last digit is a check digit. Weights 2 to 9 and then 2 to 5 over the first twelve digits
  // give 124, which is 3 modulo 11, and 11 - 3 = 8. The next number differs just in that digit.
  EXPECT_TRUE(residentNumberValid("9001011234568"));
  EXPECT_FALSE(residentNumberValid("9001011234567"));
  EXPECT_FALSE(residentNumberValid("9013011234568"));  // month 13
  EXPECT_FALSE(residentNumberValid("900101123456"));   // 12 digits
}

// With identity kind 0, a 13-digit number that is also a valid registration number may have been
// entered by mistake, so the engine asks through the message handler. Answer 0 refuses the request
// with -10, answer 1 lets it pass.
TEST(RcptCodec, CardNumberQuestion) {
  auto e = rtest::engine();
  e->setBussinessCode("1234567890");
  e->setCorpNum("420");
  std::vector<std::pair<int, std::string>> asked;
  int answer = 0;
  // Captures by reference, so the test can change the answer between builds without setting a new
  // handler.
  e->setMessageHandler([&](int kind, const std::string& text) {
    asked.emplace_back(kind, text);
    return answer;
  });
  RequestArgs a = rtest::goldenArgs();
  a.identityKind = 0;
  a.identity = "9001011234568";
  EXPECT_EQ(e->buildApproval("0200", "S", a, {}, {}, {}, {}, true).result, -10);
  ASSERT_EQ(asked.size(), 1u);
  // Kind 1 marks a question whose return value counts; the exchange tests receive notices as kind
  // 0.
  EXPECT_EQ(asked[0].first, 1);
  EXPECT_EQ(asked[0].second, cp("신분확인번호 9001011234568 가 카드번호가 맞습니까?"));
  answer = 1;
  EXPECT_EQ(e->buildApproval("0200", "S", a, {}, {}, {}, {}, true).result, 0);
  EXPECT_EQ(asked.size(), 2u);
  // A cancel and a number that is no registration number ask nothing.
  EXPECT_EQ(e->buildApproval("0400", "S", a, {}, {}, {}, {}, true).result, 0);
  a.identity = "9001011234567";
  EXPECT_EQ(e->buildApproval("0200", "S", a, {}, {}, {}, {}, true).result, 0);
  EXPECT_EQ(asked.size(), 2u);
  // The build-only export switches the question off for good.
  a.identity = "9001011234568";
  // Set back to 0 so that a question asked by mistake would turn the next builds into -10 instead
  // of passing unseen.
  answer = 0;
  int rc = 0;
  // makeAuthReq sets amtCheck to 0 in the engine, and this outlasts the call: the buildApproval
  // after it stays silent too, until setAmtCheck(1).
  makeAuth(*e, false, a, &rc);
  EXPECT_EQ(rc, 190);
  EXPECT_EQ(e->buildApproval("0200", "S", a, {}, {}, {}, {}, true).result, 0);
  EXPECT_EQ(asked.size(), 2u);
  e->setAmtCheck(1);
  EXPECT_EQ(e->buildApproval("0200", "S", a, {}, {}, {}, {}, true).result, -10);
  EXPECT_EQ(asked.size(), 3u);
}

TEST(RcptCodec, HeaderSelectors) {
  EXPECT_EQ(buildHeader(1, 190), std::string("0190") + '\0' + "CR_APRV_SVR1" + std::string(3, '\0'));
  EXPECT_EQ(buildHeader(11, 104), std::string("0104") + '\0' + "CR_OPEN_SVR1" + std::string(3, '\0'));
  // An unknown selector yields no error: the length digits are still written and the remaining 16
  // bytes are NUL.
  EXPECT_EQ(buildHeader(5, 190), std::string("0190") + std::string(16, '\0'));
}

}  // namespace
