#pragma once
// The two telephone-service controls as this system uses them: the telecom
// operator's caller-ID service and the internet-phone lines 01..09.
//
// Without a configured peer a control is "unavailable": the telecom log-in
// answers 500, a line log-in answers false, lists are empty and everything
// else does nothing.
//
// With a peer, a control speaks this line protocol over a local socket
// (QLocalSocket, the name or path of the setting): one JSON object per
// line, UTF-8, at most 65,536 bytes with its "\n".
//
//   request  {"id": n, "op": "<operation>", ...arguments}
//   answer   {"re": n, "result": <value>}      (to the request n)
//   event    {"event": "<name>", ...fields}
//
// Telecom operations and arguments: "login" kind, key, user, password
// (answer: code); "logout"; "entries" (answer: array of texts, the first
// text property of each entry); "account"; "missedCallCount" kind and
// "missedSmsCount" kind (answer: count); "missedCalls" and "missedSms"
// kind, from, count (answer: array of {"caller", "callee", "message",
// "seq", "date"}); "ackCall" and "ackSms" seq; "signup" key (answer: code).
// Telecom events: "call" caller, callee, result, clSeq, miSeq; "sms"
// caller, callee, message, slSeq; "connect" result; "login" result.
//
// Line operations carry "line": "01".."09": "lineLogin" user, password,
// extra (answer: true/false); "lineLogout"; "dial" number, a, b;
// "reject"; "pickup" extension; "hold"; "release"; "recordStart";
// "recordStop"; "forward" switch, kind, target, start, end, extra.
// Line events carry "line" and "text": "ring", "loginResult",
// "channelList", "channelOut". The event texts are items split by "|"
// ("ISDIAL:0|CALLERID:01012345678"; the log-in result's extension item is
// "LINE_EXTEN:" + the extension, read from its 12th character).
//
// An answer that does not come within the answer time (5 s) counts as a
// failure: login 500, lineLogin false, counts 0, lists empty. A malformed,
// unknown or over-long line is dropped with a log line. A lost connection
// reports through OnLinkLost; nothing of a request (passwords, keys) is
// ever logged.
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalSocket;

struct TQnEntry {
  QString caller, callee, message, sequence, dateText;
};

// One connection to the peer, shared by the controls of one service.
class TelephonyLink : public QObject {
  Q_OBJECT
 public:
  explicit TelephonyLink(const QString& name, QObject* parent = nullptr);
  ~TelephonyLink() override;
  bool connected() const;
  // Sends a request and waits for its answer; an invalid value when none
  // came in time or the link is down.
  QJsonValue request(const QString& op, QJsonObject args);
  // Sends a request whose answer is not awaited.
  void send(const QString& op, QJsonObject args);
  std::function<void(const QJsonObject& event)> OnEvent;
  std::function<void(const QString& why)> OnLinkLost;
  static void setAnswerTimeoutMs(int ms);
  static int answerTimeoutMs();
  static constexpr int kMaxLine = 65536;

 private:
  void readLines(bool dispatch);
  void handleLine(const QByteArray& line, bool dispatch);
  QLocalSocket* m_socket = nullptr;
  QByteArray m_buffer;
  bool m_skipping = false;
  int m_nextId = 1;
  int m_waitingFor = 0;
  QJsonValue m_answer;
  bool m_answered = false;
  QList<QJsonObject> m_pending;
  bool m_lost = false;
};

class TelecomControl {
 public:
  virtual ~TelecomControl() = default;
  virtual int Login(int kind, const QString& key, const QString& user, const QString& password) = 0;
  virtual void Logout() = 0;
  virtual QStringList EntryList() = 0;
  virtual void AccountWindow() = 0;
  virtual int MissedCallCount(int kind) = 0;
  virtual QList<TQnEntry> MissedCalls(int kind, int from, int count) = 0;
  virtual int MissedSmsCount(int kind) = 0;
  virtual QList<TQnEntry> MissedSms(int kind, int from, int count) = 0;
  virtual void AckCall(const QString& sequence) = 0;
  virtual void AckSms(const QString& sequence) = 0;
  virtual int SignUp(const QString& key) = 0;

  std::function<void(const QString& caller, const QString& callee, const QString& result, const QString& clSeq,
                     const QString& miSeq)>
      OnEventCID;
  std::function<void(const QString& caller, const QString& callee, const QString& message, const QString& slSeq)>
      OnEventSMS;
  std::function<void(int result)> OnEventConnect;
  std::function<void(int result)> OnEventLogin;
  std::function<void(const QString& why)> OnLinkLost;
};

class PhoneLineControl {
 public:
  virtual ~PhoneLineControl() = default;
  virtual bool Login(const QString& user, const QString& password, const QString& extra) = 0;
  virtual void Logout() = 0;
  virtual void MakeCall(const QString& number, const QString& a, const QString& b) = 0;
  virtual void Reject() = 0;
  virtual void PickUp(const QString& extension) = 0;
  virtual void Hold() = 0;
  virtual void Release() = 0;
  virtual void RecordStart() = 0;
  virtual void RecordStop() = 0;
  virtual void Forward(const QStringList& arguments) = 0;

  std::function<void(const QString& text)> OnSendRingEvent;
  std::function<void(const QString& text)> OnSendLoginResultEvent;
  std::function<void(const QString& text)> OnSendChannelListEvent;
  std::function<void(const QString& text)> OnSendChannelOutEvent;
  std::function<void(const QString& why)> OnLinkLost;
};

// The telecom control of a link setting (empty: unavailable).
std::unique_ptr<TelecomControl> xMakeTelecomControl(const QString& link);
// The nine line controls of a link setting (empty: unavailable), index 0
// for line 01.
std::vector<std::unique_ptr<PhoneLineControl>> xMakePhoneLines(const QString& link);
