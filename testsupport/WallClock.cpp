#include "WallClock.h"

#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace {

std::atomic<int64_t> gStep{0};

using ClockGetTime = int (*)(clockid_t, timespec*);

ClockGetTime machineClock() {
  static const ClockGetTime real = reinterpret_cast<ClockGetTime>(::dlsym(RTLD_NEXT, "clock_gettime"));
  return real;
}

}  // namespace

namespace odtest {

void stepWallClock(std::chrono::nanoseconds step) { gStep = step.count(); }

}  // namespace odtest

// Stands in for the C library's in this binary (and for the libraries it
// loads, which find the binary's first).
extern "C" int clock_gettime(clockid_t id, timespec* ts) {
  const int rc = machineClock()(id, ts);
  const int64_t step = gStep.load(std::memory_order_relaxed);
  if (rc != 0 || step == 0 || (id != CLOCK_REALTIME && id != CLOCK_REALTIME_COARSE)) return rc;
  constexpr int64_t kSecond = 1000000000;
  const int64_t ns = static_cast<int64_t>(ts->tv_sec) * kSecond + ts->tv_nsec + step;
  ts->tv_sec = static_cast<time_t>(ns / kSecond);
  ts->tv_nsec = static_cast<long>(ns % kSecond);
  if (ts->tv_nsec < 0) {
    ts->tv_nsec += kSecond;
    --ts->tv_sec;
  }
  return rc;
}
