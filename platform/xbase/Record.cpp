#include "Record.h"

#include <cctype>

namespace xbase {

int RecordView::find(std::string_view name) const {
  if (!fields) return -1;
  for (size_t i = 0; i < fields->size(); ++i) {
    const std::string& n = (*fields)[i].name;
    if (n.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < n.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(n[k])) == std::toupper(static_cast<unsigned char>(name[k]));
    if (same) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace xbase
