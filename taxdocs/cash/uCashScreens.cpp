#include "cash/uCashScreens.h"

#include "cash/uKVECash.h"
#include "cash/uKVECashPri.h"
#include "cash/uKVECashQN.h"
#include "cash/uKVECashPrint.h"
#include "cash/uKVECashSet.h"
#include "shell/xHandOff.h"

void RegisterCashReceiptScreens() {
  // The print settings, run modally by the list screen's "환경설정", and the
  // print form behind its "현금영수증 인쇄[F7]".
  xRegisterScreen(QStringLiteral("TFormKVECashSet"), [](QWidget* owner) { return new TFormKVECashSet(owner); });
  RegisterECashPrinting();

  // The authorisation window: run modally by the list screen and, with
  // "InfoMode" "1", by the main menu's registration entry.
  xRegisterScreen(QStringLiteral("TFormKVECashQN"), [](QWidget* owner) { return new TFormKVECashQN(owner); });
  // The list and the per-customer history: long-lived, made by the main window at start.
  xRegisterScreen(QStringLiteral("TFormKVECash"), [](QWidget* owner) { return new TFormKVECash(owner); });
  xRegisterScreen(QStringLiteral("TFormKVECashPri"), [](QWidget* owner) { return new TFormKVECashPri(owner); });
}
