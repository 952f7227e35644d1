#include "uContactScreens.h"

#include <QPointer>

#include "SmsDispatcher.h"
#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "uKVDM.h"
#include "uKVMailSend.h"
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
