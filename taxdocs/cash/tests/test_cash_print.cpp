// Cash-receipt printing: the masked identity, the placeholders and the
// receipt printer's bytes on a pseudo-terminal and on a printer device file.
#include <gtest/gtest.h>

#include <QFile>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "CashTestSupport.h"
#include "testsupport/PtyDevice.h"
#include "testsupport/TestHome.h"
#include "print/xPrtOn.h"
#include "cash/ECashPrint.h"
#include "settings/xPortSink.h"
#include "settings/xPorts.h"

namespace {

using cashtest::addReceipt;
using cashtest::CashTable;

// Follows a cash receipt from masked identity to delivered bytes. ECashFillList takes the values
// from the current row, ECashEscPos merges them into template lines as a printer stream, and
// ECashSendToPrinter delivers that stream to a pseudo-terminal or a plain file. Expected streams
// are spelled out in hex, so a changed command byte fails here. Serial and parallel paths differ
// in the barcode line, so a stream has to be built for the path that will carry it.
TEST(CashPrint, IdentityMasking) {
  const std::pair<const char*, const char*> cases[] = {
      {"010-1234-5678", "010-****-5678"},
      {"0101234567", "010****567"},
      {"9001011234568", "900101*******"},
      {"123-45-67891", "12*-**-*7891"},
      {"9410-1234-5678-9012", "9410-1234-****-9012"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ECashMaskIdentity(c.first), QString::fromUtf8(c.second)) << c.first;
}

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

class CashPrintBytes : public ::testing::Test {
 protected:
  CashTable t;
  ftest::RecordingMessages messages;
  void SetUp() override {
    addReceipt(t.ds, {{"KVEC18", "1000-00001"},
                      {"KVEC04", "010-1234-5678"},
                      {"KVEC03", "개인"},
                      {"KVEC06", "10000"},
                      {"KVEC07", "1000"},
                      {"KVEC09", "11000"},
                      {"KVEC01", "2025.03.08"}});
    t.ds.table().goTop();
  }
  // Runs one template line through the full stream builder and cuts off the frame. The start is 6
  // bytes; the trailer is 13, five line ends (10) plus a 3-byte command. If either changes length,
  // these two numbers must follow.
  QByteArray lineBytes(const QString& line, TReceiptPath path = TReceiptPath::Serial) {
    const QByteArray all = ECashEscPos({line}, ECashFillList(t.ds), "1000-00001", path);
    return all.mid(6, all.size() - 6 - 13);  // without start and trailer
  }
};

// Command lines such as .LOGO1 and .CUT give their bytes with no line end, while text lines gain
// one. Commands are case-sensitive: .r2c2 goes out as plain text.
TEST_F(CashPrintBytes, LineRules) {
  EXPECT_EQ(lineBytes(".LOGO1"), hex("1c700100"));
  EXPECT_EQ(lineBytes(".CUT"), hex("1d564200"));
  EXPECT_EQ(lineBytes(".R2C2현금.R1C1"), hex("1d2112c7f6b1dd1d21000d0a"));
  EXPECT_EQ(lineBytes(".r2c2 abc"), QByteArray(".r2c2 abc\r\n"));
  EXPECT_EQ(lineBytes("번호 .EC04"), xPrintBytes("번호 010-****-5678") + "\r\n");
  EXPECT_EQ(lineBytes(".BARCO"), QByteArray(".BARCO\r\n"));
  EXPECT_EQ(lineBytes(".BARCO", TReceiptPath::Lpt), hex("1d683c1d6b470c") + "A1000-00001A");
  // The trailer must still follow when .EOF ends the template early; only the "b" behind it is
  // dropped.
  const QByteArray whole = ECashEscPos({"a", ".EOF", "b"}, {}, "", TReceiptPath::Serial);
  EXPECT_EQ(whole, hex("1b47011b4d30") + "a\r\n" + QByteArray("\r\n\r\n\r\n\r\n\r\n") + hex("1d5601"));
  QStringList hundred;
  for (int i = 1; i <= 100; ++i) hundred << QString::number(i);
  const QByteArray long_ = ECashEscPos(hundred, {}, "", TReceiptPath::Serial);
  EXPECT_TRUE(long_.contains("\r\n99\r\n"));
  EXPECT_FALSE(long_.contains("100"));
}

TEST_F(CashPrintBytes, SentToAPtyAndToTheParallelDevice) {
  odtest::PtyDevice pty;
  ASSERT_TRUE(pty.ok());
  TECashSet set;
  set.port = QString::fromStdString(pty.slavePath());
  set.baud = "57600";
  const QStringList lines = {".LOGO1", "현금영수증 .EC18", ".EC04", ".EC09", ".BARCO", ".EOF"};
  const QByteArray bytes = ECashEscPos(lines, ECashFillList(t.ds), "1000-00001", TReceiptPath::Serial);
  const std::string got = pty.readWhile([&] { EXPECT_TRUE(ECashSendToPrinter(set, bytes)); });
  // The logo command contains a zero byte; fromStdString goes by length, so the comparison does
  // not stop there.
  EXPECT_EQ(QByteArray::fromStdString(got), bytes);

  const QString device = QString::fromStdString(odtest::home()) + "/lp0";
  // The device file must exist before the send; once it is removed below, the same send has to
  // fail.
  QFile f(device);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ASSERT_TRUE(xSetPortDevice("LPT1", device));
  set.port = "LPT1";
  const QByteArray lpt = ECashEscPos(lines, ECashFillList(t.ds), "1000-00001", TReceiptPath::Lpt);
  EXPECT_TRUE(ECashSendToPrinter(set, lpt));
  EXPECT_EQ(ftest::readFile(device), lpt);
  EXPECT_TRUE(lpt.contains(hex("1d683c1d6b470c") + "A1000-00001A"));

  // A device that is not there: the message, nothing sent.
  QFile::remove(device);
  EXPECT_FALSE(ECashSendToPrinter(set, lpt));
  EXPECT_EQ(messages.messages.value(0), "LPT1 프린터가 연결되지 않습니다");
  set.port = QString::fromStdString(odtest::home()) + "/no-such-tty";
  EXPECT_FALSE(ECashSendToPrinter(set, bytes));
  EXPECT_EQ(messages.messages.value(1), "프린터가 연결되지 않습니다");
}

TEST(CashPrint, TestPrintAndSerialSpeeds) {
  const QByteArray pattern = hex("1b47011b4d30") + hex("1d2112") + xPrintBytes("세로2배+가로2배확대") + "\r\n\r\n" +
                             hex("1d2102") + xPrintBytes("세로2배확대") + "\r\n\r\n" + hex("1d2110") +
                             xPrintBytes("가로2배확대") + "\r\n\r\n" + hex("1d2100") + hex("c1a4bbf3c5a9b1e2") +
                             QByteArray("\r\n").repeated(7) + hex("1d5601");
  // A setting of 57600 is expected to open the line at 9600, while 115200 keeps its own speed.
  for (const auto& speed : {std::pair<const char*, speed_t>{"57600", B9600}, {"115200", B115200}}) {
    odtest::PtyDevice pty;
    ASSERT_TRUE(pty.ok());
    TECashSet set;  // PR1ON "N": the test print goes out all the same
    set.port = QString::fromStdString(pty.slavePath());
    set.baud = speed.first;
    speed_t seen = 0;
    // A failed ASSERT leaves only this lambda, not the test; seen then stays 0 and the checks
    // below fail too.
    const std::string got = pty.readWhile([&] {
      xPortSink probe;
      ASSERT_TRUE(probe.openSerial(set.port, set.baud));
      termios tio{};
      // Line settings belong to the terminal, not to a descriptor, so a second open can read the
      // speed while probe holds the port. O_NOCTTY keeps it from becoming the controlling
      // terminal.
      const int fd = ::open(pty.slavePath().c_str(), O_RDONLY | O_NOCTTY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(tcgetattr(fd, &tio), 0);
      seen = cfgetospeed(&tio);
      ::close(fd);
      probe.close();
      EXPECT_TRUE(ECashTestPrint(set));
    });
    EXPECT_EQ(seen, speed.second) << speed.first;
    EXPECT_EQ(QByteArray::fromStdString(got), pattern);
  }
}

}  // namespace
