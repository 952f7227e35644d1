#pragma once
// The common unit: the free functions every screen, print and table routine
// shares. Each service adds its header here.
#include "xSettings.h"
#include "xClock.h"
#include "xSession.h"
#include "xIniFile.h"
#include "xText.h"
#include "xCodePage.h"
