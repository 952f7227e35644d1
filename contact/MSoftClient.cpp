/*
 * Talks to a text message service by form posts, with photos stored by FTP beforehand. The members
 * are the shared state: ReadSettings fills the hosts and the FTP account, and the caller sets sid
 * and spw before the first request. No session is kept, so each form post carries the id and
 * password again. Answers are read as numbers, and a post without an answer becomes a fixed
 * failure value. For an MMS the order is RemotePhotoName, UploadPhoto, then Send with that same
 * name.
 */
#include "MSoftClient.h"

#include <QFileInfo>
#include <cmath>

#include "SmsSettings.h"
#include "sync/xFtpUpload.h"
#include "sync/xHttpPost.h"
#include "text/xText.h"

namespace {

// The FTP account the service handed to every shop; kept as the default of
// the settings.
const char* const kDefaultFtpUser = "ftpuser";
const char* const kDefaultFtpPass = "qxr8067";

// Form encoding keeps a "&" or "=" inside an id or password from splitting the query it is put
// into.
QString enc(const QString& value) { return QString::fromLatin1(xFormEncodeCP949(value)); }

}  // namespace

void MSoftClient::ReadSettings() {
  // Trimming makes a host setting of mere blanks count as no host. The user and password below are
  // not trimmed here.
  Host = xTrim(xSmsSetting(QStringLiteral("MSoftHost"), QString()));
  FtpHost = xTrim(xSmsSetting(QStringLiteral("MSoftFtpHost"), QString()));
  FtpUser = xSmsSetting(QStringLiteral("MSoftFtpUser"), QLatin1String(kDefaultFtpUser));
  FtpPass = xSmsSetting(QStringLiteral("MSoftFtpPass"), QLatin1String(kDefaultFtpPass));
}

int MSoftClient::Login() {
  const xFormAnswer a = xFormPost(Host, QStringLiteral("/member/Login_proc.asp"), {{"sid", sid}, {"spw", spw}});
  // LoginFailureText words 3 as a server that cannot be reached, so a lost connection needs no
  // case of its own in the caller.
  return a.answered ? xStrToInt(a.text) : 3;
}

int MSoftClient::CheckBalance() {
  const xFormAnswer a = xFormPost(Host, QStringLiteral("/member/CashCheck_proc.asp"), {{"sid", sid}, {"spw", spw}});
  // -1 keeps a failed request apart from a real balance of 0.
  return a.answered ? xStrToInt(a.text) : -1;
}

MSoftClient::Prices MSoftClient::CheckPrices() {
  const xFormAnswer a = xFormPost(Host, QStringLiteral("/member/price_proc.asp"), {{"sid", sid}, {"spw", spw}});
  return ParsePrices(a.answered ? a.text : QStringLiteral("0|0|0"));
}

// Cuts at the first two "|". "20|50|200" gives sms 20, leaves "50|200", then gives lms 50 and mms
// 200. Parts that are missing stay 0, so "20" sets sms alone, and Possible then answers 0 for the
// other two kinds.
MSoftClient::Prices MSoftClient::ParsePrices(const QString& answer) {
  Prices p;
  const int first = int(answer.indexOf(QLatin1Char('|')));
  if (first < 0) {
    p.sms = xStrToInt(answer);
    return p;
  }
  p.sms = xStrToInt(answer.left(first));
  const QString rest = answer.mid(first + 1);
  const int second = int(rest.indexOf(QLatin1Char('|')));
  if (second < 0) {
    p.lms = xStrToInt(rest);
    return p;
  }
  p.lms = xStrToInt(rest.left(second));
  p.mms = xStrToInt(rest.mid(second + 1));
  return p;
}

QString MSoftClient::LoginFailureText(int code) {
  switch (code) {
    case 2:
      return QStringLiteral("***** 로그인: 아이디 또는 비밀번호를 다시 확인하세요 *********");
    case 3:
      return QStringLiteral("***** 로그인: 서버접속불능 *********");
    default:
      return QStringLiteral("***** 로그인: 로그인을 실패하였습니다 **********");
  }
}

// Integer division drops the rest: 1000 at a price of 15 gives 66.
int MSoftClient::Possible(int balance, int price) { return price > 0 ? balance / price : 0; }

// 1000 / 15 is 66.67 and gives 67 here, one more than the balance pays for; use Possible where the
// number must be affordable.
int MSoftClient::PossibleRounded(int balance, int price) {
  return price > 0 ? int(std::lround(double(balance) / double(price))) : 0;
}

int MSoftClient::Send(Kind kind, const QString& recv, const QString& from, const QString& content, const QString& title,
                      const QString& date, const QString& file, QString* answer) {
  // Used for LMS and MMS only; the SMS form has no title. An empty title still goes out as a
  // single line feed.
  const QString head = xTrim(title) + QLatin1Char('\n');
  xFormPairs p;
  QString path = QStringLiteral("/sendmsg/SendMsg_Proc.asp");
  switch (kind) {
    case Kind::SMS:
      p = {{"sid", sid},          {"spw", spw},        {"sRecv", recv}, {"sSend", from},
           {"sContent", content}, {"dSendDate", date}, {"sKind", "SMS"}};
      break;
    case Kind::LMS:
      p = {{"sid", sid},    {"spw", spw},          {"sTitle", head},    {"sRecv", recv},
           {"sSend", from}, {"sContent", content}, {"dSendDate", date}, {"sKind", "LMS"}};
      break;
    case Kind::MMS:
      // Photos have a page of their own, and its form carries sFile where the other two carry
      // sKind.
      path = QStringLiteral("/sendmsg/SendMMS_Proc.asp");
      p = {{"sid", sid},    {"spw", spw},          {"sTitle", head},    {"sRecv", recv},
           {"sSend", from}, {"sContent", content}, {"dSendDate", date}, {"sFile", file}};
      break;
  }
  const xFormAnswer a = xFormPost(Host, path, p);
  if (answer) *answer = a.answered ? a.text : QString();
  // -7 is the code SendText words as an unreachable server. The caller's answer text is empty in
  // that case.
  return a.answered ? xStrToInt(a.text) : -7;
}

QString MSoftClient::SendText(int code, const QString& answer, Kind kind) {
  if (code > 0) {
    switch (kind) {
      case Kind::SMS:
        return QStringLiteral("SMS 전송을 완료하였습니다");
      case Kind::LMS:
        return QStringLiteral("LMS 전송을 완료하였습니다");
      case Kind::MMS:
        return QStringLiteral("MMS 전송을 완료하였습니다");
    }
  }
  // Codes of 0 and below end here. 0 and unlisted codes reach the default, which shows the
  // service's whole answer because the number alone explains nothing.
  switch (code) {
    case -1:
      return QStringLiteral("******** 전송실패: 제목길이 36바이트 초과 ****************");
    case -2:
      return QStringLiteral("******** 전송실패: 아이디/비밀번호 일치하지 않음 ****************");
    case -3:
      return QStringLiteral("******** 전송실패: 보유캐쉬 모자름 ****************");
    case -4:
      return QStringLiteral("******** 전송실패: 날짜정보 글자수 오류 ***********");
    case -5:
      return QStringLiteral("******** 전송실패: 단문 90바이트 초과 / 장문 2000바이트 초과 *************");
    case -6:
      return QStringLiteral("******** 전송실패: 사진첨부 전송실패 *************");
    case -7:
      return QStringLiteral("******** 전송실패: 서버접속불능 *************");
    default:
      return QStringLiteral("******** 전송실패: 알수없는 오류 (") + answer + QStringLiteral(")");
  }
}

// Takes the digits by position, so both boxes must be zero-padded: "2026.03.01" and "09:30" become
// "20260301" and "0930", then "2026-03-01 09:30". Nothing is checked here; a shorter date would
// shift the month and day.
QString MSoftClient::ReservationText(const QString& date, const QString& time) {
  const QString d = xDigitsOnly(date);
  const QString t = xDigitsOnly(time);
  return d.left(4) + QLatin1Char('-') + d.mid(4, 2) + QLatin1Char('-') + d.mid(6, 2) + QLatin1Char(' ') + t.left(2) +
         QLatin1Char(':') + t.mid(2, 2);
}

QString MSoftClient::RemotePhotoName(const QDateTime& now, const QString& path) {
  // The name's own extension: a dot in a folder name never counts.
  const QString name = QFileInfo(path).fileName();
  // The first dot counts, not the last: "a.b.jpg" at 12:30:05 on 1 March 2026 gives
  // "test260301123005.b.jpg". A name without a dot gets no extension.
  const int dot = int(name.indexOf(QLatin1Char('.')));
  return QStringLiteral("test") + now.toString(QStringLiteral("yyMMddHHmmss")) + (dot < 0 ? QString() : name.mid(dot));
}

bool MSoftClient::UploadPhoto(const QString& path, const QString& remoteName, QString* error) {
  const xFtpResult r = xFtpUpload({FtpHost, FtpUser, FtpPass, true}, path, remoteName);
  // Written on success as well, so an old text in the caller's string does not survive.
  if (error) *error = r.error;
  return r.ok;
}

QString MSoftClient::PaymentUrl() const {
  const QString url = xPeerUrl(Host, QStringLiteral("/payment/pay1.asp"));
  // Without a host the result stays empty instead of becoming a bare "?sId=..." that a caller
  // could take for an address.
  return url.isEmpty() ? url : url + QStringLiteral("?sId=") + enc(sid);
}

QString MSoftClient::LoginPageUrl() const {
  const QString url = xPeerUrl(Host, QStringLiteral("/user/login.asp"));
  return url.isEmpty() ? url : url + QStringLiteral("?sId=") + enc(sid) + QStringLiteral("&spw=") + enc(spw);
}
