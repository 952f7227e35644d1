#pragma once
// xbtool's index commands.
//   xbtool check TABLE     verifies every tag of TABLE's .NSX against the table
//   xbtool reindex TABLE   rebuilds the .NSX from its own tags (exclusive use)
//   xbtool pack TABLE      removes deleted records for good, crash-safe (exclusive use)
#include <ostream>
#include <string>

namespace xbtool {

// 0: every tag is right; 1: faults (printed one per line) or no usable index.
int checkIndex(const std::string& table, std::ostream& out);
int reindex(const std::string& table, std::ostream& out);
int pack(const std::string& table, std::ostream& out);

}  // namespace xbtool
