/*
 * Builds the keys of caller-log rows, appends those rows and chooses the name shown for a
 * telephone line. A key drawn from clock and generator is tested against the live rows and redrawn
 * until free, then handed to the caller's fill function inside the locked write.
 */
#include "CallerKeys.h"

#include "CallerSettings.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xText.h"

CallerKeyMaker::CallerKeyMaker() : m_gen(std::random_device{}()) {}

QString CallerKeyMaker::makeKey() {
  std::uniform_int_distribution<int> digits(0, 99998);
  const QDateTime now = xNow();
  return QStringLiteral("c") + now.toString(QStringLiteral("yyMMdd-HHmmsszzz-")) +
         xPadLeft(QString::number(digits(m_gen)), 5, QLatin1Char('0'));
}

QString xAppendCallRow(xDataSet& log, CallerKeyMaker* keys, const QString& key,
                       const std::function<void(const QString& key)>& fill) {
  xbase::Table& t = log.table();
  xAppendLock appending(t);
  QString rowKey = key;
  if (keys) {
    const int idx = t.fieldIndex("CIDSNUM");
    // The candidate is padded to the field's width, the form in which it is looked up; a table
    // without CIDSNUM gives width 0.
    const int width = idx < 0 ? 0 : t.fields()[static_cast<size_t>(idx)].width;
    do {
      rowKey = keys->makeKey();
    } while (xLiveKeyExists(log, QStringLiteral("CIDSNUM"), xPadRight(rowKey, width)));
  }
  xLockedWrite(t, xWriteTo::NewRecord, [&] { fill(rowKey); });
  return rowKey;
}

QString xCallLineName(const CallerSettings& settings, int port, int line, const QString& label) {
  if (line > 20)
    return QStringLiteral("회선") + QString::number(port) + QLatin1Char('x') +
           xPadLeft(QString::number(line), 2, QLatin1Char('0'));
  if (line >= 6) return settings.text(QStringLiteral("CIDx%1").arg(line, 2, 10, QLatin1Char('0')));
  if (line >= 1) return settings.text(QStringLiteral("CIDN%1%2").arg(port).arg(line));
  return label;
}
