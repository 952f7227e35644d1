#pragma once
// How a filter compares stored text with text (dBASE with SET EXACT OFF):
// equal when the right side is a prefix of the left (so an empty right side
// equals everything), otherwise by unsigned bytes. -1, 0 or 1.
#include <string_view>

namespace xbase {
int compareText(std::string_view a, std::string_view b);
}
