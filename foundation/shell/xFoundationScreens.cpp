#include "shell/xFoundationScreens.h"

#include "calendar/uKVCalendar.h"
#include "shell/xHandOff.h"

void RegisterFoundationScreens() {
  if (!xScreenRegistered(QStringLiteral("TFormKVCalendar")))
    xRegisterScreen(QStringLiteral("TFormKVCalendar"), [](QWidget* owner) { return new TFormKVCalendar(owner); });
}
