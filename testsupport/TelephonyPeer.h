#pragma once
// The far side of the telephone-service stand-ins for tests: a local socket
// server that speaks their line protocol (platform/telephony/Telephony.h).
// It runs on a thread of its own, because the programs wait for answers
// with a blocking read. It takes any number of connections (the call-log
// window and the settings window each have their own), records every
// request, answers them from a function and sends events to every client.
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocalServer>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

class QLocalSocket;

namespace odtest {

using TelephonyAnswer = std::function<QJsonValue(const QJsonObject& request)>;

// Lives on the peer's thread.
class TelephonyPeer {
 public:
  explicit TelephonyPeer(const QString& socketName);
  QLocalServer server;
  QLocalSocket* client = nullptr;  // the latest connection
  QList<QLocalSocket*> clients;
  QList<QJsonObject> requests;
  TelephonyAnswer answer;
  QString name;
  // Sends an event line to every client.
  void event(const QJsonObject& e);

 private:
  void read(QLocalSocket* socket);
  QHash<QLocalSocket*, QByteArray> m_buffers;
};

class TelephonyPeerThread : public QThread {
 public:
  // The socket is made in the test's program folder under `file`.
  TelephonyPeerThread(TelephonyAnswer answer, QString file);
  ~TelephonyPeerThread() override;
  std::unique_ptr<TelephonyPeer> peer;
  QString name() const { return m_name; }
  // Runs f on the peer's thread and waits for it.
  void onPeer(const std::function<void()>& f);
  // Sends an event from the peer's thread.
  void event(const QJsonObject& e);
  // A copy of what the peer received so far.
  QList<QJsonObject> requests();
  // The requests of one operation.
  QList<QJsonObject> requests(const QString& op);
  bool received(const QString& op);

 protected:
  void run() override;

 private:
  friend std::unique_ptr<TelephonyPeerThread> startTelephonyPeer(TelephonyAnswer, const QString&);
  TelephonyAnswer m_answer;
  QString m_name;
  QSemaphore m_ready;
};

// Starts a peer and waits until it listens.
std::unique_ptr<TelephonyPeerThread> startTelephonyPeer(TelephonyAnswer answer,
                                                        const QString& file = QStringLiteral("qn.sock"));

}  // namespace odtest
