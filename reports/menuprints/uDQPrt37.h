#pragma once
// Report 7 (TDQPrt37, "dqprt#37.txt"): one amount and count per date, three
// dates to a printed line (flushed when a fourth date begins and at the
// end), one Excel row per date; the weekday totals after the last line
// (lines 8-12) and lines 13-14 on every page foot.
#include "menuprints/uDQRepPrint.h"
#include "menu/xReportKinds.h"

class TDQPrt37 : public TDQRepPrint {
 public:
  TDQPrt37();

 protected:
  void StartCopy() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  struct Column {
    QString date;
    qint64 amount = 0;
    qint64 count = 0;
  };
  // The twelve triples of the line from the first `filled` columns.
  TFillList line(int filled) const;
  void excelRows(int filled);
  int m_column = 0;
  QString m_previous;
  Column m_cols[3];
  TWeekdaySums m_days;
};
