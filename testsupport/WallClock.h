#pragma once
// The machine's wall clock as a test steps it: what NTP or a clerk setting
// the date does to a running program. Every reading of CLOCK_REALTIME in a
// binary that links od_wallclock (the program's own code, Qt's, the C++
// library's) is moved by the step; the clocks that count from the boot
// are not. Only in the process that steps it (a forked child: its
// parent's clock stays as it is).
#include <chrono>

namespace odtest {

// From now on the wall clock reads `step` later (earlier when negative)
// than the machine's.
void stepWallClock(std::chrono::nanoseconds step);

}  // namespace odtest
