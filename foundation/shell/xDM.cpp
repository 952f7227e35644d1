/*
 * Holds the one registered label window and passes requests to it, returning that window's own
 * result.
 */
#include "shell/xDM.h"

namespace {
xDMWindow& window() {
  static xDMWindow w;
  return w;
}
}  // namespace

bool TxDM::Show(QWidget* owner) {
  xDMWindow& w = window();
  return w ? w(*this, owner) : false;
}

void xRegisterDMWindow(xDMWindow w) { window() = std::move(w); }

bool xDMWindowRegistered() { return static_cast<bool>(window()); }
