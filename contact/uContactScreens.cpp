#include "uContactScreens.h"

#include "shell/xHandOff.h"
#include "uKVSmsHelp.h"

void RegisterContactScreens() {
  xRegisterScreen(QStringLiteral("TFormKVSmsHelp"), [](QWidget* owner) { return new TFormKVSmsHelp(owner); });
}
