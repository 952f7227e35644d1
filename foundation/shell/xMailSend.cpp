/*
 * Keeps one process-wide handler in a function-local static, built on first use, so registration
 * works even during static initialization.
 */
#include "shell/xMailSend.h"

namespace {
xMailSender& registry() {
  static xMailSender sender;
  return sender;
}
}  // namespace

bool TxMailSend::Send(QWidget* owner) {
  if (!registry()) return false;
  return registry()(*this, owner);
}

void xRegisterMailSender(xMailSender sender) { registry() = std::move(sender); }

bool xMailSenderRegistered() { return static_cast<bool>(registry()); }
