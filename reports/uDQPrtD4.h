#pragma once
// TDQPrtD4: see uDQPrtText.h.
#include "uDQPrtText.h"
