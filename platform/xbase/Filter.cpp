#include "Filter.h"

namespace xbase {

void setQuery(Table& table, std::string_view expression) {
  size_t b = expression.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) {
    clearQuery(table);
    return;
  }
  Expression e(expression, table.fields(), Expression::Purpose::Query);
  table.setFilter([e](const RecordView& r) { return e.isTrue(r); });
}

void setQuery(Table& table, const Condition& condition) { setQuery(table, condition.text()); }

void setQuery(Table& table, std::function<bool(const RecordView&)> predicate) {
  table.setFilter(std::move(predicate));
}

void clearQuery(Table& table) { table.setFilter(nullptr); }

uint32_t visibleCount(Table& table) {
  const uint32_t n = table.recCount();
  if (table.showDeleted() && !table.hasFilter()) return n;
  uint32_t count = 0;
  std::string rec;
  for (uint32_t r = 1; r <= n; ++r) {
    if (!table.readRecord(r, rec)) break;
    if (table.isVisible(RecordView{&table.fields(), rec.data(), r})) ++count;
  }
  return count;
}

}  // namespace xbase
