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
  table.scanRecords(1, n, [&](const RecordView& v) {
    if (table.isVisible(v)) ++count;
    return true;
  });
  return count;
}

std::vector<uint32_t> findContaining(Table& table, int field, std::string_view needle, size_t limit, bool backward) {
  if (field < 0 || static_cast<size_t>(field) >= table.fields().size())
    throw Error("Field number " + std::to_string(field) + " does not exist in " + table.path());
  std::vector<uint32_t> out;
  const uint32_t n = table.recCount();
  if (n == 0 || limit == 0 || needle.empty()) return out;
  const size_t at = static_cast<size_t>(field);
  table.scanRecords(backward ? n : 1, backward ? 1 : n, [&](const RecordView& v) {
    if (containsText(v.raw(at), needle) && table.isVisible(v)) {
      out.push_back(v.recno);
      if (out.size() >= limit) return false;
    }
    return true;
  });
  return out;
}

}  // namespace xbase
