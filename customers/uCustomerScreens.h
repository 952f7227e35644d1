#pragma once
// Registers the screens of the customer subsystem with the program's
// registry (xHandOff): TFormDQGuest, TFormDQGuestSort, TFormDQGuestSet.
// OrderDesk and CallDesk call it before their main window.
void RegisterCustomerScreens();
