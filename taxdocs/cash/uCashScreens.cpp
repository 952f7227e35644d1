#include "cash/uCashScreens.h"

#include "cash/uKVECashQN.h"
#include "shell/xHandOff.h"

void RegisterCashReceiptScreens() {
  // The authorisation window: run modally by the list screen and, with
  // "InfoMode" "1", by the main menu's registration entry.
  xRegisterScreen(QStringLiteral("TFormKVECashQN"), [](QWidget* owner) { return new TFormKVECashQN(owner); });
}
