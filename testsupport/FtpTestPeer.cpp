/*
 * Starts the FTP script with a folder, an account and an upload policy, and inspects received
 * files directly on disk rather than through FTP.
 */
#include "FtpTestPeer.h"

#include <QDir>
#include <QFile>
#include "TestPaths.h"

namespace testsupport {

namespace {
QStringList ftpArguments(const QString& folder, const QString& user, const QString& password, bool refuseUploads) {
  // The folder is created while the arguments are built, so it exists before the peer is
  // constructed with them.
  QDir().mkpath(folder);
  QStringList args{QStringLiteral("--dir"),      folder,  QStringLiteral("--user"), user,
                   QStringLiteral("--password"), password};
  if (refuseUploads) args << QStringLiteral("--refuse-uploads");
  return args;
}
}  // namespace

FtpTestPeer::FtpTestPeer(const QString& folder, const QString& user, const QString& password, bool refuseUploads)
    : m_folder(folder), m_peer(QString(OD_FTP_PEER_SCRIPT), ftpArguments(folder, user, password, refuseUploads)) {}

QString FtpTestPeer::address() const { return QStringLiteral("ftp://127.0.0.1:%1").arg(m_peer.port()); }

QByteArray FtpTestPeer::file(const QString& name) const {
  QFile f(m_folder + QLatin1Char('/') + name);
  // A missing file and an empty one both give an empty array; has() tells them apart.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool FtpTestPeer::has(const QString& name) const { return QFile::exists(m_folder + QLatin1Char('/') + name); }

}  // namespace testsupport
