// The five serial decoders: one table of frames per model, each frame also
// fed byte by byte and cut at every position; random line noise.
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <random>

#include "CallerDecoders.h"
#include "CallerFrames.h"
#include "text/xClock.h"

namespace {

using Mask = CallKeeperDecoder::Mask;

// The recorder trims the number; the blanks of a fixed field stay here.
std::string render(const CallerEvent& e) {
  // A call without a buffer mark ends in a blank, which the expected strings must keep, as in
  // "[01] ". Test answers and bytes to send show no time.
  switch (e.kind) {
    case CallerEvent::Kind::Call:
      return "call p" + std::to_string(e.port) + " l" + std::to_string(e.line) + " " + e.dateTime.toStdString() + " [" +
             e.number.trimmed().toStdString() + "] " + e.buff.toStdString();
    case CallerEvent::Kind::TestAnswer:
      return "test p" + std::to_string(e.port);
    case CallerEvent::Kind::SendToAll:
      return "send " + e.bytes.toStdString();
  }
  return {};
}

std::vector<std::string> render(const CallerEvents& events) {
  std::vector<std::string> out;
  for (const CallerEvent& e : events) out.push_back(render(e));
  return out;
}

// Takes ints because values from 0x80 up would be a narrowing error in a braced list where char is
// signed. The cast keeps the low eight bits, and appending single chars keeps NUL bytes as well.
QByteArray bytes(std::initializer_list<int> list) {
  QByteArray b;
  for (int v : list) b += char(v);
  return b;
}

// One row of the frame table: the bytes to feed and the events they must give, in order. Rows
// leave out the trailing fields that keep their defaults.
struct Case {
  const char* name;
  const char* cidis;
  std::vector<QByteArray> chunks;  // fed to port 2 in order
  std::vector<std::string> events;
  // Two hex digits for each of the five mask bytes. Only the CallKeeper rows give frames that
  // depend on it.
  const char* mask = "0000000000";
  bool moson = false;
  bool armTest = false;     // the test button was pressed first
  // Such a row holds only for the chunks as given, because stray bytes cost the rest of their
  // chunk. Cut elsewhere, the good frame behind them could be decoded.
  bool chunkLevel = false;  // depends on how the bytes were cut
};

// The same five bytes as the text A55A3300FF. The frames are built with this constant and the
// decoder is given the text, so the two must be changed together.
const Mask kMask = {0xA5, 0x5A, 0x33, 0x00, 0xFF};

std::vector<Case> cases() {
  using namespace callerframes;
  // The clock of every case: 2027.01.02 10:20:30.
  return {
      {"burumi line 2", "4", {bytes({0x50, 0x70, 0x71, 0x5F})}, {"call p2 l2 2027.01.02 10:20 [01] "}},
      {"burumi lines 1 and 3 interleaved",
       "4",
       {bytes({0x10, 0x90, 0x30, 0xB0, 0x31, 0xB5, 0x32, 0xB6, 0x1F, 0x9F})},
       {"call p2 l1 2027.01.02 10:20 [012] ", "call p2 l3 2027.01.02 10:20 [056] "}},
      {"burumi line 4 with NUL bytes",
       "4",
       {bytes({0xD0, 0x00, 0xF0, 0xF1, 0x00, 0xDF})},
       {"call p2 l4 2027.01.02 10:20 [01] "}},
      {"burumi end without start",
       "4",
       {bytes({0x70, 0x71, 0x5F}), burumiCall(1, "0212345678")},
       {"call p2 l1 2027.01.02 10:20 [0212345678] "}},
      {"burumi test answer", "4", {burumiTestAnswer()}, {"test p2"}, "", false, false, true},
      {"callkeeper, zero mask", "5", {callKeeperCall("0212345678", {})}, {"call p2 l1 2027.01.02 10:20 [0212345678] "}},
      {"callkeeper under a mask",
       "5",
       {callKeeperCall("01012345678", kMask)},
       {"call p2 l1 2027.01.02 10:20 [01012345678] "},
       "A55A3300FF"},
      {"callkeeper length 0 and 68 resync",
       "5",
       {bytes({0x80, 0x81, 0x00}), bytes({0x80, 0x81, 68}), callKeeperCall("0311112222", {})},
       {"call p2 l1 2027.01.02 10:20 [0311112222] "}},
      {"callkeeper length 1 is dropped",
       "5",
       {bytes({0x80, 0x81, 0x01, 0x05}), callKeeperCall("0201", {})},
       {"call p2 l1 2027.01.02 10:20 [0201] "}},
      {"callkeeper number length past the payload",
       "5",
       {callKeeperFrame(bytes({4, 2, 15, '0', '1', '2'}), {})},
       {"call p2 l1 2027.01.02 10:20 [012] "}},
      {"callkeeper without 0x02",
       "5",
       {callKeeperFrame(bytes({4, 'A', 'B'}), {})},
       {"call p2 l1 2027.01.02 10:20 [0000000000] "}},
      {"callkeeper number length 16",
       "5",
       {callKeeperFrame(bytes({4, 2, 16, '1'}), {})},
       {"call p2 l1 2027.01.02 10:20 [0000000000] "}},
      {"callkeeper keeps NUL bytes",
       "5",
       {callKeeperFrame(bytes({0, 2, 3, '1', '2', '3'}), {})},
       {"call p2 l1 2027.01.02 10:20 [123] "}},
      {"callkeeper test answer", "5", {callKeeperTestAnswer()}, {"test p2"}, "0000000000", false, true},
      {"callkeeper 0x20 without a test is a call",
       "5",
       {callKeeperFrame(bytes({4, 2, 2, '1', ' '}), {})},
       {"call p2 l1 2027.01.02 10:20 [1] "}},
      {"callstar live",
       "7",
       {callStarCall(1, "12311230", "0212345678")},
       {"send SIE", "call p2 l1 2027.12.31 12:30 [0212345678] "}},
      {"callstar stored 12-31 on 01-02",
       "7",
       {callStarCall(3, "12311230", "01012345678", true)},
       {"send SIE", "call p2 l3 2026.12.31 12:30 [01012345678] B"}},
      {"callstar stored 01-01 on 01-02",
       "7",
       {callStarCall(4, "01010900", "0311112222", true)},
       {"send SIE", "call p2 l4 2027.01.01 09:00 [0311112222] B"}},
      {"callstar live with the PC clock",
       "7",
       {callStarCall(2, "12311230", "0212345678")},
       {"send SIE", "call p2 l2 2027.01.02 10:20 [0212345678] "},
       "",
       true},
      {"callstar lines 0 and 5",
       "7",
       {callStarCall(0, "12311230", "02"), callStarCall(5, "12311230", "02")},
       {"send SIE", "send SIE"}},
      {"callstar test answer", "7", {callStarTestAnswer()}, {"send SIE", "test p2"}},
      {"callstar E without S drops the rest of its chunk",
       "7",
       {QByteArray("12E") + callStarCall(1, "12311230", "0212345678")},
       {"send SIE"},
       "",
       false,
       false,
       true},
      {"callstar noise inside the number",
       "7",
       {QByteArray("SI1123112300\xFF"
                   "2\x80"
                   "12345678E")},
       {"send SIE", "call p2 l1 2027.12.31 12:30 [0212345678] "}},
      {"usb callstar", "8", {usbCallStarCall(3, "01098765432")}, {"call p2 l3 2027.01.02 10:20 [01098765432] "}},
      {"usb callstar lines 0 and 5", "8", {usbCallStarCall(0, "0212345678"), usbCallStarCall(5, "0212345678")}, {}},
      {"usb callstar test answer", "8", {usbCallStarTestAnswer()}, {"test p2"}},
      {"usb callstar ETX without STX",
       "8",
       {QByteArray("\x03") + usbCallStarCall(1, "02")},
       {},
       "",
       false,
       false,
       true},
      {"usb callstar noise inside the number",
       "8",
       {QByteArray("\x02"
                   "1I01\xFF"
                   "0\x80"
                   "1234\x03")},
       {"call p2 l1 2027.01.02 10:20 [0101234] "}},
      {"keyphone", "9", {keyPhoneCall(12, "01012345678")}, {"call p2 l12 2027.01.02 10:20 [01012345678] "}},
      {"keyphone dashes",
       "9",
       {keyPhoneLine("  --RING  02000051234  ")},
       {"call p2 l5 2027.01.02 10:20 [02000051234] "}},
      {"keyphone CR inside",
       "9",
       {QByteArray("\x07"
                   "003\r   0212\r345678\r\n")},
       {"call p2 l3 2027.01.02 10:20 [0212345678] "}},
  };
}

// Makes a decoder with no bytes waiting for each feeding. The test query has to come before the
// first byte, since without it a CallKeeper test answer is not reported as one.
std::unique_ptr<CallerDecoder> decoderFor(const Case& c) {
  auto d = xMakeCallerDecoder(QString::fromLatin1(c.cidis), c.moson, QString::fromLatin1(c.mask));
  if (c.armTest) d->testQuery();
  return d;
}

class CallerDecoders : public ::testing::Test {
 protected:
  // Frames without a date of their own are stamped from this clock. A date just after New Year
  // puts a stored 12-31 into the year before.
  xFixedClock clock{QDateTime(QDate(2027, 1, 2), QTime(10, 20, 30))};
};

TEST_F(CallerDecoders, FramesOfEveryModel) {
  for (const Case& c : cases()) {
    auto d = decoderFor(c);
    CallerEvents out;
    // One decoder takes all the chunks and adds its events to out, so a frame may begin in one
    // chunk and end in the next.
    for (const QByteArray& chunk : c.chunks) d->decode(2, chunk, out);
    EXPECT_EQ(render(out), c.events) << c.name;
  }
}

// A serial port may hand over a frame in pieces of any size, so the events must not depend on
// where the stream is divided. Each stream is fed whole, as single bytes, and in two parts.
TEST_F(CallerDecoders, SameEventsHoweverTheBytesArrive) {
  for (const Case& c : cases()) {
    if (c.chunkLevel) continue;
    QByteArray stream;
    for (const QByteArray& chunk : c.chunks) stream += chunk;
    {
      auto d = decoderFor(c);
      EXPECT_EQ(render(d->decode(2, stream)), c.events) << c.name << " whole";
    }
    {
      auto d = decoderFor(c);
      CallerEvents out;
      for (char b : stream) d->decode(2, QByteArray(1, b), out);
      EXPECT_EQ(render(out), c.events) << c.name << " byte by byte";
    }
    // Runs from 1 to size - 1 so that neither part is empty. The decoder is made anew for each cut
    // because bytes and flags left from the last one would change the result.
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
      auto d = decoderFor(c);
      CallerEvents out;
      d->decode(2, stream.left(cut), out);
      d->decode(2, stream.mid(cut), out);
      EXPECT_EQ(render(out), c.events) << c.name << " cut at " << cut;
    }
  }
}

TEST_F(CallerDecoders, StatePerPortAndPerLine) {
  // Two ports of one model, and two lines of one Burumi port, in turns.
  UsbCallStarDecoder usb;
  CallerEvents out;
  const QByteArray a = callerframes::usbCallStarCall(1, "0211112222");
  const QByteArray b = callerframes::usbCallStarCall(2, "0233334444");
  // Both frames are unfinished when the other port's bytes arrive, and they are cut at different
  // places, 5 and 7. Buffers shared between ports would mix the two numbers.
  usb.decode(1, a.left(5), out);
  usb.decode(3, b.left(7), out);
  usb.decode(1, a.mid(5), out);
  usb.decode(3, b.mid(7), out);
  EXPECT_EQ(render(out), (std::vector<std::string>{"call p1 l1 2027.01.02 10:20 [0211112222] ",
                                                   "call p3 l2 2027.01.02 10:20 [0233334444] "}));
}

TEST_F(CallerDecoders, MaskSetting) {
  EXPECT_EQ(CallKeeperDecoder::maskFromSetting(QStringLiteral("A55A3300FF")), kMask);
  EXPECT_EQ(CallKeeperDecoder::maskFromSetting(QStringLiteral(" a55a3300ff ")), kMask);
  // A bad setting gives the zero mask as a whole, never a partly read one: nine or eleven digits
  // are refused, and so are ten characters with a G or an x among them.
  for (const char* bad : {"", "A55A3300F", "A55A3300FFF", "A55A3300FG", "_", "0x5A3300FF"})
    EXPECT_EQ(CallKeeperDecoder::maskFromSetting(QString::fromLatin1(bad)), Mask{}) << bad;
  // A frame under the mask read without it gives no number.
  CallKeeperDecoder plain;
  const auto events = plain.decode(1, callerframes::callKeeperCall("0212345678", kMask));
  // The wrong mask does not break the framing: one event still comes out, only with another
  // number. A wrong setting therefore shows up as wrong numbers and not as silence.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].number, QStringLiteral("0212345678"));
}

TEST_F(CallerDecoders, QueriesAndTexts) {
  // 22 bytes in all: three at the start, 18 blanks and the closing 0x03. The blank after \x02 also
  // ends the hex escape in the literal.
  EXPECT_EQ(SendUsbCallStarQuery(), QByteArray("\x02 P") + QByteArray(18, ' ') + QByteArray("\x03"));
  EXPECT_EQ(SendCallStarQuery(), QByteArray("SME"));
  EXPECT_EQ(SendBurumiQuery(), QByteArray("?"));
  EXPECT_EQ(AckCallStarFrame(), QByteArray("SIE"));
  const CallerModel m5 = xCallerModel(QStringLiteral("5"));
  EXPECT_EQ(m5.baud, 1200);
  EXPECT_FALSE(m5.dtr);
  EXPECT_TRUE(m5.rts);
  EXPECT_FALSE(m5.dropsNul);
  const CallerModel m9 = xCallerModel(QStringLiteral("9"));
  EXPECT_EQ(m9.baud, 19200);
  EXPECT_TRUE(m9.dtr);
  EXPECT_FALSE(m9.rts);
  EXPECT_FALSE(xCallerModel(QStringLiteral("3")).decodes);
  // A model without a decoder gives a null pointer, so the caller has to test the result before
  // feeding bytes.
  EXPECT_EQ(xMakeCallerDecoder(QStringLiteral("3"), false, QString()), nullptr);
  // The first line is empty, the time comes from the fixed clock, and the port number 4 turns into
  // COM4.
  EXPECT_EQ(xCallerTestAnswerLines(xCallerModel(QStringLiteral("8")), 4),
            (QStringList{QString(), QStringLiteral(" 현재시간: 10:20:30"),
                         QStringLiteral(" USB 전용 콜스타 CID 단말기가 시리얼포트 COM4"),
                         QStringLiteral(" 에서 정상적으로 동작하고 있습니다.")}));
  // CallKeeper's test is a flag: it sends nothing and is cleared by the answer.
  CallKeeperDecoder ck;
  EXPECT_TRUE(ck.testQuery().isEmpty());
  EXPECT_TRUE(ck.testRequested());
  EXPECT_EQ(render(ck.decode(1, callerframes::callKeeperTestAnswer())), std::vector<std::string>{"test p1"});
  EXPECT_FALSE(ck.testRequested());
  // The same frame again, now with the flag cleared, gives neither a test answer nor a call.
  EXPECT_TRUE(ck.decode(1, callerframes::callKeeperTestAnswer()).empty());
}

TEST_F(CallerDecoders, LineNoiseNeverGrowsABufferAndAFrameStillDecodes) {
  for (const char* cidis : {"4", "5", "7", "8", "9"}) {
    auto d = xMakeCallerDecoder(QString::fromLatin1(cidis), false, QStringLiteral("0000000000"));
    // The seed fixes the order of the bytes but not their number: each model is fed for 500 ms, so
    // a faster machine gets further into the same sequence.
    std::mt19937 gen(4711);
    // The distribution is over int because the standard does not allow char types there; the
    // values are cast to char when appended.
    std::uniform_int_distribution<int> byte(0, 255), size(1, 64);
    QElapsedTimer timer;
    timer.start();
    CallerEvents out;
    long fed = 0;
    while (timer.elapsed() < 500) {
      QByteArray chunk;
      const int n = size(gen);
      for (int i = 0; i < n; ++i) chunk += char(byte(gen));
      // Noise can happen to form whole frames. Their events are thrown away here so that the list
      // does not grow with the bytes fed.
      out.clear();
      d->decode(1, chunk, out);
      fed += n;
      // Checked after every chunk, since a buffer that passed the cap and was emptied later would
      // go unseen at the end.
      ASSERT_LE(d->largestBuffer(), CallerDecoder::kBufferCap) << cidis << " after " << fed << " bytes";
    }
    // The good frame may first complete a frame the noise began (model 5
    // waits for its announced length); the next copy decodes.
    const QByteArray frame = callerframes::callFrame(QString::fromLatin1(cidis), 1, "0212345678");
    out.clear();
    for (int i = 0; i < 6; ++i) d->decode(1, frame, out);
    ASSERT_FALSE(out.empty()) << cidis;
    // Only the last event is judged: the first copies may have gone into completing a frame of
    // noise and given a wrong number.
    EXPECT_EQ(out.back().kind, CallerEvent::Kind::Call) << cidis;
    EXPECT_EQ(out.back().line, 1) << cidis;
    EXPECT_EQ(out.back().number.trimmed(), QStringLiteral("0212345678")) << cidis;
  }
}

}  // namespace
