#pragma once
// The steps of a screen's record navigator (first, prior, next, last): a
// step never leaves the table at its beginning or end while it has a
// visible record.
#include "Table.h"

enum class xNavStep { First, Prior, Next, Last };

void xNavigate(xbase::Table& table, xNavStep step);

// The current record's position in the table's current order and filter
// (1 for the first visible record), 0 at eof. Walks back to the first
// record and returns to the current one.
uint32_t xOrderPosition(xbase::Table& table);
