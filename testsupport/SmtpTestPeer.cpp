#include "SmtpTestPeer.h"

#include <QDir>
#include <QFile>
#include "TestPaths.h"

namespace testsupport {

namespace {
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

SmtpTestPeer::SmtpTestPeer(const QString& folder, const QStringList& options) : m_folder(folder) {
  QDir().mkpath(folder);
  m_process.setProgram(QStringLiteral("/usr/bin/python3"));
  m_process.setArguments(QStringList{QString(OD_SMTP_PEER_SCRIPT), QStringLiteral("--dir"), folder} + options);
  m_process.setProcessChannelMode(QProcess::SeparateChannels);
  m_process.start();
  if (!m_process.waitForStarted(5000)) return;
  QByteArray out;
  while (m_process.waitForReadyRead(10000)) {
    out += m_process.readAllStandardOutput();
    const int at = out.indexOf("PORT ");
    const int end = out.indexOf('\n', at);
    if (at >= 0 && end > at) {
      m_port = out.mid(at + 5, end - at - 5).trimmed().toInt();
      return;
    }
  }
}

SmtpTestPeer::~SmtpTestPeer() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
      m_process.kill();
      m_process.waitForFinished(3000);
    }
  }
}

QList<QByteArray> SmtpTestPeer::messages() const {
  QList<QByteArray> out;
  for (int n = 1; QFile::exists(m_folder + QStringLiteral("/mail-%1.eml").arg(n)); ++n)
    out << readAll(m_folder + QStringLiteral("/mail-%1.eml").arg(n));
  return out;
}

QList<QByteArray> SmtpTestPeer::envelopes() const {
  QList<QByteArray> out;
  for (int n = 1; QFile::exists(m_folder + QStringLiteral("/mail-%1.env").arg(n)); ++n)
    out << readAll(m_folder + QStringLiteral("/mail-%1.env").arg(n));
  return out;
}

int SmtpTestPeer::connections() const { return int(readAll(m_folder + QStringLiteral("/connections")).count('\n')); }

bool SmtpTestPeer::makeCertificate(const QString& folder) {
  QDir().mkpath(folder);
  QProcess p;
  p.start(QStringLiteral("openssl"),
          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
           QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
           QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
           QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-keyout"),
           folder + QStringLiteral("/key.pem"), QStringLiteral("-out"), folder + QStringLiteral("/cert.pem")});
  return p.waitForFinished(30000) && p.exitCode() == 0 && QFile::exists(folder + QStringLiteral("/cert.pem"));
}

}  // namespace testsupport
