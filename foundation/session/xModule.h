#pragma once
// The common unit: the free functions every screen, print and table routine
// shares. Each service adds its header here.
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "session/xSession.h"
#include "settings/xIniFile.h"
#include "text/xText.h"
#include "text/xCodePage.h"
