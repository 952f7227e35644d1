#pragma once
// Queries: an xBase condition (or a predicate built in code) as the table's
// visibility rule, on top of the hiding of deleted records. Navigation in
// the current order then passes only the records for which it is true.
#include <cstdint>
#include <vector>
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

// Record numbers of the visible records (the table's restriction and
// deleted-record rule) whose field `field` contains `needle` (CP949 bytes,
// whole characters, as "$"), in record order, or from the last record
// backwards when `backward`; at most `limit` of them. Only that field is
// looked at, in large reads of the file (no record is decoded or copied
// unless it matches), so a telephone number is found among hundreds of
// thousands of customers while the phone rings. Does not move the table.
std::vector<uint32_t> findContaining(Table& table, int field, std::string_view needle, size_t limit = SIZE_MAX,
                                     bool backward = false);

}  // namespace xbase
