#pragma once
// TDQPrtD3: see uDQPrtWide.h.
#include "uDQPrtWide.h"
