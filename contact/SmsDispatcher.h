#pragma once
// The sender behind TxSMS::Send: it reads the PC's gateway number and
// default sender, fills the gateway window of that number and shows it.
//
// Gateway windows join by number ("1".."5") through xRegisterSmsGateway;
// the Surem window serves "1" and "2" and is told which. A number whose
// window is not registered shows nothing, as an unknown number does.
#include <QString>
#include <functional>

#include "shell/xSMS.h"

class IxSmsGatewayForm;
class QWidget;

// Gives the long-lived window of a gateway (created on first use by the
// provider when the program has not created it yet); nullptr: none.
using xSmsGatewayProvider = std::function<IxSmsGatewayForm*(QWidget* owner)>;
void xRegisterSmsGateway(const QString& number, xSmsGatewayProvider provider);  // empty: removes
bool xSmsGatewayRegistered(const QString& number);
IxSmsGatewayForm* xSmsGateway(const QString& number, QWidget* owner);
// Every gateway removed (tests).
void xClearSmsGateways();

class SmsDispatcher {
 public:
  // TxSMS::Send: fills and shows the configured window. Always true.
  static bool Send(TxSMS& request, QWidget* owner);
  // TxSMS::ShowGatewayForm: shows the configured window as it is.
  static void ShowGatewayForm(QWidget* owner);
  // Steps 1-8 of filling a window for gateway `number`.
  static void FillForm(IxSmsGatewayForm& form, const QString& number, TxSMS& request, QWidget* owner);
  // Gathers the mode "A" list under the progress window "단체발송 주소록
  // 생성중입니다." and hands it to the window (recipient field, lines, list).
  static void BuildGroupList(IxSmsGatewayForm& form, const QString& number, TxSMS& request, QWidget* owner);
  // Makes this dispatcher TxSMS's sender.
  static void Register();
};
