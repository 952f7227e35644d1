/*
 * Small rules the caller screens share: splitting a mobile number from a text, naming a call's
 * window, choosing an order date, sizing the call-log window and building a button caption. The
 * functions keep no state between calls; only the order date also depends on the clock.
 */
#include "CallerText.h"

#include "CallerSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"

TMobileSplit SplitMobileNumber(const QString& text) {
  static const char* const kPrefixes[] = {"010-", "011-", "016-", "017-", "018-", "019-"};
  qsizetype at = -1;
  // Each hit overwrites the last, so the list order decides and not the place in the text: with
  // both "019-" and "010-" present, "019-" wins.
  for (const char* p : kPrefixes) {
    const qsizetype i = text.indexOf(QLatin1String(p));
    if (i >= 0) at = i;
  }
  TMobileSplit out;
  if (at < 0) {
    out.Rest = text;
    return out;
  }
  QString mobile = text.mid(at, 4);
  for (qsizetype i = at + 4; i < text.size() && mobile.size() < 15; ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char(' ') && c != QLatin1Char('-') && !c.isDigit()) break;
    mobile += c;
  }
  // For "Kim 010-1234-5678/02-555" the "/" ends the mobile number; the rest "Kim /02-555" is
  // blanked up to its first digit and trimmed to "02-555". A rest without digits ends up empty.
  QString rest = text;
  rest.remove(mobile, Qt::CaseInsensitive);
  for (qsizetype i = 0; i < rest.size() && !rest.at(i).isDigit(); ++i) rest[i] = QLatin1Char(' ');
  out.Rest = rest.trimmed();
  out.Mobile = mobile;
  return out;
}

QString xCallWindowName(const QString& callerKey) {
  QString k = callerKey.trimmed();
  k.remove(QLatin1Char('-'));
  return QStringLiteral("Form") + k;
}

QDateTime xCallOrderDate(const QString& date) {
  // Comparing as text works because year, month and day stand in that order with fixed widths.
  if (date > QLatin1String("2000.01.01")) {
    const QDate d = xStrToDate(date);
    if (d.isValid()) return QDateTime(d, xNow().time());
  }
  return xNow();
}

CallerWindowLayout xCallerWindowLayout(const CallerSettings& s) {
  CallerWindowLayout l;
  const bool narrow = s.text(QStringLiteral("SCRIS")) == QLatin1String("2");
  const bool memo = !s.flag(QStringLiteral("MEMOFF"));
  l.memoPanel = memo ? 225 : 1;
  if (narrow) {
    l.width = 477;
    l.twoRowBar = 60;
    l.oneRowBar = 1;
    l.height = memo ? 550 : 325;
  } else {
    l.width = 922;
    l.oneRowBar = 34;
    l.twoRowBar = 1;
    l.height = memo ? 520 : 295;
  }
  const QString linis = s.text(QStringLiteral("LINIS"));
  l.gridPanel = linis == QLatin1String("11") ? 232 : 156;
  // 76 is the difference between the two grid heights, 232 - 156, so the window shrinks by what
  // the grid gives up: 520 becomes 444 in the wide layout with the memo shown.
  if (linis == QLatin1String("06")) l.height -= 76;
  return l;
}

QString xNewCallerCaption(bool custom, const QString& name, const QString& stock, const QString& key) {
  if (!custom) return stock;
  return QLatin1Char(' ') + xCP949Left(name, 5) + key;
}
