#pragma once
// The period figures of the customer lists, without a window.
//
// CountSales walks every customer of DQM.DBF in record order, totals the
// customer's sales-history rows of a period (DQH.DBF) into a number of
// visits and an amount, and writes both into the customer (DQM13, DQM14).
// The best-customer list and the dormant-customer list each run one pass;
// they read the history differently but write the same figures.
//
// The filters the lists put on the customer master afterwards are built
// here from code (safe literals), as are the totals the lists show.
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

class xDataSet;
namespace xbase {
class Table;
}

class CountSales {
 public:
  // Best: the history on tag DQH02, one soft seek on number + start per
  // customer, the walk stopping at the first row outside the period; every
  // customer committed as it is written.
  // Dormant: the history filtered to the period, one seek on the number
  // alone, the walk over the customer's rows in the filter.
  enum class Pass { Best, Dormant };

  // Both tables open (not owned). The history keeps no filter afterwards.
  CountSales(xDataSet& guests, xDataSet& history);

  // Called before each customer: (record number, record count).
  std::function<void(uint32_t recNo, uint32_t recCount)> Progress;

  // The pass over all customers. Writes at the normal commit level and
  // ends with one full commit; the customer master is left in record order
  // without a filter (the caller puts its order and filter back).
  void Run(const QString& from, const QString& to, Pass pass);

  // Customers written by the last run.
  uint32_t Written = 0;

 private:
  xDataSet& m_guests;
  xDataSet& m_history;
};

// A visit is a run of consecutive rows (customer, date, time order) with
// the same sale time; the time alone is compared.
struct TPeriodFigures {
  int visits = 0;
  qint64 amount = 0;
};

// ---- the list filters --------------------------------------------------------------

// The best-customer filter of a mode (1 all, 2 amount and visits at least,
// 3 visits within a band, both ends included) and a member class ("A": all,
// "0".."3"). Empty for mode 1 and class "A".
QString xWoosuFilter(int mode, qint64 amount, qint64 visits, qint64 lower, qint64 upper, const QString& memberClass);

// The dormant-customer filter: no amount in the period, registered by its
// end (a blank registration date counts as registered).
QString xHumanFilter(const QString& end);

// ---- totals -------------------------------------------------------------------------

// The total through a ",999" mask; a total wider than the mask gets the
// missing leading groups ("999,999,999" with 3,000,000,000 gives
// "3,000,000,000"), never a cut.
QString xFormatTotal(qint64 value, const QString& mask);

// Walks the table as it is filtered now, from the first row to the end,
// and puts the current record back: the number of rows and the sum of the
// whole numbers of `field`, in 64 bits.
struct TListSum {
  int count = 0;
  qint64 total = 0;
};
TListSum xSumWholeNumbers(xbase::Table& table, const char* field);

// The whole part of a stored number field ("  1234.50" 1234, "-7" -7,
// blank 0).
qint64 xWholeNumber(std::string_view stored);
