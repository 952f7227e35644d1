/*
 * Reads and writes the settings of one INI section, with a table of keys that holds a separate
 * default for the dialog and for printing. Both readers see the same stored value and differ only
 * where the key is missing. Key lists, defaults and the set handed to the printers all come from
 * that table.
 */
#include "oldstyle/SGMainSettings.h"

#include "orderlib/uLibDQPrt.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"

namespace {

struct Row {
  const char* key;
  const char* dialog;
  const char* print;  // nullptr: not read when printing
};

// The order of the rows is the order Keys returns. Example: with SGS_SLINEOK missing from the
// file, the dialog shows "N" while printing takes "Y".
const Row kRows[] = {
    {"SGS_SFORM", "0", "0"},
    {"SGS_GFORM", "0", "0"},
    {"SGS_FRNO", "000-00-00000", "000-00-00000"},
    {"SGS_FRCOMP", "업체명", "좋은회사(주)"},
    {"SGS_FRNAME", "대표자명", ""},
    {"SGS_FRADDR1", "주소(행정구역)", ""},
    {"SGS_FRADDR2", "주소(상세주소)", "_"},
    {"SGS_FRUP", "업태", "서비스"},
    {"SGS_FRJONG", "종목", "소프트웨어개발"},
    {"SGS_FRTEL1", "전화번호1", nullptr},
    {"SGS_FRTEL2", "전화번호2", nullptr},
    {"SGS_HANName", "Y", "Y"},
    {"SGS_HANSpec", "Y", "Y"},
    {"SGS_ZEROHIDE", "N", "N"},
    {"SGS_ZEROBUGA", "N", "N"},
    {"SGS_DANOK", "Y", "Y"},
    {"SGS_GDATE", "N", "N"},
    {"SGS_SEQOK", "N", "N"},
    {"SGS_SLINEOK", "N", "Y"},
    {"SGS_SLINE", "하단여백", "_"},
    {"SGS_GLINEOK", "N", "N"},
    {"SGS_GLINE", "하단여백", "_"},
};

// Ignores case; nullptr for a key without a row.
const Row* rowOf(const QString& key) {
  for (const Row& r : kRows)
    if (key.compare(QLatin1String(r.key), Qt::CaseInsensitive) == 0) return &r;
  return nullptr;
}

const QString kSgMainSettingsSection = QStringLiteral("SGS");

QString read(const QString& key, const QString& def) {
  xEnsureLogFolder();
  return xIniRead(SGMainSettings::IniPath(), kSgMainSettingsSection, key, def);
}

}  // namespace

namespace SGMainSettings {

QString IniPath() { return xLogFile(QStringLiteral("SGMAIN.INI")); }

QStringList Keys() {
  QStringList out;
  for (const Row& r : kRows) out << QString::fromLatin1(r.key);
  return out;
}

QString DialogDefault(const QString& key) {
  const Row* r = rowOf(key);
  return r ? QString::fromUtf8(r->dialog) : QString();
}

// A key that printing does not read gives the same empty text as an unknown key.
QString PrintDefault(const QString& key) {
  const Row* r = rowOf(key);
  return r && r->print ? QString::fromUtf8(r->print) : QString();
}

QString ReadForDialog(const QString& key) { return read(key, DialogDefault(key)); }
QString ReadForPrint(const QString& key) { return read(key, PrintDefault(key)); }

// The key is not checked against the table, so a misspelt one is passed on for writing as it
// stands.
bool Write(const QString& key, const QString& value) {
  xEnsureLogFolder();
  return xIniWrite(IniPath(), kSgMainSettingsSection, key, value);
}

// Uses one open xIniFile for all keys instead of a separate xIniRead for each.
TSGSet LoadForPrinting() {
  TSGSet set;
  xEnsureLogFolder();
  const xIniFile ini(IniPath());
  for (const Row& r : kRows) {
    if (!r.print) continue;
    const QString key = QString::fromLatin1(r.key);
    set.setValue(key, ini.value(kSgMainSettingsSection, key, QString::fromUtf8(r.print)));
  }
  return set;
}

}  // namespace SGMainSettings
