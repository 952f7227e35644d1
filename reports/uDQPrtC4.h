#pragma once
// TDQPrtC4: see uDQPrtText.h.
#include "uDQPrtText.h"
