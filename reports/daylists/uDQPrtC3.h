#pragma once
// TDQPrtC3: see uDQPrtWide.h.
#include "daylists/uDQPrtWide.h"
