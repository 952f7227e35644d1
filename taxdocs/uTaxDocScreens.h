#pragma once

// Registers the screens of the tax documents and cash receipts with the
// foundation's registries, so that the main window's menu can open them by
// class name. Called once by each program at start.
void RegisterTaxDocScreens();
