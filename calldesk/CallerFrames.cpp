/*
 * Builds the byte sequences that the decoders take apart, so the two must change together.
 * callFrame and testAnswer choose a model's builder by CIDIS, and isTestQuery recognises the
 * host's query in what was sent. The builders do not check their arguments, so line numbers and
 * lengths must already fit the model.
 */
#include "CallerFrames.h"

namespace callerframes {

namespace {

// A byte value of model 4 coded for its line.
char burumiByte(int line, int value) {
  switch (line) {
    case 4:
      return char(value + 0xC0);
    case 3:
      return char(value + 0x80);
    case 2:
      return char(value + 0x40);
    default:
      return char(value);
  }
}

QByteArray padded(const QByteArray& text, int width) {
  // Cutting as well as filling keeps the fields that follow at their fixed positions.
  return text.size() >= width ? text.left(width) : text + QByteArray(width - text.size(), ' ');
}

}  // namespace

QByteArray burumiCall(int line, const QByteArray& number) {
  QByteArray f(1, burumiByte(line, 0x10));
  for (char c : number) f += burumiByte(line, uchar(c));
  f += burumiByte(line, 0x1F);
  return f;
}

// Must reach the decoder at the head of a chunk, because the V is looked for only as the chunk's
// second byte.
QByteArray burumiTestAnswer() { return QByteArrayLiteral("0V1.0\r\n"); }

QByteArray callKeeperFrame(const QByteArray& payload, const CallKeeperDecoder::Mask& mask) {
  QByteArray f("\x80\x81", 2);
  // The length travels unmasked, and the decoder accepts 1 to 67.
  f += char(payload.size());
  for (qsizetype k = 0; k < payload.size(); ++k) f += char(uchar(payload[k]) ^ mask[size_t(k % 5)]);
  return f;
}

QByteArray callKeeperCall(const QByteArray& number, const CallKeeperDecoder::Mask& mask, char type) {
  // The type must not be 0x02, since the decoder takes the first 0x02 as the number's marker. The
  // number may have at most 15 bytes, or it is read as zeros.
  QByteArray payload(1, type);
  payload += char(0x02);
  payload += char(number.size());
  payload += number;
  return callKeeperFrame(payload, mask);
}

// The decoder reports this only after testQuery() has armed it; otherwise the one-byte payload is
// ignored.
QByteArray callKeeperTestAnswer() { return QByteArray("\x80\x81\x01\x20", 4); }

QByteArray callStarCall(int line, const QByteArray& stamp, const QByteArray& number, bool stored) {
  // The line must be a single digit or the later columns shift. Neither stamp nor number may hold
  // S or E, which the decoder takes as frame bounds.
  return QByteArray("S") + (stored ? 'M' : 'I') + QByteArray::number(line) + padded(stamp, 8) + padded(number, 15) +
         'E';
}

QByteArray callStarTestAnswer() { return QByteArrayLiteral("SB-OK E"); }

QByteArray usbCallStarCall(int line, const QByteArray& number) {
  return QByteArray(1, 0x02) + QByteArray::number(line) + 'I' + padded(number, 18) + QByteArray(1, 0x03);
}

QByteArray usbCallStarTestAnswer() { return SendUsbCallStarQuery(); }

QByteArray keyPhoneLine(const QByteArray& text) { return QByteArray(1, 0x07) + text + "\r\n"; }

QByteArray keyPhoneCall(int line, const QByteArray& number) {
  return keyPhoneLine(QByteArray::number(line).rightJustified(3, '0') + "   " + number);
}

QByteArray callFrame(const QString& cidis, int line, const QByteArray& number, const CallKeeperDecoder::Mask& mask,
                     const QByteArray& stamp, bool stored) {
  if (cidis == QLatin1String("4")) return burumiCall(line, number);
  if (cidis == QLatin1String("5")) return callKeeperCall(number, mask);
  if (cidis == QLatin1String("7")) return callStarCall(line, stamp, number, stored);
  if (cidis == QLatin1String("8")) return usbCallStarCall(line, number);
  if (cidis == QLatin1String("9")) return keyPhoneCall(line, number);
  return QByteArray();
}

QByteArray testAnswer(const QString& cidis) {
  if (cidis == QLatin1String("4")) return burumiTestAnswer();
  if (cidis == QLatin1String("5")) return callKeeperTestAnswer();
  if (cidis == QLatin1String("7")) return callStarTestAnswer();
  if (cidis == QLatin1String("8")) return usbCallStarTestAnswer();
  return QByteArray();
}

bool isTestQuery(const QString& cidis, const QByteArray& sent) {
  // Searched for and not compared whole, as the sent bytes may hold other commands too, such as an
  // acknowledgement before the query.
  if (cidis == QLatin1String("4")) return sent.contains(SendBurumiQuery());
  if (cidis == QLatin1String("7")) return sent.contains(SendCallStarQuery());
  if (cidis == QLatin1String("8")) return sent.contains(SendUsbCallStarQuery());
  return false;
}

}  // namespace callerframes
