/*
 * Holds the caller settings in memory, filled from section SET of an INI file with defaults that
 * depend on which program reads them. Loading walks the default table, skips keys the reader has
 * no default for, and then adds the line names for readers other than the tray. Keys are stored
 * and looked up in upper case, so callers may write them in either case. Changing a value here
 * touches only the map, not the file.
 */
#include "CallerSettings.h"

#include <QDir>
#include <iterator>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"

namespace {

// W = settings window, L = call-log window, S = tray program.
const CallerSettingDefault kDefaults[] = {
    // key       W       L        S
    {"CIDNO", "N", "N", "Y"},
    {"CIDSH", "Y", "Y", nullptr},
    {"SCRON", "Y", "Y", nullptr},
    {"AUTGO", "N", "N", nullptr},
    {"BIGON", "N", "N", nullptr},
    {"DDDNO", "Y", nullptr, "Y"},
    {"CURGO", "N", nullptr, "Y"},
    {"TOPON", "N", "Y", nullptr},
    {"PRTON", "N", "N", nullptr},
    {"ADDNO", "N", "N", nullptr},
    {"CLPON", "N", "N", nullptr},
    {"MOSON", "N", "N", nullptr},
    {"COPON", "N", "N", nullptr},
    {"MEMON", "N", "N", nullptr},
    {"MEMGO", "N", "N", nullptr},
    {"COLON", "Y", "Y", nullptr},
    {"ENTON", "Y", "Y", nullptr},
    {"TIMON", "N", "N", nullptr},
    {"DAYON", "N", "N", nullptr},
    {"CIDIS", "7", "3", nullptr},
    {"CIDP1", "N", "Y", nullptr},
    {"CIDP2", "N", "N", nullptr},
    {"CIDP3", "N", "N", nullptr},
    {"CIDP4", "N", "N", nullptr},
    {"CIDP5", "N", "N", nullptr},
    {"NOBAL", "N", "N", nullptr},
    {"NOLEN", "N", "N", nullptr},
    {"SPMON", "Y", "N", nullptr},
    {"OKCALL", "N", "N", nullptr},
    {"MYCALL", "010-", "010-", nullptr},
    {"CHKNA", "N", "N", nullptr},
    {"CHKNB", "N", "N", nullptr},
    {"FLDNA", "신규A", "신규A", nullptr},
    {"FLDNB", "신규B", "신규B", nullptr},
    {"SCRIS", "1", "1", nullptr},
    {"LINIS", "11", "11", nullptr},
    {"MEMOFF", "N", "N", nullptr},
    // The five mask bytes of the CallKeeper devices (per PC, ten hex digits).
    {"CKMASK", "0000000000", "0000000000", nullptr},
};

// Null means that this reader does not use the key; load() then leaves it out altogether.
const char* defaultFor(const CallerSettingDefault& d, CallerReader r) {
  switch (r) {
    case CallerReader::Window:
      return d.window;
    case CallerReader::CallLog:
      return d.callLog;
    case CallerReader::Tray:
      return d.tray;
  }
  return nullptr;
}

}  // namespace

// The returned pointer refers to the static table, so the caller must not free it; count may be
// null.
const CallerSettingDefault* xCallerSettingDefaults(int* count) {
  if (count) *count = static_cast<int>(std::size(kDefaults));
  return kDefaults;
}

QString xCallerLineNameDefault(const QString& key) {
  const QString k = key.toUpper();
  // The fifth character is the port and the sixth the line, each 1 to 5: "cidn23" gives "회선2x3",
  // while "CIDN26" falls through to an empty text.
  if (k.size() == 6 && k.startsWith(QLatin1String("CIDN"))) {
    const QChar port = k.at(4), line = k.at(5);
    if (port >= QLatin1Char('1') && port <= QLatin1Char('5') && line >= QLatin1Char('1') && line <= QLatin1Char('5'))
      return QStringLiteral("회선") + port + QLatin1Char('x') + line;
  }
  if (k.size() == 6 && k.startsWith(QLatin1String("CIDX"))) {
    bool ok = false;
    const int n = k.mid(4).toInt(&ok);
    // The two characters are reused as written, which keeps the leading zero: "CIDX07" gives
    // "회선07".
    if (ok && n >= 6 && n <= 20) return QStringLiteral("회선") + k.mid(4);
  }
  return QString();
}

QString xCallerIniPath() {
  xEnsureLogFolder();
  return xLogFile(QStringLiteral("KVCALLER.INI"));
}

CallerSettings CallerSettings::load(CallerReader reader, const QString& iniPath) {
  CallerSettings s;
  s.m_reader = reader;
  // The standard path, and with it the creation of the log folder, is needed only when no path is
  // passed.
  const xIniFile ini(iniPath.isEmpty() ? xCallerIniPath() : iniPath);
  const QString section = QStringLiteral("SET");
  for (const CallerSettingDefault& d : kDefaults) {
    const char* def = defaultFor(d, reader);
    if (!def) continue;
    const QString key = QString::fromLatin1(d.key);
    // Defaults are decoded as UTF-8 because some, such as the one of FLDNA, hold Korean text.
    s.m_values.insert(key, ini.value(section, key, QString::fromUtf8(def)));
  }
  // Line names: the call-log window and the settings window read them.
  if (reader != CallerReader::Tray) {
    for (int port = 1; port <= 5; ++port)
      for (int line = 1; line <= 5; ++line) {
        const QString key = QStringLiteral("CIDN%1%2").arg(port).arg(line);
        s.m_values.insert(key, ini.value(section, key, xCallerLineNameDefault(key)));
      }
    for (int line = 6; line <= 20; ++line) {
      const QString key = QStringLiteral("CIDX%1").arg(line, 2, 10, QLatin1Char('0'));
      s.m_values.insert(key, ini.value(section, key, xCallerLineNameDefault(key)));
    }
  }
  return s;
}

// A key that was not loaded gives an empty text, just like one stored empty; the tray reader gets
// this for line names unless set() added them.
QString CallerSettings::text(const QString& key) const { return m_values.value(key.toUpper()); }

void CallerSettings::set(const QString& key, const QString& value) { m_values.insert(key.toUpper(), value); }
