#pragma once
// TDQPrtE1: see uDQPrtE0.h.
#include "uDQPrtE0.h"
