#include "CallerDigitIndex.h"

#include <algorithm>
#include <utility>

#include "platform/xbase/Table.h"

namespace {

constexpr uint32_t kDigitGramCount = 1000000;  // 10 ^ kGram
static_assert(CallerDigitIndex::kGram == 6, "kDigitGramCount is 10 to the power kGram");

bool isDigitByte(char c) { return c >= '0' && c <= '9'; }

// Calls `each` with every gram of `text`: each kGram digits standing
// together, as a number.
template <typename Each>
void forEachDigitGram(std::string_view text, Each&& each) {
  uint32_t value = 0;
  size_t run = 0;
  for (char c : text) {
    if (!isDigitByte(c)) {
      run = 0;
      value = 0;
      continue;
    }
    value = (value * 10 + static_cast<uint32_t>(c - '0')) % kDigitGramCount;
    if (++run >= CallerDigitIndex::kGram) each(value);
  }
}

}  // namespace

bool CallerDigitIndex::answers(std::string_view needle) {
  return needle.size() >= kGram && std::all_of(needle.begin(), needle.end(), isDigitByte);
}

size_t CallerDigitIndex::bytes() const {
  return sizeof(*this) + (m_starts.capacity() + m_recnos.capacity()) * sizeof(uint32_t);
}

std::shared_ptr<const CallerDigitIndex> CallerDigitIndex::build(xbase::Table& table, int field) {
  std::shared_ptr<CallerDigitIndex> index(new CallerDigitIndex());
  // The counter and the count together, while no commit is half written:
  // every change the counter has counted is in the records read below.
  {
    xbase::Table::HeaderLock lock(table);
    index->m_counter = table.changeCounter();
    index->m_records = table.recCount();
  }
  // (gram, record) in record order; a record's repeated grams once.
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  std::vector<uint32_t> own;
  const size_t at = static_cast<size_t>(field);
  if (index->m_records > 0) {
    table.scanRecords(1, index->m_records, [&](const xbase::RecordView& r) {
      own.clear();
      forEachDigitGram(r.raw(at), [&own](uint32_t g) { own.push_back(g); });
      std::sort(own.begin(), own.end());
      own.erase(std::unique(own.begin(), own.end()), own.end());
      for (uint32_t g : own) entries.emplace_back(g, r.recno);
      return true;
    });
  }
  // Counted into place: the records of each gram stay ascending.
  index->m_starts.assign(kDigitGramCount + 1, 0);
  for (const auto& e : entries) ++index->m_starts[e.first + 1];
  for (uint32_t g = 0; g < kDigitGramCount; ++g) index->m_starts[g + 1] += index->m_starts[g];
  index->m_recnos.resize(entries.size());
  {
    std::vector<uint32_t> fill(index->m_starts.begin(), index->m_starts.end() - 1);
    for (const auto& e : entries) index->m_recnos[fill[e.first]++] = e.second;
  }
  return index;
}

std::vector<uint32_t> CallerDigitIndex::candidates(std::string_view needle) const {
  std::vector<std::pair<const uint32_t*, const uint32_t*>> lists;
  forEachDigitGram(needle, [&](uint32_t g) {
    lists.emplace_back(m_recnos.data() + m_starts[g], m_recnos.data() + m_starts[g + 1]);
  });
  if (lists.empty()) return {};
  // The shortest list, less the records that another gram of the needle
  // rules out.
  std::sort(lists.begin(), lists.end(),
            [](const auto& a, const auto& b) { return a.second - a.first < b.second - b.first; });
  std::vector<uint32_t> out(lists.front().first, lists.front().second);
  for (size_t i = 1; i < lists.size() && !out.empty(); ++i) {
    const auto [from, to] = lists[i];
    std::erase_if(out, [from, to](uint32_t r) { return !std::binary_search(from, to, r); });
  }
  return out;
}
