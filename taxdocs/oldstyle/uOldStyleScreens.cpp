#include "oldstyle/uOldStyleScreens.h"

void RegisterOldStyleScreens() {}
