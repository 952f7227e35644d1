#include "Record.h"

namespace xbase {

namespace {
// Field names are ASCII: a-z fold to A-Z, whatever the locale, without a
// library call per letter (a save looks fields up by name some hundred
// times).
inline unsigned char asciiUpper(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}
}  // namespace

int RecordView::find(std::string_view name) const {
  if (!fields) return -1;
  for (size_t i = 0; i < fields->size(); ++i) {
    const std::string& n = (*fields)[i].name;
    if (n.size() != name.size()) continue;
    size_t k = 0;
    while (k < n.size() && asciiUpper(n[k]) == asciiUpper(name[k])) ++k;
    if (k == n.size()) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace xbase
