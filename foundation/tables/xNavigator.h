#pragma once
// The steps of a screen's record navigator (first, prior, next, last): a
// step never leaves the table at its beginning or end while it has a
// visible record.
#include "Table.h"

enum class xNavStep { First, Prior, Next, Last };

void xNavigate(xbase::Table& table, xNavStep step);
