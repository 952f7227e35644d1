#pragma once
// TDQPrtG1: see uDQPrtG0.h.
#include "cards/uDQPrtG0.h"
