#include "quote/uQuoteScreens.h"

#include "quote/uKVGJMain.h"
#include "shell/xHandOff.h"

void RegisterQuoteScreens() {
  xRegisterScreen(QStringLiteral("TFormKVGJMain"), [](QWidget* owner) { return new TFormKVGJMain(owner); });
}
