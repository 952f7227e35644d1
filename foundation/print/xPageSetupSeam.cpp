/*
 * Keeps one process-wide first-in, first-out queue of page set-up choices; a take copies the front
 * entry out before removing it, and leaves its argument untouched when empty.
 */
#include "print/xPageSetupSeam.h"

#include <deque>

namespace {
std::deque<TxPageSetupChoice>& queue() {
  static std::deque<TxPageSetupChoice> q;
  return q;
}
}  // namespace

void xPushPageSetupChoice(const TxPageSetupChoice& choice) { queue().push_back(choice); }

bool xTakePageSetupChoice(TxPageSetupChoice& out) {
  if (queue().empty()) return false;
  out = queue().front();
  queue().pop_front();
  return true;
}

int xPageSetupChoicesLeft() { return static_cast<int>(queue().size()); }

void xClearPageSetupChoices() { queue().clear(); }
