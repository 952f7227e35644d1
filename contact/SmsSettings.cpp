/*
 * Reads and writes the SMS section of KVUSER.INI and posts a usage report in the background. Load
 * and Save walk the same table of account rows, so index i of ids and passwords belongs to row i.
 * Both writing paths create the log folder and restrict the file to its owner before a value goes
 * in.
 */
#include "SmsSettings.h"

#include <QDir>

#include "settings/xIniFile.h"
#include "settings/xOwnerOnly.h"
#include "settings/xSettings.h"
#include "sync/xBackgroundPosts.h"
#include "sync/xHttpPost.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {
const QString kSmsSettingsSection = QStringLiteral("SMS");
}  // namespace

const std::array<SmsAccountRow, 5>& xSmsAccountRows() {
  // The rows stand in screen order, which differs from the gateway values: the second row has
  // value "4". Moving a row moves its id and password to another screen slot, while the keys in
  // the file stay the same.
  static const std::array<SmsAccountRow, 5> rows = {{
      {"1. 슈어엠 ", "1", "UserSID", "UserSPass"},
      {"2. 엠소프트 ", "4", "User4ID", "User4Pass"},
      {"3. 슈어엠2", "2", "UserMID", "UserMPass"},
      {"4. 나무넷", "3", "UserNID", "UserNPass"},
      {"5. 메소라2012 ", "5", "User5ID", "User5Pass"},
  }};
  return rows;
}

QString xKVUserIniPath() { return xLogFile(QStringLiteral("KVUSER.INI")); }

QString xSmsSetting(const QString& key, const QString& def) {
  return xIniRead(xKVUserIniPath(), kSmsSettingsSection, key, def);
}

bool xWriteSmsSetting(const QString& key, const QString& value) {
  xEnsureLogFolder();
  const QString path = xKVUserIniPath();
  // A password may be the value, so nothing is written when the access cannot be restricted first.
  if (!xMakeOwnerOnly(path)) return false;
  return xIniWrite(path, kSmsSettingsSection, key, value);
}

SmsSettingsValues SmsSettings::Load() {
  SmsSettingsValues v;
  xIniFile ini(xKVUserIniPath());
  v.gateway = ini.value(kSmsSettingsSection, QStringLiteral("SMS"), QStringLiteral("1"));
  const auto& rows = xSmsAccountRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    v.ids[i] = ini.value(kSmsSettingsSection, QString::fromLatin1(rows[i].idKey), QStringLiteral("_"));
    v.passwords[i] = ini.value(kSmsSettingsSection, QString::fromLatin1(rows[i].passKey), QStringLiteral("_"));
  }
  v.userTele = ini.value(kSmsSettingsSection, QStringLiteral("UserTele"), QStringLiteral("0"));
  v.okTele = xYes(ini.value(kSmsSettingsSection, QStringLiteral("OKTele"), QStringLiteral("N")));
  v.answ = xYes(ini.value(kSmsSettingsSection, QStringLiteral("ANSW"), QStringLiteral("N")));
  v.dupe = xYes(ini.value(kSmsSettingsSection, QStringLiteral("DUPE"), QStringLiteral("Y")));
  return v;
}

bool SmsSettings::Save(const SmsSettingsValues& v) {
  xEnsureLogFolder();
  const QString path = xKVUserIniPath();
  if (!xMakeOwnerOnly(path)) return false;
  xIniFile ini(path);
  bool ok = ini.setValue(kSmsSettingsSection, QStringLiteral("SMS"), v.gateway);
  const auto& rows = xSmsAccountRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // `&& ok` stands last so that an earlier failure does not short-circuit the call: the
    // remaining values are still set, and the result stays false.
    ok = ini.setValue(kSmsSettingsSection, QString::fromLatin1(rows[i].idKey), v.ids[i]) && ok;
    ok = ini.setValue(kSmsSettingsSection, QString::fromLatin1(rows[i].passKey), v.passwords[i]) && ok;
  }
  ok = ini.setValue(kSmsSettingsSection, QStringLiteral("UserTele"), v.userTele) && ok;
  ok = ini.setValue(kSmsSettingsSection, QStringLiteral("OKTele"), xYN(v.okTele)) && ok;
  ok = ini.setValue(kSmsSettingsSection, QStringLiteral("ANSW"), xYN(v.answ)) && ok;
  ok = ini.setValue(kSmsSettingsSection, QStringLiteral("DUPE"), xYN(v.dupe)) && ok;
  // A missing UserCash reads as "_", which is no yes, and becomes "N"; an existing yes is kept.
  if (!xYes(ini.value(kSmsSettingsSection, QStringLiteral("UserCash"), QStringLiteral("_"))))
    ok = ini.setValue(kSmsSettingsSection, QStringLiteral("UserCash"), QStringLiteral("N")) && ok;
  // save() is called first so that the file is written even when one value failed.
  return ini.save() && ok;
}

QString SmsSettings::ChosenId(const SmsSettingsValues& v) {
  const auto& rows = xSmsAccountRows();
  // Gateway "4" matches the second row and gives ids[1]; a value in no row gives an empty id.
  for (size_t i = 0; i < rows.size(); ++i)
    if (v.gateway == QLatin1String(rows[i].value)) return xTrim(v.ids[i]);
  return QString();
}

bool SmsSettings::PostUsageReport(const QString& gateway, const QString& id) {
  const QString host = xTrim(xSmsSetting(QStringLiteral("REPORTHOST"), QString()));
  if (xTrim(id).isEmpty() || host.isEmpty()) return false;
  // The task below captures host and pairs by value because it can run after this function has
  // returned.
  const xFormPairs pairs = {{QStringLiteral("MODE"), QStringLiteral("GUEST")},
                            {QStringLiteral("MSMSIS"), gateway},
                            {QStringLiteral("MSMSID"), xTrim(id)}};
  // Nobody waits for the report, and its answer or failure changes nothing.
  return xBackgroundPosts::program().start(
      [host, pairs] { xFormPost(host, QStringLiteral("/call/csprogram/csMemCall.asp"), pairs); });
}

int SmsSettings::ReportsRunning() { return xBackgroundPosts::program().running(); }
