#pragma once
// Keys and line names of the caller-ID log rows.
#include <QString>
#include <cstdint>
#include <random>

class CallerSettings;
class xDataSet;

// Makes the keys of new log rows: "c" + "YYMMDD-HHMMSSZZZ-" of the clock
// seam + five digits 0..99998. The generator is seeded once, from the
// system's random source, when the maker is created; tests seed it.
class CallerKeyMaker {
 public:
  CallerKeyMaker();
  explicit CallerKeyMaker(uint32_t seed) : gen_(seed) {}
  void seed(uint32_t seed) { gen_.seed(seed); }
  QString makeKey();

 private:
  std::mt19937 gen_;
};

// A new row key that no live row of `log` (a caller-ID log with its tag
// CIDSNUM) holds. Two PCs that take calls in the same millisecond may draw
// the same five digits: draw the key with the log's append lock held
// (xAppendLock) and append its row before letting go.
QString xFreshCallKey(xDataSet& log, CallerKeyMaker& keys);

// The line name of a call: line above 20 "회선" + port + "x" + two-digit
// line; 6..20 the setting CIDx06..CIDx20; 1..5 the setting CIDN + port +
// line; 0 (or below) the source's own label.
QString xCallLineName(const CallerSettings& settings, int port, int line, const QString& label);
