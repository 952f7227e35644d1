#pragma once
// Small text rules of the caller-ID screens.
#include <QDateTime>
#include <QString>

class CallerSettings;

// The mobile number in a text and what is left: the last of the prefixes
// "010-", "011-", "016-", "017-", "018-", "019-" (in this list order) that
// occurs, followed by blanks, "-" and digits up to 15 characters; Rest is
// the text without it, blanks before its first digit, trimmed.
struct TMobileSplit {
  QString Rest;
  QString Mobile;
};
TMobileSplit SplitMobileNumber(const QString& text);

// The name of the window of a call: "Form" + the trimmed key without "-".
QString xCallWindowName(const QString& callerKey);
// The order date of a hand-off: the date when it comes after "2000.01.01"
// (as text), else now.
QDateTime xCallOrderDate(const QString& date);

// The call-log window's sizes for SCRIS, LINIS and MEMOFF.
struct CallerWindowLayout {
  int width = 0;
  int height = 0;
  int oneRowBar = 0;  // height of the one-row button bar (1: hidden)
  int twoRowBar = 0;
  int memoPanel = 0;
  int gridPanel = 0;
};
CallerWindowLayout xCallerWindowLayout(const CallerSettings& settings);

// The caption of a new-customer button: " " + the first 5 bytes of the
// name (never half a character) + "[F2]" when its check is on, else the
// stock caption.
QString xNewCallerCaption(bool custom, const QString& name, const QString& stock, const QString& key);
