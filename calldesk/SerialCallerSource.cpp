/*
 * Runs the serial side of caller ID on up to five ports. OpenPorts() picks the decoder and opens
 * the ports switched on; from then on Qt's signals drive the work: received() feeds each chunk to
 * the shared decoder and handle() acts on the resulting events in order, while failed() closes a
 * port whose device is gone. Ports are numbered from 1 and stored from 0, and an empty slot in
 * m_ports means closed. After a change of settings CloseAllPorts() has to come before OpenPorts(),
 * since ClosePorts() looks at the current in-use flags only.
 */
#include "SerialCallerSource.h"

#include <QFileInfo>
#include <QPointer>
#include <QSerialPort>
#include <unistd.h>

#include "CallerSettings.h"
#include "settings/xPorts.h"

QString xSerialFailureReason(const QString& device, int serialError, const QString& systemText) {
  QString reason;
  const QByteArray path = QFile::encodeName(device);
  if (device.isEmpty()) {
    reason = QStringLiteral("포트에 연결된 장치가 지정되지 않았습니다");
  } else if (serialError == QSerialPort::DeviceNotFoundError || ::access(path.constData(), F_OK) != 0) {
    reason = QStringLiteral("장치가 없습니다 (연결을 확인하십시오)");
  } else if (serialError == QSerialPort::PermissionError) {
    // A refusal although this user may read and write the device file is taken to mean that
    // another program holds the port.
    reason = ::access(path.constData(), R_OK | W_OK) != 0
                 ? QStringLiteral("사용 권한이 없습니다 (사용자를 dialout 그룹에 추가하십시오)")
                 : QStringLiteral("다른 프로그램이 포트를 사용하고 있습니다");
  } else {
    reason = QStringLiteral("포트를 열 수 없습니다");
  }
  QString line = QStringLiteral("   ") + (device.isEmpty() ? QStringLiteral("(장치 없음)") : device) +
                 QStringLiteral(": ") + reason;
  if (!systemText.isEmpty()) line += QStringLiteral(" [") + systemText + QLatin1Char(']');
  return line;
}

SerialCallerSource::SerialCallerSource(NoticeLines& pane, CallHandler onCall, QObject* parent)
    : QObject(parent), m_pane(pane), m_onCall(std::move(onCall)) {}

// Closing here cuts the signal connections while the members still exist; the port objects are
// children and would otherwise live until the QObject base is destroyed, after m_ports and
// m_decoder.
SerialCallerSource::~SerialCallerSource() { CloseAllPorts(); }

bool SerialCallerSource::isOpen(int port) const {
  return port >= 1 && port <= kPorts && m_ports[size_t(port - 1)] && m_ports[size_t(port - 1)]->isOpen();
}

QString SerialCallerSource::device(int port) const {
  return port >= 1 && port <= kPorts ? m_devices[size_t(port - 1)] : QString();
}

void SerialCallerSource::addLines(const QStringList& lines) {
  for (const QString& l : lines) m_pane.add(l);
}

void SerialCallerSource::OpenPorts(const CallerSettings& settings) {
  m_cidis = settings.text(QStringLiteral("CIDIS"));
  // The settings that decide the decoder, joined with "|" to keep them apart, for example "7|Y|"
  // with an empty CKMASK. While this text is unchanged the decoder is kept, along with any
  // half-received frame.
  const QString key = m_cidis + QLatin1Char('|') + settings.text(QStringLiteral("MOSON")) + QLatin1Char('|') +
                      settings.text(QStringLiteral("CKMASK"));
  // The frame state survives a restart of the sources with the same model.
  if (!m_decoder || key != m_decoderKey) {
    m_decoder = xMakeCallerDecoder(settings);
    m_decoderKey = key;
  }
  m_pane.clear();
  for (int n = 1; n <= kPorts; ++n) {
    m_inUse[size_t(n - 1)] = settings.flag(QStringLiteral("CIDP%1").arg(n));
    if (m_inUse[size_t(n - 1)]) openPort(n);
  }
}

void SerialCallerSource::openPort(int n) {
  closePort(n);
  const CallerModel model = xCallerModel(m_cidis);
  const QString dev = xPortDevice(QStringLiteral("COM%1").arg(n));
  m_devices[size_t(n - 1)] = dev;
  auto* port = new QSerialPort(this);
  port->setPortName(dev);
  port->setBaudRate(model.baud);
  port->setDataBits(QSerialPort::Data8);
  port->setParity(QSerialPort::NoParity);
  port->setStopBits(QSerialPort::OneStop);
  port->setFlowControl(QSerialPort::NoFlowControl);
  const QString portText = QStringLiteral(" 통신포트 COM%1").arg(n);
  // An empty device path skips the open. The reason text is fetched before the port object, which
  // holds the error, is deleted.
  if (dev.isEmpty() || !port->open(QIODevice::ReadWrite)) {
    const QString why = xSerialFailureReason(dev, port->error(), dev.isEmpty() ? QString() : port->errorString());
    delete port;
    addLines({QString(), portText, model.deviceText + QStringLiteral(" 초기화에 문제가 발생하였습니다."), why});
    return;
  }
  // Pseudo-terminals and many USB adapters have no modem lines: a refused
  // DTR or RTS does not fail the open.
  port->setDataTerminalReady(model.dtr);
  port->setRequestToSend(model.rts);
  // Drops the error a refused DTR or RTS leaves behind. The signals are connected only after this,
  // so such a refusal cannot reach failed().
  port->clearError();
  m_ports[size_t(n - 1)] = port;
  connect(port, &QSerialPort::readyRead, this, [this, n] { received(n); });
  connect(port, &QSerialPort::errorOccurred, this, [this, n](QSerialPort::SerialPortError e) { failed(n, e); });
  addLines({QString(), portText, model.deviceText + QStringLiteral(" 정상적으로 준비되었습니다.")});
  // Sent last, when the port is registered and connected, so that the answer finds its way to
  // received().
  if (m_cidis == QLatin1String("7")) port->write(SendCallStarQuery());
}

// May run inside a signal of the very port it closes, by way of failed(), hence deleteLater()
// instead of delete. The slot is emptied and the signals are cut before close(), so nothing
// triggered by closing comes back to this object. Closing a closed port does nothing.
void SerialCallerSource::closePort(int n) {
  QSerialPort*& port = m_ports[size_t(n - 1)];
  if (!port) return;
  QSerialPort* p = port;
  port = nullptr;
  p->disconnect(this);
  p->close();
  p->deleteLater();
}

void SerialCallerSource::ClosePorts() {
  for (int n = 1; n <= kPorts; ++n)
    if (m_inUse[size_t(n - 1)]) closePort(n);
}

void SerialCallerSource::CloseAllPorts() {
  for (int n = 1; n <= kPorts; ++n) closePort(n);
}

void SerialCallerSource::writeToAll(const QByteArray& bytes) {
  for (int n = 1; n <= kPorts; ++n)
    if (m_inUse[size_t(n - 1)] && isOpen(n)) m_ports[size_t(n - 1)]->write(bytes);
}

void SerialCallerSource::failed(int n, int error) {
  // Left alone, the port reports a lost device again and again without
  // closing, and the event loop spins: close it at once. It stays closed
  // until the sources start again.
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError && error != QSerialPort::WriteError)
    return;
  QSerialPort* port = m_ports[size_t(n - 1)];
  if (!port) return;
  // Taken before closePort(), because closing a QIODevice resets its error string.
  const QString reason = port->errorString();
  closePort(n);
  m_pane.add(QStringLiteral(" 통신포트 COM%1 의 연결이 끊어져 포트를 닫았습니다 (%2: %3)")
                 .arg(n)
                 .arg(m_devices[size_t(n - 1)], reason));
}

void SerialCallerSource::received(int n) {
  QSerialPort* port = m_ports[size_t(n - 1)];
  if (!port) return;
  // A chunk is whatever has arrived, not necessarily a whole frame; the port number goes with it
  // because all ports share one decoder.
  const QByteArray chunk = port->readAll();
  if (!m_decoder || chunk.isEmpty()) return;
  handle(m_decoder->decode(n, chunk));
}

void SerialCallerSource::handle(const CallerEvents& events) {
  // The call handler may destroy this object. The guard notices that, and the loop returns without
  // touching a member again. Events are handled in list order, so bytes queued after a call go out
  // once its handler has returned.
  QPointer<SerialCallerSource> self(this);
  for (const CallerEvent& e : events) {
    switch (e.kind) {
      case CallerEvent::Kind::SendToAll:
        writeToAll(e.bytes);
        break;
      case CallerEvent::Kind::TestAnswer:
        addLines(xCallerTestAnswerLines(m_decoder->model(), e.port));
        break;
      case CallerEvent::Kind::Call:
        // The recorder may open windows that let events run meanwhile.
        if (m_onCall) m_onCall(e);
        if (!self) return;
        break;
    }
  }
}

void SerialCallerSource::TestDevice() {
  if (m_cidis == QLatin1String("1")) {
    addLines({QString(), QStringLiteral(" 환경설정에서 단말기 종류를 설정하십시오"),
              QStringLiteral(" 현재 지정된 단말기가 없습니다.")});
    return;
  }
  if (!m_decoder) return;
  // An empty query means there is nothing to send. A device's reply comes back later through
  // received() as a TestAnswer event.
  const QByteArray query = m_decoder->testQuery();
  if (!query.isEmpty()) writeToAll(query);
}

#include "moc_SerialCallerSource.cpp"
