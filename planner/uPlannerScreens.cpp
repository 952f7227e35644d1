/*
 * Ties six screen class names to factories that build the matching form for a given owner widget.
 * Registering builds no form; one is made when its factory is called, and the string is the name
 * it is registered under.
 */
#include "uPlannerScreens.h"

#include "books/uBookMain.h"
#include "cashbook/uCoinMain.h"
#include "shell/xHandOff.h"
#include "yearplan/uYearData.h"
#include "yearplan/uYearMain.h"

void RegisterPlannerScreens() {
  xRegisterScreen(QStringLiteral("TFormYearData"), [](QWidget* o) { return new TFormYearData(o); });
  xRegisterScreen(QStringLiteral("TFormYearMain"), [](QWidget* o) { return new TFormYearMain(o); });
  xRegisterScreen(QStringLiteral("TFormCoinMain"), [](QWidget* o) { return new TFormCoinMain(o); });
  xRegisterScreen(QStringLiteral("TFormBankMain"), [](QWidget* o) { return new TFormBankMain(o); });
  xRegisterScreen(QStringLiteral("TFormLentMain"), [](QWidget* o) { return new TFormLentMain(o); });
  xRegisterScreen(QStringLiteral("TFormCardMain"), [](QWidget* o) { return new TFormCardMain(o); });
}
