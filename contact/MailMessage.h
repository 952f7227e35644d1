#pragma once
// One HTML mail as RFC 5322 bytes with CR LF line ends: Date (clock seam),
// From, To, Subject, Message-ID, MIME-Version, Content-Type text/html and a
// base64 body. Subject and names that hold anything but printable ASCII go
// as RFC 2047 encoded words. No header value ever holds CR or LF.
//
// Charset: "euc-kr" when subject, names and text all fit EUC-KR (KS X
// 1001); otherwise the whole mail is UTF-8, declared so. A charset given
// in Charset is used as it is ("UTF-8" for the settings window's test mail).
#include <QByteArray>
#include <QDateTime>
#include <QString>

class MailMessage {
 public:
  QString FromAddress;
  QString FromName;
  QString ToAddress;
  QString ToName;
  QString Subject;
  QString Html;     // the mail text; line breaks are sent as CR LF
  QString Charset;  // empty: the rule above

  // The message bytes; `charset` (optional) tells the charset used.
  QByteArray Build(QString* charset = nullptr) const;

  // True when EUC-KR (KS X 1001) holds every character.
  static bool FitsEucKr(const QString& text);
  // The text in the charset ("euc-kr" or "UTF-8").
  static QByteArray Encode(const QString& text, const QString& charset);
  // A header text without CR and LF (each becomes a blank).
  static QString HeaderSafe(const QString& text);
  // A phrase for a header: as it stands (quoted when needed) for printable
  // ASCII, else encoded words (folded with CR LF and a blank).
  static QByteArray Phrase(const QString& text, const QString& charset);
  // An address that can go into a header and an envelope: holds "@" and no
  // "<", ">", blank, CR or LF.
  static bool AddressUsable(const QString& address);
  // "Sun, 01 Mar 2026 12:30:00 +0900".
  static QByteArray DateText(const QDateTime& when);
};
