/*
 * Plays the service end of a line-based JSON protocol on a local socket, on a thread of its own.
 * One class owns the server and its connections: it splits incoming bytes into lines, records each
 * as a request and writes back what the answer function returns. The other is the test's handle,
 * which passes work to that thread as blocking calls, so the recorded list needs no lock.
 */
#include "TelephonyPeer.h"

#include <QJsonDocument>
#include <QLocalSocket>

#include "TestHome.h"

namespace odtest {

TelephonyPeer::TelephonyPeer(const QString& socketName) : name(socketName) {
  // A socket file left by a run that crashed would make listen() fail.
  QLocalServer::removeServer(name);
  server.listen(name);
  QObject::connect(&server, &QLocalServer::newConnection, [this] {
    while (QLocalSocket* s = server.nextPendingConnection()) {
      client = s;
      clients << s;
      QObject::connect(s, &QLocalSocket::readyRead, [this, s] { read(s); });
    }
  });
}

void TelephonyPeer::read(QLocalSocket* socket) {
  QByteArray& buffer = m_buffers[socket];
  buffer += socket->readAll();
  // A read may end inside a line: the complete lines are handled now, the rest waits in the buffer
  // for the next read.
  for (qsizetype nl; (nl = buffer.indexOf('\n')) >= 0;) {
    const QJsonObject o = QJsonDocument::fromJson(buffer.left(nl)).object();
    buffer.remove(0, nl + 1);
    requests << o;
    if (!answer) continue;
    const QJsonValue v = answer(o);
    if (v.isUndefined()) continue;
    socket->write(QJsonDocument(QJsonObject{{"re", o.value("id")}, {"result", v}}).toJson(QJsonDocument::Compact) +
                  '\n');
    socket->flush();
  }
}

void TelephonyPeer::event(const QJsonObject& e) {
  for (QLocalSocket* s : clients) {
    if (s->state() != QLocalSocket::ConnectedState) continue;
    s->write(QJsonDocument(e).toJson(QJsonDocument::Compact) + '\n');
    s->flush();
  }
}

TelephonyPeerThread::TelephonyPeerThread(TelephonyAnswer answer, QString file)
    : m_answer(std::move(answer)), m_name(QString::fromStdString(home()) + QLatin1Char('/') + file) {}

TelephonyPeerThread::~TelephonyPeerThread() {
  quit();
  wait();
}

void TelephonyPeerThread::run() {
  // Made here, not in the constructor, so that the server belongs to this thread and its signals
  // are handled in exec().
  peer = std::make_unique<TelephonyPeer>(m_name);
  peer->answer = m_answer;
  m_ready.release();
  exec();
  peer.reset();
}

// The caller sleeps until f has run, so a call from the peer's own thread, such as from the answer
// function, would deadlock.
void TelephonyPeerThread::onPeer(const std::function<void()>& f) {
  QMetaObject::invokeMethod(&peer->server, f, Qt::BlockingQueuedConnection);
}

void TelephonyPeerThread::event(const QJsonObject& e) {
  onPeer([&] { peer->event(e); });
}

QList<QJsonObject> TelephonyPeerThread::requests() {
  QList<QJsonObject> out;
  onPeer([&] { out = peer->requests; });
  return out;
}

QList<QJsonObject> TelephonyPeerThread::requests(const QString& op) {
  QList<QJsonObject> out;
  for (const QJsonObject& o : requests())
    if (o.value(QStringLiteral("op")).toString() == op) out << o;
  return out;
}

bool TelephonyPeerThread::received(const QString& op) { return !requests(op).isEmpty(); }

std::unique_ptr<TelephonyPeerThread> startTelephonyPeer(TelephonyAnswer answer, const QString& file) {
  auto t = std::make_unique<TelephonyPeerThread>(std::move(answer), file);
  t->start();
  t->m_ready.acquire();
  return t;
}

}  // namespace odtest
