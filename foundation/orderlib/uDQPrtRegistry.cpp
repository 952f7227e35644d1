/*
 * Keeps the callbacks that other subsystems hand in and calls them on request. One process-wide
 * Registry holds them: print classes and picker factories in hashes by class name, the scope
 * dialog and the serial print in a single place each. Registration has to come before use; until
 * then the run functions return false and xCreateDQDialog returns null.
 */
#include "orderlib/uDQPrtRegistry.h"

#include <QDialog>
#include <QHash>

namespace {

// The dispatchers and pickers ask with the same names written out as literals, so a change here
// must be made there too.
const QString kScope31 = QStringLiteral("TxDQScope31");
const QString kDayBill = QStringLiteral("TFormDQDayBill");
const QString kDayItem = QStringLiteral("TFormDQDayItem");
const QString kGuestSeek = QStringLiteral("TFormDQGuestSeek");

struct Registry {
  QHash<QString, TDQPrtClass> printClasses;
  TDQScope31 scope31;
  TDQDayBill dayBill;
  QHash<QString, TDQDialogFactory> dialogs;
};

Registry& registry() {
  // Made on the first call, so it exists whenever the first registration arrives.
  static Registry r;
  return r;
}

}  // namespace

void xRegisterDQPrt(const QString& className, TDQPrtClass printClass) {
  if (printClass)
    registry().printClasses.insert(className, std::move(printClass));
  else
    registry().printClasses.remove(className);
}

bool xRunDQPrt(const QString& className, const TDQPrtInputs& inputs, const QString& title) {
  const auto it = registry().printClasses.constFind(className);
  if (it == registry().printClasses.constEnd()) return false;
  // A copy, so that a class that re-registers itself while it runs is safe.
  const TDQPrtClass run = it.value();
  run(inputs, title);
  return true;
}

void xRegisterDQScope31(TDQScope31 dialog) { registry().scope31 = std::move(dialog); }
void xRegisterDQDayBill(TDQDayBill serialPrint) { registry().dayBill = std::move(serialPrint); }

// An empty factory removes the name, so the hash never holds a function that cannot be called and
// finding a name is enough to use it.
static void registerDialog(const QString& name, TDQDialogFactory factory) {
  if (factory)
    registry().dialogs.insert(name, std::move(factory));
  else
    registry().dialogs.remove(name);
}

void xRegisterDQDayItem(TDQDialogFactory factory) { registerDialog(kDayItem, std::move(factory)); }
void xRegisterDQGuestSeek(TDQDialogFactory factory) { registerDialog(kGuestSeek, std::move(factory)); }

bool xOrderLibRegistered(const QString& className) {
  const Registry& r = registry();
  // The two single places exist even when unset, so the function itself is tested; for the hashes
  // the presence of the name decides.
  if (className == kScope31) return static_cast<bool>(r.scope31);
  if (className == kDayBill) return static_cast<bool>(r.dayBill);
  return r.printClasses.contains(className) || r.dialogs.contains(className);
}

void xClearOrderLibRegistry() { registry() = Registry{}; }

bool xRunDQScope31(TDQScope31Result& out) {
  // Copied so that a registration made while the dialog is open does not replace the running
  // function. False means either cancelled or not registered.
  const TDQScope31 run = registry().scope31;
  return run && run(out);
}

bool xRunDQDayBill(const TDQDayBillJob& job) {
  const TDQDayBill run = registry().dayBill;
  if (!run) return false;
  run(job);
  return true;
}

QDialog* xCreateDQDialog(const QString& className, QWidget* owner) {
  const auto it = registry().dialogs.constFind(className);
  return it == registry().dialogs.constEnd() ? nullptr : it.value()(owner);
}
