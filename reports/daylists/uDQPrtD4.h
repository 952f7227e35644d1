#pragma once
// TDQPrtD4: see uDQPrtText.h.
#include "daylists/uDQPrtText.h"
