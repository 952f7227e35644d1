/*
 * Carries the settings window's values between the two INI files and memory. load() fills a map
 * from CallerSettings, pulls odd values into their lists and applies the interlocks; the window
 * then edits through setText() and setFlag(), and save() writes back what the map holds. keys()
 * drives both directions, so loading and saving cover the same names. The accounts take a separate
 * path through public fields, and loadAccounts() has to run before saveAccounts(), which writes
 * every one of those fields.
 */
#include "CallerSettingsModel.h"

#include <QFile>

#include "CallerSettings.h"
#include "TelephonyRules.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xYesNo.h"

namespace {

// The spelling here is the one written to the file, while lookups go through the upper-case form.
// A key added here also needs a default for the window reader: CallerSettings gives an empty text
// for a key its reader does not read, and save() would write that.
const char* const kFlagsAndTexts[] = {
    "CIDNO", "CIDSH", "SCRON", "AUTGO", "BIGON", "DDDNo", "CurGO",  "TopOn", "PRTON",  "ADDNO",
    "CLPON", "MOSON", "COPON", "MEMON", "MEMGO", "COLON", "ENTON",  "TIMON", "DAYON",  "CIDIS",
    "CIDP1", "CIDP2", "CIDP3", "CIDP4", "CIDP5", "NOBAL", "NOLEN",  "SpmOn", "OKCALL", "MYCALL",
    "CHKNA", "CHKNB", "FLDNA", "FLDNB", "SCRIS", "LINIS", "MEMOFF",
};

QString userIni() { return xLogFile(QStringLiteral("KVUSER.INI")); }
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// The fixed names come first, then 25 line names running from CIDN11, CIDN12 up to CIDN55, the
// port digit before the line digit.
QStringList CallerSettingsModel::keys() {
  QStringList out;
  for (const char* k : kFlagsAndTexts) out << QString::fromLatin1(k);
  for (int port = 1; port <= 5; ++port)
    for (int line = 1; line <= 5; ++line) out << QStringLiteral("CIDN%1%2").arg(port).arg(line);
  return out;
}

CallerSettingsModel CallerSettingsModel::load() {
  CallerSettingsModel m;
  const CallerSettings s = CallerSettings::load(CallerReader::Window);
  for (const QString& k : keys()) m.m_values.insert(k.toUpper(), s.text(k));
  // Values outside their lists show (and are saved) in normal form.
  const QString cidis = m.text(QStringLiteral("CIDIS"));
  // A model code outside the list, such as "6", becomes empty here, and the next save() writes it
  // so.
  if (!QStringList({"4", "5", "7", "8", "9"}).contains(cidis)) m.setText(QStringLiteral("CIDIS"), QString());
  m.setText(QStringLiteral("SCRIS"),
            m.text(QStringLiteral("SCRIS")) == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1"));
  m.setText(QStringLiteral("LINIS"),
            m.text(QStringLiteral("LINIS")) == QLatin1String("11") ? QStringLiteral("11") : QStringLiteral("06"));
  // The interlocks act while loading too.
  if (m.flag(QStringLiteral("TopOn"))) m.setFlag(QStringLiteral("TopOn"), true);
  // The flag is set to the value it already has for the side effect alone: a file with both OKCALL
  // and BIGON at "Y" loads with BIGON at "N".
  if (m.flag(QStringLiteral("OKCALL"))) m.setFlag(QStringLiteral("OKCALL"), true);
  return m;
}

QString CallerSettingsModel::text(const QString& key) const { return m_values.value(key.toUpper()); }

void CallerSettingsModel::setText(const QString& key, const QString& value) { m_values.insert(key.toUpper(), value); }

// The partner is cleared with setText(), not setFlag(), so one interlock cannot set off another.
// Switching a flag off returns early and does not bring its partner back. OKCALL acts one way:
// ticking BIGON later leaves OKCALL as it is.
void CallerSettingsModel::setFlag(const QString& key, bool on) {
  const QString k = key.toUpper();
  setText(k, xYN(on));
  if (!on) return;
  if (k == QLatin1String("TOPON")) setText(QStringLiteral("SCRON"), QStringLiteral("N"));
  if (k == QLatin1String("SCRON")) setText(QStringLiteral("TOPON"), QStringLiteral("N"));
  if (k == QLatin1String("OKCALL")) setText(QStringLiteral("BIGON"), QStringLiteral("N"));
}

bool CallerSettingsModel::save() const {
  xIniFile ini;
  // The present file is loaded first so that the new values are set into its content, which also
  // holds entries that keys() does not name.
  ini.load(xCallerIniPath());
  bool ok = true;
  // setValue() stands left of && so that it still runs after an earlier key has failed; the other
  // way round, one failure would skip the remaining keys.
  for (const QString& k : keys()) ok = ini.setValue(QStringLiteral("SET"), k, text(k)) && ok;
  return ini.save() && ok;
}

// A text that is missing from the file arrives as "_", and a LINE or FW value that is no number
// becomes 0.
void CallerSettingsModel::loadAccounts() {
  const QString ini = userIni();
  auto read = [&ini](const char* section, const QString& key, const QString& dflt) {
    return xIniRead(ini, QString::fromLatin1(section), key, dflt);
  };
  qnUse = xYes(read("QN", QStringLiteral("UserOK"), QStringLiteral("0")));
  qnUser = xReadAccount(ini, QStringLiteral("QN"), QStringLiteral("UserID"));
  qnPassword = xReadAccount(ini, QStringLiteral("QN"), QStringLiteral("UserPW"));
  lgUse = xYes(read("LGCEN", QStringLiteral("UserOK"), QStringLiteral("N")));
  lgLine = read("LGCEN", QStringLiteral("LINE"), QStringLiteral("0")).toInt();
  // The array counts from 0 and the keys from 01: lines[0] is US01, ID01, PW01 and so on, lines[8]
  // is US09.
  for (int i = 0; i < 9; ++i) {
    const QString nn = two(i + 1);
    Line& l = lines[i];
    l.use = xYes(read("LGCEN", QStringLiteral("US") + nn, QStringLiteral("N")));
    l.id = xReadAccount(ini, QStringLiteral("LGCEN"), QStringLiteral("ID") + nn);
    l.password = xReadAccount(ini, QStringLiteral("LGCEN"), QStringLiteral("PW") + nn);
    l.target = read("LGCEN", QStringLiteral("FT") + nn, QStringLiteral("_"));
    l.start = read("LGCEN", QStringLiteral("FD") + nn, QStringLiteral("_"));
    l.kind = read("LGCEN", QStringLiteral("FW") + nn, QStringLiteral("0")).toInt();
  }
}

bool CallerSettingsModel::saveAccounts() const {
  xEnsureLogFolder();
  const QString path = userIni();
  // The file holds accounts: readable by its owner only, also while it is
  // first made (the atomic replace keeps the mode of the file it replaces).
  if (!QFile::exists(path)) {
    // Opening for writing and closing again leaves an empty file, so the permissions below have
    // something to act on before any account is written.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.close();
  }
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  xIniFile ini;
  ini.load(path);
  bool ok = true;
  auto write = [&](const char* section, const QString& key, const QString& value) {
    ok = ini.setValue(QString::fromLatin1(section), key, value) && ok;
  };
  write("QN", QStringLiteral("UserOK"), xYN(qnUse));
  write("QN", QStringLiteral("UserID"), xScrambleAccount(qnUser));
  write("QN", QStringLiteral("UserPW"), xScrambleAccount(qnPassword));
  write("LGCEN", QStringLiteral("UserOK"), xYN(lgUse));
  write("LGCEN", QStringLiteral("LINE"), QString::number(lgLine));
  for (int i = 0; i < 9; ++i) {
    const QString nn = two(i + 1);
    const Line& l = lines[i];
    write("LGCEN", QStringLiteral("US") + nn, xYN(l.use));
    write("LGCEN", QStringLiteral("ID") + nn, xScrambleAccount(l.id));
    write("LGCEN", QStringLiteral("PW") + nn, xScrambleAccount(l.password));
    write("LGCEN", QStringLiteral("FT") + nn, l.target);
    write("LGCEN", QStringLiteral("FD") + nn, l.start);
    write("LGCEN", QStringLiteral("FW") + nn, QString::number(l.kind));
  }
  ok = ini.save() && ok;
  // Set once more because save() may have put a new file in place of the one restricted above.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  return ok;
}
