#pragma once
// The FTP peer of the upload tests: testsupport/ftp_peer.py (python3-pyftpdlib,
// run with Debian's /usr/bin/python3) on 127.0.0.1 and a free port, for the
// object's lifetime, with one account of the test's own whose home is
// `folder`. What it receives stays in that folder. With `refuseUploads`
// every upload is answered 550.
#include <QByteArray>
#include <QString>
#include "ScriptPeer.h"

namespace testsupport {

class FtpTestPeer {
 public:
  FtpTestPeer(const QString& folder, const QString& user, const QString& password, bool refuseUploads = false);

  bool running() const { return m_peer.running(); }
  int port() const { return m_peer.port(); }
  // "ftp://127.0.0.1:<port>"
  QString address() const;
  // The bytes stored under a name; empty when nothing is there.
  QByteArray file(const QString& name) const;
  bool has(const QString& name) const;

 private:
  QString m_folder;
  ScriptPeer m_peer;
};

}  // namespace testsupport
