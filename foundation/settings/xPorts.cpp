/*
 * Resolves a port name in order: a leading slash, the user's INI entry, then a numbered default.
 * Reading and writing both trim and upper-case the name, so they meet at the same key.
 */
#include "settings/xPorts.h"

#include "settings/xIniFile.h"
#include "settings/xSettings.h"

namespace {

const QString kSection = QStringLiteral("PORTS");

QString iniPath() { return xLogFile(QStringLiteral("KVUSER.INI")); }

// The number n of "COMn"/"LPTn" with the given prefix, 0 when it is not one.
int portNumber(const QString& name, const char* prefix) {
  if (!name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return 0;
  bool ok = false;
  const int n = name.mid(3).toInt(&ok);
  // The number must match its own plain spelling: "COM4" gives 4, but "COM04" parses as 4 and is
  // refused because "04" differs from "4". Zero is never a valid number, so callers can test the
  // result as a condition.
  return ok && n >= 1 && n <= 255 && name.mid(3) == QString::number(n) ? n : 0;
}

}  // namespace

QString xDefaultPortDevice(const QString& portName) {
  const QString name = portName.trimmed();
  if (name.startsWith(QLatin1Char('/'))) return name;
  if (const int n = portNumber(name, "COM")) return QStringLiteral("/dev/ttyS%1").arg(n - 1);
  if (const int n = portNumber(name, "LPT")) return QStringLiteral("/dev/usb/lp%1").arg(n - 1);
  return QString();
}

QString xPortDevice(const QString& portName) {
  const QString name = portName.trimmed();
  if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) return name;
  const QString mapped = xIniRead(iniPath(), kSection, name.toUpper(), QString()).trimmed();
  return mapped.isEmpty() ? xDefaultPortDevice(name) : mapped;
}

bool xSetPortDevice(const QString& portName, const QString& device) {
  xEnsureLogFolder();
  return xIniWrite(iniPath(), kSection, portName.trimmed().toUpper(), device.trimmed());
}
