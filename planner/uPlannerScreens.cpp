#include "uPlannerScreens.h"

void RegisterPlannerScreens() {}
