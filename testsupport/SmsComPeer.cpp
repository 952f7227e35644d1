/*
 * Plays a line-based JSON service on a local socket, with the server and its sockets living on a
 * worker thread. Each request line is recorded, then answered from the scripted replies. The
 * recorded calls and the scripts are shared with the test's thread under one mutex; the socket
 * list is touched on the worker thread alone, which is why dropping clients is handed over to it.
 */
#include "SmsComPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QUuid>
#include <deque>

namespace testsupport {

struct SmsComPeer::State : QThread {
  QString name;
  QSemaphore ready;
  mutable QMutex mutex;
  QList<SmsComCall> calls;
  QMap<QString, SmsComReply> standing;
  QMap<QString, std::deque<SmsComReply>> once;
  QElapsedTimer clock;
  QLocalServer* server = nullptr;
  QList<QLocalSocket*> clients;

  // Queued replies are used up first: with A and B queued and C standing, four calls get A, B, C,
  // C. An operation with neither gets silence.
  SmsComReply replyFor(const QString& op) {
    QMutexLocker lock(&mutex);
    auto q = once.find(op);
    if (q != once.end() && !q->empty()) {
      SmsComReply r = q->front();
      q->pop_front();
      return r;
    }
    auto s = standing.find(op);
    return s != standing.end() ? *s : SmsComReply::silence();
  }

  // The buffer belongs to one connection and keeps an unfinished line until the rest arrives; one
  // read may also hold several lines. A line that is no JSON object is still recorded, with an
  // empty op.
  void serve(QLocalSocket* client, QByteArray& buffer) {
    buffer += client->readAll();
    for (qsizetype nl; (nl = buffer.indexOf('\n')) >= 0;) {
      const QJsonObject o = QJsonDocument::fromJson(buffer.left(nl)).object();
      buffer.remove(0, nl + 1);
      SmsComCall call;
      call.op = o.value(QStringLiteral("op")).toString();
      call.args = o;
      call.args.remove(QStringLiteral("op"));
      call.args.remove(QStringLiteral("id"));
      call.atMs = clock.elapsed();
      {
        // The lock ends with this block because replyFor takes the same mutex, which is not
        // recursive. Recording comes before the reply, so a client that has its answer finds the
        // call in calls().
        QMutexLocker lock(&mutex);
        calls << call;
      }
      const SmsComReply r = replyFor(call.op);
      if (r.kind == SmsComReply::Kind::Silence) continue;
      // "re" carries the request's id back to the caller. A raw line goes out without one unless
      // its text has it.
      const QByteArray line =
          r.kind == SmsComReply::Kind::Raw
              ? r.raw
              : QJsonDocument(QJsonObject{{"re", o.value(QStringLiteral("id"))}, {"result", r.result}})
                    .toJson(QJsonDocument::Compact);
      client->write(line + '\n');
      client->flush();
    }
  }

  void run() override {
    QLocalServer s;
    server = &s;
    QLocalServer::removeServer(name);
    s.listen(name);
    QObject::connect(&s, &QLocalServer::newConnection, [this, &s] {
      while (QLocalSocket* client = s.nextPendingConnection()) {
        clients << client;
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(client, &QLocalSocket::readyRead, [this, client, buffer] { serve(client, *buffer); });
      }
    });
    clock.start();
    ready.release();
    exec();
    for (QLocalSocket* c : clients) c->abort();
    server = nullptr;
  }
};

SmsComPeer::SmsComPeer() : m_state(std::make_unique<State>()) {
  // A short path: socket paths are limited to about 100 bytes.
  m_state->name = QDir::tempPath() + QStringLiteral("/od-sms-") + QUuid::createUuid().toString(QUuid::Id128).left(12) +
                  QStringLiteral(".sock");
  m_state->start();
  // Waits until run() has set the server pointer and started the clock; dropClient relies on that
  // pointer.
  m_state->ready.acquire();
}

SmsComPeer::~SmsComPeer() {
  // The thread must have ended before State and the members it uses are destroyed.
  m_state->quit();
  m_state->wait();
  QLocalServer::removeServer(m_state->name);
}

QString SmsComPeer::name() const { return m_state->name; }

void SmsComPeer::answer(const QString& op, const SmsComReply& reply) {
  QMutexLocker lock(&m_state->mutex);
  m_state->standing.insert(op, reply);
}

void SmsComPeer::queue(const QString& op, const SmsComReply& reply) {
  QMutexLocker lock(&m_state->mutex);
  m_state->once[op].push_back(reply);
}

QList<SmsComCall> SmsComPeer::calls() const {
  QMutexLocker lock(&m_state->mutex);
  return m_state->calls;
}

QList<SmsComCall> SmsComPeer::calls(const QString& op) const {
  QList<SmsComCall> out;
  for (const SmsComCall& c : calls())
    if (c.op == op) out << c;
  return out;
}

void SmsComPeer::clearCalls() {
  QMutexLocker lock(&m_state->mutex);
  m_state->calls.clear();
}

// Returns after the worker has closed the sockets. Called on the worker thread itself, the
// blocking connection would deadlock.
void SmsComPeer::dropClient() {
  QMetaObject::invokeMethod(
      m_state->server,
      [this] {
        for (QLocalSocket* c : m_state->clients) c->abort();
        m_state->clients.clear();
      },
      Qt::BlockingQueuedConnection);
}

}  // namespace testsupport
