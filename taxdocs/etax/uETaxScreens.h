#pragma once

// Registers the e-tax window ("TFormKVTaxBaro") and the withdrawal the
// tax-document list calls (DeleteBaroInvoice, xRegisterTaxWithdraw).
void RegisterETaxScreens();
