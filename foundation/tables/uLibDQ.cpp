/*
 * Puts the order tables on the shared opener machinery. The openers look their own names up in the
 * catalogue and hand the entry found to xRunOpener, so tags, flags and folder rules are changed
 * there and not here.
 */
#include "tables/uLibDQ.h"

bool CreateDayTable(xDataSet& ds, const QString& fullPath) { return xCreateTable(ds, fullPath, "DAY"); }

void OpenDayTable(const QString& dataRoot, xDataSet& ds, bool fullCommit, const QString& dayName) {
  xRunOpener(*xFindOpener("OpenDayTable"), dataRoot, ds, fullCommit, false, dayName);
}

QString xDayTableName(int year, int month, int day) {
  // The century is dropped: 2024, 3, 5 gives "P240305", and so would 1924.
  return QStringLiteral("P%1%2%3")
      .arg(year % 100, 2, 10, QLatin1Char('0'))
      .arg(month, 2, 10, QLatin1Char('0'))
      .arg(day, 2, 10, QLatin1Char('0'));
}

int xDaySeqCeiling(const xbase::Table& day) {
  for (const xbase::Field& f : day.fields())
    if (f.name == "DQD00") {
      int widest = 0;
      // Appends one 9 per integer digit: width 3 without decimals runs 9, 99, 999.
      for (int i = 0; i < f.width - f.decimals; ++i) widest = widest * 10 + 9;
      return widest;
    }
  throw xbase::Error("no field DQD00 in " + day.path());
}

#define OD_DQ_OPENER(NAME)                                                \
  void NAME(const QString& folder, xDataSet& ds, bool fullCommit, bool) { \
    xRunOpener(*xFindOpener(#NAME), folder, ds, fullCommit, false);       \
  }
OD_DQ_OPENER(OpenDQMTable)
OD_DQ_OPENER(OpenDQGTable)
OD_DQ_OPENER(OpenDQHTable)
OD_DQ_OPENER(OpenDQSTable)
OD_DQ_OPENER(OpenDQPTable)
OD_DQ_OPENER(OpenDQATable)
OD_DQ_OPENER(OpenDQBTable)
OD_DQ_OPENER(OpenDQFTable)
#undef OD_DQ_OPENER
