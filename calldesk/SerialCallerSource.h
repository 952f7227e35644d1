#pragma once
// The serial caller-ID ports COM1..COM5: opened for the configured model,
// their chunks decoded, calls handed on, acknowledgements and test queries
// written, and every open, failure and lost device told in the left
// notice pane.
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "CallerDecoders.h"

class QSerialPort;
class CallerSettings;

// The left notice pane of the call-log window, as a sink of lines.
class NoticeLines {
 public:
  virtual ~NoticeLines() = default;
  virtual void clear() = 0;
  virtual void add(const QString& line) = 0;
};

class SerialCallerSource : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPorts = 5;
  // A decoded call (port, line, date and time, number, Buff).
  using CallHandler = std::function<void(const CallerEvent&)>;

  SerialCallerSource(NoticeLines& pane, CallHandler onCall, QObject* parent = nullptr);
  ~SerialCallerSource() override;

  // Serial step of StartCallerSources: clears the left pane and opens
  // every port n whose CIDPn is "Y" (port n is "COMn" through the port
  // map) for the model of CIDIS.
  void OpenPorts(const CallerSettings& settings);
  // Serial step of StopCallerSources: closes the open ports in use; errors
  // are ignored.
  void ClosePorts();
  // After the settings dialog's OK: every open port, whatever its key.
  void CloseAllPorts();
  // The test button: the model's query to every open port in use, model
  // 5's flag, or the "no device chosen" lines for CIDIS "1".
  void TestDevice();

  bool isOpen(int port) const;
  bool inUse(int port) const { return port >= 1 && port <= kPorts && m_inUse[size_t(port - 1)]; }
  // The device path port n was opened on.
  QString device(int port) const;
  CallerDecoder* decoder() const { return m_decoder.get(); }
  const QString& model() const { return m_cidis; }

  // Writes bytes to every open port in use ("SIE", test queries).
  void writeToAll(const QByteArray& bytes);

 private:
  void openPort(int port);
  void closePort(int port);
  void received(int port);
  void failed(int port, int error);
  void handle(const CallerEvents& events);
  void addLines(const QStringList& lines);

  NoticeLines& m_pane;
  CallHandler m_onCall;
  QString m_cidis;
  QString m_decoderKey;  // CIDIS, MOSON and CKMASK the decoder was made for
  std::unique_ptr<CallerDecoder> m_decoder;
  std::array<QSerialPort*, kPorts> m_ports{};
  std::array<bool, kPorts> m_inUse{};
  std::array<QString, kPorts> m_devices;
};

// The one pane line that names a port's device and the system's reason
// for a failed open (missing device, no permission, port held elsewhere).
QString xSerialFailureReason(const QString& device, int serialError, const QString& systemText);
