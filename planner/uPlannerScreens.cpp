#include "uPlannerScreens.h"

#include "cashbook/uCoinMain.h"
#include "shell/xHandOff.h"
#include "yearplan/uYearData.h"
#include "yearplan/uYearMain.h"

void RegisterPlannerScreens() {
  xRegisterScreen(QStringLiteral("TFormYearData"), [](QWidget* o) { return new TFormYearData(o); });
  xRegisterScreen(QStringLiteral("TFormYearMain"), [](QWidget* o) { return new TFormYearMain(o); });
  xRegisterScreen(QStringLiteral("TFormCoinMain"), [](QWidget* o) { return new TFormCoinMain(o); });
}
