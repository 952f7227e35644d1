/*
 * Loads, saves and looks up the quote settings in one section of an INI file. One table fixes the
 * order: row i gives a key, its two defaults and its slot i in Values, so lookup, reading and
 * writing all agree on it. Reading fills missing keys from the set of defaults the caller chose;
 * writing stores the slots back under the same keys.
 */
#include "quote/QuoteSettings.h"

#include "settings/xIniFile.h"
#include "settings/xSettings.h"

namespace {

const QString kQuoteSettingsSection = QStringLiteral("KVGJ");

struct KeyRow {
  const char* key;
  const char* dialog;
  const char* printer;
};

// The dialog's defaults name what belongs in each box; a print never shows
// a sample in the shop's place: a key left unset prints blank, and so does
// a box saved with the dialog's word still in it.
const KeyRow kQuoteSettingsRows[kQuoteSettingCount] = {
    {"SGS_GFORM", "0", "0"},
    {"SGS_FRNO", "000-00-00000", ""},
    {"SGS_FRCOMP", "업체명", ""},
    {"SGS_FRNAME", "대표자", ""},
    {"SGS_FRADDR1", "주소(행정구역)", ""},
    {"SGS_FRADDR2", "주소(상세주소)", ""},
    {"SGS_FRUP", "업태", ""},
    {"SGS_FRJONG", "종목", ""},
    {"SGS_FRTEL", "전화번호", ""},
    {"SGS_FRFAX", "팩스번호", ""},
    {"SGS_FRDAM", "견적담당", ""},
};

// A linear scan that ignores letter case, so "sgs_frtel" gives 8. On -1 the callers return an
// empty text or leave the settings unchanged.
int indexOf(const QString& key) {
  for (int i = 0; i < kQuoteSettingCount; ++i)
    if (key.compare(QLatin1String(kQuoteSettingsRows[i].key), Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

QString TQuoteSettings::value(const QString& key) const {
  const int i = indexOf(key);
  return i < 0 ? QString() : Values[size_t(i)];
}

void TQuoteSettings::setValue(const QString& key, const QString& value) {
  const int i = indexOf(key);
  if (i >= 0) Values[size_t(i)] = value;
}

const QStringList& xQuoteSettingKeys() {
  static const QStringList keys = [] {
    QStringList k;
    for (const KeyRow& r : kQuoteSettingsRows) k << QString::fromLatin1(r.key);
    return k;
  }();
  return keys;
}

QString xQuoteSettingDefault(const QString& key, QuoteDefaults which) {
  const int i = indexOf(key);
  if (i < 0) return QString();
  return QString::fromUtf8(which == QuoteDefaults::Dialog ? kQuoteSettingsRows[i].dialog
                                                          : kQuoteSettingsRows[i].printer);
}

QString xQuoteSettingsPath() {
  xEnsureLogFolder();
  return xLogFile(QStringLiteral("KVGJ.INI"));
}

TQuoteSettings xReadQuoteSettings(QuoteDefaults which) {
  const xIniFile ini(xQuoteSettingsPath());
  TQuoteSettings s;
  for (int i = 0; i < kQuoteSettingCount; ++i) {
    const QString key = QString::fromLatin1(kQuoteSettingsRows[i].key);
    QString v = ini.value(kQuoteSettingsSection, key, xQuoteSettingDefault(key, which));
    // Row 0 is exempt because its dialog default "0" is a real layout choice; without i > 0 a
    // stored "0" would be cleared to empty.
    if (which == QuoteDefaults::Printer && i > 0 && v.trimmed() == QString::fromUtf8(kQuoteSettingsRows[i].dialog))
      v.clear();  // the box's name, saved as the dialog showed it
    s.Values[size_t(i)] = v;
  }
  return s;
}

bool xWriteQuoteSettings(const TQuoteSettings& settings) {
  xIniFile ini(xQuoteSettingsPath());
  // The first value the INI object refuses returns before save() is reached, so a half-filled set
  // is not saved.
  for (int i = 0; i < kQuoteSettingCount; ++i)
    if (!ini.setValue(kQuoteSettingsSection, QString::fromLatin1(kQuoteSettingsRows[i].key),
                      settings.Values[size_t(i)]))
      return false;
  return ini.save();
}

// The number shown in an entry is one above its index: SGS_GFORM "3" stands for "4.자사제공 레포트양식".
const QStringList& xQuoteLayoutNames() {
  static const QStringList names = {QStringLiteral("1.자사제공 샘플양식(A4)"),
                                    QStringLiteral("2.자사제공 변경양식(A4)"), QStringLiteral("3.고객 맞춤양식(A4)"),
                                    QStringLiteral("4.자사제공 레포트양식"), QStringLiteral("5.고객 맞춤 레포트양식")};
  return names;
}
