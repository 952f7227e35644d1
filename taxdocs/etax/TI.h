#pragma once
// The e-tax-invoice web service ("바로빌") as the program sees it: the
// types it fills or reads and the client of the operations it calls.
//
// Every call is one SOAP 1.1 POST to the service's endpoint (no service
// description is fetched), over the foundation's xHttpPost with its
// time-outs; BaroSoap.h builds the envelope and reads the answer. A call
// never throws: it returns a value or a failure with its Korean text
// ("바로빌 서버주소 없음" when no HOST is set, and then nothing is sent;
// "바로빌 접속오류" for a transport failure, a time-out, an HTTP status
// other than 200, a SOAP fault or an answer without a readable result).
//
//   const ETaxSettings s = ETaxSettings::Load();
//   const BaroResult<int> r = GetBaroService_TISoap(s).RegistTaxInvoice(s.CERTKEY, s.NO, invoice);
//   if (!r.ok()) ... r.text ...
//   else if (r.value < 0) ... BaroErrorText(s, r.value) ...
//
// A field left unset (std::nullopt) is not sent; an empty text is sent as
// an empty element.
#include <QString>
#include <optional>
#include <vector>

#include "etax/ETaxSettings.h"

using TIText = std::optional<QString>;
using TIInt = std::optional<int>;

struct InvoiceParty {
  TIText ContactID;
  TIText CorpNum;
  TIText MgtNum;
  TIText CorpName;
  TIText TaxRegID;
  TIText CEOName;
  TIText Addr;
  TIText BizClass;
  TIText BizType;
  TIText ContactName;
  TIText TEL;
  TIText HP;
  TIText Email;
  bool operator==(const InvoiceParty&) const = default;
};

struct TaxInvoiceTradeLineItem {
  TIText PurchaseExpiry;
  TIText Name;
  TIText Information;
  TIText ChargeableUnit;
  TIText UnitPrice;
  TIText Amount;
  TIText Tax;
  TIText Description;
  bool operator==(const TaxInvoiceTradeLineItem&) const = default;
};

using ArrayOfTaxInvoiceTradeLineItem = std::vector<TaxInvoiceTradeLineItem>;

struct TaxInvoice {
  TIText InvoiceKey;
  std::optional<InvoiceParty> InvoicerParty;  // supplier
  std::optional<InvoiceParty> InvoiceeParty;  // buyer
  std::optional<InvoiceParty> BrokerParty;
  TIText InvoiceeASPEmail;
  TIInt IssueDirection;
  TIInt TaxInvoiceType;
  TIInt TaxType;
  TIInt TaxCalcType;
  TIInt PurposeType;
  TIText ModifyCode;
  TIText Kwon;
  TIText Ho;
  TIText SerialNum;
  TIText Cash;
  TIText ChkBill;
  TIText Note;
  TIText Credit;
  TIText WriteDate;
  TIText AmountTotal;
  TIText TaxTotal;
  TIText TotalAmount;
  TIText Remark1;
  TIText Remark2;
  TIText Remark3;
  std::optional<ArrayOfTaxInvoiceTradeLineItem> TaxInvoiceTradeLineItems;
  bool operator==(const TaxInvoice&) const = default;
};

struct TaxInvoiceState {
  TIText MgtKey;
  TIText Remark1;
  TIText Remark2;
  TIInt BarobillState;
  TIText InvoiceKey;
  TIInt IsOpened;
  TIInt NTSSendState;
  TIText NTSSendKey;
  TIText NTSSendResult;
  TIText NTSSendDT;
  TIText NTSResultDT;
  bool operator==(const TaxInvoiceState&) const = default;
};

// ---- results --------------------------------------------------------------------

enum class BaroFailure {
  None,
  NoHost,      // HOST is blank: nothing was sent
  Transport,   // no answer: refused, closed, unreachable
  TimeOut,     // the connect or total time-out ran out
  HttpStatus,  // an answer with a status other than 200 and no fault in it
  Fault,       // a SOAP fault
  BadAnswer,   // not a SOAP answer, no result element, or a result that does not parse
};

// The texts a failure carries (they stand where the service's own text would).
inline constexpr const char* kBaroNoHostText = "바로빌 서버주소 없음";
inline constexpr const char* kBaroConnectErrorText = "바로빌 접속오류";

// The Korean text of a failure; empty for None.
QString BaroFailureText(BaroFailure failure);

template <typename T>
struct BaroResult {
  BaroFailure failure = BaroFailure::None;
  T value{};
  QString text;  // the failure's Korean text; empty on success
  bool ok() const { return failure == BaroFailure::None; }
};

// ---- what the program takes from the answers --------------------------------------

// An integer answer of an operation whose negative answers are error codes:
// 0 and above is success.
inline bool BaroSucceeded(int answer) { return answer >= 0; }
// CheckMgtNumIsExists: only 2 means the key is not in use at the service.
inline bool BaroMgtKeyFree(int answer) { return answer == 2; }
// GetCertificateExpireDate: "-31100", blanks around it or not, means that
// no certificate is registered.
bool BaroNoCertificate(const QString& answer);
// GetTaxInvoiceState: BarobillState 3000 to 3999 means issued.
inline bool BaroIssued(int state) { return state >= 3000 && state <= 3999; }

// ---- the client ------------------------------------------------------------------

// Where the calls go: the endpoint (empty: no service) and the namespace
// of the operations and types.
struct BaroEndpoint {
  QString url;
  QString ns;
};

class BaroService_TISoap {
 public:
  explicit BaroService_TISoap(BaroEndpoint endpoint);
  const BaroEndpoint& endpoint() const { return m_endpoint; }

  BaroResult<int> RegistTaxInvoice(const QString& CERTKEY, const QString& CorpNum, const TaxInvoice& Invoice);
  BaroResult<TaxInvoiceState> GetTaxInvoiceState(const QString& CERTKEY, const QString& CorpNum, const QString& MgtKey);
  // The withdrawal the tax-document list reaches through xRegisterTaxWithdraw
  // (receivers/xTaxReceivers.h) is this call with ETaxSettings::Load(dataRoot),
  // the trimmed key and, for a negative answer, BaroErrorText.
  BaroResult<int> DeleteTaxInvoice(const QString& CERTKEY, const QString& CorpNum, const QString& MgtKey);
  BaroResult<int> UpdateTaxInvoice(const QString& CERTKEY, const QString& CorpNum, const TaxInvoice& Invoice);
  BaroResult<int> AttachFileByFTP(const QString& CERTKEY, const QString& CorpNum, const QString& MgtKey,
                                  const QString& FileName, const QString& DisplayFileName);
  BaroResult<QString> GetCertificateExpireDate(const QString& CERTKEY, const QString& CorpNum);
  // TOGO "INTEROPBOX" (linked documents) or "SALESBOX" (sales box).
  BaroResult<QString> GetBaroBillURL(const QString& CERTKEY, const QString& CorpNum, const QString& ID,
                                     const QString& PWD, const QString& TOGO);
  BaroResult<QString> GetCertificateRegistURL(const QString& CERTKEY, const QString& CorpNum, const QString& ID,
                                              const QString& PWD);
  BaroResult<int> CheckMgtNumIsExists(const QString& CERTKEY, const QString& CorpNum, const QString& MgtKey);
  BaroResult<QString> GetJicInRegistURL(const QString& CERTKEY, const QString& CorpNum, const QString& UserID,
                                        const QString& PWD);
  // 1 member, -1 closed or suspended, -2 withdrawn, anything else not a member.
  BaroResult<int> CheckCorpIsMember(const QString& CERTKEY, const QString& CorpNum, const QString& CheckCorpNum);
  // The prepaid balance in won (64 bits); negative: an error code.
  BaroResult<qint64> GetBalanceCostAmount(const QString& CERTKEY, const QString& CorpNum);
  BaroResult<QString> GetLoginURL(const QString& CERTKEY, const QString& CorpNum, const QString& ID,
                                  const QString& PWD);
  BaroResult<int> RegistCorp(const QString& CERTKEY, const QString& CorpNum, const QString& CorpName,
                             const QString& CEOName, const QString& BizType, const QString& BizClass,
                             const QString& PostNum, const QString& Addr1, const QString& Addr2,
                             const QString& MemberName, const QString& JuminNum, const QString& ID, const QString& PWD,
                             const QString& Grade, const QString& TEL, const QString& HP, const QString& Email);
  BaroResult<int> UpdateCorpInfo(const QString& CERTKEY, const QString& CorpNum, const QString& CorpName,
                                 const QString& CEOName, const QString& BizType, const QString& BizClass,
                                 const QString& PostNum, const QString& Addr1, const QString& Addr2);
  BaroResult<int> UpdateUserInfo(const QString& CERTKEY, const QString& CorpNum, const QString& ID,
                                 const QString& MemberName, const QString& JuminNum, const QString& TEL,
                                 const QString& HP, const QString& Email, const QString& Grade);
  BaroResult<int> UpdateUserPWD(const QString& CERTKEY, const QString& CorpNum, const QString& ID,
                                const QString& newPWD);
  // The only operation without CorpNum.
  BaroResult<QString> GetErrString(const QString& CERTKEY, int ErrCode);
  // ChargeCode 1 tax invoice, 11 text message; the unit cost in won.
  BaroResult<int> GetChargeUnitCost(const QString& CERTKEY, const QString& CorpNum, int ChargeCode);
  BaroResult<QString> GetCashChargeURL(const QString& CERTKEY, const QString& CorpNum, const QString& ID,
                                       const QString& PWD);

 private:
  BaroEndpoint m_endpoint;
};

// A client of the service the settings name (HOST, NS), for one call.
BaroService_TISoap GetBaroService_TISoap(const ETaxSettings& settings);

// The service's text of an error code, asked with GetErrString on a fresh
// client; when that call fails, its failure text.
QString BaroErrorText(const ETaxSettings& settings, int code);
