#pragma once
// TDQPrtC3: see uDQPrtWide.h.
#include "uDQPrtWide.h"
