#pragma once

// Registers the maintenance screens (system check, backup, restore, the
// app-server sync console) with the foundation's registries.
void RegisterMaintenanceScreens();
