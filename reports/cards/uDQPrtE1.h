#pragma once
// TDQPrtE1: see uDQPrtE0.h.
#include "cards/uDQPrtE0.h"
