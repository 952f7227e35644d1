/*
 * Runs the mail script through ScriptPeer and reads its results from files in the shared folder.
 * Nothing is cached, so each query shows what the folder holds at that moment.
 */
#include "SmtpTestPeer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include "TestPaths.h"

namespace testsupport {

namespace {
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Called while m_peer is being initialized, so the folder exists before the script starts.
QStringList smtpArguments(const QString& folder, const QStringList& options) {
  QDir().mkpath(folder);
  return QStringList{QStringLiteral("--dir"), folder} + options;
}
}  // namespace

SmtpTestPeer::SmtpTestPeer(const QString& folder, const QStringList& options)
    : m_folder(folder), m_peer(QString(OD_SMTP_PEER_SCRIPT), smtpArguments(folder, options)) {}

// Counts up from 1 and stops at the first missing number: with mail-1, mail-2 and mail-4 present,
// two messages are returned.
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

// One line end counts as one connection; a file that is missing or cannot be opened gives 0.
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
