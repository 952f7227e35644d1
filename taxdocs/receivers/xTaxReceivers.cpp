#include "receivers/xTaxReceivers.h"

#include <QHash>

namespace {

struct Registry {
  QHash<QString, TTaxPrintReceiver> printers;
  QHash<QString, TTaxQuickReceiver> quick;
  QHash<QString, TTaxListReceiver> lists;
  TTaxWithdrawReceiver withdraw;
};

Registry& registry() {
  static Registry r;
  return r;
}

template <typename Fn>
void put(QHash<QString, Fn>& map, const QString& name, Fn fn) {
  if (fn)
    map.insert(name, std::move(fn));
  else
    map.remove(name);
}

}  // namespace

void xRegisterTaxPrinter(const QString& className, TTaxPrintReceiver receiver) {
  put(registry().printers, className, std::move(receiver));
}
void xRegisterTaxQuick(const QString& className, TTaxQuickReceiver receiver) {
  put(registry().quick, className, std::move(receiver));
}
void xRegisterTaxList(const QString& className, TTaxListReceiver receiver) {
  put(registry().lists, className, std::move(receiver));
}
void xRegisterTaxWithdraw(TTaxWithdrawReceiver receiver) { registry().withdraw = std::move(receiver); }

TTaxPrintReceiver xTaxPrinter(const QString& className) { return registry().printers.value(className); }
TTaxQuickReceiver xTaxQuick(const QString& className) { return registry().quick.value(className); }
TTaxListReceiver xTaxList(const QString& className) { return registry().lists.value(className); }
TTaxWithdrawReceiver xTaxWithdraw() { return registry().withdraw; }

void xClearTaxReceivers() { registry() = Registry{}; }
