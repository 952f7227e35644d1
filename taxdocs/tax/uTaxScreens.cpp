#include "tax/uTaxScreens.h"

#include "shell/xHandOff.h"
#include "tax/uKVSaupSeek.h"

void RegisterTaxDocumentScreens() {
  xRegisterScreen(QStringLiteral("TFormKVSaupSeek"), [](QWidget* o) { return new TFormKVSaupSeek(o); });
}
