/*
 * Sends bytes to a printer port, either through QSerialPort with line settings or through a plain
 * file descriptor on a device. Each open call first closes what was open, so at most one of the
 * two handles is live, and write picks its path by which one that is. Failures leave their text in
 * m_error, which writeFailureText joins to the port label for display.
 */
#include "settings/xPortSink.h"

#include <QSerialPort>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "settings/xPorts.h"

struct xPortSink::Serial {
  QSerialPort port;
};

int xSerialSpeed(const QString& text) {
  static const int kSpeeds[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 115200};
  const QString t = text.trimmed();
  // The text must match a listed speed exactly after trimming; "57600" is not in the list and
  // gives 9600.
  for (int s : kSpeeds)
    if (t == QString::number(s)) return s;
  return 9600;
}

// Returned by reference, so an assignment changes the wait for all sinks.
int& xPortSink::WriteTimeoutMs() {
  static int ms = 15000;
  return ms;
}

xPortSink::xPortSink() = default;

xPortSink::~xPortSink() { close(); }

bool xPortSink::openSerial(const QString& portName, const QString& speedText) {
  close();
  m_port = portName.trimmed();
  m_device = xPortDevice(m_port);
  m_error.clear();
  if (m_device.isEmpty()) {
    m_error = QStringLiteral("알 수 없는 포트입니다");
    return false;
  }
  m_serial = std::make_unique<Serial>();
  QSerialPort& p = m_serial->port;
  p.setPortName(m_device);
  if (!p.open(QIODevice::ReadWrite) || !p.setBaudRate(xSerialSpeed(speedText)) || !p.setDataBits(QSerialPort::Data8) ||
      !p.setParity(QSerialPort::NoParity) || !p.setStopBits(QSerialPort::OneStop) ||
      !p.setFlowControl(QSerialPort::NoFlowControl)) {
    // The text must be taken before the reset, which destroys the port that holds it.
    m_error = p.errorString();
    m_serial.reset();
    return false;
  }
  // Pseudo-terminals and many USB adapters have no modem lines.
  p.setDataTerminalReady(true);
  p.setRequestToSend(false);
  // Drops an error left by the two line settings above, since write later reads the port's error
  // to choose its message.
  p.clearError();
  return true;
}

bool xPortSink::openDevice(const QString& portName) {
  close();
  m_port = portName.trimmed();
  m_device = xPortDevice(m_port);
  m_error.clear();
  if (m_device.isEmpty()) {
    m_error = QStringLiteral("알 수 없는 포트입니다");
    return false;
  }
  // There is no O_CREAT, so a missing device is an error instead of a new plain file. O_NOCTTY
  // keeps a terminal device from becoming the program's controlling terminal.
  m_fd = ::open(m_device.toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
  if (m_fd < 0) {
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  return true;
}

bool xPortSink::isOpen() const { return m_serial || m_fd >= 0; }

bool xPortSink::write(const QByteArray& bytes) {
  if (bytes.isEmpty()) return isOpen();
  if (m_serial) {
    QSerialPort& p = m_serial->port;
    qint64 done = 0;
    while (done < bytes.size()) {
      const qint64 n = p.write(bytes.constData() + done, bytes.size() - done);
      if (n < 0) break;
      done += n;
    }
    bool ok = done == bytes.size();
    // The limit applies to each wait, not to the whole job, so a slow device may take longer in
    // total as long as bytes keep leaving.
    while (ok && p.bytesToWrite() > 0)
      if (!p.waitForBytesWritten(WriteTimeoutMs())) ok = false;
    if (!ok) {
      m_error = p.error() == QSerialPort::TimeoutError || p.error() == QSerialPort::NoError
                    ? QStringLiteral("장치가 자료를 받지 않습니다")
                    : p.errorString();
      return false;
    }
    return true;
  }
  if (m_fd < 0) {
    m_error = QStringLiteral("포트가 열려 있지 않습니다");
    return false;
  }
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so EIO stands in for it.
      m_error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
      return false;
    }
    done += n;
  }
  // A printer device has no buffer of ours; fdatasync flushes a file that
  // stands in for it.
  ::fdatasync(m_fd);
  return true;
}

// May be called repeatedly. The port name, device and error text stay, so the label and failure
// text still work afterwards.
void xPortSink::close() {
  if (m_serial) {
    m_serial->port.close();
    m_serial.reset();
  }
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

QString xPortSink::portLabel() const {
  // The device is shown in parentheses only when it is known and differs from the port name.
  if (m_device.isEmpty() || m_device == m_port) return m_port;
  return m_port + QStringLiteral(" (") + m_device + QLatin1Char(')');
}

QString xPortSink::writeFailureText() const {
  return portLabel() + QStringLiteral(" 프린터에 인쇄하지 못했습니다.\r") + m_error;
}
