#include "uOrderScreens.h"

#include "shell/xHandOff.h"
#include "uDQDay.h"
#include "uDQDayPrint.h"
#include "uDQDaySet.h"
#include "uDQGoogs.h"
#include "uDQDayRepair.h"
#include "uMenuScreens.h"
#include "uDQDayMenu.h"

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
