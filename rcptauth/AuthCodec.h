#pragma once
// Messages of the cash-receipt approval server: the 20-byte header, the
// 190-byte approval body (188 bytes and two check bytes), the 100-byte open
// body, their checks, the dial-up check bytes and the answer fields.
//
// Everything here works on CP949 bytes and converts nothing: a "character"
// is a byte. Positions are 0-based byte offsets.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rcptauth {

constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kApprovalSize = 190;
constexpr std::size_t kOpenSize = 100;
constexpr std::size_t kApprovalResultSize = 53;
constexpr std::size_t kOpenResultSize = 44;
constexpr std::size_t kBuildBufferSize = 220;

// The header: four digits of the body length, a zero byte and the server
// identifier of the selector (0, 1, 10, 11), zero-filled to 20 bytes.
std::string buildHeader(int selector, std::size_t bodyLength);

// The ten arguments every approval-type request shares.
struct RequestArgs {
  int requestNo = 0;
  int supply = 0;
  int vat = 0;
  int service = 0;
  int usage = 0;  // 0 income deduction, other proof of expense
  int cancel = 0;
  std::string identity;
  int identityKind = 0;  // 0 card number, other keyed number
  std::string dateTime;  // 14 digits with the century
};

// Everything an approval-type body is built from.
struct ApprovalRequest {
  std::string kind;        // "0200", "0400", "0600", "0900"
  std::string shopCode;    // at most 10 bytes
  std::string posNumber;   // the POS setting, read as a number
  std::string approvalNo;  // 22-30 for "0600" and "0900"
  std::string businessNo;
  RequestArgs args;
  std::string companyCode;
  std::string pointIdentity;  // 13 blanks unless set
  std::string origNo;
  std::string origDate;  // "YYYYMMDD"
  std::string text;
  std::string version;      // "1.29 "
  std::string encryptFlag;  // "Y", "N", "" ...
  bool dialUp = false;
  // The card-number question; empty when it is not to be asked. Gets the
  // identity digits; true means "yes, it is a card number".
  std::function<bool(const std::string& digits)> askCardNumber;
};

struct BuildOutcome {
  int result = 0;               // 0 or the negative build result
  std::string body;             // the 190 bytes when result is 0
  bool blankPointHead = false;  // the caller blanks the first four bytes of its point identity
};

// Builds an approval-type body with the checks in their order; the first
// failing check gives its negative result.
BuildOutcome buildApprovalBody(const ApprovalRequest& req);

// The open body; -1 for a POS number outside 0-9999, -2 for a business
// number not beginning with 10 digits, -10 for a company code not beginning
// with 3 digits.
struct OpenRequest {
  std::string posNumber;
  std::string fixedNo;  // four digits
  std::string businessNo;
  std::string companyCode;
};
BuildOutcome buildOpenBody(const OpenRequest& req);

// The resident-registration check of a 13-digit number.
bool residentNumberValid(std::string_view digits);

// The two dial-up check bytes over bytes 0-152.
std::string checkBytes(std::string_view body);

// Code and UTF-8 text of an approval build result, and of an open build
// result (nullptr code for a result that has none).
struct Failure {
  const char* code;
  const char* text;
};
Failure approvalBuildFailure(int result);
Failure openBuildFailure(int result);

// Writes code and text into a result buffer: the code (4 bytes) at
// codePos, the CP949 text blank-padded into the 20 bytes at codePos + 4.
void writeFailure(char* result, std::size_t codePos, std::string_view code, std::string_view cp949Text);

// Copies src into dst[pos, pos+width), blank-padded, cut between characters.
void putField(char* dst, std::size_t pos, std::size_t width, std::string_view src);

// Fields of answers: approval number 22-30, code 112-115, message 116-135;
// open answer: merchant name 32-51, code 52-55, message 56-75.
constexpr std::size_t kApprovalAnswerMin = 136;
constexpr std::size_t kOpenAnswerMin = 76;
void copyApprovalAnswer(char* result, std::string_view answer);        // 0-8, 29-32, 33-52
void copyOpenAnswerToApproval(char* result, std::string_view answer);  // 9-28, 29-32, 33-52
void copyOpenAnswer(char* openResult, std::string_view answer);        // 0-19, 20-23, 24-43

}  // namespace rcptauth
