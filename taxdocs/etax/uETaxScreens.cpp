/*
 * Hooks the e-tax window and the invoice withdrawal into the shared registries, so other code
 * reaches them by name or callback.
 */
#include "etax/uETaxScreens.h"

#include "etax/ETaxSender.h"
#include "etax/uKVTaxBaro.h"
#include "receivers/xTaxReceivers.h"
#include "shell/xHandOff.h"

void RegisterETaxScreens() {
  xRegisterScreen(QStringLiteral("TFormKVTaxBaro"), [](QWidget* o) { return new TFormKVTaxBaro(o); });
  xRegisterTaxWithdraw([](const QString& dataRoot, const QString& key, QString& resultText) {
    return DeleteBaroInvoice(dataRoot, key, resultText);
  });
}
