#pragma once
// TDQPrtD3: see uDQPrtWide.h.
#include "daylists/uDQPrtWide.h"
