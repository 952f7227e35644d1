/*
 * Sends membership, balance, certificate and page requests to the service and turns each outcome
 * into text to show. A call without a usable answer gives its own text, and a negative answer is a
 * code, in several places explained by a further call. Sign-up and change check the boxes first,
 * so a form that fails sends nothing. Sign-up then saves the boxes after any answer, a change only
 * when every step went through.
 */
#include "etax/ETaxAccount.h"

#include "etax/TI.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Hyphens go before the trim, so blanks next to an outer hyphen disappear too: "- 123" gives
// "123". Blanks between digits stay.
QString noHyphens(const QString& text) { return QString(text).remove(QLatin1Char('-')).trimmed(); }

// The answer, " : " and the service's text of it (or the failure text of
// the GetErrString call).
QString answerText(const ETaxSettings& e, qint64 answer) {
  // This makes another call to the service. The lookup takes an int, while the number printed is
  // the full 64-bit answer.
  return QString::number(answer) + QStringLiteral(" : ") + BaroErrorText(e, int(answer));
}

// A call's failure or its negative answer as the message; empty on success.
template <typename T>
QString refusal(const ETaxSettings& e, const BaroResult<T>& r) {
  // Zero and positive answers both count as success here. Callers tell success from refusal by the
  // empty text alone.
  if (!r.ok()) return r.text;
  if (r.value < 0) return answerText(e, r.value);
  return QString();
}

QString notSaved(const QString& dataRoot) {
  return u("가입자정보를 저장할 수 없습니다: ") + ETaxSettings::Path(dataRoot);
}

QString mask(qint64 v) { return xFormatIntMaskWide(v, QStringLiteral("9,999,999")); }

}  // namespace

QString CheckETaxMemberFields(const ETaxSettings& b) {
  // The first failing row decides the message, so the row order is the order of reporting. A
  // Hangul syllable takes two bytes in CP949: two syllables meet a minimum of 4, "abc" does not.
  // The postal code is measured with its hyphen, so "123-456" passes with 7 and "123456" fails.
  // ADDR2 has no row and may be empty. The rows hold references into the boxes, not copies.
  const struct {
    const QString& text;
    int atLeast;  // bytes
    const char* message;
  } rules[] = {
      {b.NO, 4, "오류: 사업자등록번호"},   {b.COMP, 4, "오류: 업체명"},
      {b.NAME, 4, "오류: 대표자명"},       {b.POST, 7, "오류: 우편번호"},
      {b.ADDR1, 4, "오류: 사업장주소1"},   {b.UP, 4, "오류: 업태"},
      {b.JONG, 4, "오류: 종목"},           {b.TEL1, 4, "오류: 전화번호1"},
      {b.CONTACT, 4, "오류: 담당자명"},    {b.JUMIN, 4, "오류: 담당자주민번호"},
      {b.MOBILE, 4, "오류: 담당자휴대폰"}, {b.EMAIL, 4, "오류: 담당자이메일"},
      {b.ID, 4, "오류: 아이다"},           {b.PW, 4, "오류: 패스워드"},
  };
  for (const auto& r : rules)
    if (xCP949Length(r.text.trimmed()) < r.atLeast) return u(r.message);
  return QString();
}

TETaxMemberCheck CheckETaxMember(const ETaxSettings& e, const QString& businessNo) {
  // The number typed in the box fills both number arguments of the call; the NO of the settings
  // plays no part.
  const QString no = noHyphens(businessNo);
  const BaroResult<int> r = GetBaroService_TISoap(e).CheckCorpIsMember(e.CERTKEY, no, no);
  TETaxMemberCheck c;
  if (!r.ok()) {
    c.message = r.text;
    c.failed = true;
    return c;
  }
  // Only the default case sets notMember, which -2, -1 and 1 leave false. It also shows the answer
  // in brackets, so 0 ends in "(0)".
  switch (r.value) {
    case -2:
      c.message = u("가입하셨다가 탈퇴하셨습니다");
      break;
    case -1:
      c.message = u("휴/폐업 상태입니다");
      break;
    case 1:
      c.message = u("이미 가입하셨습니다. 가입자정보를 모두 기입하고나 나서 [ 회원정보수정 ]을 하시면 됩니다");
      break;
    default:
      c.message = u("가입하지 않으셨습니다. 가입자정보를 모두 기입하고 나서 [ 신규회원가입 ]을 하시면 됩니다(") +
                  QString::number(r.value) + QLatin1Char(')');
      c.notMember = true;
  }
  return c;
}

TETaxMemberResult RegistETaxCorp(const ETaxSettings& boxes, const QString& dataRoot) {
  TETaxMemberResult out;
  out.message = CheckETaxMemberFields(boxes);
  if (!out.message.isEmpty()) return out;
  const ETaxSettings& b = boxes;
  // Only the business number and the resident number lose their hyphens; the other texts are just
  // trimmed, as they were when measured.
  const BaroResult<int> r = GetBaroService_TISoap(b).RegistCorp(
      b.CERTKEY, noHyphens(b.NO), b.COMP.trimmed(), b.NAME.trimmed(), b.UP.trimmed(), b.JONG.trimmed(),
      b.POST.trimmed(), b.ADDR1.trimmed(), b.ADDR2.trimmed(), b.CONTACT.trimmed(), noHyphens(b.JUMIN), b.ID.trimmed(),
      b.PW.trimmed(), u(kETaxGrade), b.TEL1.trimmed(), b.MOBILE.trimmed(), b.EMAIL.trimmed());
  if (!r.ok()) {
    out.message = r.text;  // no answer: nothing is known, nothing saved
    return out;
  }
  // From here on there is an answer, and the boxes are saved even after a refusal. A failed save
  // leaves ok as the service decided and only adds a second part to the message.
  out.ok = BaroSucceeded(r.value);
  out.message = out.ok ? u("정상적으로 회원가입이 되었습니다") : answerText(b, r.value);
  out.saved = b.Save(out.ok, dataRoot);
  if (!out.saved) out.message += QLatin1Char('\r') + notSaved(dataRoot);
  return out;
}

TETaxMemberResult UpdateETaxMember(const ETaxSettings& boxes, bool changePassword, const QString& dataRoot) {
  TETaxMemberResult out;
  out.message = CheckETaxMemberFields(boxes);
  if (!out.message.isEmpty()) return out;
  const ETaxSettings& b = boxes;
  const QString no = noHyphens(b.NO);
  // The steps are separate calls and none is undone here: if a later one is refused, the earlier
  // changes stay at the service while the local file is not written. A repeat starts again with
  // the company data.
  out.message = refusal(b, GetBaroService_TISoap(b).UpdateCorpInfo(b.CERTKEY, no, b.COMP.trimmed(), b.NAME.trimmed(),
                                                                   b.UP.trimmed(), b.JONG.trimmed(), b.POST.trimmed(),
                                                                   b.ADDR1.trimmed(), b.ADDR2.trimmed()));
  if (!out.message.isEmpty()) return out;
  out.message = refusal(b, GetBaroService_TISoap(b).UpdateUserInfo(
                               b.CERTKEY, no, b.ID.trimmed(), b.CONTACT.trimmed(), noHyphens(b.JUMIN), b.TEL1.trimmed(),
                               b.MOBILE.trimmed(), b.EMAIL.trimmed(), u(kETaxGrade)));
  if (!out.message.isEmpty()) return out;
  if (changePassword) {
    out.message = refusal(b, GetBaroService_TISoap(b).UpdateUserPWD(b.CERTKEY, no, b.ID.trimmed(), b.PW.trimmed()));
    if (!out.message.isEmpty()) return out;
  }
  out.ok = true;
  out.message = u("정상적으로 회원정보가 변경되었습니다");
  out.saved = b.Save(true, dataRoot);
  if (!out.saved) out.message += QLatin1Char('\r') + notSaved(dataRoot);
  return out;
}

// ---- balance and certificate -----------------------------------------------------------

void BaroBalanceCounts(qint64 balance, qint64 invoiceCost, qint64 smsCost, TBaroBalanceTexts& out) {
  // Integer division rounds down: a balance of 1000 with costs of 150 and 30 gives 6, 33 and, for
  // both together, 1000 / 180 = 5. The tests for a positive cost prevent a division by zero and
  // skip negative costs, which are error codes.
  if (balance <= 0) return;
  if (invoiceCost > 0) out.count1 = mask(balance / invoiceCost) + u(" ( 세금계산서만 전송시 )");
  if (smsCost > 0) out.count2 = mask(balance / smsCost) + u(" ( 문자메시지만 전송시 )");
  if (invoiceCost > 0 && smsCost > 0)
    out.count3 = mask(balance / (invoiceCost + smsCost)) + u(" ( 세금계산서+문자메시지 동시전송시 )");
}

TBaroBalanceTexts ShowBaroBalance(const ETaxSettings& e) {
  TBaroBalanceTexts out;
  // A failed call ends the whole sequence through stop, whereas a negative answer only fills its
  // own line and the next question is still asked.
  const BaroResult<qint64> b = GetBaroService_TISoap(e).GetBalanceCostAmount(e.CERTKEY, e.NO);
  if (!b.ok()) {
    out.balance = out.stop = b.text;
    return out;
  }
  out.balance = b.value < 0 ? answerText(e, b.value) : mask(b.value) + u(" ( 원 )");
  qint64 costs[2] = {0, 0};
  // Pairs each charge code with the member its text goes to, so one loop can fill both lines.
  const struct {
    int code;
    std::optional<QString> TBaroBalanceTexts::*line;
    const char* suffix;
  } units[] = {{1, &TBaroBalanceTexts::invoiceCost, " ( 세금계산서 )"},
               {11, &TBaroBalanceTexts::smsCost, " ( 문자메시지 )"}};
  for (int i = 0; i < 2; ++i) {
    const BaroResult<int> c = GetBaroService_TISoap(e).GetChargeUnitCost(e.CERTKEY, e.NO, units[i].code);
    if (!c.ok()) {
      out.*(units[i].line) = out.stop = c.text;
      return out;
    }
    out.*(units[i].line) = c.value < 0 ? answerText(e, c.value) : mask(c.value) + u(units[i].suffix);
    // A negative answer is stored as well; BaroBalanceCounts leaves out the counts that depend on
    // it.
    costs[i] = c.value;
  }
  BaroBalanceCounts(b.value, costs[0], costs[1], out);
  return out;
}

QString BaroCertificateText(const ETaxSettings& e, bool* failed) {
  // A missing certificate is an answer, not a failure, so the flag stays false for it.
  const BaroResult<QString> r = GetBaroService_TISoap(e).GetCertificateExpireDate(e.CERTKEY, e.NO);
  if (failed) *failed = !r.ok();
  if (!r.ok()) return r.text;
  return BaroNoCertificate(r.value) ? u("등록된 인증서가 없습니다") : r.value;
}

// ---- the service's pages ---------------------------------------------------------------

TBaroPageAddress BaroPageAddress(const ETaxSettings& e, TBaroPage page) {
  BaroService_TISoap soap = GetBaroService_TISoap(e);
  BaroResult<QString> r;
  switch (page) {
    case TBaroPage::InteropBox:
      r = soap.GetBaroBillURL(e.CERTKEY, e.NO, e.ID, e.PW, QStringLiteral("INTEROPBOX"));
      break;
    case TBaroPage::SalesBox:
      r = soap.GetBaroBillURL(e.CERTKEY, e.NO, e.ID, e.PW, QStringLiteral("SALESBOX"));
      break;
    case TBaroPage::CashCharge:
      r = soap.GetCashChargeURL(e.CERTKEY, e.NO, e.ID, e.PW);
      break;
    case TBaroPage::Login:
      r = soap.GetLoginURL(e.CERTKEY, e.NO, e.ID, e.PW);
      break;
    case TBaroPage::CertificateRegist:
      r = soap.GetCertificateRegistURL(e.CERTKEY, e.NO, e.ID, e.PW);
      break;
    case TBaroPage::SealRegist:
      r = soap.GetJicInRegistURL(e.CERTKEY, e.NO, e.ID, e.PW);
      break;
  }
  TBaroPageAddress out;
  if (!r.ok()) {
    out.message = r.text;
    return out;
  }
  const QString text = r.value.trimmed();
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // A bare number such as "-5" also parses as a valid relative address, so the scheme and the host
  // have to be tested too.
  if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
    out.url = url;
    return out;
  }
  // Not an address: a negative answer is an error code of the service.
  bool number = false;
  // "-5" is explained as a code; "5", other words or an empty answer give the BadAnswer text,
  // which does not repeat what was received.
  const qint64 code = text.toLongLong(&number);
  out.message = number && code < 0 ? answerText(e, code) : BaroFailureText(BaroFailure::BadAnswer);
  return out;
}
