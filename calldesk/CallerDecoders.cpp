/*
 * Turns raw serial bytes into call, test-answer and send events, with one state machine per device
 * model. The public decode strips NUL bytes where the model asks for it, then hands the chunk to
 * the model's own routine, which gathers bytes in state kept per port and pushes events as frames
 * complete. Frame fields are cut out by 1-based position, and wire text passes a printable-ASCII
 * filter before it enters an event. The factory and xCallerModel must know the same CIDIS values,
 * because a decoder whose model has decodes false drops its input.
 */
#include "CallerDecoders.h"

#include <algorithm>

#include "CallerSettings.h"
#include "text/xClock.h"
#include "text/xText.h"

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;

// Bytes from..to (1-based, inclusive) of a buffer; fewer when it is shorter.
QByteArray chars(const QByteArray& buffer, int from, int to) {
  // mid stops at the buffer's end, so positions 4..9 of "ABCDE" give "DE"; a start past the end
  // gives an empty array.
  if (from > buffer.size()) return QByteArray();
  return buffer.mid(from - 1, to - from + 1);
}

int intOf(const QByteArray& bytes) { return xStrToInt(xPrintableAscii(bytes)); }

// A time stamp of a frame as text: a byte that is not printable ASCII
// becomes a blank, so positions stay and the row stays writable.
QString stampText(const QByteArray& bytes) {
  QString s;
  s.reserve(bytes.size());
  // Bytes from 0x80 up fail this test whether char is signed (they are negative) or unsigned (they
  // exceed 0x7E).
  for (char c : bytes) s += (c >= 0x20 && c <= 0x7E) ? QLatin1Char(c) : QLatin1Char(' ');
  return s;
}

QString nowDateTime() { return xNow().toString(QStringLiteral("yyyy.MM.dd HH:mm")); }

// "YYYY.MM.DD HH:MM" of a year and an "MMDDHHMM" stamp.
QString stampDateTime(int year, const QString& stamp) {
  // Year 2025 and "03051407" give "2025.03.05 14:07". A stamp that is too short loses digits but
  // keeps the separators, since mid past the end yields nothing.
  return QString::number(year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('.') + stamp.mid(0, 2) +
         QLatin1Char('.') + stamp.mid(2, 2) + QLatin1Char(' ') + stamp.mid(4, 2) + QLatin1Char(':') + stamp.mid(6, 2);
}

}  // namespace

CallerModel xCallerModel(const QString& cidis) {
  // The branches set just what differs from the struct's defaults. An unlisted CIDIS keeps decodes
  // false, so decode() discards whatever its port delivers.
  CallerModel m;
  m.cidis = cidis;
  if (cidis == QLatin1String("4")) {
    m.deviceText = QStringLiteral(" 부르미 고객관리 CID 단말기가");
    m.testText = QStringLiteral(" 부르미 단말기가 시리얼포트 COM");
    m.decodes = true;
  } else if (cidis == QLatin1String("5")) {
    m.deviceText = QStringLiteral(" 콜키퍼 CID 단말기가");
    m.testText = QStringLiteral(" 콜키퍼(Call Keeper) 단말기가 시리얼포트 COM");
    m.baud = 1200;
    // NUL must stay here: the payload is stored under an XOR mask, so a plain byte equal to its
    // mask byte travels as 0x00. Dropping it would upset the length count and shift the mask for
    // the bytes after it.
    m.dropsNul = false;
    m.dtr = false;
    m.rts = true;
    m.decodes = true;
  } else if (cidis == QLatin1String("7")) {
    m.deviceText = QStringLiteral(" 콜스타 버퍼기능 단말기가");
    m.testText = QStringLiteral(" 콜스타 CID 단말기가 시리얼포트 COM");
    m.decodes = true;
  } else if (cidis == QLatin1String("8")) {
    m.deviceText = QStringLiteral(" 콜스타 USB전용 단말기가");
    m.testText = QStringLiteral(" USB 전용 콜스타 CID 단말기가 시리얼포트 COM");
    m.decodes = true;
  } else if (cidis == QLatin1String("9")) {
    m.deviceText = QStringLiteral(" 디지탈키폰 LDK50/100 시스템이");
    m.decodes = true;
  }
  return m;
}

QByteArray AckCallStarFrame() { return QByteArrayLiteral("SIE"); }
QByteArray SendBurumiQuery() { return QByteArrayLiteral("?"); }
QByteArray SendCallStarQuery() { return QByteArrayLiteral("SME"); }
QByteArray SendUsbCallStarQuery() {
  // Twenty bytes stand between STX and ETX, laid out like a call frame: a line position (blank
  // here), a kind letter and an 18-byte field.
  return QByteArray(1, STX) + QByteArrayLiteral(" P") + QByteArray(18, ' ') + QByteArray(1, ETX);
}

QStringList xCallerTestAnswerLines(const CallerModel& model, int port) {
  return {QString(), QStringLiteral(" 현재시간: ") + xNow().toString(QStringLiteral("HH:mm:ss")),
          model.testText + QString::number(port), QStringLiteral(" 에서 정상적으로 동작하고 있습니다.")};
}

QString xPrintableAscii(const QByteArray& bytes) {
  QString s;
  s.reserve(bytes.size());
  for (char c : bytes)
    if (c >= 0x20 && c <= 0x7E) s += QLatin1Char(c);
  return s;
}

// ---- common ------------------------------------------------------------------

void CallerDecoder::Frame::append(char b) {
  buffer.append(b);
  // The 257th byte empties the frame and clears started, so the tail of an overlong frame, its end
  // byte included, raises no call. Bytes that arrive without a start are collected too, and the
  // cap bounds those as well.
  if (buffer.size() > kBufferCap) reset();
}

int CallerDecoder::largestOf(const std::map<int, Frame>& frames) {
  int n = 0;
  for (const auto& [port, f] : frames) n = std::max(n, int(f.buffer.size()));
  return n;
}

void CallerDecoder::decode(int port, const QByteArray& chunk, CallerEvents& out) {
  if (!m_model.decodes) return;
  // Stripping comes before the model's routine, so a check by position, such as Burumi's second
  // byte, counts without the NULs.
  if (m_model.dropsNul && chunk.contains('\0')) {
    QByteArray clean = chunk;
    clean.removeIf([](char c) { return c == '\0'; });
    decodeChunk(port, clean, out);
  } else {
    decodeChunk(port, chunk, out);
  }
}

CallerEvents CallerDecoder::decode(int port, const QByteArray& chunk) {
  CallerEvents out;
  decode(port, chunk, out);
  return out;
}

void CallerDecoder::call(CallerEvents& out, int port, int line, const QString& dateTime, const QString& number,
                         const QString& buff) const {
  CallerEvent e;
  e.kind = CallerEvent::Kind::Call;
  e.port = port;
  e.line = line;
  e.dateTime = dateTime;
  e.number = number;
  e.buff = buff;
  out.push_back(std::move(e));
}

// The event carries just the kind and the port; the text to show is built separately by
// xCallerTestAnswerLines.
void CallerDecoder::testAnswer(CallerEvents& out, int port) const {
  CallerEvent e;
  e.kind = CallerEvent::Kind::TestAnswer;
  e.port = port;
  out.push_back(std::move(e));
}

// ---- model 4 -----------------------------------------------------------------

void BurumiDecoder::DecodeBurumiFrame(int port, const QByteArray& chunk, CallerEvents& out) {
  // The device's test answer is told by its chunk's second byte.
  if (chunk.size() >= 2 && chunk.at(1) == 'V') {
    // The whole chunk is taken as the answer. The line buffers stay untouched, so a call in
    // progress can go on with the next chunk.
    testAnswer(out, port);
    return;
  }
  std::array<Frame, 4>& lines = m_lines[port];
  for (char c : chunk) {
    const unsigned b = static_cast<unsigned char>(c);
    int line;
    unsigned value;
    if (b >= 0xD0) {
      line = 4;
      value = b - 0xC0;
    } else if (b >= 0x90) {
      line = 3;
      value = b - 0x80;
    } else if (b < 0x50) {
      line = 1;
      value = b;
    } else {
      line = 2;
      value = b - 0x40;
    }
    Frame& f = lines[size_t(line - 1)];
    if (value == 0x10) {
      f.start();
    } else if (value == 0x1F) {
      // An end byte without a start reports no call, but the stray bytes gathered so far are still
      // cleared below.
      if (f.started) call(out, port, line, nowDateTime(), xPrintableAscii(f.buffer));
      f.reset();
    } else {
      f.append(char(value));
    }
  }
}

int BurumiDecoder::largestBuffer() const {
  int n = 0;
  for (const auto& [port, lines] : m_lines)
    for (const Frame& f : lines) n = std::max(n, int(f.buffer.size()));
  return n;
}

// ---- model 5 -----------------------------------------------------------------

CallKeeperDecoder::Mask CallKeeperDecoder::maskFromSetting(const QString& text) {
  Mask m{};
  const QString t = text.trimmed();
  if (t.size() != 10) return m;
  // Parsed apart from m, so a bad pair anywhere gives the zero mask and not a half-filled one.
  Mask parsed{};
  for (int i = 0; i < 5; ++i) {
    bool ok = false;
    const uint v = t.mid(i * 2, 2).toUInt(&ok, 16);
    if (!ok) return m;
    parsed[size_t(i)] = static_cast<unsigned char>(v);
  }
  return parsed;
}

QString UnmaskCallKeeperNumber(const QByteArray& payload, const CallKeeperDecoder::Mask& mask) {
  QByteArray plain = payload;
  // XOR undoes itself, and the mask repeats every five bytes counted from the payload's start. A
  // stored 0x3B under mask byte 0x0A becomes 0x31, the digit 1.
  for (qsizetype k = 0; k < plain.size(); ++k) plain[k] = char(uchar(plain[k]) ^ mask[size_t(k % 5)]);
  const qsizetype at = plain.indexOf(char(0x02));
  if (at >= 0 && at + 1 < plain.size()) {
    // Plain bytes 04 02 03 31 32 33 have the marker at index 1 and length 3, which gives "123". A
    // length of 16 or more falls through to the zeros.
    const int n = uchar(plain[at + 1]);
    // The number is read only inside the payload, whatever its length says.
    if (n < 16) return xPrintableAscii(plain.mid(at + 2, n));
  }
  return QStringLiteral("0000000000");
}

QByteArray CallKeeperDecoder::testQuery() {
  // Nothing is sent for this model; the flag makes payloadComplete take the next payload ending in
  // 0x20 as the answer.
  m_testRequested = true;
  return QByteArray();
}

void CallKeeperDecoder::payloadComplete(int port, const Port& p, CallerEvents& out) {
  const QByteArray payload(reinterpret_cast<const char*>(p.payload.data()), p.length);
  // The last byte is compared as stored, before unmasking. back() needs a payload that is not
  // empty, which the length check in state 3 ensures. The first answer on any port uses up the
  // request; a one-byte payload that is not an answer is ignored.
  if (uchar(payload.back()) == 0x20 && m_testRequested) {
    testAnswer(out, port);
    m_testRequested = false;
  } else if (p.length != 1) {
    call(out, port, 1, nowDateTime(), UnmaskCallKeeperNumber(payload, m_mask));
  }
}

void CallKeeperDecoder::DecodeCallKeeperFrame(int port, const QByteArray& chunk, CallerEvents& out) {
  Port& p = m_ports[port];
  for (char c : chunk) {
    const unsigned b = static_cast<unsigned char>(c);
    switch (p.state) {
      case 1:
        if (b == 0x80) p.state = 2;
        break;
      case 2:
        p.state = b == 0x81 ? 3 : 1;
        break;
      case 3:
        // The upper bound also keeps count inside the 100-byte payload array, which is written
        // without a further check.
        if (b >= 1 && b <= 67) {
          p.state = 4;
          p.length = int(b);
          p.count = 0;
        } else {
          p.state = 1;
        }
        break;
      default:
        p.payload[size_t(p.count++)] = static_cast<unsigned char>(b);
        if (p.count >= p.length) {
          p.state = 1;
          payloadComplete(port, p, out);
        }
        break;
    }
  }
}

int CallKeeperDecoder::largestBuffer() const {
  int n = 0;
  // count is not cleared when a frame completes, only when the next length byte arrives, so this
  // may report the last finished payload.
  for (const auto& [port, p] : m_ports) n = std::max(n, p.count);
  return n;
}

// ---- model 7 -----------------------------------------------------------------

void CallStarDecoder::frameEnd(int port, const QByteArray& buffer, CallerEvents& out) {
  if (buffer.isEmpty()) return;
  const char kind = buffer.at(0);
  if (kind == 'B') {
    testAnswer(out, port);
    return;
  }
  if (kind != 'M' && kind != 'I') return;
  const int line = intOf(chars(buffer, 2, 2));
  if (line < 1 || line > 4) return;
  const QString number = xPrintableAscii(chars(buffer, 11, 25));
  // Read once, so that the date, the year and a PC-clock stamp come from the same moment even
  // around midnight.
  const QDateTime now = xNow();
  if (kind == 'M') {
    // A stored call: a stamp later in the year than today came last year.
    const QString stamp = stampText(chars(buffer, 3, 10));
    const QString today = now.toString(QStringLiteral("MMdd"));
    // Both sides are four characters of month and day, so text order is date order. On 2 January
    // 2025 a stored "1231" is later than "0102" and gets 2024.
    const int year = now.date().year() - (stamp.left(4) > today ? 1 : 0);
    call(out, port, line, stampDateTime(year, stamp), number, QStringLiteral("B"));
  } else {
    const QString stamp = m_usePcClock ? now.toString(QStringLiteral("MMddHHmm")) : stampText(chars(buffer, 3, 10));
    call(out, port, line, stampDateTime(now.date().year(), stamp), number);
  }
}

void CallStarDecoder::DecodeCallStarFrame(int port, const QByteArray& chunk, CallerEvents& out) {
  Frame& f = m_ports[port];
  for (char c : chunk) {
    if (c == 'S') {
      f.start();
    } else if (c == 'E') {
      CallerEvent ack;
      ack.kind = CallerEvent::Kind::SendToAll;
      ack.port = port;
      // The acknowledgement is queued ahead of the frame's own event and goes out for every end
      // byte, even if the frame turns out to be unusable.
      ack.bytes = AckCallStarFrame();
      out.push_back(std::move(ack));
      // An end without a start loses the rest of its chunk; the buffer
      // keeps what it holds.
      if (!f.started) return;
      frameEnd(port, f.buffer, out);
      f.reset();
    } else {
      f.append(c);
    }
  }
}

int CallStarDecoder::largestBuffer() const { return largestOf(m_ports); }

// ---- model 8 -----------------------------------------------------------------

void UsbCallStarDecoder::DecodeUsbCallStarFrame(int port, const QByteArray& chunk, CallerEvents& out) {
  Frame& f = m_ports[port];
  for (char c : chunk) {
    if (c == STX) {
      f.start();
    } else if (c == ETX) {
      if (!f.started) return;
      const QByteArray kind = chars(f.buffer, 2, 2);
      // The kind stands second, after the line position. The test answer has a blank line there,
      // so the line is read and range-checked for calls alone.
      if (kind == "P") {
        testAnswer(out, port);
      } else if (kind == "I") {
        const int line = intOf(chars(f.buffer, 1, 1));
        if (line >= 1 && line <= 4) call(out, port, line, nowDateTime(), xPrintableAscii(chars(f.buffer, 3, 20)));
      }
      f.reset();
    } else {
      f.append(c);
    }
  }
}

int UsbCallStarDecoder::largestBuffer() const { return largestOf(m_ports); }

// ---- model 9 -----------------------------------------------------------------

void KeyPhoneDecoder::DecodeKeyPhoneFrame(int port, const QByteArray& chunk, CallerEvents& out) {
  Frame& f = m_ports[port];
  for (char c : chunk) {
    if (c == 0x07) {
      f.start();
    } else if (c == 0x0A) {
      if (!f.started) return;
      // Trimming also removes leading blanks, so the columns below count from the first visible
      // character: in "002   5551234" the line is in 1-3 and the number starts at 7.
      const QByteArray text = f.buffer.trimmed();
      int line;
      QByteArray number;
      if (!text.startsWith("--")) {
        line = intOf(chars(text, 1, 3));
        number = chars(text, 7, 17);
      } else {
        line = intOf(chars(text, 13, 15));
        number = chars(text, 9, 19);
      }
      call(out, port, line, nowDateTime(), xPrintableAscii(number));
      f.reset();
    } else if (c != 0x0D) {
      f.append(c);
    }
  }
}

int KeyPhoneDecoder::largestBuffer() const { return largestOf(m_ports); }

// ---- factory -----------------------------------------------------------------

std::unique_ptr<CallerDecoder> xMakeCallerDecoder(const QString& cidis, bool usePcClock, const QString& mask) {
  // A new model needs a branch here and one in xCallerModel with decodes set, as each decoder
  // looks its model up by its own CIDIS literal.
  if (cidis == QLatin1String("4")) return std::make_unique<BurumiDecoder>();
  if (cidis == QLatin1String("5")) return std::make_unique<CallKeeperDecoder>(CallKeeperDecoder::maskFromSetting(mask));
  if (cidis == QLatin1String("7")) return std::make_unique<CallStarDecoder>(usePcClock);
  if (cidis == QLatin1String("8")) return std::make_unique<UsbCallStarDecoder>();
  if (cidis == QLatin1String("9")) return std::make_unique<KeyPhoneDecoder>();
  return nullptr;
}

std::unique_ptr<CallerDecoder> xMakeCallerDecoder(const CallerSettings& settings) {
  return xMakeCallerDecoder(settings.text(QStringLiteral("CIDIS")), settings.flag(QStringLiteral("MOSON")),
                            settings.text(QStringLiteral("CKMASK")));
}
