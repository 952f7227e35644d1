// Receipts on the receipt printers: the bytes of the direct path (golden
// files read back from a pseudo-terminal and from a file standing in for
// LPT1), the driver path through the scripted page set-up, the failures,
// and the day's lists on the serial printers.
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "BoardTestSupport.h"
#include "testsupport/PtyDevice.h"
#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "settings/xIniFile.h"
#include "settings/xPorts.h"
#include "settings/xPortSink.h"
#include "delivery/uDQDayBill.h"
#include "delivery/uDQDayPrint.h"
#include "setup/uDQSet.h"
#include "testsupport/TestPaths.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
// The bytes a printer gets for a text, for comparing with raw output.
QByteArray cp(const char* s) { return xToCP949(QString::fromUtf8(s)); }
// Takes the length from the literal, so sequences with a zero byte such as "\x1C\x70\x01\x00" stay
// whole. A plain const char* would end at the zero.
QByteArray operator""_b(const char* s, size_t n) { return QByteArray(s, qsizetype(n)); }

// An afternoon time, so that ".WTIME" has to turn 13 into "PM 01시".
const QDateTime kReceiptAt(QDate(2025, 3, 8), QTime(13, 5));

// A layout file in the data root's sys folder, CP949 with CR LF.
void writeLayout(const QString& name, const QStringList& lines) {
  QByteArray bytes = xToCP949(lines.join("\r\n") + "\r\n");
  ftest::writeFile(xServerPath() + "/sys/" + name, bytes);
}

// One slot of an order. For slot n, code, price, qty, name and kind go to the fields DQDn1, DQDn2,
// DQDn3, DQDn4 and DQDn5.
struct Item {
  QString code, name;
  int price = 0, qty = 0;
  QString kind;
};

// The test customer and one order of the test day with the given items.
void addFixtureOrder(const std::vector<Item>& items, qint64 total, int rate = 0, qint64 discount = 0,
                     qint64 guestTotal = 123456, bool withGuest = true) {
  btest::ensureRoot();
  // With withGuest false the order still names customer 7, but no such customer is written.
  if (withGuest) {
    xDataSet dqm;
    OpenDQMTable(xServerPath(), dqm, true);
    dqm.table().appendBlank();
    // The key is padded to 10 columns exactly as in DQD01 below. The two must match for the order
    // to find its customer.
    dqm.setFieldText("KVM05", xPadLeft("7", 10));
    dqm.setFieldText("KVM01", u("홍길동"));
    dqm.setFieldText("KVM34", "02  -1234-5678");
    dqm.setFieldText("KVM12", "010-9876-5432");
    dqm.setFieldText("KVM32", u("서울특별시 강남구 역삼동"));
    dqm.setFieldText("KVM33", u("123-45 행복아파트 101동 1203호"));
    dqm.setFieldText("DQM07", u("본관 3층"));
    dqm.table().replace("DQM03", static_cast<double>(guestTotal));
    dqm.table().replace("DQM18", 4500.0);
    dqm.table().commit();
  }
  QDir().mkpath(xServerPath() + "/DATA");
  xDataSet day;
  OpenDayTable(xServerPath(), day, true, btest::dayName());
  xbase::Table& t = day.table();
  t.appendBlank();
  t.replace("DQD00", 1);
  day.setFieldText("DQD01", xPadLeft("7", 10));
  // Name, phones and address on the order differ from those on the customer, so a test can tell
  // which of the two a receipt was filled from.
  day.setFieldText("DQD1G", u("김주문"));
  day.setFieldText("DQD1I", u("부산광역시 해운대구"));
  day.setFieldText("DQD1J", u("우동 1번지"));
  day.setFieldText("DQD1K", "051-111-2222");
  day.setFieldText("DQD1L", "010-3333-4444");
  day.setFieldText("DQD04", "13:02");
  day.setFieldText("DQD1Q", "250308-0001");
  t.replace("DQD09", rate);
  t.replace("DQD1A", static_cast<double>(discount));
  t.replace("DQD10", static_cast<double>(total));
  // One character per slot, 14 in all, so items must not hold more than 14 entries. The tenth item
  // goes to the fields DQDA1 to DQDA5.
  const char* slotChars = "123456789ABCDE";
  for (size_t i = 0; i < items.size(); ++i) {
    const QString s = QString("DQD") + QLatin1Char(slotChars[i]);
    day.setFieldText(s + "1", items[i].code);
    t.replace((s + "2").toStdString(), items[i].price);
    t.replace((s + "3").toStdString(), items[i].qty);
    day.setFieldText(s + "4", items[i].name);
    day.setFieldText(s + "5", items[i].kind);
  }
  // Committed before the code under test opens the day table through a set of its own.
  t.commit();
}

// The amounts add up to the 11500 the tests pass as total: 2 x 6,000 + 500 - 1,000, the coupon
// counting as negative. The second item has no code on purpose.
const std::vector<Item> kThreeItems = {
    {"1", u("짜장면"), 6000, 2, ""}, {"", u("단무지추가"), 500, 1, ""}, {"C1", u("할인쿠폰"), 1000, 1, u("쿠폰")}};

// Starts from the stored settings and overrides what the direct path needs. The second printer is
// on only when a port is given for it, and form "0" leads to DQPRT#02.TXT.
TDQSet directSettings(const QString& port1, const QString& port2 = QString()) {
  TDQSet s = LoadDQSet();
  s.PR1ON = true;
  s.P1Port = port1;
  s.P1Baud = "9600";
  s.PR2ON = !port2.isEmpty();
  s.P2Port = port2;
  s.P2Baud = "57600";
  s.B1FORM = "0";
  s.B2FORM = "0";
  return s;
}

void printReceipt(const TDQSet& s, const QString& orderNo = "250308-0001") {
  TFormDQDayPrint p;
  p.OrderDate = btest::kDay;
  p.OrderNo = orderNo;
  p.Settings = s;
  p.PrintReceipt(u("영수증"));
}

QByteArray fromHexFile(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives no bytes, so a missing golden file shows up as a difference
  // in expectGolden.
  if (!f.open(QIODevice::ReadOnly)) return {};
  QByteArray hex = f.readAll();
  hex.replace(' ', "").replace('\n', "").replace('\r', "");
  return QByteArray::fromHex(hex);
}

// Compares with a committed golden file; a missing or different file leaves
// the actual bytes beside the test binary for review.
void expectGolden(const QByteArray& actual, const char* name) {
  const QByteArray want = fromHexFile(QString(ORDERS_FIXTURES) + "/" + name);
  if (want != actual) {
    // Without TEST_BINARY_DIR in the environment the bytes go to the temporary folder.
    QFile out(qEnvironmentVariable("TEST_BINARY_DIR", QDir::tempPath()) + "/" + name);
    if (out.open(QIODevice::WriteOnly)) {
      const QByteArray hex = actual.toHex(' ');
      // Each byte takes three characters, two digits and a blank, so 48 characters are 16 bytes.
      // Taking 47 drops the trailing blank. fromHexFile can read the result back, as it strips
      // blanks and line ends.
      for (qsizetype i = 0; i < hex.size(); i += 48) out.write(hex.mid(i, 47) + "\n");
    }
  }
  EXPECT_EQ(want.toHex(' ').toStdString(), actual.toHex(' ').toStdString()) << name;
}

// Mixes commands, placeholders and plain text. The line after ".EOF" must not reach the printer.
const QStringList kGoldenLayout = {"  .LOGO1 " + u("환영"),
                                   ".R2C2" + u("주문") + ".R1C1",
                                   u("고객: ") + ".KVM01",
                                   u("전화: ") + ".TELE",
                                   ".ADDR51",
                                   ".ADDR52",
                                   ".WTIME",
                                   ".DQD10",
                                   ".JMLIST",
                                   ".CUT",
                                   ".EOF",
                                   u("보이지 않는 줄")};

}  // namespace

TEST(Receipt, SerialReceiptMatchesTheGoldenBytes) {
  ftest::RecordingMessages msgs;
  xFixedClock clock(kReceiptAt);
  addFixtureOrder(kThreeItems, 11500);
  writeLayout("DQPRT#02.TXT", kGoldenLayout);
  odtest::PtyDevice printer;
  ASSERT_TRUE(printer.ok());
  // The print runs inside readWhile, which gathers what arrives on the pseudo-terminal. The
  // printer port is simply the path of its slave side.
  const std::string got =
      printer.readWhile([&] { printReceipt(directSettings(QString::fromStdString(printer.slavePath()))); });
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("|").toStdString();
  expectGolden(QByteArray::fromStdString(got), "receipt-serial.hex");
}

TEST(Receipt, Lpt1ReceiptHasItsColumnsAndTheBarcode) {
  ftest::RecordingMessages msgs;
  xFixedClock clock(kReceiptAt);
  addFixtureOrder(kThreeItems, 11500);
  writeLayout("DQPRT#02.TXT", {".JMLIST3", ".JMLISN", ".BARCO", ".R1C2" + u("끝"), ".EOF"});
  const QString lpt = xServerPath() + "/lp0";
  ftest::writeFile(lpt, QByteArray());
  ASSERT_TRUE(xSetPortDevice("LPT1", lpt));
  printReceipt(directSettings("LPT1"));
  QFile f(lpt);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray got = f.readAll();
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("|").toStdString();
  expectGolden(got, "receipt-lpt1.hex");
  // 0x0D is the length of the barcode data: 11 characters of order number and an "A" at each end
  // make 13. The literal is split because "\x0DA" would be read as one longer hex escape.
  EXPECT_TRUE(
      got.contains("\x1D\x68\x3C\x1D\x6B\x47\x0D"
                   "A250308-0001A"_b));
}

TEST(Receipt, LineRules) {
  TReceiptSource src;
  src.orderDate = btest::kDay;
  src.guest = {{"KVM34", "02  -1234-5678"}, {"KVM12", "010 1234 5678"}};
  // A serial receipt opens with these six bytes and closes with five empty lines and the cut.
  // body() checks both and strips them, so the cases below show just what their layout line
  // produced.
  const QByteArray start = "\x1B\x47\x01\x1B\x4D\x30"_b;
  const QByteArray end = QByteArray("\r\n").repeated(5) + "\x1D\x56\x01"_b;
  auto body = [&](const QStringList& layout, const QDateTime& at = kReceiptAt) {
    const QByteArray all = ReceiptRenderer(layout, src, at, TReceiptPath::Serial);
    EXPECT_TRUE(all.startsWith(start));
    EXPECT_TRUE(all.endsWith(end));
    return all.mid(start.size(), all.size() - start.size() - end.size());
  };
  // The logo command swallows the rest of its line. Neither the text after it nor a line end is
  // sent.
  EXPECT_EQ(body({"  .LOGO1 " + u("환영"), ".EOF"}), "\x1C\x70\x01\x00"_b);
  // Size commands are replaced where they stand, so the text between them is enclosed by the two
  // sequences and the line end follows the reset.
  EXPECT_EQ(body({".R2C2" + u("주문") + ".R1C1", ".EOF"}), "\x1D\x21\x12\xC1\xD6\xB9\xAE\x1D\x21\x00\r\n"_b);
  // Commands are also known in small letters. The literal is split so that the "A" does not join
  // the hex escape before it.
  EXPECT_EQ(body({".r2c2A", ".EOF"}),
            "\x1D\x21\x12"
            "A\r\n"_b);
  // The blanks used to fill up the area code are dropped: "02  -1234-5678" becomes "02-1234-5678".
  EXPECT_EQ(body({".TELE", ".EOF"}), "02-1234-5678\r\n");
  // With "123456" in KVM34 the number is taken from KVM12 instead, again without its blanks.
  src.guest["KVM34"] = "123456";
  EXPECT_EQ(body({".TELE", ".EOF"}), "01012345678\r\n");
  // Half past midnight is hour 12 AM and not 0. The minutes are not printed.
  EXPECT_EQ(body({".WTIME", ".EOF"}, QDateTime(btest::kDay, QTime(0, 30))), cp("AM 12시\r\n"));
  EXPECT_EQ(body({".WTIME", ".EOF"}), cp("PM 01시\r\n"));
  // Placeholders that hold another are filled whole.
  EXPECT_EQ(body({".WDATE", ".EOF"}), cp("2025.03.08(음2025.02.09)\r\n"));
  // Without ".EOF" the three lines come out, then 96 empty ones.
  EXPECT_EQ(body({"a", "b", "c"}), "a\r\nb\r\nc\r\n" + QByteArray("\r\n").repeated(96));
  // ".BARCO" is an ordinary line on the serial path.
  EXPECT_EQ(body({"x.BARCO", ".EOF"}), "x.BARCO\r\n");

  // The test pattern shares the opening bytes with a receipt but feeds seven line ends before the
  // cut, the first of which ends the last text line.
  EXPECT_EQ(xReceiptTestPattern(),
            "\x1B\x47\x01\x1B\x4D\x30"
            "\x1D\x21\x12"_b +
                cp("세로2배+가로2배확대") + "\r\n\r\n" + "\x1D\x21\x02"_b + cp("세로2배확대") + "\r\n\r\n" +
                "\x1D\x21\x10"_b + cp("가로2배확대") + "\r\n\r\n" + "\x1D\x21\x00"_b +
                "\xC1\xA4\xBB\xF3\xC5\xA9\xB1\xE2"_b + QByteArray("\r\n").repeated(7) + "\x1D\x56\x01"_b);

  // Blanks around the number are ignored. "0" means the .TXT file, while other numbers become a
  // three-digit extension, so "5" gives .005.
  for (const auto& [number, file] : std::vector<std::pair<QString, QString>>{
           {"0", "DQPRT#02.TXT"}, {" 0 ", "DQPRT#02.TXT"}, {"56", "DQPRT#02.056"}, {"5", "DQPRT#02.005"}})
    EXPECT_EQ(xReceiptLayoutFile(number), file) << number.toStdString();
}

TEST(Receipt, LineAmountsAndTheDiscountSpread) {
  TReceiptSource src;
  // Fills the five fields of one slot. The code is a dummy "X", as the amounts come from price,
  // quantity and kind.
  auto set = [&src](const char* slot, const QString& name, int price, int qty, const QString& kind) {
    src.order[QString("DQD%1%2").arg(slot).arg(1)] = "X";
    src.order[QString("DQD%1%2").arg(slot).arg(2)] = QString::number(price);
    src.order[QString("DQD%1%2").arg(slot).arg(3)] = QString::number(qty);
    src.order[QString("DQD%1%2").arg(slot).arg(4)] = name;
    src.order[QString("DQD%1%2").arg(slot).arg(5)] = kind;
  };
  set("1", "a", 1000, 2, u("쿠폰"));
  set("2", "b", 2500, 1, u("적용"));
  set("3", "c", 325, 1, u("적용"));
  set("4", "d", 700, 3, u("무료"));
  set("5", "e", 700, 3, "");
  src.order["DQD09"] = "10";
  TReceiptItems it = xReceiptItems(src);
  EXPECT_EQ(it[0].amount, -2000);
  EXPECT_EQ(it[1].amount, 2250);
  EXPECT_EQ(it[3].amount, 0);
  EXPECT_EQ(it[4].amount, 2100);
  src.order["DQD09"] = "22";
  // 78 % of 325 is 253.5, and the half won is dropped.
  EXPECT_EQ(xReceiptItems(src)[2].amount, 253);

  // A fixed discount in DQD1A is used up slot by slot over the "적용" lines. The first takes 2,000
  // of the 3,000 and falls to 0, and the remaining 1,000 brings the second from 5,000 to 4,000.
  TReceiptSource d;
  d.order = {{"DQD11", "X"},       {"DQD12", "2000"},    {"DQD13", "1"},    {"DQD14", "a"},
             {"DQD15", u("적용")}, {"DQD21", "X"},       {"DQD22", "5000"}, {"DQD23", "1"},
             {"DQD24", "b"},       {"DQD25", u("적용")}, {"DQD1A", "3000"}};
  it = xReceiptItems(d);
  EXPECT_EQ(it[0].amount, 0);
  EXPECT_EQ(it[1].amount, 4000);
}

TEST(Receipt, PortFailuresLeaveTheOtherPrinter) {
  ftest::RecordingMessages msgs;
  xFixedClock clock(kReceiptAt);
  addFixtureOrder(kThreeItems, 11500);
  writeLayout("DQPRT#02.TXT", {".KVM01", ".EOF"});
  odtest::PtyDevice kitchen;
  // The first port does not exist and the second is the kitchen. One message appears, and the
  // second receipt is still printed.
  const std::string got = kitchen.readWhile([&] {
    printReceipt(directSettings(xServerPath() + "/no-such-tty", QString::fromStdString(kitchen.slavePath())));
  });
  EXPECT_EQ(msgs.messages, QStringList{u("프린터가 연결되지 않습니다")});
  EXPECT_TRUE(QByteArray::fromStdString(got).contains(cp("홍길동")));
  // LPT1 that is not there.
  msgs.messages.clear();
  // LPT1 has a message of its own, different from the one for a serial port.
  ASSERT_TRUE(xSetPortDevice("LPT1", xServerPath() + "/no-such-lp"));
  printReceipt(directSettings("LPT1"));
  EXPECT_EQ(msgs.messages, QStringList{u("LPT1 프린터가 연결되지 않습니다")});
  // A failed print must not leave a plain file where the device should be.
  EXPECT_FALSE(QFile::exists(xServerPath() + "/no-such-lp"));
}

TEST(Receipt, SerialSpeeds) {
  // Blanks are trimmed. Text that is no number, an empty text and 57600 all fall back to 9600, so
  // the second printer in directSettings runs at 9600 as well.
  for (const auto& [text, speed] : std::vector<std::pair<QString, int>>{{"9600", 9600},
                                                                        {" 19200 ", 19200},
                                                                        {"115200", 115200},
                                                                        {"1200", 1200},
                                                                        {"57600", 9600},
                                                                        {"", 9600},
                                                                        {"abc", 9600}})
    EXPECT_EQ(xSerialSpeed(text), speed) << text.toStdString();
}

TEST(Receipt, MissingOrderAndMissingCustomer) {
  ftest::RecordingMessages msgs;
  xFixedClock clock(kReceiptAt);
  addFixtureOrder(kThreeItems, 11500, 0, 0, 0, /*withGuest=*/false);
  writeLayout("DQPRT#02.TXT", {".KVM01 .KVM34 .KVM12", ".ADDR51", ".EOF"});
  odtest::PtyDevice printer;
  const QString port = QString::fromStdString(printer.slavePath());
  // No order of the day has this number, so the print ends with the message and not one byte is
  // sent.
  std::string got = printer.readWhile([&] { printReceipt(directSettings(port), "250308-0099"); });
  EXPECT_EQ(msgs.messages, QStringList{u("해당 접수번호가 삭제되었습니다 250308-0099")});
  EXPECT_TRUE(got.empty());

  msgs.messages.clear();
  // A missing customer is reported too, but here the receipt still comes out.
  got = printer.readWhile([&] { printReceipt(directSettings(port)); });
  EXPECT_EQ(msgs.messages, QStringList{u("해당 고객정보가 삭제되었습니다. 확인바랍니다")});
  const QByteArray bytes = QByteArray::fromStdString(got);
  // KVM01, KVM34 and KVM12 are filled from the order's own DQD1G, DQD1K and DQD1L.
  EXPECT_TRUE(bytes.contains(cp("김주문 051-111-2222 010-3333-4444"))) << bytes.toStdString();
  // The address line breaks between characters. Seven Hangul of two bytes and one blank make 15
  // bytes, and the next character would make 17.
  EXPECT_TRUE(bytes.contains(cp("부산광역시 해운\r\n"))) << bytes.toStdString();
}

TEST(Receipt, ClientPcPrintsLayout56Locally) {
  ftest::RecordingMessages msgs;
  xFixedClock clock(kReceiptAt);
  // A data root written "//..." (a share); on this PC the path still opens.
  const QString root = "/" + xServerPath();
  xEnsureLogFolder();
  ASSERT_TRUE(xIniWrite(xLogFile("KVUSER.INI"), "SERVER", "ServerName", root));
  // Proves that the new root from the ini file is in force before any data is written below it.
  ASSERT_TRUE(xServerPath().startsWith("//"));
  addFixtureOrder(kThreeItems, 11500);
  writeLayout("DQPRT#02.056", {".KVM01", ".EOF"});
  odtest::PtyDevice printer;
  TDQSet s = directSettings(QString::fromStdString(printer.slavePath()));
  // Form 56 selects DQPRT#02.056, the file written above, and not the .TXT layout.
  s.B1FORM = "56";
  const std::string got = printer.readWhile([&] { printReceipt(s); });
  EXPECT_TRUE(QByteArray::fromStdString(got).contains(cp("홍길동")));
  EXPECT_TRUE(msgs.messages.isEmpty()) << msgs.messages.join("|").toStdString();
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, btest::dayName());
  day.table().goTop();
  // The order's DQDJ1 is still blank after the print.
  EXPECT_EQ(day.fieldText("DQDJ1").trimmed(), "");
}

namespace {

// Runs the driver path of a receipt with a scripted page set-up.
void printByDriver(const TxPageSetupChoice& choice, bool automatic = false) {
  // The choice has to be queued before the print starts. With both direct printers off, the
  // receipt takes the driver path and picks the choice up there.
  xPushPageSetupChoice(choice);
  TDQSet s = LoadDQSet();
  s.PR1ON = false;
  s.PR2ON = false;
  s.B1FORM = "0";
  if (automatic) {
    xPrintNewOrderReceipt(nullptr, nullptr, btest::kDay, "250308-0001", s);
  } else {
    printReceipt(s);
  }
  // A choice that was not used would otherwise be taken by the next test that prints.
  xClearPageSetupChoices();
}

QStringList textLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString all = xFromCP949(f.readAll());
  // Line ends are reduced to a single "\n", so the lines carry no trailing carriage return. A file
  // that cannot be opened gives an empty list.
  all.replace("\r\n", "\n");
  return all.split('\n');
}

}  // namespace

TEST(Receipt, DriverPathWrapsItemsAndPricesLines) {
  ftest::RecordingMessages msgs;
  xFixedClock clock(kReceiptAt);
  std::vector<Item> six;
  // The quantities 1 to 6 differ, so the wrapped lines show which item landed where.
  for (int i = 1; i <= 6; ++i) six.push_back({QString::number(i), u("짜장면"), 6000, i, ""});
  // An item with a name and a price but no code. It must appear neither in the item list nor among
  // the priced lines.
  six.push_back({"", u("코드없음"), 100, 1, ""});
  six.push_back({"9", u("탕수육"), 325, 1, u("적용")});
  addFixtureOrder(six, 0, 22);
  writeLayout("DQPRT#02.TXT", {u("품목: ") + ".ITEMLIST", ".GNAME .GEA .GCOST", ".EOF"});
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = xServerPath() + "/receipt.txt";
  printByDriver(c);
  const QStringList lines = textLines(c.textFile);
  // Stops the test before lines[2] is read when the file is missing or too short.
  ASSERT_GE(lines.size(), 3);
  // ".ITEMLIST" takes three items per line, and the whole layout line is repeated with its heading
  // for the next three. Seven items with a code therefore need three lines.
  EXPECT_EQ(lines[0].trimmed(), u("품목: 짜장면( 1),짜장면( 2),짜장면( 3)"));
  EXPECT_EQ(lines[1].trimmed(), u("품목: 짜장면( 4),짜장면( 5),짜장면( 6)"));
  EXPECT_EQ(lines[2].trimmed(), u("품목: 탕수육( 1)"));
  // The "적용" line at 22 %: 325 won gives 253.
  EXPECT_TRUE(lines.filter(u("탕수육")).last().trimmed().endsWith("253")) << lines.join("|").toStdString();
  EXPECT_TRUE(lines.filter(u("코드없음")).isEmpty());
}

TEST(Receipt, DriverPathMileageLineIsBoldAndUnderlinedFrom70000) {
  ftest::RecordingMessages msgs;
  xFixedClock clock(kReceiptAt);
  writeLayout("DQPRT#02.TXT", {".KVM01", u("누적금액(마일리지): ") + ".DQM03", ".EOF"});
  for (const auto& [total, strong] : std::vector<std::pair<qint64, bool>>{{70000, true}, {69999, false}}) {
    // Clears the customer and day files of the first round. Otherwise addFixtureOrder would append
    // a second customer 7, and the receipt could show the old total.
    QFile::remove(xServerPath() + "/DQM.DBF");
    QDir(xServerPath() + "/DATA").removeRecursively();
    addFixtureOrder(kThreeItems, 11500, 0, 0, total);
    TxRecordingCanvas canvas;
    TxPageSetupChoice c;
    c.mode = "PRT";
    c.canvas = &canvas;
    // Bold is off in the page set-up, so a bold line can only come from the 70,000 limit.
    c.bold = false;
    // The automatic print of a new order does not wait in the page set-up.
    printByDriver(c, /*automatic=*/true);
    // Without this flag the test would pass even if the mileage line were never drawn, since the
    // checks sit inside the loop.
    bool seen = false;
    for (const auto& item : canvas.items()) {
      if (item.text.contains(u("누적금액"))) {
        seen = true;
        EXPECT_EQ(item.font.bold, strong) << total;
        EXPECT_EQ(item.font.underline, strong) << total;
        // Printer escape codes belong to the direct path and must not be drawn as text.
        EXPECT_FALSE(item.text.contains(QChar(0x1B)));
      } else if (item.text.contains(u("홍길동"))) {
        // The underline is limited to the mileage line and does not spill onto the customer's
        // line.
        EXPECT_FALSE(item.font.underline);
      }
    }
    EXPECT_TRUE(seen) << total;
  }
}

TEST(Receipt, ShippedLayoutFitsAnEightyMillimetrePrinter) {
  xFixedClock clock(kReceiptAt);
  btest::ensureRoot();
  QStringList layout;
  // Loads the layout that a real receipt would use, so a change to that file is tested here as
  // well.
  ASSERT_TRUE(xLoadPrintForm(xPrintFormPath("DQPRT#02.TXT"), layout, kReceiptLayoutLines - 1));
  TReceiptSource src;
  src.orderDate = btest::kDay;
  // Item name, address and mileage are deliberately long, to press against the width of the paper.
  src.order = {
      {"DQD11", "1"}, {"DQD12", "6000"}, {"DQD13", "2"}, {"DQD14", u("짜장면곱빼기특대형")}, {"DQD10", "12000"}};
  src.guest = {{"KVM01", u("홍길동")}, {"KVM32", u("서울특별시 강남구 역삼동 아주긴주소")}, {"DQM03", "99999999"}};
  const QByteArray all = ReceiptRenderer(layout, src, kReceiptAt, TReceiptPath::Serial);
  EXPECT_TRUE(all.endsWith("\x1D\x56\x01"_b));
  EXPECT_TRUE(all.contains("\x1D\x56\x42\x00"_b));
  for (QByteArray line : all.split('\n')) {
    // Control sequences take no room on the paper, so they are removed before the width is
    // measured.
    for (const QByteArray& esc : {"\x1D\x21\x12"_b, "\x1D\x21\x02"_b, "\x1D\x21\x10"_b, "\x1D\x21\x00"_b,
                                  "\x1B\x47\x01\x1B\x4D\x30"_b, "\x1C\x70\x01\x00"_b})
      line.replace(esc, "");
    line = line.trimmed();
    // The size is counted in CP949 bytes. A Hangul character has two bytes and prints two columns
    // wide, so bytes equal columns.
    EXPECT_LE(line.size(), 42) << xFromCP949(line).toStdString();
    // An item placeholder left in the output would mean that it was not filled.
    EXPECT_FALSE(line.contains(".JMLIS")) << line.toStdString();
  }
}

// ---- the day's lists on the serial printers -------------------------------------------

TEST(DayBill, ListRoles) {
  const QStringList c4 = {"H1 .DATE",       "H2", ".SEQ|.D1G", "L4 .D10", "L5", "L6 .D1C",
                          "F7 .SUM10 .D1G", "F8", "X9",        "NEVER"};
  // Order a has no remark in DQD1C while b has one, which is the difference SPCOK looks at.
  QHash<QString, QString> a{{"DQD00", "1"}, {"DQD1G", u("가")}, {"DQD10", "1000"}, {"DQD1C", ""}};
  QHash<QString, QString> b{{"DQD00", "2"}, {"DQD1G", u("나")}, {"DQD10", "2000"}, {"DQD1C", u("회수")}};
  // Skips the six opening bytes, so the expected texts start with the first layout line.
  auto text = [](const QByteArray& bytes) { return xFromCP949(bytes.mid(6)); };

  // Empty day: heading, footer with 0 (only with SUMOK), cut.
  EXPECT_EQ(text(DayListRenderer(c4, {}, 2, true, false, kReceiptAt)),
            "H1 2025.03.08\r\nH2\r\nF7          0     \r\nF8\r\n" + QString("\r\n").repeated(5) + "\x1D\x56\x01");
  EXPECT_EQ(text(DayListRenderer(c4, {}, 2, false, false, kReceiptAt)),
            "H1 2025.03.08\r\nH2\r\n" + QString("\r\n").repeated(5) + "\x1D\x56\x01");
  // SPCOK leaves out the order with a remark, also from the sum; the footer
  // keeps the last printed order's values.
  const QString spc = text(DayListRenderer(c4, {a, b}, 2, true, true, kReceiptAt));
  EXPECT_TRUE(spc.contains(u("   1|가")));
  EXPECT_FALSE(spc.contains(u("나")));
  EXPECT_TRUE(spc.contains(u("F7      1,000 가")));
  EXPECT_FALSE(spc.contains("NEVER"));
  EXPECT_FALSE(spc.contains("X9"));
  // Order list: line 3 per order, footer 4-6 always.
  const QString d4 = text(DayListRenderer({"H1", "H2", ".SEQ .D10", "F4 .SUM10", "F5", "F6", "NEVER"}, {a, b}, 3, false,
                                          false, kReceiptAt));
  EXPECT_EQ(d4, "H1\r\nH2\r\n   1      1,000\r\n   2      2,000\r\nF4      3,000\r\nF5\r\nF6\r\n" +
                    QString("\r\n").repeated(5) + "\x1D\x56\x01");
}

TEST(DayBill, BothPrintersGetTheWholeList) {
  ftest::RecordingMessages msgs;
  xFixedClock clock(kReceiptAt);
  btest::addOrders({{"1", u("가"), "", 1000, {}}, {"2", u("나"), "", 2000, {}}});
  writeLayout("dqprt#D4.txt", {"H", "-", ".SEQ .D1G", "F .SUM10"});
  odtest::PtyDevice p1, p2;
  otest::writeLogIni("[SET]\nDQS_P1Port=" + QString::fromStdString(p1.slavePath()) +
                     "\nDQS_P2Port=" + QString::fromStdString(p2.slavePath()) + "\n");
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, btest::dayName());
  std::string got2;
  // The two reads are nested because a single PrintSerial call writes to both printers, so both
  // pseudo-terminals must be read while it runs.
  const std::string got1 = p1.readWhile([&] {
    got2 = p2.readWhile([&] {
      TFormDQDayBill b;
      // The form works on the caller's set through a pointer, so day has to outlive it.
      b.DayTable = &day;
      b.PrintSerial(3, true, true);
    });
  });
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("|").toStdString();
  // Both printers must receive identical bytes, which also lets the last check compare the second
  // printer with this first run.
  EXPECT_EQ(got1, got2);
  const QString t = xFromCP949(QByteArray::fromStdString(got1));
  EXPECT_TRUE(t.contains(u("   1 가  \r\n   2 나  \r\nF      3,000\r\n"))) << t.toStdString();

  // A printer whose port is "LPT1" cannot print the serial list: it is told,
  // and the other printer still prints.
  otest::writeLogIni("[SET]\nDQS_P1Port=LPT1\nDQS_P2Port=" + QString::fromStdString(p2.slavePath()) + "\n");
  got2 = p2.readWhile([&] {
    TFormDQDayBill b;
    b.DayTable = &day;
    b.PrintSerial(3, true, true);
  });
  EXPECT_EQ(msgs.messages, QStringList{u("프린터가 연결되지 않습니다")});
  // The failing first printer must not shorten or change what the second one gets.
  EXPECT_EQ(got2, got1);
}
