#pragma once
// `orderdesk --demo`: a few dozen rows in the parcel-number table
// POSTCODE.DBF, the road-name table ZIPCODE.DBF and the Seoul matching table
// ZIPSW.DBF, so that a newcomer finds an address at once. Each table gets
// its rows only while it is empty; nothing is ever replaced.
#include <QString>

// Fills the empty address tables (POSTCODE.DBF as OpenPostCode finds it for
// the data root; ZIPCODE.DBF and ZIPSW.DBF in the program's ZIPCODE
// folder). The tables must exist (the first start lays them out). Returns
// the rows written; raises the engine's error when a table cannot be opened.
int xFillDemoAddresses(const QString& dataRoot);
