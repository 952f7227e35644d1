#pragma once
// The dialogs of the foundation that the main menu opens through the screen
// registry (xHandOff.h), registered by the program at start like the
// screens of a subsystem.

// Registers "TFormKVCalendar" (the calendar, shown without owner).
// Registrations already present are kept.
void RegisterFoundationScreens();
