/*
 * Turns a day, month or period plus a sale kind into filter text, a title and a count with total,
 * and finds the history rows and master texts of one customer. xSalesRangeFilter leaves the row
 * test to the table engine, while xSalesRangeSum makes its own test on the stored CP949 bytes, so
 * a change to the range rules has to be made in both. The two customer lookups build the same key,
 * the trimmed number right-aligned to ten characters.
 */
#include "analysis/xSalesRange.h"

#include <cmath>
#include <unordered_map>

#include "platform/xbase/Expression.h"
#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "tables/xScope.h"

using xbase::Condition;

namespace {

std::string salesRangeBytesOf(const QString& text) {
  const QByteArray b = xToCP949(text);
  return std::string(b.constData(), size_t(b.size()));
}

const QString kAll = QStringLiteral("전체");

}  // namespace

// Mode 2 cuts the text to seven characters, so "2024.05.10" and "2024.05" both ask for the month
// "2024.05".
QString xSalesRangeFilter(const TSalesRange& r) {
  Condition c = r.Mode == 1   ? Condition::equals("DQH01", salesRangeBytesOf(r.First))
                : r.Mode == 2 ? Condition::equals("DQH01", salesRangeBytesOf(r.First.left(7)))
                              : Condition::between("DQH01", salesRangeBytesOf(r.First), salesRangeBytesOf(r.Last));
  // Four blanks are a kind of their own and do add a DQH09 term; "전체" alone leaves it out.
  if (r.Kind != kAll) c = c && Condition::equals("DQH09", salesRangeBytesOf(r.Kind));
  return xFromCP949(QByteArray::fromStdString(c.text()));
}

QString xSalesRangeTitle(const TSalesRange& r) {
  const QString period = r.Mode == 1   ? QStringLiteral("일별: ") + r.First
                         : r.Mode == 2 ? QStringLiteral("월별 : ") + r.First
                                       : QStringLiteral("기간별: ") + r.First + QStringLiteral(" ~ ") + r.Last;
  return QStringLiteral(" ( ") + period + QStringLiteral(" / ") + r.Kind + QStringLiteral(" )");
}

QString xSalesKindOfCaption(const QString& caption) {
  if (caption == QStringLiteral("일 반")) return QStringLiteral("    ");
  QString k = caption;
  return k.remove(QLatin1Char(' '));
}

TListSum xSalesRangeSum(xDataSet& history, const TSalesRange& r) {
  // One sequential read of the file (deleted rows skipped), comparing the
  // stored bytes: no record is decoded unless its date is in the range.
  TListSum s;
  xbase::Table& h = history.table();
  // Days and months are compared as prefixes: "2024.05" matches a stored "2024.05.10". A period
  // compares the whole field at both ends, which works as text because year, month and day stand
  // in that order.
  const std::string first = salesRangeBytesOf(r.Mode == 2 ? r.First.left(7) : r.First);
  const std::string last = r.Mode == 3 ? salesRangeBytesOf(r.Last) : first;
  const bool all = r.Kind == kAll;
  const std::string kind = salesRangeBytesOf(r.Kind);
  const int fDate = h.fieldIndex("DQH01");
  const int fKind = h.fieldIndex("DQH09");
  const int fAmount = h.fieldIndex("DQH10");
  // Skipped rows return true as well, so that the scan goes on to the next record.
  h.scanRecords(1, h.recCount(), [&](const xbase::RecordView& v) {
    if (v.deleted()) return true;
    const std::string_view date = v.raw(size_t(fDate));
    if (r.Mode == 3) {
      if (date < std::string_view(first) || date > std::string_view(last)) return true;
    } else if (date.substr(0, first.size()) != std::string_view(first)) {
      return true;
    }
    if (!all && v.raw(size_t(fKind)).substr(0, kind.size()) != kind) return true;
    ++s.count;
    s.total += xWholeNumber(v.raw(size_t(fAmount)));
    return true;
  });
  return s;
}

QString xSalesTotalText(qint64 total) {
  return QStringLiteral("판매총액: ") + xFormatTotal(total, QStringLiteral("999,999,999,999")).trimmed();
}

// Relies on tag DQH02 holding a customer's rows together and by date: the walk stops at the first
// other number or the first date past the end.
std::shared_ptr<xbase::RecordOrder> xCustomerRowsOrder(xDataSet& history, const QString& customerNo,
                                                       const QString& from, const QString& to) {
  xbase::Table& h = history.table();
  const int tag = history.order();
  history.setOrderByName(QStringLiteral("DQH02"));
  const std::string number = salesRangeBytesOf(xPadLeft(customerNo.trimmed(), 10));
  const std::string start = salesRangeBytesOf(from);
  const std::string end = salesRangeBytesOf(to);
  const bool ranged = !from.isEmpty();
  const int fNo = h.fieldIndex("DQH02");
  const int fDate = h.fieldIndex("DQH01");
  std::vector<uint32_t> recs;
  // The start date need not have a sale, because the loop tests number and date again wherever the
  // seek lands.
  if (xbase::Index* index = history.index()) index->seek(ranged ? number + start : number, true);
  for (; !h.eof(); h.skip(1)) {
    const xbase::RecordView v = h.current();
    if (v.raw(size_t(fNo)) != number) break;
    if (ranged) {
      const std::string_view date = v.raw(size_t(fDate));
      if (date > std::string_view(end)) break;
      if (date < std::string_view(start)) continue;
    }
    recs.push_back(h.recNo());
  }
  // The tag goes back first; selecting it after the list order is set would replace that list.
  history.setOrder(tag);
  auto order = xRecordListOrder(std::move(recs));
  h.setOrder(order);
  return order;
}

// Padding comes before the cache lookup, so "123" typed with or without blanks shares one entry. A
// customer not found is kept too, as blank texts, until the cache is emptied.
TGuestTexts xGuestLookup::find(const QString& customerNo) {
  const std::string key = salesRangeBytesOf(xPadLeft(customerNo.trimmed(), 10));
  if (const auto it = m_cache.find(key); it != m_cache.end()) return it->second;
  TGuestTexts t;
  if (m_guests.active()) {
    xbase::Table& g = m_guests.table();
    if (m_guests.order() == 0 || m_guests.orderName().compare(QLatin1String("KVM05"), Qt::CaseInsensitive) != 0)
      m_guests.setOrderByName(QStringLiteral("KVM05"));
    xbase::Index* index = m_guests.index();
    if (index && index->seek(key, false) && !g.eof() && !g.deleted()) {
      t.name = m_guests.fieldText(QStringLiteral("KVM01"));
      t.tel = m_guests.fieldText(QStringLiteral("KVM34"));
      t.place1 = m_guests.fieldText(QStringLiteral("DQM07"));
      t.place2 = m_guests.fieldText(QStringLiteral("DQM10"));
    }
  }
  // Bounds the memory of a long scroll: past 4096 entries the cache starts again from nothing.
  if (m_cache.size() > 4096) m_cache.clear();
  m_cache.emplace(key, t);
  return t;
}
