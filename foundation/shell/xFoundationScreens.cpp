#include "shell/xFoundationScreens.h"

#include "address/uPostMain.h"
#include "address/uZipMain.h"
#include "calendar/uKVCalendar.h"
#include "excel/uExcel2DBF.h"
#include "shell/xHandOff.h"

namespace {

void registerOnce(const QString& name, xScreenFactory factory) {
  if (!xScreenRegistered(name)) xRegisterScreen(name, std::move(factory));
}

}  // namespace

void RegisterFoundationScreens() {
  registerOnce(QStringLiteral("TFormKVCalendar"), [](QWidget* owner) { return new TFormKVCalendar(owner); });
  // The Excel import and its duplicate choice, for the importers of master data.
  registerOnce(QStringLiteral("TFormExcel2DBF"), [](QWidget* owner) { return new TFormExcel2DBF(owner); });
  registerOnce(QStringLiteral("TFormExcel2Stat"), [](QWidget* owner) { return new TFormExcel2Stat(owner); });
  // The postal-table screens of the main menu.
  registerOnce(QStringLiteral("TFormPostMain"), [](QWidget* owner) { return new TFormPostMain(owner); });
  registerOnce(QStringLiteral("TFormZipMain"), [](QWidget* owner) { return new TFormZipMain(owner); });
}
