#include "SmsCom.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtDebug>

#include "platform/telephony/Telephony.h"

namespace smscom {

namespace {

const QString kNoAnswerText = QStringLiteral("문자 전송 모듈이 응답하지 않습니다");
constexpr int kNoAnswerCode = -1;

// One peer connection, made again when it was lost.
class Link {
 public:
  // Keeps only the name; the TelephonyLink is made by the first call() or post().
  explicit Link(const QString& name) : m_name(name) {}
  // The result object of a request; empty (and `ok` false) when the call
  // failed: no peer, no answer in time, or an answer that is no object.
  QJsonObject call(const QString& op, QJsonObject args, bool* ok) {
    *ok = false;
    // A lost peer is looked for once per call, so one that comes back is found again without
    // making a new component. The assignment also destroys the old TelephonyLink.
    if (!m_link || !m_link->connected()) m_link = std::make_unique<TelephonyLink>(m_name);
    const QJsonValue v = m_link->request(op, std::move(args));
    // Undefined means that no answer came. A JSON null is not undefined: it goes on to the next
    // test and is dropped there with a log line.
    if (v.isUndefined()) return {};
    if (!v.isObject()) {
      // Logs the operation's name alone, since arguments and answers can carry ids and passwords.
      qWarning("smscom: dropped an answer to \"%s\" that is not a result object", qPrintable(op));
      return {};
    }
    *ok = true;
    return v.toObject();
  }
  // Sends without waiting, so the caller learns nothing of a lost peer.
  void post(const QString& op, QJsonObject args) {
    if (!m_link || !m_link->connected()) m_link = std::make_unique<TelephonyLink>(m_name);
    m_link->send(op, std::move(args));
  }

 private:
  QString m_name;
  std::unique_ptr<TelephonyLink> m_link;
};

// Reads an integer member when it is there (in-out values keep theirs).
void takeInt(const QJsonObject& o, const char* key, int& value) {
  const QJsonValue v = o.value(QLatin1String(key));
  // A missing member is undefined and fails the test, as does a number sent as text ("120"). A
  // number that is not whole passes, and toInt() makes it 0.
  if (v.isDouble()) value = v.toInt();
}
void takeText(const QJsonObject& o, const char* key, QString& value) {
  const QJsonValue v = o.value(QLatin1String(key));
  // An empty string is text too and replaces the caller's value.
  if (v.isString()) value = v.toString();
}
// The result's code; `valid` false when it has none.
int codeOf(const QJsonObject& o, bool* valid) {
  const QJsonValue v = o.value(QStringLiteral("code"));
  *valid = v.isDouble();
  if (!*valid) qWarning("smscom: dropped a result without a code");
  // Gives 0 when the code is missing, so callers must look at `valid` before they use the number.
  return v.toInt();
}

// ---- unavailable -------------------------------------------------------------------

class UnavailableSuremSms : public SuremSms {
 public:
  // Leaves the out and in-out arguments untouched, so the caller's balance and price stay as they
  // were.
  int Login(const QString&, const QString&, QString&, QString&, QString&, QString&, QString&, int&, int&) override {
    return kSuremConnectFailed;
  }
  int SendSms(int, const QString&, const QString&, const QString&, const QString&, const QString&, const QString&,
              const QString&, const QString&, const QString&, const QString&, const QString&, const QString&,
              const QString&, const QString&, int&, int&) override {
    return kSuremConnectFailed;
  }
  int Balance(const QString&, const QString&, const QString&, const QString&, int&, int&, QString&, int&,
              int&) override {
    return kSuremConnectFailed;
  }
};

// Gives callers an object to call even without a link; they see the same code as with a lost peer.
class UnavailableSuremMms : public SuremMms {
 public:
  int SendMms(const QString&, const QString&, const QString&, const QString&, const QString&, const QString&,
              const QString&, const QString&, const QString&, const QString&, int, int) override {
    return kSuremConnectFailed;
  }
};

// ---- linked ------------------------------------------------------------------------

class LinkedSuremSms : public SuremSms {
 public:
  explicit LinkedSuremSms(const QString& name) : m_link(name) {}
  int Login(const QString& user, const QString& password, QString& ref, QString& text2, QString& text3, QString& text4,
            QString& text5, int& balance, int& price) override {
    bool ok = false;
    // balance and price go both ways: sent as the caller holds them, then replaced below by what
    // the answer carries.
    const QJsonObject r =
        m_link.call(QStringLiteral("suremLogin"),
                    {{"user", user}, {"password", password}, {"balance", balance}, {"price", price}}, &ok);
    if (!ok) return kSuremConnectFailed;
    bool valid = false;
    const int code = codeOf(r, &valid);
    // Without a code the whole answer is void, so its texts and amounts are not read either.
    if (!valid) return kSuremConnectFailed;
    // A missing or non-array member becomes an empty array, and no text is written.
    const QJsonArray texts = r.value(QStringLiteral("texts")).toArray();
    QString* outs[] = {&ref, &text2, &text3, &text4, &text5};
    // Filled by position: with ["R", 5, "x"] ref becomes "R", text2 keeps its value because 5 is
    // no string, and text3 becomes "x"; text4 and text5 stay. Elements after the fifth are
    // ignored.
    for (int i = 0; i < 5 && i < texts.size(); ++i)
      if (texts[i].isString()) *outs[i] = texts[i].toString();
    // Taken whatever the code says, so a refused login can bring new amounts too.
    takeInt(r, "balance", balance);
    takeInt(r, "price", price);
    return code;
  }
  int SendSms(int zero, const QString& user, const QString& password, const QString& ref, const QString& sender,
              const QString& recv1, const QString& recv2, const QString& recv3, const QString& name,
              const QString& send1, const QString& send2, const QString& send3, const QString& message,
              const QString& date, const QString& time, int& balance, int& price) override {
    bool ok = false;
    // The receiver and sender parts travel unjoined, each under its own name. The names are the
    // protocol's and must stay the same on both sides.
    const QJsonObject r = m_link.call(QStringLiteral("suremSendSms"),
                                      {{"zero", zero},
                                       {"user", user},
                                       {"password", password},
                                       {"ref", ref},
                                       {"sender", sender},
                                       {"recv1", recv1},
                                       {"recv2", recv2},
                                       {"recv3", recv3},
                                       {"name", name},
                                       {"send1", send1},
                                       {"send2", send2},
                                       {"send3", send3},
                                       {"message", message},
                                       {"date", date},
                                       {"time", time},
                                       {"balance", balance},
                                       {"price", price}},
                                      &ok);
    if (!ok) return kSuremConnectFailed;
    bool valid = false;
    const int code = codeOf(r, &valid);
    if (!valid) return kSuremConnectFailed;
    takeInt(r, "balance", balance);
    takeInt(r, "price", price);
    return code;
  }
  int Balance(const QString& user, const QString& password, const QString& ref, const QString& kind, int& balance,
              int& price, QString& text, int& a, int& b) override {
    bool ok = false;
    // text is only an out value and is not sent. The four integers are sent with the caller's
    // values and keep them where the answer leaves one out.
    const QJsonObject r = m_link.call(QStringLiteral("suremBalance"),
                                      {{"user", user},
                                       {"password", password},
                                       {"ref", ref},
                                       {"kind", kind},
                                       {"balance", balance},
                                       {"price", price},
                                       {"a", a},
                                       {"b", b}},
                                      &ok);
    if (!ok) return kSuremConnectFailed;
    bool valid = false;
    const int code = codeOf(r, &valid);
    if (!valid) return kSuremConnectFailed;
    takeInt(r, "balance", balance);
    takeInt(r, "price", price);
    takeText(r, "text", text);
    takeInt(r, "a", a);
    takeInt(r, "b", b);
    return code;
  }

 private:
  Link m_link;
};

class LinkedSuremMms : public SuremMms {
 public:
  explicit LinkedSuremMms(const QString& name) : m_link(name) {}
  int SendMms(const QString& seq, const QString& kind, const QString& user, const QString& ref, const QString& recv,
              const QString& sender, const QString& subject, const QString& message, const QString& when,
              const QString& picture, int a, int b) override {
    bool ok = false;
    // picture goes out as the text given; the file it names is not read here.
    const QJsonObject r = m_link.call(QStringLiteral("suremSendMms"),
                                      {{"seq", seq},
                                       {"kind", kind},
                                       {"user", user},
                                       {"ref", ref},
                                       {"recv", recv},
                                       {"sender", sender},
                                       {"subject", subject},
                                       {"message", message},
                                       {"when", when},
                                       {"picture", picture},
                                       {"a", a},
                                       {"b", b}},
                                      &ok);
    if (!ok) return kSuremConnectFailed;
    bool valid = false;
    const int code = codeOf(r, &valid);
    // The 0 that codeOf gives for a missing code must not reach the caller as a result.
    return valid ? code : kSuremConnectFailed;
  }

 private:
  Link m_link;
};

class LinkedNamooSms : public NamooSms {
 public:
  explicit LinkedNamooSms(const QString& name) : m_link(name) {}
  bool Login(int a, int b, const QString& reseller, const QString& key, const QString& user,
             const QString& password) override {
    QJsonObject r;
    if (!call(QStringLiteral("namooLogin"),
              {{"a", a}, {"b", b}, {"reseller", reseller}, {"key", key}, {"user", user}, {"password", password}}, r))
      return false;
    // False can mean a refusal or, above, a failed call. LastErrorCode() follows the difference:
    // it asks the peer after a refusal and gives -1 after a failed call.
    return r.value(QStringLiteral("ok")).toBool();
  }
  bool Send(const QString& when, const QString& recv, const QString& sender, int zero, const QString& message,
            int zero2, NamooSendResult& result) override {
    QJsonObject r;
    if (!call(QStringLiteral("namooSend"),
              {{"when", when},
               {"recv", recv},
               {"sender", sender},
               {"zero", zero},
               {"message", message},
               {"zero2", zero2}},
              r)) {
      // The same error that LastErrorCode() and LastErrorText() give after this, so callers may
      // read either.
      result = {m_lastCode, m_lastText};
      return false;
    }
    // Read before the flag counts, so a refused send also brings its code and text.
    takeInt(r, "code", result.code);
    takeText(r, "text", result.text);
    return r.value(QStringLiteral("ok")).toBool();
  }
  bool Balance(NamooBalanceResult& result) override {
    QJsonObject r;
    // A failed call returns before result is touched.
    if (!call(QStringLiteral("namooBalance"), {}, r)) return false;
    takeInt(r, "a", result.a);
    takeInt(r, "b", result.b);
    return r.value(QStringLiteral("ok")).toBool();
  }
  int LastErrorCode() override {
    // The failure was noted on this side and the peer may not have seen the call; asking it could
    // bring an older error.
    if (m_failed) return m_lastCode;
    QJsonObject r;
    // The last argument keeps m_failed as it is: a question that fails gives -1 this once, and the
    // next one asks the peer again.
    if (!call(QStringLiteral("namooLastError"), {}, r, false)) return m_lastCode;
    int code = 0;
    takeInt(r, "code", code);
    return code;
  }
  // Fetched by a request of its own, so read code and text before the next operation if they are
  // to describe the same error.
  QString LastErrorText() override {
    if (m_failed) return m_lastText;
    QJsonObject r;
    if (!call(QStringLiteral("namooLastError"), {}, r, false)) return m_lastText;
    QString text;
    takeText(r, "text", text);
    return text;
  }
  int UnitPrice() override {
    QJsonObject r;
    // A failed call and an answer without a price both give 0, and neither changes the last error.
    if (!call(QStringLiteral("namooUnitPrice"), {}, r, false)) return 0;
    int price = 0;
    takeInt(r, "price", price);
    return price;
  }
  // Opening a page awaits no answer and leaves m_failed alone.
  void OpenResultPage(const QString& arg) override { m_link.post(QStringLiteral("namooResultPage"), {{"arg", arg}}); }
  void OpenChargePage(const QString& arg) override { m_link.post(QStringLiteral("namooChargePage"), {{"arg", arg}}); }

 private:
  // One call; a failed one makes the stand-in's own error the last error
  // (until the next call of an operation that sets it).
  bool call(const QString& op, QJsonObject args, QJsonObject& result, bool setsError = true) {
    bool ok = false;
    // result is set even when the call fails, so callers must not use it after a false.
    result = m_link.call(op, std::move(args), &ok);
    // The two named operations answer without "ok" and are exempt. For the others the flag must be
    // a real boolean: "ok": false is a valid refusal, while "ok": 1 makes the call fail.
    if (ok && op != QLatin1String("namooLastError") && op != QLatin1String("namooUnitPrice") &&
        !result.value(QStringLiteral("ok")).isBool()) {
      qWarning("smscom: dropped a result without its flag");
      ok = false;
    }
    // A good answer clears an earlier failure, so the last error is the peer's again.
    if (setsError) m_failed = !ok;
    return ok;
  }
  Link m_link;
  bool m_failed = false;
  // Nothing assigns these two again; m_failed alone decides between them and the peer's error.
  int m_lastCode = kNoAnswerCode;
  QString m_lastText = kNoAnswerText;
};

}  // namespace

// Trimmed for the test and for the name, so a setting of blanks counts as no link and stray blanks
// around a name do no harm.
std::unique_ptr<SuremSms> xMakeSuremSms(const QString& link) {
  if (link.trimmed().isEmpty()) return std::make_unique<UnavailableSuremSms>();
  return std::make_unique<LinkedSuremSms>(link.trimmed());
}

std::unique_ptr<SuremMms> xMakeSuremMms(const QString& link) {
  if (link.trimmed().isEmpty()) return std::make_unique<UnavailableSuremMms>();
  return std::make_unique<LinkedSuremMms>(link.trimmed());
}

std::unique_ptr<NamooSms> xMakeNamooSms(const QString& link) {
  if (link.trimmed().isEmpty()) return nullptr;
  return std::make_unique<LinkedNamooSms>(link.trimmed());
}

// Set on the TelephonyLink class, not on one component, so it holds for its other users in the
// process too.
void xSetSmsComAnswerTimeoutMs(int ms) { TelephonyLink::setAnswerTimeoutMs(ms); }

}  // namespace smscom
