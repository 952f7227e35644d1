#pragma once
// The rules of the telephone-service call sources that need no service:
// the telecom log-in texts, the internet-phone ring text, the date of a
// missed entry, the usage-report form and the account scramble.
#include <QDateTime>
#include <QString>
#include <QStringList>

// The text of a telecom log-in result code ("서버요청성공" for 200,
// "기타요청실패" for a code the table does not know).
QString xQnLoginText(int code);
// The call-log window's caption after a log-in.
QString xQnLoginCaption(int code);

// A call event of the telecom service: "B" unless the result is "200" or
// "201" (a live call); its key "q" + the call's sequence number.
QString xTelecomCallBuff(const QString& result);
QString xTelecomKey(const QString& sequence);

// An internet-phone ring: the text split at "|" into at most 19 items; the
// item holding "ISDIAL:" gives its character 8, the item holding
// "CALLERID:" the number from its character 10. Only "0" is an incoming
// ring.
struct TRingEvent {
  QString isDial = QStringLiteral("X");
  QString number;
  bool incoming() const { return isDial == QLatin1String("0"); }
};
TRingEvent xParseRingEvent(const QString& text);
// The items of a line-control event text (at most 19).
QStringList xSplitLineEvent(const QString& text);

// The date and time of a missed entry, "YYYY.MM.DD HH:MM", from its date
// text (characters 1-4, 6-7, 9-10 and 12-16). A text that is no date gives
// `now`: the entry is acknowledged to the service, so it must never be lost.
QString xMissedEntryDateTime(const QString& dateText, const QDateTime& now);

// The form encoding of the usage reports over the CP949 bytes: letters,
// digits and ! $ ' ( ) * - . @ _ as they are, a blank as "+", every other
// byte as "%" and two lower-case hex digits.
QString xReportEncode(const QString& value);
// "MODE=GUEST&PCIDIS=..&QNOAIS=..&QNOALM=..&QNOAID=..": PCIDIS "X" when
// CIDNO is on, else CIDIS; QNOAIS "H" when the telecom service is used.
QByteArray xUsageReportBody(bool cidNo, const QString& cidis, bool qnUsed, const QDate& today, const QString& userId);
// "MODE=GUEST&QNOATL=" + the entries joined with ",".
QByteArray xControlListBody(const QStringList& entries);
// The user agent of both reports.
QString xReportUserAgent();

// The line of an outgoing call: [LGCEN] LINE + 1 (1..9); 0 when LINE names
// no line. The number without blanks and "-".
int xOutgoingLine(int lineSetting);
QString xDialNumber(const QString& shown);

// The accounts of KVUSER.INI [QN] and [LGCEN] are stored under a
// reversible per-character shift of printable ASCII; other characters stay.
QString xScrambleAccount(const QString& plain);
QString xUnscrambleAccount(const QString& stored);
// One account text of KVUSER.INI `ini`, unscrambled; a missing key (or an
// unreadable file) gives "_", the mark of a text never entered.
QString xReadAccount(const QString& ini, const QString& section, const QString& key);

// The telephone-service accounts of this PC: KVUSER.INI [QN] and [LGCEN]
// in the program's LOG folder, unscrambled ("_" for a missing text).
struct TPhoneAccounts {
  bool qnUsed = false;  // [QN] UserOK "Y"
  QString qnUser, qnPassword, qnLink;
  QString authKey;      // [QN] AuthKey
  bool lgUsed = false;  // [LGCEN] UserOK "Y"
  int line = 0;         // [LGCEN] LINE
  QString lgLink;
  bool lineUsed[9] = {};
  QString lineId[9], linePassword[9];
  static TPhoneAccounts load();
};
// The default of [QN] AuthKey: the program's authentication key.
QString xDefaultQnAuthKey();
// The host of the usage reports ([SET] REPORTHOST); empty: none are sent.
QString xUsageReportHost();
// Posts a form in the background (the caller never waits) on a thread of
// the program's xBackgroundPosts, which gives it up when CallDesk closes;
// failures are swallowed.
void xPostReportInBackground(const QString& url, const QByteArray& body);
