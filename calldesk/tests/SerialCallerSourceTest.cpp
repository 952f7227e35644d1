// The serial caller-ID ports on pseudo-terminals: every model end to end
// into KVCIDT.DBF, failures told per port, a vanished device, the test
// button. No test opens a real port: each maps its ports to ptys or turns
// them off.
#include <QFile>
#include <QSerialPort>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "CallDeskFixture.h"
#include "CallerFrames.h"
#include "testsupport/PtyDevice.h"
#include "SerialCallerSource.h"
#include "settings/xPorts.h"
#include "text/xText.h"

using namespace cdtest;

namespace {

// Keeps the notices in the order they were told, so tests can check neighbouring lines as well as
// search for a text.
struct Pane : NoticeLines {
  QStringList lines;
  void clear() override { lines.clear(); }
  void add(const QString& line) override { lines << line; }
  bool has(const QString& text) const {
    for (const QString& l : lines)
      if (l.contains(text)) return true;
    return false;
  }
};

// A pty whose pauses run the event loop, so the program sees separate reads.
struct Device : odtest::PtyDevice {
  Device() {
    pause = [](int ms) { QTest::qWait(ms); };
  }
  QString path() const { return QString::fromStdString(slavePath()); }
  bool send(const QByteArray& b) { return write(std::string_view(b.constData(), size_t(b.size()))); }
  bool sendBytewise(const QByteArray& b) { return writeBytewise(std::string_view(b.constData(), size_t(b.size()))); }
  // Callers that know the length of the reply pass it as want; the others give only a time.
  QByteArray received(int ms = 300, size_t want = std::string::npos) {
    return QByteArray::fromStdString(readFor(ms, want));
  }
};

// Settings with only the given ports in use, on the given model.
CallerSettings portSettings(const QString& cidis, std::initializer_list<int> ports) {
  CallerSettings s = CallerSettings::load(CallerReader::CallLog);
  s.set(QStringLiteral("CIDIS"), cidis);
  // All five ports are turned off first because the defaults are not all N: the call log has CIDP1
  // on, and a test that forgot it would open a port it had not mapped.
  for (int n = 1; n <= 5; ++n) s.set(QStringLiteral("CIDP%1").arg(n), QStringLiteral("N"));
  for (int n : ports) s.set(QStringLiteral("CIDP%1").arg(n), QStringLiteral("Y"));
  return s;
}

// The recorder over the test's data root, fed by a serial source.
struct Desk {
  // Members are initialised in the order they are declared, so this one has to stay first: it
  // prepares the data root before lookup is built from root(). The 0 only gives the comma
  // expression a value to store.
  int ready = (prepareRoot(), 0);
  xDataSet log;
  CallerLookup lookup{root()};
  CallerSettings settings;
  RecordingSink sink;
  CallerKeyMaker keys{99};
  // The lambdas here and in source capture this, so a Desk must stay where it was built. What the
  // recorder uses is declared above it and therefore outlives it.
  CallRecorder recorder{
      log, settings,
      [this](const QString& n, const QString& mode, TCallerData& d) { lookup.LookupCallerCustomer(n, mode, d); }, &sink,
      keys};
  Pane pane;
  // Declared last and so destroyed first: no serial event can reach a recorder that is already
  // gone.
  SerialCallerSource source{pane, [this](const CallerEvent& e) {
                              recorder.RecordIncomingCall(e.port, e.line, QString(), e.dateTime, e.number, e.buff,
                                                          QString());
                            }};
  explicit Desk(CallerSettings s) : settings(std::move(s)) {
    // The table is opened only now, after the recorder was built over it. That is early enough
    // because no port is open until a test calls OpenPorts.
    OpenKVCIDT(root(), log, false);
    recorder.setSettings(settings);
  }
  uint32_t rows() { return log.table().recCount(); }
  // Moves the log table to the record, counted from 1, and trims the blanks that pad a DBF field.
  QString at(uint32_t recno, const char* field) {
    log.table().goTo(recno);
    return log.fieldText(QLatin1String(field)).trimmed();
  }
  // Runs the event loop until `n` calls were recorded or 3 s passed.
  bool waitForCalls(size_t n) {
    for (int i = 0; i < 300 && sink.appended.size() < n; ++i) QTest::qWait(10);
    return sink.appended.size() >= n;
  }
};

// User and system time of the whole process in seconds, all threads included: 1 s and 250000
// microseconds give 1.25.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(SerialCallerSource, EveryModelRecordsOneRowFromAFrameWrittenByteByByte) {
  // The calling number is the first of two in KVM65, so the lookup has to match one number within
  // the field. The padded "301" is expected back in CIDSERI without its blanks.
  addCustomer({{{"KVM05", "       301"},
                {"KVM01", "김단골"},
                {"KVM65", "0215551234 01099998888"},
                {"KVM32", "서울시"},
                {"KVM33", "1번지"}}});
  // The same five bytes as the CKMASK setting below, two hex digits to a byte; the frame is built
  // with one and read with the other, so they must be changed together.
  const CallKeeperDecoder::Mask mask = {0x11, 0x22, 0x33, 0x44, 0x55};
  struct Case {
    const char* cidis;
    int line;
    const char* lineName;
  };
  for (const Case& c : {Case{"4", 3, "회선2x3"}, Case{"5", 1, "회선2x1"}, Case{"7", 2, "회선2x2"},
                        Case{"8", 4, "회선2x4"}, Case{"9", 12, "회선12"}}) {
    SCOPED_TRACE(c.cidis);
    // Removes the call log and its index, so every model starts with an empty table and its call
    // is record 1.
    for (const char* f : {"/KVCIDT.DBF", "/KVCIDT.NSX"}) QFile::remove(root() + f);
    Device dev;
    ASSERT_TRUE(dev.ok());
    ASSERT_TRUE(xSetPortDevice(QStringLiteral("COM2"), dev.path()));
    CallerSettings s = portSettings(QString::fromLatin1(c.cidis), {2});
    s.set(QStringLiteral("CKMASK"), QStringLiteral("1122334455"));
    Desk desk(s);
    desk.source.OpenPorts(desk.settings);
    ASSERT_TRUE(desk.source.isOpen(2)) << desk.pane.lines.join('\n').toStdString();
    EXPECT_TRUE(desk.pane.has(xCallerModel(QString::fromLatin1(c.cidis)).deviceText +
                              QStringLiteral(" 정상적으로 준비되었습니다.")));
    // Model 7 sends "SME" when its port opens. Reading it here also keeps it out of the "SIE"
    // check after the call.
    if (QByteArray(c.cidis) == "7") {
      EXPECT_EQ(dev.received(500, 3), QByteArray("SME"));
    }

    // One byte at a time, so the decoder has to hold a partial frame from one read to the next.
    ASSERT_TRUE(dev.sendBytewise(callerframes::callFrame(QString::fromLatin1(c.cidis), c.line, "0215551234", mask)));
    ASSERT_TRUE(desk.waitForCalls(1));
    // Leaves time for a second row to turn up if one frame were recorded twice; the count must
    // still be exactly 1.
    QTest::qWait(50);
    ASSERT_EQ(desk.rows(), 1u);
    EXPECT_EQ(desk.at(1, "CIDLINE"), QString::fromUtf8(c.lineName));
    EXPECT_EQ(desk.at(1, "CIDDATA"), QStringLiteral("0215551234"));
    EXPECT_EQ(desk.at(1, "CIDTELE"), xFormatTelNo(QStringLiteral("0215551234")));
    EXPECT_EQ(desk.at(1, "CIDSERI"), QStringLiteral("301"));
    EXPECT_EQ(desk.at(1, "CIDNAME"), QStringLiteral("김단골"));
    // Only model 7 answers a call; for the other models nothing may be written to the device.
    if (QByteArray(c.cidis) == "7")
      EXPECT_EQ(dev.received(500, 3), QByteArray("SIE"));
    else
      EXPECT_TRUE(dev.received(50).isEmpty());
    desk.source.ClosePorts();
    EXPECT_FALSE(desk.source.isOpen(2));
  }
}

TEST(SerialCallerSource, FailedPortsAreToldAndTheOthersKeepWorking) {
  Device good, held;
  ASSERT_TRUE(good.ok() && held.ok());
  const QString missing = QString::fromStdString(odtest::home()) + QStringLiteral("/no-such-tty");
  xSetPortDevice(QStringLiteral("COM1"), good.path());
  xSetPortDevice(QStringLiteral("COM2"), missing);
  xSetPortDevice(QStringLiteral("COM3"), held.path());
  // QSerialPort opens a device for exclusive use, so holding the pty here makes COM3 fail as busy.
  // It has to be open before OpenPorts runs.
  QSerialPort other;
  other.setPortName(held.path());
  ASSERT_TRUE(other.open(QIODevice::ReadWrite));

  Desk desk(portSettings(QStringLiteral("8"), {1, 2, 3}));
  desk.source.OpenPorts(desk.settings);
  const QStringList& l = desk.pane.lines;
  const QString failed = QStringLiteral(" 콜스타 USB전용 단말기가 초기화에 문제가 발생하였습니다.");
  // Each failure is told in four lines: a blank, the port, the model's failure text, then the
  // device path with the reason. The two asserts on at keep at - 1 and at + 2 inside the list.
  for (int n : {2, 3}) {
    const qsizetype at = l.indexOf(QStringLiteral(" 통신포트 COM%1").arg(n));
    ASSERT_GE(at, 1) << n;
    EXPECT_TRUE(l.at(at - 1).isEmpty());
    ASSERT_LT(at + 2, l.size());
    EXPECT_EQ(l.at(at + 1), failed);
    EXPECT_TRUE(l.at(at + 2).contains(n == 2 ? missing : held.path())) << l.at(at + 2).toStdString();
    EXPECT_TRUE(l.at(at + 2).contains(n == 2 ? QStringLiteral("장치가 없습니다")
                                             : QStringLiteral("다른 프로그램이 포트를 사용하고 있습니다")))
        << l.at(at + 2).toStdString();
  }
  EXPECT_TRUE(desk.source.isOpen(1));
  EXPECT_FALSE(desk.source.isOpen(2));
  EXPECT_FALSE(desk.source.isOpen(3));
  // An open port is not proof enough: a call must still come through COM1 after the other two have
  // failed.
  ASSERT_TRUE(good.send(callerframes::usbCallStarCall(1, "0311112222")));
  ASSERT_TRUE(desk.waitForCalls(1));
  EXPECT_EQ(desk.at(1, "CIDDATA"), QStringLiteral("0311112222"));
  EXPECT_EQ(desk.at(1, "CIDLINE"), QStringLiteral("회선1x1"));
}

TEST(SerialCallerSource, AVanishedDeviceClosesItsPortOnce) {
  Device dev;
  xSetPortDevice(QStringLiteral("COM1"), dev.path());
  Desk desk(portSettings(QStringLiteral("8"), {1}));
  desk.source.OpenPorts(desk.settings);
  ASSERT_TRUE(desk.source.isOpen(1));
  const qsizetype before = desk.pane.lines.size();
  // Closing the master end hangs up the slave, which is how an unplugged adapter looks to the
  // program.
  dev.closeMaster();
  // Waits up to a second, 100 turns of 10 ms, and keeps the event loop running so the port's error
  // can be delivered.
  for (int i = 0; i < 100 && desk.source.isOpen(1); ++i) QTest::qWait(10);
  EXPECT_FALSE(desk.source.isOpen(1));
  const double cpu = cpuSeconds();
  QTest::qWait(2000);
  // A loop on the dead port would burn the whole two seconds; a busy
  // machine alone lifts the idle wait's share past a tenth of them.
  EXPECT_LT(cpuSeconds() - cpu, 1.0);
  // Exactly one more line than before, counted after the idle wait, so an error reported over and
  // over would show here.
  ASSERT_EQ(desk.pane.lines.size(), before + 1) << desk.pane.lines.join('\n').toStdString();
  EXPECT_TRUE(desk.pane.lines.back().startsWith(QStringLiteral(" 통신포트 COM1 ")));
  EXPECT_TRUE(desk.pane.lines.back().contains(dev.path()));
}

TEST(SerialCallerSource, TestButtonPerModel) {
  // For model 5 the query is empty: the button sends nothing, and the notice appears only once the
  // device's own answer arrives.
  struct Case {
    const char* cidis;
    QByteArray query;  // what the device reads
    QString answerLine;
  };
  const Case cases[] = {
      {"8", SendUsbCallStarQuery(), QStringLiteral(" USB 전용 콜스타 CID 단말기가 시리얼포트 COM2")},
      {"7", SendCallStarQuery(), QStringLiteral(" 콜스타 CID 단말기가 시리얼포트 COM2")},
      {"4", SendBurumiQuery(), QStringLiteral(" 부르미 단말기가 시리얼포트 COM2")},
      {"5", QByteArray(), QStringLiteral(" 콜키퍼(Call Keeper) 단말기가 시리얼포트 COM2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cidis);
    Device dev;
    xSetPortDevice(QStringLiteral("COM2"), dev.path());
    Desk desk(portSettings(QString::fromLatin1(c.cidis), {2}));
    desk.source.OpenPorts(desk.settings);
    ASSERT_TRUE(desk.source.isOpen(2));
    dev.received(200);  // model 7's "SME" after the open
    desk.source.TestDevice();
    const QByteArray sent = dev.received(300, size_t(c.query.size()));
    EXPECT_EQ(sent, c.query);
    EXPECT_EQ(sent.size(), c.query.size());
    // The button only asks; the notice depends on this answer, so the test plays the device and
    // then waits up to a second for the line.
    ASSERT_TRUE(dev.send(callerframes::testAnswer(QString::fromLatin1(c.cidis))));
    for (int i = 0; i < 100 && !desk.pane.lines.contains(c.answerLine); ++i) QTest::qWait(10);
    const qsizetype at = desk.pane.lines.indexOf(c.answerLine);
    ASSERT_GE(at, 2) << desk.pane.lines.join('\n').toStdString();
    EXPECT_TRUE(desk.pane.lines.at(at - 1).startsWith(QStringLiteral(" 현재시간: ")));
    // value() gives an empty text past the end, so a missing last line fails the check instead of
    // stopping the program.
    EXPECT_EQ(desk.pane.lines.value(at + 1), QStringLiteral(" 에서 정상적으로 동작하고 있습니다."));
    // The answer comes in on the same port as calls do, but must not be recorded as one.
    EXPECT_TRUE(desk.sink.appended.empty());
  }
  // "1": no device chosen.
  Desk none(portSettings(QStringLiteral("1"), {}));
  none.source.OpenPorts(none.settings);
  none.source.TestDevice();
  // The whole pane is compared, so OpenPorts and TestDevice together may tell these three lines
  // and no others.
  EXPECT_EQ(none.pane.lines, (QStringList{QString(), QStringLiteral(" 환경설정에서 단말기 종류를 설정하십시오"),
                                          QStringLiteral(" 현재 지정된 단말기가 없습니다.")}));
}

TEST(SerialCallerSource, SieGoesToEveryOpenPortInUse) {
  Device a, b;
  xSetPortDevice(QStringLiteral("COM1"), a.path());
  xSetPortDevice(QStringLiteral("COM4"), b.path());
  Desk desk(portSettings(QStringLiteral("7"), {1, 4}));
  desk.source.OpenPorts(desk.settings);
  ASSERT_TRUE(desk.source.isOpen(1) && desk.source.isOpen(4));
  // Takes the opening "SME" off both ports, so that the later reads hold only what the call
  // caused.
  EXPECT_EQ(a.received(300, 3), QByteArray("SME"));
  EXPECT_EQ(b.received(300, 3), QByteArray("SME"));
  ASSERT_TRUE(b.sendBytewise(callerframes::callStarCall(2, "12311230", "0311112222")));
  ASSERT_TRUE(desk.waitForCalls(1));
  EXPECT_EQ(desk.at(1, "CIDLINE"), QStringLiteral("회선4x2"));
  EXPECT_EQ(a.received(300, 3), QByteArray("SIE"));
  EXPECT_EQ(b.received(300, 3), QByteArray("SIE"));
  // After the settings dialog's OK every port closes.
  desk.source.CloseAllPorts();
  EXPECT_FALSE(desk.source.isOpen(1) || desk.source.isOpen(4));
}

}  // namespace
