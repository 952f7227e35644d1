/*
 * Builds the fixed-offset byte messages for the approval server and picks the fields out of its
 * answers. Both body builders start from a blank string of the final size, overwrite it field by
 * field and hand it over only when the checks have passed; otherwise they give a negative result,
 * which the matching failure table turns into a code and text. The copy functions move answer
 * fields into the caller's result buffer. No state is kept between calls, and enciphering is left
 * to the caller.
 */
#include "AuthCodec.h"

#include "platform/cp949/cp949.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rcptauth {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool beginsWithDigits(std::string_view s, std::size_t n) {
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!isDigit(s[i])) return false;
  return true;
}

// A number setting read as the platform's atoi would: blanks, a sign, the
// digits. Text that is no number reads as 0; a number too large for 64 bits
// reads as a value outside every field.
long long readNumber(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }

// A value wider than its field would lose its last digits, since just the first width characters
// are copied, so callers test the range or discard the body on failure. With width 4, 7 becomes
// "0007".
void putDigits(std::string& body, std::size_t pos, std::size_t width, long long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", static_cast<int>(width), value);
  body.replace(pos, width, buf, width);
}

// Writes src at pos, at most width bytes, never past the end of the area
// and never ending in half a character.
void overlay(std::string& body, std::size_t pos, std::size_t width, std::string_view src) {
  const std::string_view head = cp949::cut(src, width);
  body.replace(pos, head.size(), head.data(), head.size());
}

}  // namespace

std::string buildHeader(int selector, std::size_t bodyLength) {
  std::string h(kHeaderSize, '\0');
  char len[8];
  std::snprintf(len, sizeof len, "%04zu", bodyLength % 10000);
  h.replace(0, 4, len, 4);
  const char* id = nullptr;
  switch (selector) {
    case 0:
      id = "CR_APRV_SVR";
      break;
    case 1:
      id = "CR_APRV_SVR1";
      break;
    case 10:
      id = "CR_OPEN_SVR";
      break;
    case 11:
      id = "CR_OPEN_SVR1";
      break;
    default:
      break;
  }
  if (id) h.replace(5, std::strlen(id), id);
  return h;
}

bool residentNumberValid(std::string_view d) {
  if (d.size() != 13 || !beginsWithDigits(d, 13)) return false;
  const int month = (d[2] - '0') * 10 + (d[3] - '0');
  const int day = (d[4] - '0') * 10 + (d[5] - '0');
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  static const int weights[12] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (d[i] - '0') * weights[i];
  // A weighted sum of 36 leaves 3 and calls for check digit 8. Remainders 0 and 1 give 11 and 10,
  // which the outer modulo brings down to 1 and 0.
  const int check = (11 - sum % 11) % 10;
  return d[12] - '0' == check;
}

std::string checkBytes(std::string_view body) {
  unsigned char x = 0;
  for (std::size_t i = 0; i < 153 && i < body.size(); ++i) x ^= static_cast<unsigned char>(body[i]);
  // The XOR is read as a signed byte and division truncates toward zero, so an XOR with its top
  // bit set does not split into two plain nibbles: 0x5A gives 05 0A, but 0xC8 is -56 and gives -3
  // and -8, stored as FD F8.
  const int v = static_cast<std::int8_t>(x);
  std::string out(2, '\0');
  out[0] = static_cast<char>(static_cast<std::int8_t>(v / 16));
  out[1] = static_cast<char>(static_cast<std::int8_t>(v % 16));
  return out;
}

BuildOutcome buildApprovalBody(const ApprovalRequest& r) {
  const RequestArgs& a = r.args;
  BuildOutcome out;
  auto fail = [&out](int code) {
    out.result = code;
    out.body.clear();
    return out;
  };
  std::string b(kApprovalSize, ' ');

  // 1-2. kind and shop code
  if (r.kind.size() != 4) return fail(-1);
  b.replace(0, 4, r.kind);
  if (r.shopCode.size() > 10) return fail(-2);
  b.replace(4, r.shopCode.size(), r.shopCode);

  // 3. POS and request number: four digits each, never wider
  const long long pos = readNumber(r.posNumber);
  if (pos < 0 || pos > 9999 || a.requestNo < 0 || a.requestNo > 9999) return fail(-1);
  putDigits(b, 14, 4, pos);
  putDigits(b, 18, 4, a.requestNo);

  // 4. approval-number text
  overlay(b, 22, 9, r.approvalNo);

  // 5. business number
  if (!beginsWithDigits(r.businessNo, 10)) return fail(-3);
  b.replace(31, 10, r.businessNo, 0, 10);

  // 6. date and time without the century
  {
    // For 20240131235959 dt is 240131235959, so two(2) reads month 01, two(4) day 31 and two(6)
    // hour 23. Text of two characters or fewer gives an empty view, which fails the digit test.
    const std::string_view dt = a.dateTime.size() > 2 ? std::string_view(a.dateTime).substr(2) : std::string_view();
    if (!beginsWithDigits(dt, 12)) return fail(-4);
    auto two = [&dt](int i) { return (dt[i] - '0') * 10 + (dt[i + 1] - '0'); };
    if (two(2) > 12 || two(4) > 31 || two(6) > 23 || two(8) > 59 || two(10) > 59) return fail(-4);
    b.replace(41, 12, dt.data(), 12);
  }

  // 7. amounts; every one fits its nine digits
  constexpr long long kMax = 999'999'999;
  if (a.supply < 1 || a.supply > kMax) return fail(-5);
  putDigits(b, 53, 9, a.supply);
  if (a.vat < 0) return fail(-6);
  putDigits(b, 62, 9, a.vat);
  // With supply already at most kMax, a smaller vat also fits nine digits; the one written above
  // is dropped with the body when this fails.
  if (a.vat >= a.supply) return fail(-7);
  if (a.service < 0 || a.service > kMax) return fail(-8);
  putDigits(b, 71, 9, a.service);
  b[90] = a.cancel == 0 ? '0' : '1';
  // Widened before adding, because three nine-digit amounts can exceed a 32-bit int. 10000 + 1000
  // + 0 is written as 000011000.
  const long long total = static_cast<long long>(a.supply) + a.vat + a.service;
  if (total > kMax) return fail(-5);
  putDigits(b, 80, 9, total);

  // 8. identity digits
  std::string digits;
  for (char c : a.identity) {
    // Stops at the first non-digit, and at 20 digits, one more than the longest length accepted
    // below, so an overlong number is refused rather than shortened.
    if (!isDigit(c) || digits.size() == 20) break;
    digits += c;
  }
  const std::size_t n = digits.size();
  const bool mobile = digits.compare(0, 2, "01") == 0;
  if (n >= 10 && digits.find_first_not_of(digits[0], 0) >= 10) return fail(-10);

  // 9. usage
  if (a.usage == 0) {
    b[89] = '0';
    if ((n == 10 || n == 11) && !mobile) return fail(-10);
  } else {
    b[89] = '1';
    if (n == 11 && !mobile) return fail(-10);
  }

  // 10. identity kind
  if (a.identityKind == 0) {
    if (n < 12 || n > 19) return fail(-10);
    // A 13-digit number that passes the resident check may be no card number, so the callback
    // decides, and false refuses it. Kinds 0400 and 0600, or an empty callback, go on without the
    // question.
    if (r.askCardNumber && r.kind != "0400" && r.kind != "0600" && residentNumberValid(digits) &&
        !r.askCardNumber(digits))
      return fail(-10);
    b[111] = '0';
  } else {
    if (n < 10 || n > 13) return fail(-10);
    b[111] = '1';
  }

  // 11. identity digits and the voluntary-issue number
  b.replace(91, n, digits);
  if (a.usage == 1 && digits.compare(0, 10, "0100001234") == 0) return fail(-13);

  // 12. cancel-kind mark
  b[136] = r.kind == "0400" ? '1' : '0';

  // 13. company code
  if (!beginsWithDigits(r.companyCode, 3)) return fail(-11);
  b.replace(137, 3, r.companyCode, 0, 3);

  // 14. point identity
  if (a.identityKind != 0 && !r.pointIdentity.empty() && isDigit(r.pointIdentity[0])) {
    // Set before fail(), which clears the body but keeps this flag for the caller.
    out.blankPointHead = true;
    return fail(-12);
  }
  overlay(b, 140, 13, r.pointIdentity);

  // 15. text block: the text, then the version and the flag over it, then
  // the original approval number and date
  overlay(b, 153, 34, r.text);
  // The text has to go in first, since version and flag overwrite its second to seventh bytes.
  // version needs at least five bytes; fewer would shorten the body and shift the offsets after
  // it.
  b.replace(154, 5, r.version, 0, 5);
  b[159] = r.encryptFlag.empty() ? ' ' : r.encryptFlag[0];
  if (!r.origNo.empty()) overlay(b, 171, 9, r.origNo);
  if (!r.origDate.empty() && r.origDate.size() > 2) overlay(b, 180, 6, std::string_view(r.origDate).substr(2));

  // 16. dial-up mark and check bytes
  if (r.dialUp) {
    b[187] = 'C';
    // Bytes 0-152 have their final values by now; the mark at 187 lies outside the range covered.
    b.replace(188, 2, checkBytes(b));
  }
  out.body = std::move(b);
  return out;
}

// A failed check returns an empty body with its result. A fixedNo that is not exactly four digits
// is replaced by 0000 instead of failing.
BuildOutcome buildOpenBody(const OpenRequest& r) {
  BuildOutcome out;
  std::string b(kOpenSize, ' ');
  b.replace(0, 4, "0100");
  b.replace(4, 10, "QNCASH    ");
  const long long pos = readNumber(r.posNumber);
  if (pos < 0 || pos > 9999) {
    out.result = -1;
    return out;
  }
  putDigits(b, 14, 4, pos);
  const std::string fixed = beginsWithDigits(r.fixedNo, 4) && r.fixedNo.size() == 4 ? r.fixedNo : std::string("0000");
  b.replace(18, 4, fixed);
  if (!beginsWithDigits(r.businessNo, 10)) {
    out.result = -2;
    return out;
  }
  b.replace(22, 10, r.businessNo, 0, 10);
  b.replace(76, 2, "18");
  b.replace(78, 7, "0000000");
  b.replace(85, 7, "0000000");
  if (!beginsWithDigits(r.companyCode, 3)) {
    out.result = -10;
    return out;
  }
  b.replace(92, 3, r.companyCode, 0, 3);
  out.body = std::move(b);
  return out;
}

Failure approvalBuildFailure(int result) {
  switch (result) {
    case -1:
      return {"2026", "전문(전문번호)"};
    case -2:
      return {"2025", "전문(점포코드)"};
    case -3:
      return {"2027", "전문(사업자번호)"};
    case -4:
      return {"2028", "전문(거래일자오류)"};
    case -5:
      return {"2029", "전문(공급가액에러)"};
    case -6:
      return {"2030", "전문(부가세-에러)"};
    case -7:
      return {"2030", "전문(부가세>공급가)"};
    case -8:
      return {"2031", "전문(봉사료-에러)"};
    case -10:
      return {"2035", "전문(신분확인에러)"};
    case -11:
      return {"2038", "전문(회사코드길이)"};
    case -12:
      return {"2040", "전문(포인트주민번호)"};
    case -13:
      return {"2052", "전문(자진거래구분)"};
    default:
      return {nullptr, nullptr};
  }
}

// Needs its own table because the numbers mean other things here: -2 is the business number, while
// an approval build uses -2 for the shop code.
Failure openBuildFailure(int result) {
  switch (result) {
    case -1:
      return {"2026", "전문(전문번호)"};
    case -2:
      return {"2027", "전문(사업자번호)"};
    case -10:
      return {"2038", "전문(회사코드길이)"};
    default:
      return {nullptr, nullptr};
  }
}

void putField(char* dst, std::size_t pos, std::size_t width, std::string_view src) {
  // memcpy reads width bytes from field, so it relies on fitRight padding short text to the full
  // width. No terminating zero is written.
  const std::string field = cp949::fitRight(src, width);
  std::memcpy(dst + pos, field.data(), width);
}

void writeFailure(char* result, std::size_t codePos, std::string_view code, std::string_view cp949Text) {
  putField(result, codePos, 4, code);
  putField(result, codePos + 4, 20, cp949Text);
}

// Checks no length: the caller must have made sure of kApprovalAnswerMin bytes, as the last copy
// reads up to byte 135. Result bytes 9-28 are left as they were.
void copyApprovalAnswer(char* result, std::string_view a) {
  std::memcpy(result + 0, a.data() + 22, 9);
  std::memcpy(result + 29, a.data() + 112, 4);
  std::memcpy(result + 33, a.data() + 116, 20);
}

void copyOpenAnswerToApproval(char* result, std::string_view a) {
  std::memcpy(result + 9, a.data() + 32, 20);
  std::memcpy(result + 29, a.data() + 52, 4);
  std::memcpy(result + 33, a.data() + 56, 20);
}

// Takes the same source fields as the function above, packed without the nine leading bytes, for
// the 44-byte open result.
void copyOpenAnswer(char* result, std::string_view a) {
  std::memcpy(result + 0, a.data() + 32, 20);
  std::memcpy(result + 20, a.data() + 52, 4);
  std::memcpy(result + 24, a.data() + 56, 20);
}

}  // namespace rcptauth
