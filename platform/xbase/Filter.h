#pragma once
// Queries: an xBase condition (or a predicate built in code) as the table's
// visibility rule, on top of the hiding of deleted records. Navigation in
// the current order then passes only the records for which it is true.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Expression.h"
#include "Table.h"

namespace xbase {

// Restricts the table to the records for which `expression` is true; an
// empty (or blank) text lifts the restriction. A bad expression raises
// "Invalid Query Expression [...]" and leaves the table as it was. The
// table stays on its record (call goTop() to walk from the first match).
void setQuery(Table& table, std::string_view expression);
void setQuery(Table& table, const Condition& condition);
// A predicate written in code (no expression text at all).
void setQuery(Table& table, std::function<bool(const RecordView&)> predicate);
void clearQuery(Table& table);

// Number of records that pass the table's restriction and deleted-record
// rule (the record count of the filter); the physical count when neither
// hides anything. Does not move the table.
uint32_t visibleCount(Table& table);

}  // namespace xbase
