/*
 * Reads and writes the e-tax account section of the settings file and works out the service's
 * addresses from it. A single table ties a key to its default, its field and whether it is
 * trimmed; Load fills the fields by walking it, and Save looks its keys up in it. Both ways of
 * saving end in writeKeys, which touches just the keys it is handed. The addresses are worked out
 * from HOST, NS and FTPHOST at the moment of the call, so a changed field takes effect at once.
 */
#include "etax/ETaxSettings.h"

#include <QDir>
#include <QUrl>

#include "settings/xIniFile.h"
#include "settings/xOwnerOnly.h"
#include "settings/xSettings.h"
#include "sync/xHttpPost.h"

namespace {

const QString kETaxSettingsSection = QStringLiteral("ETAX");

QString rootOf(const QString& dataRoot) { return dataRoot.isEmpty() ? xServerPath() : dataRoot; }

// The pointer to member lets one loop fill differently named fields. `key` is read as Latin-1 and
// `def` as UTF-8, so Korean text may stand in the defaults but not in the key names.
struct KeyDef {
  const char* key;
  const char* def;
  QString ETaxSettings::*member;
  bool trimmed;
};

// The keys in the order of the file, with their defaults.
const KeyDef kKeys[] = {
    {"MODE", "NO", &ETaxSettings::MODE, false},
    {"NO", "000-00-00000", &ETaxSettings::NO, true},
    {"COMP", "회사명", &ETaxSettings::COMP, true},
    {"NAME", "대표자명", &ETaxSettings::NAME, true},
    {"POST", "000-000", &ETaxSettings::POST, false},
    {"ADDR1", "행정주소", &ETaxSettings::ADDR1, true},
    {"ADDR2", "상세주소", &ETaxSettings::ADDR2, true},
    {"UP", "업태", &ETaxSettings::UP, true},
    {"JONG", "종목", &ETaxSettings::JONG, true},
    {"CONTACT", "담당자명", &ETaxSettings::CONTACT, true},
    {"JUMIN", "000000-0000000", &ETaxSettings::JUMIN, false},
    {"TEL1", "대표전화1", &ETaxSettings::TEL1, true},
    {"TEL2", "대표전화2", &ETaxSettings::TEL2, false},
    {"MOBILE", "휴대폰", &ETaxSettings::MOBILE, true},
    {"EMAIL", "이메일주소", &ETaxSettings::EMAIL, true},
    {"ID", "ABCD", &ETaxSettings::ID, true},
    {"PW", "8069", &ETaxSettings::PW, true},
    {"FILE", "N", &ETaxSettings::FILE, false},
    {"ETC1", "N", &ETaxSettings::ETC1, false},
    {"ETC2", "N", &ETaxSettings::ETC2, false},
    {"HOST", "", &ETaxSettings::HOST, true},
    {"NS", "", &ETaxSettings::NS, true},
    {"FTPHOST", "", &ETaxSettings::FTPHOST, true},
    {"CERTKEY", kBaroDefaultCertKey, &ETaxSettings::CERTKEY, true},
};

// Writes the pairs in order into the section, keeping every other byte.
bool writeKeys(const QString& root, const QList<std::pair<QString, QString>>& pairs) {
  QDir().mkpath(xResolvePath(QStringLiteral("LOG"), root));
  const QString path = ETaxSettings::Path(root);
  // Comes before the values are written, so that the password and the resident number never stand
  // in a file others can read. If it fails, nothing is written.
  if (!xMakeOwnerOnly(path)) return false;
  xIniFile ini(path);
  for (const auto& [key, value] : pairs)
    if (!ini.setValue(kETaxSettingsSection, key, value)) return false;  // nothing saved
  return ini.save();
}

}  // namespace

QString ETaxSettings::Path(const QString& dataRoot) {
  return xResolvePath(QStringLiteral("LOG/KVETAX.INI"), rootOf(dataRoot));
}

ETaxSettings ETaxSettings::Load(const QString& dataRoot) {
  ETaxSettings s;
  const xIniFile ini(Path(rootOf(dataRoot)));
  for (const KeyDef& k : kKeys) {
    QString v = ini.value(kETaxSettingsSection, QString::fromLatin1(k.key), QString::fromUtf8(k.def));
    if (k.trimmed) v = v.trimmed();
    s.*(k.member) = v;
  }
  // "123-45-67890" becomes "1234567890", and the default becomes "0000000000". A later Save writes
  // the digits without hyphens.
  s.NO.remove(QLatin1Char('-'));
  return s;
}

bool ETaxSettings::Save(bool member, const QString& dataRoot) const {
  QList<std::pair<QString, QString>> pairs;
  if (member) pairs.append({QStringLiteral("MODE"), QStringLiteral("OK")});
  for (const char* key : {"NO", "COMP", "NAME", "POST", "ADDR1", "ADDR2", "UP", "JONG", "TEL1", "TEL2", "CONTACT",
                          "JUMIN", "MOBILE", "EMAIL", "ID", "PW"}) {
    // A key of the list above that the table lacks would be left out without any error, so a new
    // one has to be added in both places.
    for (const KeyDef& k : kKeys)
      if (qstrcmp(k.key, key) == 0) pairs.append({QString::fromLatin1(key), this->*(k.member)});
  }
  return writeKeys(rootOf(dataRoot), pairs);
}

bool ETaxSettings::SaveOptions(const QString& dataRoot) const {
  return writeKeys(rootOf(dataRoot),
                   {{QStringLiteral("FILE"), FILE}, {QStringLiteral("ETC1"), ETC1}, {QStringLiteral("ETC2"), ETC2}});
}

QString ETaxSettings::endpoint() const { return xPeerUrl(HOST, QStringLiteral("/TI.asmx")); }

QString ETaxSettings::namespaceUri() const {
  if (!NS.trimmed().isEmpty()) return NS.trimmed();
  const QString host = HOST.trimmed();
  if (host.isEmpty()) return QString();
  const QUrl url(host);
  if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty())
    return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char('/');
  QString base = host;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return base + QLatin1Char('/');
}

QString ETaxSettings::ftpAddress() const {
  QString host = FTPHOST.trimmed();
  if (host.isEmpty()) return QString();
  if (host.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive)) host = host.mid(6);
  while (host.endsWith(QLatin1Char('/'))) host.chop(1);
  if (!host.contains(QLatin1Char(':'))) host += QStringLiteral(":9030");
  return QStringLiteral("ftp://") + host;
}
