#pragma once
// The clock seam lives in text/ (the date rules read it); this name stays
// for code written before the move.
#include "text/xClock.h"
