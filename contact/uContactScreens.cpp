#include "uContactScreens.h"

#include <QPointer>

#include "SmsDispatcher.h"
#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "uKVDM.h"
#include "uKVMailSend.h"
#include "uKVMyIP.h"
#include "uKVSmsMSoftCall.h"
#include "uKVSmsNamooCall.h"
#include "uKVSmsSuremCall.h"
#include "uKVSmsHelp.h"
#include "uKVSmsMesora.h"

namespace {

// The long-lived window of a gateway: the one the program created at start
// (by its form name), else one made on first use.
template <typename Form>
IxSmsGatewayForm* gatewayWindow(const QString& formName, QWidget* owner) {
  if (auto* made = dynamic_cast<Form*>(xScreenInstance(formName))) return made;
  static QPointer<Form> own;
  if (!own) own = new Form(owner);
  return own.data();
}

}  // namespace

void RegisterContactScreens() {
  xRegisterScreen(QStringLiteral("TFormKVSmsHelp"), [](QWidget* owner) { return new TFormKVSmsHelp(owner); });
  xRegisterScreen(QStringLiteral("TFormKVMailSend"), [](QWidget* owner) { return new TFormKVMailSend(owner); });
  xRegisterScreen(QStringLiteral("TFormKVSmsMesora"), [](QWidget* owner) { return new TFormKVSmsMesora(owner); });
  xRegisterSmsGateway(QStringLiteral("5"), [](QWidget* owner) {
    return gatewayWindow<TFormKVSmsMesora>(QStringLiteral("FormKVSmsMesora"), owner);
  });
  xRegisterScreen(QStringLiteral("TFormKVSmsMSoftCall"), [](QWidget* owner) { return new TFormKVSmsMSoftCall(owner); });
  xRegisterSmsGateway(QStringLiteral("4"), [](QWidget* owner) {
    return gatewayWindow<TFormKVSmsMSoftCall>(QStringLiteral("FormKVSmsMSoftCall"), owner);
  });
  xRegisterScreen(QStringLiteral("TFormKVSmsSuremCall"), [](QWidget* owner) { return new TFormKVSmsSuremCall(owner); });
  for (const char* account : {"1", "2"})
    xRegisterSmsGateway(QLatin1String(account), [](QWidget* owner) {
      return gatewayWindow<TFormKVSmsSuremCall>(QStringLiteral("FormKVSmsSuremCall"), owner);
    });
  xRegisterScreen(QStringLiteral("TFormKVSmsNamooCall"), [](QWidget* owner) { return new TFormKVSmsNamooCall(owner); });
  xRegisterSmsGateway(QStringLiteral("3"), [](QWidget* owner) {
    return gatewayWindow<TFormKVSmsNamooCall>(QStringLiteral("FormKVSmsNamooCall"), owner);
  });
  xRegisterScreen(QStringLiteral("TFormKVMyIP"), [](QWidget* owner) { return new TFormKVMyIP(owner); });
  // Something can be sent now: the SMS buttons of every screen enable.
  SmsDispatcher::Register();
  // The main menu's free send: the gateway window with no recipient.
  xRegisterAction(QStringLiteral("TxSMS.SendFree"), [](QWidget* owner) {
    TxSMS request;
    request.Mode = QStringLiteral("N");
    return request.Send(owner);
  });
  // DM labels: the DM buttons of the customer lists enable.
  RegisterDMLabelScreens();
}
