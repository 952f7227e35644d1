#pragma once
// Report 9 (TDQPrt41, "dqprt#41.txt"): the monthly sales of a year beside the
// year before. The walk adds the sales lines into twelve months of each
// year; at the end the page foot computes the year totals, the averages over
// the months with sales, the differences and the percentages, and prints
// lines 7-35 filled with the 56 values. Nothing goes to the Excel mode.
#include <array>
#include <string>
#include <string_view>

#include "menuprints/uDQRepPrint.h"

// The comparison without a runner. Entries 1-12 are the months, 13 the
// year, 14 the monthly average. A difference is the selected year less the
// year before in every entry (a month with sales in one year only too), so
// that the year's difference adds up the months'; the percentage is 0 where
// the year before has none.
class TYearCompare {
 public:
  explicit TYearCompare(const QString& year = QString()) : m_year(year), m_yearBytes(year.toStdString()) {}
  void Clear();
  // A sales line: a month outside 01-12 counts nowhere; a line of the chosen
  // year counts there, any other in the year before.
  void Add(const QString& date, qint64 amount);
  // The same for the stored bytes of a date.
  void AddRaw(std::string_view date, qint64 amount);
  // Totals, averages, differences and percentages (entries 13 and 14 too).
  void Compute();
  qint64 Before(int e) const { return m_b[size_t(e - 1)]; }
  qint64 This(int e) const { return m_t[size_t(e - 1)]; }
  qint64 Diff(int e) const { return m_c[size_t(e - 1)]; }
  qint64 Percent(int e) const { return m_p[size_t(e - 1)]; }
  // ".B01" .. ".P14" as printed.
  TFillList Fill() const;

 private:
  QString m_year;
  std::string m_yearBytes;
  std::array<qint64, 14> m_b{}, m_t{}, m_c{}, m_p{};
};

// The months are summed in one pass over the filtered history before the
// print; the runner then walks no rows, and the page foot prints the
// comparison (every copy the same).
class TDQPrt41 : public TDQRepPrint {
 public:
  TDQPrt41();
  QString Year;

 protected:
  xDataSet* ReportTable() const override { return nullptr; }
  void BeforeRun() override;
  void PrintFooter() override;

 private:
  TYearCompare m_cmp;
};
