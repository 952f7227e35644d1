#pragma once
// Report "a" (TDQPrt43, "DQPRT#43.txt"): walks the day tables of a range one
// after another (the runner's next-pass step re-points the day-table
// component), adds up the live orders of each delivery person (exact
// trimmed name, or only the chosen one) and prints at the end the persons
// sorted by their CP949 bytes, three to a line 7, with the grand totals on
// lines 8-11. Every copy walks the whole range. No day table in the range:
// a message and nothing printed.
#include <QHash>
#include <QSet>
#include <QVector>
#include <memory>
#include <QString>

#include "menuprints/uDQRepPrint.h"

// The days of a range that have a day table in the data root's DATA folder
// (names found without regard to letter case). The start is not before
// 1998; days 1 to 31 are tried in every month.
class TDayWalk {
 public:
  TDayWalk(const QString& dataRoot, const QString& from, const QString& to);
  // The first day with a table; false when the range has none.
  bool First();
  // The next day with a table; false past the last day.
  bool Next();
  // "P240301" of the current day.
  QString DayName() const;
  int Current() const { return m_y * 10000 + m_m * 100 + m_d; }

 private:
  bool exists() const;
  void step();
  QSet<QString> m_files;  // upper-case names in DATA
  int m_y0 = 0, m_m0 = 0, m_d0 = 0;
  int m_y = 0, m_m = 0, m_d = 0;
  int m_last = 0;
};

// The totals per delivery person: one entry per exact name, sorted by the
// names' CP949 bytes for the summary.
struct TDeliverySum {
  QString Name;
  qint64 Count = 0;
  qint64 Amount = 0;
};

class TDQPrt43 : public TDQRepPrint {
 public:
  TDQPrt43();
  QString FromDate, ToDate;
  QString Name;  // the delivery person to count; blank for everyone
  // Walks and prints; the message when the range has no day table.
  void Execute(const QString& title);
  // The totals of the last walk, sorted.
  const QVector<TDeliverySum>& Totals() const { return m_sorted; }
  // The message of a range without day tables.
  static QString NoDataMessage();

 protected:
  void StartCopy() override;
  void PrintDetail() override;
  void PrintFooter() override {}
  bool NextTable() override;

 private:
  bool openDay();
  void printSummary();
  std::unique_ptr<TDayWalk> m_walk;
  QVector<TDeliverySum> m_sums;
  QVector<TDeliverySum> m_sorted;
  QHash<QString, int> m_index;
  int m_k3 = -1, m_d07 = -1, m_d10 = -1;  // DQDK3, DQD07, DQD10 of the open day table
};
