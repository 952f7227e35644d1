#pragma once
// The peer of the SMS send-component stand-ins (platform/smscom): a local
// socket server on a thread of its own that plays the Surem and Namoo
// services. It records every call with its arguments and arrival time and
// answers from a script: for each operation, replies queued once (in
// order), then its standing reply, then the default (silence). A reply is a
// result object, silence, or a raw line (to test malformed answers).
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

namespace testsupport {

struct SmsComCall {
  QString op;
  QJsonObject args;  // the request without "id" and "op"
  qint64 atMs = 0;   // arrival, milliseconds since the peer started
};

struct SmsComReply {
  enum class Kind { Result, Silence, Raw };
  Kind kind = Kind::Result;
  QJsonObject result;
  QByteArray raw;  // sent as it is, with "\n" added
  static SmsComReply of(const QJsonObject& result) { return {Kind::Result, result, {}}; }
  static SmsComReply silence() { return {Kind::Silence, {}, {}}; }
  static SmsComReply rawLine(const QByteArray& line) { return {Kind::Raw, {}, line}; }
};

class SmsComPeer {
 public:
  SmsComPeer();  // listening when it returns
  ~SmsComPeer();
  SmsComPeer(const SmsComPeer&) = delete;
  SmsComPeer& operator=(const SmsComPeer&) = delete;

  // The socket's path, for SuremLink / NamooLink.
  QString name() const;

  void answer(const QString& op, const SmsComReply& reply);
  void queue(const QString& op, const SmsComReply& reply);
  // Shortcuts for result objects.
  void answer(const QString& op, const QJsonObject& result) { answer(op, SmsComReply::of(result)); }
  void queue(const QString& op, const QJsonObject& result) { queue(op, SmsComReply::of(result)); }

  QList<SmsComCall> calls() const;
  QList<SmsComCall> calls(const QString& op) const;
  void clearCalls();
  // Closes the client's connection (a lost peer).
  void dropClient();

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace testsupport
