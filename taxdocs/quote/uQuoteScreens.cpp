#include "quote/uQuoteScreens.h"

void RegisterQuoteScreens() {}
