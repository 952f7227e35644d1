#include "cash/uCashScreens.h"

void RegisterCashReceiptScreens() {}
