#pragma once
// TDQPrtD2: see uDQPrtWide.h.
#include "uDQPrtWide.h"
