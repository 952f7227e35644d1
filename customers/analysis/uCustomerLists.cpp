/*
 * Connects screen names to functions that build the matching window, so other code can open a
 * window by its name without including its header. The dialog links are registered in the same
 * call.
 */
#include "analysis/uCustomerLists.h"

#include "shell/xHandOff.h"
#include "analysis/uDQAuto.h"
#include "analysis/uDQData.h"
#include "analysis/uDqAnal.h"
#include "analysis/uDqMisuLst.h"
#include "analysis/uDqWoosu.h"
#include "analysis/uOrderDialogLinks.h"
#include "analysis/xDQScope37.h"

// The text is the lookup key, the kind of name xCreateScreen and xScreenRegistered are given, so
// it must stay equal to what callers ask for. Each factory passes its argument on as the new
// window's parent.
void RegisterCustomerListScreens() {
  xRegisterScreen(QStringLiteral("TFormDqWooSu"), [](QWidget* o) { return new TFormDqWooSu(o); });
  xRegisterScreen(QStringLiteral("TFormDqHuMan"), [](QWidget* o) { return new TFormDqHuMan(o); });
  xRegisterScreen(QStringLiteral("TFormDqMisuLst"), [](QWidget* o) { return new TFormDqMisuLst(o); });
  xRegisterScreen(QStringLiteral("TFormDQAuto"), [](QWidget* o) { return new TFormDQAuto(o); });
  xRegisterScreen(QStringLiteral("TFormDQScope01"), [](QWidget* o) { return new TFormDQScope01(o); });
  xRegisterScreen(QStringLiteral("TFormDQData"), [](QWidget* o) { return new TFormDQData(o); });
  xRegisterScreen(QStringLiteral("TFormDqAnal"), [](QWidget* o) { return new TFormDqAnal(o); });
  xRegisterScreen(QStringLiteral("TFormDQScope35"), [](QWidget* o) { return new TFormDQScope35(o); });
  xRegisterScreen(QStringLiteral("TFormDQHistSeek"), [](QWidget* o) { return new TFormDQHistSeek(o); });
  xRegisterScreen(QStringLiteral("TFormDQScope37"), [](QWidget* o) { return new TFormDQScope37(o); });
  xRegisterScreen(QStringLiteral("TFormDQWoosuSet"), [](QWidget* o) { return new TFormDQWoosuSet(o); });
  xRegisterScreen(QStringLiteral("TFormDQHumanSet"), [](QWidget* o) { return new TFormDQHumanSet(o); });
  RegisterOrderDialogLinks();
}
