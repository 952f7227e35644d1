#pragma once
// The heap of a program that loads large grids (a 65,535-row sheet of the
// Excel import, long tables): millions of small blocks are allocated and
// freed at once. By default the C library gives the top of the heap back to
// the system after every large free and asks for it again page by page on
// the next load; that costs more than the work itself. Called once at the
// start of a program (OrderDesk, the benchmarks that measure such loads).
void xTuneHeapForLargeLoads();

// Gives the freed memory of every heap of the program back to the system now
// (after a large load that is not repeated soon, such as making a missing
// index): the settings above keep up to 128 MB of it otherwise, until the
// program ends.
void xReturnFreedMemory();

// While it lives, large blocks freed by any thread give the free top of
// their heap back to the system at once; at its end the settings are as they
// were and the rest goes back too (xReturnFreedMemory). For a large load that
// runs on other threads: malloc_trim cannot reach the tops of their heaps,
// which otherwise stay held after they end (tens of megabytes each).
class xGiveBackFreedMemory {
 public:
  xGiveBackFreedMemory();
  ~xGiveBackFreedMemory();
  xGiveBackFreedMemory(const xGiveBackFreedMemory&) = delete;
  xGiveBackFreedMemory& operator=(const xGiveBackFreedMemory&) = delete;
};
