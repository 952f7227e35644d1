/*
 * Turns the operations of the e-tax web service into typed calls. A method lists its arguments by
 * name and hands them with the endpoint to BaroCall, mostly through intCall or textCall, which
 * turn the answer's text into a BaroResult. A call that failed and an answer that does not parse
 * both come back as a failure with a text to show. A negative number is neither: it is returned as
 * an ordinary value, and the caller has to judge it. The object holds just the endpoint, so the
 * partner key and the business number are passed in for every call.
 */
#include "etax/TI.h"

#include "etax/BaroSoap.h"

#include <QDebug>

namespace {

// Carries a failure over into the result type of the operation. `value` keeps its default, so
// callers must look at the failure before they read it.
template <typename T>
BaroResult<T> failure(const BaroAnswer& a) {
  BaroResult<T> r;
  r.failure = a.failure;
  r.text = BaroFailureText(a.failure);
  return r;
}

// Used when the call itself went through but its result cannot be read. The log line names the
// operation alone, because the arguments can hold the password, the resident number and the
// partner key.
template <typename T>
BaroResult<T> badAnswer(const QString& operation) {
  BaroAnswer a;
  a.failure = BaroFailure::BadAnswer;
  qWarning().noquote() << QStringLiteral("e-tax %1 failed: result does not parse").arg(operation);
  return failure<T>(a);
}

// A decimal whole number, blanks around it allowed.
bool parseInt64(const QString& text, qint64& out) {
  // " 12 " gives 12; "", "12a" and "12.5" are refused. On refusal `out` is set to 0, so the return
  // value must be checked.
  bool ok = false;
  out = text.trimmed().toLongLong(&ok, 10);
  return ok;
}

// A number beyond 32 bits is refused, not cut short: "3000000000" fails here but passes
// parseInt64.
bool parseInt32(const QString& text, int& out) {
  bool ok = false;
  out = text.trimmed().toInt(&ok, 10);
  return ok;
}

// The failure is checked before the result is parsed, otherwise a lost connection would be
// reported as a bad answer. "-31100" gives that value with no failure set; an empty result gives
// BadAnswer.
BaroResult<int> intCall(const BaroEndpoint& e, const QString& op, const BaroArgs& args) {
  const BaroAnswer a = BaroCall(e, op, args);
  if (a.failure != BaroFailure::None) return failure<int>(a);
  BaroResult<int> r;
  if (!parseInt32(a.result, r.value)) return badAnswer<int>(op);
  return r;
}

// The text is passed on as it came, neither trimmed nor checked. An error code sent in place of a
// date or an address therefore counts as a success here, and the caller has to recognise it.
BaroResult<QString> textCall(const BaroEndpoint& e, const QString& op, const BaroArgs& args) {
  const BaroAnswer a = BaroCall(e, op, args);
  if (a.failure != BaroFailure::None) return failure<QString>(a);
  BaroResult<QString> r;
  r.value = a.result;
  return r;
}

BaroArg tiText(const char* name, const QString& value) { return {QString::fromLatin1(name), value}; }
BaroArg number(const char* name, qint64 value) { return {QString::fromLatin1(name), value}; }
// Stores the invoice's address, not a copy, so the invoice must outlive the argument list. The
// callers below build the list inside the call expression, which keeps to this.
BaroArg invoice(const char* name, const TaxInvoice& value) { return {QString::fromLatin1(name), &value}; }

// The page-address operations: ID and PWD after the two keys.
BaroArgs account(const QString& CERTKEY, const QString& CorpNum, const char* idName, const QString& ID,
                 const QString& PWD) {
  // The ID's name is a parameter because GetJicInRegistURL calls it "UserID" where the other
  // operations say "ID".
  return {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), tiText(idName, ID), tiText("PWD", PWD)};
}

}  // namespace

// BadAnswer and any kind added later fall to the connection text, so the user cannot tell an
// unreadable answer from a lost connection; the log line of badAnswer can.
QString BaroFailureText(BaroFailure f) {
  switch (f) {
    case BaroFailure::None:
      return QString();
    case BaroFailure::NoHost:
      return QString::fromUtf8(kBaroNoHostText);
    default:
      return QString::fromUtf8(kBaroConnectErrorText);
  }
}

// Compares text, not a number, because it is meant for the answers of text operations, which
// textCall leaves unparsed.
bool BaroNoCertificate(const QString& answer) { return answer.trimmed() == QLatin1String("-31100"); }

BaroService_TISoap::BaroService_TISoap(BaroEndpoint endpoint) : m_endpoint(std::move(endpoint)) {}

// The addresses are worked out here once, so settings changed afterwards do not reach an object
// already made. CERTKEY is not taken over; the caller passes it with the call.
BaroService_TISoap GetBaroService_TISoap(const ETaxSettings& s) {
  return BaroService_TISoap(BaroEndpoint{s.endpoint(), s.namespaceUri()});
}

// Makes a call of its own to fetch the text. If that call fails, its failure text is returned
// instead, so the caller may get the connection message in place of the meaning of `code`. An
// empty text from the service is returned empty.
QString BaroErrorText(const ETaxSettings& s, int code) {
  const BaroResult<QString> r = GetBaroService_TISoap(s).GetErrString(s.CERTKEY, code);
  return r.ok() ? r.value : r.text;
}

// A failure here does not prove that the invoice was not registered: the answer may have been lost
// after the service took it. The `unanswered` flag of TBaroOutcome exists for this case.
BaroResult<int> BaroService_TISoap::RegistTaxInvoice(const QString& CERTKEY, const QString& CorpNum,
                                                     const TaxInvoice& Invoice) {
  return intCall(m_endpoint, QStringLiteral("RegistTaxInvoice"),
                 {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), invoice("Invoice", Invoice)});
}

// The answer is a structure, so this reads the named fields of the answer instead of its single
// result and cannot go through intCall.
BaroResult<TaxInvoiceState> BaroService_TISoap::GetTaxInvoiceState(const QString& CERTKEY, const QString& CorpNum,
                                                                   const QString& MgtKey) {
  const QString op = QStringLiteral("GetTaxInvoiceState");
  const BaroAnswer a =
      BaroCall(m_endpoint, op, {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), tiText("MgtKey", MgtKey)});
  if (a.failure != BaroFailure::None) return failure<TaxInvoiceState>(a);
  BaroResult<TaxInvoiceState> r;
  TaxInvoiceState& st = r.value;
  // Each field by its name, the first of a name counting; unknown ones are passed over.
  for (const auto& [name, value] : a.fields) {
    auto setText = [&](const char* n, TIText& field) {
      if (name == QLatin1String(n) && !field) field = value;
    };
    // False means one thing: the first field of this name is not a number. Another name or a
    // repeated field gives true and changes nothing. Parsing goes into a local first, so that a
    // refused text does not leave 0 in the field.
    auto setInt = [&](const char* n, TIInt& field) {
      if (name != QLatin1String(n) || field) return true;
      int v = 0;
      if (!parseInt32(value, v)) return false;
      field = v;
      return true;
    };
    setText("MgtKey", st.MgtKey);
    setText("Remark1", st.Remark1);
    setText("Remark2", st.Remark2);
    setText("InvoiceKey", st.InvoiceKey);
    setText("NTSSendKey", st.NTSSendKey);
    setText("NTSSendResult", st.NTSSendResult);
    setText("NTSSendDT", st.NTSSendDT);
    setText("NTSResultDT", st.NTSResultDT);
    // One unreadable number discards the whole answer, including texts already taken: a good
    // BarobillState with "x" for IsOpened still ends as BadAnswer.
    if (!setInt("BarobillState", st.BarobillState) || !setInt("IsOpened", st.IsOpened) ||
        !setInt("NTSSendState", st.NTSSendState))
      return badAnswer<TaxInvoiceState>(op);
  }
  // The program reads the state alone: an answer without it is no answer.
  if (!st.BarobillState) return badAnswer<TaxInvoiceState>(op);
  return r;
}

// The key is sent exactly as given; blanks from a fixed-width field must be trimmed by the caller,
// as DeleteBaroInvoice does.
BaroResult<int> BaroService_TISoap::DeleteTaxInvoice(const QString& CERTKEY, const QString& CorpNum,
                                                     const QString& MgtKey) {
  return intCall(m_endpoint, QStringLiteral("DeleteTaxInvoice"),
                 {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), tiText("MgtKey", MgtKey)});
}

// Takes the same arguments as RegistTaxInvoice. No separate key goes along, so the invoice itself
// has to identify the document to be changed.
BaroResult<int> BaroService_TISoap::UpdateTaxInvoice(const QString& CERTKEY, const QString& CorpNum,
                                                     const TaxInvoice& Invoice) {
  return intCall(m_endpoint, QStringLiteral("UpdateTaxInvoice"),
                 {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), invoice("Invoice", Invoice)});
}

// Sends names alone, no file contents. The file travels separately through UploadBaroAttachment
// and has to be on the FTP server before this call.
BaroResult<int> BaroService_TISoap::AttachFileByFTP(const QString& CERTKEY, const QString& CorpNum,
                                                    const QString& MgtKey, const QString& FileName,
                                                    const QString& DisplayFileName) {
  return intCall(m_endpoint, QStringLiteral("AttachFileByFTP"),
                 {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), tiText("MgtKey", MgtKey),
                  tiText("FileName", FileName), tiText("DisplayFileName", DisplayFileName)});
}

// The date is returned as unparsed text. A code such as "-31100" arrives the same way with no
// failure set, so test the answer with BaroNoCertificate before reading it as a date.
BaroResult<QString> BaroService_TISoap::GetCertificateExpireDate(const QString& CERTKEY, const QString& CorpNum) {
  return textCall(m_endpoint, QStringLiteral("GetCertificateExpireDate"),
                  {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum)});
}

BaroResult<QString> BaroService_TISoap::GetBaroBillURL(const QString& CERTKEY, const QString& CorpNum,
                                                       const QString& ID, const QString& PWD, const QString& TOGO) {
  BaroArgs args = account(CERTKEY, CorpNum, "ID", ID, PWD);
  args.push_back(tiText("TOGO", TOGO));
  return textCall(m_endpoint, QStringLiteral("GetBaroBillURL"), args);
}

BaroResult<QString> BaroService_TISoap::GetCertificateRegistURL(const QString& CERTKEY, const QString& CorpNum,
                                                                const QString& ID, const QString& PWD) {
  return textCall(m_endpoint, QStringLiteral("GetCertificateRegistURL"), account(CERTKEY, CorpNum, "ID", ID, PWD));
}

// The number is returned without interpretation. Check for a failure first, or the default value
// of a lost call would pass for an answer about the key.
BaroResult<int> BaroService_TISoap::CheckMgtNumIsExists(const QString& CERTKEY, const QString& CorpNum,
                                                        const QString& MgtKey) {
  return intCall(m_endpoint, QStringLiteral("CheckMgtNumIsExists"),
                 {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), tiText("MgtKey", MgtKey)});
}

BaroResult<QString> BaroService_TISoap::GetJicInRegistURL(const QString& CERTKEY, const QString& CorpNum,
                                                          const QString& UserID, const QString& PWD) {
  return textCall(m_endpoint, QStringLiteral("GetJicInRegistURL"), account(CERTKEY, CorpNum, "UserID", UserID, PWD));
}

BaroResult<int> BaroService_TISoap::CheckCorpIsMember(const QString& CERTKEY, const QString& CorpNum,
                                                      const QString& CheckCorpNum) {
  return intCall(m_endpoint, QStringLiteral("CheckCorpIsMember"),
                 {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), tiText("CheckCorpNum", CheckCorpNum)});
}

// Does not use intCall because a balance above 2,147,483,647 would be refused there as a bad
// answer.
BaroResult<qint64> BaroService_TISoap::GetBalanceCostAmount(const QString& CERTKEY, const QString& CorpNum) {
  const QString op = QStringLiteral("GetBalanceCostAmount");
  const BaroAnswer a = BaroCall(m_endpoint, op, {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum)});
  if (a.failure != BaroFailure::None) return failure<qint64>(a);
  BaroResult<qint64> r;
  if (!parseInt64(a.result, r.value)) return badAnswer<qint64>(op);
  return r;
}

BaroResult<QString> BaroService_TISoap::GetLoginURL(const QString& CERTKEY, const QString& CorpNum, const QString& ID,
                                                    const QString& PWD) {
  return textCall(m_endpoint, QStringLiteral("GetLoginURL"), account(CERTKEY, CorpNum, "ID", ID, PWD));
}

// Seventeen strings in a row: the compiler cannot notice two that are swapped, so compare a call
// with this order name by name.
BaroResult<int> BaroService_TISoap::RegistCorp(const QString& CERTKEY, const QString& CorpNum, const QString& CorpName,
                                               const QString& CEOName, const QString& BizType, const QString& BizClass,
                                               const QString& PostNum, const QString& Addr1, const QString& Addr2,
                                               const QString& MemberName, const QString& JuminNum, const QString& ID,
                                               const QString& PWD, const QString& Grade, const QString& TEL,
                                               const QString& HP, const QString& Email) {
  return intCall(
      m_endpoint, QStringLiteral("RegistCorp"),
      {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), tiText("CorpName", CorpName), tiText("CEOName", CEOName),
       tiText("BizType", BizType), tiText("BizClass", BizClass), tiText("PostNum", PostNum), tiText("Addr1", Addr1),
       tiText("Addr2", Addr2), tiText("MemberName", MemberName), tiText("JuminNum", JuminNum), tiText("ID", ID),
       tiText("PWD", PWD), tiText("Grade", Grade), tiText("TEL", TEL), tiText("HP", HP), tiText("Email", Email)});
}

// Covers the company's part of what RegistCorp sends. The contact's data goes through
// UpdateUserInfo and the password through UpdateUserPWD, so changing everything takes three calls,
// and one may succeed while another fails.
BaroResult<int> BaroService_TISoap::UpdateCorpInfo(const QString& CERTKEY, const QString& CorpNum,
                                                   const QString& CorpName, const QString& CEOName,
                                                   const QString& BizType, const QString& BizClass,
                                                   const QString& PostNum, const QString& Addr1, const QString& Addr2) {
  return intCall(m_endpoint, QStringLiteral("UpdateCorpInfo"),
                 {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), tiText("CorpName", CorpName),
                  tiText("CEOName", CEOName), tiText("BizType", BizType), tiText("BizClass", BizClass),
                  tiText("PostNum", PostNum), tiText("Addr1", Addr1), tiText("Addr2", Addr2)});
}

// Grade comes last here, but before TEL in RegistCorp; arguments copied from one call to the other
// would compile and end up in the wrong fields.
BaroResult<int> BaroService_TISoap::UpdateUserInfo(const QString& CERTKEY, const QString& CorpNum, const QString& ID,
                                                   const QString& MemberName, const QString& JuminNum,
                                                   const QString& TEL, const QString& HP, const QString& Email,
                                                   const QString& Grade) {
  return intCall(m_endpoint, QStringLiteral("UpdateUserInfo"),
                 {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), tiText("ID", ID),
                  tiText("MemberName", MemberName), tiText("JuminNum", JuminNum), tiText("TEL", TEL), tiText("HP", HP),
                  tiText("Email", Email), tiText("Grade", Grade)});
}

// Changes the password at the service alone. ETaxSettings::PW has to be updated and saved by the
// caller, or later calls and uploads keep using the old one.
BaroResult<int> BaroService_TISoap::UpdateUserPWD(const QString& CERTKEY, const QString& CorpNum, const QString& ID,
                                                  const QString& newPWD) {
  return intCall(m_endpoint, QStringLiteral("UpdateUserPWD"),
                 {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), tiText("ID", ID), tiText("newPWD", newPWD)});
}

// The one operation that takes no business number. BaroErrorText uses it to turn a negative answer
// into words.
BaroResult<QString> BaroService_TISoap::GetErrString(const QString& CERTKEY, int ErrCode) {
  return textCall(m_endpoint, QStringLiteral("GetErrString"), {tiText("CERTKEY", CERTKEY), number("ErrCode", ErrCode)});
}

BaroResult<int> BaroService_TISoap::GetChargeUnitCost(const QString& CERTKEY, const QString& CorpNum, int ChargeCode) {
  return intCall(m_endpoint, QStringLiteral("GetChargeUnitCost"),
                 {tiText("CERTKEY", CERTKEY), tiText("CorpNum", CorpNum), number("ChargeCode", ChargeCode)});
}

// As with the other address operations, an error code would come back as text without a failure,
// so make sure it is an address before opening it.
BaroResult<QString> BaroService_TISoap::GetCashChargeURL(const QString& CERTKEY, const QString& CorpNum,
                                                         const QString& ID, const QString& PWD) {
  return textCall(m_endpoint, QStringLiteral("GetCashChargeURL"), account(CERTKEY, CorpNum, "ID", ID, PWD));
}
