#pragma once
// The dialogs of the foundation that the main menu opens through the screen
// registry (xHandOff.h), registered by the program at start like the
// screens of a subsystem.

// Registers "TFormKVCalendar" (the calendar, shown without owner),
// "TFormExcel2DBF" (the Excel import " XLS 관리") and "TFormExcel2Stat" (its
// duplicate choice), "TFormPostMain" and "TFormZipMain" (the postal-table
// screens of the main menu). Registrations already present are kept. The pick lists
// are reached through TxTable::SelectValue (lists/xTable.h).
void RegisterFoundationScreens();
