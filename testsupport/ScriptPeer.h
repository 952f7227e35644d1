#pragma once
// A peer script of the tests run with Debian's /usr/bin/python3 for the
// object's lifetime: it listens on 127.0.0.1 and a free port and says which
// with a line "PORT <n>" on its output. The server peers (SmtpTestPeer,
// FtpTestPeer) start theirs through it.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

class ScriptPeer {
 public:
  // Starts `script` with `arguments` and waits until it names its port: on
  // a loaded machine the interpreter and its imports can take many seconds,
  // so the wait ends only at a limit no start needs (two minutes).
  ScriptPeer(const QString& script, const QStringList& arguments);
  // Ends the script: asked first, killed when it does not end.
  ~ScriptPeer();
  ScriptPeer(const ScriptPeer&) = delete;
  ScriptPeer& operator=(const ScriptPeer&) = delete;

  bool running() const { return m_port > 0; }
  // The port it listens on; 0 when it did not start.
  int port() const { return m_port; }

 private:
  QProcess m_process;
  int m_port = 0;
};

}  // namespace testsupport
