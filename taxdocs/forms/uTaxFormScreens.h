#pragma once

// Registers the tax-invoice and statement form printers ("TKVPrt3S",
// "TKVPrt3T") in the receiver registry.
void RegisterTaxFormPrinters();
