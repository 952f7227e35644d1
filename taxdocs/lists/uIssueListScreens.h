#pragma once

// Registers the issue lists "TKVPrt51"-"TKVPrt55" in the receiver registry.
void RegisterTaxIssueLists();
