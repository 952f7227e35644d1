#pragma once
// Registers the customer list windows (best, dormant, receivables and
// scheduled-order customers, all sales, purchase analysis) and their
// dialogs with the program's registry.
void RegisterCustomerListScreens();
