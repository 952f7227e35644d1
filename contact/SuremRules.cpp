/*
 * Prepares the values of a Surem request (number parts, reservation texts, pieces cut by byte
 * width) and turns result codes into Korean messages. The functions share no state. Login, SMS and
 * MMS have separate code tables because a code changes its meaning between them: 99 is a wrong
 * password at login and a data format error for SMS.
 */
#include "SuremRules.h"

#include "text/xText.h"

std::array<QString, 3> xSuremSplitNumber(const QString& d) {
  int a = 3, b = 3;  // lengths of parts 1 and 2; part 3 takes the rest
  // The prefix is tested before the length, so "01312345678" gives 0131/234/5678 although it has
  // 11 digits. "01012345678" gives 010/1234/5678 and "021234567" gives 02/123/4567.
  if (d.startsWith(QLatin1String("013"))) {
    a = 4;
    b = 3;
  } else if (d.size() == 11) {
    b = 4;
  } else if (d.size() == 9) {
    a = 2;
  }
  return {d.left(a), d.mid(a, b), d.mid(a + b)};
}

SuremReservation xSuremReservation(bool reserved, const QString& dateBox, const QString& timeBox) {
  if (!reserved) return {QStringLiteral("00000000"), QStringLiteral("000000")};
  // "14:30" becomes "143000". Missing digits are not filled up, so a short box gives a short text.
  return {xDigitsOnly(dateBox).left(8), xDigitsOnly(timeBox).left(4) + QStringLiteral("00")};
}

QStringList xSuremSmsPieces(const QString& message) {
  QStringList pieces;
  QString rest = message;
  while (!rest.isEmpty()) {
    const xSplitResult s = xSplitWidth(rest, 1, 88);
    // An empty part would leave the rest unchanged and the loop endless, so cutting stops there.
    if (s.part.isEmpty()) break;
    pieces << s.part;
    rest = s.rest;
  }
  return pieces;
}

QString xSuremSubject(const QString& title) { return xSplitWidth(title, 1, 90).part; }

QString xSuremLoginText(int code) {
  // The default also catches code 1, so the caller must sort out success first.
  switch (code) {
    case 21:
      return QStringLiteral("***** 로그인: Connent 실패 ***********");
    case 22:
      return QStringLiteral("***** 로그인: 데이터 Send 실패 **********");
    case 23:
      return QStringLiteral("***** 로그인: Ack Receive 실패 **********");
    case 40:
      return QStringLiteral("***** 로그인: SMS 서버 이상 **********");
    case 41:
      return QStringLiteral("***** 로그인: 아이디 미등록 사용자 **********");
    case 99:
      return QStringLiteral("***** 로그인: 패스워드가 틀립니다 **********");
    default:
      return QStringLiteral("***** 로그인: 로그인을 실패하였습니다 **********");
  }
}

QString xSuremSmsText(int code) {
  // Success and unlisted codes return inside the switch. Any other case must set a reason and
  // break, because the last line wraps it.
  const char* reason = nullptr;
  switch (code) {
    case 1:
      return QStringLiteral("SMS 전송을 완료하였습니다.");
    case 11:
      reason = "전화번호이상";
      break;
    case 21:
      reason = "Connect 실패";
      break;
    case 23:
      reason = "데이터 Send 실패";
      break;
    case 40:
      reason = "Ack Receive 실패";
      break;
    case 67:
      reason = "잔액부족";
      break;
    case 68:
      reason = "고객사 코드 이상";
      break;
    case 73:
      reason = "미등록회원";
      break;
    case 77:
      reason = "메시지의 내용이 없음";
      break;
    case 78:
      reason = "전화번호에 문제가 있음";
      break;
    case 80:
      reason = "이동통신사번호이상";
      break;
    case 82:
      reason = "700, 800 금지업체";
      break;
    case 84:
      reason = "예약일자이상";
      break;
    case 85:
      reason = "호출 URL 이상";
      break;
    case 99:
      reason = "데이타포맷오류";
      break;
    default:
      return QStringLiteral("SMS 전송이 실패하였습니다.");
  }
  return QStringLiteral("******** 전송실패: ") + QString::fromUtf8(reason) + QStringLiteral(" ****************");
}

QString xSuremMmsText(int code) {
  const char* reason = nullptr;
  switch (code) {
    case 1:
      return QStringLiteral("MMS 전송을 완료하였습니다.");
    case 67:
      reason = "잔액에러";
      break;
    case 69:
      reason = "알수없는 시스템에러";
      break;
    case 70:
      reason = "건수제한";
      break;
    case 73:
      reason = "미등록 ID";
      break;
    case 78:
      reason = "파일경로오류";
      break;
    case 79:
      reason = "파일열기오류";
      break;
    case 80:
      reason = "전화번호 이상";
      break;
    case 84:
      reason = "미등록 컨텐츠 TYPE";
      break;
    case 85:
      reason = "미지원 파일존재";
      break;
    default:
      // Here an unlisted code appears in the text, unlike in the SMS table.
      return QStringLiteral("MMS 전송이 실패하였습니다 (%1)").arg(code);
  }
  return QStringLiteral("******** 전송실패: ") + QString::fromUtf8(reason) + QStringLiteral(" ****************");
}
