/*
 * Lets one process per program folder run and passes later starts on to it. The lock file decides
 * who is first; only its holder opens the local server. A process that fails to get the lock calls
 * notifyRunning, which reaches the server through the same path, and the running copy then emits
 * secondStart.
 */
#include "CallDeskInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "settings/xSettings.h"

namespace {

QString runtimeFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  QDir().mkpath(dir);
  return dir;
}

}  // namespace

CallDeskInstance::CallDeskInstance(QObject* parent) : QObject(parent) {}

CallDeskInstance::~CallDeskInstance() {
  if (m_server) m_server->close();
}

// The path is made absolute and cleaned first, so "/a/b/" and "/a/./b" give the same name.
QString CallDeskInstance::instanceName() {
  const QByteArray folder = QDir::cleanPath(QDir(xProgramFolder()).absolutePath()).toUtf8();
  return QStringLiteral("CallDesk-") +
         QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12));
}

QString CallDeskInstance::lockPath() {
  return runtimeFolder() + QLatin1Char('/') + instanceName() + QStringLiteral(".lock");
}

QString CallDeskInstance::serverPath() { return runtimeFolder() + QLatin1Char('/') + instanceName(); }

bool CallDeskInstance::acquire() {
  m_lock = std::make_unique<QLockFile>(lockPath());
  // A lock whose process is gone is stale at once and taken over.
  m_lock->setStaleLockTime(0);
  if (!m_lock->tryLock(0)) {
    m_lock.reset();
    return false;
  }
  m_server = new QLocalServer(this);
  // Must come after the lock is held: a socket file found now is a leftover that would make listen
  // fail, not that of a running copy.
  QLocalServer::removeServer(serverPath());
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  m_server->listen(serverPath());
  connect(m_server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QLocalSocket::readyRead, this, [this, s] {
        // The text is not examined.
        s->readAll();
        emit secondStart();
      });
    }
  });
  return true;
}

bool CallDeskInstance::notifyRunning(int timeoutMs) {
  QLocalSocket s;
  s.connectToServer(serverPath());
  if (!s.waitForConnected(timeoutMs)) return false;
  // The length 5 takes in the literal's closing NUL.
  s.write(QByteArray("0001", 5));
  const bool ok = s.waitForBytesWritten(timeoutMs);
  s.disconnectFromServer();
  if (s.state() != QLocalSocket::UnconnectedState) s.waitForDisconnected(timeoutMs);
  return ok;
}

#include "moc_CallDeskInstance.cpp"
