#pragma once
// One request to send a text message. A screen makes an empty request, sets
// the fields of its mode, calls Send and drops the request. The SMS
// subsystem registers the sender that fills and shows the gateway window;
// until it has, Send does nothing and the screens keep their SMS buttons
// disabled (xSMSSenderRegistered).
//
//   TxSMS sms;
//   sms.Mode = "P"; sms.Table = &guests;
//   sms.Name = name; sms.Phone = mobile; sms.Sender = shopTel;
//   sms.Send(this);
#include <QString>
#include <functional>

class QWidget;
class xDataSet;

class TxSMS {
 public:
  // "N": the send window with no addressee; "P": one person (Name, Phone);
  // "A": every row of Table as it is filtered now (Name, Phone, Phone2,
  // KeyField, ExcludeField are column names then).
  QString Mode;
  // The caller's table (not owned); "P" callers set it too.
  xDataSet* Table = nullptr;
  QString ExcludeField;
  QString KeyField;
  QString Name;
  QString Phone;
  QString Phone2;
  // The first text of the message (often empty).
  QString Message;
  // The sender number; blank: the PC's default sender (xSMSDefaultSender).
  QString Sender;
  // The gateway window sends at once.
  bool AutoSend = false;

  // Hands the request to the registered sender. True when a sender took it;
  // false (nothing shown) while none is registered.
  bool Send(QWidget* owner = nullptr);
  // Brings the gateway window forward without changing it; false while no
  // sender is registered.
  static bool ShowGatewayForm(QWidget* owner = nullptr);
  // "0" when the program's LOG folder does not exist; otherwise KVUSER.INI
  // [SMS] SMS, default "5".
  static QString ReadGatewayNo();
};

// The PC's default sender: KVUSER.INI [SMS] UserTele (default "0") when
// [SMS] OKTele is "Y", otherwise empty.
QString xSMSDefaultSender();

// The SMS subsystem's sender: takes the request and shows the window.
// `request.Table` may be null. An empty function removes the sender.
using xSMSSender = std::function<bool(TxSMS& request, QWidget* owner)>;
// Brings the gateway window forward (TxSMS::ShowGatewayForm).
using xSMSGatewayShower = std::function<void(QWidget* owner)>;
void xRegisterSMSSender(xSMSSender sender, xSMSGatewayShower shower = {});
bool xSMSSenderRegistered();
