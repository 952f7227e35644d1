/*
 * Speaks to the SMS service by form posts and reads its answers, which are fields parted by "|".
 * Login fills cid from the answer, and the sends and PageUrl pass that cid on with sid and spw, so
 * a login comes before them. Requests return the raw answer or a substitute in the same layout,
 * and the static parsers and text tables turn either into codes and messages. Failures therefore
 * take the same path as real answers.
 */
#include "MesoraClient.h"

#include <cmath>

#include "sync/xHttpPost.h"
#include "text/xText.h"

namespace {

const QString kSendPath = QStringLiteral("/csmember/SendMsg_Proc.asp");
const QString kGroupPath = QStringLiteral("/csmember/SendGroupMsg_Proc.asp");
// Laid out like a real send answer: ParseSend reads code -21 and the detail between the two bars
// from it.
const QString kFailedSend = QStringLiteral("-21|접속오류|0");

QString kindText(MesoraClient::Kind k) {
  switch (k) {
    case MesoraClient::Kind::SMS:
      return QStringLiteral("SMS");
    case MesoraClient::Kind::LMS:
      return QStringLiteral("LMS");
    case MesoraClient::Kind::MMS:
      return QStringLiteral("MMS");
  }
  return QString();
}

QString titleField(const QString& title) { return xTrim(title) + QLatin1Char('\n'); }

}  // namespace

// The pattern is split at the point, and each half gives a minimum of digits; the decimals also
// give the maximum. With "###,###.##", 1234.5 is first written "1234.50", loses its last zero and
// is grouped to "1,234.5". With "###,###.#0" the same value keeps both decimals, "1,234.50".
QString xSmsFormatFloat(const QString& pattern, double value) {
  const int dot = pattern.indexOf(QLatin1Char('.'));
  const QString intPart = dot < 0 ? pattern : pattern.left(dot);
  const QString decPart = dot < 0 ? QString() : pattern.mid(dot + 1);
  const int maxDec = int(decPart.size());
  // The rightmost "0" after the point and the leftmost before it fix the
  // digits that are always written.
  const int minDec = int(decPart.lastIndexOf(QLatin1Char('0'))) + 1;
  // A comma anywhere before the point turns on grouping by threes; where it stands in the pattern
  // does not matter.
  const bool group = intPart.contains(QLatin1Char(','));
  QString digits = intPart;
  digits.remove(QLatin1Char(','));
  const int firstZero = int(digits.indexOf(QLatin1Char('0')));
  // Counts from the leftmost "0" to the end of the whole part: "###,###,##0" gives 1, "###,###"
  // gives 0.
  const int minInt = firstZero < 0 ? 0 : int(digits.size()) - firstZero;
  QString text = QString::number(std::fabs(value), 'f', maxDec);
  QString whole = text, frac;
  if (maxDec > 0) {
    whole = text.section(QLatin1Char('.'), 0, 0);
    frac = text.section(QLatin1Char('.'), 1);
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
  }
  // Without a "0" before the point a lone zero is dropped if decimals follow, so 0.5 under
  // "###,###.##" becomes ".5". With no decimals left the zero stays, or nothing would be shown.
  if (whole == QLatin1String("0") && minInt == 0 && !frac.isEmpty()) whole.clear();
  while (whole.size() < minInt) whole.prepend(QLatin1Char('0'));
  // Runs after the padding, so padded zeros are grouped too. It goes from right to left, so that a
  // comma already inserted does not shift the places still to come.
  if (group)
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
  QString out = whole + (frac.isEmpty() ? QString() : QStringLiteral(".") + frac);
  if (out.isEmpty()) out = QStringLiteral("0");
  // The sign is kept only when the value does not round to zero: with two decimals the limit is
  // 0.005, so -0.001 is written without a minus.
  const bool negative = value < 0 && std::fabs(value) >= std::pow(10.0, -maxDec) / 2;
  return negative ? QStringLiteral("-") + out : out;
}

QString MesoraClient::post(const QString& path, const std::vector<std::pair<QString, QString>>& pairs,
                           const QString& substitute) {
  const xFormAnswer a = xFormPost(Host, path, pairs);
  // Only a request without an answer is replaced; an answer that came is passed on as it is, even
  // if it is empty.
  return a.answered ? a.text : substitute;
}

// An answer "1|778" returns 1 and sets cid to "778". cid is taken whenever there is a "|",
// whatever the code, so callers go by the returned code and not by cid. A failed request leaves an
// empty text, which has no "|" and so gives 0.
int MesoraClient::Login(QString* answer) {
  const xFormAnswer a = xFormPost(Host, QStringLiteral("/csmember/Login_proc.asp"),
                                  {{QStringLiteral("sid"), sid}, {QStringLiteral("spw"), spw}});
  const QString text = a.answered ? a.text : QString();
  if (answer) *answer = text;
  const int bar = int(text.indexOf(QLatin1Char('|')));
  if (bar < 0) return 0;
  cid = text.mid(bar + 1);
  return xStrToInt(text.left(bar));
}

// The number in brackets belongs to the text and is not the code: 2 shows (1), 3 shows (2), 9
// shows (3), and a code not listed shows (9).
QString MesoraClient::LoginFailureText(int code, const QString& answer) {
  switch (code) {
    case 1:
      return QString();
    case 0:
      return QStringLiteral("***** 로그인(0) 반환값 오류 <") + answer + QStringLiteral("> *********");
    case 2:
      return QStringLiteral("***** 로그인(1) 아이디 또는 비밀번호를 다시 확인하세요 *********");
    case 3:
      return QStringLiteral("***** 로그인(2) 일시정지회원 *********");
    case 9:
      return QStringLiteral("***** 로그인(3) 시스템오류 *********");
    default:
      return QStringLiteral("***** 로그인(9) 로그인을 실패하였습니다 **********");
  }
}

MesoraClient::Balance MesoraClient::CheckBalance() {
  return ParseBalance(post(QStringLiteral("/csmember/CashCheck_proc.asp"),
                           {{QStringLiteral("sid"), sid}, {QStringLiteral("spw"), spw}},
                           QStringLiteral("0|0.00|0.00|0.00|0.00|0.00")));
}

// Five fields must end with "|", and what remains is the sixth, free. Reading stops at the first
// field without its bar and keeps the defaults from there on: "1|5000" gives code 1 but balance 0,
// because no bar follows the 5000.
MesoraClient::Balance MesoraClient::ParseBalance(const QString& answer) {
  Balance b;
  QString rest = answer;
  // Cuts the first field off rest, so the order of the calls below is the order of the fields in
  // the answer.
  auto next = [&rest](QString& field) {
    const int bar = int(rest.indexOf(QLatin1Char('|')));
    if (bar < 0) return false;
    field = rest.left(bar);
    rest = rest.mid(bar + 1);
    return true;
  };
  QString f;
  if (!next(f)) return b;
  b.code = xStrToInt(f);
  if (!next(f)) return b;
  b.balance = xStrToInt(f);
  if (!next(f)) return b;
  b.sms = xStrToFloat(f);
  if (!next(f)) return b;
  b.lms = xStrToFloat(f);
  if (!next(f)) return b;
  b.mms = xStrToFloat(f);
  b.free = xStrToInt(rest);
  return b;
}

qint64 MesoraClient::Possible(double balance, double price) {
  // Written as a negation so that a price that is not a number also gives 0 and never reaches the
  // division.
  if (!(price > 0)) return 0;
  // Only whole messages count: 1000 at a price of 30 gives 33.
  return qint64(std::trunc(balance / price));
}

// The kind decides the fields: SMS sends neither title nor file, LMS adds the title, and the last
// branch, MMS, adds both. Arguments the kind does not use are ignored.
QString MesoraClient::SendOne(Kind kind, const QString& recv, const QString& from, const QString& date,
                              const QString& title, const QString& content, const QString& file) {
  const QString k = kindText(kind);
  std::vector<std::pair<QString, QString>> p;
  if (kind == Kind::SMS) {
    p = {{"sid", sid},    {"spw", spw},        {"cid", cid}, {"sRecv", recv},
         {"sSend", from}, {"dSendDate", date}, {"sKind", k}, {"sContent", content}};
  } else if (kind == Kind::LMS) {
    p = {{"sid", sid},         {"spw", spw}, {"sRecv", recv}, {"sSend", from},
         {"dSendDate", date},  {"cid", cid}, {"sKind", k},    {"sTitle", titleField(title)},
         {"sContent", content}};
  } else {
    p = {{"sid", sid},         {"spw", spw},        {"sRecv", recv},
         {"sSend", from},      {"dSendDate", date}, {"cid", cid},
         {"sFile", file},      {"sKind", k},        {"sTitle", titleField(title)},
         {"sContent", content}};
  }
  return post(kSendPath, p, kFailedSend);
}

// Chooses the fields by kind as SendOne does, but posts to the group path, and here the last
// branch is LMS. A new kind would fall into a different branch in each of the two methods.
QString MesoraClient::SendGroup(Kind kind, const QString& recv, const QString& from, const QString& date,
                                const QString& title, const QString& content, const QString& file) {
  const QString k = kindText(kind);
  std::vector<std::pair<QString, QString>> p;
  if (kind == Kind::SMS) {
    p = {{"sid", sid},        {"spw", spw}, {"sRecv", recv}, {"sSend", from},
         {"dSendDate", date}, {"cid", cid}, {"sKind", k},    {"sContent", content}};
  } else if (kind == Kind::MMS) {
    p = {{"sid", sid},         {"spw", spw},        {"sRecv", recv},
         {"sSend", from},      {"dSendDate", date}, {"sFile", file},
         {"cid", cid},         {"sKind", k},        {"sTitle", titleField(title)},
         {"sContent", content}};
  } else {
    p = {{"sid", sid},         {"spw", spw}, {"sRecv", recv}, {"sSend", from},
         {"dSendDate", date},  {"cid", cid}, {"sKind", k},    {"sTitle", titleField(title)},
         {"sContent", content}};
  }
  return post(kGroupPath, p, kFailedSend);
}

// "-10|word|0" gives code -10 and detail "word". With a single bar the code is still read but the
// detail stays empty, since nothing marks its end.
MesoraClient::SendAnswer MesoraClient::ParseSend(const QString& answer) {
  SendAnswer a;
  const int bar = int(answer.indexOf(QLatin1Char('|')));
  if (bar < 0) {
    a.code = -23;
    return a;
  }
  a.code = xStrToInt(answer.left(bar));
  const int second = int(answer.indexOf(QLatin1Char('|'), bar + 1));
  a.detail = second < 0 ? QString() : answer.mid(bar + 1, second - bar - 1);
  return a;
}

// Only -10, -11 and -12 show the detail. The empty result for other codes is what makes SendText
// go on to its general text.
QString MesoraClient::SendTableText(int code, const QString& detail) {
  switch (code) {
    case -1:
      return QStringLiteral("******** 전송실패(-1) 제목길이 36바이트 초과 ****************");
    case -2:
      return QStringLiteral("******** 전송실패(-2) 아이디/비밀번호 일치하지 않음 ****************");
    case -3:
      return QStringLiteral("******** 전송실패(-3) 보유캐쉬 모자름 ****************");
    case -4:
      return QStringLiteral("******** 전송실패(-4) 날짜정보 글자수 오류 ***********");
    case -8:
      return QStringLiteral("******** 전송실패(-8) 승인번호오류 ****************");
    case -9:
      return QStringLiteral("******** 전송실패(-9) 시스템오류 ****************");
    case -10:
      return QStringLiteral("******** 전송실패(-10) 금지어필터링 : <") + detail + QStringLiteral("> ***********");
    case -11:
      return QStringLiteral("******** 전송실패(-11) 수신거부tel : <") + detail + QStringLiteral("> ***********");
    case -12:
      return QStringLiteral("******** 전송실패(-12) 수신거부ip : <") + detail + QStringLiteral("> ***********");
    default:
      return QString();
  }
}

QString MesoraClient::SendText(int code, const QString& detail, Kind kind) {
  if (code > 0) return kindText(kind) + QStringLiteral(" 전송을 완료하였습니다");
  const QString table = SendTableText(code, detail);
  if (!table.isEmpty()) return table;
  // Reached by 0 and by negative codes outside the table, such as -21 of a failed post. The code
  // is filled in before the detail is joined on, so a "%1" inside the detail stays as it is.
  return QStringLiteral("******** 기타전송실패(%1) ").arg(code) + detail + QStringLiteral(" ****************");
}

QString MesoraClient::UploadPhoto(const QString& path, const QString& fileName, QString* answer) {
  const xFormAnswer a = xFilePost(Host, QStringLiteral("/csmember/csUpload.asp"), QStringLiteral("FILE"), path,
                                  fileName, "application/unknown");
  const QString text = a.answered ? a.text : QStringLiteral("2|접속오류");
  if (answer) *answer = text;
  // Skips the "1" and the bar after it: "1|a.jpg" gives "a.jpg". The substitute begins with "2"
  // and so gives an empty name.
  return text.startsWith(QLatin1Char('1')) ? text.mid(2) : QString();
}

QString MesoraClient::PageUrl(const QString& path) const {
  const QString url = xPeerUrl(Host, path);
  // Checked before the query is added, so that callers can test for an empty address.
  if (url.isEmpty()) return QString();
  auto enc = [](const QString& v) { return QString::fromLatin1(xFormEncodeCP949(v)); };
  return url + QStringLiteral("?sId=") + enc(sid) + QStringLiteral("&sPw=") + enc(spw) + QStringLiteral("&cid=") +
         enc(cid);
}
