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

// Where the printer has no sample of its own it prints the dialog's word,
// so a quote printed before the settings were saved shows what is missing.
const KeyRow kQuoteSettingsRows[kQuoteSettingCount] = {
    {"SGS_GFORM", "0", "0"},
    {"SGS_FRNO", "000-00-00000", "000-00-00000"},
    {"SGS_FRCOMP", "업체명", "좋은회사(주)"},
    {"SGS_FRNAME", "대표자", "대표자"},
    {"SGS_FRADDR1", "주소(행정구역)", "주소(행정구역)"},
    {"SGS_FRADDR2", "주소(상세주소)", "주소(상세주소)"},
    {"SGS_FRUP", "업태", "서비스"},
    {"SGS_FRJONG", "종목", "소프트웨어개발"},
    {"SGS_FRTEL", "전화번호", "전화번호"},
    {"SGS_FRFAX", "팩스번호", "팩스번호"},
    {"SGS_FRDAM", "견적담당", "견적담당"},
};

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
    s.Values[size_t(i)] = ini.value(kQuoteSettingsSection, key, xQuoteSettingDefault(key, which));
  }
  return s;
}

bool xWriteQuoteSettings(const TQuoteSettings& settings) {
  xIniFile ini(xQuoteSettingsPath());
  for (int i = 0; i < kQuoteSettingCount; ++i)
    if (!ini.setValue(kQuoteSettingsSection, QString::fromLatin1(kQuoteSettingsRows[i].key),
                      settings.Values[size_t(i)]))
      return false;
  return ini.save();
}

const QStringList& xQuoteLayoutNames() {
  static const QStringList names = {QStringLiteral("1.자사제공 샘플양식(A4)"),
                                    QStringLiteral("2.자사제공 변경양식(A4)"), QStringLiteral("3.고객 맞춤양식(A4)"),
                                    QStringLiteral("4.자사제공 레포트양식"), QStringLiteral("5.고객 맞춤 레포트양식")};
  return names;
}
