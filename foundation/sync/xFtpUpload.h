#pragma once
// One file up to an FTP server over libcurl, for every FTP peer of the
// system (the MMS photo, the e-tax attachments, the backup):
//
//   xFtpAccount account{host, user, password};   // host "ftp://host:port"
//   const xFtpResult r = xFtpUpload(account, "/path/photo.jpg", "test260301123000.jpg");
//   if (!r.ok) ... r.error (never holds the password) ...
//
// The file is stored under the remote name, replacing what was there (never
// appending). Then the server is asked for the stored size (SIZE); the
// upload counts only when the size is above 0. Connect and total time-outs
// are those of the form posts (xHttpPostTimeouts), unless the account asks
// for a stall time-out. A blank host or an
// unreadable file fails at once with no network call.
#include <QString>
#include <QStringList>

struct xFtpAccount {
  QString host;  // "ftp://host:port", "ftp://host" or "host" (port 21)
  QString user;
  QString password;
  bool active = true;  // active mode (the server connects back); false: passive
  // Folders made first (MKD each, in order), a failure ignored (they may exist).
  QStringList makeFolders{};
  // Explicit TLS on the control and data connections (FTPS).
  bool tls = false;
  // Above 0: the transfer fails when nothing moved for so many seconds, and
  // there is no total time-out (a large backup may take long); 0: the
  // connect and total time-outs of the form posts.
  int stallSeconds = 0;
};

struct xFtpResult {
  bool ok = false;
  qint64 remoteSize = -1;  // the size the server reported, -1 when unknown
  QString error;           // why it failed (for logs and tests; never shown)
};

xFtpResult xFtpUpload(const xFtpAccount& account, const QString& localPath, const QString& remoteName);

// The address of a remote name on the host (the name percent-encoded as
// UTF-8); empty for a blank host.
QString xFtpUrl(const QString& host, const QString& remoteName);
