#pragma once
// The SMTP peer of the mail tests: testsupport/smtp_peer.py (python3-aiosmtpd,
// run with Debian's /usr/bin/python3) on 127.0.0.1 and a free port, for the
// object's lifetime. It writes every accepted message raw into its folder
// and counts connections (see the script for the options).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include "ScriptPeer.h"

namespace testsupport {

class SmtpTestPeer {
 public:
  // `folder`: where the messages go; `options`: the script's options.
  SmtpTestPeer(const QString& folder, const QStringList& options = {});

  bool running() const { return m_peer.running(); }
  int port() const { return m_peer.port(); }
  // Messages accepted so far, raw, in order; and their envelopes
  // ("FROM <addr>\nTO <addr>\n").
  QList<QByteArray> messages() const;
  QList<QByteArray> envelopes() const;
  int connections() const;

  // A self-signed certificate for "localhost"/127.0.0.1 made with the
  // openssl command into `folder` (cert.pem, key.pem); the certificate is
  // its own CA file. False when openssl failed.
  static bool makeCertificate(const QString& folder);

 private:
  QString m_folder;
  ScriptPeer m_peer;
};

}  // namespace testsupport
