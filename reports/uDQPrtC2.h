#pragma once
// TDQPrtC2: see uDQPrtWide.h.
#include "uDQPrtWide.h"
