#pragma once

// Registers the old-style tax-document screens.
void RegisterOldStyleScreens();
