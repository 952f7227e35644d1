#pragma once

// Registers the tax-invoice and statement form printers ("TKVPrt3S",
// "TKVPrt3T") and the A4 layout ("TFormKVPrt3SQuick") in the receiver
// registry.
void RegisterTaxFormPrinters();
