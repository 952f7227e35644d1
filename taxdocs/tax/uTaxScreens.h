#pragma once

// Registers the tax-document screens (entry, list, settings, quick searches).
void RegisterTaxDocumentScreens();
