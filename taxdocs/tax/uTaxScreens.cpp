#include "tax/uTaxScreens.h"

void RegisterTaxDocumentScreens() {}
