#pragma once
// The dialogs of order taking that the customer lists open by class name
// (TFormDQHistSort, TFormDQHistComp, TFormDQGuestAuto, TFormDQScope36,
// TFormDqMisuOne). Each is registered as a small link window implementing
// the lists' interface (shell/xListHandOffs.h): the list sets its values,
// then exec() runs the order dialog with them and returns its result.
// Called by RegisterCustomerListScreens(); names already registered are
// left alone.
void RegisterOrderDialogLinks();
