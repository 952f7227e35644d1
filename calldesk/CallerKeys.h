#pragma once
// Keys and line names of the caller-ID log rows.
#include <QString>
#include <cstdint>
#include <functional>
#include <random>

class CallerSettings;
class xDataSet;

// Makes the keys of new log rows: "c" + "YYMMDD-HHMMSSZZZ-" of the clock
// seam + five digits 0..99998. The generator is seeded once, from the
// system's random source, when the maker is created; tests seed it.
class CallerKeyMaker {
 public:
  CallerKeyMaker();
  explicit CallerKeyMaker(uint32_t seed) : m_gen(seed) {}
  void seed(uint32_t seed) { m_gen.seed(seed); }
  QString makeKey();

 private:
  std::mt19937 m_gen;
};

// Appends a row to the caller-ID log `log` (with its tag CIDSNUM) and
// commits it: `fill(key)` writes the row's fields, CIDSNUM = key among them.
// With `keys` the key is a new one that no live row holds; without, `key`
// as given. The log's append lock is held from the draw until the row is
// committed: two PCs that take calls in the same millisecond may draw the
// same five digits. Returns the row's key.
QString xAppendCallRow(xDataSet& log, CallerKeyMaker* keys, const QString& key,
                       const std::function<void(const QString& key)>& fill);

// The line name of a call: line above 20 "회선" + port + "x" + two-digit
// line; 6..20 the setting CIDx06..CIDx20; 1..5 the setting CIDN + port +
// line; 0 (or below) the source's own label.
QString xCallLineName(const CallerSettings& settings, int port, int line, const QString& label);
