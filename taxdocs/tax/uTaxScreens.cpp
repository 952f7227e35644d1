/*
 * Registers three screens by class name, each with a lambda that builds a new instance for the
 * owner it is given when run.
 */
#include "tax/uTaxScreens.h"

#include "shell/xHandOff.h"
#include "tax/uKVSaupSeek.h"
#include "tax/uKVTaxMain.h"
#include "tax/uKVTaxPri.h"

void RegisterTaxDocumentScreens() {
  xRegisterScreen(QStringLiteral("TFormKVSaupSeek"), [](QWidget* o) { return new TFormKVSaupSeek(o); });
  xRegisterScreen(QStringLiteral("TFormKVTaxMain"), [](QWidget* o) { return new TFormKVTaxMain(o); });
  xRegisterScreen(QStringLiteral("TFormKVTaxPri"), [](QWidget* o) { return new TFormKVTaxPri(o); });
}
