/*
 * Keeps one process-wide executor and lends it each waybill request by reference for the length of
 * the call.
 */
#include "shell/xDBSong.h"

namespace {
xDBSongExecutor& executor() {
  static xDBSongExecutor e;
  return e;
}
}  // namespace

bool TxDBSong::Execute(QWidget* owner) {
  if (!executor() || !Table) return false;
  executor()(*this, owner);
  return true;
}

void xRegisterDBSongExecutor(xDBSongExecutor e) { executor() = std::move(e); }
bool xDBSongRegistered() { return static_cast<bool>(executor()); }
