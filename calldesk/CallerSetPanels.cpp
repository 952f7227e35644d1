/*
 * Turns the telephony results and event texts of the two panels into label texts and line state.
 * An event is split into items, a parser picks items by the marker they contain and cuts the value
 * at a fixed position, and the matching apply function writes the outcome into the line. A ring
 * sets Ringing, a channel list turns that into Connected, and a channel-out clears both.
 * Forwarding requests are built separately, from the position of the chosen kind in the list.
 */
#include "CallerSetPanels.h"

#include "TelephonyRules.h"
#include "text/xText.h"

namespace {

bool containsAny(const QString& item, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (item.contains(QLatin1String(k))) return true;
  return false;
}

// The value of an item from its 1-based character position.
QString from(const QString& item, int position) { return item.mid(position - 1); }

}  // namespace

QString xQnTestLoginLabel(int code) {
  switch (code) {
    case 200:
      return QStringLiteral("서버로 요청성공함");
    case 301:
      return QStringLiteral("다른 위치에서 로그인");
    case 401:
      return QStringLiteral("미등록 아이디로 로그인");
    case 402:
      return QStringLiteral("비밀번호 오류횟수 초과(5회 제한)");
    case 403:
      return QStringLiteral("임시비밀번호 로그인");
    case 404:
      return QStringLiteral("임시비밀번호 설정");
    case 405:
      return QStringLiteral("비밀번호 오류");
    case 407:
      return QStringLiteral("접속 IP 오류");
    case 408:
      return QStringLiteral("미등록 PC");
    case 500:
      return QStringLiteral("기타(https/http 요청실패)");
    case 502:
      return QStringLiteral("협정 만료일이 지났음");
    case 503:
      return QStringLiteral("인증키 유효기간이 지났음");
    case 504:
      return QStringLiteral("인증키 비활성");
    case 505:
      return QStringLiteral("인증키 타입이 틀릴 경우");
    default:
      return QStringLiteral("기타 요청 실패");
  }
}

QString xQnConnectLabel(int result) {
  return result == 1 ? QStringLiteral("서버 접속 성공") : QStringLiteral("서버 접속 중");
}

QString xQnLoginEventLabel(int result) {
  switch (result) {
    case 300:
      return QStringLiteral("로그아웃");
    case 400:
      return QStringLiteral("다른곳에서 로그인함");
    case 401:
      return QStringLiteral("인증키 차단으로 인한 강제 로그아웃");
    default:
      return QString();
  }
}

QString xQnMissingLoginText() { return QStringLiteral("로그인에 필요한 정보가 충분치 않습니다."); }

QString TLineLoginResult::text() const {
  // Success is a text comparison with "0": "1" passes, while "0", an empty status and "-1" fail,
  // because the minus sign sorts before the digits.
  if (success())
    return QStringLiteral("로그인 성공함 전화번호(") + number + QStringLiteral(")  내선번호(") + extension +
           QLatin1Char(')');
  if (status == QLatin1String("-1")) return QStringLiteral("로그인 실패함 ( 계정없음 )");
  if (status == QLatin1String("-2")) return QStringLiteral("로그인 실패함 ( 패스워드 오류 )");
  return QStringLiteral("로그인 실패함 ( ") + message + QStringLiteral(" )");
}

TLineLoginResult xParseLineLoginResult(const QString& event) {
  TLineLoginResult r;
  for (const QString& item : xSplitLineEvent(event)) {
    // Positions count from 1 and the marker has 7 characters, so "STATUS:1" yields "1". When
    // several items match, the last one wins.
    if (item.contains(QLatin1String("STATUS:"))) r.status = from(item, 8);
    if (item.contains(QLatin1String("EXTEN:"))) {
      r.extension = from(item, 12);
      // Keeps an absent extension item apart from one whose value is empty.
      r.hasExtension = true;
    }
    if (item.contains(QLatin1String("CALLERID:"))) r.number = from(item, 10);
    if (item.contains(QLatin1String("MSG:")) && !item.contains(QLatin1String("DOMAIN:"))) r.message = from(item, 5);
  }
  return r;
}

TLineRing xParseLineRing(const QString& event) {
  TLineRing r;
  for (const QString& item : xSplitLineEvent(event)) {
    if (item.contains(QLatin1String("ISDIAL:"))) r.dialFlag = from(item, 8);
    // The marker is sought anywhere in the item, so items that also carry one of the listed
    // markers are ruled out before the value is cut.
    if (item.contains(QLatin1String("CALLERID:")) &&
        !containsAny(item, {"CHANNEL:", "RECHANNEL:", "INEXTEN:", "AGENT:", "UNIQUEID:"}))
      r.number = from(item, 10);
  }
  return r;
}

std::optional<QString> xParseChannelList(const QString& event) {
  std::optional<QString> number;
  for (const QString& item : xSplitLineEvent(event))
    if (item.contains(QLatin1String("CALLER1ID:")) &&
        !containsAny(item,
                     {"CHANNELLIST", "CHANNEL1:", "CHANNEL2:", "CALLER2ID:", "INEXTEN:", "UNIQUEID1:", "UNIQUEID2:"}))
      number = from(item, 11);
  return number;
}

void xApplyLoginResult(TLGCen& line, const QString& event) {
  const TLineLoginResult r = xParseLineLoginResult(event);
  // Without an extension item the line keeps the extension it had; the log-in flag and message are
  // overwritten by every result.
  if (r.hasExtension) line.Extension = r.extension;
  line.LoggedIn = r.success();
  line.Message = r.text();
}

void xApplyRing(TLGCen& line, const QString& event) {
  const TLineRing r = xParseLineRing(event);
  if (r.dialFlag) line.DialFlag = *r.dialFlag;
  // Tests that the item was present, not that it has text: a caller item with an empty value still
  // makes the line ring.
  if (r.number) {
    line.OtherNumber = xFormatTelNo(*r.number);
    line.Ringing = true;
  }
}

void xApplyChannelList(TLGCen& line, const QString& event) {
  // An event without a usable number leaves the one stored by the ring in place, yet the line
  // still becomes connected.
  if (const std::optional<QString> n = xParseChannelList(event)) line.OtherNumber = xFormatTelNo(*n);
  line.Ringing = false;
  line.Connected = true;
}

// OtherNumber is left as it was, so the last number stays on the line after the call ends.
void xApplyChannelOut(TLGCen& line) {
  line.Ringing = false;
  line.Connected = false;
}

// The order matters: xForwardArguments derives the request's kind code from the position in this
// list.
QStringList xForwardKinds() {
  return {QStringLiteral("해제"), QStringLiteral("무조건"), QStringLiteral("무응답"), QStringLiteral("통화중"),
          QStringLiteral("동시링")};
}

std::optional<QStringList> xForwardArguments(const QString& kind, const QString& target, const QString& start) {
  const QStringList kinds = xForwardKinds();
  const qsizetype k = kinds.indexOf(kind);
  // Switching off is settled before the target is examined, so it works with an empty number.
  if (k == 0) return QStringList{QStringLiteral("0"), QString(), QString(), QString(), QString(), QString()};
  const QString number = xDialNumber(target);
  if (k < 0 || number.isEmpty()) return std::nullopt;
  // Codes start at 0 after the off entry: "무조건" at position 1 sends "0" and "동시링" at position 4
  // sends "3". The start is passed on as given, even when empty.
  return QStringList{QStringLiteral("1"), QString::number(k - 1), number, start, QString(), QString()};
}

QString xForwardStartNow(const QDateTime& now) { return now.toString(QStringLiteral("yyyyMMddHH")); }
