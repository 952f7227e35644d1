#include "uMaintenanceScreens.h"

#include "check/uKVSystem.h"
#include "shell/xHandOff.h"

void RegisterMaintenanceScreens() {
  xRegisterScreen(QStringLiteral("TFormKVSystem"), [](QWidget* o) { return new TFormKVSystem(o); });
}
