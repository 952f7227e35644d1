#pragma once
// TDQPrtG1: see uDQPrtG0.h.
#include "uDQPrtG0.h"
