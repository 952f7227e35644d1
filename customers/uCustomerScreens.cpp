/*
 * Puts the three DQGuest screens into the program's registry by name, each with a factory that
 * builds it for a given owner, then registers the guest dialogs. A name already registered keeps
 * its factory, whoever added it.
 */
#include "uCustomerScreens.h"

#include "shell/xHandOff.h"
#include "master/uDQGuest.h"
#include "master/uDQGuestSet.h"
#include "master/uDQGuestSort.h"
#include "master/uGuestDialogs.h"

void RegisterCustomerScreens() {
  if (!xScreenRegistered(QStringLiteral("TFormDQGuest")))
    xRegisterScreen(QStringLiteral("TFormDQGuest"), [](QWidget* owner) { return new TFormDQGuest(owner); });
  if (!xScreenRegistered(QStringLiteral("TFormDQGuestSort")))
    xRegisterScreen(QStringLiteral("TFormDQGuestSort"), [](QWidget* owner) { return new TFormDQGuestSort(owner); });
  if (!xScreenRegistered(QStringLiteral("TFormDQGuestSet")))
    xRegisterScreen(QStringLiteral("TFormDQGuestSet"), [](QWidget* owner) { return new TFormDQGuestSet(owner); });
  RegisterGuestDialogs();
}
