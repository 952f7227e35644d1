#pragma once
// The sales-history ranges of the all-sales list and the purchase analysis,
// without a window: the range filter (day, month or period and a sale
// kind) built from code, its title, the count and 64-bit total of its rows
// read along the date tag, and the rows of one customer read along the
// customer tag.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/xCountSales.h"

class xDataSet;
namespace xbase {
class RecordOrder;
}

struct TSalesRange {
  int Mode = 1;   // 1 day, 2 month, 3 period
  QString First;  // the day, the month "YYYY.MM" or the period start
  QString Last;   // the period end
  QString Kind;   // "    " (ordinary), "적용", "쿠폰", "실적", "무료" or "전체"
};

// The rows of the range: DQH01 equal to the day, beginning with the month,
// or from start to end (both included); and DQH09 equal to the kind unless
// it is "전체".
QString xSalesRangeFilter(const TSalesRange& r);
// " ( 일별: 2024.05.10 / 전체 )" and the like.
QString xSalesRangeTitle(const TSalesRange& r);
// The kind a button caption gives: "일 반" four blanks, "전 체" "전체",
// the others without their blank ("적 용" "적용").
QString xSalesKindOfCaption(const QString& caption);

// Count and total of the range's rows, read along tag DQH01 from the
// range's first key to its last (the data set's tag and filter are left
// as they were; its current record moves).
TListSum xSalesRangeSum(xDataSet& history, const TSalesRange& r);
// "판매총액: " + the total, all digits, grouped.
QString xSalesTotalText(qint64 total);

// The sales rows of one customer (optionally only DQH01 from `from` to
// `to`), in date and time order, read through tag DQH02 without walking
// the rest of the history. The table's order becomes this list; the data
// set's tag number stays selected for the next setOrder.
std::shared_ptr<xbase::RecordOrder> xCustomerRowsOrder(xDataSet& history, const QString& customerNo,
                                                       const QString& from = QString(), const QString& to = QString());

// The customer fields the sales lists show beside a history row, looked up
// by a keyed seek on tag KVM05 of the customer master; all blank when the
// customer is missing or deleted. Answers are kept until clear().
struct TGuestTexts {
  QString name, tel, place1, place2;
};
class xGuestLookup {
 public:
  explicit xGuestLookup(xDataSet& guests) : m_guests(guests) {}
  TGuestTexts find(const QString& customerNo);
  void clear() { m_cache.clear(); }

 private:
  xDataSet& m_guests;
  std::unordered_map<std::string, TGuestTexts> m_cache;
};
