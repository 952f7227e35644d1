#include "FtpTestPeer.h"

#include <QDir>
#include <QFile>
#include "TestPaths.h"

namespace testsupport {

FtpTestPeer::FtpTestPeer(const QString& folder, const QString& user, const QString& password, bool refuseUploads)
    : folder_(folder) {
  QDir().mkpath(folder);
  QStringList args{QString(OD_FTP_PEER_SCRIPT),
                   QStringLiteral("--dir"),
                   folder,
                   QStringLiteral("--user"),
                   user,
                   QStringLiteral("--password"),
                   password};
  if (refuseUploads) args << QStringLiteral("--refuse-uploads");
  process_.setProgram(QStringLiteral("/usr/bin/python3"));
  process_.setArguments(args);
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start();
  if (!process_.waitForStarted(5000)) return;
  QByteArray out;
  while (process_.waitForReadyRead(10000)) {
    out += process_.readAllStandardOutput();
    const int at = int(out.indexOf("PORT "));
    const int end = int(out.indexOf('\n', at));
    if (at >= 0 && end > at) {
      port_ = out.mid(at + 5, end - at - 5).trimmed().toInt();
      return;
    }
  }
}

FtpTestPeer::~FtpTestPeer() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }
}

QString FtpTestPeer::address() const { return QStringLiteral("ftp://127.0.0.1:%1").arg(port_); }

QByteArray FtpTestPeer::file(const QString& name) const {
  QFile f(folder_ + QLatin1Char('/') + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool FtpTestPeer::has(const QString& name) const { return QFile::exists(folder_ + QLatin1Char('/') + name); }

}  // namespace testsupport
