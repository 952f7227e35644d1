#pragma once
// The index of telephone digits beside a master's search texts (KVM65 of
// DQM.DBF or KVC.DBF): for every six digits that stand together in a
// record's search text, the records that hold them. The caller look-up
// asks it for the few records that can contain a number and reads only
// those, so a ring is answered in the same short time whether the master
// holds two thousand customers or two hundred thousand.
//
// The index is made from the table as it stood at one value of the
// table's change counter, which every append, commit, zap and pack of
// every process on every PC moves. It answers only while the counter still
// has that value; otherwise it is made again (or the look-up scans), so a
// customer saved on another PC is never hidden by it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace xbase {
class Table;
}

class CallerDigitIndex {
 public:
  // Digits in one entry: a number of at least this many digits is answered.
  static constexpr size_t kGram = 6;

  // Reads the field `field` of every record of `table` (deleted ones too)
  // and makes the index of the table as it stands now; counter() is the
  // change counter it belongs to.
  static std::shared_ptr<const CallerDigitIndex> build(xbase::Table& table, int field);

  // Whether the index can answer for a needle: at least kGram bytes, every
  // one of them a digit.
  static bool answers(std::string_view needle);

  // The change counter of the table the index was made from.
  uint32_t counter() const { return m_counter; }
  // The records the table had then.
  uint32_t records() const { return m_records; }
  // Memory the index holds, in bytes.
  size_t bytes() const;

  // The records (ascending) whose search text may contain `needle` (which
  // answers() accepts): every record that held it when the index was made
  // is among them; some listed may not hold it.
  std::vector<uint32_t> candidates(std::string_view needle) const;

 private:
  CallerDigitIndex() = default;

  uint32_t m_counter = 0;
  uint32_t m_records = 0;
  // Entries of gram g: m_recnos[m_starts[g] .. m_starts[g + 1]), ascending.
  std::vector<uint32_t> m_starts;
  std::vector<uint32_t> m_recnos;
};
