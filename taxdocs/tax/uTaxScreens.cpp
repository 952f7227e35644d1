#include "tax/uTaxScreens.h"

#include "shell/xHandOff.h"
#include "tax/uKVSaupSeek.h"
#include "tax/uKVTaxMain.h"

void RegisterTaxDocumentScreens() {
  xRegisterScreen(QStringLiteral("TFormKVSaupSeek"), [](QWidget* o) { return new TFormKVSaupSeek(o); });
  xRegisterScreen(QStringLiteral("TFormKVTaxMain"), [](QWidget* o) { return new TFormKVTaxMain(o); });
}
