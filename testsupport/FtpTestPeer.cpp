#include "FtpTestPeer.h"

#include <QDir>
#include <QFile>
#include "TestPaths.h"

namespace testsupport {

FtpTestPeer::FtpTestPeer(const QString& folder, const QString& user, const QString& password, bool refuseUploads)
    : m_folder(folder) {
  QDir().mkpath(folder);
  QStringList args{QString(OD_FTP_PEER_SCRIPT),
                   QStringLiteral("--dir"),
                   folder,
                   QStringLiteral("--user"),
                   user,
                   QStringLiteral("--password"),
                   password};
  if (refuseUploads) args << QStringLiteral("--refuse-uploads");
  m_process.setProgram(QStringLiteral("/usr/bin/python3"));
  m_process.setArguments(args);
  m_process.setProcessChannelMode(QProcess::SeparateChannels);
  m_process.start();
  if (!m_process.waitForStarted(5000)) return;
  QByteArray out;
  while (m_process.waitForReadyRead(10000)) {
    out += m_process.readAllStandardOutput();
    const int at = int(out.indexOf("PORT "));
    const int end = int(out.indexOf('\n', at));
    if (at >= 0 && end > at) {
      m_port = out.mid(at + 5, end - at - 5).trimmed().toInt();
      return;
    }
  }
}

FtpTestPeer::~FtpTestPeer() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
      m_process.kill();
      m_process.waitForFinished(3000);
    }
  }
}

QString FtpTestPeer::address() const { return QStringLiteral("ftp://127.0.0.1:%1").arg(m_port); }

QByteArray FtpTestPeer::file(const QString& name) const {
  QFile f(m_folder + QLatin1Char('/') + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool FtpTestPeer::has(const QString& name) const { return QFile::exists(m_folder + QLatin1Char('/') + name); }

}  // namespace testsupport
