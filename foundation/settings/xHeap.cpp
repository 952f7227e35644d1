#include "settings/xHeap.h"

#include <malloc.h>

namespace {
bool g_tuned = false;
}

void xTuneHeapForLargeLoads() {
  // Grow the heap 64 MB at a time and keep up to 128 MB of freed space.
  mallopt(M_TOP_PAD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  g_tuned = true;
}

void xReturnFreedMemory() { malloc_trim(0); }

xGiveBackFreedMemory::xGiveBackFreedMemory() {
  // Each free of a large block gives what stands free at the top of its
  // heap back at once, in the heaps of other threads too.
  mallopt(M_TOP_PAD, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
}

xGiveBackFreedMemory::~xGiveBackFreedMemory() {
  if (g_tuned) {
    xTuneHeapForLargeLoads();
  } else {  // the C library's own starting values
    mallopt(M_TOP_PAD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
  }
  xReturnFreedMemory();
}
