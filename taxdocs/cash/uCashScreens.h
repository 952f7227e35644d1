#pragma once

// Registers the cash-receipt screens (entry, list, authorisation, printing).
void RegisterCashReceiptScreens();
