#pragma once
// A program killed at one flush of its own: the engine's flush seam
// (platform/xbase/Flush.h) sees every flush of the tables, their indexes
// and logs, the action journals and their folders, so a test can stop a
// program at the N-th of them, as a power cut or a kill at that moment
// would, and walk N = 1, 2, ... until the program ends without reaching N.
//
// The peer programs (`*_peer`) call killAtFlushFromEnvironment() first
// thing: ORDERDESK_KILL_AT_FLUSH=N raises SIGKILL on the process just
// before its N-th flush (counted from 1), N+ just after it. A run that
// ends without reaching it prints "flushes <count>" on its standard error
// stream as it exits, so a test learns how many kill points an action has.
// A forked test child calls killAtFlush(N, after) itself.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/xbase/Flush.h"

namespace odtest {

namespace flushkill {
inline std::atomic<int>& seen() {
  static std::atomic<int> n{0};
  return n;
}
}  // namespace flushkill

// Kills this process just before (or, with `after`, just after) its
// `n`-th flush from now on.
inline void killAtFlush(int n, bool after) {
  flushkill::seen() = 0;
  xbase::setFlushFault([n, after](const std::string&) {
    if (!after && ++flushkill::seen() == n) ::raise(SIGKILL);
    return 0;
  });
  xbase::setFlushObserver([n, after](const std::string&) {
    if (after && ++flushkill::seen() == n) ::raise(SIGKILL);
  });
}

// The flushes this process made since killAtFlush().
inline int flushesSeen() { return flushkill::seen(); }

// ORDERDESK_KILL_AT_FLUSH (see above), read once; nothing when unset.
inline void killAtFlushFromEnvironment() {
  const char* at = std::getenv("ORDERDESK_KILL_AT_FLUSH");
  if (!at || !*at) return;
  char* end = nullptr;
  const long n = std::strtol(at, &end, 10);
  if (n < 1) return;
  killAtFlush(static_cast<int>(n), end && *end == '+');
  std::atexit([] { std::fprintf(stderr, "flushes %d\n", flushesSeen()); });
}

}  // namespace odtest
