/*
 * Keeps one process-wide set of receivers: three kinds are looked up by class name, three have a
 * single slot each. Register calls fill it and lookups hand back copies, so a lookup made before
 * its registration yields an empty function.
 */
#include "receivers/xTaxReceivers.h"

#include <QHash>

namespace {

struct Registry {
  QHash<QString, TTaxPrintReceiver> printers;
  QHash<QString, TTaxQuickReceiver> quick;
  QHash<QString, TTaxListReceiver> lists;
  TTaxWithdrawReceiver withdraw;
  TCashPrintReceiver cashPrinter;
  TQuotePrintReceiver quotePrinter;
};

Registry& registry() {
  // Built on the first call, so registering works even during another file's static
  // initialisation.
  static Registry r;
  return r;
}

template <typename Fn>
void put(QHash<QString, Fn>& map, const QString& name, Fn fn) {
  // An empty function drops the key, so the map holds callable receivers only.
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

void xRegisterCashPrinter(TCashPrintReceiver receiver) { registry().cashPrinter = std::move(receiver); }
void xRegisterQuotePrinter(TQuotePrintReceiver receiver) { registry().quotePrinter = std::move(receiver); }

// value() gives an empty function for an unknown name and, unlike operator[], adds no key.
TTaxPrintReceiver xTaxPrinter(const QString& className) { return registry().printers.value(className); }
TTaxQuickReceiver xTaxQuick(const QString& className) { return registry().quick.value(className); }
TTaxListReceiver xTaxList(const QString& className) { return registry().lists.value(className); }
TTaxWithdrawReceiver xTaxWithdraw() { return registry().withdraw; }
TCashPrintReceiver xCashPrinter() { return registry().cashPrinter; }
TQuotePrintReceiver xQuotePrinter() { return registry().quotePrinter; }

// Copies handed out earlier can still be called after this.
void xClearTaxReceivers() { registry() = Registry{}; }
