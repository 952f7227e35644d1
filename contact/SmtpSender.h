#pragma once
// One SMTP conversation over libcurl: connect (smtps on port 465, else smtp
// with STARTTLS by the TLS setting), AUTH with the account when the server
// offers it, MAIL FROM, one RCPT TO, the message. Certificates are verified
// (against the system's store, or the CA file given). The result is success
// or libcurl's error text, which never holds the password.
#include <QByteArray>
#include <QString>

struct SmtpSettings {
  QString Site;  // server name
  int Port = 25;
  QString User;
  QString Pass;
  QString Tls = QStringLiteral("A");  // "A" (blank): TLS when offered; "Y": required; "N": plain only
  QString CaFile;                     // empty: the system's store
  int ConnectMs = 10000;
  int TotalMs = 30000;
};

struct SmtpResult {
  bool ok = false;
  QString error;
};

// Sends `message` from `from` to `to` (envelope addresses).
SmtpResult xSmtpSend(const SmtpSettings& settings, const QString& from, const QString& to, const QByteArray& message);

// Time-outs of every SMTP conversation (10 s and 30 s unless changed; tests
// make them short) and the CA file (tests hand in their own).
// `tlsPort` stands in for 465 (a test's implicit-TLS peer listens on a free port).
void xSetSmtpTestOverrides(int connectMs, int totalMs, const QString& caFile, int tlsPort = 465);
void xClearSmtpTestOverrides();
// The settings with the overrides applied.
SmtpSettings xSmtpEffective(SmtpSettings settings);
// What a failed conversation says when TLS is "N" on the TLS port and the
// server never answered: that the port expects TLS.
QString xSmtpTlsPortText(int port);
// The address libcurl is given: "smtps://site:465" for the TLS port (unless
// TLS is "N"), else "smtp://site:port".
QString xSmtpUrl(const SmtpSettings& settings);
