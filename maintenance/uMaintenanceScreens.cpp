#include "uMaintenanceScreens.h"

void RegisterMaintenanceScreens() {}
