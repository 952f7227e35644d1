#pragma once
// Requests and replies of the five PinPadX exchanges, on CP949 bytes.
//
// Card requests (types "10", "19", "20") are 240 bytes, the signature
// approval goes on to 1832; cash requests ("50", "51") are 204 bytes. Every
// field holds exactly its width in bytes. Replies are cut by byte position:
// the card reply is 374 bytes, the cash reply 415, both at the start of the
// 512-byte reply buffer.

#include <optional>
#include <string>
#include <string_view>

namespace pinpadx {

enum class Method { CardAuth, CardSignAuth, CardCancel, CashAuth, CashCancel };

struct MethodInfo {
  const char* name;       // exported name, e.g. "Zepan_Card_Auth_Req"
  const char* type;       // message type, e.g. "10"
  bool reseeds;           // reseeds the generator before the key index
  bool cash;              // cash request and reply layouts
  const char* startLine;  // log texts, UTF-8
  const char* requestLabel;
  const char* replyLabel;
  const char* endLine;
};

const MethodInfo& methodInfo(Method method);

// Inputs of a request, already converted to CP949 and checked. Number fields
// hold their digits as they go out (9 digits each).
struct RequestInput {
  std::string siteID;
  std::string track2Data;
  std::string install;
  std::string authMoney;
  std::string tax;
  std::string transDate;
  std::string authority;
  std::string userInfo;
  std::string dongleInfo;
  std::string signInfo;
  std::string signData;
  std::string authType;
};

// What the exchange procedure computed for the request.
struct RequestParts {
  std::string dateTime;    // "yyyymmddHHMMSS"
  int keyIndex = 1;        // 1-99
  int fourDigits = 1;      // 1-1000
  std::string enciphered;  // cryptCard's 40 bytes
  std::string pinBlock;    // 16 bytes (blanks when none)
};

std::string buildRequest(Method method, const RequestInput& in, const RequestParts& parts);

// The request as it goes into the log: the PIN-block field and the
// enciphered track or identity field show "*" of the same length.
std::string maskedForLog(Method method, std::string_view request);

// A number field: blanks trimmed, an empty value gives zeros; the digits
// zero-padded on the left to the width. Nothing when the value is not a
// whole non-negative decimal or has more digits than the field.
std::optional<std::string> numberField(std::string_view ansi, std::size_t width);

// Outputs, UTF-8.
struct CardOutputs {
  std::string strRetCD;
  std::string strRetMsg;
  std::string strVanNo;
  std::string strAuthNo;
  std::string strDongleRet;
};

struct CashOutputs {
  std::string strRetCD;
  std::string strRetMsg;
  std::string strVanNo;
  std::string strAuthNo;
  std::string strTitle;
  std::string strInfo1;
  std::string strInfo2;
  std::string strinfo3;
  std::string strDongleRet;
};

// `reply` is the reply buffer as read (bytes from a zero byte on already
// blanks); shorter input counts as blanks.
CardOutputs unpackCardReply(std::string_view reply);
CashOutputs unpackCashReply(std::string_view reply);

}  // namespace pinpadx
