#pragma once
// The PC's SMTP settings, KVUSER.INI [Mail] (program's LOG folder, readable
// by its owner alone): Site, Port, User, Pass, Addr and TLS.
#include <QString>
#include <QStringList>

#include "SmtpSender.h"

struct MailSettingsValues {
  QString Site;
  QString Port;
  QString User;
  QString Pass;
  QString Addr;
  QString Tls;
};

class MailSettings {
 public:
  // Sample defaults: Site "smtp.example.com", User and Addr
  // "user@example.com", Port "25", Pass "4720", TLS "A".
  static MailSettingsValues Load();
  static bool Save(const MailSettingsValues& values);
  // The SMTP client's settings: trimmed texts, the port through xStrToInt.
  static SmtpSettings Smtp(const MailSettingsValues& values);
  // The provider name of the user-name rule.
  static QString DefaultProvider() { return QStringLiteral("example.com"); }
};

// "mailto:" + own address + "?subject=" + title + "&Body=" + text
// [+ "&bcc=" + addresses joined by ";"], every part percent-encoded (RFC
// 6068, UTF-8); line breaks of the text go as CR LF.
QString xMailtoUrl(const QString& to, const QString& subject, const QString& body,
                   const QStringList& bcc = QStringList(), bool withBcc = false);
