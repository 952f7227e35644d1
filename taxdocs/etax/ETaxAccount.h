#pragma once
// The e-tax window's membership, balance, certificate and page operations
// without a window. The membership boxes travel as an ETaxSettings: the
// window copies the loaded settings (which say where the service is) and
// puts the boxes' texts over the membership keys.
//
//   ETaxSettings boxes = ETaxSettings::Load();
//   boxes.COMP = editComp->text(); ...
//   const TETaxMemberResult r = RegistETaxCorp(boxes);
//   xMessage(r.message);
//
// Texts of failures: the service's negative answer, " : " and its
// GetErrString text; a transport failure or fault gives the failure's own
// text ("바로빌 접속오류", "바로빌 서버주소 없음"). The password, the
// resident number, the partner key and the page addresses (which hold the
// account's ID and password) never reach a log or a message.
#include <QString>
#include <QUrl>
#include <optional>

#include "etax/ETaxSettings.h"

inline constexpr const char* kETaxGrade = "담당자";

// The boxes of a sign-up or a change, each trimmed and counted in CP949
// bytes: the message of the first that fails ("오류: 사업자등록번호" ...
// "오류: 패스워드"), empty when all pass.
QString CheckETaxMemberFields(const ETaxSettings& boxes);

// "가입여부확인" with the business number box (hyphens removed, trimmed).
struct TETaxMemberCheck {
  QString message;
  bool notMember = false;  // the sign-up button and the ID and password boxes open up
  bool failed = false;     // no answer (transport failure or fault)
};
TETaxMemberCheck CheckETaxMember(const ETaxSettings& settings, const QString& businessNo);

struct TETaxMemberResult {
  bool ok = false;
  bool saved = false;  // the boxes were written to KVETAX.INI
  QString message;     // what the window shows
};

// "신규회원가입": the field check, RegistCorp, then the boxes saved (with
// MODE "OK" on success, without MODE after a refusal).
TETaxMemberResult RegistETaxCorp(const ETaxSettings& boxes, const QString& dataRoot = QString());
// "회원정보수정": the field check, UpdateCorpInfo, UpdateUserInfo and, when
// `changePassword`, UpdateUserPWD; the first refusal ends it. Full success
// saves the boxes with MODE "OK".
TETaxMemberResult UpdateETaxMember(const ETaxSettings& boxes, bool changePassword, const QString& dataRoot = QString());

// ---- balance and certificate -----------------------------------------------------------

// The texts of the balance page; a line left empty (nullopt) keeps its text.
struct TBaroBalanceTexts {
  std::optional<QString> balance;                 // 현재잔액
  std::optional<QString> invoiceCost;             // 발행단가, first line
  std::optional<QString> smsCost;                 // 발행단가, second line
  std::optional<QString> count1, count2, count3;  // 가능건수
  QString stop;                                   // a transport failure ended the asking (its text); empty otherwise
};
TBaroBalanceTexts ShowBaroBalance(const ETaxSettings& settings);
// The possible-count lines of a balance and the two unit costs (no call):
// line 1 when the invoice cost is positive, line 2 when the message cost
// is, line 3 when both are; none without a positive balance.
void BaroBalanceCounts(qint64 balance, qint64 invoiceCost, qint64 smsCost, TBaroBalanceTexts& out);

// The certificate's expiry as the service gives it, "등록된 인증서가 없습니다"
// for "-31100"; `failed` for a transport failure (its text is returned).
QString BaroCertificateText(const ETaxSettings& settings, bool* failed = nullptr);

// ---- the service's pages ---------------------------------------------------------------

enum class TBaroPage { InteropBox, SalesBox, CashCharge, Login, CertificateRegist, SealRegist };

struct TBaroPageAddress {
  QUrl url;         // valid only for an http or https address
  QString message;  // why there is none, for the window's message
};
// Asks the service for the page's address with the loaded ID and PW.
TBaroPageAddress BaroPageAddress(const ETaxSettings& settings, TBaroPage page);
