/*
 * Gathers the registration of the order screens in one call. It registers the day settings screen
 * itself, unless that name is already registered, and leaves the others to their groups' own
 * functions.
 */
#include "uOrderScreens.h"

#include "shell/xHandOff.h"
#include "board/uDQDay.h"
#include "delivery/uDQDayPrint.h"
#include "setup/uDQDaySet.h"
#include "catalog/uDQGoogs.h"
#include "delivery/uDQDayRepair.h"
#include "entry/uMenuScreens.h"
#include "entry/uDQDayMenu.h"

void RegisterOrderScreens() {
  if (!xScreenRegistered(QStringLiteral("TFormDQDaySet")))
    xRegisterScreen(QStringLiteral("TFormDQDaySet"), [](QWidget* owner) { return new TFormDQDaySet(owner); });
  RegisterMenuScreens();
  RegisterBoardScreens();
  RegisterDeliveryScreens();
  RegisterReceiptPrinting();
  RegisterOrderEntryScreens();
  RegisterProductScreens();
}
