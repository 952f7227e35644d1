/*
 * One function-local static, created signed out on first use, backs all three functions.
 */
#include "session/xSession.h"

namespace {
xSessionInfo& current() {
  static xSessionInfo s;
  return s;
}
}  // namespace

xSessionInfo xSession() { return current(); }
void xSetSession(const xSessionInfo& info) { current() = info; }
void xClearSession() { current() = xSessionInfo{}; }
