#pragma once
// The SMS send components of the Surem and Namoo services as this system
// uses them: the operations, argument orders, in-out values and results of
// the components' interfaces. The vendors' components do not exist on
// Linux; the stand-ins forward every call to a configured peer.
//
// Without a link a component is "unavailable": every Surem call returns 21
// (the connect failure), and the Namoo component counts as not installed
// (xMakeNamooSms gives nullptr).
//
// With a link (KVUSER.INI [SMS] SuremLink / NamooLink: the name or path of
// a local socket) a component speaks the telephone-service stand-ins' line
// protocol (see Telephony.h): one JSON object per line, UTF-8, at most
// 65,536 bytes with its "\n".
//
//   request  {"id": n, "op": "<operation>", ...arguments}
//   answer   {"re": n, "result": {...}}
//
// Operations, arguments and the result object's members:
//   "suremLogin"    user, password, balance, price
//                   -> code, texts [1..5 of the out texts], balance, price
//   "suremSendSms"  zero, user, password, ref, sender, recv1, recv2, recv3,
//                   name, send1, send2, send3, message, date, time, balance,
//                   price -> code, balance, price
//   "suremBalance"  user, password, ref, kind, balance, price, a, b
//                   -> code, balance, price, text, a, b
//   "suremSendMms"  seq, kind, user, ref, recv, sender, subject, message,
//                   when, picture, a, b -> code
//   "namooLogin"    a, b, reseller, key, user, password -> ok
//   "namooSend"     when, recv, sender, zero, message, zero2
//                   -> ok, code, text
//   "namooBalance"  -> ok, a, b
//   "namooLastError"  -> code, text
//   "namooUnitPrice"  -> price
//   "namooResultPage", "namooChargePage"  arg (no answer awaited)
// Members left out of a result keep the caller's in-out value. A result
// that is not an object, or lacks its "code" / "ok", is a failed call.
//
// A lost or silent peer (no answer within the answer time) is a failed
// call: Surem 21; Namoo false with the stand-in's own code -1 and text
// "문자 전송 모듈이 응답하지 않습니다". A malformed, unknown or over-long
// line is dropped with a log line. Ids, passwords and the partner key cross
// the socket and are never logged.
#include <QString>
#include <memory>

namespace smscom {

// The Surem connect failure, returned by every call without a peer.
constexpr int kSuremConnectFailed = 21;

// The Surem SMS component: login, send SMS, balance.
class SuremSms {
 public:
  virtual ~SuremSms() = default;
  // User id, password; out: the login reference and the four texts not
  // read; in-out: balance and unit price. 1 = success.
  virtual int Login(const QString& user, const QString& password, QString& ref, QString& text2, QString& text3,
                    QString& text4, QString& text5, int& balance, int& price) = 0;
  // The integer 0, user id, password, login reference, sender (digits),
  // receiver parts 1-3, recipient name, sender parts 1-3, message piece,
  // reservation date and time; in-out: balance and unit price.
  virtual int SendSms(int zero, const QString& user, const QString& password, const QString& ref, const QString& sender,
                      const QString& recv1, const QString& recv2, const QString& recv3, const QString& name,
                      const QString& send1, const QString& send2, const QString& send3, const QString& message,
                      const QString& date, const QString& time, int& balance, int& price) = 0;
  // User id, password, login reference, the text "s"; in-out: balance,
  // unit price; out: a text; in-out: two integers.
  virtual int Balance(const QString& user, const QString& password, const QString& ref, const QString& kind,
                      int& balance, int& price, QString& text, int& a, int& b) = 0;
};

// The Surem MMS component: send MMS.
class SuremMms {
 public:
  virtual ~SuremMms() = default;
  // Sequence text, the text "D", user id, login reference, receiver and
  // sender (digits), subject, message, reservation (14 characters),
  // picture path ("" for none), the integers 0 and 0.
  virtual int SendMms(const QString& seq, const QString& kind, const QString& user, const QString& ref,
                      const QString& recv, const QString& sender, const QString& subject, const QString& message,
                      const QString& when, const QString& picture, int a, int b) = 0;
};

// The send's result object: error code and text.
struct NamooSendResult {
  int code = 0;
  QString text;
};
// The balance's result object: amounts A and B.
struct NamooBalanceResult {
  int a = 0;
  int b = 0;
};

// The Namoo component.
class NamooSms {
 public:
  virtual ~NamooSms() = default;
  virtual bool Login(int a, int b, const QString& reseller, const QString& key, const QString& user,
                     const QString& password) = 0;
  virtual bool Send(const QString& when, const QString& recv, const QString& sender, int zero, const QString& message,
                    int zero2, NamooSendResult& result) = 0;
  virtual bool Balance(NamooBalanceResult& result) = 0;
  virtual int LastErrorCode() = 0;
  virtual QString LastErrorText() = 0;
  virtual int UnitPrice() = 0;
  virtual void OpenResultPage(const QString& arg) = 0;
  virtual void OpenChargePage(const QString& arg) = 0;
};

// The components of a link setting (blank: unavailable).
std::unique_ptr<SuremSms> xMakeSuremSms(const QString& link);
std::unique_ptr<SuremMms> xMakeSuremMms(const QString& link);
// nullptr for a blank link: the component is not installed.
std::unique_ptr<NamooSms> xMakeNamooSms(const QString& link);

// The answer time of every call, in milliseconds (tests make it short).
void xSetSmsComAnswerTimeoutMs(int ms);

}  // namespace smscom
