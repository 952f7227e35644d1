#pragma once
// A test that needs an outside program or module (a Debian package of
// tools/debian-packages.txt) skips with the reason when it is missing on a
// developer's machine. tools/test sets ORDERDESK_REQUIRE_TOOLS=1 after
// tools/setup has installed every package of the list; there a missing
// tool fails the test instead, so CI never passes by skipping.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace odtest {

inline bool toolsRequired() {
  const char* v = std::getenv("ORDERDESK_REQUIRE_TOOLS");
  return v && std::strcmp(v, "1") == 0;
}

}  // namespace odtest

// Ends the test: skipped with `reason`, or failed when tools are required.
#define OD_SKIP_WITHOUT_TOOL(reason)                                                   \
  do {                                                                                 \
    if (odtest::toolsRequired()) FAIL() << (reason) << " (ORDERDESK_REQUIRE_TOOLS=1)"; \
    GTEST_SKIP() << (reason);                                                          \
  } while (0)
