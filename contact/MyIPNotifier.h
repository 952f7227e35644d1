#pragma once
// The public-IP notifier's settings and rules, without a window:
// KVIP.INI [SET] in the program's LOG folder (OKIP, PHONE, IP, DATE, MSG,
// and PAGE, the whole address of the what-is-my-IP page), the address read
// from that page, and the check of every minute.
#include <QString>

#include "text/xYesNo.h"

struct MyIPSettings {
  QString OKIP = QStringLiteral("N");           // "Y": the feature is on
  QString PHONE = QStringLiteral("010-");       // receives the address; also the sender
  QString IP = QStringLiteral("xxx.xxx.xxx");   // the address last sent
  QString DATE = QStringLiteral("0000.00.00");  // the day of the last send
  QString MSG = QStringLiteral("좋은 하루되세요");
  QString PAGE;  // blank: no page, "ERROR"
};

class MyIPNotifier {
 public:
  MyIPSettings Set;

  static QString IniPath();
  // Reads the six values (defaults for missing keys).
  void Load();
  // Writes OKIP, PHONE, IP, DATE and MSG; false when the file cannot be written.
  bool Save() const;
  // Writes IP and DATE alone (after a send).
  bool SaveSent() const;
  bool On() const { return xYes(Set.OKIP); }

  // The PC's public address from PAGE, or "ERROR" (blank PAGE: no network
  // call; no answer, a status other than 200 or no address in the text).
  QString GetPublicIP() const;
  // The address in a page's text: the whole trimmed text when it is an
  // address; otherwise the text after the first ":" and before the next
  // "<", trimmed. Only an IPv4 or IPv6 address counts; else "ERROR".
  static QString ParseAddress(const QString& text);
  static bool IsAddress(const QString& text);

  // Today as "YYYY.MM.DD" (clock seam).
  static QString Today();
  // Whether `address` is to be sent now: not "ERROR", and a changed address
  // or no send yet today.
  bool Due(const QString& address) const;
  // The message for an address: the address, CR LF, MSG.
  QString MessageFor(const QString& address) const;
};
