/*
 * Loads and stores the mail values as texts, turns them into what the SMTP client takes, and
 * builds mailto addresses. Load and Save meet only in the INI file, so a value typed by the user
 * passes unchanged through MailSettingsValues and is trimmed or made a number no earlier than
 * Smtp. xMailtoUrl stands apart and uses none of the settings.
 */
#include "MailSettings.h"

#include <QStringList>
#include <QUrl>

#include "SmsSettings.h"
#include "settings/xIniFile.h"
#include "settings/xOwnerOnly.h"
#include "settings/xSettings.h"
#include "text/xText.h"

namespace {
const QString kSection = QStringLiteral("Mail");
}

MailSettingsValues MailSettings::Load() {
  xIniFile ini(xKVUserIniPath());
  MailSettingsValues v;
  v.Site = ini.value(kSection, QStringLiteral("Site"), QStringLiteral("smtp.example.com"));
  v.Port = ini.value(kSection, QStringLiteral("Port"), QStringLiteral("25"));
  v.User = ini.value(kSection, QStringLiteral("User"), QStringLiteral("user@example.com"));
  v.Pass = ini.value(kSection, QStringLiteral("Pass"), QStringLiteral("4720"));
  v.Addr = ini.value(kSection, QStringLiteral("Addr"), QStringLiteral("user@example.com"));
  v.Tls = ini.value(kSection, QStringLiteral("TLS"), QStringLiteral("A"));
  return v;
}

bool MailSettings::Save(const MailSettingsValues& v) {
  xEnsureLogFolder();
  const QString path = xKVUserIniPath();
  // The file is restricted before Pass is put into it; when that fails, nothing is written.
  if (!xMakeOwnerOnly(path)) return false;
  xIniFile ini(path);
  bool ok = ini.setValue(kSection, QStringLiteral("Site"), v.Site);
  // ok stands on the right of &&, so each value is still set after an earlier one failed.
  ok = ini.setValue(kSection, QStringLiteral("Port"), v.Port) && ok;
  ok = ini.setValue(kSection, QStringLiteral("User"), v.User) && ok;
  ok = ini.setValue(kSection, QStringLiteral("Pass"), v.Pass) && ok;
  ok = ini.setValue(kSection, QStringLiteral("Addr"), v.Addr) && ok;
  return ini.save() && ok;
}

SmtpSettings MailSettings::Smtp(const MailSettingsValues& v) {
  SmtpSettings s;
  s.Site = xTrim(v.Site);
  s.Port = xStrToInt(v.Port);
  s.User = xTrim(v.User);
  s.Pass = xTrim(v.Pass);
  s.Tls = v.Tls;
  return s;
}

QString xMailtoUrl(const QString& to, const QString& subject, const QString& body, const QStringList& bcc,
                   bool withBcc) {
  auto enc = [](const QString& text) {
    QString t = text;
    // All breaks are first brought to LF, then to CR LF. Without this step the CR of a CR LF would
    // become a second LF, and one break would be sent as two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return QString::fromLatin1(QUrl::toPercentEncoding(t));
  };
  QString url = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(xTrim(to), "@")) +
                QStringLiteral("?subject=") + enc(subject) + QStringLiteral("&Body=") + enc(body);
  if (withBcc) {
    QString list;
    // Each address is followed by ";", the last one too: a and b give "a;b;".
    for (const QString& a : bcc) list += enc(a) + QLatin1Char(';');
    url += QStringLiteral("&bcc=") + list;
  }
  return url;
}
