/*
 * Starts the script under Python, then gathers its output until a whole PORT line gives m_port.
 * One deadline covers start and reading; without a port, m_port stays 0.
 */
#include "ScriptPeer.h"

#include <QDeadlineTimer>

namespace testsupport {

ScriptPeer::ScriptPeer(const QString& script, const QStringList& arguments) {
  m_process.setProgram(QStringLiteral("/usr/bin/python3"));
  m_process.setArguments(QStringList{script} + arguments);
  m_process.setProcessChannelMode(QProcess::SeparateChannels);
  const QDeadlineTimer limit(120000);
  m_process.start();
  if (!m_process.waitForStarted(int(limit.remainingTime()))) return;
  QByteArray out;
  while (m_process.waitForReadyRead(int(limit.remainingTime()))) {
    out += m_process.readAllStandardOutput();
    const int at = int(out.indexOf("PORT "));
    const int end = int(out.indexOf('\n', at));
    // Output may come in pieces, so the number waits for its line end: "PORT 40" and then "123\n"
    // give 40123, not 40.
    if (at >= 0 && end > at) {
      m_port = out.mid(at + 5, end - at - 5).trimmed().toInt();
      return;
    }
  }
}

ScriptPeer::~ScriptPeer() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();
  if (!m_process.waitForFinished(3000)) {
    m_process.kill();
    m_process.waitForFinished(3000);
  }
}

}  // namespace testsupport
