/*
 * Ties each maintenance dialog's class name to a function that builds it, so that a dialog can be
 * created by name with the owner it is given.
 */
#include "uMaintenanceScreens.h"

#include "appserver/uKVSync.h"
#include "appserver/uKVSyncData.h"
#include "backup/uKVBackDisk.h"
#include "check/uKVSystem.h"
#include "restore/uKVBackHard.h"
#include "shell/xHandOff.h"

// RegisterOrderDeskScreens calls this at start, before the main window is built.
void RegisterMaintenanceScreens() {
  xRegisterScreen(QStringLiteral("TFormKVSystem"), [](QWidget* o) { return new TFormKVSystem(o); });
  xRegisterScreen(QStringLiteral("TFormKVBackDisk"), [](QWidget* o) { return new TFormKVBackDisk(o); });
  xRegisterScreen(QStringLiteral("TFormKVSync"), [](QWidget* o) { return new TFormKVSync(o); });
  xRegisterScreen(QStringLiteral("TFormKVSyncData"), [](QWidget* o) { return new TFormKVSyncData(o); });
  xRegisterScreen(QStringLiteral("TFormKVBackHard"), [](QWidget* o) { return new TFormKVBackHard(o); });
}
