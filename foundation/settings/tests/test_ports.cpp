// The port-name map of KVUSER.INI [PORTS].
#include <gtest/gtest.h>

#include <QFile>

#include "testsupport/TestHome.h"
#include "settings/xPorts.h"
#include "settings/xSettings.h"

TEST(PortMap, DefaultsMappingsAndPaths) {
  struct Case {
    const char* name;
    const char* device;
  };
  // Nothing mapped yet: the defaults.
  const Case defaults[] = {
      {"COM1", "/dev/ttyS0"},
      {"com3", "/dev/ttyS2"},
      {" COM9 ", "/dev/ttyS8"},
      {"LPT1", "/dev/usb/lp0"},
      {"/dev/pts/7", "/dev/pts/7"},
      {"COM0", ""},
      {"COM", ""},
      {"COM1x", ""},
      {"", ""},
      {"FILE", ""},
      {"COM01", ""},
  };
  for (const Case& c : defaults)
    EXPECT_EQ(xPortDevice(QString::fromUtf8(c.name)), QString::fromUtf8(c.device)) << c.name;

  ASSERT_TRUE(xSetPortDevice(QStringLiteral("com2"), QStringLiteral("/dev/ttyUSB0")));
  EXPECT_EQ(xPortDevice(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(xPortDevice(QStringLiteral("com2")), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(xPortDevice(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
  // The entry lives in the program's KVUSER.INI, beside other sections.
  QFile f(xLogFile(QStringLiteral("KVUSER.INI")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("[PORTS]"));
  // A mapping written on Windows in lower case is found too.
  f.close();
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write("lpt1=/dev/usb/lp3\r\n");
  f.close();
  EXPECT_EQ(xPortDevice(QStringLiteral("LPT1")), QStringLiteral("/dev/usb/lp3"));
  // An emptied entry brings the default back.
  ASSERT_TRUE(xSetPortDevice(QStringLiteral("COM2"), QString()));
  EXPECT_EQ(xPortDevice(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
}
