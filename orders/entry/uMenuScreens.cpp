/*
 * Ties class names to factories so that other code can open these forms by name, and hands the
 * order library a factory for the product picker.
 */
#include "entry/uMenuScreens.h"

#include "orderlib/uDQPrtRegistry.h"
#include "shell/xHandOff.h"
#include "entry/uDQDayItem.h"
#include "entry/uDQFamousMenu.h"
#include "entry/uKVImage.h"
#include "entry/uKVMemo.h"
#include "entry/uKVStatYang.h"

namespace {
template <typename Form>
void registerForm(const char* className) {
  const QString name = QString::fromLatin1(className);
  // A name registered before keeps its factory, so running the registration twice changes nothing.
  if (!xScreenRegistered(name)) xRegisterScreen(name, [](QWidget* owner) { return new Form(owner); });
}
}  // namespace

void RegisterMenuScreens() {
  registerForm<TFormKVStatYang>("TFormKVStatYang");
  registerForm<TFormKVMemo>("TFormKVMemo");
  registerForm<TFormDQDayItem>("TFormDQDayItem");
  registerForm<TFormDQFamousMenu>("TFormDQFamousMenu");
  registerForm<TFormKVImage>("TFormKVImage");
  if (!xOrderLibRegistered(QStringLiteral("TFormDQDayItem")))
    xRegisterDQDayItem([](QWidget* owner) { return new TFormDQDayItem(owner); });
}
