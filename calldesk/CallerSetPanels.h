#pragma once
// The rules of the settings window's two test panels, without a window:
// the telecom panel's label texts and the internet-phone lines' state
// (TLGCen), their four event parsers and the forwarding request.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// ---- the telecom panel (page 5)

// The label text of a log-in result code ("기타 요청 실패" for codes the
// table does not know).
QString xQnTestLoginLabel(int code);
// The label text of a connect event: 1 "서버 접속 성공", else "서버 접속 중".
QString xQnConnectLabel(int result);
// The label text of a log-in event; empty for results that change no text.
QString xQnLoginEventLabel(int result);
// The text the log-in boxes must hold before a log-in is tried.
QString xQnMissingLoginText();

// ---- the internet-phone lines (page 6)

// One line's state while the window is open; everything starts off.
struct TLGCen {
  bool Use = false;
  bool LoggedIn = false;
  QString Message;
  QString Id;
  QString Extension;
  QString Password;
  QString OtherNumber;
  bool Ringing = false;
  bool Connected = false;
  QString DialFlag;
  bool OnHold = false;
  bool Recording = false;
};

// The items of an event are split at "|" (at most 19); an item's value is
// its text from a fixed character position to the end.

// Log-in result: "STATUS:" (from character 8), the extension item (from
// character 12: its key is 11 characters and ends in "EXTEN:"),
// "CALLERID:" (the line's own number, from 10), "MSG:" without "DOMAIN:"
// (from 5). A status that sorts after "0" logs the line in.
struct TLineLoginResult {
  QString status, extension, number, message;
  bool hasExtension = false;
  bool success() const { return status.compare(QLatin1String("0")) > 0; }
  QString text() const;  // the line's Message
};
TLineLoginResult xParseLineLoginResult(const QString& event);

// Ring: "ISDIAL:" (from character 8) and the caller's "CALLERID:" item
// (from 10) that is none of the channel, extension, agent or unique-id
// items.
struct TLineRing {
  std::optional<QString> dialFlag;
  std::optional<QString> number;
};
TLineRing xParseLineRing(const QString& event);

// Channel list: the other party's "CALLER1ID:" item (from character 11).
std::optional<QString> xParseChannelList(const QString& event);

// The events applied to a line (numbers laid out by xFormatTelNo).
void xApplyLoginResult(TLGCen& line, const QString& event);
void xApplyRing(TLGCen& line, const QString& event);
void xApplyChannelList(TLGCen& line, const QString& event);
void xApplyChannelOut(TLGCen& line);

// The forwarding kinds of the list, in order; item 0 "해제" switches
// forwarding off.
QStringList xForwardKinds();
// The arguments of one line's forwarding request: "해제" gives "0" and five
// empty texts; another kind with a target "1", the kind code, the target
// (without blanks and dashes), the start and two empty texts; no value when
// the line is skipped (an empty target, an unknown kind).
std::optional<QStringList> xForwardArguments(const QString& kind, const QString& target, const QString& start);
// The start of forwarding for an empty start box: the hour as "YYYYMMDDHH".
QString xForwardStartNow(const QDateTime& now);
