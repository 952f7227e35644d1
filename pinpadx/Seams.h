#pragma once
// The clock and the random-number generator of PinPadX, replaceable by tests.

#include <random>

namespace pinpadx {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
};

// The local time of the system.
class SystemClock final : public Clock {
 public:
  LocalTime now() override;
};

// Uniform values in [0, 1).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void reseed() = 0;
  virtual double next() = 0;
};

// A 64-bit Mersenne twister reseeded from the high-resolution clock. The
// library's one generator; callers hold the library's mutex around it.
class SystemRandom final : public RandomSource {
 public:
  SystemRandom();
  void reseed() override;
  double next() override;

 private:
  std::mt19937_64 m_engine;
};

}  // namespace pinpadx
