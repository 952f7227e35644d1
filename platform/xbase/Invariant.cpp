/*
 * Reports a broken rule on the standard error stream, then aborts, so no caller continues past it.
 */
#include "Invariant.h"

#include <cstdio>
#include <cstdlib>

namespace xbase {

void invariantBroken(const char* rule, const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: the table engine broke its rule %s: %s\n", file, line, rule, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace xbase
