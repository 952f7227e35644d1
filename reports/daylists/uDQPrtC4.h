#pragma once
// TDQPrtC4: see uDQPrtText.h.
#include "daylists/uDQPrtText.h"
