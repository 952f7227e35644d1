#include "settings/xHeap.h"

#include <malloc.h>

void xTuneHeapForLargeLoads() {
  // Grow the heap 64 MB at a time and keep up to 128 MB of freed space.
  mallopt(M_TOP_PAD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

void xReturnFreedMemory() { malloc_trim(0); }
