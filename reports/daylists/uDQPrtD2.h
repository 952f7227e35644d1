#pragma once
// TDQPrtD2: see uDQPrtWide.h.
#include "daylists/uDQPrtWide.h"
