/*
 * Reads the system's local time and supplies random numbers from a clock-seeded generator.
 */
#include "Seams.h"

#include <chrono>
#include <ctime>

namespace pinpadx {

LocalTime SystemClock::now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The C library counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

SystemRandom::SystemRandom() { reseed(); }

void SystemRandom::reseed() {
  m_engine.seed(static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

double SystemRandom::next() {
  // 53 random bits: strictly below 1.
  return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

}  // namespace pinpadx
