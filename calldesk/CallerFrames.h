#pragma once
// The device side of the serial caller-ID models: the frames each model
// sends for a call and for its test answer. The stand-in device
// (tools/cidsim), the tests and the benchmark speak through these.
#include <QByteArray>

#include "CallerDecoders.h"

namespace callerframes {

// Model 4: start, the number's bytes and the end, each coded for the line
// (1..4).
QByteArray burumiCall(int line, const QByteArray& number);
// A test answer: "V" as its second byte.
QByteArray burumiTestAnswer();

// Model 5: 0x80 0x81, the length and the payload (type byte, 0x02, the
// number's length, the number) stored under the mask.
QByteArray callKeeperCall(const QByteArray& number, const CallKeeperDecoder::Mask& mask, char type = 0x04);
// Any payload, masked.
QByteArray callKeeperFrame(const QByteArray& payload, const CallKeeperDecoder::Mask& mask);
// A one-byte payload 0x20 (stored as it stands).
QByteArray callKeeperTestAnswer();

// Model 7: "S" + kind + line + stamp "MMDDHHMM" + number (15 bytes,
// blank-padded) + "E". Live calls are "I", stored calls "M".
QByteArray callStarCall(int line, const QByteArray& stamp, const QByteArray& number, bool stored = false);
QByteArray callStarTestAnswer();  // "SB...E"

// Model 8: STX + line + "I" + number (18 bytes, blank-padded) + ETX.
QByteArray usbCallStarCall(int line, const QByteArray& number);
QByteArray usbCallStarTestAnswer();  // STX " P" + 18 blanks + ETX

// Model 9: BEL + the text + CR LF. keyPhoneCall lays a plain line out:
// the line in characters 1-3, the number from character 7.
QByteArray keyPhoneLine(const QByteArray& text);
QByteArray keyPhoneCall(int line, const QByteArray& number);

// The call frame of a model ("4", "5", "7", "8", "9"); stored only for
// model 7. Empty for other models.
QByteArray callFrame(const QString& cidis, int line, const QByteArray& number, const CallKeeperDecoder::Mask& mask = {},
                     const QByteArray& stamp = "12311230", bool stored = false);
// The answer of a model to its test query (empty: the model has none).
QByteArray testAnswer(const QString& cidis);
// Whether bytes the host sent hold the model's test query.
bool isTestQuery(const QString& cidis, const QByteArray& sent);

}  // namespace callerframes
