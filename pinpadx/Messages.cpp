/*
 * Builds the fixed-width request bytes of the exchanges and cuts the replies back into UTF-8
 * fields. buildRequest looks the method up in kMethods and hands over to the card or the cash
 * layout, which append their fields strictly in order, so a field's offset is the sum of the
 * widths before it. The log mask and the reply readers work by fixed offsets, so a changed width
 * in a request layout also moves the mask offsets. Nothing here keeps state between calls.
 */
#include "Messages.h"

#include "modZpPin.h"

#include <cstdio>
#include <stdexcept>

namespace pinpadx {

namespace {

// Indexed by the numeric value of Method, so the rows must stay in the order of that enum.
const MethodInfo kMethods[] = {
    {"Zepan_Card_Auth_Req", "10", true, false, "ZEPAN 신용승인(PIN) 거래 시작", "신용승인요청 전문=[",
     "신용승인응답 전문=[", "ZEPAN 신용승인(PIN) 거래 종료"},
    {"Zepan_Card_Sign_Auth_Req", "19", true, false, "ZEPAN 신용승인(SIGN) 거래 시작", "신용승인요청 전문=[",
     "신용승인응답 전문=[", "ZEPAN 신용승인(SIGN) 거래 종료"},
    {"Zepan_Card_Cancel_Req", "20", false, false, "ZEPAN 신용취소 거래 시작", "신용취소요청 전문=[",
     "신용취소응답 전문=[", "ZEPAN 신용취소 거래 종료"},
    {"Zepan_Cash_Auth_Req", "50", true, true, "ZEPAN 현금영수증승인 거래 시작", "현금영수증승인요청 전문=[",
     "현금영수증승인응답 전문=[", "ZEPAN 현금영수증승인 거래 종료"},
    {"Zepan_Cash_Cancel_Req", "51", false, true, "ZEPAN 현금영수증취소 거래 시작", "현금영수증취소요청 전문=[",
     "현금영수증취소응답 전문=[", "ZEPAN 현금영수증취소 거래 종료"},
};

// Offsets of the masked fields.
constexpr std::size_t kCardTrackAt = 45;
// Follows from buildCard: the track ends at 45 + 40 = 85, then install 2, three amounts of 9,
// "KRW" 3 and the 16 bytes of date and authority give 133.
constexpr std::size_t kCardPinBlockAt = 133;
// One more than the card offset, because the cash layout puts the authType byte between the track
// marker and the identity.
constexpr std::size_t kCashIdentityAt = 46;

std::string twoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string fourDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", value);
  return text;
}

// Appends the pieces of a device or signature text: consecutive runs of its
// bytes, each copied into its field.
void appendPieces(std::string& out, std::string_view value, std::initializer_list<std::size_t> widths) {
  std::size_t offset = 0;
  for (const std::size_t width : widths) {
    out += fieldAt(value, offset, width);
    offset += width;
  }
}

// Blanks are trimmed before counting, so padding does not change the marker: 24 characters give
// '@', 23 give 'K'.
char trackMarker(std::string_view track2Data) { return charCountAnsi(trimBlanks(track2Data)) > 23 ? '@' : 'K'; }

// Twelve digits from the year's last two on, then the four-digit number: "20240305140709" with 42
// gives "2403051407090042". The unpackers read strVanNo from the same offset, 26, and width, 16.
std::string transactionNumber(const RequestParts& parts) {
  return fitBytes(parts.dateTime.substr(2, 12) + fourDigits(parts.fourDigits), 16);
}

std::string buildCard(Method method, const RequestInput& in, const RequestParts& parts) {
  const std::string type = methodInfo(method).type;
  std::string r;
  r.reserve(1832);
  r += type;
  r += FixWidth(parts.dateTime, 14);
  r += FixWidth(in.siteID, 10);
  r += transactionNumber(parts);
  r += "RQ";
  r += trackMarker(in.track2Data);
  r += FixWidth(parts.enciphered, 40);
  r += FixWidth(in.install, 2);
  r += fitBytes(in.tax, 9);
  r += "000000000";
  r += fitBytes(in.authMoney, 9);
  r += "KRW";
  if (method == Method::CardCancel) {
    r += FixWidth(in.transDate, 8);
    r += FixWidth(in.authority, 8);
  } else {
    r += std::string(16, ' ');
  }
  // Only the PIN approval carries a block; the other card methods send blanks so that the later
  // fields keep their offsets.
  r += method == Method::CardAuth ? FixWidth(parts.pinBlock, 16) : std::string(16, ' ');
  r += FixWidth(in.userInfo, 32);
  r += twoDigits(parts.keyIndex);
  r += std::string(18, ' ');
  // The widths add up to 38, which puts the closing carriage return at byte 239 and ends the
  // common part at 240 bytes.
  appendPieces(r, in.dongleInfo, {1, 14, 2, 16, 1, 1, 1, 1, 1});
  r += '\r';
  // The signature part adds 1 + 54 + 1536 + 1 bytes to the 240, which gives the 1832 reserved
  // above.
  if (method == Method::CardSignAuth) {
    r += '\x1c';
    appendPieces(r, in.signInfo, {1, 1, 16, 32, 4});
    r += fieldAt(in.signData, 0, 1536);
    r += '\r';
  }
  return r;
}

std::string buildCash(Method method, const RequestInput& in, const RequestParts& parts) {
  std::string r;
  r.reserve(204);
  r += methodInfo(method).type;
  r += FixWidth(parts.dateTime, 14);
  r += FixWidth(in.siteID, 10);
  r += transactionNumber(parts);
  r += "RQ";
  r += trackMarker(in.track2Data);
  r += fieldAt(in.authType, 0, 1);
  r += FixWidth(parts.enciphered, 40);
  r += fitBytes(in.tax, 9);
  r += "000000000";
  r += fitBytes(in.authMoney, 9);
  r += FixWidth(in.userInfo, 32);
  r += twoDigits(parts.keyIndex);
  r += std::string(18, ' ');
  appendPieces(r, in.dongleInfo, {1, 14, 2, 16, 1, 1, 1, 1, 1});
  r += '\r';
  return r;
}

// A reply field turned back into text and blank-padded to its width in
// characters.
std::string readField(std::string_view reply, std::size_t offset, std::size_t width) {
  // The width counts bytes when cutting but characters when padding: 12 bytes holding six two-byte
  // characters become six characters followed by six blanks.
  std::string text = fromAnsi(fieldAt(reply, offset, width));
  const std::size_t chars = charCountUtf8(text);
  if (chars < width) text.append(width - chars, ' ');
  return text;
}

// A blank code counts as "00", and in both cases the answer data is replaced by 160 blanks. Any
// other code is returned with the data that follows it in the reply.
std::string dongleRet(std::string_view reply, std::size_t codeAt) {
  const std::string code = readField(reply, codeAt, 2);
  const std::string_view trimmed = trimBlanks(code);
  if (trimmed.empty() || trimmed == "00") return "00" + std::string(160, ' ');
  // The first 160 bytes of the device answer data.
  return code + fromAnsi(fieldAt(reply, codeAt + 2, 160));
}

}  // namespace

const MethodInfo& methodInfo(Method method) { return kMethods[static_cast<int>(method)]; }

std::string buildRequest(Method method, const RequestInput& in, const RequestParts& parts) {
  // The transaction number takes characters 2 to 13 of this text, so a different length is refused
  // before either layout is built.
  if (parts.dateTime.size() != 14) throw std::invalid_argument("date and time of a request");
  return methodInfo(method).cash ? buildCash(method, in, parts) : buildCard(method, in, parts);
}

std::string maskedForLog(Method method, std::string_view request) {
  std::string out(request);
  auto mask = [&out](std::size_t at, std::size_t width) {
    // The width is cut to what the text still holds, and a field starting past the end is skipped,
    // so the length never changes and replace cannot throw.
    if (at < out.size()) out.replace(at, std::min(width, out.size() - at), std::min(width, out.size() - at), '*');
  };
  if (methodInfo(method).cash) {
    mask(kCashIdentityAt, 40);
  } else {
    mask(kCardTrackAt, 40);
    mask(kCardPinBlockAt, 16);
  }
  return out;
}

std::optional<std::string> numberField(std::string_view ansi, std::size_t width) {
  std::string_view digits = trimBlanks(ansi);
  for (const char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  // Leading zeros are already gone, so only significant digits count: "0000001500" fits a width of
  // 9 and gives "000001500", while "1,500" or "-5" was refused above.
  if (digits.size() > width) return std::nullopt;
  return std::string(width - digits.size(), '0') + std::string(digits);
}

CardOutputs unpackCardReply(std::string_view reply) {
  CardOutputs out;
  out.strRetCD = readField(reply, 44, 4);
  // Code "0000" takes the message from two 12-byte fields joined by a comma; any other code takes
  // the 32-byte text at 60.
  if (out.strRetCD == "0000") {
    out.strRetMsg =
        std::string(trimBlanks(readField(reply, 123, 12))) + "," + std::string(trimBlanks(readField(reply, 135, 12)));
  } else {
    out.strRetMsg = std::string(trimBlanks(readField(reply, 60, 32)));
  }
  out.strVanNo = readField(reply, 26, 16);
  out.strAuthNo = readField(reply, 92, 8);
  out.strDongleRet = dongleRet(reply, 211);
  return out;
}

CashOutputs unpackCashReply(std::string_view reply) {
  CashOutputs out;
  out.strRetCD = readField(reply, 44, 4);
  out.strRetMsg =
      std::string(trimBlanks(out.strRetCD == "0000" ? readField(reply, 236, 16) : readField(reply, 60, 32)));
  out.strVanNo = readField(reply, 26, 16);
  out.strAuthNo = readField(reply, 92, 9);
  out.strTitle = readField(reply, 116, 16);
  out.strInfo1 = readField(reply, 132, 24);
  out.strInfo2 = readField(reply, 156, 24);
  out.strinfo3 = readField(reply, 180, 24);
  out.strDongleRet = dongleRet(reply, 252);
  return out;
}

}  // namespace pinpadx
