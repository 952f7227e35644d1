#pragma once
// Bytes to a device named by a port setting: a serial port ("COM4", or a
// device path) or a printer device file ("LPT1"). The receipt printers
// write their ESC/POS bytes through it. The port map of xPorts.h gives the
// device; every write blocks until the device has taken the bytes.
#include <QByteArray>
#include <QString>
#include <memory>

// The serial speed of a speed text: "1200", "2400", "4800", "9600",
// "14400", "19200", "38400", "115200" (trimmed); anything else 9600.
int xSerialSpeed(const QString& text);

class xPortSink {
 public:
  xPortSink();
  ~xPortSink();
  xPortSink(const xPortSink&) = delete;
  xPortSink& operator=(const xPortSink&) = delete;

  // Opens the port as a serial port: the speed of `speedText`, 8 data bits,
  // no parity, 1 stop bit, no flow control, DTR on and RTS off where the
  // device has those lines (a refusal there is not a failure). False when
  // the device is unknown or cannot be opened or set.
  bool openSerial(const QString& portName, const QString& speedText);
  // Opens the port's device file for writing (a printer device; it is never
  // created). False when it cannot be opened.
  bool openDevice(const QString& portName);
  bool isOpen() const;
  // Writes all bytes and waits until the device has them; false (and the
  // reason in errorText) when it could not.
  bool write(const QByteArray& bytes);
  void close();

  // The port name and its device as opened last.
  QString portName() const { return m_port; }
  QString device() const { return m_device; }
  QString errorText() const { return m_error; }
  // "COM4 (/dev/ttyS3)": how messages name the port.
  QString portLabel() const;
  // The message of a failed write: the port, its device and the reason.
  QString writeFailureText() const;

  // How long a serial write may wait for the device (ms); tests shorten it.
  static int& WriteTimeoutMs();

 private:
  struct Serial;
  std::unique_ptr<Serial> m_serial;
  int m_fd = -1;
  QString m_port;
  QString m_device;
  QString m_error;
};
