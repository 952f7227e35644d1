#pragma once
// The call notice: its texts and what the call-log window does with it, as
// data. The window carries the decisions out.
#include <QString>

class CallerSettings;

// One log row as the notice and the window need it.
struct CallRow {
  QString date;      // CIDDATE "YYYY.MM.DD"
  QString time;      // CIDTIME "HH:MM"
  QString shown;     // CIDTELE
  QString custNo;    // CIDSERI
  QString name;      // CIDNAME
  QString addr;      // CIDADDR
  QString kind;      // CIDMODE "P"/"C"
  QString line;      // CIDLINE
  QString number;    // CIDDATA
  QString info;      // CIDMEMO
  QString buff;      // CIDBUFF
  QString stat;      // CIDSTAT "T"/"S"
  QString key;       // CIDSNUM
  QString dateTime;  // "YYYY.MM.DD HH:MM" as the source passed it
};

enum class NoticePane { Left, Right };

struct CallNotice {
  QString headline;
  QString text;
  // CLPON: the number to put on the clipboard (copy is false when off).
  bool copyToClipboard = false;
  QString clipboardText;
  NoticePane currentPane = NoticePane::Right;
  NoticePane otherPane = NoticePane::Left;
  bool moveCurrentToOther = false;  // Mode "C": the current text moves first
  bool blackFont = false;           // Mode "D": the current pane turns black

  // Options of a live call (Mode "C", not a message, not "B"), in order.
  bool restoreWindow = false;      // SCRON
  bool alternateColour = false;    // COLON: red when blue, else blue
  bool autoClose = false;          // AUTGO, for a caller with a customer number
  bool bigDisplay = false;         // BIGON
  bool memoAtTop = false;          // MEMGO, for the large display
  bool newCustomerIsCorp = false;  // COPON, for the large display
  bool awaySms = false;            // OKCALL
  QString smsName;                 // "알림이"
  QString smsTo;                   // MYCALL
  QString smsText;
  QString smsFrom;         // the shown number
  bool topButton = false;  // TOPON
  QString topCaption;      // shown + CR LF + name

  // The caller the options act on.
  CallRow row;
  bool withheld = false;
  QString bigNumber;  // "발신자표시제한" or the formatted number
};

// Mode "C" (a call just recorded) or "D" (only showing a selected row).
CallNotice xBuildCallNotice(const QString& mode, const CallRow& row, const CallerSettings& settings);
