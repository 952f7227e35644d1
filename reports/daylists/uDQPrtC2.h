#pragma once
// TDQPrtC2: see uDQPrtWide.h.
#include "daylists/uDQPrtWide.h"
