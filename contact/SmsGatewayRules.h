#pragma once
// Rules the one-at-a-time SMS gateways share (MSoft, Surem, Namoo): the
// per-recipient placeholders, the kept message lines of KVSMSMSG.INI, and
// the texts of a failed login or an empty account.
#include <QString>
#include <QStringList>

class xIniFile;

// The copy of a message for one recipient: when the message holds ".NAME"
// or ".DATE" written in capitals, every ".NAME" becomes the trimmed name and
// every ".DATE" the trimmed date text, both in any letter case.
QString xSmsPersonalise(const QString& message, const QString& name, const QString& date);

// The kept lines of a message: SENDMESS000.. SENDMESS249 = "/" + line, and
// the end marker "END" under the key after the last line (under 000 for no
// line). At most 250 lines are kept; a kept line comes back whole.
constexpr int kSmsKeptLinesMax = 250;
void xSmsWriteKeptLines(xIniFile& ini, const QString& section, const QStringList& lines);
// The lines up to the end marker (a missing key counts as the marker).
QStringList xSmsReadKeptLines(const xIniFile& ini, const QString& section);
// The lines of a message box's text ("" has none).
QStringList xSmsMessageLines(const QString& text);

// The summary after a one-at-a-time group send: head + " ( " + sent + " )",
// the duplicate line (when `duplicates` > 0), the error line (when
// `errors` > 0) and "성공여부는 [전송결과조회]에서 확인이 가능합니다", each on
// its own line.
QString xSmsGroupSummary(const QString& head, int sent, int duplicates, int errors);

// "오류 : 아이디/패스워드가 공백이면 안됩니다 ..." of a login without account.
QString xSmsEmptyAccountText();
// Two line breaks and the advice that follows a failed login's text.
QString xSmsLoginFailTail();
