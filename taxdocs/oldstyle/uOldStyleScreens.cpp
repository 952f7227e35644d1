/*
 * Registers a factory under each screen's class name; the owner passed in becomes the new window's
 * parent.
 */
#include "oldstyle/uOldStyleScreens.h"

#include "oldstyle/uSGItem.h"
#include "oldstyle/uSGMain.h"
#include "shell/xHandOff.h"

void RegisterOldStyleScreens() {
  xRegisterScreen(QStringLiteral("TFormSGMain"), [](QWidget* owner) { return new TFormSGMain(owner); });
  xRegisterScreen(QStringLiteral("TFormSGItem"), [](QWidget* owner) { return new TFormSGItem(owner); });
}
