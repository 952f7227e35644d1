#include "uPlannerScreens.h"

#include "cashbook/uCoinMain.h"
#include "shell/xHandOff.h"

void RegisterPlannerScreens() {
  xRegisterScreen(QStringLiteral("TFormCoinMain"), [](QWidget* o) { return new TFormCoinMain(o); });
}
