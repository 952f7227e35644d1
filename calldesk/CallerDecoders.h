#pragma once
// The serial caller-ID devices: what each model is (speed, modem lines,
// texts), the bytes sent to it, and one decoder per model that turns the
// chunks a port delivers into events. A decoder is a plain object: (port,
// chunk) in, events out. Its state per port (and per line for the Burumi
// model) survives between chunks, so a frame may arrive in any number of
// reads.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <memory>
#include <vector>

class CallerSettings;

// One serial model (KVCALLER.INI [SET] CIDIS).
struct CallerModel {
  QString cidis;
  QString deviceText;  // " 콜스타 버퍼기능 단말기가", used in the pane lines
  QString testText;    // " 콜스타 CID 단말기가 시리얼포트 COM"; empty: no test answer
  int baud = 19200;
  bool dropsNul = true;
  bool dtr = true;
  bool rts = false;
  bool decodes = false;  // false: received chunks are discarded
};
CallerModel xCallerModel(const QString& cidis);

// Bytes sent to the devices.
QByteArray AckCallStarFrame();      // "SIE"
QByteArray SendBurumiQuery();       // "?"
QByteArray SendCallStarQuery();     // "SME"
QByteArray SendUsbCallStarQuery();  // STX, blank, "P", 18 blanks, ETX

// What a decoder hands on.
struct CallerEvent {
  enum class Kind { Call, TestAnswer, SendToAll };
  Kind kind = Kind::Call;
  int port = 0;
  int line = 0;
  QString dateTime;  // "YYYY.MM.DD HH:MM"
  QString number;    // printable ASCII of the number field
  QString buff;      // "B" for a stored call, else empty
  QByteArray bytes;  // SendToAll: written to every open port in use
};
using CallerEvents = std::vector<CallerEvent>;

// The pane lines of a device's test answer on a port: an empty line,
// " 현재시간: HH:MM:SS" (clock seam), the model's test text + port, and
// " 에서 정상적으로 동작하고 있습니다.".
QStringList xCallerTestAnswerLines(const CallerModel& model, int port);

// The text of a number field: only its printable ASCII bytes, so line
// noise can never make the row unwritable.
QString xPrintableAscii(const QByteArray& bytes);

// The five decoders share this interface. NUL bytes are dropped before
// decoding for every model that discards them (all but CallKeeper).
class CallerDecoder {
 public:
  virtual ~CallerDecoder() = default;
  // No frame is this long: a buffer that grows past it without its end
  // byte is dropped, and the decoder waits for the next start.
  static constexpr int kBufferCap = 256;

  void decode(int port, const QByteArray& chunk, CallerEvents& out);
  CallerEvents decode(int port, const QByteArray& chunk);
  // The test button: arms what the model needs (CallKeeper's flag); the
  // query bytes to send are returned (empty: nothing to send).
  virtual QByteArray testQuery() = 0;
  const CallerModel& model() const { return m_model; }
  // The largest buffer of any port and line (tests watch the cap).
  virtual int largestBuffer() const = 0;

 protected:
  explicit CallerDecoder(const QString& cidis) : m_model(xCallerModel(cidis)) {}
  virtual void decodeChunk(int port, const QByteArray& chunk, CallerEvents& out) = 0;
  void call(CallerEvents& out, int port, int line, const QString& dateTime, const QString& number,
            const QString& buff = QString()) const;
  void testAnswer(CallerEvents& out, int port) const;

  // A text buffer with its started flag.
  struct Frame {
    QByteArray buffer;
    bool started = false;
    void start() {
      started = true;
      buffer.clear();
    }
    void reset() {
      started = false;
      buffer.clear();
    }
    // Appends one byte; past the cap the frame is dropped.
    void append(char b);
  };
  static int largestOf(const std::map<int, Frame>& frames);

 private:
  CallerModel m_model;
};

// Model "4": up to four lines on one port, the line coded in the high bits
// of every byte.
class BurumiDecoder : public CallerDecoder {
 public:
  BurumiDecoder() : CallerDecoder(QStringLiteral("4")) {}
  void DecodeBurumiFrame(int port, const QByteArray& chunk, CallerEvents& out);
  QByteArray testQuery() override { return SendBurumiQuery(); }
  int largestBuffer() const override;

 protected:
  void decodeChunk(int port, const QByteArray& chunk, CallerEvents& out) override {
    DecodeBurumiFrame(port, chunk, out);
  }

 private:
  std::map<int, std::array<Frame, 4>> m_lines;
};

// Model "5": frames 0x80 0x81, a length 1..67 and a payload stored under a
// five-byte mask (KVCALLER.INI [SET] CKMASK, ten hex digits).
class CallKeeperDecoder : public CallerDecoder {
 public:
  using Mask = std::array<unsigned char, 5>;
  explicit CallKeeperDecoder(const Mask& mask = Mask{}) : CallerDecoder(QStringLiteral("5")), m_mask(mask) {}
  void DecodeCallKeeperFrame(int port, const QByteArray& chunk, CallerEvents& out);
  QByteArray testQuery() override;
  int largestBuffer() const override;
  bool testRequested() const { return m_testRequested; }
  // Every port back to state 1 (the call-log window's creation).
  void resetPorts() { m_ports.clear(); }

  // The mask of a CKMASK text; a malformed text gives the zero mask.
  static Mask maskFromSetting(const QString& text);

 protected:
  void decodeChunk(int port, const QByteArray& chunk, CallerEvents& out) override {
    DecodeCallKeeperFrame(port, chunk, out);
  }

 private:
  struct Port {
    int state = 1;
    int length = 0;
    int count = 0;
    std::array<unsigned char, 100> payload{};
  };
  void payloadComplete(int port, const Port& p, CallerEvents& out);
  Mask m_mask;
  std::map<int, Port> m_ports;
  bool m_testRequested = false;  // common to all ports
};

// The number of a CallKeeper payload: unmasked, the bytes after the first
// 0x02 and its length byte (below 16), read only inside the payload;
// "0000000000" without them.
QString UnmaskCallKeeperNumber(const QByteArray& payload, const CallKeeperDecoder::Mask& mask);

// Model "7": "S" ... "E" frames, live ("I") and stored ("M") calls.
class CallStarDecoder : public CallerDecoder {
 public:
  // usePcClock: MOSON, live calls take the PC's clock.
  explicit CallStarDecoder(bool usePcClock = false) : CallerDecoder(QStringLiteral("7")), m_usePcClock(usePcClock) {}
  void DecodeCallStarFrame(int port, const QByteArray& chunk, CallerEvents& out);
  QByteArray testQuery() override { return SendCallStarQuery(); }
  int largestBuffer() const override;

 protected:
  void decodeChunk(int port, const QByteArray& chunk, CallerEvents& out) override {
    DecodeCallStarFrame(port, chunk, out);
  }

 private:
  void frameEnd(int port, const QByteArray& buffer, CallerEvents& out);
  bool m_usePcClock;
  std::map<int, Frame> m_ports;
};

// Model "8": STX ... ETX frames.
class UsbCallStarDecoder : public CallerDecoder {
 public:
  UsbCallStarDecoder() : CallerDecoder(QStringLiteral("8")) {}
  void DecodeUsbCallStarFrame(int port, const QByteArray& chunk, CallerEvents& out);
  QByteArray testQuery() override { return SendUsbCallStarQuery(); }
  int largestBuffer() const override;

 protected:
  void decodeChunk(int port, const QByteArray& chunk, CallerEvents& out) override {
    DecodeUsbCallStarFrame(port, chunk, out);
  }

 private:
  std::map<int, Frame> m_ports;
};

// Model "9": the key-phone system's text lines, BEL ... LF.
class KeyPhoneDecoder : public CallerDecoder {
 public:
  KeyPhoneDecoder() : CallerDecoder(QStringLiteral("9")) {}
  void DecodeKeyPhoneFrame(int port, const QByteArray& chunk, CallerEvents& out);
  QByteArray testQuery() override { return QByteArray(); }
  int largestBuffer() const override;

 protected:
  void decodeChunk(int port, const QByteArray& chunk, CallerEvents& out) override {
    DecodeKeyPhoneFrame(port, chunk, out);
  }

 private:
  std::map<int, Frame> m_ports;
};

// The decoder of a CIDIS value with its settings (MOSON, CKMASK); nullptr
// for a value that names no serial model.
std::unique_ptr<CallerDecoder> xMakeCallerDecoder(const CallerSettings& settings);
std::unique_ptr<CallerDecoder> xMakeCallerDecoder(const QString& cidis, bool usePcClock, const QString& mask);
