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

SmtpTestPeer::SmtpTestPeer(const QString& folder, const QStringList& options) : folder_(folder) {
  QDir().mkpath(folder);
  process_.setProgram(QStringLiteral("/usr/bin/python3"));
  process_.setArguments(QStringList{QString(OD_SMTP_PEER_SCRIPT), QStringLiteral("--dir"), folder} + options);
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start();
  if (!process_.waitForStarted(5000)) return;
  QByteArray out;
  while (process_.waitForReadyRead(10000)) {
    out += process_.readAllStandardOutput();
    const int at = out.indexOf("PORT ");
    const int end = out.indexOf('\n', at);
    if (at >= 0 && end > at) {
      port_ = out.mid(at + 5, end - at - 5).trimmed().toInt();
      return;
    }
  }
}

SmtpTestPeer::~SmtpTestPeer() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }
}

QList<QByteArray> SmtpTestPeer::messages() const {
  QList<QByteArray> out;
  for (int n = 1; QFile::exists(folder_ + QStringLiteral("/mail-%1.eml").arg(n)); ++n)
    out << readAll(folder_ + QStringLiteral("/mail-%1.eml").arg(n));
  return out;
}

QList<QByteArray> SmtpTestPeer::envelopes() const {
  QList<QByteArray> out;
  for (int n = 1; QFile::exists(folder_ + QStringLiteral("/mail-%1.env").arg(n)); ++n)
    out << readAll(folder_ + QStringLiteral("/mail-%1.env").arg(n));
  return out;
}

int SmtpTestPeer::connections() const { return int(readAll(folder_ + QStringLiteral("/connections")).count('\n')); }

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
